#include "convert/iqimagesavinghelper.h"

#include "common/imagemetadata.h"
#include "convert/jpegwriter.h"
#include "convert/outputfile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

#include <zlib.h>

#include <climits>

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

// An APP1 "Exif\0\0" segment after SOI and the JFIF segment that Qt's writer puts first, when
// the block fits a segment.
QByteArray withJpegExif(const QByteArray &jpeg, const QByteArray &exif)
{
    const QByteArray header("Exif\0\0", 6);
    const qint64 length = 2 + header.size() + exif.size();
    if (exif.size() > ImageMetadata::JpegExifMaxBytes || jpeg.size() < 4 || uchar(jpeg[0]) != 0xFF
        || uchar(jpeg[1]) != 0xD8)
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
            appendU32(chunk, quint32(::crc32(::crc32(0L, Z_NULL, 0),
                                             reinterpret_cast<const Bytef *>(body.constData()),
                                             uInt(body.size()))));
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
    const bool jpeg = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
    const bool png = suffix == QLatin1String("png");
    // JPEG and PNG files carry the colour profile; the others are read as sRGB.
    const QImage pixels = jpeg || png ? image : inSrgb(image);
    const QImage plain = ImageMetadata::forWriter(pixels);
    QByteArray bytes;
    if (jpeg && JpegWriter::takes(plain)) {
        // The same bytes as Qt's writer below, without its copy of every row.
        bytes = JpegWriter::write(plain, quality, author, encodingThreads);
        if (bytes.isEmpty())
            return QByteArray();
    } else {
        QBuffer encoded;
        encoded.open(QIODevice::WriteOnly);
        QImageWriter writer(&encoded, suffix.toLatin1());

        // PNG reads Quality as the inverse of its compression level, so it keeps its default.
        const bool qualityMeansQuality = jpeg || suffix == QLatin1String("webp");
        if (qualityMeansQuality && writer.supportsOption(QImageIOHandler::Quality))
            writer.setQuality(quality);
        if (writer.supportsOption(QImageIOHandler::Description))
            writer.setText(QStringLiteral("Author"), author);
        if (!writer.write(plain))
            return QByteArray();
        encoded.close();
        bytes = encoded.data();
    }

    if (jpeg || png) {
        const QByteArray exif = ImageMetadata::uprightExif(
            ImageMetadata::exif(image), jpeg ? ImageMetadata::JpegExifMaxBytes : INT_MAX,
            image.size());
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
