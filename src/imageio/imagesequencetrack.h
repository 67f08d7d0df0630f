#pragma once

class QIODevice;
class QString;

// Tells whether a HEIF file keeps an image sequence as a track (a 'moov' box whose 'trak' has a
// picture or video handler) beside its top-level images. libheif reads only the top-level
// images, so of such a file only the cover image can be shown or converted.
//
// Only box headers and the handler's type are read, every size checked against what holds it;
// the device's position is left where it was.
class ImageSequenceTrack
{
public:
    static bool isIn(QIODevice *device);
    // False as well for anything that is not a regular file.
    static bool isInFile(const QString &path);
};
