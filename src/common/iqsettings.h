#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// Folders, qualities and a few flags kept between runs in "IQSettings.ini" in the per-user
// application-data folder. Every setter writes through to the file at once.
//
// Only a regular file (or a symbolic link to one) of that name is read and written: a pipe,
// device, socket or folder there is never opened nor replaced. The store then starts from the
// defaults and keeps what is set for the session only, with a warning in "lumora.settings"; the
// same holds from the moment such a thing takes the file's name while the program runs.
class IQSettings
{
public:
    // The one store of the process, created on first use and never freed.
    static IQSettings *instance();

    // A store over any INI file; the process-wide one uses defaultFileName().
    explicit IQSettings(const QString &fileName);
    ~IQSettings();

    IQSettings(const IQSettings &) = delete;
    IQSettings &operator=(const IQSettings &) = delete;

    // "<application-data folder>/IQSettings.ini"; the folder is created when missing.
    static QString defaultFileName();

    // The file the store was made over, used or not.
    QString fileName() const;

    // The user's standard pictures folder, the fall-back of every remembered folder (the
    // current folder when the platform names none). It may not exist yet.
    static QString picturesFolder();
    // Creates the standard pictures folder when dir names it and it is missing; that folder
    // only, never its parents. True when dir exists afterwards.
    static bool createPicturesFolder(const QString &dir);

    // A remembered folder (open, batch) is returned when it is an absolute path to a folder
    // that exists, the pictures folder otherwise.
    QString lastOpenDir() const;
    void setLastOpenDir(const QString &dir);
    QString lastSaveDir() const;
    void setLastSaveDir(const QString &dir);
    int showGuide() const;
    void setShowGuide(int value);

    int batchQuality() const;
    void setBatchQuality(int quality);
    int batchWebpQuality() const;
    void setBatchWebpQuality(int quality);
    int batchOverwrite() const;
    void setBatchOverwrite(int value);
    int batchCombineAsGif() const;
    void setBatchCombineAsGif(int value);
    QString lastBatchDir() const;
    void setLastBatchDir(const QString &dir);

private:
    // Nothing at fileName or a regular file, and the same for its lock file beside it.
    static bool storable(const QString &fileName);
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    QString folderOrFallback(const QString &key) const;
    int intValue(const QString &key, int defaultValue) const;
    void setText(const QString &key, const QString &text);
    // A new QSettings over the file, as read now.
    void openFile();

    QString path;
    // Null when the file is not used; the values of the session are kept in session then.
    std::unique_ptr<QSettings> settings;
    // What was set since the last save that went through, when one failed: tried again with
    // the next save.
    QHash<QString, QString> unsaved;
    QHash<QString, QVariant> session;
};
