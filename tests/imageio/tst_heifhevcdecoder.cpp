#include "support/testregistry.h"

#include "imageio/heifdecodingthreads.h"
#include "imageio/heifhevcdecoder.h"
#include "imageio/heiflibrary.h"
#include "imageio/heiftestfiles.h"
#include "imageio/heifpointers.h"
#include "imageio/qheifhandler.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtEndian>

#include <cstring>
#include <memory>
#include <thread>

namespace {

// libheif's own plug-in over libde265, the reference for ours.
const char kLibheifDecoder[] = "libde265";

struct Decoded
{
    HeifImagePtr image;
    heif_error_code code = heif_error_Ok;
    // Copied at once: libheif may free the text of a failed decode's error when it returns.
    QString message;
};

// The image as its decoder delivers it: planes in the coded colour space, no conversion.
Decoded decodeWith(const heif_image_handle *handle, const char *decoderId)
{
    heif_decoding_options *options = heif_decoding_options_alloc();
    options->decoder_id = decoderId;
    heif_image *raw = nullptr;
    Decoded decoded;
    const heif_error error = heif_decode_image(handle, &raw, heif_colorspace_undefined, heif_chroma_undefined, options);
    decoded.code = error.code;
    decoded.message = QString::fromUtf8(error.message);
    decoded.image.reset(raw);
    heif_decoding_options_free(options);
    return decoded;
}

// Where two decoded images first differ: their layout, any plane's bytes or their colour
// description. Empty when they are the same.
QString firstDifference(const heif_image *a, const heif_image *b)
{
    if (heif_image_get_colorspace(a) != heif_image_get_colorspace(b)
        || heif_image_get_chroma_format(a) != heif_image_get_chroma_format(b))
        return QStringLiteral("layouts differ");
    for (heif_channel channel : {heif_channel_Y, heif_channel_Cb, heif_channel_Cr, heif_channel_R, heif_channel_G,
                                 heif_channel_B, heif_channel_Alpha, heif_channel_interleaved}) {
        const QString name = QStringLiteral("channel %1").arg(int(channel));
        if (heif_image_has_channel(a, channel) != heif_image_has_channel(b, channel))
            return name + QStringLiteral(" is in only one");
        if (!heif_image_has_channel(a, channel))
            continue;
        int width = heif_image_get_width(a, channel);
        int height = heif_image_get_height(a, channel);
        const int bits = heif_image_get_bits_per_pixel(a, channel);
        if (width != heif_image_get_width(b, channel) || height != heif_image_get_height(b, channel)
            || bits != heif_image_get_bits_per_pixel(b, channel)
            || heif_image_get_bits_per_pixel_range(a, channel) != heif_image_get_bits_per_pixel_range(b, channel))
            return name + QStringLiteral(": sizes or depths differ");
        // libheif's crop can leave a chroma plane a row or column larger than the luma plane
        // needs, holding whatever the decoder's buffer held there: only what is used counts.
        if (channel == heif_channel_Cb || channel == heif_channel_Cr) {
            const heif_chroma chroma = heif_image_get_chroma_format(a);
            const int lumaWidth = heif_image_get_width(a, heif_channel_Y);
            const int lumaHeight = heif_image_get_height(a, heif_channel_Y);
            if (chroma == heif_chroma_420 || chroma == heif_chroma_422)
                width = qMin(width, (lumaWidth + 1) / 2);
            if (chroma == heif_chroma_420)
                height = qMin(height, (lumaHeight + 1) / 2);
        }
        int strideA = 0, strideB = 0;
        const uint8_t *pa = heif_image_get_plane_readonly(a, channel, &strideA);
        const uint8_t *pb = heif_image_get_plane_readonly(b, channel, &strideB);
        const size_t rowBytes = size_t(width) * size_t((bits + 7) / 8);
        for (int y = 0; y < height; ++y)
            if (std::memcmp(pa + size_t(y) * size_t(strideA), pb + size_t(y) * size_t(strideB), rowBytes) != 0)
                return name + QStringLiteral(": row %1 differs").arg(y);
    }
    heif_color_profile_nclx *na = nullptr;
    heif_color_profile_nclx *nb = nullptr;
    const bool hasA = heif_image_get_nclx_color_profile(a, &na).code == heif_error_Ok;
    const bool hasB = heif_image_get_nclx_color_profile(b, &nb).code == heif_error_Ok;
    QString difference;
    if (hasA != hasB)
        difference = QStringLiteral("only one has a colour description");
    else if (hasA
             && (na->color_primaries != nb->color_primaries
                 || na->transfer_characteristics != nb->transfer_characteristics
                 || na->matrix_coefficients != nb->matrix_coefficients || na->full_range_flag != nb->full_range_flag))
        difference = QStringLiteral("colour descriptions differ");
    heif_nclx_color_profile_free(na);
    heif_nclx_color_profile_free(nb);
    return difference;
}

// Decodes every top-level image of a file with both decoders. The outcomes must agree: the same
// pixels and colour description, or a failure both ways. Counts the images decoded.
//
// Where coded data is damaged, libde265 leaves the blocks it could not decode as its buffer
// was, with either plug-in; such pictures are compared by outcome only.
enum class Pixels { Compared, Undefined };
void compareDecoders(const QByteArray &bytes, const QString &name, int *decoded, int *failed,
                     Pixels pixels = Pixels::Compared)
{
    HeifContextPtr ctx;
    for (const TopLevelImage &image : topLevelImages(bytes, &ctx)) {
        const QString what = QStringLiteral("%1, image %2").arg(name).arg(image.id);
        const Decoded reference = decodeWith(image.handle.get(), kLibheifDecoder);
        const Decoded ours = decodeWith(image.handle.get(), HeifHevcDecoder::id());
        QVERIFY2(bool(reference.image) == bool(ours.image),
                 qPrintable(what + QStringLiteral(": libheif's decoder says \"%1\", ours \"%2\"")
                                       .arg(reference.message, ours.message)));
        if (!ours.image) {
            QVERIFY2(ours.code != heif_error_Ok, qPrintable(what));
            ++*failed;
            continue;
        }
        if (pixels == Pixels::Compared) {
            const QString difference = firstDifference(ours.image.get(), reference.image.get());
            QVERIFY2(difference.isEmpty(), qPrintable(what + QStringLiteral(": ") + difference));
        }
        ++*decoded;
    }
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class HeifHevcDecoderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void chosenByDefault();
    void everyFixtureDecodesAsLibheif_data();
    void everyFixtureDecodesAsLibheif();
    void damagedCodedData_data();
    void damagedCodedData();
    void sequencePictureSize_data();
    void sequencePictureSize();
    void oversizedParameterSetRefused_data();
    void oversizedParameterSetRefused();
    void decodingThreadsPerThread();
    void pictureLargerThanImageRefused_data();
    void pictureLargerThanImageRefused();
    void readerRefusesPictureLargerThanImage();
    void expectedSizeOfFixtures_data();
    void expectedSizeOfFixtures();
};

void HeifHevcDecoderTest::initTestCase()
{
    HeifLibrary::init();
    const heif_decoder_descriptor *descriptors[16];
    const int count = heif_get_decoder_descriptors(heif_compression_HEVC, descriptors, 16);
    bool reference = false;
    for (int i = 0; i < count; ++i)
        reference |= qstrcmp(heif_decoder_descriptor_get_id_name(descriptors[i]), kLibheifDecoder) == 0;
    if (!reference)
        QSKIP("libheif's libde265 plug-in is not installed: nothing to compare with");
}

// Every HEVC image the program reads goes through our decoder unless a decode names another.
void HeifHevcDecoderTest::chosenByDefault()
{
    const heif_decoder_descriptor *first = nullptr;
    QVERIFY(heif_get_decoder_descriptors(heif_compression_HEVC, &first, 1) == 1);
    QCOMPARE(QByteArray(heif_decoder_descriptor_get_id_name(first)), QByteArray(HeifHevcDecoder::id()));
}

// Every committed fixture and every real photo (grids, alpha, 10 bits, damaged files among
// them): what libheif's decoder gives, ours gives.
void HeifHevcDecoderTest::everyFixtureDecodesAsLibheif_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("on the calling thread") << -1;
    // Images whose coded rows allow it are decoded by several libde265 threads at once.
    QTest::newRow("with worker threads") << 4;
}

