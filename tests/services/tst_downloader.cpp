/*
 * Tests the Downloader window against a local TestHttpServer. For every test function and data
 * row, init starts a fresh server and temporary folder, makeDownloader creates a downloader that
 * saves into that folder's updates subfolder, and cleanup deletes downloader, server and folder in
 * that order. The static text helpers are called directly, under the English catalogue and C
 * locale that initTestCase sets for the whole case, with other languages swapped in by
 * LanguageGuard. Download tests call startDownload and watch the .part file, the labels and
 * downloadFinished, while a BoxAnswerer answers and records message boxes and quitCount records
 * calls of the quit handler.
 */
#include "support/testregistry.h"

#include "testhttpserver.h"

#include "common/embeddedresources.h"
#include "support/foldersynccount.h"
#include "services/downloader.h"
#include "services/serviceslog.h"
#include "services/updateplatform.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTranslator>

#include <cerrno>

namespace {

// init resets this to 0, and countQuit, which initTestCase installs as UpdatePlatform's quit
// handler, raises it. Tests expect 1 where the downloader asks the program to quit, for example
// after an accepted install or a failed or declined mandatory update, and 0 otherwise.
int quitCount = 0;
void countQuit()
{
    ++quitCount;
}

// Deterministic bytes: byte i is (i * 7919) >> 3, truncated to a char, with the product wrapping
// modulo 2^32 for large i. For i = 1 that is 989, stored as 221. The same size always gives the
// same bytes, so hashes of files can be compared with hashes of the route body.
QByteArray payload(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((quint32(i) * 7919u) >> 3);
    return bytes;
}

// Bytes that do not compress.
QByteArray noise(int size)
{
    // A linear congruential generator with the fixed seed 1; each byte is the top byte of the next
    // state. The output is the same on every run, yet gzip cannot shrink it.
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 1;
    for (char &byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    return bytes;
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// An unreadable or missing file gives an empty result, which never equals a 32-byte SHA-256, so a
// comparison with a hash fails instead of passing by accident.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return sha256(file.readAll());
}

// The updater catalogue of one language installed as the program installs it, with the locale
// that chose it; Qt's own catalogue of the language too when one is named.
class LanguageGuard
{
public:
    // Loads the updater catalogue ":/update/update_<suffix>" and, when a name is given, Qt's own
    // catalogue from Qt's translations folder. loaded is false if either load fails. Qt consults
    // the most recently installed translator first, so the updater catalogue is installed last to
    // win over Qt's catalogue and over the English one installed in initTestCase.
    LanguageGuard(const QString &suffix, const QString &locale, const QString &qtCatalogue = {})
    {
        loaded = update.load(QStringLiteral(":/update/update_") + suffix);
        if (!qtCatalogue.isEmpty())
            loaded = loaded && qt.load(qtCatalogue, QLibraryInfo::location(QLibraryInfo::TranslationsPath));
        QCoreApplication::installTranslator(&qt);
        QCoreApplication::installTranslator(&update);
        // The default locale decides digits and separators, for example Arabic-Indic digits for
        // ar_AE and "5.120" for de_DE.
        QLocale::setDefault(QLocale(locale));
    }
    // Removes both translators and restores the locale that was the default when the guard was
    // built, so the next row starts from English and the C locale again.
    ~LanguageGuard()
    {
        QCoreApplication::removeTranslator(&update);
        QCoreApplication::removeTranslator(&qt);
        QLocale::setDefault(saved);
    }
    bool loaded = false;

private:
    // Default-constructed before the constructor body runs, so it holds the default locale from
    // before setDefault.
    QLocale saved;
    QTranslator update;
    QTranslator qt;
};

} // namespace

class DownloaderTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void sizeTexts_data();
    void sizeTexts();
    void remainingTimes_data();
    void remainingTimes();
    void estimates();
    void countsByLanguage_data();
    void countsByLanguage();
    void shownButtonTexts_data();
    void shownButtonTexts();
    void linesAreWholeSentences();
    void installHintNamesTheShownButton();
    void fileNames_data();
    void fileNames();
    void form();

    void partFileGrowsUntilComplete();
    void partFileLostMidway_data();
    void partFileLostMidway();
    void withoutLength();
    void overlongNameSavedUnderDefault();
    void compressedTransfer();
    void wholeBodiesOnly_data();
    void wholeBodiesOnly();
    void programFilesUntouched();
    void debugLinesGoThroughCategory();
    void relativeRedirect();
    void largeBodiesFlow_data();
    void largeBodiesFlow();
    void unwritablePartHoldsTransferBack();
    void httpsRedirects_data();
    void httpsRedirects();
    void failures_data();
    void failures();
    void nameReachesTheDisk_data();
    void nameReachesTheDisk();
    void install_data();
    void install();
    void cancel();
    void closedWhileDownloading();
    void finishedWhileAskingToCancel_data();
    void finishedWhileAskingToCancel();

private:
    // Installed for the whole test case; initialLocale is captured when the test object is built
    // and restored in cleanupTestCase.
    QTranslator english;
    QLocale initialLocale;
    Downloader *makeDownloader(const QString &name, bool customInstall = true);
    // A downloader for slow.bin, served as 100 kB in small pieces from the returned address.
    QUrl slowDownload();
    // Where a download of that name is kept.
    QString saved(const QString &name) const { return folder->filePath(QStringLiteral("updates/") + name); }
    QLabel *label(const char *name) { return downloader->findChild<QLabel *>(QLatin1String(name)); }
    QPushButton *button(const char *name) { return downloader->findChild<QPushButton *>(QLatin1String(name)); }

    // Raw pointers that each test creates fresh (in init and makeDownloader) and that cleanup
    // deletes and nulls, so no server routes, files or windows carry over from one row to the
    // next.
    TestHttpServer *server = nullptr;
    Downloader *downloader = nullptr;
    QTemporaryDir *folder = nullptr;
};

void DownloaderTest::initTestCase()
{
    // The quit handler becomes a counter, so a request to quit is counted instead of ending the
    // test run.
    UpdatePlatform::setQuitHandler(countQuit);
    // English texts with their plural forms, as the program loads them for English; numbers
    // in the C locale's plain digits.
    initEmbeddedResources();
    // Needs initEmbeddedResources first, since the catalogue is read from the ":/update"
    // resources.
    QVERIFY(english.load(QStringLiteral(":/update/update_en")));
    QCoreApplication::installTranslator(&english);
    // The C locale shows plain digits with no group separators, which is why the English rows
    // expect "5120 MB" where German shows "5.120 MB".
    QLocale::setDefault(QLocale::c());
}

void DownloaderTest::cleanupTestCase()
{
    UpdatePlatform::setQuitHandler(nullptr);
    QCoreApplication::removeTranslator(&english);
    QLocale::setDefault(initialLocale);
}

void DownloaderTest::init()
{
    server = new TestHttpServer;
    // Each row gets its own server, with no routes and empty request records; a failed start fails
    // the test in init.
    QVERIFY(server->start());
    folder = new QTemporaryDir;
    QVERIFY(folder->isValid());
    quitCount = 0;
}

void DownloaderTest::cleanup()
{
    // The downloader is deleted first. Deleting it mid-download removes its .part file (see
    // closedWhileDownloading), which needs the folder to still exist.
    delete downloader;
    downloader = nullptr;
    delete server;
    server = nullptr;
    delete folder;
    folder = nullptr;
}

