/*
 * Drives the Updater class and its QSimpleUpdater facade against a local TestHttpServer. It covers
 * version comparison, which document entry gets offered, size and time limits, redirect and TLS
 * rules, escaping of network text, and the download that follows an accepted offer. Each test
 * builds JSON update documents with the entry and document helpers, serves them on a route, starts
 * a check and waits on Updater signals through QSignalSpy, while a BoxAnswerer answers and records
 * every message box. initTestCase swaps the browser for UrlRecorder and the quit action for
 * countQuit, so opened addresses and quits become countable; init and cleanup give each test a
 * fresh server and delete the Updaters made through makeUpdater.
 */
#include "support/testregistry.h"

#include "testhttpserver.h"

#include "services/appconstants.h"
#include "services/downloader.h"
#include "services/qsimpleupdater.h"
#include "services/updateplatform.h"
#include "services/updater.h"
#include "services/webaddress.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QUrl>

namespace {

// Counts calls of the quit handler installed in initTestCase. init resets it to zero, so a test
// sees only its own quits; mandatoryDeclinedQuits expects 1 after the first declined offer and 2
// after the second.
int quitCount = 0;
// Given to UpdatePlatform::setQuitHandler so a quit requested by the Updater only raises
// quitCount, which the tests then compare.
void countQuit()
{
    ++quitCount;
}

// Takes the place of the system browser.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Every address handed to QDesktopServices::openUrl for http or https while the handlers point
    // here, in the order opened; init clears it before each test.
    QList<QUrl> opened;
public slots:
    // Named by the string "open" in setUrlHandler, so it must stay a slot with this name taking
    // one const QUrl reference, or QDesktopServices cannot invoke it.
    void open(const QUrl &url) { opened.append(url); }
};

// Builds one JSON object for a platform list, with the changelog always "notes for " plus the
// version, which check() relies on. The channel is pasted in raw, so "1" becomes the number 1 and
// "\"1\"" a string; values are not escaped and must hold no quotes or backslashes. Example:
// entry("X", "1", "1.4") gives {"module-name": "X", "latest-version": "1.4", "changelog": "notes
// for 1.4", "channel": 1}.
QByteArray entry(const QByteArray &module, const QByteArray &channel, const QByteArray &version,
                 const QByteArray &extra = QByteArray())
{
    QByteArray json = "{\"module-name\": \"" + module + "\", \"latest-version\": \"" + version
                      + "\", \"changelog\": \"notes for " + version + "\"";
    // Only a null QByteArray leaves the channel out; a literal such as "1" converts to a non-null
    // array, so the "no channel" row passes QByteArray() explicitly.
    if (!channel.isNull())
        json += ", \"channel\": " + channel;
    // extra must be one or more complete JSON members, such as "\"open-url\": \"…\"", because it
    // is appended after a comma as it stands.
    if (!extra.isEmpty())
        json += ", " + extra;
    return json + "}";
}

// Wraps the entries in the "windows" array next to an empty "mac" one; requestHeaders checks that
// the Updater's platform key is "windows", which is why entries placed here are found.
// document({}) yields {"mac": [], "windows": []}.
QByteArray document(const QList<QByteArray> &entries)
{
    QByteArray list;
    for (const QByteArray &e : entries)
        list += (list.isEmpty() ? "" : ", ") + e;
    return "{\"mac\": [], \"windows\": [" + list + "]}";
}

} // namespace

// Qt Test runs each private slot as one test, and a slot ending in _data supplies the rows for the
// slot of the same name. init and cleanup wrap every test, while initTestCase and cleanupTestCase
// wrap the whole class.
class UpdaterTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void versions_data();
    void versions();
    void check_data();
    void check();
    void documentSizeBounded_data();
    void documentSizeBounded();
    void oversizedDocumentHoldsServerBack();
    void requestHeaders();
    void openUrlWins();
    void openUrlWithoutBrowser();
    void unsafeAddressesAreNotUsed();
    void htmlFromTheNetworkIsEscaped();
    void longVersionShownShort();
    void mandatoryDeclinedQuits();
    void withdrawnReleaseNotOffered_data();
    void withdrawnReleaseNotOffered();
    void redirectRules_data();
    void redirectRules();
    void redirects_data();
    void redirects();
    void https_data();
    void https();
    void acceptedUpdateDownloads();
    void downloadNoLessSecure_data();
    void downloadNoLessSecure();
    void notifyOnFinish();
    void quietServerTimesOut_data();
    void quietServerTimesOut();
    void drippingServerMeetsDeadline_data();
    void drippingServerMeetsDeadline();
    void facade();

private:
    Updater *makeUpdater(const QString &url);
    // Owns every Updater built by makeUpdater in the current test; cleanup deletes them and
    // empties the list.
    QList<Updater *> made;
    // Plain-http server, created anew in init and deleted in cleanup, so routes, request counts
    // and recorded request heads never carry over between tests.
    TestHttpServer *server = nullptr;
    // Lives for the whole test case because initTestCase registers it as the http and https
    // handler once.
    UrlRecorder recorder;
    // Test CA, server and rogue certificates, made by the first TLS test that needs them and then
    // reused; ca stays null until then.
    TestCertificates certificates;
    // Default SSL configuration as it was before any test; TLS tests build on it and put it back,
    // and cleanupTestCase restores it at the end.
    QSslConfiguration savedSsl;
};

// Runs once before all tests, installing the quit counter and routing openUrl for http and https
// to recorder.open, so the tests can read what would have been opened and how often a quit was
// asked for.
void UpdaterTest::initTestCase()
{
    applyApplicationVersion();
    UpdatePlatform::setQuitHandler(countQuit);
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    // Kept so the TLS tests can add their CA to a copy and restore the original afterwards;
    // otherwise later tests would keep trusting the test CA.
    savedSsl = QSslConfiguration::defaultConfiguration();
}

// Undoes initTestCase, so neither the handlers nor the changed SSL default outlive this test case.
void UpdaterTest::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    UpdatePlatform::setQuitHandler(nullptr);
    QSslConfiguration::setDefaultConfiguration(savedSsl);
}

// A QVERIFY failure here fails the test before it runs, for example when the server cannot start
// listening.
void UpdaterTest::init()
{
    server = new TestHttpServer;
    QVERIFY(server->start());
    recorder.opened.clear();
    quitCount = 0;
}

