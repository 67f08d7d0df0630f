#include "imageio/qheicmovie.h"

#include "common/fileutils.h"
#include "common/imagelimits.h"
#include "common/screencolour.h"
#include "imageio/heifdecoderpool.h"
#include "imageio/heifrequestdeadline.h"
#include "imageio/imageiologging.h"
#include "imageio/imagereleaser.h"
#include "imageio/qheifhandler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include <sys/stat.h>

namespace {

// A frame of more pixels is never decoded ahead: held beside the one shown it would cost its
// whole size once more (128 MiB at this size), so it is decoded when asked for.
constexpr qint64 MaxAheadPixels = qint64(1) << 25;

std::atomic<QHEICMovie::DecodeHook> decodeHook{nullptr};

// A frame of this many pixels or fewer is decoded when stepped to (a few hundredths of a
// second); a larger one is decoded ahead and shown when done.
constexpr qint64 DefaultQuickDecodePixels = qint64(1) << 20;
std::atomic<qint64> quickDecodePixels{DefaultQuickDecodePixels};

// The longest the GUI thread waits for a frame it reads itself (one of quickDecodePixels or
// fewer, which decodes in a few hundredths of a second): a helper that takes longer hangs on a
// crafted frame, and is ended rather than let freeze the window until the pool gives it up.
constexpr int GuiWaitMs = 2000;

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void callDecodeHook(int frame, QHEICMovie::Decode where)
{
    if (const QHEICMovie::DecodeHook hook = decodeHook.load())
        hook(frame, where);
}

// The threads that decode frames ahead. Made after the decoder pool and the logging category
// that a decode uses, so that at exit it is destroyed before them, once a decode still running
// has ended.
QThreadPool &aheadThreads()
{
    HeifDecoderPool::instance();
    lcHeif();
    static QThreadPool threads;
    return threads;
}

// What identifies an opened file and its bytes: the same file, not written to since.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp &other) const
    {
        return device == other.device && inode == other.inode && size == other.size
                && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
                && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};

FileStamp stampOf(const QFile &file)
{
    FileStamp stamp;
    struct stat info;
    if (file.handle() < 0 || ::fstat(file.handle(), &info) != 0)
        return stamp;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    stamp.changed = info.st_ctim;
    return stamp;
}

} // namespace

// The decode of one frame ahead, on a thread of aheadThreads(), through a handler of its own
// on an opening of its own of the movie's file. The movie and the task that decodes share it, and
// whichever lets go last frees it: a movie that is destroyed, moved or assigned to meanwhile
// never waits for the task, and the task never touches the movie.
struct QHEICMovie::Ahead
{
    enum Phase { Idle, Queued, Running, Done };
    enum Outcome { Decoded, Failed, NotTried };

    Ahead(const QString &path, const FileStamp &stamp)
        : path(path), stamp(stamp)
    {
    }

    // Runs the request numbered serial unless another one has replaced it by now.
    void run(quint64 serial);
    // Decodes frame through the task's own handler, opening the file first; NotTried when the
    // frame is not to be decoded ahead (the movie then decodes it as ever).
    Outcome decode(int frame, bool forPixmap, QImage *image);

    // The movie's file as it opened it; never changed.
    const QString path;
    const FileStamp stamp;

    // Used by one task at a time (taskMutex), and freed with the last owner. The handler goes
    // before the file it reads.
    std::mutex taskMutex;
    std::unique_ptr<QFile> file;
    std::unique_ptr<QHeifHandler> handler;
    bool unusable = false;

    // The frame wanted ahead and how far its decode got, under mutex. A new request, or none
    // (0), makes a task that has not started do nothing, and one that runs drop its result.
    std::mutex mutex;
    std::condition_variable finished;
    quint64 request = 0;
    quint64 lastRequest = 0;
    int frame = -1;
    bool forPixmap = false;
    Phase phase = Idle;
    Outcome outcome = NotTried;
    QImage image;
    // image converted for the screen, when it is a pixmap's frame that needs that.
    QImage shown;
    // The thread whose decode runs, and whether its HEIF requests were given up because the
    // movie let go of the decode (see dropAhead()).
    QThread *worker = nullptr;
    bool givenUp = false;
};

