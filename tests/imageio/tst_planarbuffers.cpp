/*
 * Checks the pixel buffer types and the conversions between packed BGR or ARGB rows and YUV
 * planes. makeYuv hands out a YuvBuffer together with the single block its planes point into, so
 * one smart pointer frees both. The round-trip tests build an image of flat 2x2 blocks, convert it
 * to YUV and back, and measure the largest per-channel difference against kTolerance. The other
 * tests fix the plane layouts for even and odd sizes, what clone and copyTo keep, and the inputs
 * each conversion must refuse without writing a byte.
 */
#include "support/testregistry.h"

#include "imageio/iqbgradata.h"
#include "imageio/iqbgrdata.h"
#include "imageio/planarbuffers.h"
#include "imageio/yuvbuffer.h"

#include <QImage>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Deleter for a YuvBuffer whose planes all lie in one block starting at plane0: free() on plane0
// releases every plane, then the struct itself is deleted. Only buffers filled by allocate() have
// this layout; the stack buffer in tooWideForArgbRows, whose planes point into a vector, never
// goes through it.
struct BlockFree
{
    void operator()(YuvBuffer *b) const
    {
        free(b->plane0);
        delete b;
    }
};
using YuvPtr = std::unique_ptr<YuvBuffer, BlockFree>;

// Returns a buffer of the given format and size with its block allocated, or null when allocate()
// refuses it. refusals shows that plane0 stays null after a refused allocate, so the deleter's
// free() then has nothing to release.
YuvPtr makeYuv(int format, int width, int height)
{
    YuvPtr buffer(new YuvBuffer);
    buffer->format = format;
    buffer->width = width;
    buffer->height = height;
    if (!buffer->allocate())
        return nullptr;
    return buffer;
}

// Flat colour in every 2x2 block, so chroma subsampling loses nothing and only the colour
// space round trip shows; colours stay away from the clipped ends of the video range.
QImage blockImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Every pixel of a 2x2 block gets the same colour. For x = 5, y = 2 the block is (2,
            // 1), which gives red 40 + 74 = 114, green 40 + 53 = 93 and blue 40 + (3 × 29) = 127.
            // The modulo keeps each channel between 40 and 209.
            const int bx = x / 2, by = y / 2;
            image.setPixel(x, y, qRgb(40 + (bx * 37) % 170, 40 + (by * 53) % 170,
                                      40 + ((bx + by) * 29) % 170));
        }
    return image;
}

// Returns the largest absolute difference in red, green or blue between the image and a buffer of
// 4 bytes per pixel. Each pixel is read as B, G, R, then a fourth byte that is never compared;
// stride is the buffer's bytes per row.
int maxDifference(const QImage &a, const uint8_t *argb, int stride)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        // The row offset is computed in size_t, so a large stride times y cannot overflow int.
        const uint8_t *row = argb + size_t(y) * size_t(stride);
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const int b = row[x * 4], g = row[x * 4 + 1], r = row[x * 4 + 2];
            worst = qMax(worst, qAbs(b - qBlue(p)));
            worst = qMax(worst, qAbs(g - qGreen(p)));
            worst = qMax(worst, qAbs(r - qRed(p)));
        }
    }
    return worst;
}

// The largest per-channel error accepted after a trip through YUV. Colour conversion rounds in
// both directions, so exact equality is not expected.
const int kTolerance = 6;

} // namespace

// Each slot is one Qt Test case, and each _data slot supplies the rows for the slot of the same
// name.
class PlanarBuffersTest : public QObject
{
    Q_OBJECT
private slots:
    void packedSizes();
    void yuvLayouts_data();
    void yuvLayouts();
    void cloneCopiesPixels();
    void copyToKeepsLayout();
    void argbRoundTrip_data();
    void argbRoundTrip();
    void nv21ToArgb_data();
    void nv21ToArgb();
    void bgrRoundTrip_data();
    void bgrRoundTrip();
    void refusals();
    void tooWideForArgbRows_data();
    void tooWideForArgbRows();
};

