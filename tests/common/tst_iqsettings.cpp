#include "support/logcatcher.h"
#include "support/testregistry.h"

#include "common/iqsettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QString picturesFallback()
{
    const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QDir::currentPath() : pictures.last();
}

// The warnings of the settings store while it lives; they go no further, other messages go on.
struct SettingsWarnings : LogCatcher
{
    SettingsWarnings() : LogCatcher(QByteArrayLiteral("lumora.settings"), ExactCategory | Quiet, {QtWarningMsg}) {}
};

// A settings file in a folder of its own, which a test makes unwritable (a file where the folder
// was: not even root can write there) and writable again.
struct StoreFolder
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("store"));
    const QString file = folder + QLatin1String("/IQSettings.ini");

    bool make() { return root.isValid() && QDir().mkdir(folder); }
    bool block()
    {
        QFile blocker(folder);
        return QDir(folder).removeRecursively() && blocker.open(QIODevice::WriteOnly);
    }
    bool unblock() { return QFile::remove(folder) && QDir().mkdir(folder); }
};

mode_t entryType(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

} // namespace

class IQSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void defaultsWithoutFile();
    void unreadableNumbersReadAsZero();
    void vanishedFolderFallsBack();
    void relativeFolderFallsBack_data();
    void relativeFolderFallsBack();
    void settersWriteThrough_data();
    void settersWriteThrough();
    void processStoreLivesInAppData();
    void onlyARegularFileIsUsed_data();
    void onlyARegularFileIsUsed();
    void saveAfterAFailedOne();
    void saveAfterAFailedOneKeepsTheFileAsChanged();
    void saveOverAFaultyFile_data();
    void saveOverAFaultyFile();

private:
    QTemporaryDir dir;
};

void IQSettingsTest::defaultsWithoutFile()
{
    const QString file = dir.filePath(QStringLiteral("absent/IQSettings.ini"));
    IQSettings store(file);
    QCOMPARE(store.batchQuality(), 90);
    QCOMPARE(store.batchWebpQuality(), 90);
    QCOMPARE(store.batchOverwrite(), 1);
    QCOMPARE(store.batchCombineAsGif(), 1);
    QCOMPARE(store.showGuide(), 1);
    QCOMPARE(store.lastSaveDir(), QString());
    QCOMPARE(store.lastOpenDir(), picturesFallback());
    QCOMPARE(store.lastBatchDir(), picturesFallback());
    // Reading creates nothing.
    QVERIFY(!QFileInfo::exists(file));
}

void IQSettingsTest::unreadableNumbersReadAsZero()
{
    const QString file = dir.filePath(QStringLiteral("damaged.ini"));
    {
        QSettings raw(file, QSettings::IniFormat);
        raw.setValue(QStringLiteral("batch/quality"), QStringLiteral("high"));
        raw.setValue(QStringLiteral("batch/webpquality"), QString());
        raw.setValue(QStringLiteral("app/showGuide"), QStringLiteral("1x"));
    }
    IQSettings store(file);
    QCOMPARE(store.batchQuality(), 0);
    QCOMPARE(store.batchWebpQuality(), 0);
    QCOMPARE(store.showGuide(), 0);
}

void IQSettingsTest::vanishedFolderFallsBack()
{
    const QString file = dir.filePath(QStringLiteral("vanished.ini"));
    const QString folder = dir.filePath(QStringLiteral("photos"));
    QVERIFY(QDir().mkpath(folder));

    IQSettings store(file);
    store.setLastOpenDir(folder);
    store.setLastBatchDir(folder);
    QCOMPARE(store.lastOpenDir(), folder);
    QCOMPARE(store.lastBatchDir(), folder);

    QVERIFY(QDir(folder).removeRecursively());
    QCOMPARE(store.lastOpenDir(), picturesFallback());
    QCOMPARE(store.lastBatchDir(), picturesFallback());

    // The fall-back is not written back: the keys keep their old text.
    QSettings raw(file, QSettings::IniFormat);
    QCOMPARE(raw.value(QStringLiteral("app/lastOpenDir")).toString(), folder);
    QCOMPARE(raw.value(QStringLiteral("batch/lastBatchDir")).toString(), folder);
}

void IQSettingsTest::relativeFolderFallsBack_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("dot") << ".";
    QTest::newRow("name") << "photos";
    QTest::newRow("dot dot") << "../start/photos";
}