void HeifHevcDecoderTest::everyFixtureDecodesAsLibheif()
{
    QFETCH(int, threads);
    std::unique_ptr<HeifDecodingThreads> scope;
    if (threads >= 0)
        scope = std::make_unique<HeifDecodingThreads>(threads);
    const QStringList paths = heifFixturePaths();
    int decoded = 0, failed = 0;
    for (const QString &path : paths) {
        compareDecoders(readFile(path), QFileInfo(path).fileName(), &decoded, &failed);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(decoded > 10);
    QVERIFY2(failed > 0, "no fixture fails to decode: the damaged ones should");
}

// Coded data that is cut, overlong or garbage: nothing read past the data (the sanitizer build
// watches), and the same outcome as libheif's decoder.
void HeifHevcDecoderTest::damagedCodedData_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("mustFail");
    QTest::newRow("NAL length past the end") << QStringLiteral("overlong") << true;
    QTest::newRow("NAL length cut off") << QStringLiteral("cut length") << true;
    QTest::newRow("empty NAL unit") << QStringLiteral("empty") << false;
    QTest::newRow("garbage slice data") << QStringLiteral("garbage") << false;
    QTest::newRow("no slice data") << QStringLiteral("zeroes") << false;
}

void HeifHevcDecoderTest::damagedCodedData()
{
    QFETCH(QString, damage);
    QFETCH(bool, mustFail);

    QByteArray bytes = encodeNoise(64, 48, heif_chroma_420, 6, true);
    QVERIFY(!bytes.isEmpty());
    // The image's NAL units are the payload of the file's one mdat box, which libheif writes last.
    const int box = bytes.indexOf("mdat") - 4;
    QVERIFY(box >= 0);
    const int payload = box + 8;
    const int payloadSize = bytes.size() - payload;
    QVERIFY(payloadSize > 32);
    uchar *p = reinterpret_cast<uchar *>(bytes.data()) + payload;
    if (damage == QLatin1String("overlong"))
        qToBigEndian<quint32>(0x7ffffff0u, p);
    else if (damage == QLatin1String("cut length"))
        qToBigEndian<quint32>(quint32(payloadSize - 4 - 2), p); // two bytes left for the next length
    else if (damage == QLatin1String("empty"))
        qToBigEndian<quint32>(0u, p);
    else if (damage == QLatin1String("garbage"))
        std::memset(p + 12, 0xa5, size_t(payloadSize - 12));
    else if (damage == QLatin1String("zeroes"))
        std::memset(p + 6, 0, size_t(payloadSize - 6));

    int decoded = 0, failed = 0;
    compareDecoders(bytes, damage, &decoded, &failed, Pixels::Undefined);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(decoded + failed, 1);
    if (mustFail)
        QCOMPARE(failed, 1);
}