void DownloaderTest::countsByLanguage_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("isSize"); // a size in bytes, otherwise a remaining time in seconds
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Time rows pass seconds and size rows pass bytes. The row name is built from the suffix and
    // the value, so each row's name is unique.
    const auto time = [](const char *suffix, const char *locale, double seconds, const char *text) {
        QTest::addRow("%s, %g s", suffix, seconds)
            << QString::fromLatin1(suffix) << QString::fromLatin1(locale) << false << seconds
            << QString::fromUtf8(text);
    };
    const auto size = [](const char *suffix, const char *locale, double bytes, const char *text) {
        QTest::addRow("%s, %g bytes", suffix, bytes)
            << QString::fromLatin1(suffix) << QString::fromLatin1(locale) << true << bytes
            << QString::fromUtf8(text);
    };
    // Minutes are rounded: 89 s is 1.48 minutes, giving 1; 150 s is 2.5, giving 3. Above 7200 s,
    // hours are shown with "about".
    time("en", "en_US", 89, "1 minute");
    time("en", "en_US", 150, "3 minutes");
    time("en", "en_US", 7201, "about 2 hours");
    time("en", "en_US", 1.4, "1 second");
    size("en", "en_US", 1, "1 byte");
    size("en", "en_US", 500, "500 bytes");

    // French: 0 and 1 take the singular.
    time("fr", "fr_FR", 61, "1 minute");
    time("fr", "fr_FR", 150, "3 minutes");
    time("fr", "fr_FR", 7201, "environ 2 heures");
    time("fr", "fr_FR", 1.4, "1 seconde");
    time("fr", "fr_FR", 30, "30 secondes");
    size("fr", "fr_FR", 0, "0 octet");
    size("fr", "fr_FR", 500, "500 octets");

    time("de", "de_DE", 61, "1 Minute");
    time("de", "de_DE", 150, "3 Minuten");
    time("de", "de_DE", 7201, "etwa 2 Stunden");
    time("de", "de_DE", 1.4, "1 Sekunde");
    // 5120 MiB still shows in MB, with the German group separator.
    size("de", "de_DE", 5120.0 * 1048576, "5.120 MB");

    // Russian: one (1, 21), few (2-4, 22-24), many (0, 5-20, 25-30).
    time("ru", "ru_RU", 61, "1 минута");
    time("ru", "ru_RU", 150, "3 минуты");
    time("ru", "ru_RU", 300, "5 минут");
    time("ru", "ru_RU", 660, "11 минут");
    time("ru", "ru_RU", 1260, "21 минута");
    time("ru", "ru_RU", 22, "22 секунды");
    time("ru", "ru_RU", 7201, "около 2 часов");
    // 75600 s is 21 hours, which takes the "one" form in Russian even though it is more than one.
    time("ru", "ru_RU", 75600, "около 21 часа");
    size("ru", "ru_RU", 1, "1 байт");
    size("ru", "ru_RU", 3, "3 байта");
    size("ru", "ru_RU", 11, "11 байт");

    // Arabic: zero, one, two, 3-10, 11-99 and the rest, in the locale's digits.
    time("ae", "ar_AE", 61, "دقيقة واحدة");
    time("ae", "ar_AE", 120, "دقيقتان");
    time("ae", "ar_AE", 300, "٥ دقائق");
    time("ae", "ar_AE", 660, "١١ دقيقة");
    time("ae", "ar_AE", 7201, "حوالي ساعتين");
    time("ae", "ar_AE", 36000, "حوالي ١٠ ساعات");
    time("ae", "ar_AE", 1.4, "ثانية واحدة");
    size("ae", "ar_AE", 0, "٠ بايت");
    // 103 takes the 3-10 form because its last two digits are 03; 100 takes the form of the rest.
    size("ae", "ar_AE", 103, "١٠٣ بايتات");
    size("ae", "ar_AE", 100, "١٠٠ بايت");
    // 2048 bytes is 2 KB, shown with Arabic-Indic digits and the Arabic unit.
    size("ae", "ar_AE", 2048, "٢ ك.ب");

    // The Japanese catalogue goes by the suffix "jp"; Japanese has a single form, so there is one
    // row only.
    time("jp", "ja_JP", 150, "3 分");
}

void DownloaderTest::countsByLanguage()
{
    QFETCH(QString, suffix);
    QFETCH(QString, locale);
    QFETCH(bool, isSize);
    QFETCH(double, value);
    QFETCH(QString, text);
    LanguageGuard language(suffix, locale);
    QVERIFY(language.loaded);
    // Sizes use the "received" form (false), the same one the sizeTexts rows check first.
    QCOMPARE(isSize ? Downloader::sizeText(qint64(value), false)
                    : Downloader::remainingTimeText(float(value)),
             text);
}

void DownloaderTest::shownButtonTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "OK" << "OK";
    QTest::newRow("mnemonic") << "&Yes" << "Yes";
    // A mnemonic written in brackets after the word is removed together with the brackets.
    QTest::newRow("mnemonic after the word") << QString::fromUtf8("はい(&Y)") << QString::fromUtf8("はい");
    // A doubled ampersand is shown as one literal ampersand.
    QTest::newRow("ampersand") << "Save && Close" << "Save & Close";
}

void DownloaderTest::shownButtonTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(Downloader::shownButtonText(text), shown);
}

void DownloaderTest::linesAreWholeSentences()
{
    // The lines are translated as whole sentences: French keeps its space before the colon and
    // writes "sur" between the sizes, each size in its own plural.
    LanguageGuard language(QStringLiteral("fr"), QStringLiteral("fr_FR"));
    QVERIFY(language.loaded);
    TestRoute route;
    route.body = payload(200 * 1024);
    // 200 KB in 20 KB pieces every 60 ms gives about ten progress steps over roughly 0.6 s, enough
    // for the 15 ms polls to see lines with sizes.
    route.chunkSize = 20 * 1024;
    route.chunkDelayMs = 60;
    server->setRoute("/files/setup.exe", route);
    makeDownloader(QStringLiteral("setup.exe"));

    QSignalSpy finished(downloader, &Downloader::downloadFinished);
    downloader->startDownload(QUrl(server->url(QStringLiteral("/files/setup.exe"))));
    // Right after the start, before any rate is known, the time line says "unknown", with a
    // no-break space before the colon as French puts it.
    QCOMPARE(label("timeLabel")->text(), QString::fromUtf8("Temps restant\u00a0: inconnu"));
    const QRegularExpression sizes(QString::fromUtf8(
        "^Téléchargement des mises à jour \\(\\d+ (octets?|Ko) sur 200 Ko\\)$"));
    const QRegularExpression time(QString::fromUtf8(
        "^Temps restant\u00a0: (inconnu|\\d+ secondes?|\\d+ minutes?)$"));
    bool sawSizes = false;
    QElapsedTimer timer;
    timer.start();
    // Polls every 15 ms for at most 15 s. Any line that does not match fails at once and prints
    // that line.
    while (finished.isEmpty() && timer.elapsed() < 15000) {
        QTest::qWait(15);
        if (!finished.isEmpty())
            break;
        const QString line = label("downloadLabel")->text();
        // The bare line without sizes is allowed, since it shows before the first progress report.
        if (line != QString::fromUtf8("Téléchargement des mises à jour")) {
            QVERIFY2(sizes.match(line).hasMatch(), qPrintable(line));
            sawSizes = true;
        }
        QVERIFY2(time.match(label("timeLabel")->text()).hasMatch(),
                 qPrintable(label("timeLabel")->text()));
    }
    QCOMPARE(finished.count(), 1);
    QVERIFY(sawSizes);
}

void DownloaderTest::installHintNamesTheShownButton()
{
    // Qt's catalogue names the OK button in Arabic; the hint names it the same way.
    LanguageGuard language(QStringLiteral("ae"), QStringLiteral("ar_AE"), QStringLiteral("qtbase_ar"));
    QVERIFY(language.loaded);
    TestRoute route;
    route.body = "#!/bin/sh\nexit 0\n";
    server->setRoute("/files/setup.sh", route);
    // false selects the flow that shows the install question; the answerer cancels it, so the
    // script is not run.
    makeDownloader(QStringLiteral("setup.sh"), false);

    BoxAnswerer answerer({QMessageBox::Cancel});
    QSignalSpy finished(downloader, &Downloader::downloadFinished);
    downloader->startDownload(QUrl(server->url(QStringLiteral("/files/setup.sh"))));
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    // A short wait after the finish lets the question come up and be answered before it is
    // counted.
    QTest::qWait(50);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().informative,
             QString::fromUtf8("انقر على \"حسنًا\" لبدء تثبيت التحديث"));
}

Downloader *DownloaderTest::makeDownloader(const QString &name, bool customInstall)
{
    // The pointer goes into the downloader member, so cleanup deletes it; tests that use it do not
    // delete it themselves, except closedWhileDownloading.
    downloader = new Downloader;
    downloader->setDownloadDir(folder->path());
    downloader->setFileName(name);
    // This id comes back unchanged as the first argument of downloadFinished, as
    // partFileGrowsUntilComplete checks.
    downloader->setUrlId(QStringLiteral("https://update.example/update.json"));
    downloader->setUseCustomInstallProcedures(customInstall);
    return downloader;
}

