#include "support/jpegtestfiles.h"

#include <QBuffer>

QByteArray JpegTestFiles::oriented(const QImage &picture, int orientation, int quality)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPEG", quality))
        return QByteArray();
    // Little-endian TIFF: IFD0 with one entry, Orientation (a SHORT), and no next IFD.
    QByteArray tiff("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18);
    tiff += char(orientation);
    tiff += QByteArray(3 + 4, '\0');
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    segment += char((exif.size() + 2) >> 8);
    segment += char((exif.size() + 2) & 0xff);
    jpeg.insert(2, segment + exif);
    return jpeg;
}
