#include "imageio/qstdmovie.h"

#include "common/fileutils.h"
#include "common/imagelimits.h"
#include "common/screencolour.h"
#include "imageio/imageiologging.h"
#include "imageio/imagereleaser.h"
#include "imageio/qheifplugin.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace {

constexpr qint64 DefaultKeptBytes = qint64(64) << 20;
// A frame of more pixels is not decoded ahead: held beside the one shown it would cost its
// whole size once more (128 MiB at this size). It is got ready when the view gets to it.
constexpr qint64 MaxAheadPixels = qint64(1) << 25;
// Frames of this many pixels or fewer take a few milliseconds to decode: one a decode or two
// away is decoded when stepped to. Larger ones are shown only when ready, and got ready on the
// worker thread otherwise.
constexpr qint64 QuickPixels = qint64(1) << 20;
// A small frame this many decodes away or fewer is decoded when asked for.
constexpr int QuickDecodes = 2;
// The frame ahead is decoded only when the reader is this many decodes or fewer before it (the
// first frame is one decode away): a reader left elsewhere by steps over kept frames would
// decode many frames to get there, and the frame may never be asked for.
constexpr int AheadDecodes = 2;

std::atomic<qint64> keptBytesLimit{DefaultKeptBytes};
std::atomic<QStdMovie::DecodeHook> decodeHook{nullptr};

void callDecodeHook(int frame, QStdMovie::Decode where)
{
    if (const QStdMovie::DecodeHook hook = decodeHook.load())
        hook(frame, where);
}

// The threads that decode frames for prepareFrame(). Made after the logging category a decode
// uses and the thread that lets go of the frames it drops, so that at exit it is destroyed
// before them, once a decode still running has ended.
QThreadPool &replayThreads()
{
    lcImageIo();
    ImageReleaser::prepare();
    static QThreadPool threads;
    return threads;
}

} // namespace

// The reader on the movie's one opening of the file, and the frame it read last. Used by one
// thread at a time: the movie's, or a replay's while it has it.
struct QStdMovie::Cursor
{
    // Null when the file could not be opened.
    std::unique_ptr<QFile> file;
    QByteArray format;
    qint64 start = 0;
    std::unique_ptr<QImageReader> reader;
    // -1 before the first frame.
    int frame = -1;
    QImage image;
    // image converted for the screen, when the frame was decoded for the view to go to.
    QImage shown;
    int delay = 0;
    // Set when the reader ran out of frames after the last one.
    bool atEnd = false;

    // Back to the start of the file, with a new reader: a frame is drawn over the ones before
    // it, and readers only go forward.
    void rewind()
    {
        reader.reset();
        frame = -1;
        // The frame it read last may be held nowhere else.
        ImageReleaser::release(std::exchange(image, QImage()));
        ImageReleaser::release(std::exchange(shown, QImage()));
        atEnd = false;
        if (!file || !file->seek(start))
            return;
        // Through the program's key for the format, where it has one, so that a frame has the
        // resolution every reader of the program gives. Qt's reader of the format would take
        // the content up before the key was asked about, were the reader to judge by content.
        const QByteArray key = QHeifPlugin::readerKey(format);
        reader = std::make_unique<QImageReader>(file.get(), key);
        if (key != format)
            reader->setAutoDetectImageFormat(false);
    }

    bool readNext(QStdMovie::Decode where)
    {
        atEnd = false;
        if (!reader)
            return false;
        if (!reader->canRead()) {
            atEnd = frame >= 0;
            return false;
        }
        callDecodeHook(frame + 1, where);
        QImage next = reader->read();
        if (next.isNull())
            return false;
        ImageReleaser::release(std::exchange(image, std::move(next)));
        ImageReleaser::release(std::exchange(shown, QImage()));
        delay = reader->nextImageDelay();
        ++frame;
        return true;
    }

    // Converts the frame just read for the screen, when it has another colour space than sRGB.
    void convertForScreen()
    {
        if (ScreenColour::needsConversion(image))
            shown = ScreenColour::forScreen(image);
    }

    KeptFrame kept() const { return KeptFrame{image, shown, delay}; }