QUrl DownloaderTest::slowDownload()
{
    TestRoute route;
    // 100000 bytes in 2000-byte pieces every 50 ms is 50 pieces over about 2.5 s, long enough to
    // click Stop or delete the window while data is still coming.
    route.body = payload(100000);
    route.chunkSize = 2000;
    route.chunkDelayMs = 50;
    server->setRoute("/slow", route);
    makeDownloader(QStringLiteral("slow.bin"), false);
    return QUrl(server->url(QStringLiteral("/slow")));
}

void DownloaderTest::sizeTexts_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("total");
    QTest::newRow("0") << qint64(0) << "0 bytes" << "0 bytes";
    // Anything under 1024 stays in bytes; from 1024 the text switches to KB and from 1048576 to
    // MB.
    QTest::newRow("1023") << qint64(1023) << "1023 bytes" << "1023 bytes";
    QTest::newRow("1024") << qint64(1024) << "1 KB" << "1 KB";
    // 1048575 is 1023.999 KB and shows as 1023, so the value is rounded down, not to the nearest.
    QTest::newRow("1048575") << qint64(1048575) << "1023 KB" << "1023 KB";
    QTest::newRow("1048576") << qint64(1048576) << "1 MB" << "1 MB";
    QTest::newRow("5 GB") << qint64(5) * 1024 * 1048576 << "5120 MB" << "5120 MB";
    // The received form keeps every digit. The total form keeps six significant digits, so 1234567
    // MB reads 1.23457e+06 MB.
    QTest::newRow("beyond six digits") << qint64(1234567) * 1048576 << "1234567 MB" << "1.23457e+06 MB";
}

void DownloaderTest::sizeTexts()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, received);
    QFETCH(QString, total);
    QCOMPARE(Downloader::sizeText(bytes, false), received);
    QCOMPARE(Downloader::sizeText(bytes, true), total);
}

void DownloaderTest::remainingTimes_data()
{
    QTest::addColumn<float>("seconds");
    QTest::addColumn<QString>("text");
    // 7200 s is the last value shown in minutes (120). 7201 is shown in hours, and 9000 s (2.5
    // hours) rounds up to 3.
    QTest::newRow("7200") << 7200.f << "120 minutes";
    QTest::newRow("7201") << 7201.f << "about 2 hours";
    QTest::newRow("9000") << 9000.f << "about 3 hours";
    QTest::newRow("5399") << 5399.f << "90 minutes";
    // 90 s is 1.5 minutes and rounds up to 2. Values up to 60 s stay in seconds.
    QTest::newRow("90") << 90.f << "2 minutes";
    QTest::newRow("89") << 89.f << "1 minute";
    QTest::newRow("61") << 61.f << "1 minute";
    QTest::newRow("60") << 60.f << "60 seconds";
    QTest::newRow("2") << 2.f << "2 seconds";
    QTest::newRow("1.4") << 1.4f << "1 second";
    // Fractions round to the nearest second, and the text never goes below 1 second, even for 0.
    QTest::newRow("0") << 0.f << "1 second";
}

void DownloaderTest::remainingTimes()
{
    QFETCH(float, seconds);
    QFETCH(QString, text);
    QCOMPARE(Downloader::remainingTimeText(seconds), text);
}

void DownloaderTest::estimates()
{
    // Within the first second there is no estimate: the line keeps what it shows.
    QVERIFY(Downloader::estimateRemaining(500, 1000, 0).isNull());
    // A negative elapsed time is treated like zero and gives no estimate.
    QVERIFY(Downloader::estimateRemaining(500, 1000, -3).isNull());
    // Nothing received yet: no rate, no division by it.
    QCOMPARE(Downloader::estimateRemaining(0, 1000, 5), QStringLiteral("unknown"));
    // 100 bytes a second, 12000 bytes to go.
    QCOMPARE(Downloader::estimateRemaining(1000, 13000, 10), QStringLiteral("2 minutes"));
    // Nothing left to receive is 0 s, which shows as the 1-second floor.
    QCOMPARE(Downloader::estimateRemaining(1000, 1000, 10), QStringLiteral("1 second"));
}

void DownloaderTest::fileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("saved");
    QTest::newRow("plain") << "setup-1.4.exe" << "setup-1.4.exe";
    QTest::newRow("spaces") << "my setup.exe" << "my setup.exe";
    // Any name that is empty, only dots, contains a path separator, or contains a control
    // character or NUL is replaced by the fixed default name.
    QTest::newRow("empty") << "" << "QSU_Update.bin";
    QTest::newRow("dot") << "." << "QSU_Update.bin";
    QTest::newRow("dot dot") << ".." << "QSU_Update.bin";
    QTest::newRow("slash") << "../setup.exe" << "QSU_Update.bin";
    QTest::newRow("backslash") << "..\\setup.exe" << "QSU_Update.bin";
    QTest::newRow("newline") << "setup\n.exe" << "QSU_Update.bin";
    QTest::newRow("nul") << QString::fromLatin1("setup\0.exe", 10) << "QSU_Update.bin";
    // A file name holds at most 255 bytes, and the download first lives under it plus ".part".
    QTest::newRow("250 bytes") << QString(250, QLatin1Char('a')) << QString(250, QLatin1Char('a'));
    QTest::newRow("251 bytes") << QString(251, QLatin1Char('a')) << "QSU_Update.bin";
    // Length is counted in UTF-8 bytes: 125 letters of two bytes each give 250 bytes, which fit,
    // while 126 give 252, plus 5 is 257, which does not.
    QTest::newRow("125 two-byte letters") << QString(125, QChar(0xe9)) << QString(125, QChar(0xe9));
    QTest::newRow("126 two-byte letters") << QString(126, QChar(0xe9)) << "QSU_Update.bin";
}

void DownloaderTest::fileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, saved);
    QCOMPARE(Downloader::safeFileName(name), saved);
}

void DownloaderTest::form()
{
    // A freshly built window that is never shown: it has a fixed title, is application-modal, and
    // has no close button in the title bar.
    Downloader window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Updater"));
    QCOMPARE(window.windowModality(), Qt::ApplicationModal);
    QVERIFY(!window.isVisible());
    QVERIFY(window.windowFlags() & Qt::CustomizeWindowHint);
    QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
    auto *open = window.findChild<QPushButton *>(QStringLiteral("openButton"));
    auto *stop = window.findChild<QPushButton *>(QStringLiteral("stopButton"));
    QVERIFY(open && stop);
    QVERIFY(!open->isEnabled());
    // The Open button stays hidden and disabled until a finished download offers it, as install
    // checks in its declined case.
    QVERIFY(open->isHidden());
    QCOMPARE(stop->text(), QStringLiteral("Stop"));
    auto *icon = window.findChild<QLabel *>(QStringLiteral("updater_icon"));
    QVERIFY(icon && !icon->pixmap(Qt::ReturnByValue).isNull());
    // Without setDownloadDir, downloads go to the home folder's Downloads.
    QCOMPARE(window.getDownloadDir(), QDir(QDir::homePath() + QStringLiteral("/Downloads/")).absolutePath());
    QCOMPARE(window.size(), window.minimumSizeHint());
    // roundToHundredths truncates or rounds 1.23456 to 1.23; both give the same result here.
    QCOMPARE(Downloader::roundToHundredths(1.23456), 1.23);
}