// The expected strides show BGR rows padded to a multiple of 4 bytes: width 3 needs 9 bytes and
// gets 12, width 4 needs exactly 12, and width 5 needs 15 and gets 16. BGRA rows take 4 bytes per
// pixel and need no padding. byteCount() is stride times height, here 12 × 2 = 24. A zero or
// negative side makes create() return null.
void PlanarBuffersTest::packedSizes()
{
    std::unique_ptr<IQBGRData> bgr(IQBGRData::create(3, 2));
    QVERIFY(bgr && bgr->pixels);
    QCOMPARE(bgr->stride, 12); // 9 bytes padded to 12
    QCOMPARE(bgr->byteCount(), size_t(24));
    std::unique_ptr<IQBGRData> bgr4(IQBGRData::create(4, 2));
    QCOMPARE(bgr4->stride, 12);
    std::unique_ptr<IQBGRData> bgr5(IQBGRData::create(5, 1));
    QCOMPARE(bgr5->stride, 16);

    std::unique_ptr<IQBGRAData> bgra(IQBGRAData::create(3, 2));
    QVERIFY(bgra && bgra->pixels);
    QCOMPARE(bgra->stride, 12);
    QCOMPARE(bgra->byteCount(), size_t(24));

    QVERIFY(!IQBGRData::create(0, 5));
    QVERIFY(!IQBGRAData::create(4, -1));
}

// Columns: the strides of planes 0 and 1, the byte offsets of planes 1 and 2 from plane0 (-1 for a
// plane the format lacks), and the size of the whole block. YUY2 packs two pixels into 4 bytes, so
// a 4x2 image has stride 8, a block of 16 and no other planes.
void PlanarBuffersTest::yuvLayouts_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("stride0");
    QTest::addColumn<int>("stride1");
    QTest::addColumn<int>("offset1");
    QTest::addColumn<int>("offset2");
    QTest::addColumn<int>("block");

    // Even sizes: exactly half of each side for chroma.
    QTest::newRow("YUY2 4x2") << int(YuvFormatYUY2) << 4 << 2 << 8 << 0 << -1 << -1 << 16;
    // I420 4x2: 8 luma bytes, then a 2x1 U plane at offset 8 and a 2x1 V plane at offset 10, 12
    // bytes in all. NV21 keeps V and U interleaved in one plane of stride 4 at offset 8, which
    // also gives 12 bytes.
    QTest::newRow("I420 4x2") << int(YuvFormatI420) << 4 << 2 << 4 << 2 << 8 << 10 << 12;
    QTest::newRow("NV21 4x2") << int(YuvFormatNV21) << 4 << 2 << 4 << 4 << 8 << -1 << 12;
    // Odd sizes: rounded-up chroma, as libyuv writes it.
    QTest::newRow("YUY2 5x3") << int(YuvFormatYUY2) << 5 << 3 << 12 << 0 << -1 << -1 << 36;
    // I420 5x3: luma is 5 × 3 = 15 bytes, and each chroma plane rounds up to 3 × 2 = 6, so U sits
    // at 15, V at 21 and the block ends at 27. YUY2 at 5x3 rounds the width up to 6 pixels, giving
    // stride 12 and 36 bytes. NV21 at 5x3 has 3 pairs per row, so stride 6 and the same 27 bytes.
    QTest::newRow("I420 5x3") << int(YuvFormatI420) << 5 << 3 << 5 << 3 << 15 << 21 << 27;
    QTest::newRow("NV21 5x3") << int(YuvFormatNV21) << 5 << 3 << 5 << 6 << 15 << -1 << 27;
    // The smallest layout: one byte in each of the three planes.
    QTest::newRow("I420 1x1") << int(YuvFormatI420) << 1 << 1 << 1 << 1 << 1 << 2 << 3;
}

void PlanarBuffersTest::yuvLayouts()
{
    QFETCH(int, format);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, stride0);
    QFETCH(int, stride1);
    QFETCH(int, offset1);
    QFETCH(int, offset2);
    QFETCH(int, block);

    YuvPtr buffer = makeYuv(format, width, height);
    QVERIFY(buffer);
    QCOMPARE(buffer->stride0, stride0);
    QCOMPARE(buffer->stride1, stride1);
    QCOMPARE(buffer->blockSize(), size_t(block));
    // A negative expected offset means the format has no such plane, and its pointer must stay
    // null.
    if (offset1 < 0)
        QVERIFY(!buffer->plane1);
    else
        QCOMPARE(int(buffer->plane1 - buffer->plane0), offset1);
    if (offset2 < 0)
        QVERIFY(!buffer->plane2);
    else
        QCOMPARE(int(buffer->plane2 - buffer->plane0), offset2);
    // The whole block is ours: ASan reports a write past it.
    memset(buffer->plane0, 0x5a, size_t(block));
}