    QString errorString() const
    {
        return reader ? reader->errorString() : QStringLiteral("The file cannot be opened");
    }
};

namespace {

template<typename Frame>
qint64 bytesOf(const Frame &frame)
{
    return frame.image.sizeInBytes() + frame.shown.sizeInBytes();
}

// A frame dropped while the animation plays may be the last holder of its pixels: large ones
// are given back off the thread that plays it (and off a replay's, which has frames to decode).
template<typename Frame>
void letGo(Frame &frame)
{
    ImageReleaser::release(std::exchange(frame.image, QImage()));
    ImageReleaser::release(std::exchange(frame.shown, QImage()));
}

// Drops the frames farthest from around until bytes are within limit, or keep frames are left.
template<typename Map>
void dropFarthest(Map &frames, qint64 &bytes, qint64 limit, int around, size_t keep)
{
    while (bytes > limit && frames.size() > keep) {
        // The farthest frame is at one end or the other.
        const auto first = frames.begin();
        const auto last = std::prev(frames.end());
        const auto drop = qAbs(first->first - around) > qAbs(last->first - around) ? first : last;
        bytes -= bytesOf(drop->second);
        letGo(drop->second);
        frames.erase(drop);
    }
}

// Adds a frame to frames and, over the limit, drops those farthest from around (the frame
// last asked for); a single frame over the limit stays.
template<typename Map, typename Frame>
void keepFrame(Map &frames, qint64 &bytes, int frame, const Frame &kept, int around)
{
    const auto found = frames.find(frame);
    if (found != frames.end()) {
        bytes -= bytesOf(found->second);
        letGo(found->second);
        frames.erase(found);
    }
    frames.emplace(frame, kept);
    bytes += bytesOf(kept);
    dropFarthest(frames, bytes, keptBytesLimit.load(), around, 1);
}

} // namespace

// Decodes up to the frame asked for on a thread of replayThreads(), through the movie's cursor,
// which the movie takes back when the replay is done (or stopped). The movie and the task share
// it, and whichever lets go last frees it.
struct QStdMovie::Replay
{
    void run();

    std::mutex mutex;
    std::condition_variable finished;
    // All below under mutex, but the cursor, which the task alone uses until done.
    std::unique_ptr<Cursor> cursor;
    int target = 0;
    // The frame that the frames kept are to be nearest to once the movie takes them: the one
    // asked for, or for a decode ahead the one shown, so that the frame ahead does not push out
    // the frames a step back shows (it stays in the reader anyway).
    int around = 0;
    // A decode of the frame after the one shown, which nothing waits for yet.
    bool ahead = false;
    bool stop = false;
    bool done = false;
    std::map<int, KeptFrame> frames;
    qint64 bytes = 0;
    bool failed = false;
    QString error;
};

void QStdMovie::Replay::run()
{
    for (;;) {
        int wanted = 0;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (stop || cursor->frame == target)
                break;
            wanted = target;
        }
        if (cursor->frame > wanted)
            cursor->rewind();
        const bool read = cursor->readNext(Decode::Prepared);
        // The frame the view is to go to is converted for the screen here, off its thread.
        if (read && cursor->frame == wanted)
            cursor->convertForScreen();
        const std::lock_guard<std::mutex> lock(mutex);
        if (!read) {
            failed = true;
            error = cursor->errorString();
            break;
        }
        keepFrame(frames, bytes, cursor->frame, cursor->kept(), target);
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_all();
}

void QStdMovie::setDecodeHook(DecodeHook hook)
{
    decodeHook.store(hook);
}

void QStdMovie::setKeptBytesLimit(qint64 bytes)
{
    keptBytesLimit.store(bytes < 0 ? DefaultKeptBytes : bytes);
}

void QStdMovie::waitForPreparedFrames()
{
    replayThreads().waitForDone();
}

QStdMovie::QStdMovie() = default;

QStdMovie::QStdMovie(const QStdMovie &other)
    : QMovieProxy(other)
{
    // The path may no longer lead to a regular file: the copy then stays invalid.
    if (!other.valid || !open(other.path, other.format))
        return;
    if (other.current != current)
        jumpToFrame(other.current);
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
    letGoOfFrames();
}

