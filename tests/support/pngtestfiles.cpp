/*
 * Writes PNG test files. make() fills libpng's write structures from a Picture, using samples from
 * pixelRows() and the optional chunks the Picture asks for, and collects the output in a
 * QByteArray through appendBytes(). chunk() and withChunkHeader() build raw chunk bytes by hand
 * for files that libpng would not write. hugeText() uses withChunkHeader() for a text chunk whose
 * declared length far exceeds its data.
 */
#include "support/pngtestfiles.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace PngTestFiles {

namespace {

// libpng's write callback: the I/O pointer is the QByteArray that make() registers with
// png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data),
                                                           int(length));
}

// There is nothing to flush, since output is only appended to memory.
void noFlush(png_structp)
{
}

// Samples per pixel. A palette pixel counts as one index, and any type not listed, RGB with alpha
// among them, counts as four.
int channelsOf(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

// Samples that visit the whole range of the depth, different in every channel, row and column.
std::vector<png_byte> pixelRows(const Picture &picture)
{
    const int channels = channelsOf(picture.colorType);
    const int depth = picture.bitDepth;
    // Palette samples are indices, so they stay below the palette size. Other samples take every
    // value of the depth, for example 4 levels at depth 2.
    const int levels = picture.colorType == PNG_COLOR_TYPE_PALETTE ? qMax(1, picture.paletteSize)
                                                                : 1 << qMin(depth, 16);
    // Bits are rounded up to whole bytes: 7 grey pixels of depth 2 take 14 bits, so 2 bytes.
    const size_t rowBytes = (size_t(picture.width) * channels * depth + 7) / 8;
    std::vector<png_byte> rows(rowBytes * picture.height, 0);
    for (int y = 0; y < picture.height; ++y) {
        png_byte *row = rows.data() + y * rowBytes;
        for (int x = 0; x < picture.width; ++x) {
            for (int c = 0; c < channels; ++c) {
                // A multiplicative hash of position and channel, reduced to the levels, gives
                // values that differ across channels, rows and columns.
                const quint32 value = quint32((x * 37 + y * 101 + c * 59) * 2654435761u >> 7) % levels;
                const size_t sample = size_t(x) * channels + c;
                if (depth == 16) {
                    row[2 * sample] = png_byte(value >> 8);
                    row[2 * sample + 1] = png_byte(value);
                } else if (depth == 8) {
                    row[sample] = png_byte(value);
                } else {
                    const size_t bit = sample * depth;
                    // Samples under 8 bits pack from the high bit down: at depth 2, sample 1
                    // starts at bit 2 and is shifted left by 4.
                    row[bit / 8] |= png_byte(value << (8 - depth - bit % 8));
                }
            }
        }
    }
    return rows;
}

} // namespace

