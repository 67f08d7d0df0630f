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

private:
    static QImage converted(const QImage &image, QImage::Format format);
};
