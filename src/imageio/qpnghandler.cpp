/*
 * Decodes PNG files through libpng, with every libpng allocation counted against per-file limits.
 * readHeader() builds a QPngReader whose allocator (pngAllocate, pngFree) caps each block and the
 * total held. It reads the chunks before the image data and derives the texts and colour space.
 * read() picks the QImage format from the header (formatOf) and sets libpng's transformations to
 * match (layoutOf, startRows). It reads the rows whole or reduced to the scaled size, reads the
 * closing chunks and tags the result; finish() then drops libpng's state. Each libpng call that
 * can fail sits in a small setjmp function that turns libpng's longjmp into false.
 */
#include "imageio/qpnghandler.h"

#include "common/imagelimits.h"
#include "common/imagemetadata.h"
#include "imageio/imageiologging.h"

#include <QIODevice>
#include <QPoint>
#include <QSysInfo>
#include <QVariant>

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

// libpng's state for one file. Everything libpng allocates for it is counted in held.
struct QPngReader
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    QIODevice *device = nullptr;
    // Set by readEnd() so that pngRead() knows the reads it sees belong to the closing chunks.
    bool readingEnd = false;
    // Bytes libpng holds now for this file, block headers not counted. pngFree gives back each
    // block's size, so this returns to 0 once libpng has freed everything.
    qint64 held = 0;
    // The largest block allowed now: a chunk's while chunks are read, a row's while the row
    // buffers are made.
    qint64 largestBlock = QPngHandler::MaxChunk;

    QPngReader() = default;
    QPngReader(const QPngReader &) = delete;
    QPngReader &operator=(const QPngReader &) = delete;
    // png_destroy_read_struct frees the info structs and libpng's own state through pngFree, which
    // still finds this reader as its memory pointer.
    ~QPngReader()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, endInfo ? &endInfo : nullptr);
    }
};

