/*
 * Converts between QImage pixels, 24-bit B, G, R rows and YuvBuffer planes, always by way of
 * libyuv's ARGB. Each entry point first checks the buffer with usable. argbIntoYuv writes YUY2 or
 * I420; yuvToArgb also reads NV21. The BGR paths put a temporary packed ARGB buffer between the
 * two steps and free it before returning.
 */
#include "imageio/planarbuffers.h"

#include "imageio/iqbgrdata.h"
#include "imageio/yuvbuffer.h"

#include <QImage>

#include <climits>
#include <cstdlib>
#include <libyuv.h>

namespace {

// The ARGB rows of a conversion are width * 4 bytes, a stride libyuv takes as int.
bool usable(const YuvBuffer *buffer)
{
    // Width at most INT_MAX / 4 keeps width * 4 an int: a width of 600000000 would give
    // 2400000000, beyond INT_MAX (2147483647).
    return buffer && buffer->plane0 && buffer->width > 0 && buffer->height > 0
           && buffer->width <= INT_MAX / 4;
}

// ARGB rows (libyuv's byte order) into the buffer's own layout.
bool argbIntoYuv(const uint8_t *argb, int argbStride, YuvBuffer *buffer)
{
    switch (buffer->format) {
    case YuvFormatYUY2:
        libyuv::ARGBToYUY2(argb, argbStride, buffer->plane0, buffer->stride0, buffer->width,
                           buffer->height);
        return true;
    case YuvFormatI420:
        // I420 needs separate U and V planes; without them nothing is written and the caller sees
        // false.
        if (!buffer->plane1 || !buffer->plane2)
            return false;
        libyuv::ARGBToI420(argb, argbStride, buffer->plane0, buffer->stride0, buffer->plane1,
                           buffer->stride1, buffer->plane2, buffer->stride2, buffer->width,
                           buffer->height);
        return true;
    default:
        return false;
    }
}

uint8_t *allocateArgb(int width, int height)
{
    // The size is multiplied in size_t, so large pictures do not overflow int; callers check for a
    // null return.
    return static_cast<uint8_t *>(malloc(size_t(width) * size_t(height) * 4));
}

} // namespace

YuvBuffer *imageToYuv(const QImage &image, YuvBuffer *buffer)
{
    // An image larger than the buffer is accepted: only its top-left width by height pixels are
    // read, since the conversion takes the buffer's size with the image's own stride.
    if (!usable(buffer) || image.isNull() || image.width() < buffer->width
        || image.height() < buffer->height)
        return nullptr;
    QImage source = image;
    // These 32-bit formats already hold B, G, R, A in memory as libyuv's ARGB does; any other
    // format is converted to ARGB32 first.
    if (source.format() != QImage::Format_ARGB32 && source.format() != QImage::Format_RGB32
        && source.format() != QImage::Format_ARGB32_Premultiplied)
        source = source.convertToFormat(QImage::Format_ARGB32);
    const uchar *bits = source.constBits();
    return argbIntoYuv(bits, int(source.bytesPerLine()), buffer) ? buffer : nullptr;
}

bool yuvToArgb(uint8_t *destination, const YuvBuffer *source)
{
    if (!destination || !usable(source))
        return false;
    // The destination is packed: each row is exactly width * 4 bytes, with no padding.
    const int stride = source->width * 4;
    switch (source->format) {
    case YuvFormatYUY2:
        libyuv::YUY2ToARGB(source->plane0, source->stride0, destination, stride, source->width,
                           source->height);
        return true;
    case YuvFormatI420:
        if (!source->plane1 || !source->plane2)
            return false;
        libyuv::I420ToARGB(source->plane0, source->stride0, source->plane1, source->stride1,
                           source->plane2, source->stride2, destination, stride, source->width,
                           source->height);
        return true;
    case YuvFormatNV21:
        if (!source->plane1)
            return false;
        libyuv::NV21ToARGB(source->plane0, source->stride0, source->plane1, source->stride1,
                           destination, stride, source->width, source->height);
        return true;
    default:
        return false;
    }
}

bool bgrToYuv(const IQBGRData *source, YuvBuffer *destination)
{
    if (!source || !source->pixels || !usable(destination) || source->width != destination->width
        || source->height != destination->height)
        return false;
    uint8_t *argb = allocateArgb(source->width, source->height);
    if (!argb)
        return false;
    // libyuv's RGB24 is B, G, R in memory, the order of IQBGRData's rows.
    const int argbStride = source->width * 4;
    libyuv::RGB24ToARGB(source->pixels, source->stride, argb, argbStride, source->width,
                        source->height);
    const bool written = argbIntoYuv(argb, argbStride, destination);
    free(argb);
    return written;
}

bool yuvToBgr(const YuvBuffer *source, IQBGRData *destination)
{
    if (!usable(source) || !destination || !destination->pixels
        || source->width != destination->width || source->height != destination->height)
        return false;
    uint8_t *argb = allocateArgb(source->width, source->height);
    if (!argb)
        return false;
    // For a format yuvToArgb refuses, the destination is left untouched and false comes back.
    bool written = yuvToArgb(argb, source);
    if (written)
        libyuv::ARGBToRGB24(argb, source->width * 4, destination->pixels, destination->stride,
                            destination->width, destination->height);
    free(argb);
    return written;
}
