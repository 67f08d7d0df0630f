#include "convert/iqgifsavinghelper.h"

#include "convert/gifencoder.h"

#include <QFile>

namespace {
constexpr int kMinSide = 16;
constexpr int kMaxSide = 65535;

bool sideInRange(int side)
{
    return side >= kMinSide && side <= kMaxSide;
}

// The encoder takes tightly packed RGBA rows.
bool addFrame(GifEncoderState *state, const QImage &rgba, int delay)
{
    if (rgba.isNull())
        return false;
    const int rowBytes = rgba.width() * 4;
    if (rgba.bytesPerLine() == rowBytes)
        return gifAddFrame(state, rgba.constBits(), rgba.width(), rgba.height(), delay, 8, false);
    QByteArray packed(rowBytes * rgba.height(), Qt::Uninitialized);
    for (int y = 0; y < rgba.height(); ++y)
        memcpy(packed.data() + y * rowBytes, rgba.constScanLine(y), size_t(rowBytes));
    return gifAddFrame(state, reinterpret_cast<const uint8_t *>(packed.constData()), rgba.width(),
                       rgba.height(), delay, 8, false);
}
} // namespace

IQGifSavingHelper::~IQGifSavingHelper()
{
    close();
}

bool IQGifSavingHelper::open(int width, int height, const QString &path, int delay)
{
    if (!sideInRange(width) || !sideInRange(height))
        return false;
    if (state)
        close();

    state = new GifEncoderState;
    this->width = width;
    this->height = height;
    return gifOpenStream(state, QFile::encodeName(path).constData(), width, height, delay);
}

bool IQGifSavingHelper::writeFrame(const QImage &image, int delay)
{
    if (!state)
        return false;

    QImage frame = image;
    if (frame.size() != QSize(width, height)) {
        // Scaled to the GIF's width; a taller frame is cut equally at top and bottom, a lower
        // one gets black bars. An empty image becomes a black frame.
        frame = letterbox(width, height, image.scaledToWidth(width, Qt::SmoothTransformation));
    }
    return addFrame(state, frame.convertToFormat(QImage::Format_RGBA8888), delay);
}

bool IQGifSavingHelper::close()
{
    if (!state)
        return false;
    const bool ok = gifCloseStream(state);
    delete state;
    state = nullptr;
    return ok;
}

bool saveStillGif(const QImage &image, const QString &path, int delay)
{
    if (image.isNull() || !sideInRange(image.width()) || !sideInRange(image.height()))
        return false;

    IQGifSavingHelper gif;
    if (!gif.open(image.width(), image.height(), path, delay)) {
        gif.close();
        return false;
    }
    const bool written = gif.writeFrame(image.convertToFormat(QImage::Format_RGBA8888), delay);
    if (!written && gif.state)
        gif.state->failed = true; // a GIF without its frame must not be left behind
    return gif.close() && written;
}
