#include "convert/iqconvertengine.h"

#include "common/fileutils.h"
#include "convert/batchoptions.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <climits>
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

// Quarter turns and mirrors move pixels without resampling.
QImage orient(const QImage &image, int angle, bool flipHorizontal, bool flipVertical)
{
    QImage result = image;
    if (angle != 0)
        result = result.transformed(QTransform().rotate(angle), Qt::FastTransformation);
    if (flipHorizontal || flipVertical)
        result = result.mirrored(flipHorizontal, flipVertical);
    return result;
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

} // namespace

IQConvertEngine::IQConvertEngine(BatchOptions *options)
    : options(options)
{
}

IQConvertEngine::~IQConvertEngine() = default;

QImage IQConvertEngine::process(const QImage &source)
{
    if (source.isNull())
        return QImage();

    const Geometry g = geometryFor(source.width(), source.height(), options);
    const bool reorient = g.angle != 0 || g.flipHorizontal || g.flipVertical;
    const bool scale = g.target != g.oriented;

    // One smooth resampling at most; the quarter turn and the mirrors are exact and are done on
    // whichever of the two sizes is smaller.
    QImage result = source;
    if (scale && reorient
        && qint64(g.target.width()) * g.target.height()
               < qint64(g.oriented.width()) * g.oriented.height()) {
        QSize unturned = g.target;
        if (g.angle == 90 || g.angle == 270)
            unturned.transpose();
        result = result.scaled(unturned, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        result = orient(result, g.angle, g.flipHorizontal, g.flipVertical);
    } else {
        if (reorient)
            result = orient(result, g.angle, g.flipHorizontal, g.flipVertical);
        if (scale)
            result = result.scaled(g.target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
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
        QPainter painter(&result);
        if (border)
            drawBorder(painter, result);
        if (text)
            drawText(painter, result);
        if (stamp)
            drawImageStamp(painter, result);
        painter.end();
    }

    if (options->resizeEnabled && options->dpi > 0) {
        const int dotsPerMeter = int(float(options->dpi) / 0.0254f);
        if (result.dotsPerMeterX() != dotsPerMeter)
            result.setDotsPerMeterX(dotsPerMeter);
        if (result.dotsPerMeterY() != dotsPerMeter)
            result.setDotsPerMeterY(dotsPerMeter);
    }
    return result;
}

void IQConvertEngine::drawBorder(QPainter &painter, const QImage &image)
{
    const int b = options->borderWidth;
    const int w = image.width();
    const int h = image.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QBrush brush(options->borderColor);
    if (2 * qint64(b) >= w || 2 * qint64(b) >= h) {
        // Nothing of the image is left inside a border this wide.
        painter.fillRect(QRect(0, 0, w, h), brush);
    } else {
        // Four strips that do not overlap, so a translucent colour is blended once everywhere.
        painter.fillRect(QRect(0, 0, w, b), brush);
        painter.fillRect(QRect(0, h - b, w, b), brush);
        painter.fillRect(QRect(0, b, b, h - 2 * b), brush);
        painter.fillRect(QRect(w - b, b, b, h - 2 * b), brush);
    }
    painter.restore();
}

void IQConvertEngine::drawText(QPainter &painter, const QImage &image)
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
    painter.setPen(options->textColor);

    const QSize size = painter.fontMetrics().boundingRect(area, textFlags, options->text).size();
    const QRect rect = watermarkRect(image.size(), size, options->textPosition, options->textX,
                                     options->textY);
    rotateAbout(painter, rect, options->textAngle);
    painter.drawText(rect, Qt::TextWordWrap, options->text);
    painter.resetTransform();
    painter.restore();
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

void IQConvertEngine::drawImageStamp(QPainter &painter, const QImage &image)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    if (!stampCache) {
        // Scaled and faded once; later images of the same engine reuse it.
        const QImage &source = options->stampImage;
        const int sw = int(float(source.width() * options->stampScale) / 100);
        const int sh = int(float(source.height() * options->stampScale) / 100);
        QImage prepared;
        if (sw > 0 && sh > 0) {
            const QImage scaled = source.scaled(sw, sh, Qt::IgnoreAspectRatio,
                                                Qt::FastTransformation);
            prepared = QImage(scaled.size(), QImage::Format_ARGB32_Premultiplied);
            prepared.fill(Qt::transparent);
            QPainter stampPainter(&prepared);
            stampPainter.setCompositionMode(QPainter::CompositionMode_Source);
            stampPainter.drawImage(0, 0, scaled);
            stampPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            stampPainter.fillRect(prepared.rect(),
                                  QColor(0, 0, 0, qBound(0, options->stampOpacity, 255)));
        }
        stampCache = std::make_unique<QImage>(prepared);
    }

    if (!stampCache->isNull()) {
        const QRect rect = watermarkRect(image.size(), stampCache->size(), options->stampPosition,
                                         options->stampX, options->stampY);
        rotateAbout(painter, rect, options->stampAngle);
        painter.drawImage(rect.topLeft(), *stampCache);
        painter.resetTransform();
    }
    painter.restore();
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
