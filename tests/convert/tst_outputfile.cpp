#include "support/testregistry.h"

#include "convert/outputfile.h"
#include "support/foldersynccount.h"

#include "testtools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// Every entry of a folder, hidden ones included.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Unnamed temporary files where the test's folder has them, or the named ones.
struct Road
{
    explicit Road(bool unnamed) { OutputFile::setUnnamedFilesAllowed(unnamed); }
    ~Road() { OutputFile::setUnnamedFilesAllowed(true); }
};


// Puts at target what a table row names: "" nothing, "file", "folder", "dangling link" or
// "pipe".
bool putAt(const QString &target, const QString &present)
{
    if (present.isEmpty())
        return true;
    if (present == QLatin1String("file"))
        return writeFile(target, "old bytes");
    if (present == QLatin1String("folder"))
        return QDir().mkdir(target);
    if (present == QLatin1String("dangling link"))
        return QFile::link(QFileInfo(target).dir().filePath(QStringLiteral("nowhere")), target);
    if (present == QLatin1String("pipe"))
        return ::mkfifo(QFile::encodeName(target).constData(), 0600) == 0;
    return false;
}

} // namespace

// Outputs are written to a temporary file and published under their name only when complete:
// on both roads, the unnamed file of Linux and the hidden ".part" file elsewhere.
class OutputFileTest : public QObject
{
    Q_OBJECT

private slots:
    void unnamedWhereTheFolderAllows();
    void publishStep_data();
    void publishStep();
    void movedFolderKeepsNothing_data();
    void movedFolderKeepsNothing();
    void parkedFilesShareTheFolder_data();
    void parkedFilesShareTheFolder();
    void takenNameKeepsTheOutput_data();
    void takenNameKeepsTheOutput();
    void replacedFileKeepsItsPermissions_data();
    void replacedFileKeepsItsPermissions();
    void killedWriterLeavesNothing();
    void newNamesReachTheDisk_data();
    void newNamesReachTheDisk();
    void folderSyncsWaitForTheLast_data();
    void folderSyncsWaitForTheLast();
};

void OutputFileTest::unnamedWhereTheFolderAllows()
{
    QTemporaryDir dir;
    OutputFile::Temporary temporary = OutputFile::writeTemporary(dir.path(), "bytes");
    QVERIFY(!temporary.isNull());
    if (!temporary.isUnnamed())
        QSKIP("this file system has no unnamed files");
    // Nothing in the folder shows it until it is published.
    QCOMPARE(entries(dir.path()), QStringList());
    QVERIFY(OutputFile::publish(std::move(temporary), dir.filePath(QStringLiteral("a.jpg")), false));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("a.jpg")});
    QCOMPARE(contents(dir.filePath(QStringLiteral("a.jpg"))), QByteArray("bytes"));

    // The test seam gives the named road.
    Road named(false);
    OutputFile::Temporary hidden = OutputFile::writeTemporary(dir.path(), "more");
    QVERIFY(!hidden.isUnnamed());
    QVERIFY(QFileInfo(QFile::decodeName(hidden.namedPath())).fileName().startsWith(QLatin1String(".lumora-")));
    QCOMPARE(entries(dir.path()).size(), 2);
    hidden.discard();
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("a.jpg")});
}

void OutputFileTest::publishStep_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<QString>("present"); // what is at the name before: "", "file", "folder", "dangling link"
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("published");

    for (bool unnamed : {true, false}) {
        const char *road = unnamed ? "unnamed" : "named";
        QTest::addRow("%s: name free", road) << unnamed << QString() << false << true;
        QTest::addRow("%s: name free, replace", road) << unnamed << QString() << true << true;
        QTest::addRow("%s: file present", road) << unnamed << QStringLiteral("file") << false << false;
        QTest::addRow("%s: file present, replace", road) << unnamed << QStringLiteral("file") << true << true;
        QTest::addRow("%s: folder present", road) << unnamed << QStringLiteral("folder") << false << false;
        QTest::addRow("%s: folder present, replace", road) << unnamed << QStringLiteral("folder") << true << false;
        QTest::addRow("%s: dangling link present", road)
            << unnamed << QStringLiteral("dangling link") << false << false;
    }
}

// The name is given only when it is free or replacing is asked for, and then only over a file
// or a link; the temporary file is gone afterwards whatever happened.
void OutputFileTest::publishStep()
{
    QFETCH(bool, unnamed);
    QFETCH(QString, present);
    QFETCH(bool, replace);
    QFETCH(bool, published);

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("photo.jpg"));
    QVERIFY(putAt(target, present));

    Road road(unnamed);
    OutputFile::Temporary temporary = OutputFile::writeTemporary(dir.path(), "new bytes");
    QVERIFY(!temporary.isNull());
    QCOMPARE(OutputFile::publish(std::move(temporary), target, replace), published);
    QVERIFY(temporary.isNull());

    // Only the name is left in the folder: no temporary file beside it.
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("photo.jpg")});
    const QFileInfo info(target);
    if (published) {
        QVERIFY(info.isFile() && !info.isSymLink());
        QCOMPARE(contents(target), QByteArray("new bytes"));
    } else if (present == QLatin1String("file")) {
        QCOMPARE(contents(target), QByteArray("old bytes"));
    } else if (present == QLatin1String("folder")) {
        QVERIFY(info.isDir());
    } else {
        QVERIFY(info.isSymLink());
    }
}

