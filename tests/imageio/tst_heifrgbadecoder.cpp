#include "support/heiffaults.h"
#include "support/testregistry.h"

#include "imageio/heiflibrary.h"
#include "imageio/heiftestfiles.h"
#include "imageio/heifpointers.h"
#include "imageio/heifrgbadecoder.h"
#include "imageio/heiftiledecoder.h"
#include "imageio/qheifhandler.h"

#include <QDir>
#include <QFile>
#include <QSize>

#include <cstring>
#include <memory>

Q_DECLARE_METATYPE(HeifRgbaDecoder::Road)

namespace {

// Where two RGBA pictures of width x height first differ, or empty when they hold the same
// pixels.
QString firstDifference(const uint8_t *pa, int strideA, const uint8_t *pb, int strideB, int width, int height)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 4; ++x)
            if (pa[y * strideA + x] != pb[y * strideB + x])
                return QStringLiteral("pixel %1,%2 channel %3: %4 against %5")
                    .arg(x / 4)
                    .arg(y)
                    .arg(x % 4)
                    .arg(pa[y * strideA + x])
                    .arg(pb[y * strideB + x]);
    return {};
}

QString firstDifference(const heif_image *a, const heif_image *b)
{
    const int width = heif_image_get_width(a, heif_channel_interleaved);
    const int height = heif_image_get_height(a, heif_channel_interleaved);
    if (width != heif_image_get_width(b, heif_channel_interleaved)
        || height != heif_image_get_height(b, heif_channel_interleaved))
        return QStringLiteral("sizes differ");
    int strideA = 0, strideB = 0;
    const uint8_t *pa = heif_image_get_plane_readonly(a, heif_channel_interleaved, &strideA);
    const uint8_t *pb = heif_image_get_plane_readonly(b, heif_channel_interleaved, &strideB);
    if (!pa || !pb)
        return QStringLiteral("no interleaved plane");
    return firstDifference(pa, strideA, pb, strideB, width, height);
}

// Memory for decoding into, as the decoder helper gives it: lines longer than the pixels need,
// and filled with a pattern beforehand, so that a pixel left unwritten shows.
class BufferTarget : public HeifRgbaDecoder::Target
{
public:
    explicit BufferTarget(HeifRgbaDecoder::Order order = HeifRgbaDecoder::Order::Rgba)
        : wanted(order)
    {
    }

    HeifRgbaDecoder::Order order() const override { return wanted; }

    uint8_t *pixels(int w, int h, int *stride) override
    {
        ++asked;
        if (buffer.isEmpty() || w != width || h != height) {
            width = w;
            height = h;
            lineBytes = 4 * w + 12;
            buffer = QByteArray(lineBytes * h, char(0x5a));
        }
        *stride = lineBytes;
        return reinterpret_cast<uint8_t *>(buffer.data());
    }

    // Where the buffer differs from an RGBA image (with red and blue swapped for a BGRA
    // target), or empty.
    QString differenceTo(const heif_image *reference) const
    {
        if (width != heif_image_get_width(reference, heif_channel_interleaved)
            || height != heif_image_get_height(reference, heif_channel_interleaved))
            return QStringLiteral("sizes differ");
        int stride = 0;
        const uint8_t *plane = heif_image_get_plane_readonly(reference, heif_channel_interleaved, &stride);
        if (!plane)
            return QStringLiteral("no interleaved plane");
        QByteArray swapped;
        if (wanted == HeifRgbaDecoder::Order::Bgra) {
            swapped.resize(stride * height);
            for (int i = 0; i + 3 < swapped.size(); i += 4) {
                swapped[i] = char(plane[i + 2]);
                swapped[i + 1] = char(plane[i + 1]);
                swapped[i + 2] = char(plane[i]);
                swapped[i + 3] = char(plane[i + 3]);
            }
            plane = reinterpret_cast<const uint8_t *>(swapped.constData());
        }
        return firstDifference(reinterpret_cast<const uint8_t *>(buffer.constData()), lineBytes, plane, stride, width,
                               height);
    }

