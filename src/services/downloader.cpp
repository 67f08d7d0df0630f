#include "services/downloader.h"

#include "common/fileutils.h"
#include "services/contentdecoder.h"
#include "services/serviceslog.h"
#include "services/updateplatform.h"
#include "services/webaddress.h"
#include "ui_downloader.h"

#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QtDebug>

#include <cerrno>
#include <cstdio>
#include <cstring>

const QString partSuffix = QStringLiteral(".part");
const QString updatesFolder = QStringLiteral("updates");

// The icon lives in a resource file of the static library; make sure it is linked and
// registered before the window loads it.
static void initUpdateResources()
{
    Q_INIT_RESOURCE(update);
}

namespace {
const char defaultFileName[] = "QSU_Update.bin";
const int maxPartNameBytes = 255;
} // namespace

QString Downloader::shownButtonText(const QString &text)
{
    QString shown = text;
    // Some languages put the mnemonic after the word in brackets: "はい(&Y)".
    static const QRegularExpression appended(QStringLiteral("\\(&[^&]\\)$"));
    shown.remove(appended);
    QString result;
    for (int i = 0; i < shown.size(); ++i) {
        if (shown.at(i) == QLatin1Char('&')) {
            if (i + 1 < shown.size() && shown.at(i + 1) == QLatin1Char('&'))
                result += shown.at(++i);
            continue;
        }
        result += shown.at(i);
    }
    return result;
}

Downloader::Downloader(QWidget *parent)
    : QWidget(parent),
      downloadDir(QDir::homePath() + QStringLiteral("/Downloads/")),
      ui(new Ui_Downloader),
      manager(new QNetworkAccessManager())
{
    initUpdateResources();
    ui->setupUi(this);
    // Through an icon, which takes "update@2x.png" on screens scaled above 100 %: a pixmap
    // loaded from the file is the small picture enlarged there.
    ui->updater_icon->setPixmap(QIcon(QStringLiteral(":/icons/update.png")).pixmap(QSize(96, 96)));

    setWindowIcon(QIcon());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);

    ui->openButton->setEnabled(false);
    ui->openButton->hide();
    connect(ui->stopButton, &QPushButton::clicked, this, &Downloader::cancelDownload);
    connect(ui->openButton, &QPushButton::clicked, this, &Downloader::installUpdate);

    setFixedSize(minimumSizeHint());
}

// The window keeps a fixed size, at first the one its form's texts need. Its lines change as the
// download runs: a longer one (a larger download, the wording of another language) widens the
// window rather than being cut off. It never narrows, so it does not jump as the counts change.
bool Downloader::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest) {
        const QSize needed = size().expandedTo(minimumSizeHint());
        if (needed != size())
            setFixedSize(needed);
    }
    return handled;
}

Downloader::~Downloader()
{
    delete ui;
    if (reply) {
        reply->disconnect(this);
        reply->abort();
        delete reply;
        reply = nullptr;
        discardPart();
    }
    delete manager;
}

void Downloader::setDownloadDir(const QString &dir)
{
    if (downloadDir.absolutePath() != dir)
        downloadDir = QDir(dir);
}

QString Downloader::getDownloadDir() const
{
    return downloadDir.absolutePath();
}

QString Downloader::getUpdatesDir() const
{
    return QDir(downloadDir.absolutePath()).filePath(updatesFolder);
}

void Downloader::setOrigin(const QUrl &address)
{
    origin = address;
}

void Downloader::setTransferTimeout(int milliseconds)
{
    transferTimeout = milliseconds;
}

bool Downloader::getCustomInstallProcedures() const
{
    return customInstall;
}

qreal Downloader::roundToHundredths(qreal value)
{
    return qRound(value * 100.0) / 100.0;
}

