#include "common/screencolour.h"

#include "common/imagebands.h"

#include <QColorSpace>
#include <QColorTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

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

QSize ScreenColour::standInSize(const QSize &picture, const QSize &area)
{
    if (picture.isEmpty() || area.isEmpty())
        return QSize();
    const double scale = std::min(double(area.width()) / picture.width(),
                                  double(area.height()) / picture.height());
    if (scale > 0.5)
        return QSize();
    return QSize(std::max(1, int(std::ceil(picture.width() * scale))),
                 std::max(1, int(std::ceil(picture.height() * scale))));
}

// Each pixel of the copy is the average of four of the picture's pixels in the block it
// covers, a quarter of the block's width and height in from its corners, averaged in the
// picture's own encoding. Reading every pixel of a 12-megapixel photo would cost several times
// as much, for a copy that is only painted for a moment, fitted, where the difference hardly
// shows: the view's smooth scaling of the whole picture samples two by two pixels too.
QImage ScreenColour::reducedForScreen(const QImage &image, const QSize &size)
{
    const int width = image.width();
    const int height = image.height();
    if (image.format() != QImage::Format_RGB32 || !needsConversion(image) || size.isEmpty()
        || size.width() > width || size.height() > height
        || (size.width() * 2 > width && size.height() * 2 > height))
        return QImage();
    const int reducedWidth = size.width();
    const int reducedHeight = size.height();
    QImage reduced(size, QImage::Format_RGB32);
    if (reduced.isNull())
        return reduced;
    reduced.setColorSpace(image.colorSpace());

    // The block of a reduced pixel reaches from its own start to the next one's; its two
    // samples on an axis lie a quarter of the block in from either end (the same one in a block
    // of one or two).
    const auto samples = [](int reduced, int whole) {
        std::vector<std::pair<int, int>> at(static_cast<size_t>(reduced));
        for (int i = 0; i < reduced; ++i) {
            const int from = int(qint64(i) * whole / reduced);
            const int extent = int(qint64(i + 1) * whole / reduced) - from;
            at[size_t(i)] = {from + extent / 4, from + extent - 1 - extent / 4};
        }
        return at;
    };
    const std::vector<std::pair<int, int>> columns = samples(reducedWidth, width);
    const std::vector<std::pair<int, int>> rows = samples(reducedHeight, height);

    const uchar *sourceBits = image.constBits();
    const qsizetype sourceStride = image.bytesPerLine();
    uchar *reducedBits = reduced.bits();
    const qsizetype reducedStride = reduced.bytesPerLine();
    // Shared out as a pass over the whole picture would be: the reads are what it costs.
    forEachImageBand(width, reducedHeight, [&](int first, int last, int) {
        for (int y = first; y < last; ++y) {
            const auto *upper = reinterpret_cast<const QRgb *>(sourceBits + rows[size_t(y)].first * sourceStride);
            const auto *lower = reinterpret_cast<const QRgb *>(sourceBits + rows[size_t(y)].second * sourceStride);
            auto *out = reinterpret_cast<QRgb *>(reducedBits + y * reducedStride);
            for (int x = 0; x < reducedWidth; ++x) {
                const int left = columns[size_t(x)].first;
                const int right = columns[size_t(x)].second;
                const QRgb p[4] = {upper[left], upper[right], lower[left], lower[right]};
                // Red and blue side by side, 16 bits each, and green apart: four of each fit.
                quint32 redBlue = 0x00020002u, green = 2;
                for (const QRgb pixel : p) {
                    redBlue += pixel & 0x00ff00ffu;
                    green += (pixel >> 8) & 0xffu;
                }
                out[x] = 0xff000000u | ((redBlue >> 2) & 0x00ff00ffu) | ((green >> 2) << 8);
            }
        }
    });
    // Qt shares this out on threads of its own.
    reduced.convertToColorSpace(sRgb());
    return reduced;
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
