#include "imageio/imagesequencetrack.h"

#include "common/fileutils.h"

#include <QFile>
#include <QIODevice>

namespace {

// Boxes looked at on one level before giving up: a file of tiny boxes is not walked for ever.
constexpr int MaxBoxesPerLevel = 4096;

quint64 readBig(const QByteArray &bytes, int at, int count)
{
    quint64 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

struct Box
{
    QByteArray type;
    qint64 payload = 0; // where its content starts
    qint64 end = 0;     // where the next box starts
};

// The box whose header is at `at`, inside [at, limit); false when it does not fit there.
bool readBox(QIODevice *device, qint64 at, qint64 limit, Box *box)
{
    if (at < 0 || limit - at < 8 || !device->seek(at))
        return false;
    const QByteArray header = device->read(16);
    if (header.size() < 8)
        return false;
    quint64 size = readBig(header, 0, 4);
    qint64 headerSize = 8;
    if (size == 1) {
        if (header.size() < 16)
            return false;
        size = readBig(header, 8, 8);
        headerSize = 16;
    } else if (size == 0) {
        size = quint64(limit - at); // to the end of what holds it
    }
    if (size < quint64(headerSize) || size > quint64(limit - at))
        return false;
    box->type = header.mid(4, 4);
    box->payload = at + headerSize;
    box->end = at + qint64(size);
    return true;
}

// The first box of that type among the boxes laid out in [from, to).
bool findBox(QIODevice *device, qint64 from, qint64 to, const char *type, Box *found, qint64 *next = nullptr)
{
    Box box;
    qint64 at = from;
    for (int i = 0; i < MaxBoxesPerLevel && readBox(device, at, to, &box); ++i) {
        if (box.type == type) {
            *found = box;
            if (next)
                *next = box.end;
            return true;
        }
        at = box.end;
    }
    return false;
}

bool walk(QIODevice *device)
{
    const qint64 size = device->size();
    Box ftyp;
    if (!readBox(device, 0, size, &ftyp) || ftyp.type != "ftyp")
        return false;
    Box moov;
    if (!findBox(device, ftyp.end, size, "moov", &moov))
        return false;
    Box trak;
    qint64 at = moov.payload;
    for (int i = 0; i < MaxBoxesPerLevel && findBox(device, at, moov.end, "trak", &trak, &at); ++i) {
        Box mdia;
        Box hdlr;
        // 'hdlr' is a full box: version and flags, a reserved word, then the handler type.
        if (!findBox(device, trak.payload, trak.end, "mdia", &mdia)
            || !findBox(device, mdia.payload, mdia.end, "hdlr", &hdlr) || hdlr.end - hdlr.payload < 12
            || !device->seek(hdlr.payload + 8))
            continue;
        const QByteArray handler = device->read(4);
        if (handler == "pict" || handler == "vide")
            return true;
    }
    return false;
}

} // namespace

bool ImageSequenceTrack::isIn(QIODevice *device)
{
    if (!device || !device->isOpen() || !device->isReadable() || device->isSequential())
        return false;
    const qint64 position = device->pos();
    const bool found = walk(device);
    device->seek(position);
    return found;
}

bool ImageSequenceTrack::isInFile(const QString &path)
{
    QFile file;
    return openRegularFile(path, &file) && isIn(&file);
}