    const HeifRgbaDecoder::Order wanted;
    QByteArray buffer;
    int width = 0;
    int height = 0;
    int lineBytes = 0;
    int asked = 0;
};

// Decodes an image into an RGBA and a BGRA target on the given threads and compares both with
// libheif's own RGBA decode (reference, or null when libheif refuses the image). Returns the road
// taken, which must not depend on the order.
HeifRgbaDecoder::Road compareThroughTarget(const heif_image_handle *handle, const heif_image *reference, int threads,
                                           const QString &what)
{
    HeifRgbaDecoder::Road roads[2] = {HeifRgbaDecoder::Road::Library, HeifRgbaDecoder::Road::Library};
    for (const HeifRgbaDecoder::Order order : {HeifRgbaDecoder::Order::Rgba, HeifRgbaDecoder::Order::Bgra}) {
        BufferTarget target(order);
        heif_error error;
        HeifRgbaDecoder::Road &road = roads[order == HeifRgbaDecoder::Order::Bgra];
        bool inTarget = false;
        HeifImagePtr ours(HeifRgbaDecoder::decode(handle, &error, &road, &target, &inTarget, threads));
        const QString where = what
            + QStringLiteral(" on %1 threads into %2").arg(threads).arg(order == HeifRgbaDecoder::Order::Bgra
                                                                              ? QStringLiteral("BGRA")
                                                                              : QStringLiteral("RGBA"));
        const bool decoded = ours || inTarget;
        [&] {
            QVERIFY2(bool(reference) == decoded, qPrintable(where));
            QVERIFY2(decoded == (error.code == heif_error_Ok), qPrintable(where));
            if (!decoded)
                return;
            // A picture that does not end up in the target comes back in RGBA, whatever it asks.
            const QString difference =
                inTarget ? target.differenceTo(reference) : firstDifference(ours.get(), reference);
            QVERIFY2(difference.isEmpty(), qPrintable(where + QStringLiteral(": ") + difference));
        }();
        if (QTest::currentTestFailed())
            break;
    }
    [&] { QVERIFY2(roads[0] == roads[1], qPrintable(what + QStringLiteral(": the road depends on the order"))); }();
    return roads[0];
}

// Compares every top-level image of a file decoded both ways, and through a target on one and
// on several threads; counts the images that took the converting road and the tile road.
void compareFile(const QByteArray &bytes, const QString &name, int *converted, int *tiled)
{
    HeifContextPtr ctx;
    for (const TopLevelImage &image : topLevelImages(bytes, &ctx)) {
        const heif_image_handle *handle = image.handle.get();
        heif_image *raw = nullptr;
        const heif_error libraryError =
            heif_decode_image(handle, &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
        HeifImagePtr reference(raw);
        heif_error error;
        HeifRgbaDecoder::Road road;
        HeifImagePtr ours(HeifRgbaDecoder::decode(handle, &error, &road));
        const QString what = QStringLiteral("%1, image %2").arg(name).arg(image.id);
        QVERIFY2((libraryError.code == heif_error_Ok) == bool(ours), qPrintable(what));
        QVERIFY2(bool(ours) == (error.code == heif_error_Ok), qPrintable(what));
        if (!ours)
            continue;
        const QString difference = firstDifference(ours.get(), reference.get());
        QVERIFY2(difference.isEmpty(), qPrintable(what + QStringLiteral(": ") + difference));
        if (road == HeifRgbaDecoder::Road::Converted)
            ++*converted;
        for (int threads : {1, 4}) {
            if (compareThroughTarget(handle, reference.get(), threads, what) == HeifRgbaDecoder::Road::Tiles
                && threads == 1)
                ++*tiled;
            if (QTest::currentTestFailed())
                return;
        }
    }
}

// The primary image of a file held in memory (which must outlive it) and libheif's own RGBA
// decode of it. A caller checks QTest::currentTestFailed() afterwards.
struct Primary
{
    HeifContextPtr ctx;
    HeifHandlePtr handle;
    HeifImagePtr reference;
};

// The context and primary image handle only, for a file libheif may fail to decode.
void openPrimaryHandle(const QByteArray &bytes, Primary *primary)
{
    primary->ctx.reset(heif_context_alloc());
    QCOMPARE(heif_context_read_from_memory_without_copy(primary->ctx.get(), bytes.constData(), size_t(bytes.size()),
                                                        nullptr)
                 .code,
             heif_error_Ok);
    heif_image_handle *rawHandle = nullptr;
    QCOMPARE(heif_context_get_primary_image_handle(primary->ctx.get(), &rawHandle).code, heif_error_Ok);
    primary->handle.reset(rawHandle);
}

void openPrimary(const QByteArray &bytes, Primary *primary)
{
    openPrimaryHandle(bytes, primary);
    if (QTest::currentTestFailed())
        return;
    heif_image *raw = nullptr;
    QCOMPARE(heif_decode_image(primary->handle.get(), &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                               nullptr)
                 .code,
             heif_error_Ok);
    primary->reference.reset(raw);
}

} // namespace

class HeifRgbaDecoderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { HeifLibrary::init(); }
    void matchesLibheif_data();
    void matchesLibheif();
    void everyFixtureMatchesLibheif();
    void transformedImagesMatchLibheif_data();
    void transformedImagesMatchLibheif();
    void gridRoads_data();
    void gridRoads();
    void gridWithForeignTile_data();
    void gridWithForeignTile();
    void matrixTable();
};

// Each case is decoded through libheif's own RGBA conversion and through ours: the pixels must
// be the same bytes, and the cases we convert must really have been converted here.
void HeifRgbaDecoderTest::matchesLibheif_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("chroma");
    QTest::addColumn<int>("matrix");
    QTest::addColumn<bool>("fullRange");
    QTest::addColumn<HeifRgbaDecoder::Road>("road");

    using R = HeifRgbaDecoder::Road;
    // Full range, fixed point: vector blocks of 16 pixels plus a scalar tail, odd sizes.
    QTest::newRow("BT.601 full 67x35") << 67 << 35 << int(heif_chroma_420) << 6 << true << R::Converted;
    QTest::newRow("BT.470BG full 64x48") << 64 << 48 << int(heif_chroma_420) << 5 << true << R::Converted;
    QTest::newRow("BT.709 full 33x17") << 33 << 17 << int(heif_chroma_420) << 1 << true << R::Converted;
    QTest::newRow("unspecified full 48x16") << 48 << 16 << int(heif_chroma_420) << 2 << true << R::Converted;
    QTest::newRow("FCC full 40x24") << 40 << 24 << int(heif_chroma_420) << 4 << true << R::Converted;
    QTest::newRow("SMPTE 240M full 40x24") << 40 << 24 << int(heif_chroma_420) << 7 << true << R::Converted;
    QTest::newRow("BT.2020 full 40x24") << 40 << 24 << int(heif_chroma_420) << 9 << true << R::Converted;
    QTest::newRow("narrower than a block 9x5") << 9 << 5 << int(heif_chroma_420) << 6 << true << R::Converted;
    // Limited range, in float: the same vector blocks and scalar tail.
    QTest::newRow("BT.601 limited 67x35") << 67 << 35 << int(heif_chroma_420) << 6 << false << R::Converted;
    QTest::newRow("BT.709 limited 31x19") << 31 << 19 << int(heif_chroma_420) << 1 << false << R::Converted;
    QTest::newRow("unspecified limited 32x32") << 32 << 32 << int(heif_chroma_420) << 2 << false << R::Converted;
    QTest::newRow("BT.470BG limited 64x48") << 64 << 48 << int(heif_chroma_420) << 5 << false << R::Converted;
    QTest::newRow("FCC limited 40x24") << 40 << 24 << int(heif_chroma_420) << 4 << false << R::Converted;
    QTest::newRow("SMPTE 240M limited 40x24") << 40 << 24 << int(heif_chroma_420) << 7 << false << R::Converted;
    QTest::newRow("BT.2020 limited 48x20") << 48 << 20 << int(heif_chroma_420) << 9 << false << R::Converted;
    QTest::newRow("limited, narrower than a block 9x5") << 9 << 5 << int(heif_chroma_420) << 6 << false
                                                      << R::Converted;
    // Left to libheif.
    QTest::newRow("4:4:4") << 40 << 24 << int(heif_chroma_444) << 6 << true << R::Library;
    QTest::newRow("chromaticity-derived matrix") << 40 << 24 << int(heif_chroma_420) << 12 << true << R::Library;
}

