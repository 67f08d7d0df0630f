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
    // What the screen shows of the frame that currentPixmap() just gave, when the source made it
    // off this thread: the frame's pixels brought into sRGB (ScreenColour::forScreen). A null
    // pixmap when it made none (the frame needs no conversion, or the caller converts it); the
    // second call for a frame gives none either. By default none is made.
    virtual QPixmap takeScreenPixmap();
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

    // Whether the frame is reached with a decode or two on this thread: by jumpToFrame() when
    // it lies before the current frame, by jumpToNextFrame() steps when after it. A source
    // whose frames build on the ones before may first have to decode all of those again; it
    // answers false, and prepareFrame() gets the frame ready off this thread. By default every
    // frame is quick to reach.
    virtual bool canJumpQuickly(int frame);
    // Starts getting the frame ready off this thread, or moves what is under way on to it; true
    // while that lasts, false once jumpToFrame() reaches the frame with a decode or two (or
    // fails at once).
    virtual bool prepareFrame(int frame);
    // Decodes the current frame on the calling thread, in the form currentPixmap() delivers, and
    // keeps it until currentPixmap() takes it without a decode of its own (or the movie goes to
    // another frame). A reader calls it before it hands the movie over to the thread that shows
    // it. By default the current frame is decoded already.
    virtual void decodeCurrentFrame();

protected:
    QMovieProxy() = default;
    QMovieProxy(const QMovieProxy &) = default;
    QMovieProxy &operator=(const QMovieProxy &) = default;
};
