#include "imageio/qheicmovie.h"

#include "common/fileutils.h"
#include "common/imagelimits.h"
#include "imageio/qheifhandler.h"

#include <QFile>
#include <QVariant>

#include <utility>

QHEICMovie::QHEICMovie(const QHEICMovie &other)
    : QMovieProxy(other)
{
    if (!other.handler)
        return;
    open(other.path);
    valid = valid && other.valid;
    if (valid)
        jumpToFrame(other.current);
}

QHEICMovie &QHEICMovie::operator=(const QHEICMovie &other)
{
    if (this != &other) {
        QHEICMovie copy(other);
        swap(copy);
    }
    return *this;
}

QHEICMovie::QHEICMovie(QHEICMovie &&other) noexcept
    : QMovieProxy(other)
{
    swap(other);
}

QHEICMovie &QHEICMovie::operator=(QHEICMovie &&other) noexcept
{
    swap(other);
    return *this;
}

QHEICMovie::~QHEICMovie()
{
    delete handler;
    delete file;
}

void QHEICMovie::swap(QHEICMovie &other) noexcept
{
    std::swap(handler, other.handler);
    std::swap(file, other.file);
    std::swap(path, other.path);
    std::swap(current, other.current);
    std::swap(valid, other.valid);
    std::swap(error, other.error);
}

bool QHEICMovie::open(const QString &path)
{
    delete handler;
    handler = new QHeifHandler;
    delete file;
    file = new QFile;
    this->path = path;
    valid = false;
    error.clear();
    // Only a regular file is opened (a pipe would block, a device could feed without end), and
    // only once: frames are read through this opening, whatever the path names later.
    if (!openRegularFile(path, file)) {
        error = QStringLiteral("The file cannot be opened as a regular file");
        return false;
    }
    // Only HEIF content is played, whatever the name says.
    handler->setDevice(file);
    if (!handler->canRead()) {
        error = QStringLiteral("The file holds no HEIF image");
        return false;
    }
    if (handler->imageCount() < 1) {
        error = QStringLiteral("The HEIF file cannot be read");
        return false;
    }
    valid = true;
    // The handler starts at the primary image, which need not be the first one; report the
    // frame that currentImage() really delivers.
    current = qMax(0, handler->currentImageNumber());
    return valid;
}

QRect QHEICMovie::frameRect() const
{
    if (!isValid())
        return QRect();
    const QSize size = handler->option(QImageIOHandler::Size).toSize();
    return withinPixelLimit(size) ? QRect(QPoint(0, 0), size) : QRect();
}

// forPixmap: in ARGB32 (RGB32 without alpha), which a pixmap keeps as it is; otherwise as a
// reader gives it.
QImage QHEICMovie::read(bool forPixmap) const
{
    // A frame beyond the pixel limit is never decoded.
    if (frameRect().isEmpty())
        return QImage();
    QImage frame;
    handler->setArgb32Output(forPixmap);
    if (!handler->read(&frame)) {
        error = QStringLiteral("The frame cannot be decoded");
        return QImage();
    }
    return frame;
}

QImage QHEICMovie::currentImage() const
{
    return read(false);
}

QPixmap QHEICMovie::currentPixmap() const
{
    return QPixmap::fromImage(read(true));
}

bool QHEICMovie::jumpToFrame(int frame)
{
    if (!isValid())
        return false;
    if (frame < 0 || frame >= handler->imageCount())
        return false;
    if (!handler->jumpToImage(frame))
        return false;
    current = frame;
    return true;
}

int QHEICMovie::currentFrameNumber() const
{
    return isValid() ? current : 0;
}

int QHEICMovie::nextFrameDelay() const
{
    return 100;
}

int QHEICMovie::loopCount() const
{
    return -1;
}

int QHEICMovie::frameCount() const
{
    return isValid() ? handler->imageCount() : 0;
}

bool QHEICMovie::isValid() const
{
    return valid && handler;
}

bool QHEICMovie::jumpToNextFrame()
{
    if (!isValid())
        return false;
    // The current index only moves when the handler really got there.
    const int next = current + 1 >= frameCount() ? 0 : current + 1;
    return jumpToFrame(next);
}

QString QHEICMovie::lastErrorString() const
{
    return error;
}
