#include "common/imagemetadata.h"

#include <QColorSpace>

namespace ImageMetadata {

QString exifTextKey()
{
    return QStringLiteral("x-lumora-exif");
}

void setExif(QImage &image, const QByteArray &tiffExif)
{
    if (image.isNull() || tiffExif.isEmpty())
        return;
    image.setText(exifTextKey(), QString::fromLatin1(tiffExif.toBase64()));
}

QByteArray exif(const QImage &image)
{
    const QString text = image.text(exifTextKey());
    if (text.isEmpty())
        return {};
    return QByteArray::fromBase64(text.toLatin1());
}

QImage forWriter(const QImage &image)
{
    const QStringList keys = image.textKeys();
    if (!keys.contains(exifTextKey()))
        return image;
    // Wrapped as writable memory that the wrapper does not own: every QImage setter detaches,
    // and a read-only wrapper would copy all the pixels on the first one. Writers only read.
    QImage out(const_cast<uchar *>(image.constBits()), image.width(), image.height(),
               image.bytesPerLine(), image.format());
    out.setColorTable(image.colorTable());
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    out.setOffset(image.offset());
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.setColorSpace(image.colorSpace());
    for (const QString &key : keys) {
        if (key != exifTextKey())
            out.setText(key, image.text(key));
    }
    return out;
}

} // namespace ImageMetadata