void DownloaderTest::partFileGrowsUntilComplete()
{
    TestRoute route;
    route.body = payload(200 * 1024);
    route.chunkSize = 20 * 1024;
    // Ten 20 KB pieces 60 ms apart take about 0.6 s, longer than the 400 ms transfer timeout set
    // below, so the timeout must count silence, not total time.
    route.chunkDelayMs = 60;
    server->setRoute("/files/setup.exe", route);

    makeDownloader(QStringLiteral("setup.exe"));
    const QString final = saved(QStringLiteral("setup.exe"));
    const QString part = final + QStringLiteral(".part");
    // A file of an earlier download stays until the new one is complete.
    QVERIFY(QDir().mkpath(QFileInfo(final).absolutePath()));
    { QFile f(final); QVERIFY(f.open(QIODevice::WriteOnly)); f.write("old"); }
    { QFile f(part); QVERIFY(f.open(QIODevice::WriteOnly)); f.write("leftover"); }

    // A download that keeps coming is not cut short, however long it takes in all.
    downloader->setTransferTimeout(400);

    QSignalSpy finished(downloader, &Downloader::downloadFinished);
    downloader->startDownload(QUrl(server->url(QStringLiteral("/files/setup.exe"))));
    QVERIFY(downloader->isVisible());

    qint64 lastSize = 0;
    int growingSamples = 0;
    bool sawSizes = false;
    QElapsedTimer timer;
    timer.start();
    while (finished.isEmpty() && timer.elapsed() < 15000) {
        QTest::qWait(15);
        if (!finished.isEmpty())
            break;
        // As long as the .part file exists, the old final file must still hold "old": the new file
        // takes its name only when it is complete.
        if (QFile::exists(part)) {
            QCOMPARE(fileHash(final), sha256("old"));
            const qint64 size = QFileInfo(part).size();
            QVERIFY(size >= lastSize);
            // A sample counts only if the file grew and is still short of the whole body. Two such
            // samples show the file is written as data comes, not all at once at the end.
            if (size > lastSize && size < route.body.size())
                ++growingSamples;
            lastSize = size;
        }
        if (label("downloadLabel")->text().endsWith(QLatin1String(" of 200 KB)")))
            sawSizes = true;
    }
    QCOMPARE(finished.count(), 1);
    QVERIFY2(growingSamples >= 2, "the .part file was not seen growing");
    QVERIFY(sawSizes);
    // The signal carries the URL id given to setUrlId and the final path of the file.
    QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("https://update.example/update.json"));
    QCOMPARE(finished.at(0).at(1).toString(), final);
    QCOMPARE(fileHash(final), sha256(route.body));
    // After the rename, no .part file is left, the window is hidden, and no quit was requested.
    QVERIFY(!QFile::exists(part));
    QVERIFY(!downloader->isVisible());
    QCOMPARE(quitCount, 0);
}

void DownloaderTest::partFileLostMidway_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::newRow("removed") << false;
    QTest::newRow("replaced by another file") << true;
}

void DownloaderTest::partFileLostMidway()
{
    // The .part file loses what it held while the download runs (a cleaner removes it, or
    // another file takes its name): the rest of the body must not become the installer.
    QFETCH(bool, replaced);
    TestRoute route;
    // 100 KB in 10 KB pieces every 60 ms leaves about 0.6 s in which the part file holds some, but
    // not all, of the body.
    route.body = payload(100 * 1024);
    route.chunkSize = 10 * 1024;
    route.chunkDelayMs = 60;
    server->setRoute("/files/setup.exe", route);
    makeDownloader(QStringLiteral("setup.exe"));
    const QString final = saved(QStringLiteral("setup.exe"));
    const QString part = final + QStringLiteral(".part");

    BoxAnswerer answerer;
    QSignalSpy finished(downloader, &Downloader::downloadFinished);
    downloader->startDownload(QUrl(server->url(QStringLiteral("/files/setup.exe"))));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(part).size() > 0, 10000);
    // The part must still be short of the whole body, so that it is removed while the transfer is
    // still running.
    QVERIFY(QFileInfo(part).size() < route.body.size());
    QVERIFY(QFile::remove(part));
    if (replaced) {
        QFile other(part);
        QVERIFY(other.open(QIODevice::WriteOnly));
        // In the "replaced" row, 10 bytes of other data stand under the part name when the
        // remaining body arrives.
        QCOMPARE(other.write(QByteArray(10, 'x')), qint64(10));
    }

    // Waits for either outcome, so that a wrong finish is reported by the checks below instead of
    // by a timeout.
    QTRY_VERIFY_WITH_TIMEOUT(!answerer.seen.isEmpty() || !finished.isEmpty(), 15000);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().text, QStringLiteral("Cannot execute downloaded package!"));
    // The error keeps neither the replaced part file nor a final file.
    QVERIFY(!QFile::exists(final));
    QVERIFY(!QFile::exists(part));
}

void DownloaderTest::withoutLength()
{
    // A body of no declared length shows a busy bar while it comes; a compressed one says
    // itself where it ends and is kept (a plain one could not show it is whole, see
    // wholeBodiesOnly).
    const QByteArray installer = noise(50000);
    TestRoute route;
    // Noise does not compress, so the gzip body is about 50000 bytes and arrives as five pieces 50
    // ms apart, giving the polls time to see the busy state.
    route.body = TestHttpServer::gzip(installer);
    route.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    route.sendLength = false;
    route.chunkSize = 10000;
    route.chunkDelayMs = 50;
    server->setRoute("/stream", route);
    makeDownloader(QStringLiteral("stream.bin"));

    QSignalSpy finished(downloader, &Downloader::downloadFinished);
    downloader->startDownload(QUrl(server->url(QStringLiteral("/stream"))));
    bool sawBusy = false;
    QElapsedTimer timer;
    timer.start();
    while (finished.isEmpty() && timer.elapsed() < 15000) {
        QTest::qWait(10);
        auto *bar = downloader->findChild<QProgressBar *>(QStringLiteral("progressBar"));
        // A progress bar with maximum 0 shows as busy. The label must also lack the sizes, since
        // no total is known.
        if (finished.isEmpty() && bar->maximum() == 0
            && label("downloadLabel")->text() == QLatin1String("Downloading Updates..."))
            sawBusy = true;
    }
    QCOMPARE(finished.count(), 1);
    QVERIFY(sawBusy);
    // The file holds the decoded noise, not the gzip bytes that came over the wire.
    QCOMPARE(fileHash(saved(QStringLiteral("stream.bin"))), sha256(installer));
    QVERIFY(!QFile::exists(saved(QStringLiteral("stream.bin.part"))));
}

void DownloaderTest::overlongNameSavedUnderDefault()
{
    // A name from the network too long for a file would fail every write of the download.
    TestRoute route;
    route.body = payload(20000);
    server->setRoute("/long", route);
    // 304 characters is over the 250-byte limit that fileNames checks, so the default name is used
    // and no error box comes up.
    makeDownloader(QString(300, QLatin1Char('s')) + QStringLiteral(".exe"));

    QSignalSpy finished(downloader, &Downloader::downloadFinished);
    BoxAnswerer answerer;
    downloader->startDownload(QUrl(server->url(QStringLiteral("/long"))));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
    QCOMPARE(answerer.seen.size(), 0);
    QCOMPARE(finished.at(0).at(1).toString(), saved(QStringLiteral("QSU_Update.bin")));
    QCOMPARE(fileHash(saved(QStringLiteral("QSU_Update.bin"))), sha256(route.body));
}

void DownloaderTest::compressedTransfer()
{
    // The server's length counts the compressed bytes; the file gets the decoded ones.
    const QByteArray plain = payload(30000) + QByteArray(30000, 'z');
    QByteArray compressed = qCompress(plain, 9).mid(4); // a zlib stream without Qt's size prefix
    TestRoute route;
    route.body = compressed;
    route.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate")));
    server->setRoute("/packed", route);
    makeDownloader(QStringLiteral("packed.bin"));

    QSignalSpy finished(downloader, &Downloader::downloadFinished);
    BoxAnswerer answerer;
    downloader->startDownload(QUrl(server->url(QStringLiteral("/packed"))));
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    QCOMPARE(answerer.seen.size(), 0);
    QCOMPARE(fileHash(saved(QStringLiteral("packed.bin"))), sha256(plain));
}

