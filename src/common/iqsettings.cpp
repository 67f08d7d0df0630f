#include "common/iqsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
const QString keyLastOpenDir = QStringLiteral("/app/lastOpenDir");
const QString keyLastSaveDir = QStringLiteral("/app/lastSaveDir");
const QString keyShowGuide = QStringLiteral("/app/showGuide");
const QString keyBatchQuality = QStringLiteral("/batch/quality");
const QString keyBatchWebpQuality = QStringLiteral("/batch/webpquality");
const QString keyBatchOverwrite = QStringLiteral("/batch/overwrite");
const QString keyBatchCombineAsGif = QStringLiteral("/batch/combineAsGif");
const QString keyLastBatchDir = QStringLiteral("/batch/lastBatchDir");
} // namespace

IQSettings *IQSettings::instance()
{
    static IQSettings *store = new IQSettings(defaultFileName());
    return store;
}

IQSettings::IQSettings(const QString &fileName)
    : settings(new QSettings(fileName, QSettings::IniFormat))
{
    settings->setAtomicSyncRequired(true);
}

IQSettings::~IQSettings() = default;

QString IQSettings::defaultFileName()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    return folder + QLatin1String("/IQSettings.ini");
}

QString IQSettings::fileName() const
{
    return settings->fileName();
}

QString IQSettings::folderOrFallback(const QString &key) const
{
    const QString dir = settings->value(key).toString();
    if (!dir.isEmpty() && QDir(dir).exists())
        return dir;
    // The fall-back is only returned; the key keeps whatever it holds.
    return picturesFolder();
}

QString IQSettings::picturesFolder()
{
    const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty())
        return pictures.last();
    return QDir::currentPath();
}

bool IQSettings::createPicturesFolder(const QString &dir)
{
    if (dir.isEmpty())
        return false;
    if (QFileInfo::exists(dir))
        return QFileInfo(dir).isDir();
    // A fresh account has no pictures folder yet; the folder proposed for outputs is made then.
    if (QDir::cleanPath(dir) != QDir::cleanPath(picturesFolder()))
        return false;
    return QDir().mkdir(dir);
}

int IQSettings::intValue(const QString &key, int defaultValue) const
{
    return settings->value(key, QString::number(defaultValue)).toString().toInt();
}

void IQSettings::setText(const QString &key, const QString &value)
{
    settings->setValue(key, value);
    settings->sync();
}

QString IQSettings::lastOpenDir() const { return folderOrFallback(keyLastOpenDir); }
void IQSettings::setLastOpenDir(const QString &dir) { setText(keyLastOpenDir, dir); }

QString IQSettings::lastSaveDir() const { return settings->value(keyLastSaveDir).toString(); }
void IQSettings::setLastSaveDir(const QString &dir) { setText(keyLastSaveDir, dir); }

int IQSettings::showGuide() const { return intValue(keyShowGuide, 1); }
void IQSettings::setShowGuide(int value) { setText(keyShowGuide, QString::number(value)); }

int IQSettings::batchQuality() const { return intValue(keyBatchQuality, 90); }
void IQSettings::setBatchQuality(int quality) { setText(keyBatchQuality, QString::number(quality)); }

int IQSettings::batchWebpQuality() const { return intValue(keyBatchWebpQuality, 90); }
void IQSettings::setBatchWebpQuality(int quality)
{
    setText(keyBatchWebpQuality, QString::number(quality));
}

int IQSettings::batchOverwrite() const { return intValue(keyBatchOverwrite, 1); }
void IQSettings::setBatchOverwrite(int value) { setText(keyBatchOverwrite, QString::number(value)); }

int IQSettings::batchCombineAsGif() const { return intValue(keyBatchCombineAsGif, 1); }
void IQSettings::setBatchCombineAsGif(int value)
{
    setText(keyBatchCombineAsGif, QString::number(value));
}

QString IQSettings::lastBatchDir() const { return folderOrFallback(keyLastBatchDir); }
void IQSettings::setLastBatchDir(const QString &dir) { setText(keyLastBatchDir, dir); }
