#include "imageio/imagereleaser.h"

#include <QPixmap>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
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

    void add(QImage image)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!thread.joinable()) {
            try {
                thread = std::thread([this] { run(); });
            } catch (const std::system_error &) {
                // No thread to be had: the picture goes here, as it would have.
                lock.unlock();
                return;
            }
        }
        queue.push_back(std::move(image));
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
            QImage image = std::move(queue.front());
            queue.pop_front();
            releasing = true;
            lock.unlock();
            image = QImage();
            lock.lock();
            releasing = false;
            if (queue.empty())
                idle.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<QImage> queue;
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

void ImageReleaser::release(QImage image)
{
    if (image.sizeInBytes() > LargeBytes)
        releaser().add(std::move(image));
}

void ImageReleaser::waitForReleases()
{
    releaser().waitUntilIdle();
}