// clone() must allocate its own pixels, so the pointer differs, and copy the size, stride and
// every byte.
void PlanarBuffersTest::cloneCopiesPixels()
{
    std::unique_ptr<IQBGRData> bgr(IQBGRData::create(3, 2));
    for (size_t i = 0; i < bgr->byteCount(); ++i)
        bgr->pixels[i] = uint8_t(i * 7);
    std::unique_ptr<IQBGRData> copy(bgr->clone());
    QVERIFY(copy && copy->pixels != bgr->pixels);
    QCOMPARE(copy->width, 3);
    QCOMPARE(copy->height, 2);
    QCOMPARE(copy->stride, 12);
    QCOMPARE(memcmp(copy->pixels, bgr->pixels, 24), 0);

    std::unique_ptr<IQBGRAData> bgra(IQBGRAData::create(2, 2));
    memset(bgra->pixels, 0x33, bgra->byteCount());
    std::unique_ptr<IQBGRAData> bgraCopy(bgra->clone());
    QVERIFY(bgraCopy);
    // The clone keeps its class through the base's virtual call as well.
    std::unique_ptr<IQBGRData> viaBase(static_cast<IQBGRData *>(bgra.get())->clone());
    QVERIFY(dynamic_cast<IQBGRAData *>(viaBase.get()));
    // A 2×2 BGRA image is 2 × 2 × 4 = 16 bytes.
    QCOMPARE(memcmp(bgraCopy->pixels, bgra->pixels, 16), 0);
}

// copyTo must overwrite the target's size and reproduce the source's whole block and plane
// offsets. A 7x5 image is odd on both sides, so all three formats go through rounded-up chroma
// sizes.
void PlanarBuffersTest::copyToKeepsLayout()
{
    for (int format : {int(YuvFormatYUY2), int(YuvFormatI420), int(YuvFormatNV21)}) {
        YuvPtr source = makeYuv(format, 7, 5);
        for (size_t i = 0; i < source->blockSize(); ++i)
            source->plane0[i] = uint8_t(i);
        YuvPtr target = makeYuv(format, 7, 5);
        // The target's size is zeroed, so the checks after copyTo prove that copyTo itself set
        // width and height.
        target->width = target->height = 0;
        QVERIFY(source->copyTo(target.get()));
        QCOMPARE(target->width, 7);
        QCOMPARE(target->height, 5);
        QCOMPARE(target->stride1, source->stride1);
        QCOMPARE(memcmp(target->plane0, source->plane0, source->blockSize()), 0);
        // Gives a plane's offset from its own plane0, or -1 for an absent plane, so layouts in two
        // different blocks can be compared.
        auto offset = [](const YuvBuffer &b, const uint8_t *plane) {
            return plane ? int(plane - b.plane0) : -1;
        };
        QCOMPARE(offset(*target, target->plane1), offset(*source, source->plane1));
        QCOMPARE(offset(*target, target->plane2), offset(*source, source->plane2));
    }
}

void PlanarBuffersTest::argbRoundTrip_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("I420 even") << int(YuvFormatI420) << 32 << 16;
    QTest::newRow("I420 odd") << int(YuvFormatI420) << 33 << 17;
    QTest::newRow("I420 1x1") << int(YuvFormatI420) << 1 << 1;
    QTest::newRow("YUY2 even") << int(YuvFormatYUY2) << 32 << 16;
    QTest::newRow("YUY2 odd") << int(YuvFormatYUY2) << 33 << 17;
}