void HeifHevcDecoderTest::sequencePictureSize_data()
{
    QTest::addColumn<QByteArray>("nal");
    QTest::addColumn<bool>("read");
    QTest::addColumn<quint32>("width");
    QTest::addColumn<quint32>("height");

    QTest::newRow("phone photo tile") << sequenceParameterSet(512, 512) << true << 512u << 512u;
    QTest::newRow("12 megapixels") << sequenceParameterSet(4032, 3024) << true << 4032u << 3024u;
    // Profile and level of every sub-layer come before the size.
    QTest::newRow("eight sub-layers") << sequenceParameterSet(640, 480, 8) << true << 640u << 480u;
    QTest::newRow("two sub-layers") << sequenceParameterSet(640, 480, 2) << true << 640u << 480u;
    QTest::newRow("4:4:4, one flag more") << sequenceParameterSet(33, 17, 1, 3) << true << 33u << 17u;
    // Zero bytes in a row take emulation prevention bytes, which are not part of the values.
    QTest::newRow("emulation prevention") << sequenceParameterSet(0, 0) << true << 0u << 0u;
    QTest::newRow("largest code") << sequenceParameterSet(0xfffffffeu, 1) << true << 0xfffffffeu << 1u;
    QTest::newRow("beyond the limit") << sequenceParameterSet(65528, 65528) << true << 65528u << 65528u;
    const QByteArray whole = sequenceParameterSet(4032, 3024);
    QTest::newRow("cut before the size") << whole.left(14) << false << 0u << 0u;
    QTest::newRow("header only") << whole.left(2) << false << 0u << 0u;
    QByteArray picture = whole;
    picture[0] = char(1 << 1); // a coded slice, not a parameter set
    QTest::newRow("not a parameter set") << picture << false << 0u << 0u;
    // What the encoder writes: the coded size, in whole coding blocks, before the crop.
    const QByteArray encoded = hvcCParameterSet(encodeNoise(64, 48, heif_chroma_420, 6, true), 33);
    QTest::newRow("from the encoder") << encoded << true << 64u << 64u;
}

void HeifHevcDecoderTest::sequencePictureSize()
{
    QFETCH(QByteArray, nal);
    QFETCH(bool, read);
    QFETCH(quint32, width);
    QFETCH(quint32, height);

    QVERIFY(!nal.isEmpty());
    uint32_t w = 0, h = 0;
    QCOMPARE(HeifHevcDecoder::sequencePictureSize(reinterpret_cast<const uint8_t *>(nal.constData()),
                                                  size_t(nal.size()), &w, &h),
             read);
    if (read) {
        QCOMPARE(w, width);
        QCOMPARE(h, height);
    }
}

