#pragma once

#include <QImage>

// Base of the savers.
class IQSavingHeler
{
public:
    virtual ~IQSavingHeler() = default;

    // A width x height RGBA8888 image of opaque black with image drawn at its own size,
    // centred (offsets truncated toward zero); what falls outside is cut off.
    virtual QImage letterbox(int width, int height, const QImage &image);
};
