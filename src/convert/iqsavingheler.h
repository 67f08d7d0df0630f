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

    // The image as a file without a colour profile should hold it: readers take such a file for
    // sRGB, so the pixels of another colour space (a phone's Display P3) are brought into sRGB,
    // else its colours come out dull. An sRGB image, or one without a colour space, as it is.
    static QImage inSrgb(const QImage &image);
};