namespace {

// Every function below that calls setjmp holds no object with a destructor: libpng leaves
// through longjmp on an error, which would skip it.

std::atomic<qint64> peakHeldBytes{0};

// Each block carries its size in front of it, aligned as malloc aligns.
constexpr size_t BlockHeader = alignof(std::max_align_t);

// A zero size, a block above largestBlock, or one that would take held past MaxHeld gets nullptr,
// which libpng takes as a failed allocation. Otherwise BlockHeader extra bytes are allocated and
// the size is stored at the front. Where alignof(std::max_align_t) is 16, a 100-byte request
// mallocs 116 bytes and the caller gets the address 16 bytes in, so the block keeps malloc's
// alignment.
png_voidp pngAllocate(png_structp png, png_alloc_size_t size)
{
    auto *reader = static_cast<QPngReader *>(png_get_mem_ptr(png));
    if (size == 0 || qint64(size) > reader->largestBlock
        || reader->held + qint64(size) > QPngHandler::MaxHeld)
        return nullptr;
    auto *block = static_cast<unsigned char *>(std::malloc(size + BlockHeader));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    reader->held += qint64(size);
    // Raises the process-wide peak to this reader's total. compare_exchange_weak reloads peak when
    // it fails, so the loop ends once the stored peak is at least held, whichever thread put it
    // there.
    qint64 peak = peakHeldBytes.load(std::memory_order_relaxed);
    while (reader->held > peak
           && !peakHeldBytes.compare_exchange_weak(peak, reader->held, std::memory_order_relaxed)) {
    }
    return block + BlockHeader;
}

void pngFree(png_structp png, png_voidp pointer)
{
    if (!pointer)
        return;
    auto *reader = static_cast<QPngReader *>(png_get_mem_ptr(png));
    // Steps back over the header pngAllocate put in front, to find the size it recorded there.
    unsigned char *block = static_cast<unsigned char *>(pointer) - BlockHeader;
    png_alloc_size_t size;
    std::memcpy(&size, block, sizeof size);
    reader->held -= qint64(size);
    std::free(block);
}

void logLibpng(const char *kind, png_const_charp message)
{
    qCDebug(lcImageIo, "libpng %s: %s", kind, message);
}

// libpng requires the error callback not to return. png_longjmp leaves for the setjmp of whichever
// helper below made the failing call, and that helper returns false.
[[noreturn]] void pngError(png_structp png, png_const_charp message)
{
    logLibpng("error", message);
    png_longjmp(png, 1);
}

// Warnings are only logged; libpng carries on reading.
void pngWarning(png_structp, png_const_charp message)
{
    logLibpng("warning", message);
}

// libpng's read callback. The device may return fewer bytes than asked, so it keeps reading until
// length is met. A read that gives nothing, or an error, goes to pngError and ends the decode.
void pngRead(png_structp png, png_bytep data, size_t length)
{
    auto *reader = static_cast<QPngReader *>(png_get_io_ptr(png));
    QIODevice *device = reader->device;
    // Some writers leave out the CRC of the closing IEND chunk; such files are read as whole.
    if (reader->readingEnd && length == 4 && !device->isSequential()
        && device->size() - device->pos() < 4) {
        // Only a 4-byte read made during readEnd(), on a seekable device with fewer than 4 bytes
        // left, gets these bytes. The seek to the end consumes any partial tail.
        static const png_byte iendCrc[4] = {0xae, 0x42, 0x60, 0x82};
        std::memcpy(data, iendCrc, 4);
        device->seek(device->size());
        return;
    }
    while (length > 0) {
        const qint64 got = device->read(reinterpret_cast<char *>(data), qint64(length));
        if (got <= 0)
            png_error(png, "Read Error");
        data += got;
        length -= size_t(got);
    }
}

// Reads the signature and every chunk before the image data into info. Any libpng error, including
// one raised by the limits readHeader() set, returns false.
bool readInfo(QPngReader *reader)
{
    if (setjmp(png_jmpbuf(reader->png)))
        return false;
    png_read_info(reader->png, reader->info);
    return true;
}

// The transformations that turn the file's rows into the rows of the QImage chosen for it.
struct RowLayout
{
    bool invertMono = false;
    bool packing = false;
    bool expand = false;
    bool grayToRgb = false;
    bool swap16 = false;
    bool filler16 = false;
    bool filler8 = false;
    bool bgr = false;
};

// Sets the transformations up; returns the number of passes, 0 on an error.
int startRows(QPngReader *reader, const RowLayout *layout)
{
    png_structp png = reader->png;
    if (setjmp(png_jmpbuf(png)))
        return 0;
    // png_set_interlace_handling returns 7 for an interlaced file and 1 otherwise; readRows()
    // makes that many passes.
    const int passes = png_set_interlace_handling(png);
    if (layout->invertMono)
        png_set_invert_mono(png);
    if (layout->packing)
        png_set_packing(png);
    if (layout->expand)
        png_set_expand(png);
    if (layout->grayToRgb)
        png_set_gray_to_rgb(png);
    if (layout->filler16)
        png_set_filler(png, 0xffff, PNG_FILLER_AFTER);
    // Qt keeps RGB32 and ARGB32 as native 32-bit words 0xAARRGGBB. In memory that is B, G, R, A on
    // a little-endian machine, hence BGR with the filler after. On a big-endian machine it is A,
    // R, G, B, hence the filler or the alpha before.
    if (layout->filler8)
        png_set_filler(png, 0xff, QSysInfo::ByteOrder == QSysInfo::BigEndian ? PNG_FILLER_BEFORE
                                                                               : PNG_FILLER_AFTER);
    if (layout->bgr) {
        if (QSysInfo::ByteOrder == QSysInfo::BigEndian)
            png_set_swap_alpha(png);
        else
            png_set_bgr(png);
    }
    // PNG stores 16-bit samples big-endian while Qt's 16-bit formats use native order, so they are
    // swapped only on little-endian machines.
    if (layout->swap16 && QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        png_set_swap(png);
    // png_read_update_info allocates the row buffers, which can be far larger than any chunk. The
    // per-block cap is raised to MaxAllocation for that call alone, then lowered again for the
    // chunks still to come.
    reader->largestBlock = QPngHandler::MaxAllocation;
    png_read_update_info(png, reader->info);
    reader->largestBlock = QPngHandler::MaxChunk;
    return passes;
}

// Every row of every pass, each into its place.
bool readRows(QPngReader *reader, unsigned char *bits, qsizetype bytesPerLine, quint32 height,
              int passes)
{
    // The image's own rows serve as libpng's buffers. For an interlaced file each pass fills in
    // its pixels of a row that already holds the earlier passes' pixels, so every row is whole
    // after the last pass.
    if (setjmp(png_jmpbuf(reader->png)))
        return false;
    for (int pass = 0; pass < passes; ++pass)
        for (quint32 y = 0; y < height; ++y)
            png_read_row(reader->png, bits + qsizetype(y) * bytesPerLine, nullptr);
    return true;
}

// Buffers of a reduced read, made before it starts: 4 bytes a pixel of the stored width.
struct ScaledRows
{
    unsigned char *in;  // the last row read
    quint64 *sum;       // the weighted rows of the output row being made
    unsigned char *out; // that output row at the stored width
};

// Reads a non-interlaced 4-byte-per-pixel image straight into a smaller one, each output pixel
// the average of the stored pixels it covers, weighted by how much of each it covers (kept in
// whole units: a stored row spans outHeight units, an output row inHeight units).
bool readRowsReduced(QPngReader *reader, const ScaledRows *rows, quint32 inWidth, quint32 inHeight,
                     unsigned char *bits, qsizetype bytesPerLine, quint32 outWidth,
                     quint32 outHeight)
{
    // Traced for 3 stored rows into 2: a stored row spans 2 units, an output row 3. Output row 0
    // covers units 0 to 3; row 0 adds weight 2, row 1 adds weight 1, and the sum is divided by 3.
    // Output row 1 starts at unit 3, while row 1 ended at unit 4, so 1 unit of row 1 is carried
    // from in; row 2 then adds 2. Exactly inHeight rows are read in all, since rowEnd finishes at
    // inHeight × outHeight.
    if (setjmp(png_jmpbuf(reader->png)))
        return false;
    const size_t rowBytes = size_t(inWidth) * 4;
    quint64 rowEnd = 0; // where the last row read ends
    for (quint32 oy = 0; oy < outHeight; ++oy) {
        const quint64 start = quint64(oy) * inHeight;
        const quint64 end = start + inHeight;
        const quint64 carried = rowEnd > start ? rowEnd - start : 0;
        for (size_t i = 0; i < rowBytes; ++i)
            rows->sum[i] = carried * rows->in[i];
        while (rowEnd < end) {
            png_read_row(reader->png, rows->in, nullptr);
            const quint64 rowStart = rowEnd;
            rowEnd += outHeight;
            const quint64 weight = std::min(rowEnd, end) - rowStart;
            for (size_t i = 0; i < rowBytes; ++i)
                rows->sum[i] += weight * rows->in[i];
        }
        // Each output row's weights add up to inHeight, so this division gives the weighted
        // average, rounded down. A sum stays below 256 × inHeight.
        for (size_t i = 0; i < rowBytes; ++i)
            rows->out[i] = static_cast<unsigned char>(rows->sum[i] / inHeight);

        unsigned char *line = bits + qsizetype(oy) * bytesPerLine;
        // The same scheme is applied across the row, in units where a stored pixel spans outWidth
        // and an output pixel inWidth. x is the stored pixel the output pixel starts in, and first
        // is the share of x that lies inside the output pixel.
        quint64 pixelEnd = outWidth; // where pixel x of the stored row ends
        quint32 x = 0;
        for (quint32 ox = 0; ox < outWidth; ++ox) {
            const quint64 from = quint64(ox) * inWidth;
            const quint64 to = from + inWidth;
            quint64 channel[4];
            const quint64 first = std::min(pixelEnd, to) - from;
            for (int c = 0; c < 4; ++c)
                channel[c] = first * rows->out[4 * size_t(x) + c];
            while (pixelEnd < to && x + 1 < inWidth) {
                ++x;
                const quint64 pixelStart = pixelEnd;
                pixelEnd += outWidth;
                const quint64 weight = std::min(pixelEnd, to) - pixelStart;
                for (int c = 0; c < 4; ++c)
                    channel[c] += weight * rows->out[4 * size_t(x) + c];
            }
            // When stored pixel x ends exactly where the output pixel ends, the next output pixel
            // starts on the next stored pixel. The x + 1 < inWidth checks keep x within the row.
            if (pixelEnd == to && x + 1 < inWidth) {
                ++x;
                pixelEnd += outWidth;
            }
            for (int c = 0; c < 4; ++c)
                line[4 * size_t(ox) + c] = static_cast<unsigned char>(channel[c] / inWidth);
        }
    }
    return true;
}

bool readEnd(QPngReader *reader)
{
    if (setjmp(png_jmpbuf(reader->png)))
        return false;
    // Set before png_read_end so that pngRead() recognises the final CRC read. The chunks after
    // the image data, texts among them, go into endInfo.
    reader->readingEnd = true;
    png_read_end(reader->png, reader->endInfo);
    return true;
}

struct Header
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = PNG_INTERLACE_NONE;
    bool hasTrns = false;
    int paletteSize = -1; // -1: no palette
};

Header headerOf(const QPngReader &reader)
{
    Header header;
    png_get_IHDR(reader.png, reader.info, &header.width, &header.height, &header.bitDepth,
                 &header.colorType, &header.interlace, nullptr, nullptr);
    header.hasTrns = png_get_valid(reader.png, reader.info, PNG_INFO_tRNS) != 0;
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(reader.png, reader.info, &palette, &count))
        header.paletteSize = count;
    return header;
}