void HeifRgbaDecoderTest::matchesLibheif()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, chroma);
    QFETCH(int, matrix);
    QFETCH(bool, fullRange);
    QFETCH(HeifRgbaDecoder::Road, road);

    const QByteArray bytes = encodeNoise(width, height, heif_chroma(chroma), matrix, fullRange);
    QVERIFY2(!bytes.isEmpty(), "the HEVC encoder failed");
    Primary primary;
    openPrimary(bytes, &primary);
    if (QTest::currentTestFailed())
        return;
    const HeifHandlePtr &handle = primary.handle;
    const HeifImagePtr &reference = primary.reference;

    heif_error error;
    HeifRgbaDecoder::Road taken;
    HeifImagePtr ours(HeifRgbaDecoder::decode(handle.get(), &error, &taken));
    QVERIFY2(ours, error.message);
    QCOMPARE(taken, road);
    QCOMPARE(heif_image_get_chroma_format(ours.get()), heif_chroma_interleaved_RGBA);
    const QString difference = firstDifference(ours.get(), reference.get());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The same into memory of the decoder helper's, in either byte order.
    QCOMPARE(compareThroughTarget(handle.get(), reference.get(), 1, QTest::currentDataTag()), road);
}

// Every committed fixture and every real photo, every top-level image: the same pixels (or the
// same failure) both ways.
void HeifRgbaDecoderTest::everyFixtureMatchesLibheif()
{
    const QStringList paths = heifFixturePaths();
    int converted = 0;
    int tiled = 0;
    for (const QString &path : paths) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        compareFile(file.readAll(), QFileInfo(path).fileName(), &converted, &tiled);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY2(converted > 0, "no fixture took the converting road");
    QVERIFY2(tiled > 0, "no fixture took the tile road");
}

// Cropped, rotated and mirrored pictures: libheif transforms the YCbCr planes before it converts,
// and resamples the chroma when a transformation would split a 2x2 block. Those must come out
// as libheif makes them; the others keep the converting road.
void HeifRgbaDecoderTest::transformedImagesMatchLibheif_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<HeifRgbaDecoder::Road>("road");

    using R = HeifRgbaDecoder::Road;
    QTest::newRow("crop at odd offsets") << "cropped-odd-41x31.heic" << QSize(41, 31) << R::Library;
    QTest::newRow("odd crop, rotated") << "cropped-odd-rot90.heic" << QSize(31, 41) << R::Library;
    QTest::newRow("odd crop, mirrored") << "cropped-odd-mirror.heic" << QSize(41, 31) << R::Library;
    QTest::newRow("odd crop, rotated and mirrored") << "cropped-odd-rot270-mirror.heic" << QSize(31, 41) << R::Library;
    QTest::newRow("odd size rotated") << "cropped-even-41x31-rot180.heic" << QSize(41, 31) << R::Library;
    QTest::newRow("even crop, rotated") << "cropped-even-rot90.heic" << QSize(30, 40) << R::Converted;
    QTest::newRow("rotated") << "irot90-64x32.heic" << QSize(32, 64) << R::Converted;
    QTest::newRow("cropped at the right and bottom") << "still-101x61.heic" << QSize(101, 61) << R::Converted;
}

