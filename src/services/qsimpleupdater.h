/*
 * Declares the singleton facade that callers use instead of individual updaters. Every method
 * takes the update document address as its first argument and acts on the Updater kept for that
 * address. The three signals relay the updaters' own signals, so one connection here covers all
 * addresses. Settings can be made before or after `checkForUpdates`, since each call reaches the
 * same Updater object.
 */
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// Only pointers to Updater are used here, so a forward declaration is enough.
class Updater;

// The one entry point to the updater: keeps one Updater per update document address and
// forwards settings, checks and questions to it.
class QSimpleUpdater : public QObject
{
    Q_OBJECT
public:
    // Returns the single object, creating it on the first call.
    static QSimpleUpdater *instance();
    ~QSimpleUpdater() override;

    // Public so callers can reach the Updater directly; it creates one if the address is new.
    Updater *updaterFor(const QString &url);

    QString getChangelog(const QString &url);
    QString getOpenUrl(const QString &url);
    QString getModuleName(const QString &url);
    QString getDownloadUrl(const QString &url);
    QString getPlatformKey(const QString &url);
    QString getLatestVersion(const QString &url);
    QString getModuleVersion(const QString &url);
    QString getUserAgentString(const QString &url);
    bool getCustomAppcast(const QString &url);
    bool getNotifyOnUpdate(const QString &url);
    bool getNotifyOnFinish(const QString &url);
    bool getUpdateAvailable(const QString &url);
    bool getDownloaderEnabled(const QString &url);
    bool getCustomInstallProcedures(const QString &url);

signals:
    // Re-emitted from the Updater kept for the address.
    void checkingFinished(const QString &url);
    void appcastDownloaded(const QString &url, const QByteArray &data);
    void downloadFinished(const QString &url, const QString &filepath);

public slots:
    void checkForUpdates(const QString &url);
    void setModuleName(const QString &url, const QString &name);
    void setModuleChannel(const QString &url, int channel);
    void setNotifyOnUpdate(const QString &url, bool notify);
    void setNotifyOnFinish(const QString &url, bool notify);
    void setPlatformKey(const QString &url, const QString &platform);
    void setModuleVersion(const QString &url, const QString &version);
    void setDownloaderEnabled(const QString &url, bool enabled);
    void setUserAgentString(const QString &url, const QString &agent);
    void setUseCustomAppcast(const QString &url, bool customAppcast);
    void setUseCustomInstallProcedures(const QString &url, bool custom);
    void setMandatoryUpdate(const QString &url, bool mandatory_update);
    void setDownloadDir(const QString &url, const QString &downloadDir);

private:
    // Private, so `instance()` is the only way to get an object.
    QSimpleUpdater() = default;
};