void DownloaderTest::wholeBodiesOnly_data()
{
    // The columns combine encoding, framing and damage; "kept" says whether the install question
    // comes up and the file stays.
    QTest::addColumn<QByteArray>("encoding"); // Content-Encoding, empty for none
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<bool>("sendLength");
    QTest::addColumn<int>("garbledChunk"); // chunked: a size line that cannot be read
    QTest::addColumn<bool>("kept");

    QTest::newRow("gzip, whole") << QByteArray("gzip") << false << false << true << -1 << true;
    QTest::newRow("gzip, cut in half") << QByteArray("gzip") << false << true << true << -1 << false;
    QTest::newRow("gzip, cut in half, no length") << QByteArray("gzip") << false << true << false << -1 << false;
    QTest::newRow("gzip, no length, whole") << QByteArray("gzip") << false << false << false << -1 << true;
    QTest::newRow("gzip, chunked, whole") << QByteArray("gzip") << true << false << false << -1 << true;
    QTest::newRow("gzip, chunked, no last chunk") << QByteArray("gzip") << true << true << false << -1 << false;
    // For a chunked gzip body, chunk 1's size line is unreadable; the checks below need such a
    // body to be refused.
    QTest::newRow("gzip, chunked, garbled size") << QByteArray("gzip") << true << false << false << 1 << false;
    QTest::newRow("plain, whole") << QByteArray() << false << false << true << -1 << true;
    QTest::newRow("plain, cut in half") << QByteArray() << false << true << true << -1 << false;
    // Without a length or an encoding of its own ends, a plain body cannot show it is whole:
    // cut short, each of these looks exactly like the whole one.
    QTest::newRow("plain, no length, whole") << QByteArray() << false << false << false << -1 << false;
    QTest::newRow("plain, no length, cut in half") << QByteArray() << false << true << false << -1 << false;
    QTest::newRow("plain, chunked, whole") << QByteArray() << true << false << false << -1 << false;
    QTest::newRow("plain, chunked, no last chunk") << QByteArray() << true << true << false << -1 << false;
    // The plain body is 270000 bytes, so the size line of chunk 20 still falls inside it.
    QTest::newRow("plain, chunked, garbled size") << QByteArray() << true << false << false << 20 << false;
    // Whole and with a length, but an encoding the decoder does not support cannot be kept.
    QTest::newRow("unknown encoding") << QByteArray("br") << false << false << true << -1 << false;
}

void DownloaderTest::wholeBodiesOnly()
{
    // Only a whole installer is kept and offered; a cut one is refused however it came.
    QFETCH(QByteArray, encoding);
    QFETCH(bool, chunked);
    QFETCH(bool, cut);
    QFETCH(bool, sendLength);
    QFETCH(int, garbledChunk);
    QFETCH(bool, kept);

    // Some bytes that do not compress, so that a gzip body runs over several chunks too.
    const QByteArray installer = payload(150000) + noise(20000) + QByteArray(100000, 'x');
    TestRoute route;
    // Only gzip rows are compressed; the "br" row sends plain bytes under a label the downloader
    // cannot decode.
    route.body = encoding == "gzip" ? TestHttpServer::gzip(installer) : installer;
    QVERIFY(!route.body.isEmpty());
    if (!encoding.isEmpty())
        route.headers.append(qMakePair(QByteArray("Content-Encoding"), encoding));
    route.chunked = chunked;
    route.sendLength = sendLength;
    route.garbledChunk = garbledChunk;
    // Keeps the garbled size line inside the body, reckoning 4096 bytes per chunk: row 20 needs
    // more than 21 * 4096 = 86016 bytes.
    QVERIFY(garbledChunk < 0 || (garbledChunk + 1) * 4096 < route.body.size());
    // A chunked body is cut by leaving out its closing empty chunk; any other body has its
    // connection closed after half its bytes.
    if (cut) {
        if (chunked)
            route.dropLastChunk = true;
        else
            route.truncateAt = route.body.size() / 2;
    }
    server->setRoute("/setup.bin", route);
    makeDownloader(QStringLiteral("setup.bin"), false);

    // In kept rows, Cancel answers the install question, so the file is not run and stays to be
    // hashed.
    BoxAnswerer answerer({ QMessageBox::Cancel });
    QSignalSpy finished(downloader, &Downloader::downloadFinished);
    downloader->startDownload(QUrl(server->url(QStringLiteral("/setup.bin"))));
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), 1, 15000);
    // Waits a little longer to catch a second box that should not come, then checks for exactly
    // one.
    QTest::qWait(100);
    QCOMPARE(answerer.seen.size(), 1);

    if (kept) {
        QCOMPARE(answerer.seen.first().icon, QMessageBox::Question); // the install question
        QCOMPARE(finished.count(), 1);
        QCOMPARE(fileHash(saved(QStringLiteral("setup.bin"))), sha256(installer));
    } else {
        QCOMPARE(answerer.seen.first().text, QStringLiteral("Cannot execute downloaded package!"));
        QCOMPARE(finished.count(), 0);
        QVERIFY(!QFile::exists(saved(QStringLiteral("setup.bin"))));
        QVERIFY(!QFile::exists(saved(QStringLiteral("setup.bin.part"))));
    }
    // The installer is asked for as it is, not compressed.
    QCOMPARE(server->requestHeads.size(), 1);
    QVERIFY2(server->requestHeads.first().contains("\r\nAccept-Encoding: identity"),
             server->requestHeads.first().constData());
}

void DownloaderTest::programFilesUntouched()
{
    // The download folder holds the program's settings; a download named like them lands in
    // its own subfolder and leaves them alone, from the start to the end.
    const QByteArray settings = "[app]\nlastOpenDir=/home/someone/Pictures\n";
    // The settings file sits at the top of the download folder, the same name the download uses
    // below.
    const QString settingsPath = folder->filePath(QStringLiteral("IQSettings.ini"));
    {
        QFile file(settingsPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settings);
    }
    TestRoute route;
    route.body = payload(60000);
    route.chunkSize = 20000;
    route.chunkDelayMs = 30;
    server->setRoute("/IQSettings.ini", route);
    makeDownloader(QStringLiteral("IQSettings.ini"));

    QSignalSpy finished(downloader, &Downloader::downloadFinished);
    downloader->startDownload(QUrl(server->url(QStringLiteral("/IQSettings.ini"))));
    // Checked right after the start and again after the finish, since the download goes into the
    // updates subfolder and never touches the top-level file.
    QCOMPARE(fileHash(settingsPath), sha256(settings));
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    QCOMPARE(fileHash(settingsPath), sha256(settings));
    QCOMPARE(finished.at(0).at(1).toString(), saved(QStringLiteral("IQSettings.ini")));
    QCOMPARE(fileHash(saved(QStringLiteral("IQSettings.ini"))), sha256(route.body));
    // The updates folder is the download folder plus "updates".
    QCOMPARE(downloader->getUpdatesDir(), folder->filePath(QStringLiteral("updates")));

    // A cut download leaves a file that was already there as it was.
    TestRoute cut = route;
    // The same 60000-byte body, cut after 30000 bytes, on the same downloader.
    cut.truncateAt = 30000;
    server->setRoute("/IQSettings.ini", cut);
    BoxAnswerer answerer;
    downloader->startDownload(QUrl(server->url(QStringLiteral("/IQSettings.ini"))));
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), 1, 15000);
    QCOMPARE(answerer.seen.first().text, QStringLiteral("Cannot execute downloaded package!"));
    // The failed second download leaves the first one's complete file as it was.
    QCOMPARE(fileHash(saved(QStringLiteral("IQSettings.ini"))), sha256(route.body));
    QCOMPARE(fileHash(settingsPath), sha256(settings));
}

void DownloaderTest::debugLinesGoThroughCategory()
{
    // Quiet by default; the category switches the progress lines on.
    QVERIFY(lumoraServices().isWarningEnabled());
    // An environment that sets logging rules may switch debug on, so the default is checked only
    // without one.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QVERIFY(!lumoraServices().isDebugEnabled());

    TestRoute route;
    route.body = payload(1000);
    server->setRoute("/small", route);
    makeDownloader(QStringLiteral("small.bin"));
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.services.debug=true"));
    // QTest fails the test if this expected debug line never appears, so the line must come, with
    // both numbers equal to the 1000-byte body.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^updateProgress 1000 1000$")));
    QSignalSpy finished(downloader, &Downloader::downloadFinished);
    downloader->startDownload(QUrl(server->url(QStringLiteral("/small"))));
    const bool done = finished.wait(LumoraTest::patienceOf(15000));
    // The rules are reset before the check, so a failure does not leave debug output on for later
    // tests.
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(done);
}

void DownloaderTest::relativeRedirect()
{
    TestRoute route;
    route.body = payload(3000);
    // "../new/setup.exe" relative to "/old/setup.exe" resolves to "/new/setup.exe".
    server->setRoute("/old/setup.exe", TestHttpServer::redirect("../new/setup.exe", 301));
    server->setRoute("/new/setup.exe", route);
    makeDownloader(QStringLiteral("setup.exe"));
    // A download folder that does not exist yet is made, parents and all.
    const QString nested = folder->filePath(QStringLiteral("app data/downloads"));
    downloader->setDownloadDir(nested);
    QSignalSpy finished(downloader, &Downloader::downloadFinished);
    downloader->startDownload(QUrl(server->url(QStringLiteral("/old/setup.exe"))));
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    // The file goes to the nested folder's updates subfolder, which did not exist before.
    QCOMPARE(finished.at(0).at(1).toString(), nested + QStringLiteral("/updates/setup.exe"));
    QCOMPARE(fileHash(nested + QStringLiteral("/updates/setup.exe")), sha256(route.body));
    // Exactly the redirect and its target were requested, in that order.
    QCOMPARE(server->requestedPaths, (QStringList{ QStringLiteral("/old/setup.exe"), QStringLiteral("/new/setup.exe") }));
}

