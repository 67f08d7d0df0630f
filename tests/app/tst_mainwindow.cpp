/*
 * Exercises a MainWindow through Qt Test: its construction and style, its menus and shortcuts,
 * drag and drop of photo files, the Open dialog, help links, the about box, the update check, and
 * the helpers that size and place the window. initTestCase must run first. It installs the English
 * translation and moves the working folder into a temporary one whose Settings.ini points the
 * update check at a local TestHttpServer. Tests that need a window build their own through
 * makeWindow. Modal dialogs are answered by timers that fire inside the dialog's own event loop.
 * Results are read back from the tileListView list and the IQWizardFrame's visibility.
 */
#include "support/testregistry.h"

#include "app/iqwizardframe.h"
#include "app/mainwindow.h"
#include "common/embeddedresources.h"
#include "common/iqsettings.h"
#include "services/appconstants.h"
#include "services/ovenv.h"
#include "services/qsimpleupdater.h"
#include "services/webpathtable.h"
#include "testhttpserver.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

#include <functional>
#include <sys/stat.h>
#include <memory>

namespace {

// Takes the URLs the window asks the desktop to open, so that no browser starts.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to openUrl, in arrival order, so a test can compare the whole sequence of
    // help links it triggered.
    QList<QUrl> urls;
public slots:
    // Invoked by name through QDesktopServices::setUrlHandler, which is why it must stay a slot
    // with exactly this signature.
    void openUrl(const QUrl &url) { urls << url; }
};

// Calls act on the next modal QFileDialog that comes up (from the event loop, while the code
// under test waits in the dialog). Gives up after a generous while so nothing hangs.
class FileDialogDriver : public QObject
{
public:
    // The timer starts at once, so the driver must be built before the code that opens the dialog
    // runs; it then keeps polling until a dialog shows or the limit is reached.
    explicit FileDialogDriver(std::function<void(QFileDialog *)> act)
        : act(std::move(act))
    {
        // Polls every 20 ms; with the limit of 3000 polls below, the driver stops looking after
        // about 60 seconds.
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, [this] {
            // Past the limit the timer stops and handled stays false, so the test's
            // QVERIFY(driver.handled) reports a missing dialog instead of hanging.
            if (++polls > 3000) {
                timer.stop();
                return;
            }
            // A modal dialog may exist before it is shown; acting only once it is visible keeps
            // act from running against a half-built dialog.
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Stopping first makes act run at most once, even if act itself spins the event loop
            // while the dialog is still modal.
            timer.stop();
            handled = true;
            // this-> selects the member, because the constructor parameter of the same name was
            // moved from and is empty.
            this->act(dialog);
        });
        timer.start();
    }
    // Set just before act runs; tests check it after the triggering call to prove the dialog
    // actually appeared.
    bool handled = false;

private:
    // Receives the dialog and must close it (accept or reject), or the code under test keeps
    // waiting in the dialog.
    std::function<void(QFileDialog *)> act;
    QTimer timer;
    int polls = 0;
};

// Maps fixture file names to full paths through LumoraTest::dataPath, keeping their order; an
// empty list gives an empty list.
QStringList fixtures(const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names)
        paths << LumoraTest::dataPath(name);
    return paths;
}

// Hands a drag or drop event straight to the window's handlers. (Through the application, a
// drop only reaches a widget that accepted the drag's enter event.)
bool deliver(QWidget *window, QEvent *event)
{
    // QWidget::event is protected, but QObject::event is public and virtual, so going through
    // QObject still reaches the window's override. The return value is the handler's, not whether
    // the event was accepted.
    return static_cast<QObject *>(window)->event(event);
}

// Returns a new QMimeData carrying each path as a file URL; callers own it and keep it alive in a
// QScopedPointer for as long as the events built on it are used.
QMimeData *urlData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

} // namespace

// The tests share one translator, the temporary working folder holding Settings.ini, the folder to
// restore afterwards, and the local update server, all set up in initTestCase.
class MainWindowTest : public QObject
{
    Q_OBJECT

private:
    QTranslator english;
    QTemporaryDir workDir;
    QString previousDir;
    TestHttpServer server;

    // On a platform that never exposes the window this only warns, so later geometry and
    // visibility checks are the ones that fail.
    std::unique_ptr<MainWindow> makeWindow()
    {
        auto window = std::make_unique<MainWindow>();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not exposed");
        return window;
    }

    static QWidget *browserOf(MainWindow *window)
    {
        QListWidget *tiles = window->findChild<QListWidget *>(QStringLiteral("tileListView"));
        return tiles ? tiles->window() : nullptr;
    }

    // Returns -1 when the window has no tileListView, so a missing list is not mistaken for an
    // empty one.
    static int tileCount(MainWindow *window)
    {
        QListWidget *tiles = window->findChild<QListWidget *>(QStringLiteral("tileListView"));
        return tiles ? tiles->count() : -1;
    }

    static bool tilesShown(MainWindow *window)
    {
        QListWidget *tiles = window->findChild<QListWidget *>(QStringLiteral("tileListView"));
        return tiles && tiles->isVisible();
    }

