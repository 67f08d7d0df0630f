#include "support/testregistry.h"

#include "common/iqsettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

namespace {

QString picturesFallback()
{
    const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QDir::currentPath() : pictures.last();
}

} // namespace

class IQSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void defaultsWithoutFile();
    void unreadableNumbersReadAsZero();
    void vanishedFolderFallsBack();
    void settersWriteThrough_data();
    void settersWriteThrough();
    void processStoreLivesInAppData();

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

LUMORA_TEST(IQSettingsTest)
#include "tst_iqsettings.moc"
