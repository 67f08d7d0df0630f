/*
 * Drives the batch screen as a user would: adding photos, selecting tiles, choosing from the
 * Convert button's menu, and running whole batches into temporary folders. Modal dialogs are
 * handled by callbacks registered with whenModal before the action that opens them, and the
 * returned flag is checked where the dialog must have come up. Other tests feed progress and
 * failures straight to the screen through convertStart, converting, convertFailed and convertEnd,
 * in that order. This tests the progress dialog and the failure warning without converting
 * anything. The global batch options are saved at the start and restored after each test.
 */
#include "support/testregistry.h"

#include "batchscreentools.h"

#include "batch/iqbatchdialog.h"
#include "batch/iqimagebrowserframe.h"
#include "batch/tilenamedelegate.h"
#include "common/embeddedresources.h"
#include "common/iqsettings.h"
#include "convert/batchoptions.h"
#include "convert/iqconvertthread.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>

using ScreenTools::whenModal;

namespace {

QListWidget *tiles(IQImageBrowserFrame &screen)
{
    return screen.findChild<QListWidget *>(QStringLiteral("tileListView"));
}

QPushButton *button(IQImageBrowserFrame &screen, const char *name)
{
    return screen.findChild<QPushButton *>(QLatin1String(name));
}

QAction *menuEntry(IQImageBrowserFrame &screen, const QString &text)
{
    // The Convert button carries a menu only while tiles are selected, so with no selection this
    // returns null.
    QMenu *menu = button(screen, "convertButton")->menu();
    if (!menu)
        return nullptr;
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        // Matches the translated text exactly, so callers pass the English entry names.
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Copies fixtures into folder under the names given ("<name>=<fixture>").
QStringList makeSources(const QString &folder, const QStringList &entries)
{
    QStringList paths;
    for (const QString &entry : entries) {
        // The part before the first '=' is the new name and the rest names the fixture; for
        // "a.heic=still-101x61.heic" the copy lands at folder/a.heic.
        const int eq = entry.indexOf(QLatin1Char('='));
        const QString path = folder + QLatin1Char('/') + entry.left(eq);
        // A failed copy only warns; its path is still returned, so the list stays in step with the
        // entries and the test fails later on the missing file.
        if (!QFile::copy(LumoraTest::dataPath(entry.mid(eq + 1)), path))
            qWarning("could not copy %s", qPrintable(entry));
        paths << path;
    }
    return paths;
}

QStringList listing(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Accepts the batch dialog once it is up.
std::shared_ptr<bool> acceptBatchDialog()
{
    // Clicks the dialog's own convertButton, not the screen's button of the same name.
    return whenModal<IQBatchDialog>([](IQBatchDialog *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("convertButton"))->click();
    });
}

} // namespace

// The batch screen: tiles, buttons, the Convert menu, and a batch run from the screen.
class BatchScreenTest : public QObject
{
    Q_OBJECT

private:
    BatchOptions saved;
    QTranslator english;

    // The options of a plain batch into folder: JPEG, source names, no overwriting.
    void prepareBatch(const QString &folder)
    {
        // Begins from the saved options, so no value set by an earlier test remains, then sets
        // only what the expected listings depend on.
        BatchOptions *options = batchOptions();
        *options = saved;
        options->outputDir = folder;
        options->format = FormatJpeg;
        options->overwrite = false;
        // Renaming stays on but with an empty prefix, suffix and new name, so outputs take the
        // source's base name: a.heic becomes a.jpg, as the listings below expect.
        options->renameEnabled = true;
        options->prefix.clear();
        options->suffix.clear();
        options->newName.clear();
        options->quality = 90;
    }

private slots:
    void initTestCase()
    {
        initEmbeddedResources();
        saved = *batchOptions();
        // All expected texts are English; unnamedFailuresCounted installs another translator on
        // top of this one and removes it again.
        QVERIFY(english.load(QStringLiteral(":/qm/language_en")));
        qApp->installTranslator(&english);
    }

    void cleanupTestCase() { qApp->removeTranslator(&english); }

    void cleanup() { *batchOptions() = saved; }

    void buttonsFollowTilesAndSelection()
    {
        IQImageBrowserFrame screen;
        QPushButton *add = button(screen, "selectTileButn");
        QPushButton *remove = button(screen, "removeTileButn");
        QPushButton *convert = button(screen, "convertButton");
        QCOMPARE(add->text(), QStringLiteral("Add Photos"));
        QCOMPARE(remove->text(), QStringLiteral("Remove Photos"));
        QCOMPARE(convert->text(), QStringLiteral("Start convert"));
        QVERIFY(add->isEnabled());
        QVERIFY(!remove->isEnabled());
        QVERIFY(!convert->isEnabled());
        // With no tiles added, the button is a plain button without a menu.
        QVERIFY(!convert->menu());

        QVERIFY(screen.addFiles({LumoraTest::dataPath(QStringLiteral("still-101x61.heic")),
                                 LumoraTest::dataPath(QStringLiteral("alpha-64x64.heic"))}));
        // Adding photos enables Convert but not Remove, which needs a selection.
        QVERIFY(convert->isEnabled());
        QVERIFY(!remove->isEnabled());
        QVERIFY(!convert->menu());

        tiles(screen)->item(1)->setSelected(true);
        QVERIFY(remove->isEnabled());
        // A selection turns Convert into a menu button with two entries, the selected photos
        // first.
        QVERIFY(convert->menu());
        QCOMPARE(convert->menu()->actions().size(), 2);
        QCOMPARE(convert->menu()->actions().at(0)->text(), QStringLiteral("Convert Selected Photos"));
        QCOMPARE(convert->menu()->actions().at(1)->text(), QStringLiteral("Convert All Photos"));

        tiles(screen)->clearSelection();
        QVERIFY(!remove->isEnabled());
        QVERIFY(!convert->menu());

        tiles(screen)->item(0)->setSelected(true);
        // Removing the first tile leaves the second, which must keep its own name.
        remove->click();
        QCOMPARE(tiles(screen)->count(), 1);
        QCOMPARE(tiles(screen)->item(0)->text(), QStringLiteral("alpha-64x64.heic"));
        QVERIFY(convert->isEnabled());
        QVERIFY(!remove->isEnabled());

        tiles(screen)->item(0)->setSelected(true);
        remove->click();
        QCOMPARE(tiles(screen)->count(), 0);
        QVERIFY(!convert->isEnabled());
        QVERIFY(!remove->isEnabled());
        QVERIFY(!convert->menu());
    }