void QHEICMovie::Ahead::run(quint64 serial)
{
    // A request replaced while queued ends here, without waiting for the task before it.
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (request != serial)
            return;
    }
    const std::lock_guard<std::mutex> task(taskMutex);
    int wanted = 0;
    bool pixmap = false;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (request != serial)
            return;
        phase = Running;
        wanted = frame;
        pixmap = forPixmap;
        worker = QThread::currentThread();
    }
    QImage decoded;
    const Outcome result = decode(wanted, pixmap, &decoded);
    // A frame for the screen is converted here too, off the thread that shows it.
    QImage converted;
    if (result == Decoded && pixmap && ScreenColour::needsConversion(decoded))
        converted = ScreenColour::forScreen(decoded);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // The thread's requests are served again before it runs another task.
        worker = nullptr;
        if (givenUp) {
            givenUp = false;
            HeifDecoderPool::instance().resume(QThread::currentThread());
        }
        if (request == serial) {
            phase = Done;
            outcome = result;
            image = std::move(decoded);
            shown = std::move(converted);
        }
    }
    finished.notify_all();
}

QHEICMovie::Ahead::Outcome QHEICMovie::Ahead::decode(int wanted, bool pixmap, QImage *out)
{
    if (unusable)
        return NotTried;
    if (!handler) {
        // The frames decoded ahead must be those of the bytes the movie read: the same file,
        // not written to since. Only a regular file is opened, as the movie does.
        file = std::make_unique<QFile>();
        handler = std::make_unique<QHeifHandler>();
        unusable = !openRegularFile(path, file.get()) || stampOf(*file) != stamp;
        if (!unusable) {
            handler->setDevice(file.get());
            unusable = !handler->canRead() || handler->imageCount() < 1 || stampOf(*file) != stamp;
        }
        if (unusable)
            return NotTried;
    }
    if (!handler->jumpToImage(wanted))
        return NotTried;
    const QSize size = handler->option(QImageIOHandler::Size).toSize();
    if (!withinPixelLimit(size) || qint64(size.width()) * size.height() > MaxAheadPixels)
        return NotTried;
    callDecodeHook(wanted, Decode::Ahead);
    handler->setArgb32Output(pixmap);
    return handler->read(out) ? Decoded : Failed;
}

void QHEICMovie::setDecodeHook(DecodeHook hook)
{
    decodeHook.store(hook);
}

void QHEICMovie::waitForDecodesAhead()
{
    aheadThreads().waitForDone();
}

int QHEICMovie::guiWaitLimit()
{
    return GuiWaitMs;
}

void QHEICMovie::setQuickDecodePixels(qint64 pixels)
{
    quickDecodePixels.store(pixels < 0 ? DefaultQuickDecodePixels : pixels);
}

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
    dropAhead();
    dropDecoded();
    ImageReleaser::release(std::exchange(shown, QImage()));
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
    std::swap(ahead, other.ahead);
    std::swap(decodedFrame, other.decodedFrame);
    std::swap(decoded, other.decoded);
    std::swap(decodedShown, other.decodedShown);
    std::swap(shown, other.shown);
    std::swap(givenUpFrames, other.givenUpFrames);
}

void QHEICMovie::dropDecoded() const noexcept
{
    decodedFrame = -1;
    ImageReleaser::release(std::exchange(decoded, QImage()));
    ImageReleaser::release(std::exchange(decodedShown, QImage()));
}

void QHEICMovie::dropAhead() noexcept
{
    if (!ahead)
        return;
    QImage dropped;
    QImage droppedShown;
    {
        const std::lock_guard<std::mutex> lock(ahead->mutex);
        ahead->request = 0;
        ahead->phase = Ahead::Idle;
        dropped = std::move(ahead->image);
        droppedShown = std::move(ahead->shown);
        // Nobody will see the frame under way: its helper is ended rather than waited for, which
        // at a quit would hold the program until the helper answered or was given up (a crafted
        // file can make it hang). Under the mutex, so that the thread is still on this decode.
        if (ahead->worker && !ahead->givenUp) {
            ahead->givenUp = true;
            HeifDecoderPool::instance().abandon(ahead->worker);
        }
    }
    ahead.reset();
    ImageReleaser::release(std::move(dropped));
    ImageReleaser::release(std::move(droppedShown));
}