// The Updaters are deleted first, while the server they may still be talking to exists, and made
// is emptied so the next test starts with none.
void UpdaterTest::cleanup()
{
    qDeleteAll(made);
    made.clear();
    delete server;
    server = nullptr;
}

// The module name and channel set here are what entries must match. The check rows expect a match
// only for module-name exactly equal to appDisplayName(), case included, with a numeric channel of
// 1.
Updater *UpdaterTest::makeUpdater(const QString &url)
{
    auto *updater = new Updater;
    updater->setUrl(url);
    updater->setModuleName(appDisplayName());
    updater->setChannel(updateChannel());
    made.append(updater);
    return updater;
}

void UpdaterTest::versions_data()
{
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<bool>("newer");
    QTest::newRow("last part") << "1.3.0.81" << "1.3.0.80" << true;
    QTest::newRow("shorter but greater") << "1.3.1" << "1.3.0.80" << true;
    QTest::newRow("numeric, not text") << "1.10" << "1.9" << true;
    QTest::newRow("older") << "1.9" << "1.10" << false;
    QTest::newRow("fewer parts, equal") << "1.3" << "1.3.0" << false;
    QTest::newRow("extra zero part") << "1.3.0.80.0" << "1.3.0.80" << true;
    QTest::newRow("same") << "1.3.0.80" << "1.3.0.80" << false;
    QTest::newRow("letters count as 0") << "1.3.0.80a" << "1.3.0.0" << false;
    QTest::newRow("empty latest") << "" << "1.3.0.80" << false;
    QTest::newRow("empty installed, more parts") << "0.1" << "" << true;
    QTest::newRow("major wins") << "2" << "1.99.99.99" << true;
}

// isVersionNewer is static, so this needs neither the server nor an Updater.
void UpdaterTest::versions()
{
    QFETCH(QString, latest);
    QFETCH(QString, installed);
    QFETCH(bool, newer);
    QCOMPARE(Updater::isVersionNewer(latest, installed), newer);
}

// offered is the version that must appear in the offer box, or empty when the check must end with
// no box and no update available. These rows expect the first entry matching name and channel to
// be used: later matches are ignored, and a body that is not a 200 answer with a valid document
// offers nothing.
void UpdaterTest::check_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("offered"); // empty: no prompt

    const QByteArray name = "Orvalen Lumora";
    QTest::newRow("newer") << 200 << document({ entry(name, "1", "1.3.0.81") }) << "1.3.0.81";
    // "Other" is skipped by name, then channel 2 by channel, so the third entry, 1.4, is the first
    // match and is offered.
    QTest::newRow("newer after other modules")
        << 200 << document({ entry("Other", "1", "9.0"), entry(name, "2", "9.1"), entry(name, "1", "1.4") })
        << "1.4";
    QTest::newRow("equal") << 200 << document({ entry(name, "1", "1.3.0.80") }) << "";
    QTest::newRow("older") << 200 << document({ entry(name, "1", "1.2.9") }) << "";
    QTest::newRow("module name differs in case")
        << 200 << document({ entry("orvalen lumora", "1", "2.0") }) << "";
    QTest::newRow("other channel") << 200 << document({ entry(name, "2", "2.0") }) << "";
    QTest::newRow("no channel") << 200 << document({ entry(name, QByteArray(), "2.0") }) << "";
    QTest::newRow("channel as text") << 200 << document({ entry(name, "\"1\"", "2.0") }) << "";
    // A channel of 1.5 is not rounded down to 1 and does not match.
    QTest::newRow("fractional channel") << 200 << document({ entry(name, "1.5", "2.0") }) << "";
    QTest::newRow("only the first match counts")
        << 200 << document({ entry(name, "1", "1.0"), entry(name, "1", "2.0") }) << "";
    QTest::newRow("first match newer")
        << 200 << document({ entry(name, "1", "2.0"), entry(name, "1", "1.0") }) << "2.0";
    // The platform member is an object instead of an array, so no entry is read from it.
    QTest::newRow("platform member not an array")
        << 200 << QByteArray("{\"windows\": {\"module-name\": \"Orvalen Lumora\"}}") << "";
    QTest::newRow("no platform member") << 200 << QByteArray("{\"linux\": []}") << "";
    QTest::newRow("not JSON") << 200 << QByteArray("<html>update</html>") << "";
    QTest::newRow("empty body") << 200 << QByteArray() << "";
    QTest::newRow("not found") << 404 << document({ entry(name, "1", "2.0") }) << "";
    QTest::newRow("server error") << 500 << document({ entry(name, "1", "2.0") }) << "";
}

// The answerer declines every offer, so a row that offers shows exactly one box and nothing
// follows from it.
void UpdaterTest::check()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, offered);

    // The status is set on the route after json() builds it, so the 404 and 500 rows still send a
    // valid document that must be ignored.
    TestRoute route = TestHttpServer::json(body);
    route.status = status;
    server->setRoute("/update/update.json", route);
    const QString url = server->url(QStringLiteral("/update/update.json"));
    Updater *updater = makeUpdater(url);

    BoxAnswerer answerer({ QMessageBox::No });
    QSignalSpy finished(updater, &Updater::checkingFinished);
    updater->checkForUpdates();
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    // Gives a late second checkingFinished or a late box time to arrive, so the count and box
    // checks below would catch it.
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);
    // The signal's first argument is the address that was checked.
    QCOMPARE(finished.at(0).at(0).toString(), url);

    QCOMPARE(updater->getUpdateAvailable(), !offered.isEmpty());
    if (offered.isEmpty()) {
        QCOMPARE(answerer.seen.size(), 0);
    } else {
        QCOMPARE(answerer.seen.size(), 1);
        const auto &box = answerer.seen.first();
        QCOMPARE(box.text, QStringLiteral("<h3>Version %1 of Orvalen Lumora has been released!</h3>").arg(offered));
        QCOMPARE(box.informative, QStringLiteral("Would you like to download the update now?"));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(updater->getLatestVersion(), offered);
        QCOMPARE(updater->getChangelog(), QStringLiteral("notes for ") + offered);
    }
    // Declining an update that is not mandatory changes nothing else.
    QCOMPARE(quitCount, 0);
    // One request per check: a failed or declined check is never retried.
    QCOMPARE(server->requestCount(QStringLiteral("/update/update.json")), 1);
}