bool isPaletted(const Header &header)
{
    // A palette-type file goes through a colour table only when it has a PLTE of at most 256
    // entries. Otherwise formatOf() gives it a 32-bit format, and layoutOf() expands its indices.
    return header.colorType == PNG_COLOR_TYPE_PALETTE && header.paletteSize >= 0
           && header.paletteSize <= 256;
}

// The format Qt's reader gives a file: 1-bit grey and 1-bit palettes as Mono, other palettes
// and low-depth or keyed grey as Indexed8, plain grey as Grayscale8 or Grayscale16, 16-bit
// colour as RGBA64 or RGBX64, the rest as ARGB32 or RGB32.
QImage::Format formatOf(const Header &header)
{
    // Examples: 8-bit RGB with a tRNS key gives ARGB32, 16-bit grey with a key gives RGBA64, 2-bit
    // grey gives Indexed8, and 8-bit grey with alpha gives ARGB32.
    const bool keyed = header.hasTrns;
    if (header.colorType == PNG_COLOR_TYPE_GRAY) {
        if (header.bitDepth == 1)
            return QImage::Format_Mono;
        if (header.bitDepth == 16)
            return keyed ? QImage::Format_RGBA64 : QImage::Format_Grayscale16;
        if (header.bitDepth == 8 && !keyed)
            return QImage::Format_Grayscale8;
        return QImage::Format_Indexed8;
    }
    if (isPaletted(header))
        return header.bitDepth == 1 ? QImage::Format_Mono : QImage::Format_Indexed8;
    const bool alpha = (header.colorType & PNG_COLOR_MASK_ALPHA) || keyed;
    if (header.bitDepth == 16)
        return alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64;
    return alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

RowLayout layoutOf(const Header &header, QImage::Format format)
{
    RowLayout layout;
    switch (format) {
    case QImage::Format_Mono:
        // Only grey rows are inverted, to match the white-first table setColorTable() gives them;
        // a 1-bit palette's indices stay as stored.
        layout.invertMono = header.colorType == PNG_COLOR_TYPE_GRAY;
        break;
    case QImage::Format_Indexed8:
        // packing widens 1-, 2- and 4-bit samples to one byte per pixel, as Indexed8 needs.
        layout.packing = true;
        break;
    case QImage::Format_Grayscale8:
        layout.expand = true;
        break;
    case QImage::Format_Grayscale16:
        layout.swap16 = true;
        break;
    case QImage::Format_RGBA64:
    case QImage::Format_RGBX64:
        layout.swap16 = true;
        layout.filler16 = format == QImage::Format_RGBX64;
        // expand turns a tRNS key into an alpha channel; grey samples are copied into R, G and B.
        layout.expand = header.hasTrns;
        layout.grayToRgb = !(header.colorType & PNG_COLOR_MASK_COLOR);
        break;
    default:
        // expand turns palette indices into RGB and a tRNS key into alpha. Plain grey never
        // reaches here, so only grey with alpha needs copying into R, G and B.
        layout.expand = true;
        layout.grayToRgb = header.colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
        layout.filler8 = format == QImage::Format_RGB32;
        layout.bgr = true;
        break;
    }
    return layout;
}

void setColorTable(QImage *image, const QPngReader &reader, const Header &header)
{
    png_bytep transAlpha = nullptr;
    int transCount = 0;
    png_color_16p transColor = nullptr;
    const bool keyed = png_get_tRNS(reader.png, reader.info, &transAlpha, &transCount, &transColor) != 0;

    if (header.colorType == PNG_COLOR_TYPE_GRAY) {
        const int count = header.bitDepth < 8 ? 1 << header.bitDepth : 256;
        QVector<QRgb> table(count);
        if (image->format() == QImage::Format_Mono) {
            // The rows come inverted: index 0 is white.
            table = {qRgb(255, 255, 255), qRgb(0, 0, 0)};
            // A key of grey 0 (black) clears the alpha of index 1, where the inverted rows put
            // black; a key of 1 clears index 0.
            if (keyed && transColor && transColor->gray <= 1)
                table[transColor->gray == 0 ? 1 : 0] &= 0x00ffffffu;
        } else {
            // Levels are spread evenly over 0 to 255: 2-bit grey gives 0, 85, 170 and 255.
            for (int i = 0; i < count; ++i) {
                const int level = i * 255 / (count - 1);
                table[i] = qRgb(level, level, level);
            }
            // The key's grey value is an index into this table: 8-bit grey keyed at 7 makes index
            // 7 fully transparent.
            if (keyed && transColor && transColor->gray < count)
                table[transColor->gray] = 0;
        }
        image->setColorTable(table);
        return;
    }

    png_colorp palette = nullptr;
    int paletteSize = 0;
    png_get_PLTE(reader.png, reader.info, &palette, &paletteSize);
    // A 1-bit palette image gets two entries whatever the palette's length. Entries the resize
    // adds are 0, transparent black, and tRNS alpha applies only to the first transCount entries.
    const int count = image->format() == QImage::Format_Mono ? 2 : paletteSize;
    QVector<QRgb> table = image->colorTable();
    table.resize(count);
    for (int i = 0; i < paletteSize && i < count; ++i) {
        const int alpha = keyed && transAlpha && i < transCount ? transAlpha[i] : 255;
        table[i] = qRgba(palette[i].red, palette[i].green, palette[i].blue, alpha);
    }
    image->setColorTable(table);
}

} // namespace

