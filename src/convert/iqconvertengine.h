#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QVector>

#include <memory>

struct BatchOptions;
class PreparedStamp;
class QFont;
class QPainter;

// Applies the edit chain of a BatchOptions record to one image: rotation and flips, resizing,
// border, text watermark, image watermark and the output resolution. The record is read afresh
// on every call; only the prepared image watermark is kept, for the life of the engine (or
// handed to it, shared by the engines of a batch), so that it is prepared once.
// Colours are picked on an sRGB screen, and a watermark image without a colour profile is taken
// as sRGB: on a photo of another colour space (a phone's Display P3) the marks are drawn in
// that space, so that the output shows them as picked.
class IQConvertEngine : public QObject
{
    Q_OBJECT

public:
    explicit IQConvertEngine(BatchOptions *options);
    ~IQConvertEngine() override;

    // The edited image; a null source gives a null image. The source is not changed. With
    // markColours, it receives the colours the marks (border, text, image watermark) left on
    // the image, in its colour space: each one drawn in one opaque colour gives that colour,
    // and the colours most of a mark's pixels show follow. Empty when no mark was drawn. For
    // savers that choose a few colours for the whole image (GIF), which must keep these.
    QImage process(const QImage &source, QVector<QRgb> *markColours = nullptr);
    // The same for an image the caller hands over, which saves a copy of its pixels when no
    // step resamples it.
    QImage process(QImage &&source, QVector<QRgb> *markColours = nullptr);

    // Steps of process(), each painting with an active painter on the result image, in the
    // image's colour space; with markColours, they add the colours they left there to it.
    void drawBorder(QPainter &painter, const QImage &image, QVector<QRgb> *markColours = nullptr);
    void drawText(QPainter &painter, const QImage &image, QVector<QRgb> *markColours = nullptr);
    void drawImageStamp(QPainter &painter, const QImage &image,
                        QVector<QRgb> *markColours = nullptr);
    // Grows font by 4 pixels at a time (at most 100 times) until text, wrapped inside rect,
    // is at least targetWidth wide; the grown font is left on the painter and in font.
    static void fitTextSize(QPainter &painter, const QRect &rect, int targetWidth,
                            const QString &text, QFont &font);

    // The image watermark of the record as drawn: scaled and faded, in the watermark image's
    // colour space. Null when there is none to draw.
    static QImage preparedStamp(const BatchOptions *options);
    // Draws this watermark instead of preparing its own, so that the engines of a batch share
    // one (and its copies in the photos' colour spaces); null goes back to preparing its own.
    void setPreparedStamp(std::shared_ptr<const PreparedStamp> stamp);

private:
    BatchOptions *options;
    std::shared_ptr<const PreparedStamp> stampCache;
};

// Target size of the resize step for an image of width x height (after rotation); each side is
// at least 1. Unchanged while resizing is disabled or the mode's values are not set.
QSize resizeTarget(int width, int height, const BatchOptions *options);
// Clockwise rotation in degrees of the record's rotate mode: 0, 90, 180 or 270.
double rotateAngle(const BatchOptions *options);
// The size process() gives for an image of width x height, computed without an image.
QSize outputSize(int width, int height, const BatchOptions *options);
// Rectangle of a watermark of the given size placed on an image of imageSize by a
// WatermarkPosition code; (x, y) is the top-left corner for the custom position.
QRect watermarkRect(const QSize &imageSize, const QSize &markSize, int position, int x, int y);
