/*
 * Builds and inspects HEIF files for the tests with libheif. It encodes random-noise pictures as
 * single HEVC images or as tile grids into in-memory files, lists a file's top-level images under
 * a pixel cap, and collects the fixture files. It also writes HEVC parameter-set bits and reads or
 * swaps a parameter set inside a file's hvcC box, patching enclosing box sizes and item locations.
 * Owning pointer types free the libheif objects, and an empty array or vector marks failure
 * throughout.
 */
#include "imageio/heiftestfiles.h"

#include "imageio/heifpointers.h"
#include "support/testregistry.h"

#include <QDir>
#include <QVector>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

// Callback of the heif_writer built in written: appends each chunk libheif hands over to the
// QByteArray passed as userdata and always reports success.
heif_error appendToByteArray(heif_context *, const void *data, size_t size, void *userdata)
{
    static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), int(size));
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

namespace {

// A picture of random YCbCr samples, or null.
HeifImagePtr noisePicture(int width, int height, heif_chroma chroma, quint32 seed)
{
    heif_image *raw = nullptr;
    if (heif_image_create(width, height, heif_colorspace_YCbCr, chroma, &raw).code != heif_error_Ok)
        return {};
    // Taking ownership right after creation lets every early return below free the image.
    HeifImagePtr image(raw);
    // For 4:2:0 the chroma planes are half size rounded up, so a 5x3 picture gets 3x2 Cb and Cr
    // planes; any other chroma keeps them full size.
    const int chromaWidth = chroma == heif_chroma_420 ? (width + 1) / 2 : width;
    const int chromaHeight = chroma == heif_chroma_420 ? (height + 1) / 2 : height;
    // A fixed seed makes the same arguments give the same samples on every run.
    QRandomGenerator random(seed);
    for (heif_channel channel : {heif_channel_Y, heif_channel_Cb, heif_channel_Cr}) {
        const int w = channel == heif_channel_Y ? width : chromaWidth;
        const int h = channel == heif_channel_Y ? height : chromaHeight;
        if (heif_image_add_plane(image.get(), channel, w, h, 8).code != heif_error_Ok)
            return {};
        int stride = 0;
        // Rows are addressed through the stride libheif reports, which may exceed w.
        uint8_t *plane = heif_image_get_plane(image.get(), channel, &stride);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                plane[y * stride + x] = uint8_t(random.bounded(256));
    }
    return image;
}

QByteArray written(heif_context *ctx)
{
    QByteArray bytes;
    // Writer struct version 1 with the append callback, so bytes receives the whole file in order.
    heif_writer writer{1, appendToByteArray};
    if (heif_context_write(ctx, &writer, &bytes).code != heif_error_Ok)
        return {};
    return bytes;
}

} // namespace

QByteArray encodeNoiseGrid(int columns, int rows, int tileWidth, int tileHeight, int width, int height)
{
    HeifContextPtr ctx(heif_context_alloc());
    heif_encoder *rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(ctx.get(), heif_compression_HEVC, &rawEncoder).code != heif_error_Ok)
        return {};
    HeifEncoderPtr encoder(rawEncoder);
    heif_encoder_set_lossy_quality(encoder.get(), 90);
    heif_image_handle *rawGrid = nullptr;
    heif_encoding_options *options = heif_encoding_options_alloc();
    const heif_error added = heif_context_add_grid_image(ctx.get(), uint32_t(width), uint32_t(height),
                                                         uint32_t(columns), uint32_t(rows), options, &rawGrid);
    // The options are needed only for this call and are freed whatever its result.
    heif_encoding_options_free(options);
    if (added.code != heif_error_Ok)
        return {};
    HeifHandlePtr grid(rawGrid);
    // Tile i goes to column i % columns and row i / columns, seeded i + 1 so tiles differ; with 3
    // columns, tile 4 lands in column 1, row 1.
    for (int i = 0; i < columns * rows; ++i) {
        const HeifImagePtr tile = noisePicture(tileWidth, tileHeight, heif_chroma_420, quint32(i + 1));
        if (!tile
            || heif_context_add_image_tile(ctx.get(), grid.get(), uint32_t(i % columns), uint32_t(i / columns),
                                           tile.get(), encoder.get())
                       .code
                   != heif_error_Ok)
            return {};
    }
    if (heif_context_set_primary_image(ctx.get(), grid.get()).code != heif_error_Ok)
        return {};
    return written(ctx.get());
}