    void duplicatePathsGiveOneTile_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("count");
        // The two rows show that the duplicate check compares paths exactly: the same path twice
        // gives one tile, and a different letter case gives two.
        QTest::newRow("same path twice") << QStringList{"IMG.heic", "IMG.heic"} << 1;
        QTest::newRow("letter case differs") << QStringList{"IMG.heic", "img.heic"} << 2;
    }

    void duplicatePathsGiveOneTile()
    {
        QFETCH(QStringList, names);
        QFETCH(int, count);
        QTemporaryDir folder;
        QStringList paths;
        for (const QString &name : qAsConst(names)) {
            const QString path = folder.filePath(name);
            // Copying to a path that already exists fails, so a repeated name leaves one file
            // behind; the screen still receives both paths.
            QFile::copy(LumoraTest::dataPath(QStringLiteral("still-101x61.heic")), path);
            paths << path;
        }
        IQImageBrowserFrame screen;
        screen.addFiles(paths);
        QCOMPARE(tiles(screen)->count(), count);
        // Every tile gets its own thumbnail.
        for (int row = 0; row < count; ++row)
            QTRY_VERIFY_WITH_TIMEOUT(!tiles(screen)->item(row)->toolTip().isEmpty(), LumoraTest::Patience);
    }

    // Photos of one camera differ at the end of their names, others at the start: a name too
    // long for its tile keeps both ends, so that tiles of different names look different.
    void longTileNamesKeepBothEnds()
    {
        const QStringList names = {QStringLiteral("IMG_20230812_143501.heic"),
                                   QStringLiteral("IMG_20230812_143547.heic"),
                                   QStringLiteral("DSC_20230812_143501.heic")};
        QTemporaryDir folder;
        QStringList paths;
        for (const QString &name : names) {
            paths << folder.filePath(name);
            QVERIFY(QFile::copy(LumoraTest::dataPath(QStringLiteral("still-101x61.heic")),
                                paths.last()));
        }
        IQImageBrowserFrame screen;
        screen.resize(800, 500);
        screen.addFiles(paths);
        QListWidget *list = tiles(screen);
        // The same thumbnail on every tile: only the labels can tell them apart.
        for (int row = 0; row < names.size(); ++row)
            QTRY_VERIFY_WITH_TIMEOUT(!list->item(row)->toolTip().isEmpty(), LumoraTest::Patience);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Clearing the current item and the selection keeps any highlight off the tiles, so the
        // grabs below differ only by their labels.
        list->setCurrentIndex(QModelIndex());
        list->clearSelection();

        const QRect first = list->visualItemRect(list->item(0));
        // Each tile is 120 by 140 pixels, and each keeps that size after its name is shortened.
        QCOMPARE(first.size(), QSize(120, 140));
        // The names are wider than the tile: something has to give way.
        QVERIFY(list->fontMetrics().horizontalAdvance(names.first()) > first.width());

        const QImage view = list->viewport()->grab().toImage();
        // Setting this variable saves the grab so it can be looked at; it does not change the
        // outcome.
        if (!qEnvironmentVariableIsEmpty("LUMORA_SAVE_GRABS"))
            view.save(QStringLiteral("/tmp/batchscreen-tilenames.png"));
        // Cuts each tile's rectangle out of the one grab, so all tiles are compared from the same
        // moment.
        auto tile = [&](int row) { return view.copy(list->visualItemRect(list->item(row))); };
        QVERIFY2(tile(0) != tile(1), "names that differ at the end look alike");
        QVERIFY2(tile(0) != tile(2), "names that differ at the start look alike");
        // The tiles keep their size.
        for (int row = 0; row < names.size(); ++row)
            QCOMPARE(list->visualItemRect(list->item(row)).size(), QSize(120, 140));
    }