bool QHEICMovie::open(const QString &path)
{
    dropAhead();
    dropDecoded();
    ImageReleaser::release(std::exchange(shown, QImage()));
    delete handler;
    handler = new QHeifHandler;
    delete file;
    file = new QFile;
    this->path = path;
    valid = false;
    error.clear();
    givenUpFrames.clear();
    // Only a regular file is opened (a pipe would block, a device could feed without end), and
    // only once: frames are read through this opening, whatever the path names later.
    if (!openRegularFile(path, file)) {
        error = QStringLiteral("The file cannot be opened as a regular file");
        return false;
    }
    const FileStamp stamp = stampOf(*file);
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
    // Frames are decoded ahead only from a file that did not change while the handler read it.
    if (stampOf(*file) == stamp)
        ahead = std::make_shared<Ahead>(path, stamp);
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
// reader gives it. The frame that jumpToNextFrame() goes to is then decoded ahead in the same
// form.
QImage QHEICMovie::read(bool forPixmap) const
{
    const QImage frame = readCurrent(forPixmap);
    if (isValid()) {
        const int next = current + 1 >= frameCount() ? 0 : current + 1;
        if (next != current)
            decodeAhead(next, forPixmap);
    }
    return frame;
}

QImage QHEICMovie::readCurrent(bool forPixmap) const
{
    ImageReleaser::release(std::exchange(shown, QImage()));
    // A frame beyond the pixel limit is never decoded.
    const QRect rect = frameRect();
    if (rect.isEmpty())
        return QImage();
    // A frame that was given up for time is not waited for again.
    if (isGivenUp(current)) {
        error = QStringLiteral("The frame cannot be decoded");
        return QImage();
    }
    // The GUI thread reads small frames itself, and waits for them a short while at most.
    const bool bounded =
        onGuiThread() && qint64(rect.width()) * rect.height() <= quickDecodePixels.load();
    const QDeadlineTimer deadline(bounded ? GuiWaitMs : -1);
    if (decodedFrame == current && forPixmap) {
        // Decoded by decodeCurrentFrame(), which leaves no other frame behind; a failed decode
        // left its error.
        QImage frame = std::move(decoded);
        shown = std::move(decodedShown);
        dropDecoded();
        return frame;
    }
    QImage frame;
    if (ahead) {
        // The frame decoded ahead, when it is this one in this form: waited for when its decode
        // runs, taken when done. One that has not started yet is decoded here instead, as is
        // any other frame; a frame ahead that does not match stays for its turn.
        std::unique_lock<std::mutex> lock(ahead->mutex);
        if (ahead->phase != Ahead::Idle && ahead->frame == current && ahead->forPixmap == forPixmap) {
            const auto over = [this] { return ahead->phase != Ahead::Running; };
            bool late = false;
            if (!bounded) {
                ahead->finished.wait(lock, over);
            } else if (!ahead->finished.wait_for(
                           lock, std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())), over)) {
                // Its helper hangs: it is ended, after which the decode fails at once. Under the
                // mutex, so that the thread is still on this decode; the task serves its thread's
                // requests again when it ends.
                late = true;
                if (ahead->worker && !ahead->givenUp) {
                    ahead->givenUp = true;
                    HeifDecoderPool::instance().abandon(ahead->worker);
                }
                ahead->finished.wait(lock, over);
            }
            Ahead::Outcome outcome = ahead->phase == Ahead::Done ? ahead->outcome : Ahead::NotTried;
            if (late && outcome != Ahead::Decoded) {
                giveUp(current);
                outcome = Ahead::Failed;
            }
            frame = std::move(ahead->image);
            shown = std::move(ahead->shown);
            ahead->request = 0;
            ahead->phase = Ahead::Idle;
            lock.unlock();
            if (outcome == Ahead::Decoded)
                return frame;
            if (outcome == Ahead::Failed) {
                error = QStringLiteral("The frame cannot be decoded");
                return QImage();
            }
            frame = QImage();
        }
    }
    callDecodeHook(current, Decode::WhenAsked);
    handler->setArgb32Output(forPixmap);
    bool read = false;
    if (bounded) {
        const HeifRequestDeadline scope(int(std::max<qint64>(0, deadline.remainingTime())));
        read = handler->read(&frame);
        if (!read && HeifRequestDeadline::passed())
            giveUp(current);
    } else {
        read = handler->read(&frame);
    }
    if (!read) {
        error = QStringLiteral("The frame cannot be decoded");
        return QImage();
    }
    return frame;
}

