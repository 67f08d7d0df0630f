#include "convert/iqconvertengine.h"

#include "common/fileutils.h"
#include "common/imagebands.h"
#include "common/imagelimits.h"
#include "common/imagemetadata.h"
#include "common/screencolour.h"
#include "convert/batchoptions.h"
#include "convert/preparedstamp.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

const int unlimitedSide = 0xFFFF;
const int textFlags = Qt::TextWordWrap | Qt::TextDontClip;

int clampedSide(double side)
{
    if (side >= double(INT_MAX))
        return INT_MAX;
    return std::max(1, int(side));
}

// Rotates the painter about the integer centre of rect by angle degrees, clockwise.
void rotateAbout(QPainter &painter, const QRect &rect, int angle)
{
    const QPoint centre = rect.center();
    painter.translate(centre);
    painter.rotate(angle);
    painter.translate(-centre);
}

// A quarter turn clockwise by angle, then mirrors, of a 32-bit image in one pass over the
// pixels. Large images are shared out in bands of rows between a few threads: the pass is
// bound by memory latency, not by arithmetic. When allPixels is given it receives the bitwise
// AND of every pixel.
QImage turn32(const QImage &image, int angle, bool flipHorizontal, bool flipVertical,
              quint32 *allPixels = nullptr)
{
    const int w = image.width();
    const int h = image.height();
    const bool sideways = angle == 90 || angle == 270;
    const int dw = sideways ? h : w;
    const int dh = sideways ? w : h;
    QImage result(dw, dh, image.format());
    if (result.isNull())
        return result;
    copyImageMetadata(result, image, sideways);

    // The source pixel of destination (X, Y) is (x0 + X * xStepX + Y * xStepY,
    // y0 + X * yStepX + Y * yStepY); the mirrors act on the turned image.
    int x0 = 0, y0 = 0, xStepX = 1, xStepY = 0, yStepX = 0, yStepY = 1;
    switch (angle) {
    case 90:
        x0 = 0; y0 = h - 1; xStepX = 0; xStepY = 1; yStepX = -1; yStepY = 0;
        break;
    case 180:
        x0 = w - 1; y0 = h - 1; xStepX = -1; xStepY = 0; yStepX = 0; yStepY = -1;
        break;
    case 270:
        x0 = w - 1; y0 = 0; xStepX = 0; xStepY = -1; yStepX = 1; yStepY = 0;
        break;
    default:
        break;
    }
    if (flipHorizontal) {
        x0 += (dw - 1) * xStepX;
        y0 += (dw - 1) * yStepX;
        xStepX = -xStepX;
        yStepX = -yStepX;
    }
    if (flipVertical) {
        x0 += (dh - 1) * xStepY;
        y0 += (dh - 1) * yStepY;
        xStepY = -xStepY;
        yStepY = -yStepY;
    }

    const auto *bits = reinterpret_cast<const quint32 *>(image.constBits());
    const qsizetype stride = image.bytesPerLine() / 4;
    const qsizetype stepX = xStepX + yStepX * stride;
    const qsizetype stepY = xStepY + yStepY * stride;
    const qsizetype origin = x0 + y0 * stride;
    // Rows are found from the bits taken once: scanLine() would touch the shared image data
    // from every thread.
    uchar *const target = result.bits();
    const qsizetype targetStride = result.bytesPerLine();
    // Square tiles keep both the rows read and the rows written in the cache.
    const int tile = 32;
    auto turnRows = [&](int firstRow, int endRow, quint32 *all) {
        quint32 common = 0xffffffffu;
        for (int ty = firstRow; ty < endRow; ty += tile) {
            const int endY = std::min(endRow, ty + tile);
            for (int tx = 0; tx < dw; tx += tile) {
                const int endX = std::min(dw, tx + tile);
                for (int y = ty; y < endY; ++y) {
                    auto *out = reinterpret_cast<quint32 *>(target + y * targetStride);
                    const quint32 *in = bits + origin + y * stepY + tx * stepX;
                    for (int x = tx; x < endX; ++x, in += stepX) {
                        out[x] = *in;
                        common &= *in;
                    }
                }
            }
        }
        *all = common;
    };

    std::array<quint32, MaxImageBands> common;
    common.fill(0xffffffffu);
    forEachImageBand(dw, dh, [&](int first, int end, int band) { turnRows(first, end, &common[band]); });
    if (allPixels) {
        *allPixels = 0xffffffffu;
        for (quint32 part : common)
            *allPixels &= part;
    }
    return result;
}

