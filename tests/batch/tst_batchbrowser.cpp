#include "support/testregistry.h"

#include "batch/iqfilebrowserframe.h"
#include "imageio/iqiconreadthread.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

constexpr int TaskRole = Qt::UserRole + 1;
constexpr int PathRole = Qt::UserRole + 2;

// The base with a list widget of its own, as a derived page would give it.
class Browser : public IQFileBrowserFrame
{
public:
    Browser()
    {
        list = new QListWidget(this);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setIconSize(QSize(120, 120)); // as the batch screen shows its tiles
        listWidget = list;
    }

    // Occupies every pool thread until release(), so that new tasks stay queued.
    void blockPool()
    {
        for (int i = 0; i < pool.maxThreadCount(); ++i)
            pool.start(QRunnable::create([this]() { gate.acquire(); }));
    }
    void release() { gate.release(pool.maxThreadCount()); }
    // Queues one task that occupies a pool thread until its semaphore is released.
    void hold(QSemaphore *until)
    {
        pool.start(QRunnable::create([until]() { until->acquire(); }));
    }
    bool idle() { return pool.waitForDone(LumoraTest::Patience); }
    int maxThreads() const { return pool.maxThreadCount(); }

    QStringList paths() const { return fileList; }
    IQIconReadThread *task(int row) const
    {
        return list->item(row)->data(TaskRole).value<IQIconReadThread *>();
    }
    void select(const QList<int> &rows)
    {
        list->clearSelection();
        for (int row : rows)
            list->item(row)->setSelected(true);
    }

    QListWidget *list;
    QSemaphore gate;
};

QString expectedTip(const QString &name, const QSize &size)
{
    return name + QStringLiteral("\r\n%1 x %2").arg(size.width()).arg(size.height());
}

} // namespace

// The tile browser base: one tile per distinct path, thumbnails read in the frame's pool and
// put on the tile of their own file.
class BatchBrowserTest : public QObject
{
    Q_OBJECT

private:
    // Files that are listed by more than one path.
    QTemporaryDir sameFile;

private slots:
    void addFilesSkipsListedPaths_data()
    {
        QTest::addColumn<QList<QStringList>>("calls");
        QTest::addColumn<QStringList>("expected");

        const QString a = LumoraTest::dataPath(QStringLiteral("still-101x61.heic"));
        const QString b = LumoraTest::dataPath(QStringLiteral("alpha-64x64.heic"));
        QTest::newRow("same path twice") << QList<QStringList>{{a, a}} << QStringList{a};
        QTest::newRow("A, B, A in one call") << QList<QStringList>{{a, b, a}} << QStringList{a, b};
        QTest::newRow("listed before") << QList<QStringList>{{a}, {b, a}} << QStringList{a, b};
        QTest::newRow("empty list") << QList<QStringList>{{}} << QStringList{};
        // One file by two paths is one photo: a second tile would convert it twice.
        QTest::newRow("same file spelled with ./")
            << QList<QStringList>{{a}, {QFileInfo(a).path() + QStringLiteral("/./")
                                        + QFileInfo(a).fileName()}}
            << QStringList{a};
        const QString copy = sameFile.filePath(QStringLiteral("copy.heic"));
        const QString linked = sameFile.filePath(QStringLiteral("linked/copy.heic"));
        const QString hardLink = sameFile.filePath(QStringLiteral("hard-link.heic"));
        if (!QFileInfo::exists(copy)) {
            QFile::copy(a, copy);
            QFile::link(sameFile.path(), sameFile.filePath(QStringLiteral("linked")));
            ::link(QFile::encodeName(copy).constData(), QFile::encodeName(hardLink).constData());
        }
        QTest::newRow("same file through a linked folder")
            << QList<QStringList>{{copy}, {linked}} << QStringList{copy};
        QTest::newRow("same file by a hard link") << QList<QStringList>{{copy, hardLink}}
                                                  << QStringList{copy};
        // Linux file names are case-sensitive: these are two files.
        QTest::newRow("letter case differs")
            << QList<QStringList>{{QStringLiteral("/photos/IMG.heic"),
                                   QStringLiteral("/photos/img.heic")}}
            << QStringList{QStringLiteral("/photos/IMG.heic"), QStringLiteral("/photos/img.heic")};
    }

