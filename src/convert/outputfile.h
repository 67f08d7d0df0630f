#pragma once

#include <QByteArray>
#include <QString>

// Output files are never written in place: the bytes go to a temporary file beside the target,
// which takes the target's name only once it is complete. A failed or interrupted write leaves
// nothing under the target's name, and a file that was there is only ever replaced by a
// complete one. The target's name is replaced as a directory entry: a symbolic link there is
// replaced itself, its target is never written.
namespace OutputFile {

// Creates an empty temporary file (hidden, ending in ".part") in folder, with the permissions
// a new file gets, and returns its path; empty when it cannot be created.
QString createTemporary(const QString &folder);

// Writes bytes into a new temporary file in folder and puts them on the disk; its path, or
// empty when anything failed (nothing is left behind then).
QString writeTemporary(const QString &folder, const QByteArray &bytes);

// Gives the complete temporary file the name path. With replace, whatever is at path is
// replaced; without it the call fails when anything (a dangling link too) is there. The
// temporary file is gone afterwards in every case.
bool publish(const QString &temporaryPath, const QString &path, bool replace);

// writeTemporary() in the target's folder, then publish().
bool write(const QString &path, const QByteArray &bytes, bool replace);

// Anything at path, a dangling symbolic link included.
bool exists(const QString &path);
// Nothing at path, or a file or a symbolic link: what publish() with replace gives way over. A
// folder, pipe, socket or device is never replaced.
bool replaceable(const QString &path);

// The same as the above on native 8-bit paths, for writers that work on C files.
QByteArray createTemporaryNative(const QByteArray &folder);
bool publishNative(const QByteArray &temporaryPath, const QByteArray &path, bool replace);
void discardNative(const QByteArray &temporaryPath);
// The folder part of a native path: "." for a bare name, "/" for a name at the root.
QByteArray folderOfNative(const QByteArray &path);

} // namespace OutputFile