void OutputFileTest::movedFolderKeepsNothing_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<bool>("parked");
    QTest::newRow("unnamed") << true << false;
    QTest::newRow("named") << false << false;
    QTest::newRow("unnamed, parked") << true << true;
    QTest::newRow("named, parked") << false << true;
}

// The folder is renamed between the write and the publishing: the output cannot take its name,
// and no temporary file is left in the folder under its new name.
void OutputFileTest::movedFolderKeepsNothing()
{
    QFETCH(bool, unnamed);
    QFETCH(bool, parked);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("out"));
    const QString moved = dir.filePath(QStringLiteral("moved"));
    QVERIFY(QDir().mkdir(folder));

    Road road(unnamed);
    auto write = [parked](const QString &folder, const QByteArray &bytes) {
        return parked ? OutputFile::writeParked(OutputFile::Folder::open(QFile::encodeName(folder)), bytes)
                      : OutputFile::writeTemporary(folder, bytes);
    };
    OutputFile::Temporary temporary = write(folder, "new bytes");
    QVERIFY(!temporary.isNull());
    QVERIFY(QDir().rename(folder, moved));
    QVERIFY(!OutputFile::publish(std::move(temporary), folder + QStringLiteral("/photo.jpg"), false));
    QCOMPARE(entries(moved), QStringList());
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("moved")});

    // Given up before it was published.
    OutputFile::Temporary dropped = write(moved, "dropped bytes");
    QVERIFY(!dropped.isNull());
    QVERIFY(QDir().rename(moved, folder));
    dropped.discard();
    QCOMPARE(entries(folder), QStringList());
}

void OutputFileTest::parkedFilesShareTheFolder_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::newRow("unnamed") << true;
    QTest::newRow("named") << false;
}

// Complete files that wait to be published in numbers hold one descriptor between them, their
// folder's, under hidden names; each is published whole, or removed when given up.
void OutputFileTest::parkedFilesShareTheFolder()
{
    QFETCH(bool, unnamed);
    QTemporaryDir dir;
    Road road(unnamed);
    const int before = TestTools::settledDescriptors();
    {
        const auto folder = OutputFile::Folder::open(QFile::encodeName(dir.path()));
        QVERIFY(folder);
        std::vector<OutputFile::Temporary> waiting;
        for (int i = 0; i < 50; ++i) {
            waiting.push_back(OutputFile::writeParked(folder, QByteArray::number(i)));
            QVERIFY(!waiting.back().isNull());
            QVERIFY(!waiting.back().isUnnamed());
        }
        QCOMPARE(TestTools::openDescriptors(), before + 1);
        const QStringList hidden = entries(dir.path());
        QCOMPARE(hidden.size(), 50);
        for (const QString &name : hidden)
            QVERIFY2(name.startsWith(QLatin1String(".lumora-")) && name.endsWith(QLatin1String(".part")),
                     qPrintable(name));

        for (int i = 0; i < 40; ++i)
            QVERIFY(OutputFile::publish(std::move(waiting[size_t(i)]),
                                        dir.filePath(QStringLiteral("photo_%1.jpg").arg(i)), false));
        waiting.clear(); // the last ten are given up
    }
    QCOMPARE(TestTools::openDescriptors(), before);
    const QStringList left = entries(dir.path());
    QCOMPARE(left.size(), 40);
    for (int i = 0; i < 40; ++i)
        QCOMPARE(contents(dir.filePath(QStringLiteral("photo_%1.jpg").arg(i))), QByteArray::number(i));
}

void OutputFileTest::takenNameKeepsTheOutput_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<QString>("present"); // "file", "folder", "dangling link", "pipe"
    QTest::addColumn<bool>("replace");

    for (bool unnamed : {true, false}) {
        const char *road = unnamed ? "unnamed" : "named";
        QTest::addRow("%s: file present", road) << unnamed << QStringLiteral("file") << false;
        QTest::addRow("%s: dangling link present", road)
            << unnamed << QStringLiteral("dangling link") << false;
        QTest::addRow("%s: folder present, replace", road) << unnamed << QStringLiteral("folder") << true;
        QTest::addRow("%s: pipe present, replace", road) << unnamed << QStringLiteral("pipe") << true;
    }
}

