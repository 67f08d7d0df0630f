#pragma once

#include <QImage>

// The screen is taken as sRGB: a picture of another colour space (a phone's Display P3) is
// shown with its pixels brought into sRGB. Thumbnails, the viewing page and the outputs that
// carry no profile (BMP, GIF) all go through here.
class ScreenColour
{
public:
    // Whether the image's pixels must be converted to be shown: it has a colour space and it is
    // not sRGB. An image without one is taken as sRGB.
    static bool needsConversion(const QImage &image);

    // The image's pixels in sRGB, in the image's own format. The image itself (sharing its
    // pixels, no work done) when nothing needs converting; null when memory runs out.
    static QImage inSrgb(const QImage &image);

    // The same for a pixmap: an ARGB32 image comes back premultiplied, the format a pixmap keeps
    // as it is, so that showing the result makes no other copy of it.
    static QImage forScreen(const QImage &image);

    // The size of a stand-in copy of a picture fitted into an area of device pixels: the
    // picture's size at the scale that fits it in, rounded up, so that the copy has a pixel for
    // every device pixel it covers there. Empty when the picture is not at least twice the
    // area's width or height, where a stand-in would gain little.
    static QSize standInSize(const QSize &picture, const QSize &area);

    // A stand-in to paint until forScreen's copy is made: the picture reduced to size (each
    // pixel an average of samples of the block of the picture's pixels it covers), its pixels
    // brought into sRGB. Only opaque 32-bit pictures (RGB32) of another colour space are reduced, and
    // only to a size at most half theirs in width or height; null for any other, or when memory
    // runs out.
    static QImage reducedForScreen(const QImage &image, const QSize &size);

private:
    static QImage converted(const QImage &image, QImage::Format format);
};
