#include "imageio/tiffpages.h"

#include <QDataStream>

namespace {

enum : quint16 { Short = 3, Long = 4 };

struct Entry
{
    quint16 tag;
    quint16 type;
    quint32 value;
};

} // namespace

QByteArray blankTiffPages(const QList<QSize> &pages)
{
    // Laid out as header, then for each page its strip and its directory.
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("II", 2);
    out << quint16(42);
    qint64 nextDirectoryField = file.size();
    out << quint32(0);

    for (const QSize &page : pages) {
        const qint64 rowBytes = (qint64(page.width()) + 7) / 8;
        // qCompress puts the unpacked length in front of the zlib stream.
        const QByteArray strip = qCompress(QByteArray(int(rowBytes * page.height()), '\0'), 9).mid(4);
        const quint32 stripOffset = quint32(file.size());
        out.writeRawData(strip.constData(), strip.size());
        if (file.size() % 2)
            out << quint8(0);

        const quint32 directory = quint32(file.size());
        out.device()->seek(nextDirectoryField);
        out << directory;
        out.device()->seek(directory);

        const Entry entries[] = {
            {256, Long, quint32(page.width())},  // image width
            {257, Long, quint32(page.height())}, // image length
            {258, Short, 1},                     // bits per sample
            {259, Short, 8},                     // compression: deflate
            {262, Short, 1},                     // photometric: black is zero
            {273, Long, stripOffset},            // strip offsets
            {277, Short, 1},                     // samples per pixel
            {278, Long, quint32(page.height())}, // rows per strip
            {279, Long, quint32(strip.size())},  // strip byte counts
        };
        out << quint16(sizeof(entries) / sizeof(entries[0]));
        for (const Entry &entry : entries) {
            out << entry.tag << entry.type << quint32(1);
            if (entry.type == Short)
                out << quint16(entry.value) << quint16(0);
            else
                out << entry.value;
        }
        nextDirectoryField = file.size();
        out << quint32(0);
    }
    return file;
}
