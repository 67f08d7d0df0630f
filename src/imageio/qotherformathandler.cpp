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
    : QRelayingHandler(format)
{
}

QOtherFormatHandler::~QOtherFormatHandler() = default;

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
