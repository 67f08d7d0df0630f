#pragma once

#include <QDir>
#include <QNetworkReply>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <memory>

class ContentDecoder;
class QNetworkAccessManager;
class Ui_Downloader;

// Suffix of the file of a download in progress.
extern const QString partSuffix;
// Subfolder of the download folder that receives the downloads, so that a name from the
// network never meets a file of the program's own (the download folder may hold settings).
extern const QString updatesFolder;

// The window that downloads an update installer into the download folder, shows its
// progress and offers to start it.
class Downloader : public QWidget
{
    Q_OBJECT
public:
    // Redirects followed in a row before a download counts as failed.
    static constexpr int maxRedirects = 10;
    // Milliseconds a download may go without receiving anything before it counts as failed.
    static constexpr int defaultTransferTimeout = 30000;
    // Bytes of a download held in memory on their way to the file; when the file cannot take
    // them the transfer waits.
    static constexpr qint64 readBufferSize = qint64(1) << 20;

    explicit Downloader(QWidget *parent = nullptr);
    ~Downloader() override;

    void setDownloadDir(const QString &downloadDir);
    QString getDownloadDir() const;
    // The folder the files go into: the "updates" subfolder of the download folder.
    QString getUpdatesDir() const;
    // The address that named the download (the update document's). A download address less
    // secure than it is refused, as a redirect would be.
    void setOrigin(const QUrl &origin);
    void setTransferTimeout(int milliseconds);
    bool getCustomInstallProcedures() const;
    static qreal roundToHundredths(qreal value);

    // "%Ln bytes", "%1 KB" or "%1 MB" with the number in the locale's digits; the total is
    // written in general format.
    static QString sizeText(qint64 bytes, bool total);
    // The remaining-time text for a number of seconds ("about %Ln hours", "%Ln minutes" or
    // "%Ln seconds", in the plural form that the count takes in the interface language).
    static QString remainingTimeText(float seconds);
    // The remaining-time text for a download; null when no estimate can be made yet.
    static QString estimateRemaining(qint64 received, qint64 total, qint64 elapsedSeconds);
    // The name under which a download is saved: names that could leave the download folder
    // or cannot be files (too long with ".part" added among them) become "QSU_Update.bin".
    static QString safeFileName(const QString &name);
    // A button's text as the user reads it, without its mnemonic marker.
    static QString shownButtonText(const QString &text);

signals:
    void downloadFinished(const QString &url, const QString &filepath);

public slots:
    void setUrlId(const QString &url);
    void startDownload(const QUrl &url);
    void setFileName(const QString &file);
    void setUserAgentString(const QString &agent);
    void setUseCustomInstallProcedures(bool custom);
    void setMandatoryUpdate(bool mandatory_update);

protected:
    bool event(QEvent *event) override;

private slots:
    void finished();
    bool openDownload();
    void installUpdate();
    void cancelDownload();
    void writeFile();
    void calculateSizes(qlonglong received, qlonglong total);
    void updateProgress(qlonglong received, qlonglong total);
    void calculateTimeRemaining(qlonglong received, qlonglong total);
    void onReadyRead();
    void onError(QNetworkReply::NetworkError error);
    void clearUp();

private:
    void beginDownload(const QUrl &url, int redirects);
    void failDownload();
    // Removes the file of a download that did not complete.
    void discardPart();
    QString partPath() const;
    QString filePath() const;

    QString urlId;
    qint64 startTime = 0;
    QDir downloadDir;
    QString fileName;
    Ui_Downloader *ui;
    QNetworkReply *reply = nullptr;
    QString userAgent;
    bool customInstall = false;
    bool mandatoryUpdate = false;
    QNetworkAccessManager *manager;

    QUrl origin;
    int redirects = 0;
    qint64 receivedBytes = 0; // bytes of the body as sent, before any decoding
    qint64 savedBytes = 0;    // bytes written to the file, after decoding
    std::unique_ptr<ContentDecoder> decoder;
    bool writeFailed = false;
    bool installDeclined = false;
    int transferTimeout = defaultTransferTimeout;
    bool cancelledByUser = false;
    bool askingToCancel = false; // the "cancel the download?" question is open
    bool finishHeld = false;     // the download ended while it was
};