void DownloaderTest::largeBodiesFlow_data()
{
    QTest::addColumn<bool>("redirected"); // first a redirect that has a large body of its own
    QTest::newRow("sent at once") << false;
    QTest::newRow("after a redirect with a large body") << true;
}

void DownloaderTest::largeBodiesFlow()
{
    // The reply holds at most a bounded amount of data: what arrives goes to the file as it
    // comes, and a body that is not the file is read away, so the transfer never waits on a
    // full buffer (a short timeout would end it as a failure).
    QFETCH(bool, redirected);
    TestRoute route;
    // 24 << 20 is 25165824 bytes, and the redirect's own body is 8 MiB. With a 1000 ms timeout,
    // any stall on a full buffer ends the download as a failure.
    route.body = payload(24 << 20);
    server->setRoute("/big.bin", route);
    TestRoute moved = TestHttpServer::redirect("/big.bin", 301);
    moved.body = QByteArray(8 << 20, 'r');
    server->setRoute("/moved", moved);
    makeDownloader(QStringLiteral("big.bin"));
    downloader->setTransferTimeout(1000);

    BoxAnswerer answerer;
    QSignalSpy finished(downloader, &Downloader::downloadFinished);
    downloader->startDownload(QUrl(server->url(redirected ? QStringLiteral("/moved") : QStringLiteral("/big.bin"))));
    // Given 20 s, scaled by patienceOf, for 24 MiB from the local server.
    QVERIFY(finished.wait(LumoraTest::patienceOf(20000)));
    QCOMPARE(answerer.seen.size(), 0);
    QCOMPARE(fileHash(saved(QStringLiteral("big.bin"))), sha256(route.body));
}

void DownloaderTest::unwritablePartHoldsTransferBack()
{
    // When the file cannot be opened the data waits in the reply, which takes no more than
    // its bounded buffer: the server is held back, and the timeout ends the download.
    TestRoute route;
    // A 64 MiB body, with a folder that has a child standing where the part file would be created,
    // so the file cannot be opened.
    route.body = payload(64 << 20);
    server->setRoute("/huge.bin", route);
    makeDownloader(QStringLiteral("huge.bin"));
    downloader->setTransferTimeout(500);
    QVERIFY(QDir().mkpath(saved(QStringLiteral("huge.bin.part/inside"))));

    BoxAnswerer answerer;
    QSignalSpy finished(downloader, &Downloader::downloadFinished);
    downloader->startDownload(QUrl(server->url(QStringLiteral("/huge.bin"))));
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), 1, 20000);
    QCOMPARE(answerer.seen.first().text, QStringLiteral("Cannot execute downloaded package!"));
    QCOMPARE(finished.count(), 0);
    QVERIFY(!QFile::exists(saved(QStringLiteral("huge.bin"))));
    // Socket buffers on both sides take some megabytes; the rest never left the server.
    QVERIFY2(server->bytesSent < route.body.size() / 2, QByteArray::number(server->bytesSent).constData());
}

void DownloaderTest::httpsRedirects_data()
{
    QTest::addColumn<bool>("toPlainHttp");
    QTest::newRow("https to https") << false;
    QTest::newRow("https to http") << true;
}

void DownloaderTest::httpsRedirects()
{
    QFETCH(bool, toPlainHttp);
    // Without a TLS backend the secure server cannot run, so the rows are skipped.
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS support in this Qt build");
    TestCertificates certificates;
    QVERIFY2(certificates.make(), qPrintable(certificates.error));
    const QSslConfiguration savedSsl = QSslConfiguration::defaultConfiguration();
    QSslConfiguration ssl = savedSsl;
    ssl.addCaCertificate(certificates.ca);
    // The default configuration trusts the test CA until it is restored at the end, so the
    // downloader accepts the secure server's certificate.
    QSslConfiguration::setDefaultConfiguration(ssl);

    // A second server speaking TLS; both servers serve the same body under /setup.exe.
    TestHttpServer secure;
    secure.useTls(certificates.server, certificates.serverKey);
    QVERIFY(secure.start());
    TestRoute route;
    route.body = payload(4000);
    secure.setRoute("/setup.exe", route);
    server->setRoute("/setup.exe", route);
    secure.setRoute("/old", TestHttpServer::redirect(
        toPlainHttp ? server->url(QStringLiteral("/setup.exe")).toUtf8() : QByteArray("/setup.exe")));

    makeDownloader(QStringLiteral("setup.exe"));
    BoxAnswerer answerer;
    QSignalSpy finished(downloader, &Downloader::downloadFinished);
    downloader->startDownload(QUrl(secure.url(QStringLiteral("/old"))));
    if (toPlainHttp) {
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), 1, 15000);
        QCOMPARE(answerer.seen.first().text, QStringLiteral("Cannot execute downloaded package!"));
        // The plain server received no request, so the redirect from https to http is refused
        // before it is followed.
        QCOMPARE(server->requestCount(QStringLiteral("/setup.exe")), 0);
        QCOMPARE(finished.count(), 0);
    } else {
        QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
        QCOMPARE(fileHash(saved(QStringLiteral("setup.exe"))), sha256(route.body));
        QCOMPARE(answerer.seen.size(), 0);
    }
    QSslConfiguration::setDefaultConfiguration(savedSsl);
}

void DownloaderTest::failures_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("obstacle"); // a folder in the way of the part or final file
    QTest::addColumn<bool>("mandatory");
    QTest::newRow("truncated body") << QByteArray("/truncated") << QString() << false;
    QTest::newRow("not found") << QByteArray("/missing") << QString() << false;
    QTest::newRow("not found, mandatory") << QByteArray("/missing") << QString() << true;
    QTest::newRow("redirect circle") << QByteArray("/circle") << QString() << false;
    QTest::newRow("redirect to another scheme") << QByteArray("/elsewhere") << QString() << false;
    QTest::newRow("part file cannot be written") << QByteArray("/good") << QStringLiteral(".part") << false;
    QTest::newRow("final name taken") << QByteArray("/good") << QStringLiteral("") << false;
    // Answers Qt does not count as errors, yet none of them is the installer.
    QTest::newRow("203 non-authoritative") << QByteArray("/status/203") << QString() << false;
    QTest::newRow("204 no content") << QByteArray("/status/204") << QString() << false;
    QTest::newRow("206 never asked for") << QByteArray("/status/206") << QString() << false;
    QTest::newRow("206 never asked for, mandatory") << QByteArray("/status/206") << QString() << true;
    QTest::newRow("200, empty body") << QByteArray("/empty/plain") << QString() << false;
    QTest::newRow("200, empty chunked body") << QByteArray("/empty/chunked") << QString() << false;
    QTest::newRow("200, gzip of nothing") << QByteArray("/empty/gzip") << QString() << false;
    QTest::newRow("200, unreadable chunk size") << QByteArray("/empty/overflow") << QString() << false;
    QTest::newRow("300 without Location") << QByteArray("/status/300") << QString() << false;
    QTest::newRow("302 without Location") << QByteArray("/status/302") << QString() << false;
    // A server that goes quiet: the transfer timeout ends the download as a failure, not as
    // a silent cancel.
    QTest::newRow("no answer") << QByteArray("/silent") << QString() << false;
    QTest::newRow("stalls mid-body") << QByteArray("/stalled") << QString() << false;
    QTest::newRow("stalls mid-body, mandatory") << QByteArray("/stalled") << QString() << true;
}