QPngHandler::QPngHandler() = default;
QPngHandler::~QPngHandler() = default;

bool QPngHandler::isPng(QIODevice *device)
{
    static const char signature[] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    // peek leaves the device where it stood, so whatever reads next still starts at the signature.
    return device && device->peek(8) == QByteArray::fromRawData(signature, 8);
}

bool QPngHandler::canRead() const
{
    // Before a header is read, the signature is checked. Once the header has been read the device
    // has moved past it, so only the state decides.
    if (state == Failed || (state == Ready && !isPng(device())))
        return false;
    setFormat("png");
    return true;
}

qint64 QPngHandler::peakHeld()
{
    // The largest total any single reader has held since the last reset, over every handler in the
    // process.
    return peakHeldBytes.load();
}

void QPngHandler::resetPeakHeld()
{
    peakHeldBytes.store(0);
}

bool QPngHandler::readHeader() const
{
    if (state == HeaderRead)
        return true;
    if (state == Failed || !device())
        return false;
    // Stays Failed until the very end, so every early return below leaves the handler refusing
    // further reads.
    state = Failed;
    texts.clear();
    colorSpace = QColorSpace();

    reader = std::make_unique<QPngReader>();
    reader->device = device();
    reader->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning,
                                          reader.get(), pngAllocate, pngFree);
    if (reader->png) {
        reader->info = png_create_info_struct(reader->png);
        reader->endInfo = png_create_info_struct(reader->png);
    }
    if (!reader->info || !reader->endInfo) {
        reader.reset();
        return false;
    }
    // libpng rejects a header wider than MaxWidth or taller than MaxImagePixels rows, while read()
    // checks the pixel count. Each chunk's allocation is capped at MaxChunk, and the number of
    // ancillary chunks kept at ChunkCount.
    png_set_user_limits(reader->png, MaxWidth, png_uint_32(MaxImagePixels));
    png_set_chunk_malloc_max(reader->png, png_alloc_size_t(MaxChunk));
    png_set_chunk_cache_max(reader->png, ChunkCount);
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_MAXIMUM_INFLATE_WINDOW)
    // Files whose deflate streams reach further back than their header says are common and
    // read by the usual decoders.
    png_set_option(reader->png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
#endif
    // pngRead finds the reader through libpng's io pointer, as pngAllocate finds it through the
    // memory pointer.
    png_set_read_fn(reader->png, reader.get(), pngRead);
    if (!readInfo(reader.get())) {
        reader.reset();
        return false;
    }

    // The texts before the image data are gathered now, so Description is answered without reading
    // pixels.
    collectTexts(false);

    // The colour space: an ICC profile Qt can use, else sRGB, else the file gamma and
    // chromaticities. No gamma is applied to the pixels.
    bool fromProfile = false;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileSize = 0;
    if (png_get_iCCP(reader->png, reader->info, &name, &compression, &profile, &profileSize)) {
        colorSpace = QColorSpace::fromIccProfile(
                QByteArray(reinterpret_cast<const char *>(profile), int(profileSize)));
        fromProfile = colorSpace.isValid();
        if (!fromProfile)
            qCDebug(lcImageIo) << "PNG: an ICC profile Qt cannot use";
    }
    int intent = -1;
    if (!fromProfile && png_get_sRGB(reader->png, reader->info, &intent) && intent >= 0
        && intent <= 3) {
        colorSpace = QColorSpace::SRgb;
    } else if (!fromProfile) {
        double fileGamma = 0.0;
        // gAMA holds the encoding exponent, so the transfer function takes its inverse: a stored
        // 0.45455 gives a gamma of about 2.2. Without iCCP, sRGB or gAMA the colour space stays
        // invalid, and read() sets none.
        if (png_get_gAMA(reader->png, reader->info, &fileGamma) && fileGamma > 0.0) {
            double wx, wy, rx, ry, gx, gy, bx, by;
            QColorSpace withPrimaries;
            if (png_get_cHRM(reader->png, reader->info, &wx, &wy, &rx, &ry, &gx, &gy, &bx, &by))
                withPrimaries = QColorSpace(QPointF(wx, wy), QPointF(rx, ry), QPointF(gx, gy),
                                            QPointF(bx, by), QColorSpace::TransferFunction::Gamma,
                                            float(1.0 / fileGamma));
            // The chromaticities are used only when they make a valid colour space; otherwise sRGB
            // primaries go with the file gamma.
            colorSpace = withPrimaries.isValid()
                                 ? withPrimaries
                                 : QColorSpace(QColorSpace::Primaries::SRgb,
                                               QColorSpace::TransferFunction::Gamma,
                                               float(1.0 / fileGamma));
        }
    }
    state = HeaderRead;
    return true;
}

