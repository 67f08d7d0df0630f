#include "common/iqsettings.h"

#include "common/fileutils.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>

namespace {
Q_LOGGING_CATEGORY(lcSettings, "lumora.settings", QtInfoMsg)

const QString keyLastOpenDir = QStringLiteral("/app/lastOpenDir");
const QString keyLastSaveDir = QStringLiteral("/app/lastSaveDir");
const QString keyShowGuide = QStringLiteral("/app/showGuide");
const QString keyBatchQuality = QStringLiteral("/batch/quality");
const QString keyBatchWebpQuality = QStringLiteral("/batch/webpquality");
const QString keyBatchOverwrite = QStringLiteral("/batch/overwrite");
const QString keyBatchCombineAsGif = QStringLiteral("/batch/combineAsGif");
const QString keyLastBatchDir = QStringLiteral("/batch/lastBatchDir");

// Keys as QSettings spells them: "/app/showGuide" and "app/showGuide" are one key.
QString sessionKey(const QString &key)
{
    int start = 0;
    while (start < key.size() && key.at(start) == QLatin1Char('/'))
        ++start;
    return key.mid(start);
}
} // namespace

IQSettings *IQSettings::instance()
{
    static IQSettings *store = new IQSettings(defaultFileName());
    return store;
}

IQSettings::IQSettings(const QString &fileName)
    : path(fileName)
{
    if (!storable(path)) {
        qCWarning(lcSettings).noquote()
            << "Settings:" << path
            << "is not a regular file; settings are kept for this session only";
        return;
    }
    openFile();
}

void IQSettings::openFile()
{
    settings.reset(new QSettings(path, QSettings::IniFormat));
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
    return path;
}

bool IQSettings::storable(const QString &fileName)
{
    // QSettings opens whatever has the name, and on saving renames a new file over it: a pipe
    // would hold the program up for good (at start, when the file is read), a device could feed
    // it without end, and a pipe or socket would be replaced by a file. Its lock file beside it
    // is opened for reading too when it exists.
    for (const QString &name : {fileName, fileName + QLatin1String(".lock")}) {
        if (QFileInfo::exists(name) && !isRegularFile(name))
            return false;
    }
    return true;
}

QVariant IQSettings::value(const QString &key, const QVariant &defaultValue) const
{
    if (!settings)
        return session.value(sessionKey(key), defaultValue);
    return settings->value(key, defaultValue);
}

QString IQSettings::folderOrFallback(const QString &key) const
{
    const QString dir = value(key).toString();
    // The folder dialogs give absolute paths. A relative one (a hand-edited file) would name a
    // folder below wherever the program happened to be started, and a batch would write there.
    if (!dir.isEmpty() && QDir::isAbsolutePath(dir) && QDir(dir).exists())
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
    return value(key, QString::number(defaultValue)).toString().toInt();
}

void IQSettings::setText(const QString &key, const QString &text)
{
    // Something else may have taken the file's name since it was read: the values read so far
    // stay for the session, and nothing is written there.
    if (settings && !storable(path)) {
        qCWarning(lcSettings).noquote()
            << "Settings:" << path
            << "is no longer a regular file; settings are kept for this session only";
        const QStringList keys = settings->allKeys();
        for (const QString &known : keys)
            session.insert(sessionKey(known), settings->value(known));
        // Nothing is pending since the last sync: the store goes without touching the file.
        settings.reset();
    }
    if (!settings) {
        session.insert(sessionKey(key), text);
        qCDebug(lcSettings).noquote() << "Settings: not saved:" << key;
        return;
    }
    // QSettings keeps the first error it met for good: after a save that failed, a new one over
    // the file as it is now is given only what could not be saved, and tells how this save went.
    // Every other value is the file's: it may have been changed by hand since, or by another
    // instance, and what this store read before must not be written back over that.
    if (!unsaved.isEmpty()) {
        openFile();
        for (auto it = unsaved.cbegin(); it != unsaved.cend(); ++it)
            settings->setValue(it.key(), it.value());
    }
    settings->setValue(key, text);
    settings->sync();
    // A file that read with a fault (a section without its closing bracket) leaves a FormatError
    // behind which hides how the save went; the save wrote the file anew. A new QSettings tells:
    // it reads the file as written, and tries again whatever is still pending.
    if (settings->status() == QSettings::FormatError)
        openFile();
    if (settings->status() == QSettings::NoError) {
        unsaved.clear();
        return;
    }
    unsaved.insert(sessionKey(key), text);
    qCWarning(lcSettings).noquote() << "Settings: cannot save" << key << "to" << path;
}

QString IQSettings::lastOpenDir() const { return folderOrFallback(keyLastOpenDir); }
void IQSettings::setLastOpenDir(const QString &dir) { setText(keyLastOpenDir, dir); }

QString IQSettings::lastSaveDir() const { return value(keyLastSaveDir).toString(); }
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
