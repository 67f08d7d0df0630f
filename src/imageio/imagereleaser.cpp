#include "imageio/imagereleaser.h"

#include <QPixmap>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

qint64 bytesOf(const QPixmap &pixmap)
{
    return qint64(pixmap.width()) * pixmap.height() * qMax(1, pixmap.depth()) / 8;
}

// Whether pixmaps keep their pixels in an image that toImage() shares: the raster pixmaps of
// the offscreen, xcb and wayland platforms do. Tried once, on a pixel.
bool pixmapsShareTheirImage()
{
    static const bool shares = [] {
        QImage probe(1, 1, QImage::Format_RGB32);
        probe.fill(Qt::black);
        const QPixmap pixmap = QPixmap::fromImage(probe);
        return pixmap.toImage().constBits() == probe.constBits();
    }();
    return shares;
}

// The releasing thread, started with the first large picture and ended at exit, once it has
// let go of every picture handed over.
class Releaser
{
public:
    ~Releaser()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }

    struct Held
    {
        QImage image;
        std::shared_ptr<void> holder;
    };

    // Short of a thread or of memory, what is held goes where it is, as it would have.
    void add(Held held) noexcept
    {
        std::unique_lock<std::mutex> lock(mutex);
        try {
            if (!thread.joinable())
                thread = std::thread([this] { run(); });
            queue.push_back(std::move(held));
        } catch (...) {
            lock.unlock();
            return;
        }
        wake.notify_one();
    }

    void waitUntilIdle()
    {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return queue.empty() && !releasing; });
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty())
                return;
            Held held = std::move(queue.front());
            queue.pop_front();
            releasing = true;
            lock.unlock();
            held = Held();
            lock.lock();
            releasing = false;
            if (queue.empty())
                idle.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Held> queue;
    bool releasing = false;
    bool stopping = false;
    std::thread thread;
};

Releaser &releaser()
{
    static Releaser instance;
    return instance;
}

} // namespace

QImage ImageReleaser::pixelsOf(const QPixmap &pixmap)
{
    if (pixmap.isNull() || bytesOf(pixmap) <= LargeBytes || !pixmapsShareTheirImage())
        return QImage();
    return pixmap.toImage();
}

void ImageReleaser::release(QImage image) noexcept
{
    if (image.sizeInBytes() > LargeBytes)
        releaser().add({std::move(image), nullptr});
}

void ImageReleaser::release(std::shared_ptr<void> holder) noexcept
{
    if (holder)
        releaser().add({QImage(), std::move(holder)});
}

void ImageReleaser::prepare()
{
    releaser();
}

void ImageReleaser::waitForReleases()
{
    releaser().waitUntilIdle();
}