void QStdMovie::letGoOfFrames()
{
    // A replay under way stops after its current frame and frees the file itself.
    if (replay) {
        const std::lock_guard<std::mutex> lock(replay->mutex);
        replay->stop = true;
    }
    // The frames of one animation share the canvas size. Large ones are let go of elsewhere:
    // giving a gigabyte's pages back takes a tenth of a second, one stall per frame held when
    // the user goes on to another file. The reader goes with them, since it keeps the last frame
    // it read (and a decoder may keep a canvas of its own), and so does a replay's share of them.
    const bool large = image.sizeInBytes() > ImageReleaser::LargeBytes
                       || (cursor && cursor->image.sizeInBytes() > ImageReleaser::LargeBytes)
                       || (!kept.empty() && kept.begin()->second.image.sizeInBytes() > ImageReleaser::LargeBytes);
    if (large) {
        struct Held
        {
            std::unique_ptr<Cursor> cursor;
            std::shared_ptr<Replay> replay;
            std::map<int, KeptFrame> kept;
            QImage image;
            QImage screenImage;
        };
        auto held = std::make_shared<Held>();
        held->cursor = std::move(cursor);
        held->replay = std::move(replay);
        held->kept.swap(kept);
        held->image = std::move(image);
        held->screenImage = std::move(screenImage);
        ImageReleaser::release(std::shared_ptr<void>(std::move(held)));
    }
    replay.reset();
    cursor.reset();
    kept.clear();
    keptBytes = 0;
    image = QImage();
    screenImage = QImage();
}

void QStdMovie::swap(QStdMovie &other) noexcept
{
    std::swap(cursor, other.cursor);
    std::swap(replay, other.replay);
    std::swap(kept, other.kept);
    std::swap(keptBytes, other.keptBytes);
    std::swap(path, other.path);
    std::swap(format, other.format);
    std::swap(valid, other.valid);
    std::swap(frames, other.frames);
    std::swap(current, other.current);
    std::swap(image, other.image);
    std::swap(screenImage, other.screenImage);
    std::swap(delay, other.delay);
    std::swap(unreadableFrom, other.unreadableFrom);
    std::swap(error, other.error);
}

bool QStdMovie::open(const QString &path, const QByteArray &format)
{
    letGoOfFrames();
    valid = false;
    frames = 0;
    current = 0;
    delay = 100;
    unreadableFrom = -1;
    error.clear();
    this->path = path;
    this->format = format;

    // The file is opened once and every frame is read through that opening, also after going
    // back to the first frame, when the path may by then name a pipe.
    auto file = std::make_unique<QFile>();
    if (!openRegularFile(path, file.get())) {
        // Only a regular file is opened (a pipe would block, a device could feed without end);
        // the source then stays invalid. A missing or unreadable file plays nothing.
        if (QFileInfo::exists(path) && !isRegularFile(path))
            return false;
        qCDebug(lcImageIo) << "cannot open:" << path;
        file.reset();
    }
    cursor = std::make_unique<Cursor>();
    cursor->format = format;
    if (file) {
        cursor->start = file->pos();
        cursor->file = std::move(file);
    }
    cursor->rewind();
    valid = true;
    if (cursor->reader) {
        frames = qMax(0, cursor->reader->imageCount());
        // Qt's decoders allocate whatever size a header claims.
        if (!withinPixelLimit(*cursor->reader)) {
            frames = 0;
            unreadableFrom = 0;
            error = QStringLiteral("The image is too large");
            return true;
        }
    }
    if (decodeTo(0))
        decodeAhead();
    return true;
}

QRect QStdMovie::frameRect() const
{
    return isValid() ? image.rect() : QRect();
}

QImage QStdMovie::currentImage() const
{
    return isValid() ? image : QImage();
}

QPixmap QStdMovie::currentPixmap() const
{
    return isValid() && !image.isNull() ? QPixmap::fromImage(image) : QPixmap();
}

QPixmap QStdMovie::takeScreenPixmap()
{
    QImage taken = std::move(screenImage);
    screenImage = QImage();
    return taken.isNull() ? QPixmap() : QPixmap::fromImage(std::move(taken));
}

