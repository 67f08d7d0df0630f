#include "services/updater.h"

#include "services/downloader.h"
#include "services/serviceslog.h"
#include "services/updatedocument.h"
#include "services/updateplatform.h"
#include "services/webaddress.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtDebug>

namespace {

// Bytes of the update document that wait in a reply until they are taken from it.
const qint64 replyBufferSize = 64 * 1024;

// Addresses taken from the update document are used only when they are web addresses.
bool isWebUrl(const QString &text)
{
    return isWebAddress(QUrl(text, QUrl::StrictMode));
}

} // namespace

Updater::Updater(QObject *parent)
    : QObject(parent),
      userAgent(QStringLiteral("%1/%2").arg(QCoreApplication::applicationName(),
                                            QCoreApplication::applicationVersion())),
      platformKey(QStringLiteral("windows")),
      moduleName(QCoreApplication::applicationName()),
      moduleVersion(QCoreApplication::applicationVersion()),
      downloader(new Downloader()),
      manager(new QNetworkAccessManager())
{
    downloader->setUserAgentString(userAgent);
    connect(downloader, &Downloader::downloadFinished, this, &Updater::downloadFinished);
    connect(manager, &QNetworkAccessManager::finished, this, &Updater::onReply);
}

Updater::~Updater()
{
    delete downloader;
    delete manager;
}

QString Updater::getUrl() const { return url; }
QString Updater::getUserAgentString() const { return userAgent; }
bool Updater::getCustomAppcast() const { return customAppcast; }
bool Updater::getNotifyOnUpdate() const { return notifyOnUpdate; }
bool Updater::getNotifyOnFinish() const { return notifyOnFinish; }
bool Updater::getUpdateAvailable() const { return updateAvailable; }
bool Updater::getDownloaderEnabled() const { return downloaderEnabled; }
bool Updater::getMandatoryUpdate() const { return mandatoryUpdate; }
int Updater::getChannel() const { return channel; }
QString Updater::getOpenUrl() const { return openUrl; }
QString Updater::getPlatformKey() const { return platformKey; }
QString Updater::getChangelog() const { return changelog; }
QString Updater::getModuleName() const { return moduleName; }
QString Updater::getDownloadUrl() const { return downloadUrl; }
QString Updater::getModuleVersion() const { return moduleVersion; }
QString Updater::getLatestVersion() const { return latestVersion; }
bool Updater::getCustomInstallProcedures() const { return downloader->getCustomInstallProcedures(); }

void Updater::setUrl(const QString &address) { url = address; }
void Updater::setModuleName(const QString &name) { moduleName = name; }
void Updater::setNotifyOnUpdate(bool notify) { notifyOnUpdate = notify; }
void Updater::setNotifyOnFinish(bool notify) { notifyOnFinish = notify; }
void Updater::setModuleVersion(const QString &version) { moduleVersion = version; }
void Updater::setDownloaderEnabled(bool enabled) { downloaderEnabled = enabled; }
void Updater::setPlatformKey(const QString &key) { platformKey = key; }
void Updater::setUseCustomAppcast(bool custom) { customAppcast = custom; }
void Updater::setMandatoryUpdate(bool mandatory_update) { mandatoryUpdate = mandatory_update; }
void Updater::setChannel(int value) { channel = value; }

void Updater::setUserAgentString(const QString &agent)
{
    userAgent = agent;
    downloader->setUserAgentString(agent);
}

void Updater::setUseCustomInstallProcedures(bool custom)
{
    downloader->setUseCustomInstallProcedures(custom);
}

void Updater::setDownloadDir(const QString &downloadDir)
{
    downloader->setDownloadDir(downloadDir);
}

void Updater::setTransferTimeout(int milliseconds)
{
    transferTimeout = milliseconds;
    downloader->setTransferTimeout(milliseconds);
}

void Updater::setCheckDeadline(int milliseconds)
{
    checkDeadline = milliseconds;
}

bool Updater::isVersionNewer(const QString &latest, const QString &installed)
{
    const QStringList a = latest.split(QLatin1Char('.'));
    const QStringList b = installed.split(QLatin1Char('.'));
    const int common = qMin(a.size(), b.size());
    for (int i = 0; i < common; ++i) {
        const int x = a.at(i).toInt(); // not a number: 0
        const int y = b.at(i).toInt();
        if (x != y)
            return x > y;
    }
    return a.size() > b.size();
}

void Updater::checkForUpdates()
{
    redirects = 0;
    checkEnds.setRemainingTime(checkDeadline);
    sendRequest();
}

void Updater::sendRequest()
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    if (!userAgent.isEmpty())
        request.setRawHeader("User-Agent", userAgent.toUtf8());
    // Left to itself Qt asks for gzip and unpacks the body into memory without any bound; the
    // document is asked for as it is, and a compressed one is undone under the limit here.
    request.setRawHeader("Accept-Encoding", "identity");
    // A server that accepts the request and never answers it must not hold the check open.
    request.setTransferTimeout(transferTimeout);
    QNetworkReply *reply = manager->get(request);
    // The document is kept in memory whole. It is taken from the reply as it comes, which
    // holds no more than a small buffer of it, and dropped as soon as it outgrows the limit.
    // (A reply left to fill its buffer up to the limit may stop short of it and wait.)
    reply->setReadBufferSize(replyBufferSize);
    documents.insert(reply, QByteArray());
    const auto abandon = [reply]() {
        if (reply->isFinished())
            return;
        qCWarning(lumoraServices) << "Updater: the update document is larger than"
                                  << maxDocumentSize << "bytes; abandoned";
        reply->abort();
    };
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, abandon]() {
        QByteArray &body = documents[reply];
        body += reply->read(maxDocumentSize + 1 - body.size());
        if (body.size() > maxDocumentSize)
            abandon(); // finishes the reply at once
    });
    // A declared length over the limit ends the transfer before the body comes in.
    connect(reply, &QNetworkReply::downloadProgress, reply, [abandon](qint64, qint64 total) {
        if (total > maxDocumentSize)
            abandon();
    });
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply]() {
        if (reply->isFinished())
            return;
        qCWarning(lumoraServices) << "Updater: the update check did not end in time; abandoned";
        reply->abort();
    });
    deadline->start(int(qMax<qint64>(0, checkEnds.remainingTime())));
}

