/*
 * Allocates and copies buffers of 4 bytes a pixel, reusing the base class's copying so that a
 * clone stays of this class.
 */
#include "imageio/iqbgradata.h"

#include <climits>
#include <cstdlib>

IQBGRAData *IQBGRAData::create(int width, int height)
{
    // Capping width at INT_MAX / 4 keeps the stride, width * 4, within an int.
    if (width <= 0 || height <= 0 || width > INT_MAX / 4)
        return nullptr;
    auto *data = new IQBGRAData;
    data->pixels = static_cast<uint8_t *>(malloc(size_t(width) * size_t(height) * 4));
    if (!data->pixels) {
        delete data;
        return nullptr;
    }
    data->width = width;
    data->height = height;
    data->stride = width * 4;
    return data;
}

IQBGRAData *IQBGRAData::clone() const
{
    auto *copy = new IQBGRAData;
    if (!copyInto(copy)) {
        delete copy;
        return nullptr;
    }
    return copy;
}
