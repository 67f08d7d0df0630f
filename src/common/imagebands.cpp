/*
 * Carries an image's metadata onto another image, so that a converted or turned copy keeps the
 * resolution, offset, pixel ratio, colour space and text of its source.
 */
#include "common/imagebands.h"

#include <QColorSpace>

void copyImageMetadata(QImage &to, const QImage &from, bool swapAxes)
{
    // A quarter turn makes the source's vertical resolution the copy's horizontal one, and the
    // other way round.
    to.setDotsPerMeterX(swapAxes ? from.dotsPerMeterY() : from.dotsPerMeterX());
    to.setDotsPerMeterY(swapAxes ? from.dotsPerMeterX() : from.dotsPerMeterY());
    to.setOffset(from.offset());
    to.setDevicePixelRatio(from.devicePixelRatio());
    to.setColorSpace(from.colorSpace());
    const QStringList keys = from.textKeys();
    for (const QString &key : keys)
        to.setText(key, from.text(key));
}