QString Downloader::sizeText(qint64 bytes, bool total)
{
    // Numbers are written the way the interface's locale writes them, as the progress bar
    // beside them is.
    const QLocale locale;
    if (bytes < 1024)
        return tr("%Ln bytes", nullptr, int(bytes));
    QString unit;
    qint64 count = 0;
    if (bytes < 1048576) {
        unit = tr("%1 KB");
        count = bytes / 1024;
    } else {
        unit = tr("%1 MB");
        count = bytes / 1048576;
    }
    return unit.arg(total ? locale.toString(double(count), 'g', 6) : locale.toString(count));
}

QString Downloader::remainingTimeText(float seconds)
{
    // No estimate runs to a million hours; the bound keeps the count within an int.
    seconds = qMin(seconds, 3.6e9f);
    if (seconds > 7200)
        return tr("about %Ln hours", nullptr, int(seconds / 3600 + 0.5f));
    if (seconds > 60)
        return tr("%Ln minutes", nullptr, int(seconds / 60 + 0.5f));
    return tr("%Ln seconds", nullptr, qMax(1, int(seconds + 0.5f)));
}

QString Downloader::estimateRemaining(qint64 received, qint64 total, qint64 elapsedSeconds)
{
    if (elapsedSeconds <= 0)
        return QString();
    const float rate = float(received) / float(elapsedSeconds);
    // Nothing received yet: no rate to estimate from.
    if (!(rate > 0))
        return tr("unknown");
    return remainingTimeText(float(total - received) / rate);
}

QString Downloader::safeFileName(const QString &name)
{
    bool usable = !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
    for (const QChar c : name) {
        if (!usable)
            break;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            usable = false;
    }
    // File names hold at most 255 bytes, and the download first lives under the name followed
    // by ".part"; a longer one could never be written.
    if (usable && QFile::encodeName(name + partSuffix).size() > maxPartNameBytes)
        usable = false;
    return usable ? name : QString::fromLatin1(defaultFileName);
}

void Downloader::setUrlId(const QString &url)
{
    urlId = url;
}

void Downloader::setFileName(const QString &file)
{
    fileName = safeFileName(file);
}

void Downloader::setUserAgentString(const QString &agent)
{
    userAgent = agent;
}

void Downloader::setUseCustomInstallProcedures(bool custom)
{
    customInstall = custom;
}

void Downloader::setMandatoryUpdate(bool mandatory_update)
{
    mandatoryUpdate = mandatory_update;
}

QString Downloader::filePath() const
{
    return QDir(getUpdatesDir()).filePath(fileName);
}

QString Downloader::partPath() const
{
    return QDir(getUpdatesDir()).filePath(fileName + partSuffix);
}

void Downloader::startDownload(const QUrl &url)
{
    if (!isWebAddress(url) || (origin.isValid() && !isFollowableRedirect(origin, url))) {
        qCWarning(lumoraServices) << "Downloader: refusing to download" << url << "named by" << origin;
        clearUp();
        failDownload();
        return;
    }
    beginDownload(url, 0);
}

void Downloader::beginDownload(const QUrl &url, int redirectCount)
{
    ui->progressBar->setRange(0, 100);
    ui->progressBar->setValue(0);
    ui->stopButton->setText(tr("Stop"));
    ui->downloadLabel->setText(tr("Downloading updates"));
    ui->timeLabel->setText(tr("Time remaining: %1").arg(tr("unknown")));

    clearUp();
    redirects = redirectCount;
    receivedBytes = 0;
    savedBytes = 0;
    decoder.reset();
    writeFailed = false;
    installDeclined = false;
    cancelledByUser = false;
    if (fileName.isEmpty())
        fileName = QString::fromLatin1(defaultFileName);

    QNetworkRequest request(url);
    if (!userAgent.isEmpty())
        request.setRawHeader("User-Agent", userAgent.toUtf8());
    // Left to itself Qt asks for gzip and then cannot tell a body cut short from a whole one;
    // asked for the bytes as they are, the declared length says when the installer is whole.
    request.setRawHeader("Accept-Encoding", "identity");
    // A server that stops sending would otherwise keep the download open for ever.
    request.setTransferTimeout(transferTimeout);
    reply = manager->get(request);
    reply->setReadBufferSize(readBufferSize);

    startTime = QDateTime::currentSecsSinceEpoch();

    QDir().mkpath(getUpdatesDir());
    // A file already under the final name stays until a complete download replaces it.
    QFile::remove(partPath());

    connect(reply, &QNetworkReply::readyRead, this, &Downloader::onReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &Downloader::updateProgress);
    connect(reply, &QNetworkReply::finished, this, &Downloader::finished);
    connect(reply, &QNetworkReply::errorOccurred, this, &Downloader::onError);

    showNormal();
}

