/*
 * Builds a benchmark GIF by opening an encoder stream at the path and filling one buffer of four
 * bytes per pixel for each frame, with a pattern shifted by the frame number. Each buffer is added
 * as a frame, then the stream is closed.
 */
#include "benchgif.h"

#include "convert/gifencoder.h"

#include <cstdint>
#include <vector>

QString makeChangingGif(const QString &folder, int width, int height, int frames)
{
    const QString path = QStringLiteral("%1/changing-%2x%3-%4.gif").arg(folder).arg(width).arg(height).arg(frames);
    GifEncoderState state;
    if (!gifOpenStream(&state, path.toLocal8Bit().constData(), width, height, 10))
        return QString();
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (int f = 0; f < frames; ++f) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t *p = &pixels[(size_t(y) * width + x) * 4];
                // The uint8_t casts wrap each sum modulo 256: x 40 in frame 1 gives 280 + 40 =
                // 320, stored as 64.
                p[0] = uint8_t(x * 7 + f * 40);
                p[1] = uint8_t(y * 3 + (x ^ y) + f * 13);
                p[2] = uint8_t(((x * y) >> 4) + f * 29);
                p[3] = 255;
            }
        gifAddFrame(&state, pixels.data(), width, height, 10);
    }
    return gifCloseStream(&state) ? path : QString();
}
