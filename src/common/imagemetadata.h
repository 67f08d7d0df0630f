#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// A decoded photo's EXIF block travels with its QImage, through the edit chain (which carries
// text entries over) to the savers, as a private text entry. The block is the TIFF structure
// itself, starting with its byte-order mark ("II*\0" or "MM\0*"): what follows "Exif\0\0" in a
// JPEG APP1 segment and what a PNG eXIf chunk holds.
namespace ImageMetadata {

// The text key of the EXIF block; writers must never see it (see forWriter).
QString exifTextKey();

void setExif(QImage &image, const QByteArray &tiffExif);
QByteArray exif(const QImage &image);

// The image as Qt's writers should see it: the same pixels (shared, not copied), resolution,
// offset, colour table and colour space, and every text entry but the private ones, so nothing
// of ours leaks into PNG text chunks or JPEG comments. The result borrows image's pixels and must
// not outlive it.
QImage forWriter(const QImage &image);

} // namespace ImageMetadata
