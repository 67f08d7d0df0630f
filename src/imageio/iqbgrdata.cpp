/*
 * Allocates, sizes, copies and frees buffers of 3 bytes a pixel with malloc; subclasses reuse
 * copyInto so that their own clone returns their class.
 */
#include "imageio/iqbgrdata.h"

#include <climits>
#include <cstdlib>
#include <cstring>

IQBGRData::~IQBGRData()
{
    if (pixels)
        free(pixels);
}

IQBGRData *IQBGRData::create(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    // 24 bits a pixel, rows rounded up to whole 32-bit words.
    const size_t stride = ((size_t(width) * 24 + 31) / 32) * 4;
    // Width 5 gives (120 + 31) / 32 = 4 words, a stride of 16 bytes; the stride must fit the int
    // field.
    if (stride > size_t(INT_MAX))
        return nullptr;
    auto *data = new IQBGRData;
    data->pixels = static_cast<uint8_t *>(malloc(size_t(height) * stride));
    if (!data->pixels) {
        delete data;
        return nullptr;
    }
    data->width = width;
    data->height = height;
    data->stride = int(stride);
    return data;
}

size_t IQBGRData::byteCount() const
{
    if (height <= 0 || stride <= 0)
        return 0;
    return size_t(height) * size_t(stride);
}

bool IQBGRData::copyInto(IQBGRData *target) const
{
    target->width = width;
    target->height = height;
    target->stride = stride;
    // A buffer without pixels copies only its sizes and succeeds, leaving the target's pixels as
    // they were.
    if (!pixels)
        return true;
    const size_t bytes = byteCount();
    // A zero byte count still asks for one byte, so a null result means only a failed allocation.
    target->pixels = static_cast<uint8_t *>(malloc(bytes ? bytes : 1));
    if (!target->pixels)
        return false;
    memcpy(target->pixels, pixels, bytes);
    return true;
}

IQBGRData *IQBGRData::clone() const
{
    auto *copy = new IQBGRData;
    if (!copyInto(copy)) {
        delete copy;
        return nullptr;
    }
    return copy;
}