    // Finds an entry by its shown text, first matching the menu bar title and then the entry
    // within that menu. Text comparison makes the result depend on the installed translation;
    // nullptr means no match.
    static QAction *action(MainWindow *window, const QString &menuText, const QString &text)
    {
        for (QAction *menuAction : window->menuBar()->actions()) {
            if (menuAction->text() != menuText || !menuAction->menu())
                continue;
            for (QAction *entry : menuAction->menu()->actions()) {
                if (entry->text() == text)
                    return entry;
            }
        }
        return nullptr;
    }

    // An action that cannot be found is listed as enabled, so a renamed or missing zoom entry
    // fails the empty-list comparisons instead of passing silently.
    static QStringList zoomActionsEnabled(MainWindow *window)
    {
        QStringList enabled;
        for (const char *text : {"Actual Size", "Fit In", "Zoom In", "Zoom Out"}) {
            QAction *zoom = action(window, QStringLiteral("View"), QString::fromLatin1(text));
            if (!zoom || zoom->isEnabled())
                enabled << QString::fromLatin1(text);
        }
        return enabled;
    }

private slots:
    // Order matters: the resources must be registered before the translation catalogue can be
    // loaded from ":/qm/language_en", and the working folder must change before anything reads
    // Settings.ini.
    void initTestCase()
    {
        initEmbeddedResources();
        applyApplicationVersion();
        QApplication::setApplicationDisplayName(appDisplayName());
        QVERIFY(english.load(QStringLiteral(":/qm/language_en")));
        QCoreApplication::installTranslator(&english);

        // The update address comes from "Settings.ini" in the working folder: point it at a
        // server of our own, so nothing here reaches the network.
        QVERIFY(server.start());
        // A fixed JSON reply with latest-version 0.0.1 and the changelog "nothing new";
        // updateCheckLogsChangelog expects that changelog text in the log.
        server.setRoute("/update/update.json",
                        TestHttpServer::json(R"({"windows":[{"module-name":"Orvalen Lumora","channel":1,)"
                                             R"("open-url":"","latest-version":"0.0.1",)"
                                             R"("download-url":"","changelog":"nothing new",)"
                                             R"("mandatory-update":false}]})"));
        QVERIFY(workDir.isValid());
        QFile settings(workDir.filePath(QStringLiteral("Settings.ini")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // The [checkupdate] url key is the one updateUrl() reads back below; that comparison
        // proves the window will use the local server.
        settings.write("[checkupdate]\nurl=" + server.url(QStringLiteral("/update/update.json")).toUtf8()
                       + "\n");
        settings.close();
        // Remembered so cleanupTestCase can put the working folder back before workDir is removed.
        previousDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(workDir.path()));
        QCOMPARE(updateUrl(), server.url(QStringLiteral("/update/update.json")));
    }

    // Undoes initTestCase's global changes: the translator and the working folder.
    void cleanupTestCase()
    {
        QCoreApplication::removeTranslator(&english);
        QDir::setCurrent(previousDir);
    }

    void constructionAndStyle()
    {
        auto window = makeWindow();
        QCOMPARE(window->objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(window->windowTitle(), appDisplayName());
        // The window opens at 1171x644 with an 800x560 minimum; fittedSize and fitsASmallScreen
        // rely on these same numbers.
        QCOMPARE(window->minimumSize(), QSize(800, 560));
        QCOMPARE(window->size(), QSize(1171, 644));
        QVERIFY(window->acceptDrops());
        QCOMPARE(window->currentMode(), int(MainWindow::ModeWizard));

        // The dark palette comes from the application style sheet, so both the sheet's opening
        // rule and the resulting palette colours are checked.
        QVERIFY(qApp->styleSheet().startsWith(QLatin1String("QPalette{background:#222222;}")));
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x22, 0x22, 0x22));
        QCOMPARE(QApplication::palette().color(QPalette::Button), QColor(0x22, 0x22, 0x22));

        // A fresh window starts in wizard mode: the wizard frame shows and the tile list is hidden
        // and empty.
        QVERIFY(window->findChild<IQWizardFrame *>()->isVisible());
        QVERIFY(!tilesShown(window.get()));
        QCOMPARE(tileCount(window.get()), 0);
    }

