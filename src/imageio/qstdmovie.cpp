#include "imageio/qstdmovie.h"

#include "common/fileutils.h"
#include "imageio/imageiologging.h"

#include <QFile>
#include <QFileInfo>
#include <QMovie>

#include <memory>
#include <utility>

QStdMovie::QStdMovie(const QStdMovie &other)
    : QMovieProxy(other)
{
    // The path may no longer lead to a regular file: the copy then stays invalid.
    if (!other.movie || !open(other.path, other.movie->format()))
        return;
    // QMovie only steps forward one frame at a time (or back to the first one).
    const int frame = other.movie->currentFrameNumber();
    while (movie->currentFrameNumber() < frame && movie->jumpToNextFrame()) {
    }
}

QStdMovie &QStdMovie::operator=(const QStdMovie &other)
{
    if (this != &other) {
        QStdMovie copy(other);
        swap(copy);
    }
    return *this;
}

QStdMovie::QStdMovie(QStdMovie &&other) noexcept
    : QMovieProxy(other)
{
    swap(other);
}

QStdMovie &QStdMovie::operator=(QStdMovie &&other) noexcept
{
    swap(other);
    return *this;
}

QStdMovie::~QStdMovie()
{
    delete movie;
}

void QStdMovie::swap(QStdMovie &other) noexcept
{
    std::swap(movie, other.movie);
    std::swap(path, other.path);
}

bool QStdMovie::open(const QString &path, const QByteArray &format)
{
    delete movie;
    movie = nullptr;
    this->path = path;
    // The file is opened once and QMovie reads it through the device: going back to the first
    // frame it seeks instead of opening the path again, which by then may be a pipe.
    auto file = std::make_unique<QFile>();
    if (!openRegularFile(path, file.get())) {
        // Only a regular file is opened (a pipe would block, a device could feed without end);
        // the source then stays invalid. A missing or unreadable file is QMovie's to report: it
        // gets no device at all.
        if (QFileInfo::exists(path) && !isRegularFile(path))
            return false;
        qCDebug(lcImageIo) << "cannot open:" << path;
        file.reset();
    }
    movie = new QMovie;
    movie->setFormat(format);
    if (file) {
        file->setParent(movie);
        movie->setDevice(file.release());
    }
    movie->jumpToFrame(0);
    return true;
}

QRect QStdMovie::frameRect() const
{
    return isValid() ? movie->frameRect() : QRect();
}

QImage QStdMovie::currentImage() const
{
    return isValid() ? movie->currentImage() : QImage();
}

QPixmap QStdMovie::currentPixmap() const
{
    return isValid() ? movie->currentPixmap() : QPixmap();
}

bool QStdMovie::jumpToFrame(int frame)
{
    return isValid() && movie->jumpToFrame(frame);
}

int QStdMovie::currentFrameNumber() const
{
    return isValid() ? movie->currentFrameNumber() : 0;
}

int QStdMovie::nextFrameDelay() const
{
    return isValid() ? movie->nextFrameDelay() : 100;
}

int QStdMovie::loopCount() const
{
    return isValid() ? -1 : 0;
}

int QStdMovie::frameCount() const
{
    // QMovie answers -1 when its reader cannot even start.
    return isValid() ? qMax(0, movie->frameCount()) : 0;
}

bool QStdMovie::isValid() const
{
    return movie != nullptr;
}

bool QStdMovie::jumpToNextFrame()
{
    return isValid() && movie->jumpToNextFrame();
}

QString QStdMovie::lastErrorString() const
{
    return isValid() ? movie->lastErrorString() : QString();
}