// A name found taken when the output is to get it leaves the output whole, to be published
// under another name; nothing of it is left once it has one.
void OutputFileTest::takenNameKeepsTheOutput()
{
    QFETCH(bool, unnamed);
    QFETCH(QString, present);
    QFETCH(bool, replace);

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("photo.jpg"));
    const QString other = dir.filePath(QStringLiteral("photo_1.jpg"));
    QVERIFY(putAt(target, present));

    Road road(unnamed);
    OutputFile::Temporary temporary = OutputFile::writeTemporary(dir.path(), "new bytes");
    QVERIFY(!temporary.isNull());
    bool taken = false;
    QVERIFY(!OutputFile::publishUnlessTaken(temporary, target, replace, &taken));
    QVERIFY(taken);
    QVERIFY(!temporary.isNull());
    if (present == QLatin1String("file"))
        QCOMPARE(contents(target), QByteArray("old bytes"));

    QVERIFY(OutputFile::publishUnlessTaken(temporary, other, replace, &taken));
    QVERIFY(!taken);
    QVERIFY(temporary.isNull());
    QCOMPARE(contents(other), QByteArray("new bytes"));
    QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("photo.jpg"), QStringLiteral("photo_1.jpg")}));

    // Any other failure ends the output: the folder is gone.
    OutputFile::Temporary lost = OutputFile::writeTemporary(dir.path(), "lost bytes");
    QVERIFY(!lost.isNull());
    QVERIFY(!OutputFile::publishUnlessTaken(lost, dir.filePath(QStringLiteral("gone/photo.jpg")),
                                            replace, &taken));
    QVERIFY(!taken);
    QVERIFY(lost.isNull());
    QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("photo.jpg"), QStringLiteral("photo_1.jpg")}));
}

void OutputFileTest::replacedFileKeepsItsPermissions_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<int>("mode");
    for (bool unnamed : {true, false}) {
        const char *road = unnamed ? "unnamed" : "named";
        QTest::addRow("%s: 0600", road) << unnamed << 0600;
        QTest::addRow("%s: 0640", road) << unnamed << 0640;
        QTest::addRow("%s: 0604", road) << unnamed << 0604;
        QTest::addRow("%s: 0644", road) << unnamed << 0644;
        QTest::addRow("%s: set-user-ID 04755", road) << unnamed << 04755;
        QTest::addRow("%s: set-group-ID 02755", road) << unnamed << 02755;
        QTest::addRow("%s: sticky 01777", road) << unnamed << 01777;
        QTest::addRow("%s: all special bits 07700", road) << unnamed << 07700;
    }
}

// A replaced output keeps the read, write and execute permissions its owner gave it, never a
// set-user-ID, set-group-ID or sticky bit; a new one gets those of any new file.
void OutputFileTest::replacedFileKeepsItsPermissions()
{
    QFETCH(bool, unnamed);
    QFETCH(int, mode);

    const mode_t mask = ::umask(022);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("photo.jpg"));
    QVERIFY(writeFile(target, "old bytes"));
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(mode)), 0);
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &before), 0);
    QCOMPARE(int(before.st_mode & 07777), mode); // the old file really has the special bits

    Road road(unnamed);
    QVERIFY(OutputFile::write(target, "new bytes", true));
    const QString fresh = dir.filePath(QStringLiteral("new.jpg"));
    QVERIFY(OutputFile::write(fresh, "new bytes", false));
    ::umask(mask);

    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), mode & 0777);
    QCOMPARE(contents(target), QByteArray("new bytes"));
    QCOMPARE(::stat(QFile::encodeName(fresh).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), 0644);
}

// A process killed while it writes an output leaves nothing in the folder: the file it was
// writing has no name yet.
void OutputFileTest::killedWriterLeavesNothing()
{
    QTemporaryDir dir;
    // Asked of the file system itself, not of the code under test.
    const int probe = ::open(QFile::encodeName(dir.path()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0)
        QSKIP("this file system has no unnamed files");
    ::close(probe);
    QProcess helper;
    helper.start(QStringLiteral(LUMORA_CONVERT_HELPER), {QStringLiteral("hold"), dir.path(), QStringLiteral("unnamed")});
    QVERIFY(helper.waitForStarted(10000));
    QVERIFY2(helper.waitForReadyRead(20000), helper.readAllStandardError().constData());
    QVERIFY(helper.readLine().startsWith("ready"));
    ::kill(pid_t(helper.processId()), SIGKILL);
    QVERIFY(helper.waitForFinished(10000));
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
    QCOMPARE(entries(dir.path()), QStringList());
}

void OutputFileTest::newNamesReachTheDisk_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<QString>("call"); // how the output is published
    QTest::addColumn<int>("error");    // what the folder's fsync() meets
    QTest::addColumn<bool>("published");

    for (bool unnamed : {true, false}) {
        const char *road = unnamed ? "unnamed" : "named";
        for (const char *call : {"write", "publish", "publishUnlessTaken", "named file"}) {
            QTest::addRow("%s: %s", road, call) << unnamed << QString::fromLatin1(call) << 0 << true;
            // The file system cannot sync a folder: no failure for that.
            QTest::addRow("%s: %s, EINVAL", road, call)
                << unnamed << QString::fromLatin1(call) << EINVAL << true;
            QTest::addRow("%s: %s, EIO", road, call)
                << unnamed << QString::fromLatin1(call) << EIO << false;
        }
    }
}

