#pragma once

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>

// A source of animation frames: a HEIF file with several top-level images, or a file that
// QMovie plays (GIF, APNG, animated WebP). Owners delete it through this base.
class QMovieProxy
{
public:
    virtual ~QMovieProxy();

    // Rectangle of the current frame, origin at 0,0.
    virtual QRect frameRect() const = 0;
    virtual QImage currentImage() const = 0;
    virtual QPixmap currentPixmap() const = 0;
    virtual bool jumpToFrame(int frame) = 0;
    virtual int currentFrameNumber() const = 0;
    // Milliseconds until the next frame.
    virtual int nextFrameDelay() const = 0;
    // -1 loops endlessly.
    virtual int loopCount() const = 0;
    virtual int frameCount() const = 0;
    virtual bool isValid() const = 0;
    virtual bool jumpToNextFrame() = 0;
    virtual QString lastErrorString() const = 0;

protected:
    QMovieProxy() = default;
    QMovieProxy(const QMovieProxy &) = default;
    QMovieProxy &operator=(const QMovieProxy &) = default;
};
