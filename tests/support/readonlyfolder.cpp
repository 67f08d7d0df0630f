/*
 * Makes a folder unwritable while the object lives. As root it mounts an empty read-only tmpfs of
 * 16 KiB over the folder; otherwise it leaves the owner only read and search rights. The
 * destructor undoes whichever step succeeded.
 */
#include "readonlyfolder.h"

#include <QFile>

#include <sys/mount.h>
#include <unistd.h>

ReadOnlyFolder::ReadOnlyFolder(const QString &folder)
    : path(folder)
{
    if (::geteuid() == 0) {
        mounted = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", MS_RDONLY,
                          "size=16k")
                  == 0;
        locked = mounted;
    } else {
        locked = QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    // Permissions come back as owner read, write and search only, whatever the folder had before.
    if (mounted)
        ::umount(QFile::encodeName(path).constData());
    else if (locked)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                        | QFileDevice::ExeOwner);
}