// padding is the full length of the served body before any compression, a valid document followed
// by spaces. The compressed rows show the limit applies to the unpacked size, since "one byte
// over" fails although the gzip of mostly spaces is tiny; the chunked row sends no declared
// length, so the limit must be enforced while reading.
void UpdaterTest::documentSizeBounded_data()
{
    QTest::addColumn<int>("padding"); // white space after the document, still valid JSON
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<bool>("offered");
    const int limit = int(Updater::maxDocumentSize);
    // 4096 bytes below the limit leaves room for any rounding in how the size is counted, and the
    // entry must still be offered.
    QTest::newRow("just under the limit") << limit - 4096 << false << false << true;
    QTest::newRow("over the limit") << limit + 1 << false << false << false;
    QTest::newRow("far over the limit, chunked") << 8 * limit << true << false << false;
    QTest::newRow("far over the limit once decompressed") << 8 * limit << false << true << false;
    QTest::newRow("compressed, just under the limit") << limit - 4096 << false << true << true;
    QTest::newRow("compressed, one byte over the limit") << limit + 1 << false << true << false;
}

void UpdaterTest::documentSizeBounded()
{
    // The document is read into memory whole: a server cannot make it grow without end.
    QFETCH(int, padding);
    QFETCH(bool, chunked);
    QFETCH(bool, compressed);
    QFETCH(bool, offered);

    const QByteArray doc = document({ entry("Orvalen Lumora", "1", "1.4") });
    // The body ends up exactly padding bytes long, so padding must be at least doc.size();
    // trailing spaces keep it valid JSON.
    const QByteArray body = doc + QByteArray(padding - doc.size(), ' ');
    TestRoute route = TestHttpServer::json(compressed ? TestHttpServer::gzip(body) : body);
    if (compressed)
        route.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    route.chunked = chunked;
    // 64 KiB chunks, so the far-over rows cross the limit over many reads rather than in one.
    route.chunkSize = chunked ? 65536 : 0;
    server->setRoute("/big.json", route);
    Updater *updater = makeUpdater(server->url(QStringLiteral("/big.json")));

    BoxAnswerer answerer({ QMessageBox::No });
    QSignalSpy finished(updater, &Updater::checkingFinished);
    updater->checkForUpdates();
    // Double the usual patience, since eight times the limit may have to be sent or unpacked
    // before the check gives up.
    QVERIFY(finished.wait(LumoraTest::patienceOf(30000)));
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(updater->getUpdateAvailable(), offered);
    QCOMPARE(answerer.seen.size(), offered ? 1 : 0);
}

// Without a declared length the Updater only learns the size as bytes arrive, so it must stop
// reading once the limit is passed instead of waiting for the connection to close.
void UpdaterTest::oversizedDocumentHoldsServerBack()
{
    // A document without a declared length that comes faster than progress is reported: the
    // check takes little more than the limit into memory before it gives up.
    const QByteArray doc = document({ entry("Orvalen Lumora", "1", "1.4") });
    // 64 << 20 is 67,108,864 bytes of spaces after the document, far over the limit.
    TestRoute route = TestHttpServer::json(doc + QByteArray(64 << 20, ' '));
    route.sendLength = false; // the body ends when the connection closes
    server->setRoute("/huge.json", route);
    Updater *updater = makeUpdater(server->url(QStringLiteral("/huge.json")));

    BoxAnswerer answerer({ QMessageBox::No });
    QSignalSpy finished(updater, &Updater::checkingFinished);
    updater->checkForUpdates();
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    QVERIFY(!updater->getUpdateAvailable());
    QCOMPARE(answerer.seen.size(), 0);
    // Socket buffers on both sides take some megabytes; the rest never left the server.
    QVERIFY2(server->bytesSent < route.body.size() / 2, QByteArray::number(server->bytesSent).constData());
}

// Checks the request the Updater sends; the expected agent is the application name, a slash and
// the module version, 1.3.0.80.
void UpdaterTest::requestHeaders()
{
    server->setRoute("/u.json", TestHttpServer::json("{}"));
    Updater *updater = makeUpdater(server->url(QStringLiteral("/u.json")));
    QCOMPARE(updater->getUserAgentString(),
             QCoreApplication::applicationName() + QStringLiteral("/1.3.0.80"));
    QCOMPARE(updater->getModuleVersion(), QStringLiteral("1.3.0.80"));
    QCOMPARE(updater->getPlatformKey(), QStringLiteral("windows"));

    QSignalSpy finished(updater, &Updater::checkingFinished);
    updater->checkForUpdates();
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    // One check gives exactly one request head, and it must be a GET for the configured path.
    QCOMPARE(server->requestHeads.size(), 1);
    QVERIFY(server->requestHeads.at(0).startsWith("GET /u.json "));
    // The leading CR LF ties the match to the start of a header line, so the text cannot match
    // inside another header.
    const QByteArray agent = "\r\nUser-Agent: " + QCoreApplication::applicationName().toUtf8() + "/1.3.0.80";
    QVERIFY2(server->requestHeads.at(0).contains(agent), server->requestHeads.at(0).constData());
    // The document as it is: Qt would otherwise unpack a compressed one without a bound.
    QVERIFY2(server->requestHeads.at(0).contains("\r\nAccept-Encoding: identity"),
             server->requestHeads.at(0).constData());

    // An empty text sends no header of ours (Qt's network layer may put in its own).
    updater->setUserAgentString(QString());
    updater->checkForUpdates();
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    QCOMPARE(server->requestHeads.size(), 2);
    QVERIFY(!server->requestHeads.at(1).contains(agent));
    // Also checks the version appears nowhere in the head, so no other header carries the agent
    // text.
    QVERIFY(!server->requestHeads.at(1).contains("/1.3.0.80"));
}

