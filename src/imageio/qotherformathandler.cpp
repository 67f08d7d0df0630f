#include "imageio/qotherformathandler.h"

#include "common/imagelimits.h"
#include "common/imagemetadata.h"

#include <QColor>
#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QRect>
#include <QSize>
#include <QVariant>

QOtherFormatHandler::QOtherFormatHandler(const QByteArray &format)
    : qtFormat(format)
{
}

QOtherFormatHandler::~QOtherFormatHandler() = default;

QImageReader &QOtherFormatHandler::inner() const
{
    // Qt's reader on the same device; the outer reader turns the image by the transformation
    // this one reports, so the inner one never does.
    if (!reader) {
        reader = std::make_unique<QImageReader>(device(), qtFormat);
        reader->setAutoDetectImageFormat(false);
        reader->setAutoTransform(false);
    }
    return *reader;
}

bool QOtherFormatHandler::canRead() const
{
    if (!device() || !inner().canRead())
        return false;
    setFormat(qtFormat);
    return true;
}

namespace {

// Dots per metre no file could state (ImageMetadata::isSoundResolution).
constexpr int NoneStated = 1;

// The identity of the image's data, which stays with it while it is written to, and changes
// when the image is given other data.
qint64 dataSerial(const QImage &image)
{
    return image.cacheKey() >> 32;
}

} // namespace

bool QOtherFormatHandler::read(QImage *image)
{
    if (!device())
        return false;
    QImageReader &r = inner();
    // Qt's BMP and TIFF readers read into the image they are given when it has the size and
    // format they read, and give it a resolution only where the file states one. Given one of
    // a resolution no file states, they tell whether the file states one, also when it states
    // exactly Qt's default; the image is of the size they would allocate anyway.
    bool preset = false;
    qint64 given = 0;
    if (qtFormat == "bmp" || qtFormat == "tiff") {
        const QSize size = r.size();
        const QImage::Format format = r.imageFormat();
        if (!size.isEmpty() && format != QImage::Format_Invalid && withinPixelLimit(size)) {
            *image = QImage(size, format);
            if (!image->isNull()) {
                image->setDotsPerMeterX(NoneStated);
                image->setDotsPerMeterY(NoneStated);
                preset = true;
                given = dataSerial(*image);
            }
        }
    }
    if (!r.read(image))
        return false;
    // Where they read into another image (or scaled it), or the format's reader never states
    // one, the resolution is told from Qt's default.
    const QSize stated = preset && dataSerial(*image) == given
                                 ? QSize(image->dotsPerMeterX(), image->dotsPerMeterY())
                                 : ImageMetadata::resolutionStatedToQt(*image);
    ImageMetadata::setStatedResolution(*image, stated.width(), stated.height());
    return true;
}

QVariant QOtherFormatHandler::option(ImageOption option) const
{
    QImageReader &r = inner();
    switch (option) {
    case Size:
        return r.size();
    case ImageFormat:
        return int(r.imageFormat());
    case ImageTransformation:
        return int(r.transformation());
    case Animation:
        return r.supportsAnimation();
    case BackgroundColor:
        return r.backgroundColor();
    case ScaledSize:
        return r.scaledSize();
    case ClipRect:
        return r.clipRect();
    case ScaledClipRect:
        return r.scaledClipRect();
    case Quality:
        return r.quality();
    case Description: {
        QString text;
        for (const QString &key : r.textKeys())
            text += key + QStringLiteral(": ") + r.text(key).simplified() + QStringLiteral("\n\n");
        return text;
    }
    default:
        return QVariant();
    }
}

void QOtherFormatHandler::setOption(ImageOption option, const QVariant &value)
{
    QImageReader &r = inner();
    switch (option) {
    case ScaledSize:
        r.setScaledSize(value.toSize());
        break;
    case ClipRect:
        r.setClipRect(value.toRect());
        break;
    case ScaledClipRect:
        r.setScaledClipRect(value.toRect());
        break;
    case Quality:
        r.setQuality(value.toInt());
        break;
    case BackgroundColor:
        r.setBackgroundColor(value.value<QColor>());
        break;
    default:
        break;
    }
}

bool QOtherFormatHandler::supportsOption(ImageOption option) const
{
    switch (option) {
    // Qt's reader does these itself where the format's handler does not.
    case ScaledSize:
    case ClipRect:
    case ScaledClipRect:
    case Quality:
        return true;
    case Size:
    case ImageFormat:
    case ImageTransformation:
    case TransformedByDefault:
    case Animation:
    case BackgroundColor:
    case Description:
        return inner().supportsOption(option);
    default:
        return false;
    }
}

int QOtherFormatHandler::imageCount() const
{
    return inner().imageCount();
}

int QOtherFormatHandler::loopCount() const
{
    return inner().loopCount();
}

int QOtherFormatHandler::nextImageDelay() const
{
    return inner().nextImageDelay();
}

int QOtherFormatHandler::currentImageNumber() const
{
    return inner().currentImageNumber();
}

QRect QOtherFormatHandler::currentImageRect() const
{
    return inner().currentImageRect();
}

bool QOtherFormatHandler::jumpToNextImage()
{
    return inner().jumpToNextImage();
}

bool QOtherFormatHandler::jumpToImage(int imageNumber)
{
    return inner().jumpToImage(imageNumber);
}
