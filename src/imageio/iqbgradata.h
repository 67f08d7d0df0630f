#pragma once

#include "imageio/iqbgrdata.h"

// Rows of 4-byte pixels in the order B, G, R, A; stride is width * 4.
class IQBGRAData : public IQBGRData
{
public:
    IQBGRAData() = default;

    // A new buffer of width x height pixels, or null when a side is not positive or the
    // memory cannot be had.
    static IQBGRAData *create(int width, int height);

    IQBGRAData *clone() const override;
};
