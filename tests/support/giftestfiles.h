#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>

#include <vector>

// Small GIF89a files written byte by byte, for tests of animated GIFs: frames of any place and
// size over the canvas, each disposal method, transparency.
namespace GifTestFiles {

struct Frame
{
    QRect rect;
    int disposal = 1; // 1 keep, 2 background, 3 previous
    bool transparent = false;
    std::vector<unsigned char> pixels; // indices 0..127; 0 is transparent when transparent is set
};

// The frames over a canvas of size, with a 128-colour global table and the loop block. The
// pixel data are LZW codes of 8 bits with a clear code every 64 pixels, so that the code size
// never grows: a valid stream that any decoder reads.
QByteArray gif(QSize size, const std::vector<Frame> &frames);

// count frames over a 24 x 16 canvas: a full first frame, then rectangles of changing place and
// size with the disposal given (0: the three in turn) and, when asked, holes of transparent
// pixels.
QByteArray animation(int count, int disposal, bool transparent);

} // namespace GifTestFiles