// Quarter turns and mirrors move pixels without resampling. allPixels as for turn32; it is
// left alone for images that are not 32 bits deep.
QImage orient(const QImage &image, int angle, bool flipHorizontal, bool flipVertical,
              quint32 *allPixels = nullptr)
{
    if (image.depth() == 32)
        return turn32(image, angle, flipHorizontal, flipVertical, allPixels);
    QImage result = image;
    if (angle != 0) {
        result = result.transformed(QTransform().rotate(angle), Qt::FastTransformation);
        // Qt's turn leaves the colour space behind: the pixels would be taken as sRGB.
        result.setColorSpace(image.colorSpace());
    }
    if (flipHorizontal || flipVertical)
        result = result.mirrored(flipHorizontal, flipVertical);
    return result;
}

// High byte of the 32-bit pixel word in both formats that scaleAsPremultiplied() takes.
const quint32 alphaBits = 0xff000000u;

// Formats with straight alpha whose premultiplied twin has the same byte layout.
QImage::Format premultipliedTwin(QImage::Format format)
{
    switch (format) {
    case QImage::Format_ARGB32:
        return QImage::Format_ARGB32_Premultiplied;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    case QImage::Format_RGBA8888:
        return QImage::Format_RGBA8888_Premultiplied;
#endif
    default:
        return QImage::Format_Invalid;
    }
}

bool allOpaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        quint32 common = 0xffffffffu;
        for (int x = 0; x < image.width(); ++x)
            common &= line[x];
        if ((common & alphaBits) != alphaBits)
            return false;
    }
    return true;
}

// Qt's smooth scaler first converts straight alpha to premultiplied alpha, a whole extra pass
// over the large source. Opaque pixels read the same either way, so the source is scaled as
// premultiplied right away. That is only right when the source was opaque, which shows in the
// result: every output pixel is a weighted mean of source pixels, so an output alpha of 255
// everywhere means that transparency, if any, weighed less than half a colour step. *unchecked
// tells the caller to confirm that before keeping the result.
QImage scaleAsPremultiplied(const QImage &image, const QSize &size, bool *unchecked)
{
    *unchecked = false;
    const QImage::Format twin = premultipliedTwin(image.format());
    if (twin != QImage::Format_Invalid) {
        const QImage view(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                          twin);
        QImage scaled = view.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!scaled.isNull() && scaled.format() == twin && scaled.constBits() != image.constBits()) {
            scaled.reinterpretAsFormat(image.format());
            copyImageMetadata(scaled, image, false);
            *unchecked = true;
            return scaled;
        }
    }
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool paintableFormat(QImage::Format format)
{
    return format != QImage::Format_Indexed8 && format != QImage::Format_Mono
           && format != QImage::Format_MonoLSB;
}

struct Geometry
{
    int angle = 0;
    bool flipHorizontal = false;
    bool flipVertical = false;
    QSize oriented;   // size after rotation
    QSize target;     // size after rotation and resizing
};

// Whether a picture of size to shows one of size from at another scale, each side within the
// rounding that scaling the other gives it: not stretched in one direction.
bool sameShape(const QSize &from, const QSize &to)
{
    const qint64 cross = qint64(from.width()) * to.height() - qint64(from.height()) * to.width();
    return std::abs(cross) <= std::max(from.width(), from.height());
}

Geometry geometryFor(int width, int height, const BatchOptions *options)
{
    Geometry g;
    if (options->rotateEnabled) {
        g.angle = int(rotateAngle(options));
        g.flipHorizontal = options->flipHorizontal;
        g.flipVertical = options->flipVertical;
    }
    if (g.angle == 90 || g.angle == 270)
        std::swap(width, height);
    g.oriented = QSize(width, height);
    g.target = g.oriented;
    if (options->resizeEnabled) {
        const QSize target = resizeTarget(width, height, options);
        if (options->enlarge || width > target.width() || height > target.height())
            g.target = target;
    }
    return g;
}

