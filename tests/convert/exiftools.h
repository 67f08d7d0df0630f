#pragma once

// EXIF blocks for the saver and batch tests: a phone-like block written field by field, a HEIF
// file that carries one, and what Exiv2 reads back from a written block.

#include <libheif/heif.h>

#include <exiv2/exif.hpp>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

namespace ExifTools {

// Values the phone block carries, as Exiv2 prints them.
inline QString make() { return QStringLiteral("Lumora Phone"); }
inline QString model() { return QStringLiteral("LumoraCam X1"); }
inline QString dateTaken() { return QStringLiteral("2024:05:17 10:30:00"); }
inline QString latitude() { return QStringLiteral("48/1 51/1 3000/100"); }
inline QString longitude() { return QStringLiteral("2/1 21/1 0/1"); }

class TiffBuilder
{
public:
    explicit TiffBuilder(bool little) : little(little) {}

    struct Entry
    {
        quint16 tag;
        quint16 type;
        quint32 count;
        QByteArray data;  // in the block's byte order
        int ifd = -1;     // a pointer to that IFD
        bool thumbnail = false; // a pointer to the thumbnail bytes
    };

    QByteArray u16(quint16 v) const
    {
        const char low = char(v & 0xFF);
        const char high = char(v >> 8);
        QByteArray out;
        out.append(little ? low : high).append(little ? high : low);
        return out;
    }
    QByteArray u32(quint32 v) const
    {
        return little ? u16(quint16(v & 0xFFFF)) + u16(quint16(v >> 16))
                      : u16(quint16(v >> 16)) + u16(quint16(v & 0xFFFF));
    }
    Entry ascii(quint16 tag, const QString &text) const
    {
        const QByteArray bytes = text.toLatin1() + '\0';
        return {tag, 2, quint32(bytes.size()), bytes};
    }
    Entry shortValue(quint16 tag, quint16 v) const { return {tag, 3, 1, u16(v) + u16(0)}; }
    Entry longValue(quint16 tag, quint32 v) const { return {tag, 4, 1, u32(v)}; }
    Entry rationals(quint16 tag, const QVector<QPair<quint32, quint32>> &values) const
    {
        QByteArray bytes;
        for (const auto &v : values)
            bytes += u32(v.first) + u32(v.second);
        return {tag, 5, quint32(values.size()), bytes};
    }
    Entry undefined(quint16 tag, const QByteArray &bytes) const { return {tag, 7, quint32(bytes.size()), bytes}; }
    Entry pointer(quint16 tag, int ifd) const { return {tag, 4, 1, u32(0), ifd}; }
    Entry thumbnailPointer() const { return {0x0201, 4, 1, u32(0), -1, true}; }