void Downloader::clearUp()
{
    if (!reply)
        return;
    reply->disconnect(this);
    reply->close();
    reply->deleteLater();
    reply = nullptr;
}

void Downloader::updateProgress(qlonglong received, qlonglong total)
{
    qCDebug(lumoraServices) << "updateProgress" << received << total;
    if (!reply || reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
        return;

    if (total < 1) {
        ui->progressBar->setRange(0, 0);
        ui->progressBar->setValue(-1);
        ui->downloadLabel->setText(tr("Downloading Updates..."));
        ui->timeLabel->setText(tr("Time Remaining: Unknown"));
        writeFile();
        return;
    }

    ui->progressBar->setRange(0, 100);
    ui->progressBar->setValue(int(received * 100 / total));
    calculateSizes(received, total);
    calculateTimeRemaining(received, total);
    writeFile();
}

void Downloader::calculateSizes(qlonglong received, qlonglong total)
{
    ui->downloadLabel->setText(tr("Downloading updates (%1 of %2)")
                                   .arg(sizeText(received, false), sizeText(total, true)));
}

void Downloader::calculateTimeRemaining(qlonglong received, qlonglong total)
{
    const QString text =
        estimateRemaining(received, total, QDateTime::currentSecsSinceEpoch() - startTime);
    if (!text.isNull())
        ui->timeLabel->setText(tr("Time remaining: %1").arg(text));
}

void Downloader::writeFile()
{
    if (!reply || writeFailed || !reply->isOpen())
        return;
    // The body of a redirect or of another answer than 200 is not the file. It is read away
    // so that it cannot fill the read buffer and hold the transfer up.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200
        || reply->hasRawHeader("Location")) {
        reply->skip(reply->bytesAvailable());
        return;
    }
    if (!decoder) {
        decoder = std::make_unique<ContentDecoder>(reply->rawHeader("Content-Encoding"));
        if (!decoder->isSupported()) {
            qCWarning(lumoraServices) << "Downloader: cannot decode a body in the encoding"
                                      << reply->rawHeader("Content-Encoding");
            writeFailed = true;
            reply->abort();
            return;
        }
    }
    QFile file(partPath());
    // When the file cannot be opened the data stays in the reply for the next write.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // The file is opened by its name for every piece: one that no longer holds exactly what
    // was written so far (removed or replaced meanwhile) would give an installer without its
    // beginning.
    if (file.size() != savedBytes) {
        qCWarning(lumoraServices) << "Downloader:" << file.fileName() << "holds" << file.size()
                                  << "bytes instead of the" << savedBytes << "written";
        writeFailed = true;
        file.close();
        reply->abort();
        return;
    }
    const QByteArray data = reply->readAll();
    receivedBytes += data.size();
    const bool decoded = decoder->feed(data, [this, &file](const char *bytes, qint64 size) {
        if (file.write(bytes, size) != size)
            return false;
        savedBytes += size;
        return true;
    });
    if (!decoded || !file.flush()) {
        if (file.error() != QFileDevice::NoError)
            qCWarning(lumoraServices) << "Downloader: failed to write" << file.fileName()
                                      << file.errorString();
        else
            qCWarning(lumoraServices) << "Downloader: the body is not valid"
                                      << reply->rawHeader("Content-Encoding") << "data";
        writeFailed = true;
        file.close();
        reply->abort();
    }
}

void Downloader::discardPart()
{
    // The part of a download that ends without its final name is of no use to anybody.
    if (!fileName.isEmpty())
        QFile::remove(partPath());
}

