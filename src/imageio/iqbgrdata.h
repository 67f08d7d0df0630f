#pragma once

#include <cstddef>
#include <cstdint>

// Rows of 3-byte pixels in the order B, G, R, each row padded to a multiple of 4 bytes.
// The pixels are allocated with malloc and freed by the destructor.
class IQBGRData
{
public:
    IQBGRData() = default;
    virtual ~IQBGRData();

    IQBGRData(const IQBGRData &) = delete;
    IQBGRData &operator=(const IQBGRData &) = delete;

    // A new buffer of width x height pixels, or null when a side is not positive or the
    // memory cannot be had.
    static IQBGRData *create(int width, int height);

    // A new object of the same class with its own copy of the pixels (null when the copy
    // cannot be allocated).
    virtual IQBGRData *clone() const;

    // Bytes held by the pixel block: height * stride.
    size_t byteCount() const;

    uint8_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

protected:
    // Fills a freshly made object of the caller's class with a copy of this one.
    bool copyInto(IQBGRData *target) const;
};
