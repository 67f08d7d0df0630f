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

} // namespace LumoraTest