// A colour picked on an sRGB screen as the numbers of the image's colour space that show it: the
// colour itself for an sRGB image or one without a colour space.
QColor inColourSpaceOf(const QImage &image, const QColor &colour)
{
    if (!colour.isValid() || !ScreenColour::needsConversion(image))
        return colour;
    const QColorTransform transform =
        QColorSpace(QColorSpace::SRgb).transformationToColorSpace(image.colorSpace());
    // Outside a space narrower than sRGB the colour is clipped to it.
    return transform.map(colour).toRgb();
}

// How many colours a mark may note besides its one solid colour, and the least share of its
// changed pixels (in hundredths) a noted colour stands for. A GIF gives each noted colour that
// its palette lacks an entry, which the photo's own colours then do without, so a mark notes
// only a few: a text the commonest blends of its edges, a watermark its main colours.
constexpr int kBorderColours = 4;
constexpr int kTextColours = 6;
constexpr int kStampColours = 12;
constexpr int kLeastShare = 1;

// The part of image that a mark drawn over rect through the painter's transformation may
// change, margin pixels wider on every side.
QRect markArea(const QPainter &painter, const QImage &image, const QRect &rect, int margin)
{
    return painter.transform().mapRect(rect).adjusted(-margin, -margin, margin, margin)
           & image.rect();
}

// Areas of an image before a mark was drawn over them; none without an image. (The image is
// taken by pointer: a copy of an image that is being painted on copies all its pixels.)
struct MarkAreas
{
    QVector<QRect> areas;
    QVector<QImage> before;

    MarkAreas(const QImage *image, const QVector<QRect> &rects)
    {
        if (!image)
            return;
        for (const QRect &rect : rects) {
            const QRect area = rect & image->rect();
            QImage copy = area.isEmpty()
                              ? QImage()
                              : image->copy(area).convertToFormat(QImage::Format_ARGB32);
            // Without memory for the copy the mark notes nothing of this area.
            if (copy.isNull())
                continue;
            areas.append(area);
            before.append(std::move(copy));
        }
    }

    // Adds to colours the ones most pixels that the mark changed show now, in the
    // image's own numbers: the pixels are counted in boxes of 16 steps a channel, and the
    // fullest boxes, each holding at least kLeastShare hundredths of them, give the mean
    // colour of their pixels, at most limit of them.
    void noteChangedColours(const QImage &image, int limit, QVector<QRgb> *colours) const
    {
        struct Box
        {
            qint64 count = 0, red = 0, green = 0, blue = 0;
        };
        QVector<Box> boxes(4096);
        qint64 changed = 0;
        // The area as it is now is read a band of rows at a time: a watermark may cover much
        // of a large photo.
        constexpr int band = 64;
        for (int i = 0; i < areas.size(); ++i) {
            for (int top = 0; top < areas[i].height(); top += band) {
                const QRect rows(areas[i].left(), areas[i].top() + top, areas[i].width(),
                                 std::min(band, areas[i].height() - top));
                const QImage after = image.copy(rows).convertToFormat(QImage::Format_ARGB32);
                if (after.size() != rows.size())
                    continue;
                for (int y = 0; y < after.height(); ++y) {
                    const auto *now = reinterpret_cast<const QRgb *>(after.constScanLine(y));
                    const auto *was =
                        reinterpret_cast<const QRgb *>(before[i].constScanLine(top + y));
                    for (int x = 0; x < after.width(); ++x) {
                        if (now[x] == was[x])
                            continue;
                        const int r = qRed(now[x]), g = qGreen(now[x]), b = qBlue(now[x]);
                        Box &box = boxes[((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4)];
                        ++box.count;
                        box.red += r;
                        box.green += g;
                        box.blue += b;
                        ++changed;
                    }
                }
            }
        }
        const qint64 least = std::max<qint64>(2, changed * kLeastShare / 100);
        for (int n = 0; n < limit; ++n) {
            Box *fullest = nullptr;
            for (Box &box : boxes)
                if (box.count >= least && (!fullest || box.count > fullest->count))
                    fullest = &box;
            if (!fullest)
                break;
            const qint64 c = fullest->count;
            colours->append(qRgb(int((fullest->red + c / 2) / c), int((fullest->green + c / 2) / c),
                                 int((fullest->blue + c / 2) / c)));
            fullest->count = 0;
        }
    }
};

void noteSolidColour(const QColor &colour, QVector<QRgb> *colours)
{
    if (colour.isValid() && colour.alpha() == 255)
        colours->append(colour.rgb());
}

} // namespace

