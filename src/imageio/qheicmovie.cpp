#include "imageio/qheicmovie.h"

#include "common/fileutils.h"
#include "common/imagelimits.h"

#include <QFile>
#include <QImageReader>

#include <utility>

QHEICMovie::QHEICMovie(const QHEICMovie &other)
    : QMovieProxy(other)
{
    if (!other.reader)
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
    delete reader;
    delete file;
}

void QHEICMovie::swap(QHEICMovie &other) noexcept
{
    std::swap(reader, other.reader);
    std::swap(file, other.file);
    std::swap(path, other.path);
    std::swap(current, other.current);
    std::swap(valid, other.valid);
}

bool QHEICMovie::open(const QString &path)
{
    delete reader;
    reader = nullptr;
    delete file;
    file = new QFile;
    this->path = path;
    valid = false;
    reader = new QImageReader;
    // Only a regular file is opened (a pipe would block, a device could feed without end), and
    // only once: frames are read through this opening, whatever the path names later.
    if (!openImageReader(path, file, reader))
        return false;
    // Qt falls back to whatever decoder recognises the content; only the HEIF one is taken (the
    // others allocate whatever size a header claims). The reader was given the name's format
    // to try first, so the content's own format is asked of the file.
    valid = heifSuffixes().contains(QString::fromLatin1(QImageReader::imageFormat(file)))
            && reader->canRead() && reader->imageCount() > 0;
    // The reader starts at the primary image, which need not be the first one; report the
    // frame that currentImage() really delivers.
    if (valid)
        current = qMax(0, reader->currentImageNumber());
    return valid;
}

QRect QHEICMovie::frameRect() const
{
    if (!isValid())
        return QRect();
    const QSize size = reader->size();
    return withinPixelLimit(size) ? QRect(QPoint(0, 0), size) : QRect();
}

QImage QHEICMovie::currentImage() const
{
    // A frame beyond the pixel limit is never decoded.
    if (!isValid() || !withinPixelLimit(*reader))
        return QImage();
    return reader->read();
}

QPixmap QHEICMovie::currentPixmap() const
{
    return QPixmap::fromImage(currentImage());
}

bool QHEICMovie::jumpToFrame(int frame)
{
    if (!isValid())
        return false;
    if (frame < 0 || frame >= reader->imageCount())
        return false;
    if (!reader->jumpToImage(frame))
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
    return isValid() ? reader->imageCount() : 0;
}

bool QHEICMovie::isValid() const
{
    return valid && reader;
}

bool QHEICMovie::jumpToNextFrame()
{
    if (!isValid())
        return false;
    // The current index only moves when the reader really got there.
    const int next = current + 1 >= frameCount() ? 0 : current + 1;
    return jumpToFrame(next);
}

QString QHEICMovie::lastErrorString() const
{
    return reader ? reader->errorString() : QString();
}
