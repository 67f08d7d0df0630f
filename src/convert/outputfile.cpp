#include "convert/outputfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OutputFile {

namespace {

// Opens a new temporary file in folder; -1 when none can be made.
int openTemporary(const QByteArray &folder, QByteArray *path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name =
            folder + "/.lumora-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36)
            + ".part";
        // O_EXCL never follows a link; the mode gives the permissions a new file gets.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *path = name;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Whether what lstat() found may be replaced; present tells whether anything was there.
bool replaceableEntry(bool present, const struct stat &entry)
{
    return !present || S_ISREG(entry.st_mode) || S_ISLNK(entry.st_mode);
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

QByteArray folderOfNative(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

QByteArray createTemporaryNative(const QByteArray &folder)
{
    QByteArray path;
    const int fd = openTemporary(folder, &path);
    if (fd < 0)
        return QByteArray();
    if (::close(fd) != 0) {
        ::unlink(path.constData());
        return QByteArray();
    }
    return path;
}

void discardNative(const QByteArray &temporaryPath)
{
    if (!temporaryPath.isEmpty())
        ::unlink(temporaryPath.constData());
}

namespace {

// Puts the file's bytes on the disk before its name is given to it, so that a power cut right
// after the rename never leaves an empty file where a complete one (or the user's earlier one)
// should be.
bool syncToDisk(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool synced = ::fdatasync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

} // namespace

bool publishNative(const QByteArray &temporaryPath, const QByteArray &path, bool replace)
{
    if (temporaryPath.isEmpty() || path.isEmpty())
        return false;
    if (!syncToDisk(temporaryPath)) {
        ::unlink(temporaryPath.constData());
        return false;
    }
    bool ok;
    if (replace) {
        // Only a file or a link is replaced, never a device, pipe or folder; a regular file
        // keeps its permissions.
        struct stat old;
        const bool present = ::lstat(path.constData(), &old) == 0;
        if (present && S_ISREG(old.st_mode))
            ::chmod(temporaryPath.constData(), old.st_mode & 07777);
        ok = replaceableEntry(present, old) && ::rename(temporaryPath.constData(), path.constData()) == 0;
    } else {
#ifdef RENAME_NOREPLACE
        ok = ::renameat2(AT_FDCWD, temporaryPath.constData(), AT_FDCWD, path.constData(),
                         RENAME_NOREPLACE)
             == 0;
        if (!ok && (errno == EINVAL || errno == ENOSYS))
#endif
        {
            // No such rename on this file system: a hard link fails just as well when the name
            // is taken.
            ok = ::link(temporaryPath.constData(), path.constData()) == 0;
            // Nor hard links (FAT file systems): a plain rename while the name is still free.
            struct stat taken;
            if (!ok && errno != EEXIST && ::lstat(path.constData(), &taken) != 0 && errno == ENOENT)
                ok = ::rename(temporaryPath.constData(), path.constData()) == 0;
        }
    }
    ::unlink(temporaryPath.constData());
    return ok;
}

QString createTemporary(const QString &folder)
{
    return QFile::decodeName(createTemporaryNative(QFile::encodeName(folder)));
}

QString writeTemporary(const QString &folder, const QByteArray &bytes)
{
    QByteArray path;
    const int fd = openTemporary(QFile::encodeName(folder), &path);
    if (fd < 0)
        return QString();
    bool ok = writeAll(fd, bytes.constData(), bytes.size());
    // Put on the disk by the thread that wrote it, which in a batch is one of many; publishing
    // then finds little left to flush on the thread that names the files one by one.
    ok = ok && ::fdatasync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(path.constData());
        return QString();
    }
    return QFile::decodeName(path);
}

bool publish(const QString &temporaryPath, const QString &path, bool replace)
{
    return publishNative(QFile::encodeName(temporaryPath), QFile::encodeName(path), replace);
}

bool write(const QString &path, const QByteArray &bytes, bool replace)
{
    const QByteArray native = QFile::encodeName(path);
    const QString temporary = writeTemporary(QFile::decodeName(folderOfNative(native)), bytes);
    if (temporary.isEmpty())
        return false;
    return publish(temporary, path, replace);
}

bool exists(const QString &path)
{
    struct stat info;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool replaceable(const QString &path)
{
    struct stat info;
    const bool present = ::lstat(QFile::encodeName(path).constData(), &info) == 0;
    return replaceableEntry(present, info);
}

} // namespace OutputFile
