#include "convert/iqgifsavinghelper.h"

#include "common/imagelimits.h"
#include "convert/gifencoder.h"

#include <QColorSpace>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr int kMinSide = 16;
constexpr int kMaxSide = 65535;

bool sideInRange(int side)
{
    return side >= kMinSide && side <= kMaxSide;
}

// A scaled frame up to this many canvases tall is scaled whole and then cut; a taller one is
// cut first, so that a frame never costs much more than the canvas.
constexpr qint64 kWholeScaleCanvases = 2;
// A cut of rows that would scale to more than two canvases and more than this many pixels is
// not scaled whole either.
constexpr qint64 kLargeCutPixels = qint64(1) << 24;

// The encoder takes tightly packed RGBA rows, and colours as red, green, blue bytes.
bool addFrame(GifEncoderState *state, const QImage &rgba, int delay, const QByteArray &marks)
{
    if (rgba.isNull())
        return false;
    const auto *markBytes = reinterpret_cast<const uint8_t *>(marks.constData());
    const int markCount = int(marks.size() / 3);
    const int rowBytes = rgba.width() * 4;
    if (rgba.bytesPerLine() == rowBytes)
        return gifAddFrame(state, rgba.constBits(), rgba.width(), rgba.height(), delay, 8, false,
                           markBytes, markCount);
    QByteArray packed(rowBytes * rgba.height(), Qt::Uninitialized);
    for (int y = 0; y < rgba.height(); ++y)
        memcpy(packed.data() + y * rowBytes, rgba.constScanLine(y), size_t(rowBytes));
    return gifAddFrame(state, reinterpret_cast<const uint8_t *>(packed.constData()), rgba.width(),
                       rgba.height(), delay, 8, false, markBytes, markCount);
}

// The mark colours as the frame's own pixels of those colours come out of inSrgb(): a row of
// them in the frame's colour space (and its format, where it is one of 32 bits) goes the same
// way.
QByteArray markBytes(const QImage &image, const QVector<QRgb> &colours)
{
    if (colours.isEmpty())
        return QByteArray();
    QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
        && format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGBA8888
        && format != QImage::Format_RGBX8888 && format != QImage::Format_RGBA8888_Premultiplied)
        format = QImage::Format_ARGB32;
    QImage row(colours.size(), 1, format);
    if (row.isNull())
        return QByteArray();
    for (int i = 0; i < colours.size(); ++i)
        row.setPixel(i, 0, colours[i] | 0xff000000u);
    row.setColorSpace(image.colorSpace());
    const QImage rgba = IQSavingHeler::inSrgb(row).convertToFormat(QImage::Format_RGBA8888);
    QByteArray bytes;
    for (int i = 0; i < rgba.width(); ++i)
        bytes.append(reinterpret_cast<const char *>(rgba.constScanLine(0)) + 4 * i, 3);
    return bytes;
}
} // namespace

IQGifSavingHelper::~IQGifSavingHelper()
{
    close();
}

bool IQGifSavingHelper::start(int width, int height)
{
    if (!sideInRange(width) || !sideInRange(height) || !withinPixelLimit(width, height))
        return false;
    if (state)
        close();
    completed = OutputFile::Temporary();

    state = new GifEncoderState;
    this->width = width;
    this->height = height;
    return true;
}

bool IQGifSavingHelper::open(int width, int height, const QString &path, int delay)
{
    return start(width, height)
           && gifOpenStream(state, QFile::encodeName(path).constData(), width, height, delay);
}

bool IQGifSavingHelper::openTemporary(int width, int height, const QString &folder, int delay)
{
    return start(width, height)
           && gifOpenTemporary(state, QFile::encodeName(folder).constData(), width, height, delay);
}

OutputFile::Temporary IQGifSavingHelper::takeOutput()
{
    return std::move(completed);
}

bool IQGifSavingHelper::writeFrame(const QImage &image, int delay,
                                   const QVector<QRgb> &markColours)
{
    if (!state)
        return false;

    // A GIF carries no colour profile: it is read as sRGB.
    QImage frame = inSrgb(image);
    if (frame.size() != QSize(width, height))
        frame = fitFrame(frame);
    if (frame.isNull())
        return false;
    return addFrame(state, frame.convertToFormat(QImage::Format_RGBA8888), delay,
                    markBytes(image, markColours));
}

