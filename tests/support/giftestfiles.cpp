/*
 * Writes GIF89a files into memory. gif() lays down the header, a fixed 128-colour global table and
 * the loop block. For each frame it then writes a graphic control block, an image descriptor and
 * LZW data cut into sub-blocks. animation() builds the frame list that gif() writes.
 */
#include "support/giftestfiles.h"

#include <QColor>

namespace GifTestFiles {

namespace {

// Appends value as two bytes, low byte first, as GIF stores each 16-bit field: 300 gives 0x2c and
// then 0x01.
void put16(QByteArray &bytes, int value)
{
    bytes.append(char(value & 0xff));
    bytes.append(char((value >> 8) & 0xff));
}

} // namespace

QByteArray gif(QSize size, const std::vector<Frame> &frames)
{
    QByteArray bytes("GIF89a");
    put16(bytes, size.width());
    put16(bytes, size.height());
    bytes.append(char(0xf6)); // global table of 2^(6+1) entries
    bytes.append(char(0));    // background index
    bytes.append(char(0));
    for (int i = 0; i < 128; ++i) {
        const QColor colour = QColor::fromHsv((i * 37) % 360, 150 + i % 100, 100 + (i * 7) % 156);
        bytes.append(char(colour.red()));
        bytes.append(char(colour.green()));
        bytes.append(char(colour.blue()));
    }
    bytes.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const Frame &frame : frames) {
        bytes.append("\x21\xf9\x04", 3);
        // The packed field has disposal in bits 2 to 4 and the transparency flag in bit 0, so
        // disposal 2 with transparency gives 0x09. The delay written next is 5 hundredths of a
        // second.
        bytes.append(char((frame.disposal << 2) | (frame.transparent ? 1 : 0)));
        put16(bytes, 5);
        bytes.append(char(0)); // transparent index
        bytes.append(char(0));
        bytes.append(char(0x2c));
        put16(bytes, frame.rect.x());
        put16(bytes, frame.rect.y());
        put16(bytes, frame.rect.width());
        put16(bytes, frame.rect.height());
        bytes.append(char(0));
        bytes.append(char(7)); // minimum code size: 128 colours
        QByteArray codes;
        for (size_t i = 0; i < frame.pixels.size(); ++i) {
            // With a minimum code size of 7, code 128 clears and 129 ends, so pixel indices must
            // stay below 128. A clear every 64 codes keeps the table far from the 256 entries at
            // which codes would widen to 9 bits.
            if (i % 64 == 0)
                codes.append(char(128));
            codes.append(char(frame.pixels[i]));
        }
        codes.append(char(129));
        // Each data sub-block holds at most 255 bytes behind its length byte; the zero byte after
        // the loop ends the frame's data.
        for (int at = 0; at < codes.size(); at += 255) {
            const QByteArray block = codes.mid(at, 255);
            bytes.append(char(block.size()));
            bytes.append(block);
        }
        bytes.append(char(0));
    }
    bytes.append(char(0x3b));
    return bytes;
}

QByteArray animation(int count, int disposal, bool transparent)
{
    const QSize canvas(24, 16);
    std::vector<Frame> frames;
    for (int f = 0; f < count; ++f) {
        Frame frame;
        // Later rectangles stay inside the canvas: x is at most 8 with width at most 14, and y is
        // at most 4 with height at most 9. Frame 1 is 9 x 6 at (1, 1).
        frame.rect = f == 0 ? QRect(QPoint(0, 0), canvas)
                            : QRect(f % 9, f % 5, 4 + (f * 5) % 15, 3 + (f * 3) % 9);
        frame.disposal = disposal > 0 ? disposal : 1 + f % 3;
        frame.transparent = transparent;
        for (int y = 0; y < frame.rect.height(); ++y)
            for (int x = 0; x < frame.rect.width(); ++x) {
                // Indices run 1 to 127, so index 0 appears only in the transparent holes.
                const int index = 1 + (f * 11 + x + 2 * y) % 127;
                frame.pixels.push_back(transparent && (x + y + f) % 3 == 0 ? 0 : index);
            }
        frames.push_back(frame);
    }
    return gif(canvas, frames);
}

} // namespace GifTestFiles
