#pragma once

#include "convert/iqsavingheler.h"
#include "convert/outputfile.h"

#include <QString>
#include <QVector>

struct GifEncoderState;

// Writes a GIF of one or more frames; every frame is fitted to the size given at open.
class IQGifSavingHelper : public IQSavingHeler
{
public:
    IQGifSavingHelper() = default;
    // Closes a GIF left open.
    ~IQGifSavingHelper() override;
    IQGifSavingHelper(const IQGifSavingHelper &) = delete;
    IQGifSavingHelper &operator=(const IQGifSavingHelper &) = delete;

    // Sides must lie in 16..65535 and the frame within the pixel limit. A non-zero delay makes
    // the GIF loop forever. When the file cannot be created the helper stays open without a
    // file: frames fail and close is false.
    bool open(int width, int height, const QString &path, int delay);
    // The same for a GIF that stays a temporary file in folder: after a successful close it is
    // taken with takeOutput().
    bool openTemporary(int width, int height, const QString &folder, int delay);
    OutputFile::Temporary takeOutput();
    // delay in hundredths of a second. A frame of another size is scaled to the GIF's width
    // and centred on a black canvas of the GIF's size. markColours: colours the frame must show
    // as they are, in the image's colour space (the marks the edits drew on it, see
    // IQConvertEngine::process()).
    bool writeFrame(const QImage &image, int delay, const QVector<QRgb> &markColours = {});
    // False when nothing was open or the file could not be written completely; an incomplete
    // file is removed.
    bool close();
    // Gives up a GIF that cannot be completed: nothing is written under its name, and a file
    // that was already there stays as it was.
    void discard();

    // image fitted to the GIF's size: scaled to its width and centred on black. Only the part
    // that lands on the canvas is scaled. Null when memory runs out.
    QImage fitFrame(const QImage &image);

    GifEncoderState *state = nullptr;
    int width = 0;
    int height = 0;

private:
    bool start(int width, int height);
    OutputFile::Temporary completed;
};

// One-frame GIF of image (no loop block when delay is 0), markColours as for writeFrame().
// False for a null image, a side outside 16..65535 or a file that could not be written
// completely.
bool saveStillGif(const QImage &image, const QString &path, int delay,
                  const QVector<QRgb> &markColours = {});
