/*
 * Computes, for each supported format, the byte layout of the single block (strides, where each
 * chroma plane starts, total size) and sizes, allocates and copies YuvBuffer blocks from it.
 * layoutOf is the one place that layout is worked out, so blockSize, allocate and copyTo always
 * agree on plane offsets.
 */
#include "imageio/yuvbuffer.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

struct Layout
{
    size_t stride0 = 0, stride1 = 0, stride2 = 0;
    size_t offset1 = 0, offset2 = 0; // plane starts from plane0
    size_t total = 0;
};

bool layoutOf(int format, int width, int height, Layout *out)
{
    if (width <= 0 || height <= 0)
        return false;
    const size_t w = size_t(width);
    const size_t h = size_t(height);
    // Chroma sides round up: a width of 5 gives 3 chroma samples a row.
    const size_t cw = (w + 1) / 2;
    const size_t ch = (h + 1) / 2;
    Layout l;
    switch (format) {
    case YuvFormatYUY2:
        l.stride0 = cw * 4; // one Y0 U Y1 V group per two pixels
        l.total = l.stride0 * h;
        break;
    case YuvFormatI420:
        l.stride0 = w;
        l.stride1 = l.stride2 = cw;
        l.offset1 = w * h;
        // For 4x2 I420: Y takes 8 bytes, U starts at 8, V at 8 + 2 = 10, total 12.
        l.offset2 = l.offset1 + cw * ch;
        l.total = l.offset2 + cw * ch;
        break;
    case YuvFormatNV21:
        l.stride0 = w;
        l.stride1 = cw * 2;
        l.offset1 = w * h;
        l.total = l.offset1 + l.stride1 * ch;
        break;
    default:
        return false;
    }
    // The strides are stored in int fields, so a larger one is refused.
    if (l.stride0 > size_t(INT_MAX) || l.stride1 > size_t(INT_MAX))
        return false;
    *out = l;
    return true;
}

} // namespace

size_t YuvBuffer::blockSize() const
{
    Layout l;
    return layoutOf(format, width, height, &l) ? l.total : 0;
}

bool YuvBuffer::allocate()
{
    Layout l;
    if (!layoutOf(format, width, height, &l))
        return false;
    auto *block = static_cast<uint8_t *>(malloc(l.total));
    if (!block)
        return false;
    plane0 = block;
    // An offset of 0 means the format has no such plane (YUY2 has none, NV21 has no plane2), so
    // the pointer stays null.
    plane1 = l.offset1 ? block + l.offset1 : nullptr;
    plane2 = l.offset2 ? block + l.offset2 : nullptr;
    stride0 = int(l.stride0);
    stride1 = int(l.stride1);
    stride2 = int(l.stride2);
    return true;
}

bool YuvBuffer::copyTo(YuvBuffer *destination) const
{
    Layout l;
    if (!destination || !destination->plane0 || !plane0 || !layoutOf(format, width, height, &l))
        return false;
    destination->width = width;
    destination->height = height;
    destination->stride0 = stride0;
    destination->stride1 = stride1;
    destination->stride2 = stride2;
    // The whole block is copied in one go.
    memcpy(destination->plane0, plane0, l.total);
    destination->plane1 = l.offset1 ? destination->plane0 + l.offset1 : nullptr;
    destination->plane2 = l.offset2 ? destination->plane0 + l.offset2 : nullptr;
    return true;
}
