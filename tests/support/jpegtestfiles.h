#pragma once

#include <QByteArray>
#include <QColorSpace>
#include <QImage>

// Small JPEG files for tests: libjpeg's writer with the features a test asks for, and Qt's
// writer with an EXIF block that gives the orientation.
namespace JpegTestFiles {

struct Picture
{
    int width = 8;
    int height = 6;
    int components = 3; // 3: RGB, 1: grey
    bool progressive = false; // libjpeg's standard progressive scans
    bool noise = false; // a seeded noisy pattern; otherwise every sample is 120
    bool jfif = true; // a JFIF segment stating the density below
    int densityUnit = 0; // 0: an aspect ratio only, 1: dots per inch, 2: dots per centimetre
    int densityX = 1;
    int densityY = 1;
};

// The picture as libjpeg writes it with its defaults otherwise; empty when libjpeg refuses it.
QByteArray make(const Picture &picture);

// picture as a JPEG of the given quality with its colour space's profile and an EXIF block
// whose only entry is the orientation (1 to 8).
QByteArray oriented(const QImage &picture, int orientation, int quality = 90);

} // namespace JpegTestFiles