void DownloaderTest::failures()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, obstacle);
    QFETCH(bool, mandatory);

    TestRoute truncated;
    truncated.body = payload(100000);
    truncated.truncateAt = 40000;
    server->setRoute("/truncated", truncated);
    server->setRoute("/circle", TestHttpServer::redirect("/circle"));
    // A redirect to a file: URL, which must not be followed.
    server->setRoute("/elsewhere", TestHttpServer::redirect("file:///etc/passwd"));
    TestRoute good;
    good.body = payload(1000);
    server->setRoute("/good", good);
    for (const int status : { 203, 204, 206, 300, 302 }) {
        TestRoute answer = good;
        answer.status = status;
        // 204 is sent without a body. 206 gets a Content-Range for 1000 of 5000 bytes even though
        // no range was requested.
        if (status == 204)
            answer.body.clear();
        if (status == 206)
            answer.headers.append(qMakePair(QByteArray("Content-Range"), QByteArray("bytes 0-999/5000")));
        // Routes for 300 and 302 are made without redirect(), so they carry a status but no
        // Location header.
        server->setRoute("/status/" + QByteArray::number(status), answer);
    }
    // Answers that say 200 and bring no file.
    TestRoute empty;
    // A 200 with an empty body: nothing is the installer even though the status is fine.
    server->setRoute("/empty/plain", empty);
    empty.chunked = true;
    server->setRoute("/empty/chunked", empty);
    empty.chunked = false;
    // A gzip stream of nothing still has a header and trailer, so the body is not empty, yet it
    // decodes to zero bytes.
    empty.body = TestHttpServer::gzip(QByteArray());
    QVERIFY(!empty.body.isEmpty());
    empty.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    server->setRoute("/empty/gzip", empty);
    // A size line that overflows reads as 0, the last chunk, and the data after it is lost.
    TestRoute overflow;
    // The framing is written by hand, with the header added directly and no length, so the server
    // sends the malformed size line exactly as given.
    overflow.sendLength = false;
    overflow.headers.append(qMakePair(QByteArray("Transfer-Encoding"), QByteArray("chunked")));
    overflow.body = "fffffffffffffffffffff\r\n" + payload(1000) + "\r\n0\r\n\r\n";
    server->setRoute("/empty/overflow", overflow);
    TestRoute silent;
    // The request is read and never answered; the 500 ms transfer timeout must end it.
    silent.noAnswer = true;
    server->setRoute("/silent", silent);
    TestRoute stalled;
    stalled.body = payload(100000);
    // 30000 of the 100000 bytes come, then nothing, with the connection left open.
    stalled.stallAt = 30000;
    server->setRoute("/stalled", stalled);

    makeDownloader(QStringLiteral("setup.exe"), false);
    downloader->setMandatoryUpdate(mandatory);
    downloader->setTransferTimeout(500);
    const QString final = saved(QStringLiteral("setup.exe"));
    if (!obstacle.isNull()) {
        // A non-empty folder under the name: neither removed nor replaced.
        QVERIFY(QDir().mkpath(final + obstacle + QStringLiteral("/inside")));
    }

    BoxAnswerer answerer;
    QSignalSpy finished(downloader, &Downloader::downloadFinished);
    downloader->startDownload(QUrl(server->url(QString::fromLatin1(path))));
    // Waits for the one error box; the 100 ms after it gives time for a wrong second box to show.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), 1, 15000);
    QTest::qWait(100);

    QCOMPARE(answerer.seen.size(), 1); // the error only: no install question
    QCOMPARE(answerer.seen.first().title, QStringLiteral("Error"));
    QCOMPARE(answerer.seen.first().text, QStringLiteral("Cannot execute downloaded package!"));
    QCOMPARE(answerer.seen.first().icon, QMessageBox::Critical);
    // Once the error is read, no window stays up as if the download were still running.
    QVERIFY(!downloader->isVisible());
    QCOMPARE(finished.count(), 0);
    // isFile, not exists: in obstacle rows a folder stands under the name and is allowed to stay.
    QVERIFY(!QFileInfo(final).isFile());
    // Nor is what came of it kept under its working name.
    QVERIFY(!QFileInfo(final + QStringLiteral(".part")).isFile());
    // Only a failed mandatory update asks the program to quit.
    QCOMPARE(quitCount, mandatory ? 1 : 0);
    if (path == "/circle")
        QCOMPARE(server->requestCount(QStringLiteral("/circle")), Downloader::maxRedirects + 1);
}

namespace {
struct DataSync
{
    // The path given to the data sync, and whether the final file already existed at that moment.
    QByteArray path;
    bool finalThere = false;
};
QList<DataSync> dataSyncs;
QString dataSyncFinal;
int dataSyncError = 0;

// Installed as the file data sync hook. It records each call and returns the row's dataError, 0 or
// EIO, as the error the part file's data sync meets.
int recordDataSync(const QByteArray &path)
{
    dataSyncs.append({path, QFileInfo::exists(dataSyncFinal)});
    return dataSyncError;
}
} // namespace

void DownloaderTest::nameReachesTheDisk_data()
{
    QTest::addColumn<int>("folderError"); // what the folder's fsync() meets
    QTest::addColumn<int>("dataError");   // what the part file's fdatasync() meets
    QTest::newRow("synced") << 0 << 0;
    // EINVAL stands for a file system that cannot sync a folder, which must not fail the download;
    // EIO must.
    QTest::newRow("folder cannot be synced") << EINVAL << 0;
    QTest::newRow("I/O error in the folder") << EIO << 0;
    QTest::newRow("I/O error in the file") << 0 << EIO;
}

// The installer's bytes are synced in its part file before the rename, and its folder once
// after it, before the download reports its end. An I/O error in either fails the download as
// a failed write does and keeps nothing; a file system that cannot sync a folder does not fail
// it.
void DownloaderTest::nameReachesTheDisk()
{
    QFETCH(int, folderError);
    QFETCH(int, dataError);
    TestRoute route;
    route.body = payload(30000);
    server->setRoute("/setup", route);
    makeDownloader(QStringLiteral("setup.exe"));
    const QString final = saved(QStringLiteral("setup.exe"));

    // Makes folder syncs meet the row's folderError, and records their number (count) and which
    // folders were synced (folders).
    FolderSyncCount syncs(folderError);
    dataSyncs.clear();
    dataSyncFinal = final;
    dataSyncError = dataError;
    setFileDataSyncHook(recordDataSync);
    // The hook is removed on every exit from the test, including an early return from a failed
    // check.
    const auto unhook = qScopeGuard([] { setFileDataSyncHook(nullptr); });
    BoxAnswerer answerer;
    QSignalSpy finished(downloader, &Downloader::downloadFinished);
    int syncsAtEnd = -1;
    // The count is taken inside the downloadFinished handler, so a value of 1 proves the folder
    // was synced before the signal was emitted.
    connect(downloader, &Downloader::downloadFinished, this, [&] { syncsAtEnd = syncs.count(); });
    // Each expected warning is declared only for the rows that produce it, because QTest fails on
    // an expected message that does not appear.
    if (folderError == EIO)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^Downloader: cannot put .*setup.exe\" on the disk: ")));
    if (dataError)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^Downloader: cannot put .*setup.exe.part\" on the disk: ")));
    downloader->startDownload(QUrl(server->url(QStringLiteral("/setup"))));
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() || !answerer.seen.isEmpty(), 15000);
    QTest::qWait(50);

    QCOMPARE(dataSyncs.size(), 1);
    QCOMPARE(QFile::decodeName(dataSyncs.first().path), final + QStringLiteral(".part"));
    // The final name did not exist yet when the data sync ran, so the sync comes before the
    // rename.
    QVERIFY(!dataSyncs.first().finalThere);
    // After a failed data sync there is no rename and no folder sync; otherwise exactly one sync
    // of the updates folder's canonical path.
    QCOMPARE(syncs.folders(), dataError ? QStringList()
                                        : QStringList{QFileInfo(final).absoluteDir().canonicalPath()});
    if (folderError == EIO || dataError) {
        QCOMPARE(finished.count(), 0);
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen.first().icon, QMessageBox::Critical);
        QVERIFY(!QFileInfo::exists(final));
    } else {
        QCOMPARE(finished.count(), 1);
        QCOMPARE(syncsAtEnd, 1);
        QCOMPARE(answerer.seen.size(), 0);
        QCOMPARE(fileHash(final), sha256(route.body));
    }
    QVERIFY(!QFileInfo::exists(final + QStringLiteral(".part")));
}


void DownloaderTest::install_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("mandatory");
    QTest::newRow("accepted") << true << false;
    QTest::newRow("declined") << false << false;
    QTest::newRow("declined, mandatory") << false << true;
}

