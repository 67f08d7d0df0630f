#include "imageio/qscreenedjpeghandler.h"

#include "common/imagemetadata.h"
#include "imageio/jpegscanlimit.h"

#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QRect>
#include <QSize>
#include <QVariant>

QScreenedJpegHandler::QScreenedJpegHandler() = default;

QScreenedJpegHandler::~QScreenedJpegHandler() = default;

QImageReader &QScreenedJpegHandler::inner() const
{
    // Qt's JPEG reader on the same device; the outer reader turns the image by the
    // transformation this one reports, so the inner one never does.
    if (!reader) {
        // Where the JPEG content starts, before Qt's reader takes in any of it.
        start = device() ? device()->pos() : 0;
        reader = std::make_unique<QImageReader>(device(), QByteArrayLiteral("jpeg"));
        reader->setAutoDetectImageFormat(false);
        reader->setAutoTransform(false);
    }
    return *reader;
}

bool QScreenedJpegHandler::canRead() const
{
    if (screen == Screen::Refused || !JpegScanLimit::isJpeg(device()))
        return false;
    setFormat("jpeg");
    return true;
}

bool QScreenedJpegHandler::read(QImage *image)
{
    QImageReader &r = inner();
    if (screen == Screen::NotYet) {
        // The screen reads the content from its start; Qt's reader goes on from where it was.
        QIODevice *d = device();
        const qint64 at = d->pos();
        screen = d->seek(start) && JpegScanLimit::allows(d, &stated) ? Screen::Allowed
                                                                     : Screen::Refused;
        d->seek(at);
    }
    if (screen == Screen::Refused || !r.read(image))
        return false;
    // Qt's reader gives the resolution the JFIF segment states; a photo without one (most
    // cameras write none) would keep the screen's.
    const QSize resolution = stated.isValid() ? stated : ImageMetadata::resolutionStatedToQt(*image);
    ImageMetadata::setStatedResolution(*image, resolution.width(), resolution.height());
    return true;
}

QVariant QScreenedJpegHandler::option(ImageOption option) const
{
    QImageReader &r = inner();
    switch (option) {
    case Size:
        return r.size();
    case ImageFormat:
        return int(r.imageFormat());
    case ImageTransformation:
        return int(r.transformation());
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

void QScreenedJpegHandler::setOption(ImageOption option, const QVariant &value)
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
    default:
        break;
    }
}

bool QScreenedJpegHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == ImageFormat || option == ImageTransformation
           || option == ScaledSize || option == ClipRect || option == ScaledClipRect
           || option == Quality || option == Description;
}
