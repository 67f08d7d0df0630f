#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// Output files are never written in place: the bytes go to a temporary file beside the target,
// which takes the target's name only once it is complete. A failed or interrupted write leaves
// nothing under the target's name, and a file that was there is only ever replaced by a
// complete one. The target's name is replaced as a directory entry: a symbolic link there is
// replaced itself, its target is never written.
//
// Where the file system offers unnamed files (Linux's O_TMPFILE), the temporary file has no name
// at all until it is complete, so a process that is killed leaves nothing behind; elsewhere it
// is a hidden file ending in ".part".
namespace OutputFile {

// An output folder held open. Temporary files made in it are named, renamed and removed through
// it, wherever the folder is moved meanwhile, and any number of them share its one descriptor.
class Folder
{
public:
    // Null when path is not a folder that can be opened.
    static std::shared_ptr<const Folder> open(const QByteArray &path);
    ~Folder();
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    int descriptor() const { return fd; }
    const QByteArray &path() const { return folderPath; }

private:
    Folder(int fd, const QByteArray &path) : fd(fd), folderPath(path) {}
    int fd;
    QByteArray folderPath;
};

// A temporary file in the output folder, removed when it goes unless it was published.
class Temporary
{
public:
    Temporary() = default;
    ~Temporary();
    Temporary(Temporary &&other) noexcept;
    Temporary &operator=(Temporary &&other) noexcept;
    Temporary(const Temporary &) = delete;
    Temporary &operator=(const Temporary &) = delete;

    // A new empty file in folder, with the permissions a new file gets; null when none can be
    // made.
    static Temporary create(const QByteArray &folder);
    // The same in a folder held open, which the file keeps for as long as it lasts.
    static Temporary create(const std::shared_ptr<const Folder> &folder);

    bool isNull() const { return fd < 0 && path.isEmpty(); }
    // Without a name in the folder (until it is published).
    bool isUnnamed() const { return fd >= 0 && path.isEmpty(); }
    // The open file; -1 once a named file has been closed.
    int descriptor() const { return fd; }
    // The hidden name of a named temporary file; empty for an unnamed one.
    QByteArray namedPath() const { return path; }
    // Closes a named file, which keeps its name; an unnamed one stays open, as it would be
    // lost otherwise. False when closing reported an error.
    bool closeNamed();
    // Gives a complete file a hidden name in its folder (an unnamed one is linked there) and
    // closes it, so that it holds no descriptor of its own while it waits to be published; only
    // its folder stays open, shared with the other files made in it. False, and the file is
    // gone, when it cannot be named or closed.
    bool park();
    // Removes the file; the object is null afterwards.
    void discard();

private:
    friend bool publishUnlessTaken(Temporary &temporary, const QByteArray &path, bool replace,
                                   bool *taken);
    friend Temporary writeTemporary(const QString &folder, const QByteArray &bytes);
    friend Temporary writeParked(const std::shared_ptr<const Folder> &folder, const QByteArray &bytes);
    // Writes bytes into the new file and puts them on the disk; null when anything failed.
    static Temporary filled(Temporary temporary, const QByteArray &bytes);
    int fd = -1;
    // The folder, held open while the file has a name in it (and for as long as the file lasts
    // when it was made in a folder held open).
    std::shared_ptr<const Folder> dir;
    QByteArray folder;
    QByteArray name; // the hidden name in the folder; empty for an unnamed file
    QByteArray path;
    bool synced = false; // every byte is on the disk already
};

// A file's new name is put on the disk with its folder (syncFolder()) once it is published, so
// that a power cut right after the program reported it written loses neither its bytes nor its
// name. Each publishing call below does that itself, unless a FolderSyncs lives on the calling
// thread: then the folders wait for it, each to be synced once however many files it received
// (a folder's sync commits the file system's journal, a few milliseconds each). A publishing
// call fails when the folder's sync meets an I/O error; the file has its name then, but it may
// not survive a power cut.
class FolderSyncs
{
public:
    FolderSyncs();
    // Syncs what is still waiting.
    ~FolderSyncs();
    FolderSyncs(const FolderSyncs &) = delete;
    FolderSyncs &operator=(const FolderSyncs &) = delete;

    // Syncs every folder published into on this thread since the last call, once each; the
    // folders whose sync met an I/O error.
    QList<QByteArray> finish();
    // Keeps a folder (a native path) for finish(); the publishing calls do this themselves.
    void add(const QByteArray &folder);

private:
    QList<QByteArray> folders;
    FolderSyncs *outer;
};

// Writes bytes into a new temporary file in folder and puts them on the disk; null when
// anything failed (nothing is left behind then).
Temporary writeTemporary(const QString &folder, const QByteArray &bytes);
// writeTemporary() in a folder held open, and then park(): for outputs that wait in numbers
// (every image of a multi-image source), which then hold the folder's one descriptor between
// them however many they are.
Temporary writeParked(const std::shared_ptr<const Folder> &folder, const QByteArray &bytes);

// Gives the complete temporary file the name path. With replace, whatever is at path is
// replaced (a regular file there passes on its read, write and execute permissions, never a
// set-user-ID, set-group-ID or sticky bit); without it the call fails when
// anything (a dangling link too) is there. The temporary file is gone afterwards in every case.
bool publish(Temporary &&temporary, const QString &path, bool replace);
// The same on a native 8-bit path.
bool publishNative(Temporary &&temporary, const QByteArray &path, bool replace);
// publish(), except when the name turns out to be taken (anything there without replace; a
// folder, pipe, socket or device with it): then *taken is set and the temporary file stays,
// complete, to be published under another name. It is gone after every other outcome.
bool publishUnlessTaken(Temporary &temporary, const QString &path, bool replace, bool *taken);
bool publishUnlessTaken(Temporary &temporary, const QByteArray &path, bool replace, bool *taken);

// writeTemporary() in the target's folder, then publish().
bool write(const QString &path, const QByteArray &bytes, bool replace);

// Anything at path, a dangling symbolic link included.
bool exists(const QString &path);
// Nothing at path, or a file or a symbolic link: what publish() with replace gives way over. A
// folder, pipe, socket or device is never replaced.
bool replaceable(const QString &path);

// The publishing step on named files: renames temporaryPath to path as publish() does, and
// removes temporaryPath in every case.
bool publishNative(const QByteArray &temporaryPath, const QByteArray &path, bool replace);
// The folder part of a native path: "." for a bare name, "/" for a name at the root.
QByteArray folderOfNative(const QByteArray &path);

// For tests: false makes every temporary file a named one, as on a file system without
// unnamed files. True (the default) uses unnamed files where the folder allows them.
void setUnnamedFilesAllowed(bool allowed);

} // namespace OutputFile