void DownloaderTest::install()
{
    QFETCH(bool, accept);
    QFETCH(bool, mandatory);

    // The "installer" is a script that leaves a mark; its name has a space in it.
    const QString marker = folder->filePath(QStringLiteral("installer-ran"));
    TestRoute route;
    // The script writes into the marker file, whose path is quoted for the shell. The saved name
    // "lumora setup.sh" contains a space that the launch must survive.
    route.body = "#!/bin/sh\necho ran > '" + marker.toUtf8() + "'\n";
    server->setRoute("/files/setup.sh", route);
    makeDownloader(QStringLiteral("lumora setup.sh"), false);
    downloader->setMandatoryUpdate(mandatory);

    // Ok runs the installer and Cancel declines; the question is the only box expected.
    BoxAnswerer answerer({ accept ? QMessageBox::Ok : QMessageBox::Cancel });
    QSignalSpy finished(downloader, &Downloader::downloadFinished);
    downloader->startDownload(QUrl(server->url(QStringLiteral("/files/setup.sh"))));
    QVERIFY(finished.wait(LumoraTest::patienceOf(15000)));
    QTest::qWait(50);

    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(answerer.seen.first().icon, QMessageBox::Question);
    QCOMPARE(answerer.seen.first().text.startsWith(
                 QLatin1String("<h3>In order to install the update, you may need to quit the application.")),
             true);
    QCOMPARE(answerer.seen.first().text.contains(QLatin1String("This is a mandatory update")), mandatory);
    QCOMPARE(answerer.seen.first().informative, QStringLiteral("Click \"OK\" to begin installing the update"));
    // After completion the Stop button reads Close.
    QCOMPARE(button("stopButton")->text(), QStringLiteral("Close"));
    QCOMPARE(label("downloadLabel")->text(), QStringLiteral("Download complete!"));

    if (accept) {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 15000);
        // Accepting runs the script and requests quitting once, and the window is hidden.
        QCOMPARE(quitCount, 1);
        QVERIFY(!downloader->isVisible());
    } else {
        // Waits a while to show that a declined installer does not run later either; only a
        // mandatory update still requests quitting.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(marker));
        QCOMPARE(quitCount, mandatory ? 1 : 0);
        QVERIFY(downloader->isVisible());
        QVERIFY(button("openButton")->isVisible());
        QVERIFY(button("openButton")->isEnabled());
        QCOMPARE(label("timeLabel")->text(), QStringLiteral("Click the \"Open\" button to apply the update"));

        // "Close" on a finished download hides the window without asking.
        button("stopButton")->click();
        QTest::qWait(100);
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY(!downloader->isVisible());
    }
}

void DownloaderTest::cancel()
{
    const QUrl url = slowDownload();
    QSignalSpy finished(downloader, &Downloader::downloadFinished);
    downloader->startDownload(url);
    // Waits until data has reached the part file, so Stop is clicked mid-transfer.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(saved(QStringLiteral("slow.bin.part"))).size() > 0, 15000);

    // "No" keeps the download going; "Yes" stops it without an error box.
    {
        // Each answerer lasts only for its own block, so the second click meets a fresh one. The
        // count is checked right after click(), because the question is answered while click() is
        // still running.
        BoxAnswerer answerer({ QMessageBox::No });
        button("stopButton")->click();
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen.first().title, QStringLiteral("Updater"));
        QCOMPARE(answerer.seen.first().text, QStringLiteral("Are you sure you want to cancel the download?"));
        QVERIFY(downloader->isVisible());
    }
    BoxAnswerer answerer({ QMessageBox::Yes });
    button("stopButton")->click();
    // Yes stops the download; 300 ms lets any wrong box or finish show. Nothing of the download
    // stays, and no quit is requested.
    QTest::qWait(300);
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(!downloader->isVisible());
    QCOMPARE(finished.count(), 0);
    QVERIFY(!QFile::exists(saved(QStringLiteral("slow.bin"))));
    QVERIFY(!QFile::exists(saved(QStringLiteral("slow.bin.part"))));
    QCOMPARE(quitCount, 0);
}

void DownloaderTest::closedWhileDownloading()
{
    // The program ends in the middle of a download: the part that came is not left behind.
    const QUrl url = slowDownload();
    downloader->startDownload(url);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(saved(QStringLiteral("slow.bin.part"))).size() > 0, 15000);
    // Deleting the window mid-transfer must remove the part file; the pointer is nulled so that
    // cleanup does not delete it again.
    delete downloader;
    downloader = nullptr;
    QVERIFY(!QFile::exists(saved(QStringLiteral("slow.bin.part"))));
    QVERIFY(!QFile::exists(saved(QStringLiteral("slow.bin"))));
}

void DownloaderTest::finishedWhileAskingToCancel_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("yes: cancelled after all") << true;
    QTest::newRow("no: finished as usual") << false;
}

void DownloaderTest::finishedWhileAskingToCancel()
{
    // The download ends while the cancel question is open: nothing comes of it until the
    // user answers, and the answer decides.
    QFETCH(bool, cancel);
    TestRoute route;
    route.body = payload(60000);
    route.chunkSize = 20000;
    // Three 20000-byte pieces 100 ms apart, so the rest of the body arrives while the question is
    // held open.
    route.chunkDelayMs = 100;
    server->setRoute("/setup.bin", route);
    makeDownloader(QStringLiteral("setup.bin"), false);
    const QString final = saved(QStringLiteral("setup.bin"));
    const QString part = final + QStringLiteral(".part");

    QSignalSpy finished(downloader, &Downloader::downloadFinished);
    downloader->startDownload(QUrl(server->url(QStringLiteral("/setup.bin"))));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(part).size() > 0, 15000);
    QVERIFY(QFileInfo(part).size() < route.body.size());

    // For "yes", Yes cancels. For "no", No answers the cancel question and Cancel then answers the
    // install question that follows.
    BoxAnswerer answerer(cancel ? QList<QMessageBox::StandardButton>{ QMessageBox::Yes }
                                : QList<QMessageBox::StandardButton>{ QMessageBox::No, QMessageBox::Cancel });
    // The question stays open until the whole body has come and a while longer, for the
    // reply to finish.
    QElapsedTimer sinceComplete;
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    int finishedAtAnswer = -1;
    int boxesAtAnswer = -1;
    // Keeps the cancel question open until the part file is full or the final file exists, then
    // for 300 ms more, but at most 10 s after asking. At release, it records how many finishes and
    // visible message boxes there were.
    answerer.holdWhile = [&]() {
        // Once it has released the cancel question, it never holds again, so the later install
        // question is answered at once.
        if (finishedAtAnswer >= 0)
            return false;
        if (!sinceComplete.isValid() && (QFileInfo(part).size() == route.body.size() || QFile::exists(final)))
            sinceComplete.start();
        if ((!sinceComplete.isValid() || sinceComplete.elapsed() < 300) && sinceAsked.elapsed() < 10000)
            return true;
        finishedAtAnswer = finished.count();
        boxesAtAnswer = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox *>(widget) && widget->isVisible())
                ++boxesAtAnswer;
        return false;
    };
    // click() returns only after the held question has been answered.
    button("stopButton")->click();
    QTest::qWait(200);

    QVERIFY(sinceComplete.isValid());
    // No finish while the question was open, and it was the only message box visible then.
    QCOMPARE(finishedAtAnswer, 0);
    QCOMPARE(boxesAtAnswer, 1);
    QCOMPARE(answerer.seen.first().text, QStringLiteral("Are you sure you want to cancel the download?"));
    if (cancel) {
        QCOMPARE(answerer.seen.size(), 1); // neither an install question nor an error
        QCOMPARE(finished.count(), 0);
        QVERIFY(!QFile::exists(final));
        QVERIFY(!QFile::exists(part));
        QVERIFY(!downloader->isVisible());
    } else {
        // Answering No lets the finished download go on as usual, so the install question follows
        // and the file is complete.
        QCOMPARE(answerer.seen.size(), 2);
        QVERIFY(answerer.seen.at(1).text.startsWith(QLatin1String("<h3>In order to install the update")));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(fileHash(final), sha256(route.body));
    }
    QCOMPARE(quitCount, 0);
}

LUMORA_TEST(DownloaderTest)
#include "tst_downloader.moc"
