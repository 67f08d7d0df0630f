/*
 * Keeps a QImage, a pixmap source built from it with any committed rotation, and the displayed
 * pixmap rendered from that source at the current scale. A single pixmap item in an IQImageScene
 * on the given view shows the displayed pixmap. Zooming renders the source again with smooth
 * scaling and moves the scroll bars so that the viewport centre stays on the same image point.
 * Rotation can be previewed or committed, crop replaces the image with part of the displayed
 * pixmap, and updatePixels writes new bytes into the image and rebuilds source and display. Scroll
 * changes from the scene are re-emitted together with the controller.
 */
#include "view/iqimagedisplaycontroller.h"

#include "common/imagelimits.h"
#include "view/iqimagescene.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QScrollBar>
#include <QTransform>

#include <cmath>
#include <cstring>

namespace {

// Rejects NaN, infinities, zero and negative factors, so no scale can reach zero or flip sign.
bool validFactor(double factor)
{
    return std::isfinite(factor) && factor > 0.0;
}

// Returns 0 for any format that updatePixels cannot copy.
int bytesPerPixelOf(const QImage &image)
{
    if (image.format() == QImage::Format_RGB888)
        return 3;
    if (image.depth() == 32)
        return 4;
    return 0;
}

} // namespace

IQImageDisplayController::IQImageDisplayController(QGraphicsView *view, QObject *parent)
    : QObject(parent)
    , view(view)
    , scene(nullptr)
    , scale(1.0)
    , maxZoomToRect(2.0)
    , rotation(0.0)
    , item(nullptr)
{
    // The scene is owned by this controller and deleted in the destructor, after its signals are
    // disconnected.
    scene = new IQImageScene(nullptr, view, this);
    scene->clear();
    // The one item of the scene; every change of picture only swaps its pixmap.
    item = scene->addPixmap(displayed);
    // Placed below any other items the scene may hold.
    item->setZValue(-1.0);
    connect(scene, &IQImageScene::scrollValueChanged, this,
            &IQImageDisplayController::onSceneScrollValueChanged);
}

IQImageDisplayController::~IQImageDisplayController()
{
    disconnect(scene, nullptr, this, nullptr);
    delete scene;
}

void IQImageDisplayController::onSceneScrollValueChanged(IQImageScene *, int x, int y)
{
    emit controllerScrollValueChanged(this, x, y);
}

// The scene rect follows the pixmap, so the view's scroll range always matches the rendered size.
void IQImageDisplayController::showPixmap(const QPixmap &pixmap)
{
    displayed = pixmap;
    item->setPixmap(displayed);
    scene->setSceneRect(QRectF(displayed.rect()));
}

// A null image leaves a null source and an empty display, and both rotation and scale return to
// their defaults.
void IQImageDisplayController::setImage(const QImage &newImage)
{
    image = newImage;
    source = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    showPixmap(source);
    rotation = 0.0;
    scale = 1.0;
}

