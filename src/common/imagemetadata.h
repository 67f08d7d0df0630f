#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <climits>

class QImageReader;

// A decoded photo's EXIF block travels with its QImage, through the edit chain (which carries
// text entries over) to the savers, as a private text entry. The block is the TIFF structure
// itself, starting with its byte-order mark ("II*\0" or "MM\0*"): what follows "Exif\0\0" in a
// JPEG APP1 segment and what a PNG eXIf chunk holds.
namespace ImageMetadata {

// The text key of the EXIF block; writers must never see it (see forWriter).
QString exifTextKey();

void setExif(QImage &image, const QByteArray &tiffExif);
QByteArray exif(const QImage &image);

// The most a JPEG APP1 segment holds after its "Exif\0\0" header: 65,535 less the length field
// and the header.
constexpr int JpegExifMaxBytes = 65535 - 2 - 6;

// The block to write into a file whose pixels are already turned upright, at most maxBytes
// long: read and written by Exiv2, with its orientation set to 1 and, when pixels is valid, the
// picture's size it states made that one, as setPixelSize does (a picture that the file's own
// rotation turned is exported unedited too). The thumbnail (IFD1) of a block whose orientation
// turned or mirrored the photo (2 to 8) is left out: readers turn it as they turn the photo, so
// it would show sideways once the orientation says upright. Any other block is changed in place
// when it can be, every other byte kept; else it is written anew with IFD0, the Exif, GPS and
// interoperability IFDs and the thumbnail's IFD1, and when that does not fit, the maker note is
// left out first, then the thumbnail, then the largest entries until it does. Empty when the
// block cannot be read or nothing of it fits. Never throws.
QByteArray uprightExif(const QByteArray &tiffExif, int maxBytes = INT_MAX, const QSize &pixels = QSize());

// Leaves the thumbnail (IFD1) out of the image's EXIF block, for a picture that no longer looks
// like that small copy: turned, mirrored, stretched or drawn on. Everything else in the block
// stays. A block without a thumbnail, or one that Exiv2 cannot read or write anew, is left as it
// is.
void leaveOutThumbnail(QImage &image);

// Makes the resolution that the image's EXIF block states (IFD0's XResolution, YResolution
// and ResolutionUnit) dotsPerInch, so that it agrees with the resolution the picture is written
// with: readers that go by EXIF would otherwise show the photo's old resolution. A block that
// states none, or already states this one, is left as it is, as is one that Exiv2 cannot read
// or write anew.
void setResolution(QImage &image, int dotsPerInch);

// 72 dots per inch, the resolution EXIF means when it states none, as a resolution is written.
constexpr int DefaultDotsPerMeter = 2834;
// Whether dots per metre make a resolution a photo could state: 1 to 10,000 dots per inch.
constexpr bool isSoundResolution(int dotsPerMeter)
{
    return dotsPerMeter >= 39 && dotsPerMeter <= 393701;
}

// Gives image the resolution its file states, in dots per metre, when both are sound
// (isSoundResolution), else DefaultDotsPerMeter: never the resolution of the screen the program
// runs on, which is what Qt gives a picture that states none. Every reader of the program gives
// its picture a resolution through this; 0 stands for none stated.
void setStatedResolution(QImage &image, int dotsPerMeterX, int dotsPerMeterY);

// The resolution one of Qt's own readers gave image, where it is one that the file stated: each
// of its dots per metre, or 0 where it is Qt's default, which Qt's readers leave on a picture
// whose file states none. That default is the screen's, so a file that states exactly the
// screen's resolution cannot be told from one that states none, and reads as stating none.
QSize resolutionStatedToQt(const QImage &image);

// Makes the picture's width and height that the image's EXIF block states (the Exif IFD's
// PixelXDimension and PixelYDimension, and IFD0's ImageWidth and ImageLength, which some phones
// write too) the image's own, after a resize or a turn.
// Each keeps its type when the new value fits it, and the block is changed in place when it
// can be. A block that states none, or already states this size, is left as it is, as is one
// that Exiv2 cannot read or write anew.
void setPixelSize(QImage &image);

// Whether Exiv2 reads the block holding no more of it than twice its size and a mebibyte. Exiv2
// keeps a copy of every entry's value: in a sound block the entries each have bytes of their
// own, but a crafted one whose many entries all point at one large area makes whoever reads it
// hold that area once an entry, gigabytes for a block of a megabyte. Finding out takes that
// reading, so it belongs where the block cannot harm the program: the decoder helper asks before
// a block leaves it. False too when Exiv2 cannot read the block at all, or runs out of memory
// reading it. Never throws.
//
// With statedResolution, that reading also gives the resolution the block states, in dots per
// metre: IFD0's XResolution and YResolution, in inches, or in centimetres when ResolutionUnit
// says so. A HEIF file states its resolution there or nowhere. Invalid when the block states
// none, states no unit of length, or states one outside 1 to 10,000 dots per inch.
bool exifReadsWithinBounds(const QByteArray &tiffExif, QSize *statedResolution = nullptr);

// The image as Qt's writers should see it: the same pixels (shared, not copied), resolution,
// offset, colour table and colour space, and every text entry but the private ones, so nothing
// of ours leaks into PNG text chunks or JPEG comments. The result borrows image's pixels and must
// not outlive it.
QImage forWriter(const QImage &image);

// The reader's next image, turned upright as its file says when the reader's autoTransform() is
// on, with the colour space it was read with: Qt's own quarter turn leaves that behind, and a
// Display P3 photo turned upright would be shown and saved as sRGB.
QImage readUpright(QImageReader &reader);

} // namespace ImageMetadata