QByteArray encodeNoise(int width, int height, heif_chroma chroma, int matrix, bool fullRange)
{
    // The seed mixes every argument: 64x48, matrix 1, full range gives 506816 + 1488 + 3 + 1 =
    // 508308.
    const HeifImagePtr image =
        noisePicture(width, height, chroma, quint32(width * 7919 + height * 31 + matrix * 3 + int(fullRange)));
    if (!image)
        return {};
    // The nclx profile is set on the image and passed as the output profile; it is freed only
    // after encoding, on every path.
    heif_color_profile_nclx *nclx = heif_nclx_color_profile_alloc();
    nclx->color_primaries = heif_color_primaries_ITU_R_BT_709_5;
    nclx->transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
    nclx->matrix_coefficients = heif_matrix_coefficients(matrix);
    nclx->full_range_flag = fullRange ? 1 : 0;
    heif_image_set_nclx_color_profile(image.get(), nclx);

    HeifContextPtr ctx(heif_context_alloc());
    heif_encoder *encoder = nullptr;
    if (heif_context_get_encoder_for_format(ctx.get(), heif_compression_HEVC, &encoder).code != heif_error_Ok) {
        heif_nclx_color_profile_free(nclx);
        return {};
    }
    heif_encoder_set_lossy_quality(encoder, 95);
    if (chroma == heif_chroma_444)
        heif_encoder_set_parameter(encoder, "chroma", "444");
    heif_encoding_options *options = heif_encoding_options_alloc();
    options->output_nclx_profile = nclx;
    const heif_error encoded = heif_context_encode_image(ctx.get(), image.get(), encoder, options, nullptr);
    heif_encoding_options_free(options);
    // The raw encoder is released by hand here, whereas encodeNoiseGrid holds it in a
    // HeifEncoderPtr.
    heif_encoder_release(encoder);
    heif_nclx_color_profile_free(nclx);
    if (encoded.code != heif_error_Ok)
        return {};
    return written(ctx.get());
}

std::vector<TopLevelImage> topLevelImages(const QByteArray &bytes, HeifContextPtr *ctx)
{
    std::vector<TopLevelImage> images;
    // The caller owns ctx and must keep it and bytes alive while the returned handles are used,
    // since the read below works on bytes in place.
    ctx->reset(heif_context_alloc());
    if (heif_context_read_from_memory_without_copy(ctx->get(), bytes.constData(), size_t(bytes.size()), nullptr).code
        != heif_error_Ok) {
        // On a read failure ctx is left null and the list empty.
        ctx->reset();
        return images;
    }
    const int count = heif_context_get_number_of_top_level_images(ctx->get());
    QVector<heif_item_id> ids(count);
    heif_context_get_list_of_top_level_image_IDs(ctx->get(), ids.data(), count);
    for (heif_item_id id : ids) {
        heif_image_handle *raw = nullptr;
        if (heif_context_get_image_handle(ctx->get(), id, &raw).code != heif_error_Ok)
            continue;
        HeifHandlePtr handle(raw);
        // Images above 2^26 pixels are left out; the product is taken in 64 bits so 65536 x 65536
        // cannot overflow, and 8192 x 8192 is exactly the limit and kept.
        if (qint64(heif_image_handle_get_width(raw)) * heif_image_handle_get_height(raw) > (qint64(1) << 26))
            continue;
        images.push_back({id, std::move(handle)});
    }
    return images;
}

QStringList heifFixturePaths()
{
    const QStringList patterns{QStringLiteral("*.heic"), QStringLiteral("*.heif")};
    QStringList paths;
    // Files from the test data folder come first, then any from the real-fixture folder when one
    // is set.
    const QDir data(LumoraTest::dataPath(QString()));
    for (const QString &name : data.entryList(patterns, QDir::Files))
        paths << data.filePath(name);
    const QString real = LumoraTest::realFixture(QString());
    if (!real.isEmpty()) {
        const QDir realDir(real);
        for (const QString &name : realDir.entryList(patterns, QDir::Files))
            paths << realDir.filePath(name);
    }
    return paths;
}