QImage IQGifSavingHelper::fitFrame(const QImage &image)
{
    // Scaled to the GIF's width; a taller frame is cut equally at top and bottom, a lower one
    // gets black bars. An empty image becomes a black frame.
    if (image.isNull())
        return letterbox(width, height, image);
    // The height Qt's smooth scaling to the GIF's width gives.
    const double factor = double(width) / image.width();
    const qint64 scaledHeight = qint64(factor * image.height() + 0.9999);
    if (scaledHeight <= kWholeScaleCanvases * height)
        return letterbox(width, height, image.scaledToWidth(width, Qt::SmoothTransformation));

    // Only the source rows that land on the canvas are scaled, with a row to spare on each
    // side for the filter, and placed where the whole scaled frame would have put them.
    const qint64 top = (height - scaledHeight) / 2; // where scaled row 0 would land
    const double rowsPerScaledRow = double(image.height()) / double(scaledHeight);
    const int first = int(std::max<qint64>(0, qint64(std::floor(-top * rowsPerScaledRow)) - 1));
    const int end = int(std::min<qint64>(
        image.height(), qint64(std::ceil((height - top) * rowsPerScaledRow)) + 1));
    if (end <= first)
        return letterbox(width, height, QImage());
    const qint64 cutHeight = std::max<qint64>(1, std::llround((end - first) / rowsPerScaledRow));
    if (cutHeight > kWholeScaleCanvases * height && qint64(width) * cutHeight > kLargeCutPixels) {
        // Blown up so far that even the spare rows would take many canvases (a frame one pixel
        // wide on a wide GIF needs thousands of rows per source row): only the few source rows
        // under the canvas are scaled to its width, and each canvas row takes the nearest one.
        const double sourceTop = -top * rowsPerScaledRow; // source row at the canvas's top
        const int lastRow = image.height() - 1;
        const int firstUsed = std::clamp(int(std::floor(sourceTop)), 0, lastRow);
        const int lastUsed =
            std::clamp(int(std::floor(sourceTop + height * rowsPerScaledRow)), firstUsed, lastRow);
        const QImage rows = image.copy(0, firstUsed, image.width(), lastUsed - firstUsed + 1)
                                .scaled(width, lastUsed - firstUsed + 1, Qt::IgnoreAspectRatio,
                                        Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGBA8888);
        QImage canvas(width, height, QImage::Format_RGBA8888);
        if (canvas.isNull() || rows.isNull())
            return QImage();
        for (int y = 0; y < height; ++y) {
            const int row = std::clamp(int(std::floor(sourceTop + (y + 0.5) * rowsPerScaledRow)),
                                       firstUsed, lastUsed);
            memcpy(canvas.scanLine(y), rows.constScanLine(row - firstUsed), size_t(width) * 4);
        }
        return canvas;
    }
    const QImage cut = image.copy(0, first, image.width(), end - first)
                           .scaled(width, int(cutHeight), Qt::IgnoreAspectRatio,
                                   Qt::SmoothTransformation);
    const qint64 cutTop = top + qint64(std::llround(first / rowsPerScaledRow));
    // letterbox() centres; shift the cut by placing it on a canvas of its own height first.
    QImage canvas(width, height, QImage::Format_RGBA8888);
    if (canvas.isNull() || cut.isNull())
        return QImage();
    canvas.fill(QColor(0, 0, 0, 255));
    const QImage placed = letterbox(width, int(cutHeight), cut);
    for (int y = 0; y < height; ++y) {
        const qint64 row = y - cutTop;
        if (row >= 0 && row < placed.height())
            memcpy(canvas.scanLine(y), placed.constScanLine(int(row)), size_t(width) * 4);
    }
    return canvas;
}

bool IQGifSavingHelper::close()
{
    if (!state)
        return false;
    const bool ok = gifCloseStream(state);
    if (ok && state->path.empty())
        completed = std::move(state->output);
    delete state;
    state = nullptr;
    return ok;
}

void IQGifSavingHelper::discard()
{
    if (state)
        state->failed = true;
    close();
}

bool saveStillGif(const QImage &image, const QString &path, int delay,
                  const QVector<QRgb> &markColours)
{
    if (image.isNull() || !sideInRange(image.width()) || !sideInRange(image.height()))
        return false;

    IQGifSavingHelper gif;
    if (!gif.open(image.width(), image.height(), path, delay)) {
        gif.close();
        return false;
    }
    if (!gif.writeFrame(image.convertToFormat(QImage::Format_RGBA8888), delay, markColours)) {
        gif.discard(); // a GIF without its frame must not be left behind
        return false;
    }
    return gif.close();
}