IQConvertEngine::IQConvertEngine(BatchOptions *options)
    : options(options)
{
}

IQConvertEngine::~IQConvertEngine() = default;

QImage IQConvertEngine::process(const QImage &source, QVector<QRgb> *markColours)
{
    return process(QImage(source), markColours);
}

QImage IQConvertEngine::process(QImage &&taken, QVector<QRgb> *markColours)
{
    if (markColours)
        markColours->clear();
    QImage source = std::move(taken);
    if (source.isNull())
        return QImage();

    const Geometry g = geometryFor(source.width(), source.height(), options);
    // An edit that would make an image beyond the pixel limit is refused.
    if (!withinPixelLimit(g.target))
        return QImage();
    const bool reorient = g.angle != 0 || g.flipHorizontal || g.flipVertical;
    const bool scale = g.target != g.oriented;

    // One smooth resampling at most; the quarter turn and the mirrors are exact moves and are
    // done on whichever of the two sizes is smaller.
    QImage result = source;
    bool unchecked = false;
    if (scale && reorient
        && qint64(g.target.width()) * g.target.height()
               < qint64(g.oriented.width()) * g.oriented.height()) {
        QSize unturned = g.target;
        if (g.angle == 90 || g.angle == 270)
            unturned.transpose();
        quint32 allPixels = 0;
        result = scaleAsPremultiplied(source, unturned, &unchecked);
        result = orient(result, g.angle, g.flipHorizontal, g.flipVertical, &allPixels);
        if (unchecked && (allPixels & alphaBits) != alphaBits) {
            result = source.scaled(unturned, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            result = orient(result, g.angle, g.flipHorizontal, g.flipVertical);
        }
    } else {
        if (reorient)
            result = orient(result, g.angle, g.flipHorizontal, g.flipVertical);
        if (scale) {
            const QImage unscaled = result;
            result = scaleAsPremultiplied(unscaled, g.target, &unchecked);
            if (unchecked && !allOpaque(result))
                result = unscaled.scaled(g.target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    // When the caller handed its image over, the result is now its only holder and the steps
    // below change it in place rather than a copy.
    source = QImage();
    if (result.isNull())
        return result;

    const bool border = options->borderEnabled && options->borderWidth > 0;
    const bool text = options->textEnabled && !options->text.trimmed().isEmpty();
    const bool stamp = options->stampEnabled && !options->stampImage.isNull();
    if (border || text || stamp) {
        if (!paintableFormat(result.format()))
            result = result.convertToFormat(result.hasAlphaChannel()
                                                ? QImage::Format_ARGB32_Premultiplied
                                                : QImage::Format_RGB32);
        // The edits are measured in pixels; a device pixel ratio (Qt's reader sets one for
        // names ending in "@2x") would scale everything the painter draws.
        const qreal pixelRatio = result.devicePixelRatio();
        result.setDevicePixelRatio(1);
        QPainter painter(&result);
        if (border)
            drawBorder(painter, result, markColours);
        if (text)
            drawText(painter, result, markColours);
        if (stamp)
            drawImageStamp(painter, result, markColours);
        painter.end();
        result.setDevicePixelRatio(pixelRatio);
    }
    // The photo's EXIF thumbnail now shows another picture (sideways, stretched, or without the
    // marks).
    if (reorient || !sameShape(g.oriented, g.target) || border || text || stamp)
        ImageMetadata::leaveOutThumbnail(result);
    // And the size it states is the picture's own, whether the edits or the file's own turn
    // made it another.
    ImageMetadata::setPixelSize(result);

    if (options->resizeEnabled && options->dpi > 0) {
        const int dotsPerMeter = int(float(options->dpi) / 0.0254f);
        if (result.dotsPerMeterX() != dotsPerMeter)
            result.setDotsPerMeterX(dotsPerMeter);
        if (result.dotsPerMeterY() != dotsPerMeter)
            result.setDotsPerMeterY(dotsPerMeter);
        // The photo's EXIF block says the same, for readers that believe it first.
        ImageMetadata::setResolution(result, options->dpi);
    }
    return result;
}

void IQConvertEngine::drawBorder(QPainter &painter, const QImage &image,
                                 QVector<QRgb> *markColours)
{
    const int b = options->borderWidth;
    const int w = image.width();
    const int h = image.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor colour = inColourSpaceOf(image, options->borderColor);
    const QBrush brush(colour);
    QVector<QRect> strips;
    if (2 * qint64(b) >= w || 2 * qint64(b) >= h) {
        // Nothing of the image is left inside a border this wide.
        strips = {QRect(0, 0, w, h)};
    } else {
        // Four strips that do not overlap, so a translucent colour is blended once everywhere.
        strips = {QRect(0, 0, w, b), QRect(0, h - b, w, b), QRect(0, b, b, h - 2 * b),
                  QRect(w - b, b, b, h - 2 * b)};
    }
    // An opaque border is its colour alone; a translucent one shows the photo through it.
    const bool opaque = colour.alpha() == 255;
    const MarkAreas areas(markColours && !opaque ? &image : nullptr, strips);
    for (const QRect &strip : strips)
        painter.fillRect(strip, brush);
    painter.restore();
    if (markColours) {
        noteSolidColour(colour, markColours);
        areas.noteChangedColours(image, kBorderColours, markColours);
    }
}

void IQConvertEngine::drawText(QPainter &painter, const QImage &image, QVector<QRgb> *markColours)
{
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    QFont font = options->textFont;
    if (options->textStyle == TextBold)
        font.setWeight(QFont::Bold);
    else if (options->textStyle == TextItalic)
        font.setItalic(true);

    const QRect area(0, 0, image.width(), image.height());
    if (options->textSizeMode == 1) {
        // A size of 0 or less is no size: the font keeps its own.
        if (options->textSize > 0)
            font.setPixelSize(options->textSize);
        painter.setFont(font);
    } else {
        painter.setFont(font);
        fitTextSize(painter, area, int(image.width() * options->textSizeRatio), options->text,
                    font);
    }
    const QColor colour = inColourSpaceOf(image, options->textColor);
    painter.setPen(colour);

    const QSize size = painter.fontMetrics().boundingRect(area, textFlags, options->text).size();
    const QRect rect = watermarkRect(image.size(), size, options->textPosition, options->textX,
                                     options->textY);
    rotateAbout(painter, rect, options->textAngle);
    // Glyphs may reach a little past the text's box (slanted letters, accents).
    const int margin = painter.fontMetrics().height() / 2 + 2;
    const MarkAreas areas(markColours ? &image : nullptr, {markArea(painter, image, rect, margin)});
    painter.drawText(rect, Qt::TextWordWrap, options->text);
    painter.resetTransform();
    painter.restore();
    if (markColours) {
        noteSolidColour(colour, markColours);
        // The edges of the letters, where their colour blends into the photo.
        areas.noteChangedColours(image, kTextColours, markColours);
    }
}

void IQConvertEngine::fitTextSize(QPainter &painter, const QRect &rect, int targetWidth,
                                  const QString &text, QFont &font)
{
    painter.setFont(font);
    int width = painter.fontMetrics().boundingRect(rect, textFlags, text).width();
    for (int step = 0; step < 100 && width < targetWidth; ++step) {
        // A font sized in points reports -1, so its first step gives 3 pixels.
        font.setPixelSize(font.pixelSize() + 4);
        painter.setFont(font);
        width = painter.fontMetrics().boundingRect(rect, textFlags, text).width();
    }
}

void IQConvertEngine::drawImageStamp(QPainter &painter, const QImage &image,
                                     QVector<QRgb> *markColours)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    if (!stampCache) {
        // Prepared once; later images of the same engine reuse it.
        stampCache = std::make_shared<const PreparedStamp>(preparedStamp(options));
    }

    const QImage stamp = stampCache->in(image.colorSpace());
    if (!stamp.isNull()) {
        const QRect rect = watermarkRect(image.size(), stamp.size(), options->stampPosition,
                                         options->stampX, options->stampY);
        rotateAbout(painter, rect, options->stampAngle);
        const MarkAreas areas(markColours ? &image : nullptr, {markArea(painter, image, rect, 1)});
        painter.drawImage(rect.topLeft(), stamp);
        painter.resetTransform();
        if (markColours)
            areas.noteChangedColours(image, kStampColours, markColours);
    }
    painter.restore();
}

QImage IQConvertEngine::preparedStamp(const BatchOptions *options)
{
    const QImage &source = options->stampImage;
    const float sw = float(qint64(source.width()) * options->stampScale) / 100;
    const float sh = float(qint64(source.height()) * options->stampScale) / 100;
    // A side beyond any image that could be allocated is left undrawn like an empty one.
    const float largest = float(std::numeric_limits<int>::max());
    if (!(sw >= 1 && sh >= 1 && sw < largest && sh < largest))
        return QImage();
    // Converted into new pixels, never in place: Qt scales through a painter, which stays with
    // the scaled image and would later paint its old pixel format into the converted one
    // (wrong colours, or, from 16 bits a channel, writes past the end).
    QImage scaled = source.scaled(int(sw), int(sh), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage prepared = scaled.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    scaled = QImage();
    if (prepared.isNull())
        return QImage();
    // Drawn pixel for pixel, whatever pixel ratio the file name gave the watermark image.
    prepared.setDevicePixelRatio(1);
    prepared.detach();
    if (prepared.isNull())
        return QImage();
    const int opacity = qBound(0, options->stampOpacity, 255);
    if (opacity < 255) {
        QPainter fader(&prepared);
        fader.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        fader.fillRect(prepared.rect(), QColor(0, 0, 0, opacity));
    }
    return prepared;
}

void IQConvertEngine::setPreparedStamp(std::shared_ptr<const PreparedStamp> stamp)
{
    stampCache = std::move(stamp);
}

QSize resizeTarget(int width, int height, const BatchOptions *options)
{
    if (!options->resizeEnabled)
        return QSize(width, height);

    int tw = width;
    int th = height;
    switch (options->resizeMode) {
    case ResizeByWidth:
        if (options->width > 0)
            fitSize(tw, th, options->width, unlimitedSide);
        break;
    case ResizeByHeight:
        if (options->height > 0)
            fitSize(tw, th, unlimitedSide, options->height);
        break;
    case ResizeByPercent:
        if (options->percent > 0) {
            const double p = options->percent / 100.0;
            tw = clampedSide(width * p);
            th = clampedSide(height * p);
        }
        break;
    case ResizeFree:
        if (options->width > 0 && options->height > 0) {
            tw = options->width;
            th = options->height;
        }
        break;
    default:
        break;
    }
    // A side that rounds down to nothing would leave no image at all.
    if (width > 0)
        tw = std::max(1, tw);
    if (height > 0)
        th = std::max(1, th);
    return QSize(tw, th);
}

double rotateAngle(const BatchOptions *options)
{
    switch (options->rotateMode) {
    case RotateLeft:
        return 270;
    case RotateRight:
        return 90;
    case Rotate180:
        return 180;
    default:
        return 0;
    }
}

QSize outputSize(int width, int height, const BatchOptions *options)
{
    return geometryFor(width, height, options).target;
}

QRect watermarkRect(const QSize &imageSize, const QSize &markSize, int position, int x, int y)
{
    const int w = imageSize.width();
    const int h = imageSize.height();
    const int rw = markSize.width();
    const int rh = markSize.height();
    int left = 0;
    int top = 0;
    switch (position) {
    case PositionBottomLeft:
        top = h - rh;
        break;
    case PositionCenter:
        left = (w - rw) / 2;
        top = (h - rh) / 2;
        break;
    case PositionTopRight:
        left = w - rw;
        break;
    case PositionBottomRight:
        left = w - rw;
        top = h - rh;
        break;
    case PositionTopCenter:
        left = (w - rw) / 2;
        break;
    case PositionBottomCenter:
        left = (w - rw) / 2;
        top = h - rh;
        break;
    case PositionCustom:
        left = x;
        top = y;
        break;
    default:
        break;
    }
    return QRect(left, top, rw, rh);
}