void QStdMovie::show(int frame, const KeptFrame &shown)
{
    current = frame;
    // The frame shown before may be held nowhere else by now.
    ImageReleaser::release(std::exchange(image, shown.image));
    ImageReleaser::release(std::exchange(screenImage, shown.shown));
    delay = shown.delay;
}

void QStdMovie::takeBack(TakeBack when)
{
    if (!replay)
        return;
    std::unique_lock<std::mutex> lock(replay->mutex);
    if (!replay->done) {
        if (when == TakeBack::IfDone)
            return;
        if (when == TakeBack::AfterCurrentFrame)
            replay->stop = true;
        replay->finished.wait(lock, [this] { return replay->done; });
    }
    cursor = std::move(replay->cursor);
    // The frames a replay kept, those just before the one asked for, come first: the ones
    // kept after it are a decode each from where the reader now stands. A frame decoded ahead
    // only takes the place of kept frames farther from the one shown.
    const int around = replay->around;
    if (around == replay->target)
        dropFarthest(kept, keptBytes, keptBytesLimit.load() - replay->bytes, around, 0);
    for (auto &frame : replay->frames)
        keepFrame(kept, keptBytes, frame.first, frame.second, around);
    if (replay->failed && cursor) {
        if (cursor->atEnd && frames == 0)
            frames = cursor->frame + 1;
        else if (unreadableFrom < 0 || cursor->frame + 1 < unreadableFrom)
            unreadableFrom = cursor->frame + 1;
        error = replay->error;
    }
    lock.unlock();
    replay.reset();
}

bool QStdMovie::decodeTo(int frame)
{
    takeBack(TakeBack::IfDone);
    const auto found = kept.find(frame);
    if (found != kept.end()) {
        show(frame, found->second);
        return true;
    }
    // A replay under way gives the reader back after the frame it decodes now.
    takeBack(TakeBack::AfterCurrentFrame);
    if (!cursor || (unreadableFrom >= 0 && frame >= unreadableFrom))
        return false;
    if (cursor->frame == frame && !cursor->image.isNull()) {
        show(frame, cursor->kept());
        return true;
    }
    if (cursor->frame > frame || cursor->frame < 0)
        cursor->rewind();
    while (cursor->frame < frame) {
        if (!cursor->readNext(Decode::WhenAsked)) {
            error = cursor->errorString();
            // A reader that could not tell how many frames there are has now counted them.
            if (cursor->atEnd && frames == 0)
                frames = cursor->frame + 1;
            else
                unreadableFrom = cursor->frame + 1;
            return false;
        }
        keepFrame(kept, keptBytes, cursor->frame, cursor->kept(), frame);
    }
    show(frame, cursor->kept());
    return true;
}

bool QStdMovie::jumpToFrame(int frame)
{
    if (!isValid() || frame < 0 || (frames > 0 && frame >= frames))
        return false;
    if ((frame != current || image.isNull()) && !decodeTo(frame))
        return false;
    decodeAhead();
    return true;
}

int QStdMovie::currentFrameNumber() const
{
    return isValid() ? current : 0;
}

int QStdMovie::nextFrameDelay() const
{
    return isValid() ? delay : 100;
}

int QStdMovie::loopCount() const
{
    return isValid() ? -1 : 0;
}

int QStdMovie::frameCount() const
{
    return isValid() ? frames : 0;
}

bool QStdMovie::isValid() const
{
    return valid;
}

bool QStdMovie::jumpToNextFrame()
{
    if (!isValid())
        return false;
    // After the last frame the animation starts again.
    if (frames > 0 && current + 1 >= frames)
        return jumpToFrame(0);
    if (jumpToFrame(current + 1))
        return true;
    return frames > 0 && current + 1 >= frames && jumpToFrame(0);
}

QString QStdMovie::lastErrorString() const
{
    return isValid() ? error : QString();
}

bool QStdMovie::isReady(int frame) const
{
    return kept.count(frame) || (cursor && cursor->frame == frame && !cursor->image.isNull());
}

