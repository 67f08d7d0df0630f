/*
 * Drives the main window end to end: dropped files become tiles, and a double click on a tile
 * switches to the editing page. The test then checks the View menu's zoom actions, playback, a
 * preview with the batch settings, an export through the dialog, and the way back. The helpers
 * find menu actions by their English texts, so the English catalogue stays installed for the whole
 * class. Each test function gets a fresh temporary folder as the last save folder, which is where
 * the export is looked for.
 */
#include "support/testregistry.h"
#include "editing/modaldriver.h"

#include "app/mainwindow.h"
#include "common/embeddedresources.h"
#include "common/iqsettings.h"
#include "editing/iqeditingframe.h"
#include "editing/iqexportdialog.h"
#include "services/appconstants.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QUrl>

#include <memory>

namespace {

// Matches the visible texts exactly, so the result depends on the installed catalogue; returns
// null when no such menu or entry exists.
QAction *menuAction(MainWindow *window, const QString &menuText, const QString &text)
{
    for (QAction *menu : window->menuBar()->actions()) {
        // Menu-bar actions without a submenu are skipped.
        if (menu->text() != menuText || !menu->menu())
            continue;
        for (QAction *entry : menu->menu()->actions()) {
            if (entry->text() == text)
                return entry;
        }
    }
    return nullptr;
}

} // namespace

// The road from the batch screen to the viewing page and back, through the real widgets.
class ViewingModeTest : public QObject
{
    Q_OBJECT

private:
    QTranslator english;
    std::unique_ptr<QTemporaryDir> outFolder;

    static QString zoomStates(MainWindow *window)
    {
        QString states;
        // One character per action, in this order, and a missing action counts as disabled.
        // Example: 1010 means Actual Size and Zoom In are enabled and Fit In and Zoom Out are not.
        for (const char *text : {"Actual Size", "Fit In", "Zoom In", "Zoom Out"}) {
            QAction *action = menuAction(window, "View", text);
            states += action && action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        }
        return states;
    }

    // The waiting dialogs of the page come and go as windows of their own: the main window is
    // made active again before keys go to it.
    static void press(MainWindow *window, const QKeySequence &keys)
    {
        if (QApplication::activeWindow() != window) {
            QApplication::setActiveWindow(window);
            // A failed wait only warns: the keys are still sent, and the comparisons after the
            // press decide the outcome.
            if (!QTest::qWaitForWindowActive(window))
                qWarning("main window not active");
        }
        QTest::keySequence(window, keys);
    }

private slots:
    void initTestCase()
    {
        initEmbeddedResources();
        applyApplicationVersion();
        QApplication::setApplicationDisplayName(appDisplayName());
        // All menu and label texts below are English, so the catalogue must load or every lookup
        // by text fails.
        QVERIFY(english.load(QStringLiteral(":/qm/language_en")));
        QCoreApplication::installTranslator(&english);
    }
    void cleanupTestCase() { QCoreApplication::removeTranslator(&english); }
    void init()
    {
        // Each test function gets a fresh folder, set as the last save folder, so the export lands
        // where the test can find it and nothing stays behind.
        outFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(outFolder->isValid());
        IQSettings::instance()->setLastSaveDir(outFolder->path());
    }
    void cleanup()
    {
        // The setting is cleared before the folder is deleted, so it never points at a removed
        // path.
        IQSettings::instance()->setLastSaveDir(QString());
        outFolder.reset();
    }