// imageToYuv returns its target on success. yuvToArgb then writes tightly packed rows of width × 4
// bytes, and the worst channel error must stay within kTolerance.
void PlanarBuffersTest::argbRoundTrip()
{
    QFETCH(int, format);
    QFETCH(int, width);
    QFETCH(int, height);
    const QImage image = blockImage(width, height);
    YuvPtr yuv = makeYuv(format, width, height);
    QCOMPARE(imageToYuv(image, yuv.get()), yuv.get());
    std::vector<uint8_t> argb(size_t(width) * height * 4);
    QVERIFY(yuvToArgb(argb.data(), yuv.get()));
    QVERIFY(maxDifference(image, argb.data(), width * 4) <= kTolerance);
}

void PlanarBuffersTest::nv21ToArgb_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("even") << 16 << 8;
    QTest::newRow("odd") << 15 << 9;
}

void PlanarBuffersTest::nv21ToArgb()
{
    QFETCH(int, width);
    QFETCH(int, height);
    // Nothing writes NV21, so it is made from I420 planes: one V,U pair per chroma sample.
    const QImage image = blockImage(width, height);
    YuvPtr i420 = makeYuv(YuvFormatI420, width, height);
    QVERIFY(imageToYuv(image, i420.get()));
    YuvPtr nv21 = makeYuv(YuvFormatNV21, width, height);
    // The memcpy copies width × height bytes in one piece, which assumes both luma planes have a
    // stride equal to the width, as the layout rows show.
    memcpy(nv21->plane0, i420->plane0, size_t(width) * height);
    // Chroma sizes round up: 15x9 gives 8 × 5 samples.
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            // Each NV21 chroma row holds V then U for every sample, so sample x sits at byte 2x
            // (V, from I420's plane2) and at 2x + 1 (U, from plane1).
            nv21->plane1[y * nv21->stride1 + 2 * x] = i420->plane2[y * i420->stride2 + x];
            nv21->plane1[y * nv21->stride1 + 2 * x + 1] = i420->plane1[y * i420->stride1 + x];
        }
    std::vector<uint8_t> argb(size_t(width) * height * 4);
    QVERIFY(yuvToArgb(argb.data(), nv21.get()));
    QVERIFY(maxDifference(image, argb.data(), width * 4) <= kTolerance);
    // NV21 is read, never written.
    QVERIFY(!imageToYuv(image, nv21.get()));
}

void PlanarBuffersTest::bgrRoundTrip_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("YUY2 even") << int(YuvFormatYUY2) << 20 << 10;
    QTest::newRow("YUY2 odd") << int(YuvFormatYUY2) << 21 << 11;
    QTest::newRow("I420 odd") << int(YuvFormatI420) << 21 << 11;
}

