/*
 * Carries out the updater's two requests of the system, starting an installer and quitting, with
 * the quit action taken from a stored handler when one is set.
 */
#include "services/updateplatform.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

namespace UpdatePlatform {

namespace {
QuitHandler quitHandler = nullptr;
}

bool startInstaller(const QString &path)
{
    // An empty or missing path fails before any process is tried.
    if (path.isEmpty() || !QFile::exists(path))
        return false;
#ifdef Q_OS_UNIX
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    // The bit is added only when missing; the result of setPermissions is not looked at, and
    // startDetached's result is what is returned.
    if (!(permissions & QFileDevice::ExeOwner))
        QFile::setPermissions(path, permissions | QFileDevice::ExeOwner);
#endif
    return QProcess::startDetached(path, QStringList());
}

void quitApplication()
{
    if (quitHandler)
        quitHandler();
    else
        QCoreApplication::quit();
}

void setQuitHandler(QuitHandler handler)
{
    quitHandler = handler;
}

} // namespace UpdatePlatform