bool QHEICMovie::isGivenUp(int frame) const
{
    return std::find(givenUpFrames.begin(), givenUpFrames.end(), frame) != givenUpFrames.end();
}

void QHEICMovie::giveUp(int frame) const
{
    if (isGivenUp(frame))
        return;
    givenUpFrames.push_back(frame);
    qCWarning(lcHeif, "QHEICMovie: frame %d was not decoded within %d ms; it is given up", frame, GuiWaitMs);
}

// Starts decoding frame in that form ahead, unless it is under way already; a frame ahead
// that was not taken is dropped.
void QHEICMovie::decodeAhead(int frame, bool forPixmap) const
{
    if (!ahead || isGivenUp(frame))
        return;
    QImage dropped;
    QImage droppedShown;
    quint64 serial = 0;
    {
        const std::lock_guard<std::mutex> lock(ahead->mutex);
        if (ahead->phase != Ahead::Idle && ahead->frame == frame && ahead->forPixmap == forPixmap)
            return;
        dropped = std::move(ahead->image);
        droppedShown = std::move(ahead->shown);
        serial = ++ahead->lastRequest;
        ahead->request = serial;
        ahead->frame = frame;
        ahead->forPixmap = forPixmap;
        ahead->phase = Ahead::Queued;
    }
    std::shared_ptr<Ahead> task = ahead;
    aheadThreads().start([task, serial] { task->run(serial); });
    // A frame decoded ahead that was not taken: large ones are let go of elsewhere.
    ImageReleaser::release(std::move(dropped));
    ImageReleaser::release(std::move(droppedShown));
}

QImage QHEICMovie::currentImage() const
{
    return read(false);
}

QPixmap QHEICMovie::currentPixmap() const
{
    return QPixmap::fromImage(read(true));
}

QPixmap QHEICMovie::takeScreenPixmap()
{
    QImage taken = std::move(shown);
    shown = QImage();
    return taken.isNull() ? QPixmap() : QPixmap::fromImage(std::move(taken));
}

bool QHEICMovie::jumpToFrame(int frame)
{
    if (!isValid())
        return false;
    if (frame < 0 || frame >= handler->imageCount())
        return false;
    if (!handler->jumpToImage(frame))
        return false;
    if (frame != decodedFrame)
        dropDecoded();
    if (frame != current)
        ImageReleaser::release(std::exchange(shown, QImage()));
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

bool QHEICMovie::canJumpQuickly(int frame)
{
    if (!isValid() || !ahead || frame < 0 || frame >= frameCount() || frame == current)
        return true;
    // The frame shown now tells how long one takes; the frames of a sequence share a size.
    const QRect shown = frameRect();
    if (qint64(shown.width()) * shown.height() <= quickDecodePixels.load())
        return true;
    const std::lock_guard<std::mutex> lock(ahead->mutex);
    return ahead->phase == Ahead::Done && ahead->frame == frame && ahead->forPixmap;
}

void QHEICMovie::decodeCurrentFrame()
{
    dropDecoded();
    if (!isValid())
        return;
    QImage frame = readCurrent(true);
    // The reader that calls this converts the frame for the screen too, unless that was done.
    decodedShown = !shown.isNull() ? std::move(shown) : ScreenColour::forScreen(frame);
    shown = QImage();
    if (decodedShown.cacheKey() == frame.cacheKey())
        decodedShown = QImage();
    decoded = std::move(frame);
    decodedFrame = current;
}

bool QHEICMovie::prepareFrame(int frame)
{
    if (canJumpQuickly(frame))
        return false;
    // In the form the view shows; nothing new when that decode is under way already.
    decodeAhead(frame, true);
    return true;
}
