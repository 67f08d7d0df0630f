#include "common/screencolour.h"

#include "common/imagebands.h"

#include <QColorSpace>
#include <QColorTransform>

#include <algorithm>
#include <cstring>

namespace {

const QColorSpace &sRgb()
{
    static const QColorSpace space(QColorSpace::SRgb);
    return space;
}

// Formats whose rows Qt's colour transform converts where they lie; it converts any other
// format into a new image, so those go through Qt's whole-image conversion.
bool convertsInPlace(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
           || format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

bool ScreenColour::needsConversion(const QImage &image)
{
    return !image.isNull() && image.colorSpace().isValid() && image.colorSpace() != sRgb();
}

QImage ScreenColour::inSrgb(const QImage &image)
{
    return needsConversion(image) ? converted(image, image.format()) : image;
}

QImage ScreenColour::forScreen(const QImage &image)
{
    if (!needsConversion(image))
        return image;
    return converted(image, image.format() == QImage::Format_ARGB32
                                ? QImage::Format_ARGB32_Premultiplied
                                : image.format());
}

// Converting a 12-megapixel photo takes Qt's transform about a tenth of a second on one thread:
// the rows are copied and converted in bands on several threads, each band once.
QImage ScreenColour::converted(const QImage &image, QImage::Format format)
{
    if (!convertsInPlace(image.format()) || !convertsInPlace(format)) {
        QImage result = image.convertedToColorSpace(sRgb());
        return result.format() == format ? result : result.convertToFormat(format);
    }
    QImage result(image.size(), format);
    if (result.isNull())
        return result;
    copyImageMetadata(result, image);
    result.setColorSpace(sRgb());

    const QColorTransform transform = image.colorSpace().transformationToColorSpace(sRgb());
    const int width = image.width();
    const uchar *sourceBits = image.constBits();
    const qsizetype sourceStride = image.bytesPerLine();
    uchar *resultBits = result.bits();
    const qsizetype resultStride = result.bytesPerLine();
    // Only ARGB32 changes format (to premultiplied): converted as it is, then premultiplied in
    // place.
    const bool premultiply = format != image.format();
    forEachImageBand(width, image.height(), [&](int first, int last, int) {
        if (last <= first)
            return;
        uchar *rows = resultBits + first * resultStride;
        for (int y = first; y < last; ++y)
            std::memcpy(resultBits + y * resultStride, sourceBits + y * sourceStride,
                        size_t(width) * 4);
        // A band of the result's own rows: the transform writes them where they lie.
        QImage band(rows, width, last - first, resultStride, image.format());
        band.applyColorTransform(transform);
        if (!premultiply)
            return;
        for (int y = first; y < last; ++y) {
            auto *line = reinterpret_cast<QRgb *>(resultBits + y * resultStride);
            for (int x = 0; x < width; ++x)
                line[x] = qPremultiply(line[x]);
        }
    });
    return result;
}