    void tileNameShortening_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("other"); // a name that must not come out the same
        QTest::addColumn<int>("room");
        // One character outside the Basic Multilingual Plane, stored in UTF-16 as a pair of code
        // units; thirty of them test that shortening never splits a pair.
        const QString face = QString::fromUcs4(U"\U0001F600");
        QTest::newRow("differs at the end")
            << "IMG_20230812_143501.heic" << "IMG_20230812_143547.heic" << 114;
        QTest::newRow("differs at the start")
            << "IMG_20230812_143501.heic" << "DSC_20230812_143501.heic" << 114;
        QTest::newRow("long folder-like name")
            << "Holiday in the mountains with the whole family, day 3 - 0012.heic"
            << "Holiday in the mountains with the whole family, day 3 - 0013.heic" << 114;
        QTest::newRow("characters of two code units")
            << face.repeated(30) + "1.heic" << face.repeated(30) + "2.heic" << 114;
        // The two narrow rows have no other name and check only that the result fits and keeps
        // whole characters.
        QTest::newRow("narrow") << "IMG_20230812_143501.heic" << QString() << 30;
        QTest::newRow("no room at all") << "IMG_20230812_143501.heic" << QString() << 1;
    }

    void tileNameShortening()
    {
        QFETCH(QString, name);
        QFETCH(QString, other);
        QFETCH(int, room);
        // A named font at a fixed pixel size, rather than the widget's font, sets the widths
        // measured here.
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(13);
        const QFontMetricsF metrics(font);
        // Every name must be too wide for its room, or nothing would be shortened at all.
        QVERIFY(metrics.horizontalAdvance(name) > room);

        // elidedName takes the name, the metrics to measure with and the room in pixels, and
        // returns the text to draw.
        const QString shown = TileNameDelegate::elidedName(name, metrics, room);
        QVERIFY2(metrics.horizontalAdvance(shown) <= room, qPrintable(shown));
        // Nothing but whole characters: no half of a pair of code units stands alone.
        for (int i = 0; i < shown.size(); ++i) {
            if (shown.at(i).isHighSurrogate())
                QVERIFY(i + 1 < shown.size() && shown.at(++i).isLowSurrogate());
            else
                QVERIFY(!shown.at(i).isLowSurrogate());
        }
        // Below 100 pixels no ellipsis or share of the name is required; with room 1 even an empty
        // result passes the checks above.
        if (room < 100)
            return;
        // U+2026 is the horizontal ellipsis; exactly one must stand between the kept start and the
        // kept end.
        QVERIFY2(shown.count(QChar(0x2026)) == 1, qPrintable(shown));
        const QString start = shown.section(QChar(0x2026), 0, 0);
        const QString end = shown.section(QChar(0x2026), 1);
        QVERIFY2(name.startsWith(start) && name.endsWith(end), qPrintable(shown));
        // The end with its suffix keeps the larger share.
        QVERIFY2(end.endsWith(QStringLiteral(".heic")) && end.size() > 5, qPrintable(shown));
        // Both ends must survive: an end of ".heic" alone, or an empty start, fails.
        QVERIFY2(!start.isEmpty(), qPrintable(shown));
        // In these rows other differs from name by only a few characters, at one end, so the two
        // must still come out different.
        QVERIFY(TileNameDelegate::elidedName(other, metrics, room) != shown);
        // A name that fits stays whole.
        QCOMPARE(TileNameDelegate::elidedName(end, metrics, room), end);
    }

    void doubleClickHandsOverTheList()
    {
        IQImageBrowserFrame screen;
        const QStringList paths = {LumoraTest::dataPath(QStringLiteral("still-101x61.heic")),
                                   LumoraTest::dataPath(QStringLiteral("alpha-64x64.heic")),
                                   LumoraTest::dataPath(QStringLiteral("irot90-64x32.heic"))};
        screen.addFiles(paths);
        screen.resize(900, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        QSignalSpy spy(&screen, &IQImageBrowserFrame::browserItems);
        QListWidget *list = tiles(screen);
        const QRect rect = list->visualItemRect(list->item(2));
        QVERIFY(rect.isValid());
        // The first click selects tile 2 and the double click follows at the same point;
        // browserItems must be emitted only once.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(spy.count(), 1);
        // The signal carries the screen, the whole list of paths in tile order, and the row that
        // was double-clicked.
        QCOMPARE(spy.at(0).at(0).value<QFrame *>(), static_cast<QFrame *>(&screen));
        QCOMPARE(spy.at(0).at(1).toStringList(), paths);
        QCOMPARE(spy.at(0).at(2).toInt(), 2);
    }

    // While a batch runs, neither Escape nor the close button ends the progress dialog; the
    // end of the batch does, and the dialog is gone afterwards.
    void progressDialogOutlastsEscapeAndClose()
    {
        IQImageBrowserFrame screen;
        screen.show();
        bool stayedAfterEscape = false;
        bool stayedAfterClose = false;
        QString label;
        // -2 marks that the callback never read the value; any value read while the callback ran
        // replaces it.
        int value = -2;
        auto drove = whenModal<QProgressDialog>([&](QProgressDialog *dialog) {
            label = dialog->labelText();
            // Escape and close both try to end the dialog; the flags record whether it was still
            // visible after each.
            QTest::keyClick(dialog, Qt::Key_Escape);
            stayedAfterEscape = dialog->isVisible();
            dialog->close();
            stayedAfterClose = dialog->isVisible();
            // A path that looks like markup is shown as it stands.
            screen.converting(0, QStringLiteral("/photos/<h1>a.heic"));
            const QLabel *shown = dialog->findChild<QLabel *>();
            // The label is compared as it is shown under its text format, so a path read as markup
            // would not match; a mismatch clears label, which makes the later comparison with
            // "Convert" fail.
            if (!shown || LumoraTest::shownText(shown->text(), shown->textFormat())
                              != QLatin1String("/photos/<h1>a.heic"))
                label.clear();
            screen.converting(1, QStringLiteral("/photos/b.heic"));
            if (dialog->labelText() != QLatin1String("/photos/b.heic"))
                label.clear();
            // After converting(1, ...) the dialog's value is 1: the index passed is the value
            // shown.
            value = dialog->value();
            screen.convertEnd({});
        });
        // By the time convertStart returns, the callback above has run, as the next check
        // requires.
        screen.convertStart(3);
        QVERIFY(*drove);
        QCOMPARE(label, QStringLiteral("Convert"));
        QVERIFY(stayedAfterEscape);
        QVERIFY(stayedAfterClose);
        QCOMPARE(value, 1);
        // After the end, no progress dialog remains as a child of the screen.
        QVERIFY(screen.findChildren<QProgressDialog *>().isEmpty());
    }

    // A file deep in folders has a path wider than the progress dialog: the middle of the path
    // gives way, so that the file's own name stays in sight, and the whole path is the tip.
    void progressShowsTheNameOfALongPath()
    {
        IQImageBrowserFrame screen;
        screen.show();
        QString folders;
        for (int i = 0; i < 4; ++i)
            folders += QStringLiteral("Phone backup folder %1/").arg(i);
        const QString path = QStringLiteral("/home/maria/") + folders + QStringLiteral("IMG_20230812_142311.HEIC");
        QString shown;
        QString tip;
        int needed = -1;
        int room = -1;
        auto drove = whenModal<QProgressDialog>([&](QProgressDialog *dialog) {
            screen.converting(0, path);
            // Lets the label take the new text and lay itself out before its width is measured.
            QCoreApplication::processEvents();
            if (const QLabel *label = dialog->findChild<QLabel *>()) {
                shown = label->text();
                tip = label->toolTip();
                // needed is the width of the text as shown and room is the label's inner width;
                // the text must fit.
                needed = label->fontMetrics().horizontalAdvance(shown);
                room = label->contentsRect().width();
            }
            if (!qEnvironmentVariableIsEmpty("LUMORA_SAVE_GRABS"))
                dialog->grab().save(QStringLiteral("/tmp/batchprogress-longpath.png"));
            screen.convertEnd({});
        });
        screen.convertStart(1);
        QVERIFY(*drove);
        QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1 needs %2 px, has %3").arg(shown).arg(needed).arg(room)));
        QVERIFY2(shown.endsWith(QStringLiteral("/IMG_20230812_142311.HEIC")), qPrintable(shown));
        QVERIFY2(shown.startsWith(QStringLiteral("/home/")), qPrintable(shown));
        QCOMPARE(tip, path);
    }

    // The last progress and the end of the batch are often delivered inside the progress
    // dialog's own setValue; ending the batch there must not pull the dialog from under it.
    void batchEndsInsideSetValue()
    {
        IQImageBrowserFrame screen;
        screen.show();
        auto drove = whenModal<QProgressDialog>([&](QProgressDialog *) {
            // Queued calls run only when events are next processed. The direct converting call
            // below sets the dialog's value, and a modal QProgressDialog processes events inside
            // setValue. So the last progress and the end arrive while setValue is still running.
            QMetaObject::invokeMethod(&screen, "converting", Qt::QueuedConnection,
                                      Q_ARG(int, 2), Q_ARG(QString, QStringLiteral("/c.heic")));
            QMetaObject::invokeMethod(&screen, "convertEnd", Qt::QueuedConnection,
                                      Q_ARG(QStringList, QStringList()));
            screen.converting(1, QStringLiteral("/b.heic"));
        });
        screen.convertStart(3);
        QVERIFY(*drove);
        QVERIFY(screen.findChildren<QProgressDialog *>().isEmpty());
        // Progress that straggles in after the end finds no dialog and changes nothing.
        screen.converting(0, QStringLiteral("/a.heic"));
        QVERIFY(screen.findChildren<QProgressDialog *>().isEmpty());
    }

    void failuresAreShownAfterTheBatch_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("more");
        // Seven failures with five named leave two for the count line.
        QTest::newRow("seven") << 7 << QStringLiteral("and 2 more");
        QTest::newRow("six") << 6 << QStringLiteral("and 1 more");
        // Five are all named: there is nothing more to count.
        QTest::newRow("five") << 5 << QString();
    }

    // Failures are gathered while the batch runs and shown once, after the progress dialog
    // has gone: the first few by path, the rest as a count.
    void failuresAreShownAfterTheBatch()
    {
        QFETCH(int, count);
        QFETCH(QString, more);
        IQImageBrowserFrame screen;
        screen.show();
        QStringList failed;
        for (int i = 0; i < count; ++i)
            failed << QStringLiteral("/photos/bad%1.heic").arg(i);
        QString warning;
        bool progressGone = false;
        std::shared_ptr<bool> warned;
        // The failures are reported one at a time while the dialog is up, and the box watcher is
        // set up just before convertEnd, which must bring up the box.
        auto drove = whenModal<QProgressDialog>([&](QProgressDialog *) {
            for (int i = 0; i < failed.size(); ++i)
                screen.convertFailed(i, failed.at(i));
            warned = whenModal<QMessageBox>([&](QMessageBox *box) {
                warning = box->text();
                // Records whether the progress dialog had already gone when the box came up.
                progressGone = screen.findChildren<QProgressDialog *>().isEmpty();
                box->accept();
            });
            // The list passed to convertEnd repeats the paths already reported through
            // convertFailed, yet the expected lines name each path only once.
            screen.convertEnd(failed);
        });
        screen.convertStart(count);
        QVERIFY(*drove);
        QVERIFY(warned && *warned);
        QVERIFY(progressGone);
        // The expected lines are a heading, an empty line, the first five paths, and then the
        // count line if any paths remain.
        const QStringList lines = warning.split(QLatin1Char('\n'));
        QStringList expected{QStringLiteral("These photos could not be converted:"), QString(),
                             failed.at(0), failed.at(1), failed.at(2), failed.at(3), failed.at(4)};
        if (!more.isEmpty())
            expected << more;
        QCOMPARE(lines, expected);

        // The next batch starts with a clean record.
        bool warnedAgain = false;
        auto quiet = whenModal<QProgressDialog>([&](QProgressDialog *) { screen.convertEnd({}); });
        auto none = whenModal<QMessageBox>([&](QMessageBox *box) {
            warnedAgain = true;
            box->accept();
        }, 1000);
        screen.convertStart(1);
        QVERIFY(*quiet);
        QVERIFY(!warnedAgain);
    }

    // A file written short of what it holds is named among the failures, with what is missing;
    // a plain failure stays a bare path.
    void shortfallsNamedWithTheirReason()
    {
        IQImageBrowserFrame screen;
        screen.show();
        QString warning;
        std::shared_ptr<bool> warned;
        auto drove = whenModal<QProgressDialog>([&](QProgressDialog *) {
            // Each failure carries a reason: the cover-only and unreadable-frame reasons add a
            // note in parentheses, while NotWritten adds none.
            screen.convertFailed(0, QStringLiteral("/photos/seq.heic"), IQConvertThread::OnlyCoverImage);
            screen.convertFailed(1, QStringLiteral("/photos/bad.heic"), IQConvertThread::NotWritten);
            screen.convertFailed(2, QStringLiteral("/photos/anim.heic"), IQConvertThread::FrameUnreadable);
            warned = whenModal<QMessageBox>([&](QMessageBox *box) {
                warning = box->text();
                box->accept();
            });
            // convertEnd gets an empty list here, yet the warning lists all three, so the failures
            // reported during the batch are what the box shows.
            screen.convertEnd({});
        });
        screen.convertStart(3);
        QVERIFY(*drove);
        QVERIFY(warned && *warned);
        QCOMPARE(warning.split(QLatin1Char('\n')),
                 (QStringList{QStringLiteral("These photos could not be converted:"), QString(),
                              QStringLiteral("/photos/seq.heic (only the cover image could be converted)"),
                              QStringLiteral("/photos/bad.heic"),
                              QStringLiteral("/photos/anim.heic (a frame could not be read)")}));
    }

    // The count of failures left unnamed takes its language's plural form and the locale's
    // digits, as every other number on an Arabic screen does.
    void unnamedFailuresCounted_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("failures");
        QTest::addColumn<QString>("lastLine");
        // With five paths named, six failures leave one for the count line and seventeen leave
        // twelve.
        QTest::newRow("English, 1 more") << "en" << 6 << QStringLiteral("and 1 more");
        QTest::newRow("English, 12 more") << "en" << 17 << QStringLiteral("and 12 more");
        // The Arabic rows cover one, two, three and twelve more, each expected as its own written
        // line.
        QTest::newRow("Arabic, 1 more") << "ae" << 6 << QStringLiteral("\u0648\u0635\u0648\u0631\u0629 \u0623\u062e\u0631\u0649");
        QTest::newRow("Arabic, 2 more") << "ae" << 7
                                        << QStringLiteral("\u0648\u0635\u0648\u0631\u062a\u0627\u0646 \u0623\u062e\u0631\u064a\u0627\u0646");
        QTest::newRow("Arabic, 3 more") << "ae" << 8
                                        << QStringLiteral("\u0648\u0663 \u0635\u0648\u0631 \u0623\u062e\u0631\u0649");
        QTest::newRow("Arabic, 12 more") << "ae" << 17
                                         << QStringLiteral("\u0648\u0661\u0662 \u0635\u0648\u0631\u0629 \u0623\u062e\u0631\u0649");
        QTest::newRow("Italian, 1 more") << "it" << 6 << QStringLiteral("e un'altra");
        QTest::newRow("Italian, 2 more") << "it" << 7 << QStringLiteral("e altre 2");
    }

    void unnamedFailuresCounted()
    {
        QFETCH(QString, suffix);
        QFETCH(int, failures);
        QFETCH(QString, lastLine);
        QTranslator language;
        // A translator installed later is searched first, so this one takes over the texts from
        // the English one installed at the start.
        QVERIFY(language.load(QStringLiteral(":/qm/language_") + suffix));
        qApp->installTranslator(&language);
        // A default-constructed QLocale holds the current default, so it can be put back
        // afterwards.
        const QLocale saved;
        QLocale::setDefault(QLocale(suffix == QLatin1String("ae") ? QStringLiteral("ar_AE")
                                    : suffix == QLatin1String("it") ? QStringLiteral("it_IT")
                                                                    : QStringLiteral("en_US")));

        QString warning;
        std::shared_ptr<bool> warned;
        {
            // The screen lives in this block, so it is destroyed before the locale and translator
            // are restored.
            IQImageBrowserFrame screen;
            screen.show();
            auto drove = whenModal<QProgressDialog>([&](QProgressDialog *) {
                for (int i = 0; i < failures; ++i)
                    screen.convertFailed(i, QStringLiteral("/photos/bad%1.heic").arg(i));
                warned = whenModal<QMessageBox>([&](QMessageBox *box) {
                    warning = box->text();
                    box->accept();
                });
                screen.convertEnd({});
            });
            screen.convertStart(failures);
            QVERIFY(*drove);
        }
        QLocale::setDefault(saved);
        qApp->removeTranslator(&language);
        QVERIFY(warned && *warned);
        const QStringList lines = warning.split(QLatin1Char('\n'));
        // A heading, an empty line, the named paths, and one count line; every row here has more
        // failures than are named.
        QCOMPARE(lines.size(), 2 + IQImageBrowserFrame::FailuresNamed + 1);
        QCOMPARE(lines.last(), lastLine);
    }

    // A whole batch from the screen: a sequence kept as a track is written (its cover), and a
    // collection cut off in its last image is written but for that image, and each is named in
    // the warning with the reason; a HEIF file named *.jpg, which the screen takes in by its
    // content, is converted like any other.
    void batchNamesFilesNotConvertedFully()
    {
        QTemporaryDir source;
        QTemporaryDir output;
        const QStringList paths = makeSources(
            source.path(), {QStringLiteral("seq.heic=sequence-track-msf1.heic"),
                            QStringLiteral("named.jpg=still-101x61.heic"),
                            QStringLiteral("cut.heic=collection-primary-first.heic")});
        // The images' data lies at the end of the file, in their order: the last one loses its
        // last bytes.
        QFile cut(paths.at(2));
        QVERIFY(cut.resize(cut.size() - 10));
        QString warning;
        {
            IQImageBrowserFrame screen;
            screen.show();
            // named.jpg has a JPEG name but HEIF content, and addFiles must still take it in,
            // giving three tiles.
            QVERIFY(screen.addFiles(paths));
            QCOMPARE(tiles(screen)->count(), 3);
            prepareBatch(output.path());

            // Both watchers are registered before the click, since the batch dialog, the progress
            // and the warning all follow from it.
            auto warned = whenModal<QMessageBox>([&](QMessageBox *box) {
                warning = box->text();
                box->accept();
            });
            auto accepted = acceptBatchDialog();
            button(screen, "convertButton")->click();
            QVERIFY(*accepted);
            // The long timeout covers a whole batch converting real files before the warning
            // appears.
            QTRY_VERIFY_WITH_TIMEOUT(*warned, 60000);
            QTRY_VERIFY_WITH_TIMEOUT(screen.findChildren<QProgressDialog *>().isEmpty(), 60000);
        }
        QCOMPARE(warning.split(QLatin1Char('\n')),
                 (QStringList{QStringLiteral("These photos could not be converted:"), QString(),
                              paths.first() + QStringLiteral(" (only the cover image could be converted)"),
                              paths.at(2) + QStringLiteral(" (a frame could not be read)")}));
        // The listing is sorted by name; the cut collection gives cut_1 and cut_2, and the
        // sequence gives one file for its cover.
        QCOMPARE(listing(output.path()), (QStringList{QStringLiteral("cut_1.jpg"), QStringLiteral("cut_2.jpg"),
                                                      QStringLiteral("named.jpg"), QStringLiteral("seq.jpg")}));
        // The output keeps the fixture's 101 by 61 size, which shows its HEIF content was read and
        // converted.
        QCOMPARE(QImage(output.filePath(QStringLiteral("named.jpg"))).size(), QSize(101, 61));
    }

    void cancelledDialogStartsNothing()
    {
        QTemporaryDir source;
        QTemporaryDir output;
        const QStringList paths =
            makeSources(source.path(), {QStringLiteral("a.heic=still-101x61.heic")});
        IQImageBrowserFrame screen;
        screen.addFiles(paths);
        prepareBatch(output.path());
        // Pressing the dialog's cancelButton must start nothing: no progress dialog during the
        // wait below and no file written.
        auto cancelled = whenModal<IQBatchDialog>([](IQBatchDialog *dialog) {
            dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
        });
        bool progressShown = false;
        auto progress = whenModal<QProgressDialog>(
            [&progressShown](QProgressDialog *) { progressShown = true; }, 500);
        button(screen, "convertButton")->click();
        QVERIFY(*cancelled);
        QTest::qWait(600);
        QVERIFY(!progressShown);
        QVERIFY(listing(output.path()).isEmpty());
    }

    void batchRunsFromTheScreen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<QStringList>("written");
        const QStringList all = {"a.jpg", "b.jpg", "c.jpg"};
        // With nothing selected, a plain click converts all three; with a selection, the menu
        // entries pick either the selected rows or all rows.
        QTest::newRow("click, nothing selected") << "click" << QList<int>{} << all;
        QTest::newRow("selected photos") << "Convert Selected Photos" << QList<int>{1, 2}
                                         << QStringList{"b.jpg", "c.jpg"};
        QTest::newRow("all photos with a selection") << "Convert All Photos" << QList<int>{1}
                                                     << all;
    }

    void batchRunsFromTheScreen()
    {
        QFETCH(QString, how);
        QFETCH(QList<int>, selection);
        QFETCH(QStringList, written);

        QTemporaryDir source;
        QTemporaryDir output;
        const QStringList paths = makeSources(
            source.path(), {QStringLiteral("a.heic=still-101x61.heic"),
                            QStringLiteral("b.heic=alpha-64x64.heic"),
                            QStringLiteral("c.heic=still-10bit-48x32.heic")});
        {
            IQImageBrowserFrame screen;
            screen.show();
            screen.addFiles(paths);
            prepareBatch(output.path());
            for (int row : qAsConst(selection))
                tiles(screen)->item(row)->setSelected(true);

            auto accepted = acceptBatchDialog();
            // "click" presses the button itself; any other value is the text of a menu entry to
            // trigger.
            if (how == QLatin1String("click")) {
                button(screen, "convertButton")->click();
            } else {
                QAction *entry = menuEntry(screen, how);
                QVERIFY(entry);
                entry->trigger();
            }
            QVERIFY(*accepted);
            QTRY_COMPARE_WITH_TIMEOUT(listing(output.path()), written, LumoraTest::Patience);
            QTRY_VERIFY_WITH_TIMEOUT(screen.findChildren<QProgressDialog *>().isEmpty(), LumoraTest::Patience);
            // The tiles stay after a batch.
            QCOMPARE(tiles(screen)->count(), 3);
        }
        // Runs any deleteLater deletions still queued after the screen's destruction before the
        // written files are read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QString &name : qAsConst(written))
            QVERIFY(!QImage(output.filePath(name)).isNull());
    }

    // A batch that loses files says so once it has ended, naming them; the good files around
    // them are written.
    void failedFilesAreReported()
    {
        QTemporaryDir source;
        QTemporaryDir output;
        // Output names are prefix + source name: 45 + 83 CJK characters are 384 bytes, more
        // than a file name may have, while each part alone is short enough: the source's part
        // of the name gives way and the file is written.
        const QString prefix(45, QChar(0x5199));
        // 83 characters of three UTF-8 bytes each make 249 bytes, so with ".heic" the source name
        // is 254 bytes and can be created; with the 135-byte prefix and ".jpg" the output would
        // need 388.
        const QString longName = QString(83, QChar(0x771F)) + QStringLiteral(".heic");
        const QStringList paths = makeSources(
            source.path(), {QStringLiteral("a.heic=still-101x61.heic"),
                            QStringLiteral("broken.heic=bad-payload.heic"),
                            QStringLiteral("c.heic=alpha-64x64.heic"),
                            longName + QStringLiteral("=still-101x61.heic"),
                            QStringLiteral("vanished.heic=still-101x61.heic")});
        // The long source name must exist, or the case of a shortened output name would not be
        // tested.
        QVERIFY(QFileInfo::exists(paths.at(3)));

        QString warning;
        bool progressGoneFirst = false;
        {
            IQImageBrowserFrame screen;
            screen.show();
            screen.addFiles(paths);
            // Gone between adding and converting.
            QVERIFY(QFile::remove(paths.at(4)));
            prepareBatch(output.path());
            // Set after prepareBatch, which clears the prefix.
            batchOptions()->prefix = prefix;

            auto warned = whenModal<QMessageBox>([&](QMessageBox *box) {
                warning = box->text();
                // The box must come up only once the progress dialog has gone.
                progressGoneFirst = screen.findChildren<QProgressDialog *>().isEmpty();
                box->accept();
            });
            auto accepted = acceptBatchDialog();
            button(screen, "convertButton")->click();
            QVERIFY(*accepted);
            QTRY_VERIFY_WITH_TIMEOUT(*warned, LumoraTest::Patience);
            QTRY_VERIFY_WITH_TIMEOUT(screen.findChildren<QProgressDialog *>().isEmpty(), LumoraTest::Patience);
        }
        QVERIFY(progressGoneFirst);
        QVERIFY2(warning.startsWith(QStringLiteral("These photos could not be converted:")),
                 qPrintable(warning));
        // The file with the bad payload and the removed file are named; the three good files, the
        // long-named one included, are not.
        QVERIFY2(warning.contains(paths.at(1)), qPrintable(warning));
        QVERIFY2(warning.contains(paths.at(4)), qPrintable(warning));
        QVERIFY(!warning.contains(paths.at(0)));
        QVERIFY(!warning.contains(paths.at(2)));
        QVERIFY(!warning.contains(paths.at(3)));
        // 255 bytes at most: the prefix's 135, 38 of the name's characters (114) and ".jpg".
        QCOMPARE(listing(output.path()),
                 (QStringList{prefix + QStringLiteral("a.jpg"), prefix + QStringLiteral("c.jpg"),
                              prefix + QString(38, QChar(0x771F)) + QStringLiteral(".jpg")}));
    }

    // A quit while a batch runs (SIGTERM or a logout end the event loops and announce the quit)
    // ends the batch at the next file boundary: the files already written are complete, the
    // rest are not started, and nothing half-made is left.
    void quitStopsTheBatch()
    {
        // The previous value is kept, null if it was unset, so it can be restored afterwards.
        const QByteArray threads = qgetenv("LUMORA_BATCH_THREADS");
        qputenv("LUMORA_BATCH_THREADS", "1");
        QTemporaryDir source;
        QTemporaryDir output;
        QStringList entries;
        // Each gives two outputs, "<n>_1.jpg" and "<n>_2.jpg", the second 2048 x 1536.
        for (int i = 0; i < 40; ++i)
            entries << QStringLiteral("%1.heic=small-primary-large-second.heic").arg(i, 2, 10, QLatin1Char('0'));
        // 40 sources could give 80 outputs; the check below requires fewer outputs than sources,
        // so the batch must stop before half of them are done.
        const QStringList paths = makeSources(source.path(), entries);
        bool quitSent = false;
        {
            IQImageBrowserFrame screen;
            screen.show();
            screen.addFiles(paths);
            prepareBatch(output.path());
            auto accepted = acceptBatchDialog();
            auto drove = whenModal<QProgressDialog>([&](QProgressDialog *) {
                QElapsedTimer clock;
                clock.start();
                // Polls every 5 ms, for up to 30 seconds, until the first output appears, so the
                // quit arrives mid-batch rather than before anything is written.
                while (listing(output.path()).isEmpty() && clock.elapsed() < 30000)
                    QTest::qWait(5);
                // Emits QCoreApplication::aboutToQuit directly, the signal a real quit raises,
                // without ending the test's event loop.
                QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
                quitSent = true;
            });
            button(screen, "convertButton")->click();
            QVERIFY(*accepted);
            QTRY_VERIFY_WITH_TIMEOUT(quitSent, 30000);
            QTRY_VERIFY_WITH_TIMEOUT(screen.findChildren<QProgressDialog *>().isEmpty(), 30000);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A null value means the variable was unset before, so it is removed rather than set to
        // empty.
        if (threads.isNull())
            qunsetenv("LUMORA_BATCH_THREADS");
        else
            qputenv("LUMORA_BATCH_THREADS", threads);

        const QStringList written =
            QDir(output.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        QVERIFY(!written.isEmpty());
        QVERIFY2(written.size() < paths.size(),
                 qPrintable(QStringLiteral("%1 outputs after the quit").arg(written.size())));
        // An even count means each started source wrote both of its images, and each file must
        // also load as an image.
        QCOMPARE(written.size() % 2, 0);
        for (const QString &name : written)
            QVERIFY2(!QImage(output.filePath(name)).isNull(), qPrintable(name));
    }

    void batchWithoutFailuresShowsNoWarning()
    {
        QTemporaryDir source;
        QTemporaryDir output;
        const QStringList paths =
            makeSources(source.path(), {QStringLiteral("a.heic=still-101x61.heic")});
        bool warned = false;
        {
            IQImageBrowserFrame screen;
            screen.show();
            screen.addFiles(paths);
            prepareBatch(output.path());
            auto box = whenModal<QMessageBox>([&warned](QMessageBox *b) {
                warned = true;
                b->accept();
            });
            auto accepted = acceptBatchDialog();
            button(screen, "convertButton")->click();
            QVERIFY(*accepted);
            QTRY_COMPARE_WITH_TIMEOUT(listing(output.path()), QStringList{"a.jpg"}, LumoraTest::Patience);
            QTRY_VERIFY_WITH_TIMEOUT(screen.findChildren<QProgressDialog *>().isEmpty(), LumoraTest::Patience);
            // Gives a late warning box a moment to show before the screen is destroyed.
            QTest::qWait(100);
        }
        QVERIFY(!warned);
    }

    void addPhotosKeepsHeifFilesAndTheFolder()
    {
        QTemporaryDir source;
        const QStringList paths = makeSources(
            source.path(), {QStringLiteral("a.heic=still-101x61.heic"),
                            QStringLiteral("b.gif=one-frame.gif"),
                            QStringLiteral("c.heif=alpha-64x64.heic")});
        QTemporaryDir start;
        // Sets the folder the file dialog must open in, which differs from the source folder.
        IQSettings::instance()->setLastOpenDir(start.path());

        IQImageBrowserFrame screen;
        QString startFolder;
        auto chose = whenModal<QFileDialog>([&](QFileDialog *dialog) {
            startFolder = dialog->directory().absolutePath();
            dialog->setDirectory(source.path());
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (edit)
                edit->setText(QStringLiteral("\"a.heic\" \"b.gif\" \"c.heif\""));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        button(screen, "selectTileButn")->click();
        QVERIFY(*chose);
        QCOMPARE(startFolder, QDir(start.path()).absolutePath());
        // The GIF is dropped, so only the two HEIF files become tiles, in the order they were
        // chosen.
        QCOMPARE(tiles(screen)->count(), 2);
        QCOMPARE(tiles(screen)->item(0)->text(), QStringLiteral("a.heic"));
        QCOMPARE(tiles(screen)->item(1)->text(), QStringLiteral("c.heif"));
        // After the choice, the remembered folder becomes the one the files came from.
        QCOMPARE(IQSettings::instance()->lastOpenDir(), QDir(source.path()).absolutePath());
    }
};

LUMORA_TEST(BatchScreenTest)
#include "tst_batchscreen.moc"
