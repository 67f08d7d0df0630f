#include "convert/outputfile.h"

#include "common/fileutils.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace OutputFile {

namespace {

std::atomic<bool> unnamedAllowed{true};

// The folder syncs waiting on this thread, if any.
thread_local FolderSyncs *waitingSyncs = nullptr;

QByteArray hiddenName()
{
    return ".lumora-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".part";
}

// Opens a new named temporary file in the folder open as dir; -1 when none can be made.
int openNamed(int dir, QByteArray *name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = hiddenName();
        // O_EXCL never follows a link; the mode gives the permissions a new file gets.
        const int fd = ::openat(dir, candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *name = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// An unnamed file is given a name through its entry in /proc/self/fd; without /proc it could
// never be linked (linking the descriptor itself needs a privilege), so none is made then.
bool canLinkUnnamed()
{
    static const bool procMounted = ::access("/proc/self/fd", X_OK) == 0;
    return procMounted;
}

// Opens an unnamed file in the folder open as dir; -1 when the file system or the kernel has
// none.
int openUnnamed(int dir)
{
#ifdef O_TMPFILE
    if (!unnamedAllowed.load() || !canLinkUnnamed())
        return -1;
    // Not O_EXCL: the file is linked into the folder once it is complete.
    return ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
#else
    Q_UNUSED(dir);
    return -1;
#endif
}

// Gives an unnamed file a hidden name in the folder open as dir; empty when it cannot be
// linked.
QByteArray linkUnnamed(int fd, int dir)
{
    const QByteArray source = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = hiddenName();
        if (::linkat(AT_FDCWD, source.constData(), dir, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return name;
        if (errno == EEXIST)
            continue;
        // Where /proc does not lead to the file, the descriptor itself, where permitted.
        if (::linkat(fd, "", dir, name.constData(), AT_EMPTY_PATH) == 0)
            return name;
        if (errno != EEXIST)
            return QByteArray();
    }
    return QByteArray();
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

void setUnnamedFilesAllowed(bool allowed)
{
    unnamedAllowed = allowed;
}

std::shared_ptr<const Folder> Folder::open(const QByteArray &path)
{
    // A descriptor that names are resolved in, nothing more.
    const int fd = ::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::shared_ptr<const Folder>(new Folder(fd, path));
}

Folder::~Folder()
{
    ::close(fd);
}

Temporary::~Temporary()
{
    discard();
}

Temporary::Temporary(Temporary &&other) noexcept
    : fd(std::exchange(other.fd, -1))
    , dir(std::move(other.dir))
    , folder(std::move(other.folder))
    , name(std::move(other.name))
    , path(std::move(other.path))
    , synced(std::exchange(other.synced, false))
{
    other.name.clear();
    other.path.clear();
}

Temporary &Temporary::operator=(Temporary &&other) noexcept
{
    if (this != &other) {
        discard();
        fd = std::exchange(other.fd, -1);
        dir = std::move(other.dir);
        folder = std::move(other.folder);
        name = std::move(other.name);
        path = std::move(other.path);
        synced = std::exchange(other.synced, false);
        other.name.clear();
        other.path.clear();
    }
    return *this;
}

Temporary Temporary::create(const QByteArray &folder)
{
    Temporary temporary = create(Folder::open(folder));
    // Nothing to remove until it has a name; the folder is opened again for that.
    if (temporary.isUnnamed())
        temporary.dir.reset();
    return temporary;
}

Temporary Temporary::create(const std::shared_ptr<const Folder> &folder)
{
    if (!folder)
        return Temporary();
    Temporary temporary;
    temporary.folder = folder->path();
    temporary.dir = folder;
    temporary.fd = openUnnamed(folder->descriptor());
    if (temporary.fd >= 0)
        return temporary;
    // A named file is renamed and removed through the folder held open, wherever that folder
    // is moved meanwhile: a folder renamed while the file waits keeps no stray file.
    temporary.fd = openNamed(folder->descriptor(), &temporary.name);
    if (temporary.fd < 0)
        return Temporary();
    temporary.path = temporary.folder + '/' + temporary.name;
    return temporary;
}

namespace {

// Gives an unnamed temporary file a hidden name in its folder, opened again when it is not held;
// false when it cannot be linked.
bool nameUnnamed(int fd, const QByteArray &folder, std::shared_ptr<const Folder> *dir,
                 QByteArray *name, QByteArray *path)
{
    if (!*dir)
        *dir = Folder::open(folder);
    if (*dir)
        *name = linkUnnamed(fd, (*dir)->descriptor());
    if (name->isEmpty())
        return false;
    *path = folder + '/' + *name;
    return true;
}

} // namespace

bool Temporary::park()
{
    if (isNull())
        return false;
    if ((isUnnamed() && !nameUnnamed(fd, folder, &dir, &name, &path)) || !closeNamed()) {
        discard();
        return false;
    }
    return true;
}

bool Temporary::closeNamed()
{
    if (path.isEmpty() || fd < 0)
        return true;
    const bool closed = ::close(fd) == 0;
    fd = -1;
    return closed;
}

void Temporary::discard()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (!name.isEmpty() && dir)
        ::unlinkat(dir->descriptor(), name.constData(), 0);
    dir.reset();
    name.clear();
    path.clear();
}

QByteArray folderOfNative(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

namespace {

// Puts the file's bytes on the disk before its name is given to it, so that a power cut right
// after the rename never leaves an empty file where a complete one (or the user's earlier one)
// should be. name is relative to the folder open as dir (or AT_FDCWD).
bool syncToDisk(int dir, const QByteArray &name)
{
    const int fd = ::openat(dir, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool synced = ::fdatasync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

enum class Renamed { Done, Taken, Failed };

// Gives the complete named file temporaryName (in the folder open as dir, or AT_FDCWD) the name
// path, and leaves it in place unless it was renamed. Taken: the name holds something that may
// not be replaced (anything, without replace).
Renamed renameInto(int dir, const QByteArray &temporaryName, const QByteArray &path, bool replace)
{
    if (replace) {
        // Only a file or a link is replaced, never a device, pipe or folder; a regular file
        // passes on who may read and write it. Set-user-ID, set-group-ID and sticky bits mean
        // nothing for a picture and are never passed on: a picture must not become a program
        // that runs with its owner's rights.
        struct stat old;
        const bool present = ::lstat(path.constData(), &old) == 0;
        if (!replaceableEntry(present, old))
            return Renamed::Taken;
        if (present && S_ISREG(old.st_mode))
            ::fchmodat(dir, temporaryName.constData(), old.st_mode & 0777, 0);
        return ::renameat(dir, temporaryName.constData(), AT_FDCWD, path.constData()) == 0
                   ? Renamed::Done
                   : Renamed::Failed;
    }
#ifdef RENAME_NOREPLACE
    if (::renameat2(dir, temporaryName.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE) == 0)
        return Renamed::Done;
    if (errno == EEXIST)
        return Renamed::Taken;
    if (errno != EINVAL && errno != ENOSYS)
        return Renamed::Failed;
#endif
    // No such rename on this file system: a hard link fails just as well when the name is
    // taken.
    if (::linkat(dir, temporaryName.constData(), AT_FDCWD, path.constData(), 0) == 0)
        return Renamed::Done;
    if (errno == EEXIST)
        return Renamed::Taken;
    // Nor hard links (FAT file systems): a plain rename while the name is still free.
    struct stat taken;
    if (::lstat(path.constData(), &taken) == 0)
        return Renamed::Taken;
    if (errno == ENOENT && ::renameat(dir, temporaryName.constData(), AT_FDCWD, path.constData()) == 0)
        return Renamed::Done;
    return Renamed::Failed;
}

// The file just renamed to path has its name on the disk, or waits for that with the other
// files of the thread's FolderSyncs. False when the folder met an I/O error.
bool settleName(const QByteArray &path);

// publishNative() on a named file; synced when its bytes are on the disk already.
bool publishNamed(const QByteArray &temporaryPath, const QByteArray &path, bool replace, bool synced)
{
    if (temporaryPath.isEmpty() || path.isEmpty())
        return false;
    if (!synced && !syncToDisk(AT_FDCWD, temporaryPath)) {
        ::unlink(temporaryPath.constData());
        return false;
    }
    const bool ok = renameInto(AT_FDCWD, temporaryPath, path, replace) == Renamed::Done;
    ::unlink(temporaryPath.constData());
    return ok && settleName(path);
}

} // namespace

FolderSyncs::FolderSyncs()
    : outer(waitingSyncs)
{
    waitingSyncs = this;
}

FolderSyncs::~FolderSyncs()
{
    finish();
    waitingSyncs = outer;
}

QList<QByteArray> FolderSyncs::finish()
{
    QList<QByteArray> failed;
    for (const QByteArray &folder : qAsConst(folders)) {
        if (!syncFolder(folder))
            failed << folder;
    }
    folders.clear();
    return failed;
}

void FolderSyncs::add(const QByteArray &folder)
{
    if (!folders.contains(folder))
        folders << folder;
}

namespace {

bool settleName(const QByteArray &path)
{
    const QByteArray folder = folderOfNative(path);
    if (FolderSyncs *syncs = waitingSyncs) {
        syncs->add(folder);
        return true;
    }
    return syncFolder(folder);
}

} // namespace

bool publishNative(const QByteArray &temporaryPath, const QByteArray &path, bool replace)
{
    return publishNamed(temporaryPath, path, replace, false);
}

Temporary writeTemporary(const QString &folder, const QByteArray &bytes)
{
    return Temporary::filled(Temporary::create(QFile::encodeName(folder)), bytes);
}

Temporary writeParked(const std::shared_ptr<const Folder> &folder, const QByteArray &bytes)
{
    Temporary temporary = Temporary::filled(Temporary::create(folder), bytes);
    if (!temporary.park())
        return Temporary();
    return temporary;
}

Temporary Temporary::filled(Temporary temporary, const QByteArray &bytes)
{
    if (temporary.isNull())
        return temporary;
    bool ok = writeAll(temporary.descriptor(), bytes.constData(), bytes.size());
    // Put on the disk by the thread that wrote it, which in a batch is one of many; publishing
    // on the thread that names the files one by one then only renames.
    ok = ok && ::fdatasync(temporary.descriptor()) == 0;
    ok = temporary.closeNamed() && ok;
    if (!ok)
        return Temporary();
    temporary.synced = true;
    return temporary;
}

bool publish(Temporary &&temporary, const QString &path, bool replace)
{
    return publishNative(std::move(temporary), QFile::encodeName(path), replace);
}

bool publishNative(Temporary &&taken, const QByteArray &path, bool replace)
{
    Temporary temporary = std::move(taken);
    bool nameTaken = false;
    return publishUnlessTaken(temporary, path, replace, &nameTaken);
}

bool publishUnlessTaken(Temporary &temporary, const QString &path, bool replace, bool *taken)
{
    return publishUnlessTaken(temporary, QFile::encodeName(path), replace, taken);
}

bool publishUnlessTaken(Temporary &temporary, const QByteArray &path, bool replace, bool *taken)
{
    *taken = false;
    if (temporary.isNull() || path.isEmpty()) {
        temporary.discard();
        return false;
    }
    // An unnamed file is linked into the folder under a hidden name only now that it is
    // complete, and renamed from there as a named one is.
    if (temporary.isUnnamed()
        && !nameUnnamed(temporary.fd, temporary.folder, &temporary.dir, &temporary.name,
                        &temporary.path)) {
        temporary.discard();
        return false;
    }
    if (!temporary.closeNamed()
        || (!temporary.synced && !syncToDisk(temporary.dir->descriptor(), temporary.name))) {
        temporary.discard();
        return false;
    }
    temporary.synced = true;
    const Renamed renamed = renameInto(temporary.dir->descriptor(), temporary.name, path, replace);
    if (renamed == Renamed::Taken) {
        // Kept, complete, under its hidden name, for another name.
        *taken = true;
        return false;
    }
    // Gone already when it was renamed; still there after a hard link or a failure.
    temporary.discard();
    return renamed == Renamed::Done && settleName(path);
}

bool write(const QString &path, const QByteArray &bytes, bool replace)
{
    const QByteArray native = QFile::encodeName(path);
    Temporary temporary = writeTemporary(QFile::decodeName(folderOfNative(native)), bytes);
    if (temporary.isNull())
        return false;
    return publish(std::move(temporary), path, replace);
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