// Returns false and shows nothing new when the factor is invalid or the result is too large.
// Example: a 1000x500 source at 0.25 becomes 250x125. A tiny scale still gives at least 1x1.
bool IQImageDisplayController::render(double newScale)
{
    if (source.isNull() || !validFactor(newScale))
        return false;
    const double w = std::round(source.width() * newScale);
    const double h = std::round(source.height() * newScale);
    if (!(w <= double(MaxImagePixels) && h <= double(MaxImagePixels)))
        return false;
    const QSize target(qMax(1, int(w)), qMax(1, int(h)));
    if (!withinPixelLimit(target))
        return false;
    showPixmap(source.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return true;
}

// The new scale is passed to the scroll bars as the factor, and they are left untouched when
// rendering fails.
void IQImageDisplayController::setScale(double newScale)
{
    if (!hasImage() || !render(newScale))
        return;
    scale = newScale;
    if (view) {
        adjustScrollBar(view->horizontalScrollBar(), newScale);
        adjustScrollBar(view->verticalScrollBar(), newScale);
    }
}

// Scale and scroll bars change only after rendering succeeds.
void IQImageDisplayController::zoomBy(double factor)
{
    if (!hasImage() || !validFactor(factor))
        return;
    const double newScale = scale * factor;
    if (!render(newScale))
        return;
    scale = newScale;
    if (view) {
        adjustScrollBar(view->horizontalScrollBar(), factor);
        adjustScrollBar(view->verticalScrollBar(), factor);
    }
}

void IQImageDisplayController::adjustScrollBar(QScrollBar *scrollBar, double factor)
{
    if (!scrollBar || !validFactor(factor))
        return;
    // Keeps the viewport centre on the same content point. Example: value 100, page 200, factor 2:
    // the centre was at 200, moves to 400, and the new value is 300. The result is clamped into
    // the int range before conversion.
    const double value = factor * scrollBar->value() + (factor - 1.0) * scrollBar->pageStep() / 2.0;
    scrollBar->setValue(int(qBound(double(INT_MIN), value, double(INT_MAX))));
}

// The rect is taken in displayed-pixmap coordinates at the current scale.
void IQImageDisplayController::zoomToRect(const QRectF &rect)
{
    if (!hasImage() || !view)
        return;
    const QRectF r = rect.normalized();
    const double rw = r.right() - r.left();
    const double rh = r.bottom() - r.top();
    if (!(rw > 0.0) || !(rh > 0.0) || !std::isfinite(rw) || !std::isfinite(rh))
        return;
    const QWidget *viewport = view->viewport();
    // Fits the rect by width, then by height if it would be too tall. Example: an 800x600 viewport
    // and a 200x100 rect give 4, since 400 fits in 600.
    double factor = viewport->width() / rw;
    if (rh * factor > viewport->height())
        factor = viewport->height() / rh;
    // Zoom is capped here, so the example above zooms only by 2.0.
    factor = qMin(factor, maxZoomToRect);
    if (!validFactor(factor))
        return;
    const double before = scale;
    zoomBy(factor);
    // An unchanged scale after a non-unit factor means rendering failed, so the view is not
    // scrolled.
    if (scale == before && factor != 1.0)
        return;
    view->horizontalScrollBar()->setValue(int(r.left() * factor));
    view->verticalScrollBar()->setValue(int(r.top() * factor));
}

void IQImageDisplayController::fitToWindow()
{
    if (!hasImage() || !view)
        return;
    // Starts from a 1:1 rendering so that the fit factor below is measured against the full source
    // size.
    scale = 1.0;
    zoomBy(1.0);
    if (displayed.isNull())
        return;
    const QWidget *viewport = view->viewport();
    // Example: a 2000x1000 image in an 800x600 viewport gives 0.4, and its height of 400 fits.
    double factor = double(viewport->width()) / displayed.width();
    if (displayed.height() * factor > viewport->height())
        factor = double(viewport->height()) / displayed.height();
    zoomBy(factor);
}

void IQImageDisplayController::setScrollPosition(int x, int y)
{
    if (!view)
        return;
    view->verticalScrollBar()->setValue(y);
    view->horizontalScrollBar()->setValue(x);
}

// Built from the image each time, so committed turns never accumulate resampling losses.
QPixmap IQImageDisplayController::rotatedSource() const
{
    const QPixmap full = QPixmap::fromImage(image);
    if (rotation == 0.0)
        return full;
    return full.transformed(QTransform().rotate(rotation), Qt::FastTransformation);
}

void IQImageDisplayController::rotate(double angle, bool preview)
{
    if (!hasImage() || !std::isfinite(angle))
        return;
    // Only one wrap is applied, and only above 360: 300 plus 90 gives 30, while negative totals
    // stay negative.
    double total = rotation + angle;
    if (total > 360.0)
        total -= 360.0;
    // The preview uses the image at the current scale, so a large image is turned at the size
    // shown.
    const double w = std::round(image.width() * scale);
    const double h = std::round(image.height() * scale);
    const QSize target(qMax(1, int(w)), qMax(1, int(h)));
    // A turned picture needs at most twice the pixels of its bounding square side.
    const qint64 side = qMax(target.width(), target.height());
    if (!withinPixelLimit(side * 2, side * 2))
        return;
    // A committed turn is made of the whole image, whatever the scale shown.
    if (!preview) {
        const QRect turned = QTransform().rotate(total).mapRect(image.rect());
        if (!withinPixelLimit(turned.width(), turned.height()))
            return;
    }
    const QPixmap scaled = QPixmap::fromImage(image).scaled(target, Qt::KeepAspectRatio,
                                                            Qt::SmoothTransformation);
    // A preview stops after showing; rotation and source keep their committed values.
    showPixmap(scaled.transformed(QTransform().rotate(total), Qt::FastTransformation));
    if (preview)
        return;
    rotation = total;
    // The source becomes the full-resolution turned image, and the current scale is kept without
    // rendering it again.
    source = rotatedSource();
}

void IQImageDisplayController::crop(const QRect &rect)
{
    if (!hasImage() || displayed.isNull())
        return;
    // The rect is clipped to the displayed pixmap. A rect lying wholly outside it does nothing.
    const QRect r = rect.normalized() & displayed.rect();
    if (r.isEmpty())
        return;
    // The crop takes the displayed pixels, already scaled and turned, as the new image, so
    // setImage resets scale to 1 and rotation to 0.
    setImage(displayed.copy(r).toImage());
}

void IQImageDisplayController::refreshFromImage()
{
    source = rotatedSource();
    showPixmap(source);
    // A factor of 1 renders at the current scale and leaves the scroll bars where they are.
    zoomBy(1.0);
    updateView();
}

bool IQImageDisplayController::updatePixels(const QImage &pixels)
{
    // The new pixels must match the image size exactly. Other formats are refused by the step
    // check below.
    if (!hasImage() || pixels.size() != image.size())
        return false;
    const int sourceStep = bytesPerPixelOf(pixels);
    if (sourceStep == 0)
        return false;
    return updatePixels(pixels.constBits(), pixels.sizeInBytes(), pixels.size(), sourceStep,
                        pixels.bytesPerLine());
}

// Copies only the first three bytes of each pixel. For a 4-byte target, the fourth byte of each
// pixel keeps its value.
bool IQImageDisplayController::updatePixels(const uchar *buffer, qint64 length, const QSize &size,
                                            int bytesPerPixel, int bytesPerLine)
{
    if (!hasImage() || !buffer || size != image.size())
        return false;
    if (bytesPerPixel != 3 && bytesPerPixel != 4)
        return false;
    const int targetStep = bytesPerPixelOf(image);
    if (targetStep == 0)
        return false;
    const qint64 width = size.width();
    const qint64 height = size.height();
    const qint64 rowBytes = width * bytesPerPixel;
    // Example: width 10 at 4 bytes per pixel needs 40 bytes per row. With a 48-byte stride and 5
    // rows the buffer needs 48*4+40 = 232 bytes.
    if (bytesPerLine < rowBytes || length < 0)
        return false;
    // The last row needs only its pixels, not the whole stride.
    if (length < qint64(bytesPerLine) * (height - 1) + rowBytes)
        return false;

    for (qint64 y = 0; y < height; ++y) {
        const uchar *from = buffer + y * bytesPerLine;
        uchar *to = image.scanLine(int(y));
        for (qint64 x = 0; x < width; ++x)
            std::memcpy(to + x * targetStep, from + x * bytesPerPixel, 3);
    }
    // Rebuilds source and display from the changed image at the current rotation and scale.
    refreshFromImage();
    return true;
}

void IQImageDisplayController::updateView()
{
    if (view)
        view->viewport()->update();
}