namespace {

// Collects bits as '0' and '1' characters, most significant first, and turns them into bytes only
// in payload.
class BitWriter
{
public:
    // Writes the low `bits` bits of value, highest first; zero bits writes nothing.
    void put(quint32 value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i)
            bitsWritten.push_back(char('0' + (value >> i & 1)));
    }
    void putCode(quint32 value)
    {
        // Unsigned Exp-Golomb: for v = value + 1, as many zeros as v has bits below its top one,
        // then v; value 3 gives v = 100 and writes 00100, value 0 writes 1, and 64 bits keep
        // 0xFFFFFFFF from wrapping.
        const quint64 v = quint64(value) + 1;
        int length = 0;
        while ((v >> (length + 1)) != 0)
            ++length;
        put(0, length);
        for (int i = length; i >= 0; --i)
            put(quint32(v >> i & 1), 1);
    }
    // The bytes, with emulation prevention bytes where three of them would look like a start code.
    QByteArray payload()
    {
        // The zero padding stays in the stored bits, so later puts follow it.
        while (bitsWritten.size() % 8 != 0)
            bitsWritten.push_back('0');
        QByteArray out;
        int zeroes = 0;
        for (int i = 0; i < bitsWritten.size(); i += 8) {
            const auto byte = char(bitsWritten.mid(i, 8).toUInt(nullptr, 2));
            // After two zero bytes, a byte from 0 to 3 gets 0x03 in front and the count restarts:
            // 00 00 01 becomes 00 00 03 01.
            if (zeroes >= 2 && uchar(byte) <= 3) {
                out.append('\x03');
                zeroes = 0;
            }
            out.append(byte);
            zeroes = byte == 0 ? zeroes + 1 : 0;
        }
        return out;
    }

private:
    QByteArray bitsWritten;
};

quint32 big32(const QByteArray &bytes, int at)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(bytes.constData()) + at);
}

// Writes the low size bytes of value big-endian at at, in place.
void putBig(QByteArray &bytes, int at, quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char(value >> (8 * (size - 1 - i)));
}

quint64 bigN(const QByteArray &bytes, int at, int size)
{
    quint64 v = 0;
    for (int i = 0; i < size; ++i)
        v = v << 8 | uchar(bytes.at(at + i));
    return v;
}

// Where the NAL unit of a type sits in the hvcC box at box: its length field's offset, or -1.
int findHvcCUnit(const QByteArray &file, int box, int nalType)
{
    // box is the offset of the box's size field, so end is one past the box.
    const int end = box + int(big32(file, box));
    // Skips the 8-byte size and type header and the 22 bytes of the configuration record before
    // the array count.
    int at = box + 8 + 22;
    if (at >= end)
        return -1;
    const int arrays = uchar(file.at(at++));
    for (int a = 0; a < arrays && at + 3 <= end; ++a) {
        // Each array has a byte whose low six bits are the NAL type and a 2-byte unit count; each
        // unit is a 2-byte length and its bytes.
        const int type = uchar(file.at(at)) & 0x3f;
        const int count = int(bigN(file, at + 1, 2));
        at += 3;
        for (int n = 0; n < count && at + 2 <= end; ++n) {
            const int length = int(bigN(file, at, 2));
            // Only the first unit of the first array of that type is found.
            if (type == nalType)
                return at;
            at += 2 + length;
        }
    }
    return -1;
}

} // namespace

QByteArray sequenceParameterSet(quint32 width, quint32 height, int subLayers, int chromaFormat)
{
    BitWriter w;
    w.put(0, 4); // video parameter set
    // Three bits hold the sub-layer count minus one, so only 1 to 8 fit.
    w.put(quint32(subLayers - 1), 3);
    w.put(1, 1); // temporal nesting
    w.put(0, 32); // general profile: space, tier, idc, then compatibility flags
    w.put(0x60000000, 32);
    w.put(0, 32); // the constraint flags and general level
    // With subLayers 3, two flag pairs (4 bits) and 2 * (8 - 2) = 12 zero bits make 16, a whole
    // byte count for any value.
    for (int i = 0; i < subLayers - 1; ++i)
        w.put(3, 2); // profile and level present
    if (subLayers > 1)
        w.put(0, 2 * (8 - (subLayers - 1)));
    for (int i = 0; i < subLayers - 1; ++i) {
        w.put(0, 32);
        w.put(0, 32);
        w.put(0, 24);
        w.put(90, 8);
    }
    w.putCode(0); // sequence parameter set id
    w.putCode(quint32(chromaFormat));
    // Chroma format 3 takes one more flag bit, written as 0.
    if (chromaFormat == 3)
        w.put(0, 1);
    w.putCode(width);
    w.putCode(height);
    w.put(0x2a, 8);
    // The two header bytes go in front unescaped; only the bit-written part passes through
    // payload.
    return QByteArray("\x42\x01", 2) + w.payload();
}

