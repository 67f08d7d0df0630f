#include "support/testregistry.h"

#include "imageio/imagereleaser.h"

#include <QImage>
#include <QPixmap>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

// The thread that freed the last buffer made by trackedImage().
std::atomic<bool> freed{false};
std::thread::id freedOn;

void freeTracked(void *buffer)
{
    std::free(buffer);
    freedOn = std::this_thread::get_id();
    freed = true;
}

// An image of width x height RGB32 pixels in a buffer that records where it is freed.
QImage trackedImage(int width, int height)
{
    void *buffer = std::calloc(size_t(width) * size_t(height), 4);
    if (!buffer)
        return QImage();
    return QImage(static_cast<uchar *>(buffer), width, height, width * 4, QImage::Format_RGB32, freeTracked, buffer);
}

} // namespace

// Large pictures are let go of on a thread of their own, with no copy made on the way; small
// ones where they are.
class ImageReleaserTest : public QObject
{
    Q_OBJECT

private slots:
    void releasedWhereItPays_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("elsewhere");
        // 4096 x 4096 x 4 is exactly 64 MiB.
        QTest::newRow("64 MiB") << 4096 << false;
        QTest::newRow("just over 64 MiB") << 4097 << true;
        QTest::newRow("a gigabyte") << 16000 << true;
    }
    void releasedWhereItPays()
    {
        QFETCH(int, side);
        QFETCH(bool, elsewhere);
        freed = false;
        QImage image = trackedImage(side, side);
        QVERIFY(!image.isNull());
        ImageReleaser::release(std::move(image));
        ImageReleaser::waitForReleases();
        QVERIFY(freed);
        QCOMPARE(freedOn != std::this_thread::get_id(), elsewhere);
    }

    // The pixels of a large pixmap are its image's own, shared: the pixmap gone, the image
    // holds the last reference, and its release frees the buffer. A small pixmap's are left.
    void pixelsOfAPixmapAreShared()
    {
        freed = false;
        QImage pixels;
        const uchar *bits = nullptr;
        {
            QPixmap pixmap;
            {
                const QImage image = trackedImage(4200, 4200);
                QVERIFY(!image.isNull());
                bits = image.constBits();
                pixmap = QPixmap::fromImage(image);
            }
            pixels = ImageReleaser::pixelsOf(pixmap);
        }
        QVERIFY(!freed);
        QCOMPARE(pixels.constBits(), bits);
        ImageReleaser::release(std::move(pixels));
        ImageReleaser::waitForReleases();
        QVERIFY(freed);
        QVERIFY(freedOn != std::this_thread::get_id());

        QVERIFY(ImageReleaser::pixelsOf(QPixmap::fromImage(QImage(64, 64, QImage::Format_RGB32))).isNull());
    }

    // Something that holds large pictures (a reader and the frames it kept) goes on the
    // releasing thread whatever its size, once its last holder is gone.
    void holdersReleasedElsewhere()
    {
        struct Holder
        {
            explicit Holder(std::thread::id *where) : where(where) {}
            ~Holder() { *where = std::this_thread::get_id(); }
            std::thread::id *where;
        };
        std::thread::id where;
        ImageReleaser::release(std::make_shared<Holder>(&where));
        ImageReleaser::waitForReleases();
        QVERIFY(where != std::thread::id());
        QVERIFY(where != std::this_thread::get_id());

        // Shared still: the last holder lets go of it where it is.
        where = std::thread::id();
        auto kept = std::make_shared<Holder>(&where);
        ImageReleaser::release(kept);
        ImageReleaser::waitForReleases();
        QVERIFY(where == std::thread::id());
        kept.reset();
        QVERIFY(where == std::this_thread::get_id());
    }
};

LUMORA_TEST(ImageReleaserTest)
#include "tst_imagereleaser.moc"