bool QStdMovie::failsAtOnce(int frame) const
{
    return !isValid() || frame < 0 || (frames > 0 && frame >= frames)
           || (unreadableFrom >= 0 && frame >= unreadableFrom);
}

bool QStdMovie::smallFrames() const
{
    return qint64(image.width()) * image.height() <= QuickPixels;
}

int QStdMovie::stepsTo(int frame) const
{
    if (!cursor)
        return -1;
    int position = cursor->frame;
    int steps = 0;
    for (int next = current + 1; next <= frame; ++next) {
        if (kept.count(next))
            continue;
        if (position >= next)
            return -1;
        steps += next - position;
        position = next;
    }
    return steps;
}

int QStdMovie::decodesToJump(int frame) const
{
    if (frame == current || kept.count(frame))
        return 0;
    if (!cursor)
        return -1;
    if (cursor->frame == frame && !cursor->image.isNull())
        return 0;
    if (frame == 0)
        return 1;
    return cursor->frame < frame ? frame - cursor->frame : -1;
}

void QStdMovie::startReplay(int frame, int around, bool ahead)
{
    auto task = std::make_shared<Replay>();
    task->cursor = std::move(cursor);
    task->target = frame;
    task->around = around;
    task->ahead = ahead;
    replay = task;
    replayThreads().start([task] { task->run(); });
}

void QStdMovie::decodeAhead()
{
    if (!isValid() || replay || !cursor || image.isNull()
        || qint64(image.width()) * image.height() > MaxAheadPixels)
        return;
    // After the last frame the animation starts again.
    const int next = frames > 0 && current + 1 >= frames ? 0 : current + 1;
    if (next == current || failsAtOnce(next) || isReady(next))
        return;
    const int decodes = cursor->frame < next ? next - cursor->frame : next + 1;
    if (decodes > AheadDecodes)
        return;
    startReplay(next, current, true);
}

bool QStdMovie::canJumpQuickly(int frame)
{
    if (failsAtOnce(frame) || frame == current)
        return true;
    if (!smallFrames()) {
        takeBack(TakeBack::IfDone);
        return failsAtOnce(frame) || isReady(frame);
    }
    // A decode ahead of small frames ends within a decode or two: it is let finish rather than
    // have this thread decode what it is decoding.
    bool ahead = false;
    if (replay) {
        const std::lock_guard<std::mutex> lock(replay->mutex);
        ahead = replay->ahead;
    }
    takeBack(ahead ? TakeBack::WhenDone : TakeBack::IfDone);
    if (failsAtOnce(frame) || isReady(frame))
        return true;
    // The first frame is one decode away; a replay under way stops after its current frame.
    if (frame == 0)
        return true;
    const int decodes = frame < current ? decodesToJump(frame) : stepsTo(frame);
    return decodes >= 0 && decodes <= QuickDecodes;
}

void QStdMovie::decodeCurrentFrame()
{
    if (!isValid() || !ScreenColour::needsConversion(image))
        return;
    const auto found = kept.find(current);
    if (found != kept.end() && found->second.image.cacheKey() == image.cacheKey()
        && !found->second.shown.isNull()) {
        screenImage = found->second.shown;
        return;
    }
    screenImage = ScreenColour::forScreen(image);
    // Kept with the frame, so that coming back to it needs no conversion either.
    if (found != kept.end() && found->second.image.cacheKey() == image.cacheKey()) {
        keptBytes += screenImage.sizeInBytes() - found->second.shown.sizeInBytes();
        found->second.shown = screenImage;
        dropFarthest(kept, keptBytes, keptBytesLimit.load(), current, 1);
    }
}

bool QStdMovie::prepareFrame(int frame)
{
    // Ready once jumpToFrame() gets there at once (or fails at once).
    if (canJumpQuickly(frame))
        return false;
    if (replay) {
        // Under way: it goes on to the new frame, from the start again only if it is past it.
        const std::lock_guard<std::mutex> lock(replay->mutex);
        replay->target = frame;
        replay->around = frame;
        replay->ahead = false;
        return true;
    }
    startReplay(frame, frame, false);
    return true;
}