// Fills a padded BGR buffer from the block image, converts it to YUV and back into a second
// buffer, and compares only the first width × 3 bytes of each row, so row padding is never
// compared.
void PlanarBuffersTest::bgrRoundTrip()
{
    QFETCH(int, format);
    QFETCH(int, width);
    QFETCH(int, height);
    const QImage image = blockImage(width, height);
    std::unique_ptr<IQBGRData> bgr(IQBGRData::create(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb p = image.pixel(x, y);
            uint8_t *px = bgr->pixels + y * bgr->stride + x * 3;
            px[0] = uint8_t(qBlue(p));
            px[1] = uint8_t(qGreen(p));
            px[2] = uint8_t(qRed(p));
        }
    YuvPtr yuv = makeYuv(format, width, height);
    QVERIFY(bgrToYuv(bgr.get(), yuv.get()));

    std::unique_ptr<IQBGRData> back(IQBGRData::create(width, height));
    // The result buffer starts zeroed, so every compared byte is one that yuvToBgr wrote.
    memset(back->pixels, 0, back->byteCount());
    QVERIFY(yuvToBgr(yuv.get(), back.get()));
    int worst = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            worst = qMax(worst, qAbs(int(back->pixels[y * back->stride + x])
                                     - int(bgr->pixels[y * bgr->stride + x])));
    QVERIFY2(worst <= kTolerance, qPrintable(QString::number(worst)));
}

// Each conversion must fail on a null target or on sizes that don't match: an 8x8 image against a
// 10x8 buffer, an empty image, and a 4x4 BGR buffer against an 8x8 YUV one in either direction.
void PlanarBuffersTest::refusals()
{
    const QImage image = blockImage(8, 8);
    QVERIFY(!imageToYuv(image, nullptr));
    // An image smaller than the buffer would be read past its end.
    YuvPtr big = makeYuv(YuvFormatI420, 10, 8);
    QVERIFY(!imageToYuv(image, big.get()));
    QVERIFY(!imageToYuv(QImage(), big.get()));
    YuvPtr yuv = makeYuv(YuvFormatI420, 8, 8);
    QVERIFY(!yuvToArgb(nullptr, yuv.get()));
    std::unique_ptr<IQBGRData> small(IQBGRData::create(4, 4));
    QVERIFY(!bgrToYuv(small.get(), yuv.get()));
    QVERIFY(!yuvToBgr(yuv.get(), small.get()));

    // A format value that matches no known format: allocate() fails and leaves plane0 null, so
    // this stack buffer has nothing to free.
    YuvBuffer unknown;
    unknown.format = 0x123;
    unknown.width = unknown.height = 4;
    QVERIFY(!unknown.allocate());
    QVERIFY(!unknown.plane0);
}

namespace {

// Picks which conversion a tooWideForArgbRows row calls.
enum Conversion { YuvToArgb, YuvToBgr, BgrToYuv };

} // namespace

void PlanarBuffersTest::tooWideForArgbRows_data()
{
    QTest::addColumn<int>("conversion");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("width");

    // Every conversion goes through rows of width * 4 bytes, whose stride libyuv takes as int.
    const int justTooWide = INT_MAX / 4 + 1;
    QTest::newRow("YUY2 to ARGB") << int(YuvToArgb) << int(YuvFormatYUY2) << justTooWide;
    QTest::newRow("I420 to ARGB") << int(YuvToArgb) << int(YuvFormatI420) << justTooWide;
    // NV21 is only ever read, so it appears only as a source. INT_MAX is the widest width an int
    // can hold.
    QTest::newRow("NV21 to ARGB, widest") << int(YuvToArgb) << int(YuvFormatNV21) << INT_MAX;
    QTest::newRow("I420 to BGR") << int(YuvToBgr) << int(YuvFormatI420) << justTooWide;
    QTest::newRow("BGR to YUY2") << int(BgrToYuv) << int(YuvFormatYUY2) << justTooWide;
    QTest::newRow("BGR to I420") << int(BgrToYuv) << int(YuvFormatI420) << justTooWide;
}

// Each conversion must reject the width before touching memory. All three blocks are filled with
// 0x5a beforehand and compared afterwards.
void PlanarBuffersTest::tooWideForArgbRows()
{
    QFETCH(int, conversion);
    QFETCH(int, format);
    QFETCH(int, width);

    // One row that claims the width over small blocks: a conversion that ran would read and
    // write far past them.
    std::vector<uint8_t> block(64, 0x5a);
    YuvBuffer yuv;
    yuv.format = format;
    yuv.width = width;
    yuv.height = 1;
    yuv.plane0 = block.data();
    yuv.plane1 = block.data() + 16;
    yuv.plane2 = block.data() + 32;
    // Strides of 16 cannot hold a row of this width, so any conversion that went ahead would read
    // or write past the 64-byte blocks.
    yuv.stride0 = yuv.stride1 = yuv.stride2 = 16;

    IQBGRData bgr;
    bgr.pixels = static_cast<uint8_t *>(malloc(64));
    QVERIFY(bgr.pixels);
    memset(bgr.pixels, 0x5a, 64);
    bgr.width = width;
    bgr.height = 1;
    bgr.stride = 64;

    std::vector<uint8_t> argb(64, 0x5a);
    switch (conversion) {
    case YuvToArgb:
        QVERIFY(!yuvToArgb(argb.data(), &yuv));
        break;
    case YuvToBgr:
        QVERIFY(!yuvToBgr(&yuv, &bgr));
        break;
    case BgrToYuv:
        QVERIFY(!bgrToYuv(&bgr, &yuv));
        break;
    }
    // Nothing was written.
    QCOMPARE(block, std::vector<uint8_t>(64, 0x5a));
    QCOMPARE(argb, std::vector<uint8_t>(64, 0x5a));
    QCOMPARE(std::vector<uint8_t>(bgr.pixels, bgr.pixels + 64), std::vector<uint8_t>(64, 0x5a));
}

LUMORA_TEST(PlanarBuffersTest)
#include "tst_planarbuffers.moc"