void HeifRgbaDecoderTest::transformedImagesMatchLibheif()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(HeifRgbaDecoder::Road, road);

    QFile in(LumoraTest::dataPath(file));
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    Primary primary;
    openPrimary(bytes, &primary);
    if (QTest::currentTestFailed())
        return;
    const HeifHandlePtr &handle = primary.handle;
    const HeifImagePtr &reference = primary.reference;
    QCOMPARE(QSize(heif_image_get_width(reference.get(), heif_channel_interleaved),
                   heif_image_get_height(reference.get(), heif_channel_interleaved)),
             size);

    heif_error error;
    HeifRgbaDecoder::Road taken;
    HeifImagePtr ours(HeifRgbaDecoder::decode(handle.get(), &error, &taken));
    QVERIFY2(ours, error.message);
    const QString difference = firstDifference(ours.get(), reference.get());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(taken, road);
}

// Which grids are decoded tile by tile: grids of every kind, plain, rotated or mirrored (libheif
// turns each tile, and the turned grid places them), on one thread and several; a grid whose
// tiles decode smaller than the grid declares goes back to the whole-image road, which decides
// as libheif does. Pixels always match libheif's.
void HeifRgbaDecoderTest::gridRoads_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("tallerTiles"); // every tile declares 66 rows over the 64 it codes
    QTest::addColumn<bool>("tiled");

    QTest::newRow("4:2:0, edge tiles partly outside") << "grid-420-170x90.heic" << false << true;
    QTest::newRow("4:2:0 full range") << "grid-420-full-128x96.heic" << false << true;
    QTest::newRow("4:2:0 with an ICC profile") << "grid-420-icc-128x96.heic" << false << true;
    QTest::newRow("10-bit 4:2:2") << "grid-10bit-422-128x96.heic" << false << true;
    QTest::newRow("rotated 90") << "grid-420-rot90-90x170.heic" << false << true;
    QTest::newRow("rotated 180") << "grid-420-rot180-170x90.heic" << false << true;
    QTest::newRow("rotated 270") << "grid-420-rot270-90x170.heic" << false << true;
    QTest::newRow("mirrored about the vertical axis") << "grid-420-mirror0-170x90.heic" << false << true;
    QTest::newRow("rotated and mirrored") << "grid-420-rot90-mirror1-90x170.heic" << false << true;
    // libheif converts it whole, turned, and its 4:2:2 chroma then mixes across the tiles' edges.
    QTest::newRow("10-bit 4:2:2 rotated") << "grid-10bit-422-rot270-96x128.heic" << false << false;
    QTest::newRow("mirrored, tiles in one colour each") << "grid-mirrored-960x640.heic" << false << true;
    QTest::newRow("tiles shorter than declared") << "grid-420-full-128x96.heic" << true << false;
    const QString pug = LumoraTest::realFixture(QStringLiteral("pug.heic"));
    if (!pug.isEmpty() && QFileInfo::exists(pug)) // its grid carries a rotation by 0 degrees
        QTest::newRow("phone photo") << pug << false << true;
}

