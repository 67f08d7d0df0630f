#include "imageio/iqiconreadthread.h"

#include "common/fileutils.h"
#include "common/imagelimits.h"
#include "common/imagemetadata.h"
#include "common/screencolour.h"

#include "imageio/imageiologging.h"
#include "imageio/qheifhandler.h"

#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QMetaType>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

std::atomic<quint64> lastSerial{0};

const QRect fitBox(0, 0, 240, 240);
const QSize tileSize(240, 240);
const QRect iconRect(10, 0, 220, 220);

// The fitted size of an image in the thumbnail box, never enlarged and never empty: a very
// thin image still keeps one pixel across.
QSize fittedSize(const QSize &size)
{
    double w = 0;
    double h = 0;
    fitScale(size, fitBox, &w, &h);
    return QSize(qMax(1, int(w)), qMax(1, int(h)));
}

// Thumbnail tasks decode whole pictures before they shrink them: five 200-megapixel photos in a
// strip would hold gigabytes at once for tiles of 80 pixels. The tasks of every strip together
// hold at most this many decoded pixels; a picture larger than what is left waits for the others
// to finish, and one that would start alone always goes ahead.
class DecodeAllowance
{
public:
    // False when the task was aborted while it waited.
    bool take(qint64 pixels, const std::atomic<bool> &aborted)
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (inUse > 0 && inUse + pixels > allowance) {
            if (aborted)
                return false;
            // The abort flag is set without a notification: it is looked at now and then.
            released.wait_for(lock, std::chrono::milliseconds(20));
        }
        inUse += pixels;
        peak = qMax(peak, inUse);
        return true;
    }
    void give(qint64 pixels)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            inUse -= pixels;
        }
        released.notify_all();
    }
    void setAllowance(qint64 pixels)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            allowance = pixels > 0 ? pixels : MaxImagePixels;
            peak = inUse;
        }
        released.notify_all();
    }
    qint64 peakPixels()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return peak;
    }

private:
    std::mutex mutex;
    std::condition_variable released;
    qint64 allowance = MaxImagePixels;
    qint64 inUse = 0;
    qint64 peak = 0;
};

DecodeAllowance &decodeAllowance()
{
    static DecodeAllowance allowance;
    return allowance;
}

// Holds a share of the allowance for as long as the task holds the decoded picture.
class DecodeShare
{
public:
    DecodeShare() = default;
    DecodeShare(const DecodeShare &) = delete;
    DecodeShare &operator=(const DecodeShare &) = delete;
    ~DecodeShare()
    {
        if (pixels > 0)
            decodeAllowance().give(pixels);
    }
    // A size that is not known takes nothing: the decoder's own limits hold then. Nor does one
    // beyond the pixel limit, which is refused without being decoded.
    bool take(const QSize &size, const std::atomic<bool> &aborted)
    {
        if (!size.isValid() || size.isEmpty())
            return true;
        const qint64 wanted = qint64(size.width()) * size.height();
        if (wanted > MaxImagePixels)
            return true;
        if (!decodeAllowance().take(wanted, aborted))
            return false;
        pixels = wanted;
        return true;
    }

private:
    qint64 pixels = 0;
};

} // namespace

void IQIconReadThread::setDecodeAllowance(qint64 pixels)
{
    decodeAllowance().setAllowance(pixels);
}

qint64 IQIconReadThread::peakDecodePixels()
{
    return decodeAllowance().peakPixels();
}

IQIconReadThread::IQIconReadThread(const QString &path, int index)
    : path(path)
    , index(index)
    , pixelRatio(qApp ? qApp->devicePixelRatio() : 1.0)
    , serialNumber(++lastSerial)
{
    qRegisterMetaType<IQIconReadThread *>("IQIconReadThread*");
}

IQIconReadThread::~IQIconReadThread() = default;

void IQIconReadThread::abort()
{
    aborted = true;
}