// A file of a few kilobytes whose parameter set claims a huge picture: libde265 would allocate
// it all before decoding a thing. It is refused before libde265 sees it; within the limit the
// same file decodes.
void HeifHevcDecoderTest::oversizedParameterSetRefused_data()
{
    QTest::addColumn<quint32>("width");
    QTest::addColumn<quint32>("height");
    QTest::addColumn<bool>("refused");
    QTest::newRow("as coded") << 64u << 64u << false;
    QTest::newRow("65528 x 65528") << 65528u << 65528u << true;
    QTest::newRow("one row beyond the limit") << 16384u << 16385u << true;
    QTest::newRow("a line 2^28 + 8 wide") << (1u << 28) + 8 << 8u << true;
}

void HeifHevcDecoderTest::oversizedParameterSetRefused()
{
    QFETCH(quint32, width);
    QFETCH(quint32, height);
    QFETCH(bool, refused);

    const QByteArray original = encodeNoise(64, 48, heif_chroma_420, 6, true);
    QByteArray sps = hvcCParameterSet(original, 33);
    QVERIFY(!sps.isEmpty());
    // The encoder's own set with a trailing zero byte moves the coded data by one byte, which
    // shows the file's boxes were mended around the change.
    sps = refused ? sequenceParameterSet(width, height) : sps + '\0';
    const QByteArray file = withHvcCParameterSet(original, 33, sps);
    QVERIFY(!file.isEmpty());

    HeifContextPtr ctx(heif_context_alloc());
    QCOMPARE(heif_context_read_from_memory_without_copy(ctx.get(), file.constData(), size_t(file.size()), nullptr).code,
             heif_error_Ok);
    heif_image_handle *rawHandle = nullptr;
    QCOMPARE(heif_context_get_primary_image_handle(ctx.get(), &rawHandle).code, heif_error_Ok);
    HeifHandlePtr handle(rawHandle);
    const Decoded decoded = decodeWith(handle.get(), HeifHevcDecoder::id());
    if (refused) {
        QVERIFY(!decoded.image);
        QCOMPARE(decoded.code, heif_error_Memory_allocation_error);
    } else {
        QVERIFY2(decoded.image, qPrintable(decoded.message));
        QCOMPARE(heif_image_get_width(decoded.image.get(), heif_channel_Y), 64);
    }
}

// A file that declares a 64 x 48 image whose parameter set claims a larger picture: while the
// image's handle says what to expect, a picture beyond its size rounded up to 64 (the largest
// HEVC coding block) is refused before libde265 sees it, on the reading thread and on a thread
// of libheif's own. Without anything expected, only the pixel limit applies.
void HeifHevcDecoderTest::pictureLargerThanImageRefused_data()
{
    QTest::addColumn<quint32>("width");
    QTest::addColumn<quint32>("height");
    QTest::addColumn<bool>("refused");
    QTest::newRow("rounded up to whole blocks") << 64u << 64u << false;
    QTest::newRow("one column beyond the blocks") << 65u << 48u << true;
    QTest::newRow("one block row beyond") << 64u << 128u << true;
    QTest::newRow("16384 x 16384") << 16384u << 16384u << true;
}

void HeifHevcDecoderTest::pictureLargerThanImageRefused()
{
    QFETCH(quint32, width);
    QFETCH(quint32, height);
    QFETCH(bool, refused);

    const QByteArray original = encodeNoise(64, 48, heif_chroma_420, 6, true);
    const QByteArray file = withHvcCParameterSet(original, 33, sequenceParameterSet(width, height));
    QVERIFY(!file.isEmpty());
    HeifContextPtr ctx(heif_context_alloc());
    QCOMPARE(heif_context_read_from_memory_without_copy(ctx.get(), file.constData(), size_t(file.size()), nullptr).code,
             heif_error_Ok);
    heif_image_handle *rawHandle = nullptr;
    QCOMPARE(heif_context_get_primary_image_handle(ctx.get(), &rawHandle).code, heif_error_Ok);
    HeifHandlePtr handle(rawHandle);
    const QString message = QStringLiteral("the coded picture is larger than the image it belongs to");

    {
        HeifHevcDecoder::ExpectedPictures expected(handle.get());
        QCOMPARE(expected.width, 64u);
        QCOMPARE(expected.height, 64u);
        QCOMPARE(HeifHevcDecoder::pictureExpected(width, height), !refused);
        const Decoded decoded = decodeWith(handle.get(), HeifHevcDecoder::id());
        // The parameter set is made up past the picture size: one that passes fails later on.
        QVERIFY(!decoded.image);
        QVERIFY2(decoded.message.contains(message) == refused, qPrintable(decoded.message));

        // libheif's threads for the tiles of a grid have no expectation of their own: the ones
        // alive in the process decide.
        bool expectedThere = !refused;
        std::thread([&] { expectedThere = HeifHevcDecoder::pictureExpected(width, height); }).join();
        QCOMPARE(expectedThere, !refused);
    }
    QVERIFY(HeifHevcDecoder::pictureExpected(width, height));
    const Decoded unguarded = decodeWith(handle.get(), HeifHevcDecoder::id());
    QVERIFY2(!unguarded.message.contains(message), qPrintable(unguarded.message));
}

