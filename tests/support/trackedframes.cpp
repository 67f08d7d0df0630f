// Built into the test executables that import it.
#define QT_STATICPLUGIN
#include "support/trackedframes.h"

#include <QFile>
#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QVariant>

#include <cstdlib>

namespace {

// Counters shared by every handler and frame; reset() zeroes them and records the thread that
// counts as the GUI thread.
std::atomic<int> trackedMade{0};
std::atomic<int> trackedFreedOnGui{0};
std::atomic<int> trackedFreedElsewhere{0};
std::atomic<std::thread::id> guiThread;

// The QImage cleanup function: it runs once the last image sharing the buffer lets go, and counts
// the free by whether the running thread is the one reset() recorded.
void freeTracked(void *buffer)
{
    std::free(buffer);
    ++(std::this_thread::get_id() == guiThread ? trackedFreedOnGui : trackedFreedElsewhere);
}

const QByteArray magic = "LUMTRACK";

class TrackedFramesHandler : public QImageIOHandler
{
public:
    // peek leaves the device position where it was, so another handler can still read the file
    // from the start.
    static bool ours(QIODevice *device) { return device && device->peek(magic.size()) == magic; }

    bool canRead() const override
    {
        // readHeader fills the cached header, which is why the const overrides cast const away.
        if (!const_cast<TrackedFramesHandler *>(this)->readHeader())
            return false;
        if (next >= frames)
            return false;
        setFormat("lumtrack");
        return true;
    }

    bool read(QImage *image) override
    {
        if (!readHeader() || next >= frames)
            return false;
        // Zeroed, 4 bytes a pixel for RGB32: 100 x 50 gives 20000 bytes. The image takes the
        // buffer and frees it through freeTracked.
        void *buffer = std::calloc(size_t(size.width()) * size_t(size.height()), 4);
        if (!buffer)
            return false;
        *image = QImage(static_cast<uchar *>(buffer), size.width(), size.height(), size.width() * 4,
                        QImage::Format_RGB32, freeTracked, buffer);
        ++trackedMade;
        ++next;
        return true;
    }

    int imageCount() const override { return const_cast<TrackedFramesHandler *>(this)->readHeader() ? frames : 0; }
    int currentImageNumber() const override { return next; }
    int nextImageDelay() const override { return 40; }
    int loopCount() const override { return -1; }
    bool supportsOption(ImageOption option) const override { return option == Size || option == Animation; }
    QVariant option(ImageOption option) const override
    {
        if (!const_cast<TrackedFramesHandler *>(this)->readHeader())
            return QVariant();
        if (option == Size)
            return size;
        if (option == Animation)
            return true;
        return QVariant();
    }

private:
    bool readHeader()
    {
        // frames is -1 until the header is read; after that the cached answer is returned, and a
        // failed read leaves 0 so it is not retried.
        if (frames >= 0)
            return frames > 0;
        frames = 0;
        if (!ours(device()))
            return false;
        // simplified trims the trailing newline and collapses spaces: "LUMTRACK 4 3 2" gives four
        // fields, a 4 x 3 size and 2 frames.
        const QList<QByteArray> fields = device()->readAll().simplified().split(' ');
        if (fields.size() != 4)
            return false;
        size = QSize(fields.at(1).toInt(), fields.at(2).toInt());
        // An empty size or a negative count leaves no frames to read.
        frames = size.isEmpty() ? 0 : qMax(0, fields.at(3).toInt());
        return frames > 0;
    }

    QSize size;
    int frames = -1;
    int next = 0;
};

} // namespace

class TrackedFramesPlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "trackedframes.json")

public:
    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override
    {
        // A format named outright is accepted without looking at the device; with no format, only
        // a device that starts with the magic is accepted.
        if (format == "lumtrack")
            return CanRead;
        if (!format.isEmpty() || !device)
            return {};
        return TrackedFramesHandler::ours(device) ? CanRead : Capabilities();
    }
    QImageIOHandler *create(QIODevice *device, const QByteArray &format) const override
    {
        // The device is not checked here; readHeader rejects a file that is not ours on first use.
        auto *handler = new TrackedFramesHandler;
        handler->setDevice(device);
        handler->setFormat(format);
        return handler;
    }
};

namespace LumoraTest {
namespace TrackedFrames {

void reset()
{
    guiThread = std::this_thread::get_id();
    trackedMade = 0;
    trackedFreedOnGui = 0;
    trackedFreedElsewhere = 0;
}

int made()
{
    return trackedMade.load();
}

int freedOnGuiThread()
{
    return trackedFreedOnGui.load();
}

int freedElsewhere()
{
    return trackedFreedElsewhere.load();
}

bool write(const QString &path, int width, int height, int frames)
{
    QFile file(path);
    const QByteArray text = magic + ' ' + QByteArray::number(width) + ' ' + QByteArray::number(height) + ' '
                            + QByteArray::number(frames) + '\n';
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace TrackedFrames
} // namespace LumoraTest

#include "trackedframes.moc"
