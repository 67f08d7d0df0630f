/*
 * Tests openWebAddress in two cases. Where opening fails, it must return false and show exactly
 * one warning box whose plain, selectable text ends with the address. Where an https handler is
 * registered, it must return true, pass the address on and show no box. BoxWatcher polls every 10
 * ms for the active modal widget and, if that is a QMessageBox, records it and accepts it so a
 * waiting test can carry on.
 */
#include "support/testregistry.h"

#include "services/webaddress.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

namespace {

// Takes addresses in place of a browser.
class AddressTaker : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> taken;
public slots:
    void open(const QUrl &url) { taken << url; }
};

// What the message boxes that came up showed; each is closed once seen.
class BoxWatcher : public QObject
{
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        Qt::TextInteractionFlags flags;
        Qt::TextFormat format = Qt::AutoText;
    };
    QList<Box> boxes;

    BoxWatcher()
    {
        timer.setInterval(10);
        // Only a QMessageBox that is the active modal widget is recorded; any other modal widget,
        // or none, is ignored on that tick.
        connect(&timer, &QTimer::timeout, this, [this]() {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            boxes << Box{box->windowTitle(), box->text(), box->icon(),
                         box->textInteractionFlags(), box->textFormat()};
            box->accept();
        });
        timer.start();
    }

private:
    QTimer timer;
};

} // namespace

// Web pages are opened by the desktop; without a browser the address is shown to be copied.
class WebAddressTest : public QObject
{
    Q_OBJECT

private slots:
    void withoutBrowserTheAddressIsShown_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("help page") << "https://www.orvalen.example/de/help/lumora";
        // The markup row checks that the box shows the address literally rather than rendering it
        // as rich text.
        QTest::newRow("markup in the address")
            << "https://www.orvalen.example/news?<b>bold</b>&amp;x=1";
    }
    void withoutBrowserTheAddressIsShown()
    {
        // The offscreen platform has no way to open an address: openUrl fails there.
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("needs the offscreen platform, where no browser can open");
        QFETCH(QString, address);
        const QUrl url(address, QUrl::TolerantMode);
        BoxWatcher watcher;
        QVERIFY(!openWebAddress(url, nullptr));
        QCOMPARE(watcher.boxes.size(), 1);
        const BoxWatcher::Box &box = watcher.boxes.first();
        QCOMPARE(box.title, QGuiApplication::applicationDisplayName());
        QCOMPARE(box.icon, QMessageBox::Warning);
        // The address must be the box's last line, compared as url.toString() of the tolerantly
        // parsed address.
        QVERIFY2(box.text.endsWith(QLatin1Char('\n') + url.toString()), qPrintable(box.text));
        QVERIFY(box.flags & Qt::TextSelectableByMouse);
        QCOMPARE(box.format, Qt::PlainText);
    }

    void aBrowserShowsNoMessage()
    {
        AddressTaker taker;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &taker, "open");
        BoxWatcher watcher;
        const QUrl url(QStringLiteral("https://www.orvalen.example/faq/lumora"));
        const bool opened = openWebAddress(url, nullptr);
        // The handler is removed before any check, so a failing QVERIFY cannot leave it registered
        // for later tests.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QVERIFY(opened);
        QCOMPARE(taker.taken, QList<QUrl>{url});
        // Waiting 50 ms gives the 10 ms watcher several ticks to catch a box that appears late.
        QTest::qWait(50);
        QVERIFY(watcher.boxes.isEmpty());
    }
};

LUMORA_TEST(WebAddressTest)
#include "tst_webaddress.moc"