void HeifRgbaDecoderTest::gridRoads()
{
    QFETCH(QString, file);
    QFETCH(bool, tallerTiles);
    QFETCH(bool, tiled);

    QFile in(QFileInfo(file).isAbsolute() ? file : LumoraTest::dataPath(file));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    if (tallerTiles) {
        int patched = 0;
        for (int at = bytes.indexOf("ispe"); at >= 0; at = bytes.indexOf("ispe", at + 4)) {
            if (at + 16 > bytes.size() || bytes.mid(at + 12, 4) != QByteArray("\0\0\0\x40", 4))
                continue;
            bytes[at + 15] = char(66);
            ++patched;
        }
        QVERIFY(patched > 0); // the tiles share one ispe property
    }

    Primary primary;
    openPrimaryHandle(bytes, &primary);
    if (QTest::currentTestFailed())
        return;
    const HeifHandlePtr &handle = primary.handle;
    QCOMPARE(HeifTileDecoder::takes(handle.get()), tiled || tallerTiles);

    heif_image *raw = nullptr;
    const heif_error libraryError =
        heif_decode_image(handle.get(), &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    HeifImagePtr reference(libraryError.code == heif_error_Ok ? raw : nullptr);
    if (!reference)
        heif_image_release(raw);
    for (int threads : {1, 3, 8}) {
        if (tallerTiles) {
            // libheif leaves the rows its tiles do not code as they were in memory, so only the
            // outcome is compared.
            BufferTarget target;
            heif_error error;
            HeifRgbaDecoder::Road road = HeifRgbaDecoder::Road::Tiles;
            bool inTarget = false;
            HeifImagePtr ours(HeifRgbaDecoder::decode(handle.get(), &error, &road, &target, &inTarget, threads));
            QCOMPARE(ours || inTarget, bool(reference));
            QVERIFY(road != HeifRgbaDecoder::Road::Tiles);
            continue;
        }
        const HeifRgbaDecoder::Road road = compareThroughTarget(handle.get(), reference.get(), threads, file);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(road == HeifRgbaDecoder::Road::Tiles, tiled);
    }
}

// A grid one of whose tiles is not an image (its item type damaged): libheif refuses the grid
// when it decodes it whole, and its decoder of a single tile would take the process down, so the
// tile road leaves such a grid alone and the decode fails cleanly.
void HeifRgbaDecoderTest::gridWithForeignTile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("tile"); // which tile item, in the file's order, loses its type
    QTest::newRow("first tile") << "grid-420-170x90.heic" << 0;
    QTest::newRow("a tile of the second row") << "grid-420-170x90.heic" << 3;
    QTest::newRow("last tile, mirrored grid") << "grid-420-mirror0-170x90.heic" << 5;
    QTest::newRow("rotated grid") << "grid-420-rot90-90x170.heic" << 2;
}

void HeifRgbaDecoderTest::gridWithForeignTile()
{
    QFETCH(QString, file);
    QFETCH(int, tile);

    const QByteArray bytes = LumoraTest::withForeignTile(LumoraTest::dataPath(file), tile);
    QVERIFY(!bytes.isEmpty());

    Primary primary;
    openPrimaryHandle(bytes, &primary);
    if (QTest::currentTestFailed())
        return;
    const HeifHandlePtr &handle = primary.handle;
    QVERIFY(!HeifTileDecoder::takes(handle.get()));

    for (int threads : {1, 4}) {
        BufferTarget target;
        heif_error error{heif_error_Ok, heif_suberror_Unspecified, ""};
        bool inTarget = false;
        HeifImagePtr image(HeifRgbaDecoder::decode(handle.get(), &error, nullptr, &target, &inTarget, threads));
        QVERIFY(!image);
        QVERIFY(!inTarget);
        QVERIFY(heifFailed(error));
    }
}

void HeifRgbaDecoderTest::matrixTable()
{
    for (int matrix : {1, 2, 4, 5, 6, 7, 9})
        QVERIFY2(HeifRgbaDecoder::convertsMatrix(matrix), qPrintable(QString::number(matrix)));
    // Identity, YCgCo, BT.2020 constant luminance, chromaticity-derived and ICtCp stay with libheif.
    for (int matrix : {0, 3, 8, 10, 11, 12, 13, 14, 15, 16, 255})
        QVERIFY2(!HeifRgbaDecoder::convertsMatrix(matrix), qPrintable(QString::number(matrix)));

    // Refused matrices write nothing.
    uint8_t y[4] = {100, 100, 100, 100}, cb[1] = {128}, cr[1] = {128};
    uint8_t out[16];
    std::memset(out, 0x5a, sizeof out);
    HeifRgbaDecoder::Planes planes{y, cb, cr, 2, 1, 1};
    QVERIFY(!HeifRgbaDecoder::convert420(planes, 2, 2, 0, true, out, 8));
    for (uint8_t byte : out)
        QCOMPARE(byte, uint8_t(0x5a));
    // Grey stays grey, opaque.
    QVERIFY(HeifRgbaDecoder::convert420(planes, 2, 2, 6, true, out, 8));
    for (int i = 0; i < 16; ++i)
        QCOMPARE(int(out[i]), i % 4 == 3 ? 255 : 100);
}

LUMORA_TEST(HeifRgbaDecoderTest)
#include "tst_heifrgbadecoder.moc"