    void styleSheetImagesExist()
    {
        QFile file(QStringLiteral(":/qss/psblack.css"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString sheet = QString::fromLatin1(file.readAll());
        // Captures the resource path inside each url(...) in the style sheet, for example
        // ":/qss/psblack/checkbox_checked.png"; the set drops repeated paths.
        QRegularExpression url(QStringLiteral("url\\((:/[^)]+)\\)"));
        QSet<QString> images;
        for (auto it = url.globalMatch(sheet); it.hasNext();)
            images.insert(it.next().captured(1));
        // At least 12 distinct images; each one must live under :/qss/psblack/, load, and be no
        // larger than 16x16.
        QVERIFY(images.size() >= 12);
        for (const QString &path : images) {
            QVERIFY2(path.startsWith(QLatin1String(":/qss/psblack/")), qPrintable(path));
            QImage image(path);
            QVERIFY2(!image.isNull(), qPrintable(path));
            QVERIFY2(image.width() <= 16 && image.height() <= 16, qPrintable(path));
        }
        QCOMPARE(QImage(QStringLiteral(":/qss/psblack/checkbox_checked.png")).size(), QSize(13, 13));
        QCOMPARE(QImage(QStringLiteral(":/qss/psblack/radiobutton_checked.png")).size(), QSize(14, 14));
    }

    void menusAndShortcuts_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("autoRepeat");
        QTest::newRow("Open") << "File" << "Open" << QKeySequence(QKeySequence::Open) << true;
        QTest::newRow("Quit") << "File" << "Quit" << QKeySequence(QStringLiteral("Ctrl+Q")) << true;
        QTest::newRow("Actual Size") << "View" << "Actual Size" << QKeySequence(QStringLiteral("Ctrl+0")) << true;
        QTest::newRow("Fit In") << "View" << "Fit In" << QKeySequence(QStringLiteral("Ctrl+9")) << true;
        QTest::newRow("Zoom In") << "View" << "Zoom In" << QKeySequence(QKeySequence::ZoomIn) << true;
        QTest::newRow("Zoom Out") << "View" << "Zoom Out" << QKeySequence(QKeySequence::ZoomOut) << true;
        QTest::newRow("Online Help") << "Help" << "Online Help" << QKeySequence(QStringLiteral("Ctrl+H")) << true;
        QTest::newRow("FAQ") << "Help" << "Product FAQ" << QKeySequence() << true;
        QTest::newRow("Support") << "Help" << "Contact Customer Service" << QKeySequence() << true;
        QTest::newRow("About") << "Help" << "About" << QKeySequence() << true;
    }

    // Every row also checks that the menu bar holds File, View and Help in that order, and that
    // each entry repeats automatically when its key is held.
    void menusAndShortcuts()
    {
        QFETCH(QString, menu);
        QFETCH(QString, text);
        QFETCH(QKeySequence, shortcut);
        auto window = makeWindow();
        QStringList menus;
        for (QAction *menuAction : window->menuBar()->actions())
            menus << menuAction->text();
        QCOMPARE(menus, QStringList({"File", "View", "Help"}));
        QAction *entry = action(window.get(), menu, text);
        QVERIFY(entry);
        QCOMPARE(entry->shortcut(), shortcut);
        QVERIFY(entry->autoRepeat());
    }

    // The translator is removed only while the window is built, so its texts stay as untranslated
    // keys; reinstalling it at once keeps the remaining tests in English. "E&xit" is the Quit
    // entry's untranslated text.
    void noCatalogueShowsKeys()
    {
        QCoreApplication::removeTranslator(&english);
        auto window = makeWindow();
        QCoreApplication::installTranslator(&english);
        QVERIFY(action(window.get(), QStringLiteral("IDS_FILE"), QStringLiteral("IDS_OPEN")));
        QVERIFY(action(window.get(), QStringLiteral("IDS_FILE"), QStringLiteral("E&xit")));
        QVERIFY(window->findChild<QPushButton *>(QStringLiteral("importButn")));
        QCOMPARE(window->findChild<QPushButton *>(QStringLiteral("importButn"))->text(),
                 QStringLiteral("IDS_IMPORT"));
    }

    // Zoom entries stay disabled in both modes. The drop here is delivered without a drag enter
    // event, so the window's drop handler must take files on its own.
    void actionsEnabledByMode()
    {
        auto window = makeWindow();
        QVERIFY(action(window.get(), "File", "Open")->isEnabled());
        QCOMPARE(zoomActionsEnabled(window.get()), QStringList());

        QScopedPointer<QMimeData> data(urlData(fixtures({"still-101x61.heic"})));
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, data.data(), Qt::LeftButton, Qt::NoModifier);
        deliver(window.get(), &drop);
        QCOMPARE(window->currentMode(), int(MainWindow::ModeBrowser));
        QVERIFY(action(window.get(), "File", "Open")->isEnabled());
        QCOMPARE(zoomActionsEnabled(window.get()), QStringList());
    }