QByteArray make(const Picture &picture)
{
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_infop endInfo = png_create_info_struct(png);
    // These buffers are made before setjmp, and the png_text entries point into textBytes until
    // png_set_text has taken them.
    std::vector<png_byte> rows = pixelRows(picture);
    std::vector<png_bytep> rowPointers(picture.height);
    const size_t rowBytes = rows.size() / picture.height;
    for (int y = 0; y < picture.height; ++y)
        rowPointers[y] = rows.data() + y * rowBytes;
    std::vector<png_color> palette(picture.paletteSize);
    std::vector<png_byte> alphas(256);
    // Keys and values are stored in turn: text i has its key at 2i and its value at 2i + 1.
    // International values are in UTF-8 and the rest in Latin-1.
    std::vector<QByteArray> textBytes;
    std::vector<png_text> before;
    std::vector<png_text> after;
    for (const Text &text : picture.texts) {
        textBytes.push_back(text.key.toLatin1());
        textBytes.push_back(text.kind == Text::International ? text.value.toUtf8()
                                                             : text.value.toLatin1());
    }

    // Any libpng error jumps here, frees both info structures and the write structure, and returns
    // empty bytes.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_info_struct(png, &endInfo);
        png_destroy_write_struct(&png, &info);
        return QByteArray();
    }
    png_set_write_fn(png, &bytes, appendBytes, noFlush);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), picture.bitDepth,
                 picture.colorType, picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (picture.colorType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < picture.paletteSize; ++i)
            palette[i] = png_color{png_byte(i * 53), png_byte(255 - i * 7), png_byte(i * 131)};
        png_set_PLTE(png, info, palette.data(), picture.paletteSize);
        // The first transparent entries get alphas of i * 97 mod 256, giving 0, 97, 194, 35 and so
        // on. A value of zero or less writes no tRNS chunk.
        if (picture.transparent > 0) {
            for (int i = 0; i < picture.transparent; ++i)
                alphas[i] = png_byte(i * 97 % 256);
            png_set_tRNS(png, info, alphas.data(), picture.transparent, nullptr);
        }
    } else if (picture.transparent >= 0) {
        png_color_16 key{};
        key.gray = key.red = png_uint_16(picture.transparent);
        key.green = key.blue = png_uint_16(picture.transparent / 2);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (!picture.iccProfile.isEmpty())
        png_set_iCCP(png, info, "Test profile", PNG_COMPRESSION_TYPE_BASE,
                     reinterpret_cast<png_const_bytep>(picture.iccProfile.constData()),
                     png_uint_32(picture.iccProfile.size()));
    if (picture.srgbIntent >= 0)
        png_set_sRGB(png, info, picture.srgbIntent);
    if (picture.gamma > 0.0)
        png_set_gAMA(png, info, picture.gamma);
    if (picture.chromaticities)
        png_set_cHRM(png, info, 0.3127, 0.3290, 0.68, 0.32, 0.265, 0.69, 0.15, 0.06);
    if (picture.dotsPerMeterX || picture.dotsPerMeterY)
        png_set_pHYs(png, info, png_uint_32(picture.dotsPerMeterX), png_uint_32(picture.dotsPerMeterY),
                     picture.inMetres ? PNG_RESOLUTION_METER : PNG_RESOLUTION_UNKNOWN);
    if (picture.offsetX || picture.offsetY)
        png_set_oFFs(png, info, picture.offsetX, picture.offsetY, PNG_OFFSET_PIXEL);
    for (int i = 0; i < picture.texts.size(); ++i) {
        const Text &text = picture.texts.at(i);
        png_text entry{};
        entry.key = const_cast<char *>(textBytes[2 * i].constData());
        entry.text = const_cast<char *>(textBytes[2 * i + 1].constData());
        switch (text.kind) {
        case Text::Plain:
            entry.compression = PNG_TEXT_COMPRESSION_NONE;
            entry.text_length = size_t(textBytes[2 * i + 1].size());
            break;
        case Text::Compressed:
            entry.compression = PNG_TEXT_COMPRESSION_zTXt;
            entry.text_length = size_t(textBytes[2 * i + 1].size());
            break;
        case Text::International:
            entry.compression = PNG_ITXT_COMPRESSION_zTXt;
            entry.itxt_length = size_t(textBytes[2 * i + 1].size());
            entry.lang = const_cast<char *>("de");
            entry.lang_key = const_cast<char *>("Schlüssel");
            break;
        }
        (text.afterImage ? after : before).push_back(entry);
    }
    if (!before.empty())
        png_set_text(png, info, before.data(), int(before.size()));
    if (!after.empty())
        png_set_text(png, endInfo, after.data(), int(after.size()));
    png_write_info(png, info);
    png_write_image(png, rowPointers.data());
    png_write_end(png, endInfo);
    png_destroy_info_struct(png, &endInfo);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// The length counts the data only, while the CRC covers type and data, so an empty IEND comes to
// 12 bytes.
QByteArray chunk(const char *type, const QByteArray &data)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    const QByteArray body = QByteArray(type, 4) + data;
    out += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()),
                                        uInt(body.size()))),
                          crc.data());
    return out + crc;
}

// Gives a valid signature and IHDR from Qt's writer, then an 8-byte header with declaredLength
// big-endian and the type, then data with no CRC or IEND. The file therefore ends wherever data
// ends.
QByteArray withChunkHeader(const char *type, quint32 declaredLength, const QByteArray &data)
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixel.save(&buffer, "PNG");
    // Signature (8) and IHDR (25).
    QByteArray out = png.left(33);
    QByteArray header(8, '\0');
    qToBigEndian<quint32>(declaredLength, header.data());
    std::memcpy(header.data() + 4, type, 4);
    return out + header + data;
}

QByteArray hugeText()
{
    // The data is nine bytes (a key, its NUL separator and a value) against a declared length just
    // under 2^31.
    return withChunkHeader("tEXt", 0x7ffffff0u, QByteArray("key\0value", 9));
}

} // namespace PngTestFiles
