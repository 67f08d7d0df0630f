/*
 * Keeps a process-wide registry that maps each update document address to its own Updater, made on
 * first use and deleted with the application. Two parallel lists hold the addresses and the
 * updaters at matching indices, and the singleton pointer sits beside them. `instance()` creates
 * the object and registers `destroyInstance` through `qAddPostRoutine`, which runs while the
 * `QCoreApplication` is being destroyed. Every getter, setter and check goes through `updaterFor`.
 * Even a query about an unseen address therefore creates and wires a new Updater with default
 * settings.
 */
#include "services/qsimpleupdater.h"

#include "services/updater.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>

namespace {
// Addresses at the same index as their Updater in `updaters`. Both lists change only together, in
// `updaterFor` and in the destructor.
QStringList updateUrls;
QList<Updater *> updaters;
// Null until the first `instance()` call, and null again once the post routine has run.
QSimpleUpdater *theInstance = nullptr;

// Runs while the application object is being destroyed, so the download windows go before
// the widget machinery does.
void destroyInstance()
{
    // Running the destructor here deletes every Updater as well.
    delete theInstance;
    // Resetting lets a later `instance()` call build a fresh object and register the routine
    // again.
    theInstance = nullptr;
}
} // namespace

QSimpleUpdater *QSimpleUpdater::instance()
{
    if (!theInstance) {
        theInstance = new QSimpleUpdater;
        // Registered once for each object created, so each one is deleted exactly once.
        qAddPostRoutine(destroyInstance);
    }
    return theInstance;
}

QSimpleUpdater::~QSimpleUpdater()
{
    // Both lists are emptied before any Updater is deleted, so the registry holds no pointer to an
    // updater that is being destroyed.
    updateUrls.clear();
    const QList<Updater *> owned = updaters;
    updaters.clear();
    // No event loop runs any more at this point; deleting now is the only way they go.
    qDeleteAll(owned);
}

Updater *QSimpleUpdater::updaterFor(const QString &url)
{
    if (!updateUrls.contains(url)) {
        auto *updater = new Updater();
        updater->setUrl(url);
        updateUrls.append(url);
        updaters.append(updater);
        // Signal-to-signal connections: the facade re-emits each Updater signal with the same
        // arguments. Listeners only need to connect to the singleton.
        connect(updater, &Updater::checkingFinished, this, &QSimpleUpdater::checkingFinished);
        connect(updater, &Updater::downloadFinished, this, &QSimpleUpdater::downloadFinished);
        connect(updater, &Updater::appcastDownloaded, this, &QSimpleUpdater::appcastDownloaded);
    }
    // Both lists were appended together, so the index of the address is also the index of its
    // updater.
    return updaters.at(updateUrls.indexOf(url));
}

// Like every forwarder below, this one creates an Updater when the address is new, so it returns
// that updater's default value.
QString QSimpleUpdater::getChangelog(const QString &url) { return updaterFor(url)->getChangelog(); }
QString QSimpleUpdater::getOpenUrl(const QString &url) { return updaterFor(url)->getOpenUrl(); }
QString QSimpleUpdater::getModuleName(const QString &url) { return updaterFor(url)->getModuleName(); }
QString QSimpleUpdater::getDownloadUrl(const QString &url) { return updaterFor(url)->getDownloadUrl(); }
QString QSimpleUpdater::getPlatformKey(const QString &url) { return updaterFor(url)->getPlatformKey(); }
QString QSimpleUpdater::getLatestVersion(const QString &url) { return updaterFor(url)->getLatestVersion(); }
QString QSimpleUpdater::getModuleVersion(const QString &url) { return updaterFor(url)->getModuleVersion(); }
QString QSimpleUpdater::getUserAgentString(const QString &url) { return updaterFor(url)->getUserAgentString(); }
bool QSimpleUpdater::getCustomAppcast(const QString &url) { return updaterFor(url)->getCustomAppcast(); }
bool QSimpleUpdater::getNotifyOnUpdate(const QString &url) { return updaterFor(url)->getNotifyOnUpdate(); }
bool QSimpleUpdater::getNotifyOnFinish(const QString &url) { return updaterFor(url)->getNotifyOnFinish(); }
bool QSimpleUpdater::getUpdateAvailable(const QString &url) { return updaterFor(url)->getUpdateAvailable(); }
bool QSimpleUpdater::getDownloaderEnabled(const QString &url) { return updaterFor(url)->getDownloaderEnabled(); }
bool QSimpleUpdater::getCustomInstallProcedures(const QString &url) { return updaterFor(url)->getCustomInstallProcedures(); }

void QSimpleUpdater::checkForUpdates(const QString &url) { updaterFor(url)->checkForUpdates(); }
void QSimpleUpdater::setModuleName(const QString &url, const QString &name) { updaterFor(url)->setModuleName(name); }
// The only forwarder whose Updater method has a different name: the channel goes to `setChannel`.
void QSimpleUpdater::setModuleChannel(const QString &url, int channel) { updaterFor(url)->setChannel(channel); }
void QSimpleUpdater::setNotifyOnUpdate(const QString &url, bool notify) { updaterFor(url)->setNotifyOnUpdate(notify); }
void QSimpleUpdater::setNotifyOnFinish(const QString &url, bool notify) { updaterFor(url)->setNotifyOnFinish(notify); }
void QSimpleUpdater::setPlatformKey(const QString &url, const QString &platform) { updaterFor(url)->setPlatformKey(platform); }
void QSimpleUpdater::setModuleVersion(const QString &url, const QString &version) { updaterFor(url)->setModuleVersion(version); }
void QSimpleUpdater::setDownloaderEnabled(const QString &url, bool enabled) { updaterFor(url)->setDownloaderEnabled(enabled); }
void QSimpleUpdater::setUserAgentString(const QString &url, const QString &agent) { updaterFor(url)->setUserAgentString(agent); }
void QSimpleUpdater::setUseCustomAppcast(const QString &url, bool customAppcast) { updaterFor(url)->setUseCustomAppcast(customAppcast); }
void QSimpleUpdater::setUseCustomInstallProcedures(const QString &url, bool custom) { updaterFor(url)->setUseCustomInstallProcedures(custom); }
void QSimpleUpdater::setMandatoryUpdate(const QString &url, bool mandatory_update) { updaterFor(url)->setMandatoryUpdate(mandatory_update); }
void QSimpleUpdater::setDownloadDir(const QString &url, const QString &downloadDir) { updaterFor(url)->setDownloadDir(downloadDir); }
