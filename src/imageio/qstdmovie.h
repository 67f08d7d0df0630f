#pragma once

#include "imageio/qmovieproxy.h"

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QString>

#include <map>
#include <memory>

// Plays what Qt's image readers animate themselves (GIF, APNG, animated WebP), as QMovie would,
// stepped by the owner. The file is opened once: playback goes on reading it whatever becomes
// of the path.
//
// A frame of such a file is drawn over the ones before it, so reaching an earlier frame means
// decoding the animation again from its start. Decoded frames are therefore kept, those nearest
// the current one first, up to a limit in bytes. Once a frame is there, the one after it (the
// first after the last) is decoded on a worker thread through the same opening when the reader
// is a decode or two before it, unless frames are too large to hold one more. A frame of a
// megapixel or less a decode or two away is quick to reach (a decode ahead under way is let
// finish first); a larger one only when it is ready (kept, or just read). Any other frame is
// got ready by prepareFrame() on the worker, which decodes the file again when it must and
// keeps the frames just before the one asked for. jumpToFrame() itself always gets to the frame,
// decoding on the calling thread what is not ready.
//
// A frame of another colour space than sRGB (an animated WebP with a profile) that the worker
// decodes for the view to go to, or that decodeCurrentFrame() finds, is converted for the screen
// there too, and kept with the frame; takeScreenPixmap() hands it over.
class QStdMovie : public QMovieProxy
{
public:
    QStdMovie();
    // A copy opens the path again with the same format and goes to the same frame; it shares
    // nothing with the original. It is invalid when the path no longer leads to a regular file.
    QStdMovie(const QStdMovie &other);
    QStdMovie &operator=(const QStdMovie &other);
    QStdMovie(QStdMovie &&other) noexcept;
    QStdMovie &operator=(QStdMovie &&other) noexcept;
    ~QStdMovie() override;

    bool open(const QString &path, const QByteArray &format);

    QRect frameRect() const override;
    QImage currentImage() const override;
    QPixmap currentPixmap() const override;
    QPixmap takeScreenPixmap() override;
    bool jumpToFrame(int frame) override;
    int currentFrameNumber() const override;
    int nextFrameDelay() const override;
    int loopCount() const override;
    int frameCount() const override;
    bool isValid() const override;
    bool jumpToNextFrame() override;
    QString lastErrorString() const override;
    bool canJumpQuickly(int frame) override;
    bool prepareFrame(int frame) override;
    // The current frame is decoded already (by open() or jumpToFrame()); this converts it for
    // the screen when it needs that.
    void decodeCurrentFrame() override;

    void swap(QStdMovie &other) noexcept;

    // For tests: called with a frame's number just before it is decoded, on the worker thread
    // for a frame decoded ahead or by prepareFrame(), on the calling thread otherwise. Null
    // unless a test sets it.
    enum class Decode { Prepared, WhenAsked };
    using DecodeHook = void (*)(int frame, Decode where);
    static void setDecodeHook(DecodeHook hook);
    // For tests: the bytes of decoded frames a movie keeps besides the current one (64 MiB
    // unless a test sets another limit; a negative one restores it).
    static void setKeptBytesLimit(qint64 bytes);
    // Waits until no movie decodes frames on a worker thread.
    static void waitForPreparedFrames();

private:
    struct Cursor;
    struct Replay;
    struct KeptFrame
    {
        QImage image;
        // image converted for the screen, when that was done where it was decoded.
        QImage shown;
        int delay = 0;
    };

    // Takes the reader back from a replay with the frames it kept: only if the replay is done,
    // after the frame it decodes now, or once it has got to its frame.
    enum class TakeBack { IfDone, AfterCurrentFrame, WhenDone };
    void takeBack(TakeBack when);
    bool decodeTo(int frame);
    void show(int frame, const KeptFrame &shown);
    // Whether jumpToFrame(frame) shows the frame without a decode: it is kept, or the reader
    // has just read it.
    bool isReady(int frame) const;
    bool failsAtOnce(int frame) const;
    // Whether the frames are small enough to be decoded on the calling thread when stepped to.
    bool smallFrames() const;
    // Number of frames the reader would decode to go on from the current frame to frame one
    // step at a time, or -1 when it would have to start again from the first frame.
    int stepsTo(int frame) const;
    // Number of frames jumpToFrame(frame) would decode, or -1 when it would start again from
    // the first frame (or a replay has the reader).
    int decodesToJump(int frame) const;
    // Hands the reader to a replay that decodes up to frame on a worker thread; the frames
    // kept when it is done are those nearest around. ahead: the decode of the next frame.
    void startReplay(int frame, int around, bool ahead);
    // Starts decoding the frame after the current one (the first after the last) on a worker
    // thread, unless it is ready, a replay is under way, or the frames are too large to hold
    // one more.
    void decodeAhead();
    // Stops a replay under way and lets go of the reader and every frame held, large frames on
    // the thread that lets go of large pictures (ImageReleaser).
    void letGoOfFrames();

    // The reader on the opened file; null while a replay has it.
    std::unique_ptr<Cursor> cursor;
    std::shared_ptr<Replay> replay;
    std::map<int, KeptFrame> kept;
    qint64 keptBytes = 0;
    // As given to open(); a copy opens them again.
    QString path;
    QByteArray format;
    bool valid = false;
    int frames = 0;
    int current = 0;
    QImage image;
    // The current frame converted for the screen until takeScreenPixmap() takes it; null when
    // it was not converted.
    QImage screenImage;
    int delay = 100;
    // The first frame that could not be decoded: neither it nor a later one is tried again.
    int unreadableFrom = -1;
    QString error;
};

Q_DECLARE_METATYPE(QStdMovie)