    // Expected outcomes: only HEIC files become tiles. Three files with two HEIC give 2 tiles in
    // browser mode; JPEG, GIF, WebP or a missing file alone leave the window in wizard mode with
    // no tiles.
    void drops_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("tiles");
        QTest::newRow("HEIC and JPEG") << QStringList({"still-101x61.heic", "exif-orientation6-40x20.jpg", "brand-mif1.heic"})
                                       << int(MainWindow::ModeBrowser) << 2;
        QTest::newRow("JPEG only") << QStringList({"exif-orientation6-40x20.jpg"})
                                   << int(MainWindow::ModeWizard) << 0;
        QTest::newRow("GIF and WebP") << QStringList({"one-frame.gif", "still.webp"})
                                      << int(MainWindow::ModeWizard) << 0;
        QTest::newRow("missing file") << QStringList({"no-such-file.png"})
                                      << int(MainWindow::ModeWizard) << 0;
    }

    void drops()
    {
        QFETCH(QStringList, files);
        QFETCH(int, mode);
        QFETCH(int, tiles);
        auto window = makeWindow();
        QScopedPointer<QMimeData> data(urlData(fixtures(files)));

        // The drag offers copy or move; the window must accept it and turn the action into a copy,
        // so the dropped files are never moved.
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction | Qt::MoveAction, data.data(),
                              Qt::LeftButton, Qt::NoModifier);
        deliver(window.get(), &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::CopyAction);

        QDropEvent drop(QPointF(100, 100), Qt::CopyAction | Qt::MoveAction, data.data(),
                        Qt::LeftButton, Qt::NoModifier);
        deliver(window.get(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(drop.dropAction(), Qt::CopyAction);

        QCOMPARE(window->currentMode(), mode);
        QCOMPARE(tileCount(window.get()), tiles);
        // Browser mode and wizard mode are exclusive: exactly one of the tile list and the wizard
        // frame is visible.
        QCOMPARE(tilesShown(window.get()), mode == MainWindow::ModeBrowser);
        QCOMPARE(window->findChild<IQWizardFrame *>()->isVisible(), mode == MainWindow::ModeWizard);
    }

    // A second drop adds to the batch: 1 HEIC tile plus 1 more HEIC gives 2 tiles, while the JPEG
    // is again left out.
    void secondDropAddsToBatchScreen()
    {
        auto window = makeWindow();
        QScopedPointer<QMimeData> first(urlData(fixtures({"still-101x61.heic"})));
        QDropEvent drop1(QPointF(10, 10), Qt::CopyAction, first.data(), Qt::LeftButton, Qt::NoModifier);
        deliver(window.get(), &drop1);
        QScopedPointer<QMimeData> second(urlData(fixtures({"brand-mif1.heic", "exif-orientation6-40x20.jpg"})));
        QDropEvent drop2(QPointF(10, 10), Qt::CopyAction, second.data(), Qt::LeftButton, Qt::NoModifier);
        deliver(window.get(), &drop2);
        QCOMPARE(window->currentMode(), int(MainWindow::ModeBrowser));
        QCOMPARE(tileCount(window.get()), 2);
        QVERIFY(!window->findChild<IQWizardFrame *>()->isVisible());
    }

    // Each path carries a .heic name, so only the kind of file can keep it out: a folder, a named
    // pipe, a missing file and a link whose target does not exist.
    void onlyRegularFilesAreTaken()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("folder.heic"));
        const QString pipe = dir.filePath(QStringLiteral("pipe.heic"));
        const QString link = dir.filePath(QStringLiteral("link.heic"));
        QVERIFY(QDir().mkdir(folder));
        // mkfifo comes from sys/stat.h; 0600 lets only the owner read and write, and a result of 0
        // means the pipe was made.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(QFile::link(LumoraTest::dataPath(QStringLiteral("still-101x61.heic")), link));
        // Named like photos, but nothing is there to read.
        const QString missing = dir.filePath(QStringLiteral("missing.heic"));
        const QString dangling = dir.filePath(QStringLiteral("dangling.heic"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.heic")), dangling));

        auto window = makeWindow();
        QScopedPointer<QMimeData> data(urlData({folder, pipe, missing, dangling}));
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.data(), Qt::LeftButton, Qt::NoModifier);
        deliver(window.get(), &drop);
        // None of the four can be read as a photo, so the window stays in wizard mode with no
        // tiles.
        QCOMPARE(window->currentMode(), int(MainWindow::ModeWizard));
        QCOMPARE(tileCount(window.get()), 0);

        // A link to a photo is the photo.
        QScopedPointer<QMimeData> more(urlData({folder, pipe, missing, dangling, link}));
        QDropEvent drop2(QPointF(10, 10), Qt::CopyAction, more.data(), Qt::LeftButton, Qt::NoModifier);
        deliver(window.get(), &drop2);
        QCOMPARE(window->currentMode(), int(MainWindow::ModeBrowser));
        QCOMPARE(tileCount(window.get()), 1);
    }

    // Each row offers only an action other than copy, to show that copy is the only action the
    // window accepts.
    void dropIsNeverTakenAsMove_data()
    {
        QTest::addColumn<int>("actions");
        QTest::newRow("move only") << int(Qt::MoveAction);
        QTest::newRow("link only") << int(Qt::LinkAction);
    }

    // The proposal is refused at every stage: enter, move and drop are each left unaccepted, and
    // no files are taken.
    void dropIsNeverTakenAsMove()
    {
        QFETCH(int, actions);
        auto window = makeWindow();
        QScopedPointer<QMimeData> data(urlData(fixtures({"still-101x61.heic"})));

        QDragEnterEvent enter(QPoint(100, 100), Qt::DropActions(actions), data.data(),
                              Qt::LeftButton, Qt::NoModifier);
        deliver(window.get(), &enter);
        QVERIFY(!enter.isAccepted());

        QDragMoveEvent move(QPoint(110, 110), Qt::DropActions(actions), data.data(),
                            Qt::LeftButton, Qt::NoModifier);
        deliver(window.get(), &move);
        QVERIFY(!move.isAccepted());

        QDropEvent drop(QPointF(100, 100), Qt::DropActions(actions), data.data(), Qt::LeftButton,
                        Qt::NoModifier);
        deliver(window.get(), &drop);
        QVERIFY(!drop.isAccepted());
        QCOMPARE(window->currentMode(), int(MainWindow::ModeWizard));
        QCOMPARE(tileCount(window.get()), 0);
    }

    // A drag move event offering copy or move is accepted as a copy, just as the enter event is in
    // drops.
    void dragMoveProposingMoveGetsCopy()
    {
        auto window = makeWindow();
        QScopedPointer<QMimeData> data(urlData(fixtures({"still-101x61.heic"})));
        QDragMoveEvent move(QPoint(110, 110), Qt::CopyAction | Qt::MoveAction, data.data(),
                            Qt::LeftButton, Qt::NoModifier);
        deliver(window.get(), &move);
        QVERIFY(move.isAccepted());
        QCOMPARE(move.dropAction(), Qt::CopyAction);
    }

    // Text that happens to hold a file path is not a URL list, so the drag is refused and the drop
    // leaves the wizard in place.
    void dropWithoutUrlsIsIgnored()
    {
        auto window = makeWindow();
        QMimeData data;
        data.setText(LumoraTest::dataPath(QStringLiteral("still-101x61.heic")));
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        deliver(window.get(), &enter);
        QVERIFY(!enter.isAccepted());
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        deliver(window.get(), &drop);
        QCOMPARE(window->currentMode(), int(MainWindow::ModeWizard));
    }

    // folderStored: the folder is remembered whenever the dialog is accepted, even when none of
    // the chosen files becomes a tile (typed JPEG), and not when it is cancelled. Two files with
    // one HEIC give 1 tile.
    void openRoad_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("tiles");
        QTest::addColumn<bool>("folderStored");
        QTest::newRow("HEIC and JPEG") << QStringList({"still-101x61.heic", "exif-orientation6-40x20.jpg"})
                                       << true << int(MainWindow::ModeBrowser) << 1 << true;
        QTest::newRow("typed JPEG") << QStringList({"exif-orientation6-40x20.jpg"}) << true
                                    << int(MainWindow::ModeWizard) << 0 << true;
        QTest::newRow("cancelled") << QStringList({"still-101x61.heic"}) << false
                                   << int(MainWindow::ModeWizard) << 0 << false;
    }

    void openRoad()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, accept);
        QFETCH(int, mode);
        QFETCH(int, tiles);
        QFETCH(bool, folderStored);

        // Copies in a folder of their own, so the remembered folder is telling.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QStringList names;
        for (const QString &name : files) {
            QVERIFY(QFile::copy(LumoraTest::dataPath(name), folder.filePath(name)));
            // The file dialog's name field reads several files when each name is in double quotes
            // and the names are separated by spaces.
            names << QStringLiteral("\"%1\"").arg(name);
        }
        // Clears any folder left by an earlier row, so a stored value can only come from this run.
        IQSettings::instance()->setLastOpenDir(QString());

        auto window = makeWindow();
        FileDialogDriver driver([&](QFileDialog *dialog) {
            if (!accept) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(folder.path());
            // fileNameEdit is the name field of Qt's own widget-based dialog; finding it shows the
            // window did not open a native dialog.
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            edit->setText(names.join(QLatin1Char(' ')));
            // Queued through the meta-object, so the dialog's accept runs as a normal slot call
            // while its own event loop is still running.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        action(window.get(), "File", "Open")->trigger();
        QVERIFY(driver.handled);

        QCOMPARE(window->currentMode(), mode);
        QCOMPARE(tileCount(window.get()), tiles);
        QCOMPARE(tilesShown(window.get()), mode == MainWindow::ModeBrowser);
        // Read through a fresh QSettings on the settings file, so the check sees what was written
        // to the file, not only the IQSettings in memory.
        const QString stored = QSettings(IQSettings::defaultFileName(), QSettings::IniFormat)
                                   .value(QStringLiteral("/app/lastOpenDir")).toString();
        // The dialog's path is made absolute before comparing, so the comparison matches the
        // absolute folder the window stores.
        QCOMPARE(stored == QDir(folder.path()).absolutePath(), folderStored);
    }

    // Clicking Import opens the same file dialog; rejecting it must leave the window in wizard
    // mode.
    void importButtonOpensDialog()
    {
        auto window = makeWindow();
        FileDialogDriver driver([](QFileDialog *dialog) { dialog->reject(); });
        QPushButton *import = window->findChild<QPushButton *>(QStringLiteral("importButn"));
        QVERIFY(import);
        QCOMPARE(import->text(), QStringLiteral("Import"));
        QTest::mouseClick(import, Qt::LeftButton);
        QVERIFY(driver.handled);
        QCOMPARE(window->currentMode(), int(MainWindow::ModeWizard));
    }

    void aboutBox()
    {
        auto window = makeWindow();
        BoxAnswerer answerer;
        action(window.get(), "Help", "About")->trigger();
        // The message box is answered from the event loop, so the count is awaited with a timeout
        // rather than read at once.
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seen.size(), 1, LumoraTest::Patience);
        QCOMPARE(answerer.seen.first().title, appDisplayName());
        // The text is the application name, its version and the legal notice, separated by empty
        // paragraphs.
        QCOMPARE(answerer.seen.first().text,
                 QStringLiteral("Orvalen Lumora<p></p>1.3.0.80<p></p>") + appLegalNotice());
    }

    // code is the language folder expected in the help addresses: German and Japanese get one,
    // while English and Russian use the base site.
    void helpLinks_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("code");
        QTest::newRow("English") << "en_US" << "";
        QTest::newRow("German") << "de_DE" << "de";
        QTest::newRow("Japanese") << "ja_JP" << "jp";
        QTest::newRow("Russian has no pages") << "ru_RU" << "";
    }

    void helpLinks()
    {
        QFETCH(QString, locale);
        QFETCH(QString, code);
        // The default locale is set before the window is built and put back afterwards, so the
        // window picks its language from the row's locale.
        const QLocale initial;
        QLocale::setDefault(QLocale(locale));
        UrlRecorder recorder;
        // Both schemes go to the recorder, so no browser opens whichever scheme the table uses;
        // the final check then insists on https.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "openUrl");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "openUrl");
        auto window = makeWindow();
        action(window.get(), "Help", "Online Help")->trigger();
        action(window.get(), "Help", "Product FAQ")->trigger();
        action(window.get(), "Help", "Contact Customer Service")->trigger();
        // The handlers and locale are restored before any comparison, because a failing QCOMPARE
        // returns at once and would otherwise leave them set for later tests.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QLocale::setDefault(initial);

        const WebPathTable *table = environment()->webPaths;
        const WebPathRecord *record = table->records.value(environment()->productNumber);
        QVERIFY(record);
        // For example, with code "de" each expected address is siteBase() + "de/" + the record's
        // path; with an empty code the folder part is left out.
        const QString prefix = table->siteBase() + (code.isEmpty() ? QString() : code + QLatin1Char('/'));
        // The order matches the order the three Help entries were triggered: guide, FAQ, support.
        QCOMPARE(recorder.urls, QList<QUrl>({QUrl(prefix + record->guidePath),
                                             QUrl(prefix + record->faqPath),
                                             QUrl(prefix + record->supportPath)}));
        QCOMPARE(recorder.urls.first().scheme(), QStringLiteral("https"));
    }

    // Without a browser each help link shows its address in a warning, selectable.
    void helpLinksWithoutBrowser()
    {
        // On other platforms a real browser might open and no warning would appear, so the test
        // skips itself.
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("needs the offscreen platform, where no browser can open");
        auto window = makeWindow();
        struct Box
        {
            QString title;
            QString text;
            QMessageBox::Icon icon;
            Qt::TextInteractionFlags flags;
            QWidget *parent;
        };
        QList<Box> boxes;
        QTimer poll;
        poll.setInterval(10);
        // Each time a message box is modal, its details are recorded and the box is accepted,
        // letting the triggering action return.
        connect(&poll, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            boxes << Box{box->windowTitle(), box->text(), box->icon(),
                         box->textInteractionFlags(), box->parentWidget()};
            box->accept();
        });
        poll.start();
        action(window.get(), "Help", "Online Help")->trigger();
        action(window.get(), "Help", "Product FAQ")->trigger();
        action(window.get(), "Help", "Contact Customer Service")->trigger();
        poll.stop();

        const WebPathTable *table = environment()->webPaths;
        const QStringList addresses = {table->guideUrl(), table->faqUrl(), table->supportUrl()};
        // One warning per help entry, in trigger order, each owned by the main window, titled with
        // the application name and with text that can be selected.
        QCOMPARE(boxes.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const Box &box = boxes.at(i);
            QCOMPARE(box.title, QGuiApplication::applicationDisplayName());
            QCOMPARE(box.icon, QMessageBox::Warning);
            QVERIFY(box.flags & Qt::TextSelectableByMouse);
            QCOMPARE(box.parent, window.get());
            QVERIFY2(box.text.startsWith(QStringLiteral("No web browser could be opened.")),
                     qPrintable(box.text));
            // The address is normalised through QUrl in tolerant mode before it is matched against
            // the warning's last line.
            const QString address = QUrl(addresses.at(i), QUrl::TolerantMode).toString();
            QVERIFY2(box.text.endsWith(QLatin1Char('\n') + address), qPrintable(box.text));
        }
    }

    void showGuideRunsGuideModally()
    {
        auto window = makeWindow();
        QString seen;
        QTimer poll;
        poll.setInterval(20);
        // Records the class of whatever modal window shows, then closes it through its okButn
        // button or by closing the window, so showGuide can return.
        connect(&poll, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            seen = QString::fromLatin1(modal->metaObject()->className());
            QPushButton *close = modal->findChild<QPushButton *>(QStringLiteral("okButn"));
            if (close)
                close->click();
            else
                modal->close();
        });
        poll.start();
        window->showGuide();
        poll.stop();
        // seen holds the last modal class recorded, so this proves the guide dialog was the modal
        // one.
        QCOMPARE(seen, QStringLiteral("IQGuideDialog"));
    }

    void keyboardShortcuts()
    {
        auto window = makeWindow();
        // Shortcuts fire only in the active window, so it is activated before each key sequence;
        // the file dialog takes focus away, hence the second activation.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        FileDialogDriver driver([](QFileDialog *dialog) { dialog->reject(); });
        QTest::keySequence(window.get(), QKeySequence(QKeySequence::Open));
        QVERIFY(driver.handled);

        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keySequence(window.get(), QKeySequence(QStringLiteral("Ctrl+Q")));
        // Ctrl+Q quits by hiding the window; the window object itself lives on until the
        // unique_ptr goes out of scope.
        QVERIFY(!window->isVisible());
    }

    void quitClosesWindow()
    {
        auto window = makeWindow();
        QVERIFY(window->isVisible());
        action(window.get(), "File", "Quit")->trigger();
        QVERIFY(!window->isVisible());
    }

    void updateCheckLogsChangelog()
    {
        // Turns on the window's debug category, so the changelog line is logged and can be
        // expected below.
        QLoggingCategory::setFilterRules(QStringLiteral("lumora.mainwindow.debug=true"));
        auto window = makeWindow();
        const int before = server.requestCount(QStringLiteral("/update/update.json"));
        QSignalSpy finished(QSimpleUpdater::instance(), &QSimpleUpdater::checkingFinished);
        // Qt Test fails the test if this debug message is never logged, so it checks the message
        // as well as keeping it out of the output.
        QTest::ignoreMessage(QtDebugMsg, "Changelog: nothing new");
        window->checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, LumoraTest::Patience);
        QLoggingCategory::setFilterRules(QString());
        // Exactly one request reached the local server during the check, and the finished signal's
        // first argument is the address from Settings.ini.
        QCOMPARE(server.requestCount(QStringLiteral("/update/update.json")), before + 1);
        QCOMPARE(finished.first().first().toString(), updateUrl());
    }

    // Expected centring, with leftovers rounded down: (1920 - 1171) / 2 = 374 and (1080 - 644) / 2
    // = 218; on the second screen (1280 - 1171) / 2 = 54 is added to x = 1920. When the window is
    // larger than the area in a direction, the position keeps to the area's edge: 0 or 32 for y,
    // 100 for x.
    void centredPosition_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("large screen") << QSize(1171, 644) << QRect(0, 0, 1920, 1080) << QPoint(374, 218);
        QTest::newRow("second screen") << QSize(1171, 644) << QRect(1920, 0, 1280, 1024)
                                       << QPoint(1920 + 54, 190);
        QTest::newRow("odd remainder") << QSize(101, 51) << QRect(0, 0, 200, 100) << QPoint(49, 24);
        QTest::newRow("screen smaller than window") << QSize(1171, 644) << QRect(0, 0, 800, 600)
                                                   << QPoint(0, 0);
        QTest::newRow("small screen with panel") << QSize(1171, 644) << QRect(0, 32, 1024, 568)
                                                << QPoint(0, 32);
        QTest::newRow("narrow only") << QSize(1171, 644) << QRect(100, 0, 1024, 1080)
                                     << QPoint(100, 218);
    }

    void centredPosition()
    {
        QFETCH(QSize, window);
        QFETCH(QRect, area);
        QFETCH(QPoint, position);
        QCOMPARE(MainWindow::centredPosition(window, area), position);
    }

    // The centre uses the frame's size, so title bar and borders are included; the top-left corner
    // must then land inside the screen's available area.
    void centresOnItsScreen()
    {
        auto window = makeWindow();
        window->centreOnScreen();
        const QRect area = window->screen()->availableGeometry();
        QCOMPARE(window->pos(), MainWindow::centredPosition(window->frameGeometry().size(), area));
        QVERIFY(area.contains(window->pos()));
    }

    // Expected sizes are the area less the frame, capped at the window size: in the laptop row
    // 1093 - 2 = 1091 by 586 - 26 = 560. The 800x560 minimum gives way when the area is smaller,
    // but the layout's 390x380 never does: 300 - 30 = 270 becomes 380, and a frame larger than the
    // area gives 390x380.
    void fittedSize_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("fitted");
        const QSize none(0, 0);
        QTest::newRow("large screen") << QSize(1171, 644) << none << QRect(0, 0, 1920, 1080)
                                      << QSize(1171, 644);
        QTest::newRow("exactly the area") << QSize(1171, 644) << none << QRect(0, 0, 1171, 644)
                                          << QSize(1171, 644);
        // 1366x768 at 125 %, with a panel of 28 pixels and a title bar of 24.
        QTest::newRow("laptop at 125 %") << QSize(1171, 644) << QSize(2, 26)
                                         << QRect(0, 28, 1093, 586) << QSize(1091, 560);
        QTest::newRow("too short only") << QSize(1171, 644) << QSize(0, 30)
                                        << QRect(0, 0, 1920, 640) << QSize(1171, 610);
        QTest::newRow("too narrow only") << QSize(1171, 644) << none << QRect(0, 0, 1024, 1080)
                                         << QSize(1024, 644);
        QTest::newRow("minimum exactly the area") << QSize(1171, 644) << QSize(0, 30)
                                                  << QRect(0, 0, 800, 590) << QSize(800, 560);
        // 1920x1080 at 200 % is 960x540, lower than the minimum: the minimum gives way.
        QTest::newRow("full HD at 200 %") << QSize(1171, 644) << none << QRect(0, 0, 960, 540)
                                          << QSize(960, 540);
        QTest::newRow("full HD at 200 % with a panel and a title bar")
            << QSize(1171, 644) << QSize(2, 26) << QRect(0, 28, 960, 512) << QSize(958, 486);
        QTest::newRow("narrower than the minimum only") << QSize(1171, 644) << QSize(4, 4)
                                                        << QRect(0, 0, 800, 600) << QSize(796, 596);
        QTest::newRow("smaller than the minimum") << QSize(1171, 644) << QSize(0, 30)
                                                  << QRect(0, 0, 640, 480) << QSize(640, 450);
        // Below what the layout needs, the window would only be cut elsewhere.
        QTest::newRow("never below what the layout needs")
            << QSize(1171, 644) << QSize(0, 30) << QRect(0, 0, 400, 300) << QSize(400, 380);
        QTest::newRow("frame larger than the area") << QSize(1171, 644) << QSize(900, 700)
                                                    << QRect(0, 0, 800, 600) << QSize(390, 380);
    }

    void fittedSize()
    {
        QFETCH(QSize, window);
        QFETCH(QSize, frame);
        QFETCH(QRect, area);
        QFETCH(QSize, fitted);
        // The arguments are the wanted size, the window's minimum, the layout's minimum, the
        // frame's extra size, and the screen area.
        QCOMPARE(MainWindow::fittedSize(window, QSize(800, 560), QSize(390, 380), frame, area),
                 fitted);
    }

    // The test screen (800x600) is smaller than the window's first size, and narrower than its
    // minimum width with the frame of the test platform: the window is made to fit it whole,
    // so that the batch screen's buttons along the bottom can be reached. The minimum width
    // gives way; the minimum height, which fits, stays.
    void fitsASmallScreen()
    {
        auto window = makeWindow();
        // The test depends on a screen smaller than the window's first size; the QVERIFY2 below
        // fails rather than passing on a large screen.
        const QRect area = window->screen()->availableGeometry();
        QVERIFY2(area.width() < 1171 || area.height() < 644,
                 "the test screen is large enough for the window");
        window->centreOnScreen();
        // Lets the move and resize from centreOnScreen take effect before the frame geometry is
        // read.
        QApplication::processEvents();
        const QRect frame = window->frameGeometry();
        QVERIFY2(area.contains(frame),
                 qPrintable(QStringLiteral("window %1,%2 %3x%4 in a screen of %5x%6")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(area.width())
                                .arg(area.height())));
        QVERIFY(window->width() >= window->minimumSizeHint().width());
        QVERIFY(window->height() >= window->minimumSizeHint().height());
        QCOMPARE(window->minimumHeight(), 560);
        // Width gives way below 800 while the 560 height stays, matching the 800x600 test screen
        // less the platform's frame.
        QVERIFY(window->minimumWidth() < 800);

        // The batch screen's bottom row lies whole within the screen.
        QScopedPointer<QMimeData> data(urlData(fixtures({QStringLiteral("still-101x61.heic")})));
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.data(), Qt::LeftButton,
                        Qt::NoModifier);
        deliver(window.get(), &drop);
        // The tile list may show only after queued events, so it is awaited; processEvents then
        // lets the layout settle before the buttons' geometry is read.
        QTRY_VERIFY(tilesShown(window.get()));
        QApplication::processEvents();
        for (const char *name : {"selectTileButn", "removeTileButn", "convertButton"}) {
            auto *button = window->findChild<QPushButton *>(QString::fromLatin1(name));
            QVERIFY2(button && button->isVisible(), name);
            // The button's rectangle in global coordinates must lie inside both the screen area
            // and the window, so a user can click it.
            const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
            QVERIFY2(area.contains(onScreen) && window->geometry().contains(onScreen),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                    .arg(QLatin1String(name))
                                    .arg(onScreen.x())
                                    .arg(onScreen.y())
                                    .arg(onScreen.width())
                                    .arg(onScreen.height())));
        }
    }
};

// The generated moc file included after this line is needed because UrlRecorder and MainWindowTest
// declare Q_OBJECT in this .cpp file.
LUMORA_TEST(MainWindowTest)
#include "tst_mainwindow.moc"