// An entry with both open-url and download-url, accepted with Yes: the page is opened in the
// browser, the installer is never requested, and getDownloadUrl still reports the download-url
// from the entry.
void UpdaterTest::openUrlWins()
{
    const QByteArray download = server->url(QStringLiteral("/setup.exe")).toUtf8();
    server->setRoute("/u.json", TestHttpServer::json(document({ entry(
        "Orvalen Lumora", "1", "1.4",
        "\"open-url\": \"https://www.orvalen.example/news\", \"download-url\": \"" + download + "\"") })));
    Updater *updater = makeUpdater(server->url(QStringLiteral("/u.json")));

    BoxAnswerer answerer({ QMessageBox::Yes });
    QSignalSpy finished(updater, &Updater::checkingFinished);
    updater->checkForUpdates();
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    // The browser may be asked to open after checkingFinished, so the test waits before reading
    // recorder.opened.
    QTest::qWait(100);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(recorder.opened, QList<QUrl>{ QUrl(QStringLiteral("https://www.orvalen.example/news")) });
    QCOMPARE(server->requestCount(QStringLiteral("/setup.exe")), 0);
    QCOMPARE(updater->getDownloadUrl(), QString::fromUtf8(download));
}

// Without a browser the page the update points to is named in a warning, to be copied.
void UpdaterTest::openUrlWithoutBrowser()
{
    // Elsewhere a real browser could open, and the warning box would not appear.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QSKIP("needs the offscreen platform, where no browser can open");
    server->setRoute("/u.json", TestHttpServer::json(document({ entry(
        "Orvalen Lumora", "1", "1.4", "\"open-url\": \"https://www.orvalen.example/news\"") })));
    Updater *updater = makeUpdater(server->url(QStringLiteral("/u.json")));
    // With no handler, openUrl falls through to the platform, which under offscreen cannot open
    // anything, so the Updater shows its fallback warning.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    BoxAnswerer answerer({ QMessageBox::Yes });
    QSignalSpy finished(updater, &Updater::checkingFinished);
    updater->checkForUpdates();
    // Kept in a variable rather than checked at once, so the handlers are registered again below
    // even when the wait fails; a QVERIFY failing first would return early and leave later tests
    // without the recorder.
    const bool checked = finished.wait(LumoraTest::patienceOf(15000));
    QTest::qWait(100);
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    QVERIFY(checked);
    // Two boxes: the offer, then the warning naming the page.
    QCOMPARE(answerer.seen.size(), 2);
    QCOMPARE(answerer.seen.at(1).icon, QMessageBox::Warning);
    QCOMPARE(answerer.seen.at(1).title, QGuiApplication::applicationDisplayName());
    // The address comes last, after a newline, so it can be copied from the box.
    QVERIFY2(answerer.seen.at(1).text.endsWith(QStringLiteral("\nhttps://www.orvalen.example/news")),
             qPrintable(answerer.seen.at(1).text));
    QCOMPARE(server->requestCount(QStringLiteral("/setup.exe")), 0);
}

// Both entries point outside http and https: one as open-url, one as download-url. Each is
// accepted and must neither reach the browser nor show a downloader window.
void UpdaterTest::unsafeAddressesAreNotUsed()
{
    // Neither an open-url nor a download-url outside http and https is followed.
    server->setRoute("/a.json", TestHttpServer::json(document({ entry(
        "Orvalen Lumora", "1", "1.4", "\"open-url\": \"file:///etc/passwd\"") })));
    server->setRoute("/b.json", TestHttpServer::json(document({ entry(
        "Orvalen Lumora", "1", "1.4", "\"download-url\": \"file:///bin/sh\"") })));
    for (const char *path : { "/a.json", "/b.json" }) {
        Updater *updater = makeUpdater(server->url(QString::fromLatin1(path)));
        // With the downloader off, an accepted download-url would go to the browser, so an empty
        // recorder also shows the file: address was refused.
        updater->setDownloaderEnabled(false); // would hand the address to the browser
        BoxAnswerer answerer({ QMessageBox::Yes });
        QSignalSpy finished(updater, &Updater::checkingFinished);
        updater->checkForUpdates();
        QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY(recorder.opened.isEmpty());
        // Also rules out the address being handed to a visible Downloader window instead of the
        // browser.
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows)
            QVERIFY(!(qobject_cast<Downloader *>(w) && w->isVisible()));
    }
}

// The offer box text is HTML (it starts with <h3>), so markup in the version must arrive escaped:
// "<" becomes "&lt;" and ">" becomes "&gt;".
void UpdaterTest::htmlFromTheNetworkIsEscaped()
{
    server->setRoute("/u.json", TestHttpServer::json(document({ entry(
        "Orvalen Lumora", "1", "2.0<img src=x onerror=1>") })));
    Updater *updater = makeUpdater(server->url(QStringLiteral("/u.json")));
    BoxAnswerer answerer({ QMessageBox::No });
    QSignalSpy finished(updater, &Updater::checkingFinished);
    updater->checkForUpdates();
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(!answerer.seen.first().text.contains(QLatin1String("<img")));
    QVERIFY(answerer.seen.first().text.contains(QLatin1String("2.0&lt;img src=x onerror=1&gt;")));
}

// The version is "2.0-" followed by 300,000 "x" characters.
void UpdaterTest::longVersionShownShort()
{
    // A version of pages of text is offered with its beginning only: laying it all out would
    // freeze the program for seconds and make a box wider than any screen.
    const QByteArray version = "2.0-" + QByteArray(300000, 'x');
    server->setRoute("/u.json", TestHttpServer::json(document({ entry("Orvalen Lumora", "1", version) })));
    Updater *updater = makeUpdater(server->url(QStringLiteral("/u.json")));
    BoxAnswerer answerer({ QMessageBox::No });
    QSignalSpy finished(updater, &Updater::checkingFinished);
    updater->checkForUpdates();
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    QCOMPARE(answerer.seen.size(), 1);
    const QString text = answerer.seen.first().text;
    // The whole box text must stay under 200 characters, keep the start of the version and show
    // U+2026, the horizontal ellipsis, where it was cut.
    QVERIFY2(text.size() < 200, qPrintable(QString::number(text.size())));
    QVERIFY(text.contains(QStringLiteral("Version 2.0-xxx")));
    QVERIFY(text.contains(QChar(0x2026)));
    // The version itself is kept as it came.
    QCOMPARE(updater->getLatestVersion(), QString::fromLatin1(version));
}

