#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace LumoraTest {

// Writes a copy of the HEIF file source to target with "lumora-fault:<fault>;" in a 'free' box
// behind it: the tests' decoder helper (support/faultyheifdecoder.cpp) then misbehaves as the
// fault says ("crash@0", "hang@open", ...); libheif skips the box. False when either file fails.
inline bool writeWithFault(const QString &source, const QString &target, const QByteArray &fault)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = in.readAll();
    const QByteArray payload = "lumora-fault:" + fault + ';';
    const quint32 size = quint32(8 + payload.size());
    const char header[8] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size), 'f', 'r', 'e', 'e'};
    bytes += QByteArray(header, 8) + payload;
    QFile out(target);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// The bytes of the HEIF grid file source with the item type of its tile-th tile (in the order
// of the file's 'infe' boxes) changed from "hvc1" to "xxxx": a tile that is not an image. Empty
// when the file cannot be read or has no such tile.
inline QByteArray withForeignTile(const QString &source, int tile)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = in.readAll();
    // An 'infe' box of version 2 holds the item type 12 bytes after its name.
    int seen = 0;
    for (int at = bytes.indexOf("infe"); at >= 0; at = bytes.indexOf("infe", at + 4)) {
        if (bytes.mid(at + 12, 4) != "hvc1")
            continue;
        if (seen++ == tile) {
            bytes.replace(at + 12, 4, "xxxx");
            return bytes;
        }
    }
    return {};
}

} // namespace LumoraTest