    void addFilesSkipsListedPaths()
    {
        QFETCH(QList<QStringList>, calls);
        QFETCH(QStringList, expected);
        for (const QStringList &files : calls) {
            for (const QString &path : files)
                QVERIFY2(!path.startsWith(sameFile.path()) || QFileInfo::exists(path),
                         qPrintable(path));
        }

        Browser browser;
        for (const QStringList &files : calls)
            QVERIFY(browser.addFiles(files));
        QCOMPARE(browser.paths(), expected);
        QCOMPARE(browser.list->count(), expected.size());
        for (int row = 0; row < expected.size(); ++row) {
            QListWidgetItem *item = browser.list->item(row);
            QCOMPARE(item->data(PathRole).toString(), expected.at(row));
            QCOMPARE(item->text(), QFileInfo(expected.at(row)).fileName());
        }
        QVERIFY(browser.idle());
    }

    void newTileShowsNameThenThumbnail()
    {
        Browser browser;
        const QString path = LumoraTest::dataPath(QStringLiteral("still-101x61.heic"));
        browser.addFiles({path});

        QListWidgetItem *item = browser.list->item(0);
        QCOMPARE(item->text(), QStringLiteral("still-101x61.heic"));
        QCOMPARE(item->sizeHint(), QSize(120, 140));
        QCOMPARE(item->data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        // Nothing is shown before the thumbnail has been read.
        QVERIFY(item->icon().isNull());
        QVERIFY(item->toolTip().isEmpty());
        QVERIFY(browser.task(0) != nullptr);

        QTRY_VERIFY_WITH_TIMEOUT(!item->icon().isNull(), LumoraTest::Patience);
        QCOMPARE(item->toolTip(), expectedTip(QStringLiteral("still-101x61.heic"), QSize(101, 61)));
        QVERIFY(!item->icon().pixmap(QSize(240, 240)).isNull());
        // Held at the size the screen shows it.
        QCOMPARE(item->icon().availableSizes(), QList<QSize>{browser.list->iconSize()});
    }

    void thumbnailsLandOnTheirOwnTiles_data()
    {
        QTest::addColumn<bool>("holdPool");
        QTest::newRow("removed while queued") << true;
        QTest::newRow("removed while reading") << false;
    }

    // Rows move up when earlier tiles go; every result must still reach its own file's tile,
    // and the results of removed tiles none.
    void thumbnailsLandOnTheirOwnTiles()
    {
        QFETCH(bool, holdPool);

        const QList<QPair<QString, QSize>> fixtures = {
            {QStringLiteral("still-101x61.heic"), QSize(101, 61)},
            {QStringLiteral("alpha-64x64.heic"), QSize(64, 64)},
            {QStringLiteral("still-10bit-48x32.heic"), QSize(48, 32)},
            {QStringLiteral("collection-primary-first.heic"), QSize(64, 48)},
            {QStringLiteral("collection-primary-second.heic"), QSize(80, 40)},
            {QStringLiteral("one-frame.gif"), QSize(40, 30)},
            {QStringLiteral("exif-orientation6-40x20.jpg"), QSize(20, 40)},
        };
        QHash<QString, QSize> sizes;
        QStringList paths;
        for (const auto &fixture : fixtures) {
            const QString path = LumoraTest::dataPath(fixture.first);
            paths << path;
            sizes.insert(QFileInfo(path).fileName(), fixture.second);
        }

        Browser browser;
        if (holdPool)
            browser.blockPool();
        browser.addFiles(paths);
        browser.select({0, 1, 2});
        QList<QPointer<IQIconReadThread>> removedTasks;
        for (int row = 0; row < 3; ++row)
            removedTasks << browser.task(row);
        browser.removeSelected();
        if (holdPool) {
            // Tasks that had not started are taken back and deleted at once.
            for (const auto &task : removedTasks)
                QVERIFY(task.isNull());
            browser.release();
        }

        QCOMPARE(browser.list->count(), 4);
        QCOMPARE(browser.paths(), paths.mid(3));
        for (int row = 0; row < 4; ++row) {
            QListWidgetItem *item = browser.list->item(row);
            QTRY_VERIFY_WITH_TIMEOUT(!item->toolTip().isEmpty(), LumoraTest::Patience);
            QCOMPARE(item->toolTip(), expectedTip(item->text(), sizes.value(item->text())));
        }
        QVERIFY(browser.idle());
        QTest::qWait(50);
        QCOMPARE(browser.list->count(), 4);
        for (int row = 0; row < 4; ++row) {
            QListWidgetItem *item = browser.list->item(row);
            QCOMPARE(item->toolTip(), expectedTip(item->text(), sizes.value(item->text())));
        }
    }

    // A result that comes with the row its tile had when the task was made still finds the
    // tile after earlier tiles were removed.
    void staleRowStillFindsTheTile()
    {
        Browser browser;
        browser.blockPool();
        browser.addFiles({QStringLiteral("/a.heic"), QStringLiteral("/b.heic"),
                          QStringLiteral("/c.heic")});
        IQIconReadThread *taskC = browser.task(2);
        browser.select({0});
        browser.removeSelected();

        QPixmap pixmap(240, 240);
        pixmap.fill(Qt::red);
        emit taskC->readFinished(QIcon(pixmap), 2, QSize(640, 480));
        QCOMPARE(browser.list->item(1)->toolTip(), QStringLiteral("c.heic\r\n640 x 480"));
        QVERIFY(!browser.list->item(1)->icon().isNull());
        QVERIFY(browser.list->item(0)->toolTip().isEmpty());

        // A result of a task that no tile holds is dropped.
        browser.onIconReadFinished(taskC->serial() + 1000, QIcon(pixmap), QSize(1, 1));
        QCOMPARE(browser.list->count(), 2);
        QVERIFY(browser.list->item(0)->toolTip().isEmpty());
        QCOMPARE(browser.list->item(1)->toolTip(), QStringLiteral("c.heic\r\n640 x 480"));
        browser.release();
        QVERIFY(browser.idle());
    }

    // A report that its task posted just before the tile went is still delivered afterwards: it
    // must not land on the tile that moved into the removed one's row.
    void reportQueuedBeforeRemovalIsDropped()
    {
        Browser browser;
        QSemaphore others;
        QSemaphore last;
        QSemaphore afterFirst;
        // Every thread held, so that the first file's task waits until it is watched.
        for (int i = 1; i < browser.maxThreads(); ++i)
            browser.hold(&others);
        browser.hold(&last);
        const QString first = LumoraTest::dataPath(QStringLiteral("still-101x61.heic"));
        const QString second = LumoraTest::dataPath(QStringLiteral("alpha-64x64.heic"));
        browser.addFiles({first});
        QSemaphore reported;
        connect(browser.task(0), &IQIconReadThread::readFinished, this,
                [&reported]() { reported.release(); }, Qt::DirectConnection);
        // The thread that reads the first file goes on to this one, so the second file waits.
        browser.hold(&afterFirst);
        last.release();
        QVERIFY(reported.tryAcquire(1, LumoraTest::Patience));
        browser.addFiles({second});

        browser.select({0});
        browser.removeSelected();
        QCOMPARE(browser.list->count(), 1);
        QListWidgetItem *item = browser.list->item(0);
        QCOMPARE(item->text(), QStringLiteral("alpha-64x64.heic"));
        QCoreApplication::processEvents();
        QTest::qWait(20);
        QVERIFY(item->toolTip().isEmpty());
        QVERIFY(item->icon().isNull());

        others.release(browser.maxThreads());
        afterFirst.release();
        QTRY_VERIFY_WITH_TIMEOUT(!item->toolTip().isEmpty(), LumoraTest::Patience);
        QCOMPARE(item->toolTip(), expectedTip(QStringLiteral("alpha-64x64.heic"), QSize(64, 64)));
        QVERIFY(browser.idle());
    }

    // A screen of twenty thousand photos takes them, their thumbnails and their removal in well
    // under a second: neither a new path, a report nor a removed tile goes through every tile.
    void manyTilesStayQuick()
    {
        constexpr int count = 20000;
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << QStringLiteral("/photos/IMG_%1.heic").arg(i);
        Browser browser;
        browser.blockPool();
        const auto release = qScopeGuard([&browser] { browser.release(); });
        QElapsedTimer clock;
        clock.start();
        browser.addFiles(paths);
        browser.addFiles(paths.mid(count / 2));
        const qint64 adding = clock.elapsed();
        QCOMPARE(browser.list->count(), count);

        std::vector<quint64> serials;
        for (int row = 0; row < count; ++row)
            serials.push_back(browser.task(row)->serial());
        QPixmap pixmap(8, 8);
        pixmap.fill(Qt::red);
        const QIcon icon(pixmap);
        clock.restart();
        for (int row = count - 1; row >= 0; --row)
            browser.onIconReadFinished(serials[size_t(row)], icon, QSize(row, 1));
        const qint64 reporting = clock.elapsed();
        QCOMPARE(browser.list->item(count - 1)->toolTip(),
                 QStringLiteral("IMG_%1.heic\r\n%1 x 1").arg(count - 1));

        // Every other tile, then all that are left, go.
        {
            // Selection ranges hold persistent indexes: they are gone before the tiles go.
            QItemSelection everyOther;
            for (int row = 0; row < count; row += 2) {
                const QModelIndex index = browser.list->model()->index(row, 0);
                everyOther.select(index, index);
            }
            browser.list->selectionModel()->select(everyOther, QItemSelectionModel::ClearAndSelect);
        }
        clock.restart();
        browser.removeSelected();
        browser.list->selectAll();
        browser.removeSelected();
        const qint64 removing = clock.elapsed();
        QCOMPARE(browser.list->count(), 0);
        QCOMPARE(browser.paths(), QStringList());
        browser.addFiles(paths.mid(0, 2));
        QCOMPARE(browser.paths(), paths.mid(0, 2));

        QVERIFY2(adding < LumoraTest::Patience / 3 && reporting < LumoraTest::Patience / 3
                     && removing < LumoraTest::Patience / 3,
                 qPrintable(QStringLiteral("adding %1 ms, reports %2 ms, removing %3 ms")
                                .arg(adding)
                                .arg(reporting)
                                .arg(removing)));
    }

    // A % in a file name is part of the name, not a place for the size.
    void toolTipKeepsPercentSigns()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("a%2b%1.heic"));
        QVERIFY(QFile::copy(LumoraTest::dataPath(QStringLiteral("still-101x61.heic")), path));
        Browser browser;
        browser.addFiles({path});
        QListWidgetItem *item = browser.list->item(0);
        QTRY_VERIFY_WITH_TIMEOUT(!item->toolTip().isEmpty(), LumoraTest::Patience);
        QCOMPARE(item->toolTip(), QStringLiteral("a%2b%1.heic\r\n101 x 61"));
        QVERIFY(browser.idle());
    }

    // A name that looks like markup is shown as it stands, not as a heading.
    void toolTipShowsMarkupAsText()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("<h1>day &lt;2.heic"));
        QVERIFY(QFile::copy(LumoraTest::dataPath(QStringLiteral("still-101x61.heic")), path));
        Browser browser;
        browser.addFiles({path});
        QListWidgetItem *item = browser.list->item(0);
        QTRY_VERIFY_WITH_TIMEOUT(!item->toolTip().isEmpty(), LumoraTest::Patience);
        QCOMPARE(LumoraTest::shownText(item->toolTip()), QStringLiteral("<h1>day &lt;2.heic\n101 x 61"));
        QVERIFY(browser.idle());
    }

    void removeSelectedUpdatesThePathList()
    {
        Browser browser;
        browser.blockPool();
        const QStringList paths = {QStringLiteral("/p/IMG.heic"), QStringLiteral("/p/img.heic"),
                                   QStringLiteral("/p/x.heic")};
        browser.addFiles(paths);
        browser.select({1});
        QCOMPARE(browser.selectedFiles(), QStringList{QStringLiteral("/p/img.heic")});
        browser.removeSelected();
        QCOMPARE(browser.paths(), (QStringList{QStringLiteral("/p/IMG.heic"),
                                              QStringLiteral("/p/x.heic")}));
        QCOMPARE(browser.list->item(0)->text(), QStringLiteral("IMG.heic"));
        QVERIFY(browser.selectedFiles().isEmpty());
        // A removed path can be added again.
        browser.addFiles({QStringLiteral("/p/img.heic")});
        QCOMPARE(browser.list->count(), 3);
        browser.release();
        QVERIFY(browser.idle());
    }

    // A removed tile takes its file along: the file may come back by any of its paths.
    void removedFileComesBackByAnotherPath()
    {
        const QString a = LumoraTest::dataPath(QStringLiteral("still-101x61.heic"));
        const QString other = QFileInfo(a).path() + QStringLiteral("/./") + QFileInfo(a).fileName();
        Browser browser;
        browser.addFiles({a});
        browser.select({0});
        browser.removeSelected();
        QVERIFY(browser.addFiles({other}));
        QCOMPARE(browser.paths(), QStringList{other});
        QVERIFY(browser.idle());
    }

    // A listed path whose file has gone no longer holds that file (nor, once the number is
    // given to a new file, that one): the file by its new path gets a tile.
    void movedFileGetsATileByItsNewPath()
    {
        QTemporaryDir folder;
        const QString before = folder.filePath(QStringLiteral("before.heic"));
        const QString after = folder.filePath(QStringLiteral("after.heic"));
        QVERIFY(QFile::copy(LumoraTest::dataPath(QStringLiteral("still-101x61.heic")), before));
        Browser browser;
        browser.addFiles({before});
        QVERIFY(QFile::rename(before, after));
        browser.addFiles({after});
        QCOMPARE(browser.paths(), (QStringList{before, after}));
        QVERIFY(browser.idle());
    }

    void selectedFilesFollowTheSelection()
    {
        Browser browser;
        browser.blockPool();
        QVERIFY(browser.selectedFiles().isEmpty());
        browser.addFiles({QStringLiteral("/a.heic"), QStringLiteral("/b.heic"),
                          QStringLiteral("/c.heic")});
        QVERIFY(browser.selectedFiles().isEmpty());
        browser.select({0, 2});
        QStringList selected = browser.selectedFiles();
        selected.sort();
        QCOMPARE(selected, (QStringList{QStringLiteral("/a.heic"), QStringLiteral("/c.heic")}));
        browser.release();
        QVERIFY(browser.idle());
    }

    // Closing stops every task and deletes it; none outlives the frame.
    void destroyingTheFrameEndsAllTasks()
    {
        QList<QPointer<IQIconReadThread>> tasks;
        {
            Browser browser;
            QStringList paths;
            for (int i = 0; i < 20; ++i)
                paths << LumoraTest::dataPath(i % 2 ? QStringLiteral("still-101x61.heic")
                                                    : QStringLiteral("alpha-64x64.heic"))
                             + QStringLiteral("?%1").arg(i);
            // Real files for some tiles, missing ones for others: both end.
            paths << LumoraTest::dataPath(QStringLiteral("still-101x61.heic"));
            browser.addFiles(paths);
            for (int row = 0; row < browser.list->count(); ++row)
                tasks << browser.task(row);
            browser.select({0, 1});
            browser.removeSelected();
        }
        for (const auto &task : tasks)
            QVERIFY(task.isNull());
        // Results queued before the frame went are not delivered anywhere.
        QTest::qWait(20);
    }
};

LUMORA_TEST(BatchBrowserTest)
#include "tst_batchbrowser.moc"
