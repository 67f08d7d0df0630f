#pragma once

#include <cstddef>
#include <cstdint>

// Plane layouts a YuvBuffer can hold.
enum YuvFormat {
    YuvFormatYUY2 = 0x501, // packed 4:2:2, Y0 U Y1 V
    YuvFormatI420 = 0x601, // planar 4:2:0: Y, U, V
    YuvFormatNV21 = 0x802, // Y plane and one interleaved V,U plane
};

// A YUV image in one malloc'ed block that starts at plane0. Chroma planes of odd sizes hold
// (width + 1) / 2 samples a row and (height + 1) / 2 rows, as libyuv writes them; for even
// sizes that is exactly half of each side. The owner frees the block through plane0.
struct YuvBuffer
{
    int format = 0;
    int width = 0;
    int height = 0;
    uint8_t *plane0 = nullptr;
    uint8_t *plane1 = nullptr;
    uint8_t *plane2 = nullptr;
    int stride0 = 0;
    int stride1 = 0;
    int stride2 = 0;

    // Sets the strides and allocates the block for format, width and height. Returns false,
    // changing nothing, for an unknown format, a side that is not positive or a failed
    // allocation.
    bool allocate();

    // Bytes the block of this format and size takes; 0 for an unknown format or empty size.
    size_t blockSize() const;

    // Copies size, strides and pixels into destination, whose block must already exist and be
    // at least blockSize() bytes; its plane pointers are set into its own block. The
    // destination's format code is left alone. Returns false when nothing was copied.
    bool copyTo(YuvBuffer *destination) const;
};