QByteArray hvcCParameterSet(const QByteArray &file, int nalType)
{
    // The size field sits four bytes before the type; no hvcC, or one in the first four bytes,
    // gives a negative offset.
    const int box = file.indexOf("hvcC") - 4;
    if (box < 0)
        return {};
    const int at = findHvcCUnit(file, box, nalType);
    // The unit without its 2-byte length, or empty when none of that type exists.
    return at < 0 ? QByteArray() : file.mid(at + 2, int(bigN(file, at, 2)));
}

QByteArray withHvcCParameterSet(const QByteArray &file, int nalType, const QByteArray &nal)
{
    const int box = file.indexOf("hvcC") - 4;
    if (box < 0)
        return {};
    const int at = findHvcCUnit(file, box, nalType);
    if (at < 0)
        return {};
    const int oldLength = int(bigN(file, at, 2));
    // Negative when the new unit is shorter; 40 bytes replaced by 46 gives 6.
    const int delta = nal.size() - oldLength;
    // The splice leaves everything before at in place, so box and earlier offsets stay valid.
    QByteArray out = file.left(at) + QByteArray(2, '\0') + nal + file.mid(at + 2 + oldLength);
    putBig(out, at, quint64(nal.size()), 2);

    // The boxes around it (meta, iprp, ipco and the hvcC itself) grow by delta.
    for (const char *type : {"meta", "iprp", "ipco", "hvcC"}) {
        // Each type's first occurrence must lie at or before the hvcC; 32-bit wrapping addition
        // lets a negative delta shrink the sizes.
        const int b = out.indexOf(type) - 4;
        if (b < 0 || b > box)
            return {};
        putBig(out, b, big32(out, b) + quint32(delta), 4);
    }

    // The item locations are absolute; what lies behind the change moves by delta.
    const int iloc = out.indexOf("iloc") - 4;
    if (iloc < 0 || iloc > box)
        return {};
    // Past the 8-byte header sit the version byte and three flag bytes.
    int p = iloc + 8;
    const int version = uchar(out.at(p));
    p += 4;
    // Field widths come from nibbles: offset and length sizes, then base-offset size and, from
    // version 1, index size.
    const int offsetSize = uchar(out.at(p)) >> 4, lengthSize = uchar(out.at(p)) & 15;
    const int baseSize = uchar(out.at(p + 1)) >> 4, indexSize = version >= 1 ? uchar(out.at(p + 1)) & 15 : 0;
    p += 2;
    // Item IDs and the item count take 2 bytes before version 2, 4 from it on.
    const int idSize = version < 2 ? 2 : 4;
    const int items = int(bigN(out, p, idSize));
    p += idSize;
    for (int i = 0; i < items; ++i) {
        p += idSize;
        // Offsets into the file itself move; offsets into an 'idat' box do not.
        const bool inFile = version == 0 || (bigN(out, p, 2) & 15) == 0;
        p += (version >= 1 ? 2 : 0) + 2;
        const quint64 base = bigN(out, p, baseSize);
        // With a base offset only the base moves, and only when it lies past the changed length
        // field; extents stay relative to it.
        if (inFile && baseSize > 0 && base > quint64(at))
            putBig(out, p, base + quint64(qint64(delta)), baseSize);
        p += baseSize;
        const int extents = int(bigN(out, p, 2));
        p += 2;
        for (int e = 0; e < extents; ++e) {
            p += indexSize;
            const quint64 offset = bigN(out, p, offsetSize);
            // Without a base, each extent offset past at moves by delta.
            if (inFile && baseSize == 0 && offset > quint64(at))
                putBig(out, p, offset + quint64(qint64(delta)), offsetSize);
            p += offsetSize + lengthSize;
        }
    }
    return out;
}