// A hand-edited file may name a folder relative to nothing in particular. Such a folder is
// taken for the output of a batch only by where the program was started: it falls back as a
// vanished one does, and the key keeps its text.
void IQSettingsTest::relativeFolderFallsBack()
{
    QFETCH(QString, stored);
    QTemporaryDir start;
    QVERIFY(QDir().mkpath(start.filePath(QStringLiteral("start/photos"))));
    const QString startFolder = start.filePath(QStringLiteral("start"));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(startFolder));
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });

    const QString file = dir.filePath(QStringLiteral("relative.ini"));
    {
        QSettings raw(file, QSettings::IniFormat);
        raw.setValue(QStringLiteral("app/lastOpenDir"), stored);
        raw.setValue(QStringLiteral("batch/lastBatchDir"), stored);
    }
    QVERIFY(QDir(stored).exists());
    IQSettings store(file);
    QCOMPARE(store.lastOpenDir(), picturesFallback());
    QCOMPARE(store.lastBatchDir(), picturesFallback());
    QCOMPARE(QSettings(file, QSettings::IniFormat).value(QStringLiteral("batch/lastBatchDir")).toString(),
             stored);
}

using Setter = std::function<void(IQSettings &)>;
using Getter = std::function<QString(IQSettings &)>;
Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(Getter)

void IQSettingsTest::settersWriteThrough_data()
{
    QTest::addColumn<Setter>("set");
    QTest::addColumn<Getter>("get");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");

    const QString folder = dir.path();
    QTest::newRow("lastOpenDir")
        << Setter([folder](IQSettings &s) { s.setLastOpenDir(folder); })
        << Getter([](IQSettings &s) { return s.lastOpenDir(); }) << "app" << "lastOpenDir" << folder;
    QTest::newRow("lastSaveDir")
        << Setter([](IQSettings &s) { s.setLastSaveDir(QStringLiteral("/no/such/folder")); })
        << Getter([](IQSettings &s) { return s.lastSaveDir(); }) << "app" << "lastSaveDir"
        << "/no/such/folder";
    QTest::newRow("showGuide") << Setter([](IQSettings &s) { s.setShowGuide(2); })
                               << Getter([](IQSettings &s) { return QString::number(s.showGuide()); })
                               << "app" << "showGuide" << "2";
    QTest::newRow("quality") << Setter([](IQSettings &s) { s.setBatchQuality(75); })
                             << Getter([](IQSettings &s) { return QString::number(s.batchQuality()); })
                             << "batch" << "quality" << "75";
    QTest::newRow("webpquality")
        << Setter([](IQSettings &s) { s.setBatchWebpQuality(-3); })
        << Getter([](IQSettings &s) { return QString::number(s.batchWebpQuality()); }) << "batch"
        << "webpquality" << "-3";
    QTest::newRow("overwrite")
        << Setter([](IQSettings &s) { s.setBatchOverwrite(0); })
        << Getter([](IQSettings &s) { return QString::number(s.batchOverwrite()); }) << "batch"
        << "overwrite" << "0";
    QTest::newRow("combineAsGif")
        << Setter([](IQSettings &s) { s.setBatchCombineAsGif(0); })
        << Getter([](IQSettings &s) { return QString::number(s.batchCombineAsGif()); }) << "batch"
        << "combineAsGif" << "0";
    QTest::newRow("lastBatchDir")
        << Setter([folder](IQSettings &s) { s.setLastBatchDir(folder); })
        << Getter([](IQSettings &s) { return s.lastBatchDir(); }) << "batch" << "lastBatchDir"
        << folder;
}

void IQSettingsTest::settersWriteThrough()
{
    QFETCH(Setter, set);
    QFETCH(Getter, get);
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QString, stored);

    const QString file = dir.filePath(QStringLiteral("write-%1.ini").arg(key));
    IQSettings store(file);
    set(store);

    // Already on disk while the store is still alive, read from the bytes of the file: a second
    // QSettings would share the process's cache and could see a value never written.
    QFile onDisk(file);
    QVERIFY(onDisk.open(QIODevice::ReadOnly));
    QString section;
    QString found;
    const QList<QByteArray> lines = onDisk.readAll().split('\n');
    for (const QByteArray &rawLine : lines) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            section = line.mid(1, line.size() - 2);
        else if (section == group && line.startsWith(key + QLatin1Char('=')))
            found = line.mid(key.size() + 1);
    }
    QCOMPARE(found, stored);

    // A second reader sees the value as text under its group.
    QSettings raw(file, QSettings::IniFormat);
    const QVariant value = raw.value(group + QLatin1Char('/') + key);
    QCOMPARE(value.userType(), int(QMetaType::QString));
    QCOMPARE(value.toString(), stored);

    // A later run reads it back through the getter.
    IQSettings nextRun(file);
    QCOMPARE(get(nextRun), stored);
}