void Updater::onReply(QNetworkReply *reply)
{
    reply->deleteLater();
    QByteArray body = documents.take(reply);

    // A reply given up on here (too large, too slow) is never followed anywhere.
    const bool abandoned = reply->error() == QNetworkReply::OperationCanceledError;
    const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (target.isValid() && !abandoned) {
        // Qt hands the target over as the server wrote it; a relative one is resolved here.
        const QUrl from = reply->url();
        const QUrl next = from.resolved(target.toUrl());
        if (redirects < maxRedirects && isFollowableRedirect(from, next)) {
            ++redirects;
            url = next.toString();
            sendRequest();
            return;
        }
        qCWarning(lumoraServices) << "Updater: refusing redirect from" << from << "to" << next;
        setUpdateAvailable(false);
        emit checkingFinished(url);
        return;
    }

    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lumoraServices) << "Updater: update check failed:" << reply->errorString();
        setUpdateAvailable(false);
        emit checkingFinished(url);
        return;
    }

    // Whatever came in before the reply could be stopped is not read beyond the limit.
    body += reply->read(maxDocumentSize + 1 - body.size());
    if (body.size() > maxDocumentSize) {
        qCWarning(lumoraServices) << "Updater: the update document is larger than"
                                  << maxDocumentSize << "bytes; ignored";
        setUpdateAvailable(false);
        emit checkingFinished(url);
        return;
    }
    if (!UpdateDocument::decode(reply->rawHeader("Content-Encoding"), body, maxDocumentSize)) {
        qCWarning(lumoraServices) << "Updater: the update document in the encoding"
                                  << reply->rawHeader("Content-Encoding")
                                  << "cannot be read within" << maxDocumentSize << "bytes; ignored";
        setUpdateAvailable(false);
        emit checkingFinished(url);
        return;
    }
    documentUrl = reply->url();
    if (customAppcast) {
        emit appcastDownloaded(url, body);
        emit checkingFinished(url);
        return;
    }

    // What an earlier document said goes: a release withdrawn since is no longer offered.
    latestVersion.clear();
    downloadUrl.clear();
    openUrl.clear();
    changelog.clear();

    UpdateDocument::Entry entry;
    if (!UpdateDocument::readEntry(body, platformKey, moduleName, channel, &entry)) {
        setUpdateAvailable(false);
        emit checkingFinished(url);
        return;
    }
    openUrl = entry.openUrl;
    changelog = entry.changelog;
    downloadUrl = entry.downloadUrl;
    latestVersion = entry.latestVersion;
    if (entry.statesMandatory)
        mandatoryUpdate = entry.mandatory;

    setUpdateAvailable(isVersionNewer(latestVersion, moduleVersion));
    emit checkingFinished(url);
}

void Updater::setUpdateAvailable(bool available)
{
    updateAvailable = available;

    QMessageBox box;
    box.setTextFormat(Qt::RichText);
    box.setIcon(QMessageBox::Information);

    if (updateAvailable && (notifyOnUpdate || notifyOnFinish)) {
        // Texts from the network are shown escaped in the rich-text box.
        const QString heading = tr("Version %1 of %2 has been released!")
                                    .arg(UpdateDocument::shownVersion(latestVersion).toHtmlEscaped(),
                                         moduleName.toHtmlEscaped());
        const QString question = mandatoryUpdate
            ? tr("Would you like to download the update now? This is a mandatory update, exiting "
                 "now will close the application.")
            : tr("Would you like to download the update now?");
        box.setText(QStringLiteral("<h3>") + heading + QStringLiteral("</h3>"));
        box.setInformativeText(question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        if (box.exec() == QMessageBox::Yes)
            acceptUpdate();
        else if (mandatoryUpdate)
            UpdatePlatform::quitApplication();
    } else if (!updateAvailable && notifyOnFinish) {
        box.setStandardButtons(QMessageBox::Close);
        box.setText(QStringLiteral("<h3>")
                    + tr("Congratulations! You are running the latest version of %1")
                          .arg(moduleName.toHtmlEscaped())
                    + QStringLiteral("</h3>"));
        box.setInformativeText(tr("No updates are available for the moment"));
        box.exec();
    }
}

void Updater::acceptUpdate()
{
    if (!openUrl.isEmpty()) {
        if (isWebUrl(openUrl))
            openWebAddress(QUrl(openUrl), nullptr);
        else
            qCWarning(lumoraServices) << "Updater: ignoring open-url that is not a web address:"
                                      << openUrl;
        return;
    }
    if (!isWebUrl(downloadUrl)) {
        qCWarning(lumoraServices) << "Updater: ignoring download-url that is not a web address:"
                                  << downloadUrl;
        return;
    }
    if (downloaderEnabled) {
        downloader->setUrlId(url);
        downloader->setFileName(downloadUrl.split(QLatin1Char('/')).last());
        downloader->setMandatoryUpdate(mandatoryUpdate);
        // A document that came over https cannot send the download over plain http.
        downloader->setOrigin(documentUrl);
        downloader->startDownload(QUrl(downloadUrl));
    } else {
        openWebAddress(QUrl(downloadUrl), nullptr);
    }
}
