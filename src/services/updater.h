#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

class Downloader;
class QNetworkAccessManager;
class QNetworkReply;

// Checks one update document address: fetches the document, picks this module's entry for
// this channel, compares versions and offers a newer one.
class Updater : public QObject
{
    Q_OBJECT
public:
    // Redirects followed in a row before a check counts as failed.
    static constexpr int maxRedirects = 10;
    // The largest update document read (decoded bytes); a larger one fails the check.
    static constexpr qint64 maxDocumentSize = qint64(1) << 20;
    // Milliseconds a check may go without receiving anything before it counts as failed.
    static constexpr int defaultTransferTimeout = 30000;
    // Milliseconds a whole check may take, redirects included, however the server keeps it
    // going (a byte now and then never trips the transfer timeout).
    static constexpr int defaultCheckDeadline = 120000;

    explicit Updater(QObject *parent = nullptr);
    ~Updater() override;

    QString getUrl() const;
    QString getUserAgentString() const;
    bool getCustomAppcast() const;
    bool getNotifyOnUpdate() const;
    bool getNotifyOnFinish() const;
    bool getUpdateAvailable() const;
    bool getDownloaderEnabled() const;
    bool getMandatoryUpdate() const;
    int getChannel() const;
    QString getOpenUrl() const;
    QString getPlatformKey() const;
    QString getChangelog() const;
    QString getModuleName() const;
    QString getDownloadUrl() const;
    QString getModuleVersion() const;
    QString getLatestVersion() const;
    bool getCustomInstallProcedures() const;
    // For the check and for the download it starts.
    void setTransferTimeout(int milliseconds);
    void setCheckDeadline(int milliseconds);

    static bool isVersionNewer(const QString &latest, const QString &installed);

signals:
    void checkingFinished(const QString &url);
    void downloadFinished(const QString &url, const QString &filepath);
    void appcastDownloaded(const QString &url, const QByteArray &data);

public slots:
    void checkForUpdates();
    void setUrl(const QString &url);
    void setModuleName(const QString &name);
    void setNotifyOnUpdate(bool notify);
    void setNotifyOnFinish(bool notify);
    void setUserAgentString(const QString &agent);
    void setModuleVersion(const QString &version);
    void setDownloaderEnabled(bool enabled);
    void setPlatformKey(const QString &platformKey);
    void setUseCustomAppcast(bool customAppcast);
    void setUseCustomInstallProcedures(bool custom);
    void setMandatoryUpdate(bool mandatory_update);
    void setDownloadDir(const QString &downloadDir);
    void setChannel(int channel);

private slots:
    void onReply(QNetworkReply *reply);
    void setUpdateAvailable(bool available);

private:
    void sendRequest();
    void acceptUpdate();

    QString url;
    QString userAgent;
    bool customAppcast = false;
    bool notifyOnUpdate = true;
    bool notifyOnFinish = false;
    bool updateAvailable = false;
    bool downloaderEnabled = true;
    bool mandatoryUpdate = false;
    int channel = 0;
    QString openUrl;
    QString platformKey;
    QString changelog;
    QString moduleName;
    QString downloadUrl;
    QString moduleVersion;
    QString latestVersion;
    Downloader *downloader;
    QNetworkAccessManager *manager;

    int redirects = 0;
    int transferTimeout = defaultTransferTimeout;
    int checkDeadline = defaultCheckDeadline;
    QDeadlineTimer checkEnds; // of the check under way
    QUrl documentUrl; // where the last update document came from
    QHash<QNetworkReply *, QByteArray> documents; // what each reply has brought so far
};