// A mandatory entry that is declined makes the Updater ask for a quit and mentions the mandatory
// update in the informative text. Two "No" answers are queued, one for each check.
void UpdaterTest::mandatoryDeclinedQuits()
{
    server->setRoute("/u.json", TestHttpServer::json(document({ entry(
        "Orvalen Lumora", "1", "1.4", "\"mandatory-update\": true") })));
    server->setRoute("/v.json", TestHttpServer::json(document({ entry("Orvalen Lumora", "1", "1.5") })));
    Updater *updater = makeUpdater(server->url(QStringLiteral("/u.json")));
    BoxAnswerer answerer({ QMessageBox::No, QMessageBox::No });
    QSignalSpy finished(updater, &Updater::checkingFinished);
    updater->checkForUpdates();
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    QVERIFY(updater->getMandatoryUpdate());
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(answerer.seen.first().informative.contains(QLatin1String("This is a mandatory update")));
    QCOMPARE(quitCount, 1);

    // An entry without the member leaves the flag as it was.
    updater->setUrl(server->url(QStringLiteral("/v.json")));
    updater->checkForUpdates();
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    QVERIFY(updater->getMandatoryUpdate());
    QCOMPARE(quitCount, 2);
}

// Each row is a second document that no longer offers the release: the entry is gone, only another
// channel is left, the list is empty, or the body is not JSON.
void UpdaterTest::withdrawnReleaseNotOffered_data()
{
    QTest::addColumn<QByteArray>("second"); // the document of the next check
    QTest::newRow("entry removed") << document({ entry("Other", "1", "9.0") });
    QTest::newRow("only another channel left") << document({ entry("Orvalen Lumora", "2", "1.4") });
    QTest::newRow("empty list") << document({});
    QTest::newRow("not JSON") << QByteArray("<html>maintenance</html>");
}

// The first check offers 1.4 with download and open addresses; after the second check nothing of
// that entry may remain readable.
void UpdaterTest::withdrawnReleaseNotOffered()
{
    // A release offered by one check and withdrawn before the next is not offered again, and
    // nothing of its entry is left behind.
    QFETCH(QByteArray, second);
    server->setRoute("/u.json", TestHttpServer::json(document({ entry(
        "Orvalen Lumora", "1", "1.4",
        "\"download-url\": \"https://www.orvalen.example/setup-1.4.exe\", "
        "\"open-url\": \"https://www.orvalen.example/1.4\"") })));
    Updater *updater = makeUpdater(server->url(QStringLiteral("/u.json")));
    // The second answer is there so a stale offer shown again would be answered rather than block;
    // seen.size() staying 1 shows it was not used.
    BoxAnswerer answerer({ QMessageBox::No, QMessageBox::No });
    QSignalSpy finished(updater, &Updater::checkingFinished);
    updater->checkForUpdates();
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    QVERIFY(updater->getUpdateAvailable());
    QCOMPARE(updater->getDownloadUrl(), QStringLiteral("https://www.orvalen.example/setup-1.4.exe"));
    QCOMPARE(answerer.seen.size(), 1);

    server->setRoute("/u.json", TestHttpServer::json(second));
    updater->checkForUpdates();
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    // Lets a stale offer box appear before the counts are compared.
    QTest::qWait(50);
    QVERIFY(!updater->getUpdateAvailable());
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(updater->getLatestVersion(), QString());
    QCOMPARE(updater->getDownloadUrl(), QString());
    QCOMPARE(updater->getOpenUrl(), QString());
    QCOMPARE(updater->getChangelog(), QString());
}

// isFollowableRedirect accepts only http and https targets that have a host and refuses a step
// down from https to http. Schemes compare without case, as the HTTPS rows show, and a relative
// target such as "/y" is refused until resolved against the source.
void UpdaterTest::redirectRules_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("followed");
    QTest::newRow("http to http") << "http://a.example/x" << "http://b.example/y" << true;
    QTest::newRow("http to https") << "http://a.example/x" << "https://a.example/x" << true;
    QTest::newRow("https to https") << "https://a.example/x" << "HTTPS://b.example/y" << true;
    QTest::newRow("https to http") << "https://a.example/x" << "http://a.example/x" << false;
    QTest::newRow("HTTPS to http") << "HTTPS://a.example/x" << "http://a.example/x" << false;
    QTest::newRow("to file") << "http://a.example/x" << "file:///etc/passwd" << false;
    QTest::newRow("to ftp") << "http://a.example/x" << "ftp://a.example/x" << false;
    QTest::newRow("no host") << "http://a.example/x" << "http:///x" << false;
    QTest::newRow("relative, unresolved") << "http://a.example/x" << "/y" << false;
}

void UpdaterTest::redirectRules()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, followed);
    QCOMPARE(isFollowableRedirect(QUrl(from), QUrl(to)), followed);
}

// "ABSOLUTE" is a marker replaced in redirects() by the server's full address, known only once the
// server has started on its port. "loop" points the start route at itself.
void UpdaterTest::redirects_data()
{
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<bool>("offered");
    QTest::newRow("relative") << QByteArray("/real/update.json") << true;
    // "real/../real/update.json" is resolved against the folder of /start.json, which is the root,
    // so it reaches /real/update.json.
    QTest::newRow("relative to the folder") << QByteArray("real/../real/update.json") << true;
    QTest::newRow("absolute") << QByteArray("ABSOLUTE") << true;
    QTest::newRow("loop") << QByteArray("/start.json") << false;
    QTest::newRow("other scheme") << QByteArray("ftp://127.0.0.1/update.json") << false;
}

void UpdaterTest::redirects()
{
    QFETCH(QByteArray, location);
    QFETCH(bool, offered);
    if (location == "ABSOLUTE")
        location = server->url(QStringLiteral("/real/update.json")).toUtf8();
    server->setRoute("/start.json", TestHttpServer::redirect(location));
    server->setRoute("/real/update.json", TestHttpServer::json(document({ entry("Orvalen Lumora", "1", "1.4") })));

    Updater *updater = makeUpdater(server->url(QStringLiteral("/start.json")));
    BoxAnswerer answerer({ QMessageBox::No });
    QSignalSpy finished(updater, &Updater::checkingFinished);
    updater->checkForUpdates();
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    QTest::qWait(100);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(updater->getUpdateAvailable(), offered);
    QCOMPARE(answerer.seen.size(), offered ? 1 : 0);
    if (offered) {
        // The address is now the resolved target, and the next check goes there at once.
        QCOMPARE(finished.at(0).at(0).toString(), server->url(QStringLiteral("/real/update.json")));
        QCOMPARE(updater->getUrl(), server->url(QStringLiteral("/real/update.json")));
    }
    // A circle ends after a bounded number of requests; every other start is asked once.
    QCOMPARE(server->requestCount(QStringLiteral("/start.json")),
             location == "/start.json" ? Updater::maxRedirects + 1 : 1);
}