    void tileToViewingPageAndBack()
    {
        auto window = std::make_unique<MainWindow>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Made active so that the later key presses reach this window.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        const QStringList names = {"still-101x61.heic", "alpha-64x64.heic",
                                   "collection-primary-first.heic", "irot90-64x32.heic",
                                   "brand-mif1.heic"};
        QList<QUrl> urls;
        for (const QString &name : names)
            urls << QUrl::fromLocalFile(LumoraTest::dataPath(name));
        QMimeData mime;
        mime.setUrls(urls);
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // The drop is delivered straight to the window. event is public on QObject, and the
        // virtual call still reaches the window's own handler; the window stays on the batch
        // screen afterwards.
        static_cast<QObject *>(window.get())->event(&drop);
        QCOMPARE(window->currentMode(), int(MainWindow::ModeBrowser));

        auto *tiles = window->findChild<QListWidget *>(QStringLiteral("tileListView"));
        QVERIFY(tiles);
        // Tiles appear asynchronously, so the count is polled for up to the test's patience.
        QTRY_COMPARE_WITH_TIMEOUT(tiles->count(), 5, LumoraTest::Patience);
        QAction *open = menuAction(window.get(), "File", "Open");
        QVERIFY(open && open->isEnabled());
        // No zoom action is enabled on the batch screen.
        QCOMPARE(zoomStates(window.get()), QString("0000"));

        // A double click on the third tile opens the page on the whole list at that tile.
        const QRect third = tiles->visualItemRect(tiles->item(2));
        // The single click makes the third tile current before the double click opens it.
        QTest::mouseClick(tiles->viewport(), Qt::LeftButton, Qt::NoModifier, third.center());
        QTest::mouseDClick(tiles->viewport(), Qt::LeftButton, Qt::NoModifier, third.center());
        auto *page = window->findChild<IQEditingFrame *>();
        QVERIFY(page);
        QCOMPARE(window->currentMode(), int(MainWindow::ModeEditing));
        QVERIFY(page->isVisible());
        QVERIFY(!tiles->isVisible());
        auto *strip = page->findChild<QListWidget *>(QStringLiteral("fileListWidget"));
        QCOMPARE(strip->count(), 5);
        // The strip holds the whole dropped list, not just the clicked file, and the clicked file
        // is current.
        QCOMPARE(strip->currentRow(), 2);
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("nameLabel"))->text(),
                 QString("collection-primary-first.heic"));
        QVERIFY(!page->image().isNull());
        // Open is disabled while the page is shown, and only Actual Size and Zoom In are on.
        QVERIFY(!open->isEnabled());
        QCOMPARE(zoomStates(window.get()), QString("1010"));

        // The View menu's shortcuts act on the page's view.
        press(window.get(), QKeySequence(QStringLiteral("Ctrl+0")));
        // Ctrl+0 sets zoom state 1, which turns Actual Size off and Fit In and Zoom Out on; Ctrl+9
        // then returns to state 0 and the first pattern.
        QCOMPARE(page->zoomState(), 1);
        QCOMPARE(zoomStates(window.get()), QString("0111"));
        press(window.get(), QKeySequence(QStringLiteral("Ctrl+9")));
        QCOMPARE(page->zoomState(), 0);
        QCOMPARE(zoomStates(window.get()), QString("1010"));
        const QKeySequence zoomIn = menuAction(window.get(), "View", "Zoom In")->shortcut();
        QCOMPARE(zoomIn, QKeySequence(QKeySequence::ZoomIn));
        // Zooms in until Zoom In turns off. The cap of 200 presses keeps the loop from running
        // forever if it never does; the view must then end in state 3.
        for (int i = 0; i < 200 && zoomStates(window.get()).at(2) == QLatin1Char('1'); ++i)
            press(window.get(), zoomIn);
        QCOMPARE(page->zoomState(), 3);
        QCOMPARE(zoomStates(window.get()), QString("1101"));
        press(window.get(), menuAction(window.get(), "View", "Zoom Out")->shortcut());
        // One step out from the maximum leaves all four actions on.
        QCOMPARE(zoomStates(window.get()), QString("1111"));

        // Playback: the sequence plays; the pause button stops it.
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("pageFrame"))->isVisible());
        // Pause, then one step forward; after that the position label must show some text.
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("pauseButton")),
                          Qt::LeftButton);
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("nextFrameButton")),
                          Qt::LeftButton);
        QVERIFY(!page->findChild<QLabel *>(QStringLiteral("positionLabel"))->text().isEmpty());
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("durationLabel"))->text(), QString("3"));

        // Preview of a still with the batch settings, on and off again.
        strip->setCurrentRow(0);
        // Row 0 is the 101×61 still, and a still hides the playback frame.
        QCOMPARE(page->image().size(), QSize(101, 61));
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("pageFrame"))->isVisible());
        auto *apply = page->findChild<QCheckBox *>(QStringLiteral("applyCheckBox"));
        apply->setChecked(true);
        // With the batch settings applied the image must still exist; unchecking restores the
        // original 101×61.
        QVERIFY(!page->image().isNull());
        apply->setChecked(false);
        QCOMPARE(page->image().size(), QSize(101, 61));

        // Export of the still through the dialog.
        ModalDriver driver([](QWidget *modal) {
            // Any other modal widget is left alone, and false is returned for it.
            auto *dialog = qobject_cast<IQExportDialog *>(modal);
            if (!dialog)
                return false;
            // Picks the combo's third entry; the check after the export expects a 101×61 .bmp
            // named after the still in the temporary folder.
            dialog->findChild<QComboBox *>(QStringLiteral("formatComboBox"))->setCurrentIndex(2);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("convertButton")),
                              Qt::LeftButton);
            return true;
        });
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("exportButton")),
                          Qt::LeftButton);
        QVERIFY(driver.done());
        QCOMPARE(QImageReader(outFolder->filePath("still-101x61.bmp")).read().size(),
                 QSize(101, 61));

        // Back: the batch screen as it was, Open enabled, the zoom actions off.
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("backButton")),
                          Qt::LeftButton);
        QCOMPARE(window->currentMode(), int(MainWindow::ModeBrowser));
        QVERIFY(!page->isVisible());
        QVERIFY(tiles->isVisible());
        QCOMPARE(tiles->count(), 5);
        // Going back keeps the tiles with the third tile current, and empties the page's strip.
        QCOMPARE(tiles->currentRow(), 2);
        QCOMPARE(strip->count(), 0);
        QVERIFY(open->isEnabled());
        QCOMPARE(zoomStates(window.get()), QString("0000"));
        // The shortcuts no longer reach a view.
        press(window.get(), QKeySequence(QStringLiteral("Ctrl+0")));
        // With no view on screen, Ctrl+0 changes nothing.
        QCOMPARE(zoomStates(window.get()), QString("0000"));

        // Opening again at another tile shows only that list.
        const QRect fifth = tiles->visualItemRect(tiles->item(4));
        QTest::mouseClick(tiles->viewport(), Qt::LeftButton, Qt::NoModifier, fifth.center());
        QTest::mouseDClick(tiles->viewport(), Qt::LeftButton, Qt::NoModifier, fifth.center());
        QCOMPARE(window->currentMode(), int(MainWindow::ModeEditing));
        // The strip is filled anew, so it holds five entries again, not ten, and now shows the
        // fifth file.
        QCOMPARE(strip->count(), 5);
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("nameLabel"))->text(),
                 QString("brand-mif1.heic"));
    }
};

LUMORA_TEST(ViewingModeTest)
#include "tst_viewingmode.moc"
