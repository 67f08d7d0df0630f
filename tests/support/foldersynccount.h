#pragma once

#include "common/fileutils.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStringList>

// Records every folder sync while it lives, through syncFolder()'s test hook. With an errno,
// each sync fails with it instead of being made.
class FolderSyncCount
{
public:
    explicit FolderSyncCount(int failWith = 0)
    {
        const QMutexLocker locker(&mutex);
        synced.clear();
        error = failWith;
        setFolderSyncHook(record);
    }
    ~FolderSyncCount()
    {
        setFolderSyncHook(nullptr);
        const QMutexLocker locker(&mutex);
        synced.clear();
    }
    FolderSyncCount(const FolderSyncCount &) = delete;
    FolderSyncCount &operator=(const FolderSyncCount &) = delete;

    // The folders synced so far, in order, as canonical paths (a folder synced twice is there
    // twice).
    QStringList folders() const
    {
        const QMutexLocker locker(&mutex);
        QStringList paths;
        for (const QByteArray &folder : synced)
            paths << QDir(QFile::decodeName(folder)).canonicalPath();
        return paths;
    }
    int count() const
    {
        const QMutexLocker locker(&mutex);
        return synced.size();
    }

private:
    static int record(const QByteArray &folder)
    {
        const QMutexLocker locker(&mutex);
        synced << folder;
        return error;
    }
    static inline QMutex mutex;
    static inline QList<QByteArray> synced;
    static inline int error = 0;
};
