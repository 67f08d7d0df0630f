#pragma once

#include <QByteArray>
#include <QColorSpace>
#include <QImage>

// Small JPEG files for tests: Qt's writer, with an EXIF block that gives the orientation.
namespace JpegTestFiles {

// picture as a JPEG of the given quality with its colour space's profile and an EXIF block
// whose only entry is the orientation (1 to 8).
QByteArray oriented(const QImage &picture, int orientation, int quality = 90);

} // namespace JpegTestFiles