// trusted picks a server certificate signed by the test CA or the rogue one; "redirect to plain
// http" has the https route redirect to the plain server, which must never be asked.
void UpdaterTest::https_data()
{
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QString>("redirectTo"); // empty: serve the document
    QTest::addColumn<bool>("offered");
    QTest::newRow("certificate from the test CA") << true << QString() << true;
    QTest::newRow("untrusted certificate") << false << QString() << false;
    QTest::newRow("redirect to plain http") << true << QStringLiteral("http") << false;
}

void UpdaterTest::https()
{
    QFETCH(bool, trusted);
    QFETCH(QString, redirectTo);
    QFETCH(bool, offered);
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS support in this Qt build");
    // Certificates are made once, by whichever TLS test runs first; certificates.error holds the
    // reason when make() fails.
    if (certificates.ca.isNull())
        QVERIFY2(certificates.make(), qPrintable(certificates.error));

    // The test CA is added to a copy of the saved default, so only certificates it signed become
    // trusted and the rogue one still fails.
    QSslConfiguration ssl = savedSsl;
    ssl.addCaCertificate(certificates.ca);
    QSslConfiguration::setDefaultConfiguration(ssl);

    TestHttpServer secure;
    secure.useTls(trusted ? certificates.server : certificates.rogue,
                  trusted ? certificates.serverKey : certificates.rogueKey);
    QVERIFY(secure.start());
    const QByteArray doc = document({ entry("Orvalen Lumora", "1", "1.4") });
    server->setRoute("/u.json", TestHttpServer::json(doc));
    if (redirectTo.isEmpty())
        secure.setRoute("/u.json", TestHttpServer::json(doc));
    else
        secure.setRoute("/u.json", TestHttpServer::redirect(server->url(QStringLiteral("/u.json")).toUtf8()));

    Updater *updater = makeUpdater(secure.url(QStringLiteral("/u.json")));
    BoxAnswerer answerer({ QMessageBox::No });
    QSignalSpy finished(updater, &Updater::checkingFinished);
    updater->checkForUpdates();
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    QTest::qWait(50);
    // Restored before the comparisons, since a failing QCOMPARE returns at once and would
    // otherwise leave the test CA trusted.
    QSslConfiguration::setDefaultConfiguration(savedSsl);

    QCOMPARE(updater->getUpdateAvailable(), offered);
    QCOMPARE(answerer.seen.size(), offered ? 1 : 0);
    // An untrusted certificate fails the handshake before any request is read, so the secure route
    // sees none.
    QCOMPARE(secure.requestCount(QStringLiteral("/u.json")), trusted ? 1 : 0);
    QCOMPARE(server->requestCount(QStringLiteral("/u.json")), 0);
}

// Accepting an offer with custom install procedures ends in downloadFinished, carrying the
// document address and the saved file's path, with no browser opened. The file lands in the
// updates folder of the download directory, named after the last path segment of the download
// address.
void UpdaterTest::acceptedUpdateDownloads()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    TestRoute installer;
    installer.body = QByteArray(5000, 'i');
    server->setRoute("/files/setup-1.4.bin", installer);
    // Both routes serve the same installer body, so only the chosen file name differs between the
    // two cases.
    server->setRoute("/files/", installer);
    const QByteArray named = server->url(QStringLiteral("/files/setup-1.4.bin")).toUtf8();
    const QByteArray unnamed = server->url(QStringLiteral("/files/")).toUtf8();

    const struct { const char *path; QByteArray download; const char *file; } cases[] = {
        { "/a.json", named, "setup-1.4.bin" },
        { "/b.json", unnamed, "QSU_Update.bin" }, // an address ending in "/" names no file
    };
    for (const auto &c : cases) {
        server->setRoute(c.path, TestHttpServer::json(document({ entry(
            "Orvalen Lumora", "1", "1.4", "\"download-url\": \"" + c.download + "\"") })));
        const QString url = server->url(QString::fromLatin1(c.path));
        Updater *updater = makeUpdater(url);
        updater->setDownloadDir(folder.path());
        updater->setUseCustomInstallProcedures(true);
        QVERIFY(updater->getCustomInstallProcedures());

        BoxAnswerer answerer({ QMessageBox::Yes });
        QSignalSpy downloaded(updater, &Updater::downloadFinished);
        updater->checkForUpdates();
        QVERIFY(downloaded.wait(LumoraTest::patienceOf(15000)));
        const QString file = folder.filePath(QStringLiteral("updates/") + QString::fromLatin1(c.file));
        QCOMPARE(downloaded.at(0).at(0).toString(), url);
        QCOMPARE(downloaded.at(0).at(1).toString(), file);
        QFile result(file);
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(result.readAll(), installer.body);
        QVERIFY(recorder.opened.isEmpty());
    }
}

// The installer may not be fetched with less protection than the document: https then http is
// refused, while http then https and https then https download.
void UpdaterTest::downloadNoLessSecure_data()
{
    QTest::addColumn<bool>("secureDocument");
    QTest::addColumn<bool>("secureInstaller");
    QTest::addColumn<bool>("downloaded");
    QTest::newRow("https document, http installer") << true << false << false;
    QTest::newRow("https document, https installer") << true << true << true;
    QTest::newRow("http document, https installer") << false << true << true;
}