void Downloader::failDownload()
{
    discardPart();
    QMessageBox box(QMessageBox::Critical, tr("Error"), tr("Cannot execute downloaded package!"),
                    QMessageBox::Close, this);
    box.exec();
    // The download is over: the window would otherwise go on showing its last progress and
    // time remaining, with a "Stop" button, and keep the program blocked until pressed.
    hide();
    if (mandatoryUpdate)
        UpdatePlatform::quitApplication();
}

void Downloader::finished()
{
    if (!reply)
        return;
    // The user's answer to the open cancel question decides what becomes of the download.
    if (askingToCancel) {
        finishHeld = true;
        return;
    }

    if (reply->error() != QNetworkReply::NoError || writeFailed) {
        qCDebug(lumoraServices) << "finished" << reply->errorString();
        clearUp();
        discardPart();
        // Only the user's own cancel ends a download without a word; Qt reports a transfer
        // timeout as a cancel too.
        if (!cancelledByUser || writeFailed)
            failDownload();
        return;
    }

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 307 || reply->hasRawHeader("Location")) {
        const QUrl from = reply->url();
        const QUrl target = from.resolved(QUrl(QString::fromUtf8(reply->rawHeader("Location"))));
        clearUp();
        if (redirects >= maxRedirects || !isFollowableRedirect(from, target)) {
            qCWarning(lumoraServices) << "Downloader: refusing redirect to" << target;
            failDownload();
            return;
        }
        beginDownload(target, redirects + 1);
        return;
    }

    // Only a plain 200 carries the whole file: a partial answer, one without content or a
    // redirect that names no target is not an installer.
    if (status != 200) {
        qCWarning(lumoraServices) << "Downloader: the server answered" << status
                                  << "instead of the file";
        clearUp();
        failDownload();
        return;
    }

    // Whatever is still buffered goes to the file before it gets its final name.
    writeFile();
    // A whole body: every byte read, the encoded stream (if any) ended properly, and as many
    // bytes as the server declared. Where Qt itself undid an encoding it keeps the declared
    // length apart; the bytes counted here are then decoded ones, and a mismatch refuses the
    // download rather than trusting it.
    const bool complete = !writeFailed && reply->bytesAvailable() == 0 && decoder
                          && decoder->isComplete();
    QVariant length = reply->attribute(QNetworkRequest::OriginalContentLengthAttribute);
    if (!length.isValid())
        length = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool truncated = length.isValid() && length.toLongLong() != receivedBytes;
    if (!complete || truncated) {
        qCWarning(lumoraServices) << "Downloader: incomplete download," << receivedBytes << "bytes of"
                                  << length;
        clearUp();
        failDownload();
        return;
    }
    // Without a declared length only an encoded stream says where it ends. A plain body cut
    // short looks just like a whole one: a connection closed early ends a body that has no
    // length, and Qt takes a chunk size line it cannot read for the last chunk.
    if (!length.isValid() && decoder->isIdentity()) {
        qCWarning(lumoraServices) << "Downloader: the server declared no length," << receivedBytes
                                  << "bytes may not be the whole file";
        clearUp();
        failDownload();
        return;
    }
    // No installer is empty: a body of nothing, however whole it looks, is not one (Qt also
    // ends a chunked body at a chunk size line it cannot read, as if it were the last).
    if (savedBytes == 0) {
        qCWarning(lumoraServices) << "Downloader: the server sent an empty file";
        clearUp();
        failDownload();
        return;
    }

    // Its bytes go to the disk before it takes the installer's name: after a power cut the name
    // must not stand for a file that lost its end.
    if (!syncFileData(QFile::encodeName(partPath()))) {
        qCWarning(lumoraServices) << "Downloader: cannot put" << partPath() << "on the disk:"
                                  << std::strerror(errno);
        clearUp();
        failDownload();
        return;
    }
    // rename() puts the complete file in place of an older one in a single step.
    if (std::rename(QFile::encodeName(partPath()).constData(),
                    QFile::encodeName(filePath()).constData())
        != 0) {
        qCWarning(lumoraServices) << "Downloader: cannot rename" << partPath() << "to" << filePath()
                                  << std::strerror(errno);
        clearUp();
        failDownload();
        return;
    }
    // Its name is put on the disk too, so that a power cut right after the download does not
    // lose it. A folder that meets an I/O error fails the download as a failed write does: the
    // installer is not kept then.
    const QByteArray folder = QFile::encodeName(QFileInfo(filePath()).absolutePath());
    if (!syncFolder(folder)) {
        qCWarning(lumoraServices) << "Downloader: cannot put" << filePath() << "on the disk:"
                                  << std::strerror(errno);
        QFile::remove(filePath());
        clearUp();
        failDownload();
        return;
    }

    clearUp();
    emit downloadFinished(urlId, filePath());
    installUpdate();
    if (!installDeclined)
        hide();
}

