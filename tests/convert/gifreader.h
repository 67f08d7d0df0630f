/*
 * Parses a GIF89a byte array into its header fields and a list of frames, and decodes each frame's
 * LZW data into palette indexes. `parse` first skips the global colour table. It then reads blocks
 * in order: the trailer ends the walk, application extensions are skipped with their offset noted,
 * and every other block must be a graphic control extension followed directly by an image
 * descriptor, an optional local table and data sub-blocks. `decodeLzw` fills the frame's codes and
 * indexes. The first failure stops parsing and is returned in `error`, together with the frames
 * already read. `composite` paints the decoded frames in order onto one black canvas.
 */
#pragma once

// A strict reader of the GIF files the encoder writes, for the tests: it walks the blocks at
// their byte offsets and decodes the LZW data itself, recording every code and its width.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QVector>

namespace GifReader {

// One LZW code as read from the stream, including clear and end codes; `width` is its bit count.
struct Code
{
    int code;
    int width;
    int assignedBefore; // the highest code the decoder had assigned when it read this one
};

struct Frame
{
    // Byte offset of the frame's 0x21 0xF9 block in the file.
    int gceOffset = -1;
    QByteArray gce;         // the 8 bytes from 0x21 0xF9 to the terminator
    QByteArray descriptor;  // the 10 bytes from 0x2C
    QByteArray colourTable; // 3 x 2^n bytes
    int minCodeSize = 0;
    // Length byte of each data sub-block, without the zero terminator.
    QVector<int> subBlockLengths;
    QVector<Code> codes;
    QVector<int> indexes;   // decoded palette indexes, row-major
    // Little-endian bytes 4 and 5 of the control block; needs `gce` to hold at least 6 bytes.
    int delay() const { return uchar(gce[4]) | (uchar(gce[5]) << 8); }
    int width() const { return uchar(descriptor[5]) | (uchar(descriptor[6]) << 8); }
    int height() const { return uchar(descriptor[7]) | (uchar(descriptor[8]) << 8); }
    // `index` must be below the table's entry count, or the reads go past `colourTable`.
    QRgb colour(int index) const
    {
        return qRgb(uchar(colourTable[3 * index]), uchar(colourTable[3 * index + 1]),
                    uchar(colourTable[3 * index + 2]));
    }
};

struct File
{
    QByteArray bytes;
    QString error; // empty when the file parsed completely
    int width = 0;
    int height = 0;
    // Offset of the last application extension seen; -1 when there is none.
    int loopOffset = -1;
    QVector<Frame> frames;
    // True only when the 0x3B trailer is the file's final byte.
    bool trailerLast = false;
};

inline int le16(const QByteArray &b, int at)
{
    return uchar(b[at]) | (uchar(b[at + 1]) << 8);
}

// Standard LZW decoding: a decoder widens its codes when the next free code reaches the
// current width's limit, and stops assigning at 4095.
inline QString decodeLzw(const QByteArray &data, int minCodeSize, int pixels, Frame *frame)
{
    // With minCodeSize 8: clear is 256, end is 257, the first free code is 258 and codes start 9
    // bits wide.
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    int width = minCodeSize + 1;
    int next = end + 1;
    QVector<QVector<int>> table;
    // Keeps `table.size() == next`: one single-index entry per literal, plus empty slots for clear
    // and end.
    auto reset = [&]() {
        table.clear();
        for (int i = 0; i < clear; ++i)
            table.append(QVector<int>{i});
        table.append(QVector<int>());
        table.append(QVector<int>());
        width = minCodeSize + 1;
        next = end + 1;
    };
    reset();
    qint64 bitPos = 0;
    const qint64 bitCount = qint64(data.size()) * 8;
    int previous = -1;
    bool ended = false;
    while (!ended) {
        if (bitPos + width > bitCount)
            return QStringLiteral("data ran out before the end code");
        int code = 0;
        for (int i = 0; i < width; ++i, ++bitPos)
            code |= ((uchar(data[int(bitPos / 8)]) >> (bitPos % 8)) & 1) << i;
        // `next - 1` is the highest code assigned so far.
        frame->codes.append(Code{code, width, next - 1});
        if (code == clear) {
            reset();
            previous = -1;
            continue;
        }
        if (code == end) {
            ended = true;
            break;
        }
        QVector<int> entry;
        if (code < table.size() && (code < clear || code > end)) {
            entry = table[code];
        } else if (code == next && previous >= 0) {
            entry = table[previous];
            entry.append(table[previous][0]);
        } else {
            return QStringLiteral("invalid code %1 (next %2)").arg(code).arg(next);
        }
        frame->indexes += entry;
        // Nothing is added for the first code after a clear, and nothing once 4096 entries exist.
        if (previous >= 0 && next < 4096) {
            QVector<int> added = table[previous];
            added.append(entry[0]);
            table.append(added);
            ++next;
            // For example, at width 9 the count reaching 512 switches reads to 10 bits; the width
            // stays at most 12.
            if (next == (1 << width) && width < 12)
                ++width;
        }
        previous = code;
    }
    // Only padding bits of the last byte may follow the end code.
    if ((bitCount - bitPos) >= 8)
        return QStringLiteral("%1 bits follow the end code").arg(bitCount - bitPos);
    if (frame->indexes.size() != pixels)
        return QStringLiteral("%1 indexes for %2 pixels").arg(frame->indexes.size()).arg(pixels);
    return QString();
}

inline File parse(const QByteArray &bytes)
{
    File f;
    f.bytes = bytes;
    auto fail = [&f](const QString &why) {
        f.error = why;
        return f;
    };
    // 13 bytes are the signature plus the logical screen descriptor.
    if (bytes.size() < 13 || !bytes.startsWith("GIF89a"))
        return fail(QStringLiteral("no GIF89a signature"));
    f.width = le16(bytes, 6);
    f.height = le16(bytes, 8);
    int at = 13;
    // A table flag with size field n means 2^(n+1) entries of 3 bytes; for n = 7 that is 768
    // bytes.
    if (uchar(bytes[10]) & 0x80)
        at += 3 * (2 << (uchar(bytes[10]) & 7));
    while (at < bytes.size()) {
        const uchar b = uchar(bytes[at]);
        if (b == 0x3B) {
            f.trailerLast = at == bytes.size() - 1;
            return f;
        }
        if (b == 0x21 && at + 1 < bytes.size() && uchar(bytes[at + 1]) == 0xFF) {
            f.loopOffset = at;
            at += 2;
            // Steps over each sub-block until the zero-length terminator, which `++at` then skips.
            while (at < bytes.size() && bytes[at] != 0)
                at += 1 + uchar(bytes[at]);
            ++at;
            continue;
        }
        // Each frame must begin with a graphic control extension, since no other block is accepted
        // here.
        if (b != 0x21 || at + 1 >= bytes.size() || uchar(bytes[at + 1]) != 0xF9)
            return fail(QStringLiteral("unexpected byte %1 at %2").arg(b).arg(at));
        Frame frame;
        frame.gceOffset = at;
        // Takes a fixed 8 bytes: introducer, label, size, 4 data bytes and the terminator.
        frame.gce = bytes.mid(at, 8);
        at += 8;
        if (at + 10 > bytes.size() || uchar(bytes[at]) != 0x2C)
            return fail(QStringLiteral("no image descriptor at %1").arg(at));
        frame.descriptor = bytes.mid(at, 10);
        const uchar packed = uchar(bytes[at + 9]);
        at += 10;
        if (packed & 0x80) {
            const int tableBytes = 3 * (2 << (packed & 7));
            frame.colourTable = bytes.mid(at, tableBytes);
            at += tableBytes;
        }
        if (at >= bytes.size())
            return fail(QStringLiteral("file ends before the image data"));
        frame.minCodeSize = uchar(bytes[at++]);
        QByteArray data;
        while (at < bytes.size() && bytes[at] != 0) {
            const int length = uchar(bytes[at]);
            frame.subBlockLengths.append(length);
            data += bytes.mid(at + 1, length);
            at += 1 + length;
        }
        if (at >= bytes.size())
            return fail(QStringLiteral("file ends inside the image data"));
        ++at; // block terminator
        // Decoding also checks that the index count equals width × height.
        const QString lzw = decodeLzw(data, frame.minCodeSize, frame.width() * frame.height(), &frame);
        if (!lzw.isEmpty())
            return fail(QStringLiteral("frame %1: %2").arg(f.frames.size()).arg(lzw));
        f.frames.append(frame);
    }
    return fail(QStringLiteral("no trailer"));
}

inline File parseFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return File{QByteArray(), QStringLiteral("cannot open ") + path, 0, 0, -1, {}, false};
    return parse(file.readAll());
}

// The frames as shown: every frame drawn over what the ones before left (transparent index 0
// keeps the pixel), starting from black.
inline QVector<QImage> composite(const File &f)
{
    QVector<QImage> shown;
    QImage canvas(f.width, f.height, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    for (const Frame &frame : f.frames) {
        // Bit 0 of the packed byte is the transparency flag; byte 6 holds the transparent index.
        const bool transparent = uchar(frame.gce[3]) & 1;
        const int transparentIndex = uchar(frame.gce[6]);
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const int index = frame.indexes[y * frame.width() + x];
                if (!(transparent && index == transparentIndex))
                    canvas.setPixel(x, y, frame.colour(index));
            }
        // A copy, so that later frames painted onto the canvas leave earlier results unchanged.
        shown.append(canvas.copy());
    }
    return shown;
}

} // namespace GifReader