void IQSettingsTest::processStoreLivesInAppData()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Never the real file: the test run has a home folder of its own.
    QVERIFY(folder.startsWith(QDir::homePath()));

    IQSettings *store = IQSettings::instance();
    QCOMPARE(IQSettings::instance(), store);
    QCOMPARE(store->fileName(), folder + QLatin1String("/IQSettings.ini"));
    QVERIFY(QFileInfo(folder).isDir());

    const int before = store->batchQuality();
    store->setBatchQuality(42);
    QSettings raw(folder + QLatin1String("/IQSettings.ini"), QSettings::IniFormat);
    QCOMPARE(raw.value(QStringLiteral("batch/quality")).toString(), QStringLiteral("42"));
    store->setBatchQuality(before);
}

void IQSettingsTest::onlyARegularFileIsUsed_data()
{
    QTest::addColumn<QString>("present");  // what takes the file's name
    QTest::addColumn<bool>("whileRunning"); // only after the store has read and written the file

    for (const char *present : {"pipe", "folder", "link to pipe", "pipe at the lock's name"}) {
        QTest::addRow("%s", present) << QString::fromLatin1(present) << false;
        QTest::addRow("%s, while running", present) << QString::fromLatin1(present) << true;
    }
}

// A pipe, folder or link to a pipe named like the settings file is never opened (a pipe would
// hold the program up at start) nor replaced by the file on saving: the store keeps the
// defaults, and what is set, for the session only, and says so in its log.
void IQSettingsTest::onlyARegularFileIsUsed()
{
    QFETCH(QString, present);
    QFETCH(bool, whileRunning);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("IQSettings.ini"));
    const QString pipe = present == QLatin1String("link to pipe")
                             ? folder.filePath(QStringLiteral("elsewhere"))
                         : present == QLatin1String("pipe at the lock's name")
                             ? file + QLatin1String(".lock")
                             : file;
    const auto putInPlace = [&] {
        if (pipe != file + QLatin1String(".lock"))
            QFile::remove(file);
        if (present == QLatin1String("folder"))
            return QDir().mkdir(file);
        if (::mkfifo(QFile::encodeName(pipe).constData(), 0600) != 0)
            return false;
        return present != QLatin1String("link to pipe") || QFile::link(pipe, file);
    };
    if (!whileRunning)
        QVERIFY(putInPlace());
    const QStringList entriesBefore = whileRunning ? QStringList() : QDir(folder.path()).entryList(
                                          QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

    SettingsWarnings warnings;
    std::atomic<bool> done{false};
    bool placed = true;
    QStringList entriesPlaced;
    int before = 0;
    int set = 0;
    int other = 0;
    std::thread user([&] {
        {
            IQSettings store(file);
            if (whileRunning) {
                store.setBatchQuality(75);
                store.setShowGuide(0);
                placed = putInPlace();
                entriesPlaced = QDir(folder.path()).entryList(
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            }
            before = store.batchQuality();
            store.setBatchQuality(42);
            set = store.batchQuality();
            other = store.showGuide();
        }
        done = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 2000)
        QThread::msleep(10);
    const bool blocked = !done;
    // A writer that comes and goes lets a reader blocked in the pipe's opening go on; a lock
    // that is tried again and again is only given up once the pipe is gone.
    while (!done) {
        const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        if (waited.elapsed() > 4000)
            QFile::remove(pipe);
        QThread::msleep(10);
    }
    user.join();
    QVERIFY(placed);
    QVERIFY2(!blocked, "the store was held up by the pipe");

    QCOMPARE(before, whileRunning ? 75 : 90);
    QCOMPARE(set, 42);
    QCOMPARE(other, whileRunning ? 0 : 1);

    // Still there as it was, and nothing else beside it.
    const mode_t expected = present == QLatin1String("folder")         ? S_IFDIR
                            : present == QLatin1String("link to pipe") ? S_IFLNK
                                                                       : S_IFIFO;
    QCOMPARE(entryType(present == QLatin1String("pipe at the lock's name") ? pipe : file), expected);
    QCOMPARE(entryType(pipe), present == QLatin1String("folder") ? S_IFDIR : S_IFIFO);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                            | QDir::NoDotAndDotDot),
             whileRunning ? entriesPlaced : entriesBefore);

    // What is set is lost at the end of the session: never without a word.
    const QStringList lines = warnings.texts();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(file), qPrintable(lines.first()));
}

// QSettings keeps the first error it meets for good. A save that fails is said once; once the
// file can be written again, the next save goes through without a word and takes the value
// that could not be saved along.
void IQSettingsTest::saveAfterAFailedOne()
{
    StoreFolder place;
    QVERIFY(place.make());
    const QString file = place.file;

    SettingsWarnings warnings;
    IQSettings store(file);
    store.setBatchQuality(75);
    QVERIFY(warnings.texts().isEmpty());

    QVERIFY(place.block());
    store.setBatchQuality(60);
    QCOMPARE(warnings.texts().size(), 1);
    QVERIFY2(warnings.texts().first().contains(QLatin1String("cannot save")), qPrintable(warnings.texts().first()));
    QCOMPARE(store.batchQuality(), 60);

    QVERIFY(place.unblock());
    store.setShowGuide(0);
    QCOMPARE(warnings.texts().size(), 1);
    store.setBatchOverwrite(0);
    QCOMPARE(warnings.texts().size(), 1);

    const QSettings written(file, QSettings::IniFormat);
    QCOMPARE(written.value(QStringLiteral("batch/quality")).toString(), QStringLiteral("60"));
    QCOMPARE(written.value(QStringLiteral("app/showGuide")).toString(), QStringLiteral("0"));
    QCOMPARE(written.value(QStringLiteral("batch/overwrite")).toString(), QStringLiteral("0"));
    QCOMPARE(store.batchQuality(), 60);
}