// A published output's folder is synced once, right after the rename, so that its new name
// survives a power cut; an I/O error there fails the call, a folder that cannot be synced does
// not.
void OutputFileTest::newNamesReachTheDisk()
{
    QFETCH(bool, unnamed);
    QFETCH(QString, call);
    QFETCH(int, error);
    QFETCH(bool, published);

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("photo.jpg"));
    Road road(unnamed);
    FolderSyncCount syncs(error);
    bool done = false;
    if (call == QLatin1String("write")) {
        done = OutputFile::write(target, "new bytes", true);
    } else if (call == QLatin1String("named file")) {
        const QString part = dir.filePath(QStringLiteral(".photo.part"));
        QVERIFY(writeFile(part, "new bytes"));
        done = OutputFile::publishNative(QFile::encodeName(part), QFile::encodeName(target), false);
    } else {
        OutputFile::Temporary temporary = OutputFile::writeTemporary(dir.path(), "new bytes");
        QVERIFY(!temporary.isNull());
        QCOMPARE(syncs.count(), 0); // the temporary file's name is no output's
        bool taken = false;
        done = call == QLatin1String("publish")
                   ? OutputFile::publish(std::move(temporary), target, false)
                   : OutputFile::publishUnlessTaken(temporary, target, false, &taken);
        QVERIFY(!taken);
    }
    QCOMPARE(done, published);
    QCOMPARE(syncs.folders(), QStringList{QDir(dir.path()).canonicalPath()});
    // The name was given before the folder failed: the file is there, reported as not safe.
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("photo.jpg")});
    QCOMPARE(contents(target), QByteArray("new bytes"));

    // Nothing is synced for a name that could not be given.
    OutputFile::Temporary refused = OutputFile::writeTemporary(dir.path(), "other bytes");
    QVERIFY(!OutputFile::publish(std::move(refused), target, false));
    QCOMPARE(syncs.count(), 1);
}

void OutputFileTest::folderSyncsWaitForTheLast_data()
{
    QTest::addColumn<int>("error");
    QTest::newRow("synced") << 0;
    QTest::newRow("EINVAL") << EINVAL;
    QTest::newRow("EIO") << EIO;
}

// Within a FolderSyncs, outputs that take their names one after the other leave their folders
// to it: each folder is synced once, when it finishes, however many names it received.
void OutputFileTest::folderSyncsWaitForTheLast()
{
    QFETCH(int, error);

    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first"));
    const QString second = dir.filePath(QStringLiteral("second"));
    QVERIFY(QDir().mkdir(first) && QDir().mkdir(second));
    FolderSyncCount syncs(error);
    QList<QByteArray> failed;
    {
        OutputFile::FolderSyncs folderSyncs;
        for (int i = 0; i < 3; ++i) {
            OutputFile::Temporary temporary = OutputFile::writeTemporary(first, "bytes");
            bool taken = false;
            QVERIFY(OutputFile::publishUnlessTaken(
                temporary, first + QStringLiteral("/%1.jpg").arg(i), false, &taken));
        }
        QVERIFY(OutputFile::write(second + QStringLiteral("/a.jpg"), "bytes", false));
        QVERIFY(OutputFile::write(first + QStringLiteral("/a.jpg"), "bytes", false));
        QCOMPARE(syncs.count(), 0);

        failed = folderSyncs.finish();
        const QStringList both{QDir(first).canonicalPath(), QDir(second).canonicalPath()};
        QCOMPARE(syncs.folders(), both);
        QCOMPARE(failed.size(), error == EIO ? 2 : 0);

        // Once finished, it starts again; what it still holds is synced when it goes.
        QVERIFY(OutputFile::write(second + QStringLiteral("/b.jpg"), "bytes", false));
        QCOMPARE(syncs.count(), 2);
    }
    QCOMPARE(syncs.folders().last(), QDir(second).canonicalPath());
    QCOMPARE(syncs.count(), 3);

    // Without one, each output syncs its folder itself again.
    QCOMPARE(OutputFile::write(first + QStringLiteral("/b.jpg"), "bytes", false), error != EIO);
    QCOMPARE(syncs.count(), 4);
}

LUMORA_TEST(OutputFileTest)
#include "tst_outputfile.moc"
