#include "convert/iqsavingheler.h"

#include "common/screencolour.h"

#include <QPainter>

QImage IQSavingHeler::letterbox(int width, int height, const QImage &image)
{
    QImage canvas(width, height, QImage::Format_RGBA8888);
    if (canvas.isNull())
        return canvas;
    canvas.fill(QColor(0, 0, 0, 255));
    if (image.isNull())
        return canvas;

    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Integer division truncates toward zero: an image larger than the canvas starts at 0 when
    // it is only one pixel larger, and is cut equally on both sides otherwise.
    // Placed by its pixel size: a device pixel ratio on the image (Qt's reader sets one for
    // names ending in "@2x") must not shrink it.
    painter.drawImage(QRect(QPoint((width - image.width()) / 2, (height - image.height()) / 2),
                            image.size()),
                      image);
    painter.end();
    return canvas;
}

QImage IQSavingHeler::inSrgb(const QImage &image)
{
    return ScreenColour::inSrgb(image);
}