void QPngHandler::collectTexts(bool atEnd) const
{
    // Appends key and value pairs to texts as one flat list; an entry with itxt_length set is
    // UTF-8, the others Latin-1. texts is cleared only in readHeader(), so the texts after the
    // image data follow those before it.
    png_textp text = nullptr;
    int count = 0;
    png_get_text(reader->png, atEnd ? reader->endInfo : reader->info, &text, &count);
    for (int i = 0; i < count; ++i) {
        const QString key = QString::fromLatin1(text[i].key);
        const QString value = text[i].itxt_length
                                      ? QString::fromUtf8(text[i].text, int(text[i].itxt_length))
                                      : QString::fromLatin1(text[i].text, int(text[i].text_length));
        texts << key << value;
    }
}

QImage::Format QPngHandler::headerFormat() const
{
    return readHeader() ? formatOf(headerOf(*reader)) : QImage::Format_Invalid;
}

void QPngHandler::finish() const
{
    // Destroying the reader frees every block libpng allocated; Ready lets a next read start from
    // a fresh header.
    reader.reset();
    state = Ready;
}

bool QPngHandler::read(QImage *image)
{
    if (!readHeader()) {
        reader.reset();
        return false;
    }
    const Header header = headerOf(*reader);
    const QImage::Format format = formatOf(header);
    // The pixel count is checked before any row buffer or image is allocated.
    if (!withinPixelLimit(qint64(header.width), qint64(header.height))) {
        qCDebug(lcImageIo) << "PNG beyond the pixel limit:" << header.width << "x" << header.height;
        reader.reset();
        state = Failed;
        return false;
    }

    const RowLayout layout = layoutOf(header, format);
    // A picture stored as 4-byte pixels is reduced as its rows arrive, as Qt's reader does.
    const bool reduceWhileReading =
            (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32)
            && !scaledSize.isEmpty() && quint32(scaledSize.width()) <= header.width
            && quint32(scaledSize.height()) <= header.height
            && scaledSize != QSize(int(header.width), int(header.height))
            && header.interlace == PNG_INTERLACE_NONE;

    // Example: a 4000 × 3000 RGB file asked for at 1000 × 750 is reduced while read. Asked for at
    // 5000 × 3000, or when interlaced, it is read whole and scaled at the end.
    const int passes = startRows(reader.get(), &layout);
    QImage result(reduceWhileReading ? scaledSize : QSize(int(header.width), int(header.height)),
                  format);
    // A null result means the image could not be allocated.
    if (passes == 0 || result.isNull()) {
        reader.reset();
        state = Failed;
        return false;
    }
    if (format == QImage::Format_Mono || format == QImage::Format_Indexed8)
        setColorTable(&result, *reader, header);

    // Fetched before the rows so they can follow a reduction; a file without oFFs leaves the
    // offset at 0, 0 in pixels.
    png_uint_32 dpmX = png_get_x_pixels_per_meter(reader->png, reader->info);
    png_uint_32 dpmY = png_get_y_pixels_per_meter(reader->png, reader->info);
    png_int_32 offsetX = 0;
    png_int_32 offsetY = 0;
    int offsetUnit = PNG_OFFSET_PIXEL;
    png_get_oFFs(reader->png, reader->info, &offsetX, &offsetY, &offsetUnit);

    bool rowsRead;
    if (reduceWhileReading) {
        const size_t rowBytes = size_t(header.width) * 4;
        // These buffers live here, outside the setjmp function, and come from the heap, not
        // through pngAllocate, so held does not count them.
        std::vector<unsigned char> in(rowBytes, 0);
        std::vector<quint64> sum(rowBytes, 0);
        std::vector<unsigned char> out(rowBytes, 0);
        const ScaledRows rows{in.data(), sum.data(), out.data()};
        rowsRead = readRowsReduced(reader.get(), &rows, header.width, header.height, result.bits(),
                                   result.bytesPerLine(), quint32(scaledSize.width()),
                                   quint32(scaledSize.height()));
        // Resolution and offset follow the reduction, in the reader's own 32-bit arithmetic.
        const quint32 outW = quint32(scaledSize.width());
        const quint32 outH = quint32(scaledSize.height());
        // Example: 3780 dots per metre at 4000 stored pixels, reduced to 1000 pixels, gives 945.
        dpmX = dpmX * outW / header.width;
        dpmY = dpmY * outH / header.height;
        offsetX = png_int_32(quint32(offsetX) * outW / header.width);
        offsetY = png_int_32(quint32(offsetY) * outH / header.height);
    } else {
        rowsRead = readRows(reader.get(), result.bits(), result.bytesPerLine(), header.height,
                            passes);
    }
    if (!rowsRead || !readEnd(reader.get())) {
        reader.reset();
        state = Failed;
        return false;
    }

    // libpng gives 0 for a file without pHYs, or whose pHYs gives an aspect ratio only.
    ImageMetadata::setStatedResolution(result, int(dpmX), int(dpmY));
    // Offsets given in micrometres are not applied.
    if (offsetUnit == PNG_OFFSET_PIXEL)
        result.setOffset(QPoint(offsetX, offsetY));

    // An index beyond the palette shows its first colour.
    if (format == QImage::Format_Indexed8 && header.colorType == PNG_COLOR_TYPE_PALETTE) {
        // Example: with a 16-entry palette, a stored index of 200 becomes 0.
        const int colors = result.colorCount();
        for (int y = 0; y < result.height(); ++y) {
            uchar *line = result.scanLine(y);
            for (int x = 0; x < result.width(); ++x)
                if (line[x] >= colors)
                    line[x] = 0;
        }
    }

    collectTexts(true);
    for (int i = 0; i + 1 < texts.size(); i += 2)
        result.setText(texts.at(i), texts.at(i + 1));
    // Runs before the final scaling, so libpng's blocks are freed before a second image is made.
    finish();

    // Covers every case the reduction did not: enlarging in either direction, interlaced files,
    // and formats other than RGB32 and ARGB32. An invalid scaledSize leaves the image as read.
    if (scaledSize.isValid() && result.size() != scaledSize)
        result = result.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (colorSpace.isValid())
        result.setColorSpace(colorSpace);
    *image = result;
    return true;
}