// Between a failed save and the next, the file may be changed by hand or by another instance.
// The next save takes along every value that could not be saved, two failures in a row too,
// and leaves the rest as the file has it now: nothing read before is written back over it.
void IQSettingsTest::saveAfterAFailedOneKeepsTheFileAsChanged()
{
    StoreFolder place;
    QVERIFY(place.make());
    const QString file = place.file;

    SettingsWarnings warnings;
    IQSettings store(file);
    store.setLastSaveDir(QStringLiteral("/read/before"));
    store.setBatchWebpQuality(33);
    QVERIFY(warnings.texts().isEmpty());

    QVERIFY(place.block());
    store.setBatchQuality(60);
    store.setShowGuide(7);
    QCOMPARE(warnings.texts().size(), 2);

    QVERIFY(place.unblock());
    {
        QFile byHand(file);
        QVERIFY(byHand.open(QIODevice::WriteOnly));
        QVERIFY(byHand.write("[app]\nlastSaveDir=/set/by/hand\n[batch]\ncombineAsGif=0\n") > 0);
    }
    store.setBatchOverwrite(0);
    QCOMPARE(warnings.texts().size(), 2);

    const QSettings written(file, QSettings::IniFormat);
    QCOMPARE(written.value(QStringLiteral("app/lastSaveDir")).toString(), QStringLiteral("/set/by/hand"));
    QVERIFY(!written.contains(QStringLiteral("batch/webpquality")));
    QCOMPARE(written.value(QStringLiteral("batch/combineAsGif")).toString(), QStringLiteral("0"));
    QCOMPARE(written.value(QStringLiteral("batch/quality")).toString(), QStringLiteral("60"));
    QCOMPARE(written.value(QStringLiteral("app/showGuide")).toString(), QStringLiteral("7"));
    QCOMPARE(written.value(QStringLiteral("batch/overwrite")).toString(), QStringLiteral("0"));
    QCOMPARE(store.lastSaveDir(), QStringLiteral("/set/by/hand"));
    QCOMPARE(store.batchWebpQuality(), 90);
    QCOMPARE(store.batchQuality(), 60);
}

// A file that reads with a fault (a section header without its bracket) makes QSettings report a
// format error from then on. A save writes the file anew: said only when it fails.
void IQSettingsTest::saveOverAFaultyFile_data()
{
    QTest::addColumn<bool>("writable");
    QTest::newRow("writable") << true;
    QTest::newRow("folder gone") << false;
}

void IQSettingsTest::saveOverAFaultyFile()
{
    QFETCH(bool, writable);
    StoreFolder place;
    QVERIFY(place.make());
    const QString file = place.file;
    {
        QFile faulty(file);
        QVERIFY(faulty.open(QIODevice::WriteOnly));
        QVERIFY(faulty.write("[app\nshowGuide=3\n[batch]\nquality=50\n") > 0);
    }

    SettingsWarnings warnings;
    IQSettings store(file);
    QCOMPARE(store.batchQuality(), 50);
    if (!writable) {
        QVERIFY(place.block());
    }
    store.setBatchQuality(60);
    QCOMPARE(store.batchQuality(), 60);
    if (!writable) {
        QCOMPARE(warnings.texts().size(), 1);
        QVERIFY2(warnings.texts().first().contains(QLatin1String("cannot save")), qPrintable(warnings.texts().first()));
        return;
    }
    QVERIFY2(warnings.texts().isEmpty(), qPrintable(warnings.texts().join(QLatin1Char('\n'))));
    store.setBatchWebpQuality(61);
    QVERIFY2(warnings.texts().isEmpty(), qPrintable(warnings.texts().join(QLatin1Char('\n'))));
    const QSettings written(file, QSettings::IniFormat);
    QCOMPARE(written.status(), QSettings::NoError);
    QCOMPARE(written.value(QStringLiteral("batch/quality")).toString(), QStringLiteral("60"));
    QCOMPARE(written.value(QStringLiteral("batch/webpquality")).toString(), QStringLiteral("61"));
}

LUMORA_TEST(IQSettingsTest)
#include "tst_iqsettings.moc"
