#include "convert/iqimagesavinghelper.h"

#include "common/imagemetadata.h"
#include "convert/outputfile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

#include <array>

namespace {

quint32 readU16(const QByteArray &data, qint64 at, bool little)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData()) + at;
    return little ? quint32(p[0] | p[1] << 8) : quint32(p[0] << 8 | p[1]);
}

quint32 readU32(const QByteArray &data, qint64 at, bool little)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData()) + at;
    return little ? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24
                  : quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// The EXIF block with its orientation (tag 0x0112 in IFD0) set to 1, top left. The block comes
// from the file and is checked at every step; a block that is not a TIFF structure is dropped.
QByteArray uprightExif(QByteArray exif)
{
    if (exif.size() < 8)
        return QByteArray();
    bool little;
    if (exif.startsWith(QByteArray("II*\0", 4)))
        little = true;
    else if (exif.startsWith(QByteArray("MM\0*", 4)))
        little = false;
    else
        return QByteArray();

    const qint64 size = exif.size();
    const qint64 ifd = readU32(exif, 4, little);
    if (ifd < 8 || ifd + 2 > size)
        return exif;
    const qint64 entries = readU16(exif, ifd, little);
    for (qint64 i = 0; i < entries; ++i) {
        const qint64 entry = ifd + 2 + 12 * i;
        if (entry + 12 > size)
            break;
        if (readU16(exif, entry, little) != 0x0112)
            continue;
        // SHORT, one value, held in the entry itself.
        if (readU16(exif, entry + 2, little) == 3 && readU32(exif, entry + 4, little) == 1) {
            exif[int(entry + 8)] = char(little ? 1 : 0);
            exif[int(entry + 9)] = char(little ? 0 : 1);
        }
        break;
    }
    return exif;
}

// An APP1 "Exif\0\0" segment after SOI and the JFIF segment, when the block fits a segment.
QByteArray withJpegExif(const QByteArray &jpeg, const QByteArray &exif)
{
    const QByteArray header("Exif\0\0", 6);
    const qint64 length = 2 + header.size() + exif.size();
    if (length > 0xFFFF || jpeg.size() < 4 || uchar(jpeg[0]) != 0xFF || uchar(jpeg[1]) != 0xD8)
        return jpeg;
    int at = 2;
    if (uchar(jpeg[2]) == 0xFF && uchar(jpeg[3]) == 0xE0 && jpeg.size() >= 6) {
        const int app0 = 2 + int(readU16(jpeg, 4, false));
        if (app0 + 2 <= jpeg.size())
            at = app0 + 2;
    }
    QByteArray segment;
    segment.reserve(int(length + 2));
    segment.append(char(0xFF)).append(char(0xE1));
    segment.append(char(length >> 8)).append(char(length & 0xFF));
    segment.append(header).append(exif);
    QByteArray out = jpeg;
    out.insert(at, segment);
    return out;
}

quint32 crc32(const QByteArray &data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (char byte : data)
        c = table[(c ^ uchar(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void appendU32(QByteArray &out, quint32 value)
{
    out.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

// An eXIf chunk before the first IDAT chunk.
QByteArray withPngExif(const QByteArray &png, const QByteArray &exif)
{
    qint64 at = 8;
    while (at + 8 <= png.size()) {
        const qint64 length = readU32(png, at, false);
        if (png.mid(int(at + 4), 4) == "IDAT") {
            QByteArray chunk;
            appendU32(chunk, quint32(exif.size()));
            const QByteArray body = QByteArray("eXIf") + exif;
            chunk.append(body);
            appendU32(chunk, crc32(body));
            QByteArray out = png;
            out.insert(int(at), chunk);
            return out;
        }
        at += 12 + length;
    }
    return png;
}

} // namespace

IQImageSavingHelper::IQImageSavingHelper() = default;

IQImageSavingHelper::~IQImageSavingHelper() = default;

QByteArray IQImageSavingHelper::encode(const QImage &image, const QString &suffixIn) const
{
    if (image.isNull())
        return QByteArray();

    const QString suffix = suffixIn.toLower();
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, suffix.toLatin1());

    // PNG reads Quality as the inverse of its compression level, so it keeps its default.
    const bool jpeg = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
    const bool png = suffix == QLatin1String("png");
    const bool qualityMeansQuality = jpeg || suffix == QLatin1String("webp");
    if (qualityMeansQuality && writer.supportsOption(QImageIOHandler::Quality))
        writer.setQuality(quality);
    if (writer.supportsOption(QImageIOHandler::Description))
        writer.setText(QStringLiteral("Author"), author);
    if (!writer.write(ImageMetadata::forWriter(image)))
        return QByteArray();
    encoded.close();

    QByteArray bytes = encoded.data();
    if (jpeg || png) {
        const QByteArray exif = uprightExif(ImageMetadata::exif(image));
        if (!exif.isEmpty())
            bytes = jpeg ? withJpegExif(bytes, exif) : withPngExif(bytes, exif);
    }
    return bytes;
}

bool IQImageSavingHelper::save(const QImage &image, const QString &path)
{
    // Encoded in memory first: nothing is created when encoding fails, and the file takes its
    // name only once every byte is written.
    const QByteArray bytes = encode(image, QFileInfo(path).suffix());
    if (bytes.isEmpty())
        return false;
    return OutputFile::write(path, bytes, true);
}