void Downloader::installUpdate()
{
    if (customInstall)
        return;

    ui->stopButton->setText(tr("Close"));
    ui->downloadLabel->setText(tr("Download complete!"));
    ui->timeLabel->setText(tr("The installer will open separately..."));

    const QString heading = mandatoryUpdate
        ? tr("In order to install the update, you may need to quit the application. This is a "
             "mandatory update, exiting now will close the application")
        : tr("In order to install the update, you may need to quit the application.");
    QMessageBox box;
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    box.setText(QStringLiteral("<h3>") + heading + QStringLiteral("</h3>"));
    // The hint names the button as the box shows it, in the interface language.
    box.setInformativeText(tr("Click \"%1\" to begin installing the update")
                               .arg(shownButtonText(box.button(QMessageBox::Ok)->text())));

    if (box.exec() == QMessageBox::Ok) {
        if (openDownload()) {
            installDeclined = false;
            UpdatePlatform::quitApplication();
            return;
        }
    } else if (mandatoryUpdate) {
        UpdatePlatform::quitApplication();
    }

    installDeclined = true;
    ui->openButton->setEnabled(true);
    ui->openButton->show();
    ui->timeLabel->setText(tr("Click the \"Open\" button to apply the update"));
}

bool Downloader::openDownload()
{
    if (fileName.isEmpty()) {
        QMessageBox box(QMessageBox::Critical, tr("Error"), tr("Cannot find downloaded update!"),
                        QMessageBox::Close, this);
        box.exec();
        return false;
    }
    if (!UpdatePlatform::startInstaller(filePath())) {
        QMessageBox box(QMessageBox::Critical, tr("Error"),
                        tr("Cannot execute downloaded package!"), QMessageBox::Close, this);
        box.exec();
        return false;
    }
    return true;
}

void Downloader::cancelDownload()
{
    if (!reply || reply->isFinished()) {
        if (mandatoryUpdate)
            UpdatePlatform::quitApplication();
        hide();
        return;
    }

    const QString question = mandatoryUpdate
        ? tr("Are you sure you want to cancel the download? This is a mandatory update, exiting "
             "now will close the application")
        : tr("Are you sure you want to cancel the download?");
    QMessageBox box;
    box.setWindowTitle(tr("Updater"));
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setText(question);
    askingToCancel = true;
    finishHeld = false;
    const bool cancel = box.exec() == QMessageBox::Yes;
    askingToCancel = false;
    if (cancel) {
        hide();
        cancelledByUser = true;
        if (reply && !reply->isFinished())
            reply->abort();
        // One that ended while the question was open is dropped all the same.
        clearUp();
        discardPart();
        if (mandatoryUpdate)
            UpdatePlatform::quitApplication();
    } else if (finishHeld) {
        finished();
    }
}

void Downloader::onReadyRead()
{
    // Progress comes at most every 100 ms; the data is taken as soon as it arrives, so that
    // the read buffer does not fill up in between.
    writeFile();
}

void Downloader::onError(QNetworkReply::NetworkError error)
{
    qCDebug(lumoraServices) << "onError" << error;
}