void UpdaterTest::downloadNoLessSecure()
{
    // A document fetched over https cannot send the installer over plain http.
    QFETCH(bool, secureDocument);
    QFETCH(bool, secureInstaller);
    QFETCH(bool, downloaded);
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS support in this Qt build");
    if (certificates.ca.isNull())
        QVERIFY2(certificates.make(), qPrintable(certificates.error));
    QSslConfiguration ssl = savedSsl;
    ssl.addCaCertificate(certificates.ca);
    QSslConfiguration::setDefaultConfiguration(ssl);

    TestHttpServer secure;
    secure.useTls(certificates.server, certificates.serverKey);
    QVERIFY(secure.start());
    // Both references can name the secure server, in which case one server serves both routes.
    TestHttpServer &documentServer = secureDocument ? secure : *server;
    TestHttpServer &installerServer = secureInstaller ? secure : *server;

    TestRoute installer;
    installer.body = QByteArray(3000, 'i');
    installerServer.setRoute("/setup.bin", installer);
    documentServer.setRoute("/u.json", TestHttpServer::json(document({ entry(
        "Orvalen Lumora", "1", "1.4",
        "\"download-url\": \"" + installerServer.url(QStringLiteral("/setup.bin")).toUtf8() + "\"") })));

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Updater *updater = makeUpdater(documentServer.url(QStringLiteral("/u.json")));
    updater->setDownloadDir(folder.path());
    updater->setUseCustomInstallProcedures(true);
    BoxAnswerer answerer({ QMessageBox::Yes });
    QSignalSpy finished(updater, &Updater::downloadFinished);
    updater->checkForUpdates();
    // A refusal emits no signal, so the refused branch polls for the error box instead of waiting
    // on a spy.
    if (downloaded) {
        QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
        QCOMPARE(answerer.seen.size(), 1); // the offer
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), 2, 15000);
        QCOMPARE(answerer.seen.at(1).title, QStringLiteral("Error"));
        QCOMPARE(answerer.seen.at(1).text, QStringLiteral("Cannot execute downloaded package!"));
        QTest::qWait(100);
        // No downloadFinished even after an extra wait: the refusal is final.
        QCOMPARE(finished.count(), 0);
    }
    // Put back before the remaining checks, which need no connection.
    QSslConfiguration::setDefaultConfiguration(savedSsl);
    QCOMPARE(installerServer.requestCount(QStringLiteral("/setup.bin")), downloaded ? 1 : 0);
    QCOMPARE(QFile::exists(folder.filePath(QStringLiteral("updates/setup.bin"))), downloaded);
    QCOMPARE(quitCount, 0);
}

void UpdaterTest::notifyOnFinish()
{
    server->setRoute("/u.json", TestHttpServer::json(document({ entry("Orvalen Lumora", "1", "1.0") })));
    Updater *updater = makeUpdater(server->url(QStringLiteral("/u.json")));
    updater->setNotifyOnFinish(true);
    BoxAnswerer answerer;
    QSignalSpy finished(updater, &Updater::checkingFinished);
    updater->checkForUpdates();
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().text,
             QStringLiteral("<h3>Congratulations! You are running the latest version of Orvalen Lumora</h3>"));
    QCOMPARE(answerer.seen.first().informative, QStringLiteral("No updates are available for the moment"));

    // The raw document instead of a parse, and no box at all.
    updater->setUseCustomAppcast(true);
    QSignalSpy appcast(updater, &Updater::appcastDownloaded);
    updater->checkForUpdates();
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    QCOMPARE(appcast.count(), 1);
    QCOMPARE(appcast.at(0).at(1).toByteArray(), document({ entry("Orvalen Lumora", "1", "1.0") }));
    QCOMPARE(answerer.seen.size(), 1);
}

// Each row stalls either the document or the installer, either before the status line or halfway
// through the body.
void UpdaterTest::quietServerTimesOut_data()
{
    QTest::addColumn<QByteArray>("quiet"); // the path that gets no whole answer
    QTest::addColumn<bool>("noAnswer");    // not even a status line; else stops mid-body
    QTest::newRow("document, no answer") << QByteArray("/u.json") << true;
    QTest::newRow("document, stops mid-body") << QByteArray("/u.json") << false;
    QTest::newRow("installer, no answer") << QByteArray("/setup.bin") << true;
    QTest::newRow("installer, stops mid-body") << QByteArray("/setup.bin") << false;
}

// The transfer timeout is 500 ms, so the waits of a few seconds below are plenty to see the
// failure.
void UpdaterTest::quietServerTimesOut()
{
    // A server that accepts the request and then goes quiet ends the check or the download
    // as a failure after the transfer timeout, instead of holding it open for ever.
    QFETCH(QByteArray, quiet);
    QFETCH(bool, noAnswer);

    TestRoute installer;
    installer.body = QByteArray(50000, 'i');
    TestRoute doc = TestHttpServer::json(document({ entry(
        "Orvalen Lumora", "1", "1.4",
        "\"download-url\": \"" + server->url(QStringLiteral("/setup.bin")).toUtf8() + "\"") }));
    // The flags are set before both setRoute calls, so the server gets the stalled version of the
    // chosen route.
    TestRoute &stopped = quiet == "/u.json" ? doc : installer;
    stopped.noAnswer = noAnswer;
    // -1 means no stall point; otherwise the body stops halfway, at 25,000 bytes of the installer
    // or half of the document.
    stopped.stallAt = noAnswer ? -1 : stopped.body.size() / 2;
    server->setRoute("/u.json", doc);
    server->setRoute("/setup.bin", installer);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Updater *updater = makeUpdater(server->url(QStringLiteral("/u.json")));
    updater->setDownloadDir(folder.path());
    updater->setUseCustomInstallProcedures(true);
    updater->setTransferTimeout(500);
    BoxAnswerer answerer({ QMessageBox::Yes });
    QSignalSpy checked(updater, &Updater::checkingFinished);
    QSignalSpy downloaded(updater, &Updater::downloadFinished);
    updater->checkForUpdates();

    // A stalled document ends the check with no offer and no box; a stalled installer ends the
    // download with the error box, no downloadFinished and no partial file left in updates.
    if (quiet == "/u.json") {
        QVERIFY(checked.wait(LumoraTest::patienceOf(10000)));
        QTest::qWait(100);
        QVERIFY(!updater->getUpdateAvailable());
        QCOMPARE(answerer.seen.size(), 0);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), 2, 10000);
        QCOMPARE(answerer.seen.at(1).title, QStringLiteral("Error"));
        QCOMPARE(answerer.seen.at(1).text, QStringLiteral("Cannot execute downloaded package!"));
        QCOMPARE(downloaded.count(), 0);
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("updates/setup.bin"))));
    }
    // The stalled path is asked once: a timeout is not followed by a retry.
    QCOMPARE(server->requestCount(QString::fromLatin1(quiet)), 1);
    QCOMPARE(quitCount, 0);
}

// Both rows drip bytes slowly enough that the gap between them never reaches the 2 s transfer
// timeout, so only the 1.5 s check deadline can end the check.
void UpdaterTest::drippingServerMeetsDeadline_data()
{
    QTest::addColumn<bool>("circle"); // redirects to itself, each answer dripped
    QTest::newRow("document") << false;
    QTest::newRow("redirects") << true;
}