// A real 512 x 512 picture in a file whose 'ispe' says 64 x 64: the reader refuses it before it
// is decoded, not after.
void HeifHevcDecoderTest::readerRefusesPictureLargerThanImage()
{
    QByteArray file = encodeNoise(512, 512, heif_chroma_420, 6, true);
    const int ispe = file.indexOf("ispe");
    QVERIFY(ispe > 0);
    const char declared[8] = {0, 0, 0, 64, 0, 0, 0, 64};
    file.replace(ispe + 8, 8, QByteArray(declared, 8));
    QBuffer buffer(&file);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QImageReader reader(&buffer, "heic");
    QCOMPARE(reader.size(), QSize(64, 64));
    // The picture is refused where it is decoded, before libde265 sees it: the decode fails,
    // rather than yielding a picture whose size then differs from the declared one.
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.imageio.heif.debug=true"));
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^QHeifHandler::read\\(\\) failed to decode image: .*")));
    const QImage image = reader.read();
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(image.isNull());
}

// What a handle lets its decode expect: a coded image its own size, its alpha image too, a grid
// its tiles, each side rounded up to 64; anything else nothing.
void HeifHevcDecoderTest::expectedSizeOfFixtures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("odd-size still") << LumoraTest::dataPath(QStringLiteral("still-101x61.heic")) << QSize(128, 64);
    QTest::newRow("with alpha") << LumoraTest::dataPath(QStringLiteral("alpha-64x64.heic")) << QSize(64, 64);
    QTest::newRow("wide primary") << LumoraTest::dataPath(QStringLiteral("tall-and-wide.heic")) << QSize(8192, 256);
    QTest::newRow("overlay: nothing refused")
        << LumoraTest::dataPath(QStringLiteral("overlay-64x64.heic")) << QSize(0, 0);
    const QString grid = LumoraTest::realFixture(QStringLiteral("xiaomi.heic"));
    if (!grid.isEmpty())
        QTest::newRow("grid of 512 x 512 tiles") << grid << QSize(512, 512);
}

void HeifHevcDecoderTest::expectedSizeOfFixtures()
{
    QFETCH(QString, path);
    QFETCH(QSize, expected);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    HeifContextPtr ctx(heif_context_alloc());
    QCOMPARE(heif_context_read_from_memory_without_copy(ctx.get(), bytes.constData(), size_t(bytes.size()), nullptr).code,
             heif_error_Ok);
    heif_image_handle *rawHandle = nullptr;
    QCOMPARE(heif_context_get_primary_image_handle(ctx.get(), &rawHandle).code, heif_error_Ok);
    HeifHandlePtr handle(rawHandle);
    HeifHevcDecoder::ExpectedPictures expectedPictures(handle.get());
    QCOMPARE(QSize(int(expectedPictures.width), int(expectedPictures.height)), expected);
}

void HeifHevcDecoderTest::decodingThreadsPerThread()
{
    QCOMPARE(HeifDecodingThreads::current(), -1);
    {
        HeifDecodingThreads none(0);
        QCOMPARE(HeifDecodingThreads::current(), 0);
        int elsewhere = 0;
        std::thread([&] { elsewhere = HeifDecodingThreads::current(); }).join();
        QCOMPARE(elsewhere, -1);
        {
            HeifDecodingThreads four(4);
            QCOMPARE(HeifDecodingThreads::current(), 4);
        }
        QCOMPARE(HeifDecodingThreads::current(), 0);
    }
    QCOMPARE(HeifDecodingThreads::current(), -1);
}

LUMORA_TEST(HeifHevcDecoderTest)
#include "tst_heifhevcdecoder.moc"