    // IFD 0 comes first; nextOfFirst is the IFD that IFD0 chains to (IFD1), or -1. Entries must
    // be in ascending tag order.
    QByteArray build(const QVector<QVector<Entry>> &ifds, int nextOfFirst, const QByteArray &thumb) const
    {
        QVector<quint32> at;
        quint32 pos = 8;
        for (const auto &ifd : ifds) {
            at.append(pos);
            pos += 2 + 12 * quint32(ifd.size()) + 4;
            for (const Entry &e : ifd)
                if (e.data.size() > 4)
                    pos += quint32(e.data.size() + (e.data.size() & 1));
        }
        const quint32 thumbAt = pos;
        QByteArray out = little ? QByteArray("II*\0", 4) : QByteArray("MM\0*", 4);
        out += u32(8);
        for (int i = 0; i < ifds.size(); ++i) {
            const auto &ifd = ifds.at(i);
            quint32 dataAt = at.at(i) + 2 + 12 * quint32(ifd.size()) + 4;
            QByteArray data;
            out += u16(quint16(ifd.size()));
            for (const Entry &e : ifd) {
                out += u16(e.tag) + u16(e.type) + u32(e.count);
                if (e.ifd >= 0) {
                    out += u32(at.at(e.ifd));
                } else if (e.thumbnail) {
                    out += u32(thumbAt);
                } else if (e.data.size() <= 4) {
                    out += e.data + QByteArray(4 - e.data.size(), '\0');
                } else {
                    out += u32(dataAt + quint32(data.size()));
                    data += e.data;
                    if (data.size() & 1)
                        data += '\0';
                }
            }
            out += u32(i == 0 && nextOfFirst >= 0 ? at.at(nextOfFirst) : 0);
            out += data;
        }
        return out + thumb;
    }

private:
    bool little;
};

// A phone-like block: IFD0 (make, model, orientation, pointers), the Exif IFD (date taken, a
// maker note of makerNoteBytes, an interoperability pointer), the GPS IFD, IFD1 with a JPEG
// thumbnail of thumbnailBytes, and the interoperability IFD. No maker note or thumbnail when
// their size is 0.
inline QByteArray phoneBlock(bool little, int makerNoteBytes, int thumbnailBytes, quint16 orientation = 6)
{
    TiffBuilder b(little);
    QVector<QVector<TiffBuilder::Entry>> ifds(5);
    ifds[0] = {b.ascii(0x010F, make()), b.ascii(0x0110, model()), b.shortValue(0x0112, orientation),
               b.pointer(0x8769, 1), b.pointer(0x8825, 2)};
    QByteArray makerNote;
    for (int i = 0; i < makerNoteBytes; ++i)
        makerNote += char('A' + i % 26);
    ifds[1] = {b.ascii(0x9003, dateTaken())};
    if (makerNoteBytes > 0)
        ifds[1].append(b.undefined(0x927C, makerNote));
    ifds[1].append(b.pointer(0xA005, 4));
    ifds[2] = {b.ascii(0x0001, QStringLiteral("N")), b.rationals(0x0002, {{48, 1}, {51, 1}, {3000, 100}}),
               b.ascii(0x0003, QStringLiteral("E")), b.rationals(0x0004, {{2, 1}, {21, 1}, {0, 1}})};
    QByteArray thumb;
    if (thumbnailBytes > 0) {
        thumb = QByteArray("\xFF\xD8\xFF\xDB", 4) + QByteArray(thumbnailBytes - 6, '\x55') + QByteArray("\xFF\xD9", 2);
        ifds[3] = {b.shortValue(0x0103, 6), b.thumbnailPointer(),
                   b.longValue(0x0202, quint32(thumb.size()))};
    }
    ifds[4] = {b.ascii(0x0001, QStringLiteral("R98"))};
    if (thumbnailBytes <= 0) {
        ifds.remove(3);
        ifds[1].last() = b.pointer(0xA005, 3);
    }
    return b.build(ifds, thumbnailBytes > 0 ? 3 : -1, thumb);
}

// An Intel-order block whose IFD0 holds entries (private tags, UNDEFINED) that all point at the
// same area of area bytes: what a reader holds of it grows with their number.
inline QByteArray sharedAreaBlock(int entries, int area)
{
    const TiffBuilder b(true);
    const quint32 dataAt = 8 + 2 + 12 * quint32(entries) + 4;
    QByteArray out = QByteArray("II*\0", 4) + b.u32(8) + b.u16(quint16(entries));
    for (int i = 0; i < entries; ++i)
        out += b.u16(quint16(0xC000 + i)) + b.u16(7) + b.u32(quint32(area)) + b.u32(dataAt);
    return out + b.u32(0) + QByteArray(area, 'A');
}

// Every entry Exiv2 reads from a TIFF block, by key, printed; the thumbnail's size under
// "thumbnail". Empty when Exiv2 reads nothing or throws.
inline QMap<QString, QString> entries(const QByteArray &tiff)
{
    QMap<QString, QString> all;
    try {
        Exiv2::ExifData data;
        Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte *>(tiff.constData()),
                                  uint32_t(tiff.size()));
        for (const Exiv2::Exifdatum &d : data)
            all.insert(QString::fromStdString(d.key()), QString::fromStdString(d.value().toString()));
        Exiv2::ExifThumbC thumb(data);
        const Exiv2::DataBuf bytes = thumb.copy();
        if (bytes.size_ > 0)
            all.insert(QStringLiteral("thumbnail"), QString::number(bytes.size_));
    } catch (...) {
        all.clear();
    }
    return all;
}

// The TIFF block of the first APP1 "Exif" segment before the scan, walking the segments; empty
// when there is none.
inline QByteArray jpegExifSegment(const QByteArray &jpeg)
{
    int at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const int marker = uchar(jpeg[at + 1]);
        if (marker == 0xDA)
            break;
        const int length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
        const QByteArray body = jpeg.mid(at + 4, length - 2);
        if (marker == 0xE1 && body.startsWith(QByteArray("Exif\0\0", 6)))
            return body.mid(6);
        at += 2 + length;
    }
    return QByteArray();
}

// A 64x48 HEIF still (flat grey) carrying tiff as its EXIF block; empty when libheif fails.
inline QByteArray heifWithExif(const QByteArray &tiff)
{
    QByteArray out;
    heif_context *ctx = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_image *image = nullptr;
    heif_image_handle *handle = nullptr;
    const auto ok = [](heif_error e) { return e.code == heif_error_Ok; };
    bool good = ok(heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder))
                && ok(heif_image_create(64, 48, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image))
                && ok(heif_image_add_plane(image, heif_channel_interleaved, 64, 48, 8));
    if (good) {
        int stride = 0;
        uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < 48; ++y)
            std::fill(plane + y * stride, plane + y * stride + 64 * 3, uint8_t(128));
        good = ok(heif_context_encode_image(ctx, image, encoder, nullptr, &handle));
    }
    // libheif stores a 4-byte offset in front of the block; "Exif\0\0" before the header too.
    const QByteArray block = QByteArray("Exif\0\0", 6) + tiff;
    good = good && ok(heif_context_add_exif_metadata(ctx, handle, block.constData(), block.size()));
    if (good) {
        heif_writer writer{};
        writer.writer_api_version = 1;
        writer.write = [](heif_context *, const void *data, size_t size, void *userdata) {
            static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), int(size));
            return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
        };
        if (!ok(heif_context_write(ctx, &writer, &out)))
            out.clear();
    }
    heif_image_handle_release(handle);
    heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(ctx);
    return out;
}

} // namespace ExifTools