void UpdaterTest::drippingServerMeetsDeadline()
{
    // A server that sends a byte now and then never trips the transfer timeout; the check
    // still ends, as a failure, once its deadline has passed, however many requests it took.
    QFETCH(bool, circle);
    // The document row sends the JSON plus 200 spaces one byte each 50 ms, which takes well over
    // 10 s in all; the circle row sends a redirect back to itself.
    TestRoute route = circle ? TestHttpServer::redirect("/start.json")
                             : TestHttpServer::json(document({ entry("Orvalen Lumora", "1", "1.4") }));
    if (!circle)
        route.body += QByteArray(200, ' ');
    route.chunkSize = 1;
    route.chunkDelayMs = circle ? 30 : 50;
    if (circle)
        route.body = QByteArray(20, ' '); // about 0.6 s an answer
    server->setRoute("/start.json", route);

    Updater *updater = makeUpdater(server->url(QStringLiteral("/start.json")));
    updater->setTransferTimeout(2000);
    updater->setCheckDeadline(1500);
    BoxAnswerer answerer({ QMessageBox::Yes });
    QSignalSpy finished(updater, &Updater::checkingFinished);
    QElapsedTimer took;
    took.start();
    updater->checkForUpdates();
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    // The check must end well within 6 s, long before the dripped document could finish.
    QVERIFY2(took.elapsed() < 6000, QByteArray::number(took.elapsed()).constData());
    QTest::qWait(100);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!updater->getUpdateAvailable());
    QCOMPARE(answerer.seen.size(), 0);
    // The deadline, not the redirect limit, ended the loop, since fewer than maxRedirects requests
    // were made.
    if (circle)
        QVERIFY(server->requestCount(QStringLiteral("/start.json")) < Updater::maxRedirects);
}

// QSimpleUpdater is one shared instance keeping an Updater per address string; the string is the
// key as given, so "one" and its upper-case form get different Updaters. These Updaters are not in
// made, so cleanup leaves them to the facade, and the signals it forwards carry the Updater's
// address.
void UpdaterTest::facade()
{
    QSimpleUpdater *facade = QSimpleUpdater::instance();
    QCOMPARE(QSimpleUpdater::instance(), facade);

    server->setRoute("/one.json", TestHttpServer::json(document({ entry("Orvalen Lumora", "1", "1.0") })));
    server->setRoute("/two.json", TestHttpServer::json(document({ entry("Orvalen Lumora", "1", "1.1") })));
    const QString one = server->url(QStringLiteral("/one.json"));
    const QString two = server->url(QStringLiteral("/two.json"));

    // A getter for an address never named before creates its Updater with initial values.
    QCOMPARE(facade->getChangelog(one), QString());
    Updater *first = facade->updaterFor(one);
    QCOMPARE(facade->updaterFor(one), first);
    QVERIFY(facade->updaterFor(one.toUpper()) != first);
    QCOMPARE(first->getUrl(), one);

    facade->setModuleName(one, appDisplayName());
    facade->setModuleChannel(one, updateChannel());
    facade->setModuleName(two, appDisplayName());
    facade->setModuleChannel(two, updateChannel());
    QCOMPARE(facade->getModuleName(one), appDisplayName());
    QCOMPARE(facade->getNotifyOnUpdate(one), true);
    QCOMPARE(facade->getNotifyOnFinish(one), false);
    QCOMPARE(facade->getDownloaderEnabled(one), true);

    QSignalSpy finished(facade, &QSimpleUpdater::checkingFinished);
    // 1.1 is older than the installed version and notify-on-finish is off, so this check shows no
    // box and needs no answerer.
    facade->checkForUpdates(two);
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toString(), two);
    QCOMPARE(facade->getChangelog(two), QStringLiteral("notes for 1.1"));
    // Checking "two" leaves the Updater for "one" untouched.
    QCOMPARE(facade->getChangelog(one), QString());
    QCOMPARE(facade->getLatestVersion(two), QStringLiteral("1.1"));
    QVERIFY(!facade->getUpdateAvailable(two));

    // The other two signals come through as well, with the Updater's address.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    TestRoute installer;
    installer.body = QByteArray(2000, 'i');
    server->setRoute("/setup.bin", installer);
    server->setRoute("/three.json", TestHttpServer::json(document({ entry(
        "Orvalen Lumora", "1", "1.4",
        "\"download-url\": \"" + server->url(QStringLiteral("/setup.bin")).toUtf8() + "\"") })));
    const QString three = server->url(QStringLiteral("/three.json"));
    facade->setModuleName(three, appDisplayName());
    facade->setModuleChannel(three, updateChannel());
    facade->setDownloadDir(three, folder.path());
    facade->setUseCustomInstallProcedures(three, true);
    QVERIFY(facade->getCustomInstallProcedures(three));
    QSignalSpy downloaded(facade, &QSimpleUpdater::downloadFinished);
    {
        BoxAnswerer answerer({ QMessageBox::Yes });
        facade->checkForUpdates(three);
        QVERIFY(downloaded.wait(LumoraTest::patienceOf(15000)));
    }
    QCOMPARE(downloaded.count(), 1);
    QCOMPARE(downloaded.at(0).at(0).toString(), three);
    QCOMPARE(downloaded.at(0).at(1).toString(), folder.filePath(QStringLiteral("updates/setup.bin")));

    facade->setUseCustomAppcast(one, true);
    QVERIFY(facade->getCustomAppcast(one));
    QSignalSpy appcast(facade, &QSimpleUpdater::appcastDownloaded);
    // Clears earlier signals so at(0) below is the one emitted by this check of "one".
    finished.clear();
    facade->checkForUpdates(one);
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    QCOMPARE(appcast.count(), 1);
    QCOMPARE(appcast.at(0).at(0).toString(), one);
    QCOMPARE(appcast.at(0).at(1).toByteArray(), document({ entry("Orvalen Lumora", "1", "1.0") }));
    QCOMPARE(finished.at(0).at(0).toString(), one);
}

// Registers the class with the test registry; the moc include is needed because Q_OBJECT classes
// are declared in this .cpp file.
LUMORA_TEST(UpdaterTest)
#include "tst_updater.moc"
