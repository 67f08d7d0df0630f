#include "imageio/qscreenedjpeghandler.h"

#include "common/imagemetadata.h"
#include "imageio/jpegscanlimit.h"

#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QRect>
#include <QSize>
#include <QVariant>

QScreenedJpegHandler::QScreenedJpegHandler()
    : QRelayingHandler(QByteArrayLiteral("jpeg"))
{
}

QScreenedJpegHandler::~QScreenedJpegHandler() = default;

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
        screen = d->seek(innerStart()) && JpegScanLimit::allows(d, &stated) ? Screen::Allowed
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

bool QScreenedJpegHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == ImageFormat || option == ImageTransformation
           || option == ScaledSize || option == ClipRect || option == ScaledClipRect
           || option == Quality || option == Description;
}
