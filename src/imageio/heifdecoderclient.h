#pragma once

#include "imageio/heifdecoderprotocol.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QtGlobal>

class QIODevice;

// One handler's file as the decoder helpers see it: the file's bytes in a sealed memfd, and the
// requests about it, each served by a helper of HeifDecoderPool (the one that already holds the
// file when it is idle; any other one parses it again first).
//
// A request returns false when the helper failed (it died, was killed by its filter or limits,
// timed out, by the thread's HeifRequestDeadline too, or answered malformed): the helper is
// replaced, the failure is logged in lumora.imageio.heif, and the request fails like an
// unreadable file. Otherwise the answer's status tells whether libheif could do it.
class HeifDecoderClient
{
public:
    HeifDecoderClient();
    ~HeifDecoderClient();

    // Copies what is left to read on the device into the memfd and seals it; false when there
    // was nothing to read, more than maxFileBytes() (MaxHeifFileBytes unless a test lowered it),
    // or no memfd could be made.
    bool load(QIODevice *device);

    static qint64 maxFileBytes();
    // A test lowers the limit with it; 0 or less restores MaxHeifFileBytes.
    static void setMaxFileBytes(qint64 bytes);

    bool open(HeifDecoderProtocol::Answer *answer);
    bool size(int index, HeifDecoderProtocol::Answer *answer);
    // On an Ok answer, *image holds the pixels (mapped from the helper's memfd, which is kept for
    // the helper's next answers or unmapped once the image's last copy is gone), and icc and exif what came with them. format is Rgba8888 for
    // QImage::Format_RGBA8888, or Bgra8888 for Format_ARGB32 / Format_RGB32 (on a little-endian
    // machine only); either may come back as Format_RGB888.
    bool decode(int index, int threads, HeifDecoderProtocol::PixelFormat format, HeifDecoderProtocol::Answer *answer,
                QImage *image, QByteArray *icc, QByteArray *exif);

    // The message of a failed answer, as text fit for a log line.
    static QByteArray message(const HeifDecoderProtocol::Answer &answer);

private:
    HeifDecoderClient(const HeifDecoderClient &) = delete;
    HeifDecoderClient &operator=(const HeifDecoderClient &) = delete;

    bool request(const HeifDecoderProtocol::Request &request, HeifDecoderProtocol::Answer *answer, QImage *image,
                 QByteArray *icc, QByteArray *exif);

    quint64 token;
    int file = -1;
    // Pixel bytes of the images whose size a helper told, by index: a decode is offered the
    // kept buffer that fits best.
    QHash<int, qint64> expectedBytes;
};