void IQIconReadThread::run()
{
    // Told before aborted is looked at: an owner that aborts the task either finds the thread
    // here or has the task stop at the next line.
    runner = QThread::currentThread();
    const auto done = qScopeGuard([this] { runner = nullptr; });
    if (aborted)
        return;

    // Only regular files are opened, once, and read through that opening: the path may name
    // something else by the time the reader gets to it. Anything else gets the empty tile of an
    // unreadable file.
    QFile file;
    QImageReader reader;
    reader.setAutoTransform(true);
    const bool opened = openImageReader(path, &file, &reader);
    // A HEIF photo is read by the handler itself, in the format the tile is scaled and painted
    // from, so the whole photo is not converted once more before it is shrunk. The decoder
    // refuses a picture beyond the pixel limit before it decodes it.
    QHeifHandler heif;
    const bool heifContent = opened && isHeifFile(path) && QHeifHandler::sniffBrand(&file) != 0;
    if (heifContent) {
        heif.setDevice(&file);
        heif.setArgb32Output(true);
    }

    QSize originalSize;
    QImage image;
    DecodeShare share;
    if (opened && !share.take(heifContent ? heif.option(QImageIOHandler::Size).toSize() : reader.size(),
                              aborted)) {
        qCDebug(lcImageIo) << "abort:" << path;
        return;
    }
    if (!opened || (!heifContent && !withinPixelLimit(reader))) {
        // Nothing to read, or refused like the picture itself (nothing beyond the pixel limit is
        // decoded, whatever the name says: Qt falls back to the content): the tile and sizes of
        // an unreadable file of its kind.
        if (isHeifFile(path))
            originalSize = QSize(0, 0);
    } else if (isHeifFile(path)) {
        if (!heifContent)
            image = ImageMetadata::readUpright(reader);
        else if (!heif.read(&image))
            image = QImage();
        originalSize = image.size();
        const QSize fitted = fittedSize(originalSize);
        if (aborted) {
            qCDebug(lcImageIo) << "abort:" << path;
            return;
        }
        if (!image.isNull() && fitted != originalSize) {
            QSize target = originalSize.scaled(fitted, Qt::KeepAspectRatioByExpanding);
            // Expanding a very thin image would make it far wider than the box.
            if (target.width() > fitBox.width() || target.height() > fitBox.height())
                target = fitted;
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    } else {
        const QSize storedSize = reader.size();
        if (storedSize.isValid()) {
            // The reader scales before it applies the orientation, so the fit uses the stored
            // size; the size reported is the one the picture is shown at.
            reader.setScaledSize(fittedSize(storedSize));
            originalSize = storedSize;
            if (reader.transformation() & QImageIOHandler::TransformationRotate90)
                originalSize.transpose();
            image = ImageMetadata::readUpright(reader);
        } else {
            // A reader that cannot tell the size from the header: decode fully, then fit.
            image = ImageMetadata::readUpright(reader);
            if (!image.isNull()) {
                originalSize = image.size();
                image = image.scaled(fittedSize(originalSize), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
            }
        }
    }

    if (aborted) {
        qCDebug(lcImageIo) << "abort:" << path;
        return;
    }

    // The tile is shown as it is: pixels of another colour space are brought into sRGB.
    image = ScreenColour::inSrgb(image);

    QPixmap tile(tileSize);
    tile.fill(Qt::transparent);
    if (!image.isNull()) {
        // Shrunk to fit the icon rectangle (never enlarged, never empty) and centred in it.
        QSize size = image.size();
        if (size.width() > iconRect.width() || size.height() > iconRect.height())
            size = size.scaled(iconRect.size(), Qt::KeepAspectRatio);
        size = size.expandedTo(QSize(1, 1));
        const QRect target(iconRect.x() + (iconRect.width() - size.width()) / 2,
                           iconRect.y() + (iconRect.height() - size.height()) / 2,
                           size.width(), size.height());
        QPainter painter(&tile);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target.topLeft(),
                          size == image.size()
                              ? image
                              : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    if (shownSize.isValid()) {
        const QSize onScreen = (QSizeF(shownSize) * pixelRatio).toSize();
        if (onScreen.width() < tile.width() && onScreen.height() < tile.height() && !onScreen.isEmpty())
            tile = tile.scaled(onScreen, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    tile.setDevicePixelRatio(pixelRatio);

    emit readFinished(QIcon(tile), index, originalSize);
}
