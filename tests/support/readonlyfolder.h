#pragma once

#include <QString>

// Makes an existing empty folder one that cannot be written to, for as long as the object
// lives. Permission bits do not stop root, so as root an empty read-only tmpfs is mounted over
// the folder instead (tests run as root in CI); otherwise the write bits are taken away.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path);
    ~ReadOnlyFolder();

    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // False when the folder could not be locked (root without the right to mount).
    bool isLocked() const { return locked; }

private:
    QString path;
    bool mounted = false;
    bool locked = false;
};
