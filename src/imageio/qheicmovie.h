#pragma once

#include "imageio/qmovieproxy.h"

#include <QMetaType>
#include <QString>

#include <memory>
#include <vector>

class QFile;
class QHeifHandler;

// Plays the top-level images of a HEIF file, 100 ms each, looping endlessly. currentImage()
// gives a frame as a reader gives it, currentPixmap() from pixels the decoder delivers in the
// format the pixmap keeps. Once a frame is delivered, the one jumpToNextFrame() goes to is
// decoded in the same form on a worker thread while it shows, and taken when it is asked for;
// any other frame, and one too large to be held ahead, is decoded when asked for. A movie that
// lets go of a frame under way ahead (destroyed, opened on another file) ends the decoder helper
// at work on it rather than wait for it: nothing holds a quit for a frame nobody sees. The GUI
// thread waits for a small frame guiWaitLimit() at most, decoded ahead or not: a helper that hangs
// longer is ended, and the frame fails like a damaged one from then on. Content that
// is not HEIF is refused whatever the name; a frame beyond the pixel limit has an empty
// rectangle and no image.
class QHEICMovie : public QMovieProxy
{
public:
    QHEICMovie() = default;
    // A copy opens its own handler on the same file at the same frame; it never shares the
    // handler of the original, nor a frame decoded ahead.
    QHEICMovie(const QHEICMovie &other);
    QHEICMovie &operator=(const QHEICMovie &other);
    QHEICMovie(QHEICMovie &&other) noexcept;
    QHEICMovie &operator=(QHEICMovie &&other) noexcept;
    ~QHEICMovie() override;

    bool open(const QString &path);

    QRect frameRect() const override;
    QImage currentImage() const override;
    QPixmap currentPixmap() const override;
    // A frame of another colour space than sRGB decoded ahead, or by decodeCurrentFrame(), is
    // converted for the screen there too.
    QPixmap takeScreenPixmap() override;
    bool jumpToFrame(int frame) override;
    int currentFrameNumber() const override;
    int nextFrameDelay() const override;
    int loopCount() const override;
    int frameCount() const override;
    bool isValid() const override;
    bool jumpToNextFrame() override;
    QString lastErrorString() const override;
    // A frame as large as the current one of more than a megapixel takes a tenth of a second
    // or more to decode: unless it is the one already decoded ahead, it is decoded ahead when
    // stepped to, and shown when done.
    bool canJumpQuickly(int frame) override;
    bool prepareFrame(int frame) override;
    void decodeCurrentFrame() override;

    void swap(QHEICMovie &other) noexcept;

    // For tests: called with a frame's number just before it is decoded, on a worker thread
    // for a frame decoded ahead, on the calling thread for one decoded when asked for. Null
    // unless a test sets it.
    enum class Decode { Ahead, WhenAsked };
    using DecodeHook = void (*)(int frame, Decode where);
    static void setDecodeHook(DecodeHook hook);
    // Waits until no movie decodes a frame ahead: tests that count the decoder helpers call it.
    static void waitForDecodesAhead();
    // The longest the GUI thread waits for a frame of setQuickDecodePixels() pixels or fewer, in
    // milliseconds: its decode is then given up, and the frame fails like a damaged one without
    // being decoded again.
    static int guiWaitLimit();
    // For tests: frames of more pixels than this are got ready by prepareFrame() (2^20 unless
    // a test sets another number; a negative one restores it).
    static void setQuickDecodePixels(qint64 pixels);

private:
    struct Ahead;

    QImage read(bool forPixmap) const;
    QImage readCurrent(bool forPixmap) const;
    void decodeAhead(int frame, bool forPixmap) const;
    void dropAhead() noexcept;
    void dropDecoded() const noexcept;
    bool isGivenUp(int frame) const;
    void giveUp(int frame) const;

    QHeifHandler *handler = nullptr;
    // The opened file the handler reads; its path is kept for copies.
    QFile *file = nullptr;
    QString path;
    int current = 0;
    bool valid = false;
    mutable QString error;
    // The frame decoded ahead, shared with the task that decodes it.
    mutable std::shared_ptr<Ahead> ahead;
    // The frame decodeCurrentFrame() decoded for currentPixmap() (null when its decode failed),
    // or -1; its pixels go with the first currentPixmap() of that frame.
    mutable int decodedFrame = -1;
    mutable QImage decoded;
    // decoded converted for the screen, when it needs that.
    mutable QImage decodedShown;
    // The last frame read for a pixmap converted for the screen, when that was done off the
    // thread that asked for it; takeScreenPixmap() takes it.
    mutable QImage shown;
    // Frames whose decode the GUI thread gave up waiting for: they fail at once from then on,
    // and are not decoded ahead.
    mutable std::vector<int> givenUpFrames;
};

Q_DECLARE_METATYPE(QHEICMovie)