QVariant QPngHandler::option(ImageOption option) const
{
    switch (option) {
    case Size:
        if (!readHeader())
            return QVariant();
        // readHeader() keeps the parsed header in reader, so the size comes without decoding
        // pixels.
        return QSize(int(png_get_image_width(reader->png, reader->info)),
                     int(png_get_image_height(reader->png, reader->info)));
    case ImageFormat:
        return readHeader() ? QVariant(int(headerFormat())) : QVariant();
    case Description: {
        if (!readHeader())
            return QVariant();
        QString description;
        // Each pair becomes key, colon, value, with runs of whitespace in the value collapsed;
        // pairs are separated by a blank line.
        for (int i = 0; i + 1 < texts.size(); i += 2) {
            if (!description.isEmpty())
                description += QLatin1String("\n\n");
            description += texts.at(i) + QLatin1String(": ") + texts.at(i + 1).simplified();
        }
        return description;
    }
    case ScaledSize:
        return scaledSize;
    default:
        return QVariant();
    }
}

void QPngHandler::setOption(ImageOption option, const QVariant &value)
{
    // Only the scaled size is kept; every other option is ignored.
    if (option == ScaledSize)
        scaledSize = value.toSize();
}

bool QPngHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == ImageFormat || option == Description
           || option == ScaledSize;
}
