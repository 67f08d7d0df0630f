/*
 * Shows one still picture or animation in a QGraphicsView. The picture is a single pixmap item
 * centred in a large scene; the item carries the scale and scrolling moves the view over it. The
 * scale is clamped to a range built from the fit-to-window scale. Fit modes, lock modes and the
 * zoom origin choose the scale and position after each new picture, resize or zoom. Animations
 * advance on a single-shot timer, and frames the source prepares off the GUI thread are polled by
 * a second timer before they are shown. The view owns the shown pixmap and the movie, hands large
 * outgoing pixel buffers to ImageReleaser, and reports scale, position, frames and scaling
 * requests through signals.
 */
#include "view/imageviewerv2.h"

#include "view/viewlogging.h"

#include "common/screencolour.h"
#include "imageio/imagereleaser.h"
#include "imageio/qmovieproxy.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QEasingCurve>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimeLine>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <utility>

namespace {

const qreal sceneSize = 200000.0;
// The item is centred on sceneCenter, half of sceneSize, so a new picture starts in the middle of
// the initial scene.
const qreal sceneCenter = 100000.0;
// The farthest the scene reaches from its centre when a zoomed picture outgrows it; the scroll
// bars count in ints.
const qreal sceneReachLimit = 500000000.0;
const QColor backgroundColor(0x22, 0x22, 0x22);
// A source that asks for no delay between frames would otherwise keep the GUI thread busy.
const int minimumFrameDelay = 10;
// How often the view looks whether a frame that the source gets ready off the GUI thread is
// there.
const int frameWaitInterval = 10;

// Rejects zero, negative, infinite and NaN scales; the fit scale and setScale depend on this
// check.
bool usableScale(float scale)
{
    return std::isfinite(scale) && scale > 0.0f;
}

// What the screen shows of a frame: the frame itself, or its pixels brought into sRGB when it
// has another colour space. The frame reported to the page keeps its own. converted: the
// conversion the source made off the GUI thread, if any.
QPixmap *screenFrame(const QPixmap &frame, const QPixmap &converted)
{
    // A conversion of a different size belongs to another frame, so it is not used.
    if (!converted.isNull() && converted.size() == frame.size())
        return new QPixmap(converted);
    const QImage image = frame.toImage();
    if (!ScreenColour::needsConversion(image))
        return new QPixmap(frame);
    QImage shown = ScreenColour::forScreen(image);
    // When the conversion fails, the frame is shown as it is.
    return shown.isNull() ? new QPixmap(frame) : new QPixmap(QPixmap::fromImage(std::move(shown)));
}

} // namespace

ImageViewerV2::ImageViewerV2(QWidget *parent)
    : QGraphicsView(parent)
    , imageScene(nullptr)
    , movie(nullptr)
    , animationTimer(nullptr)
    , frameWaitTimer(nullptr)
    , scaleTimer(nullptr)
    , expandImage(false)
    , smoothAnimatedImages(true)
    , smoothUpscaling(true)
    , dragZooming(false)
    , keepFitMode(false)
    , loopPlayback(true)
    , fullscreen(false)
    , mouseInteraction(0)
    , scrollUpdateInterval(7)
    , scrollStep(220)
    , scrollAcceleration(1.3)
    , scrollDuration(150)
    , scalingThreshold(1.0f)
    , fastDragArea(2073600)
    , zoomDragThreshold(0)
    , dragOutDistance(10)
    , zoomStep(0.1)
    , dpr(1.0)
    , minScale(0.01f)
    , maxScale(10.0f)
    , fitWindowScale(0.125f)
    , expandLimit(4.0f)
    , lockedScale(1.0f)
    , relativeViewX(0.0)
    , relativeViewY(0.0)
    , lockMode(0)
    , frameHook(nullptr)
    , frameHookContext(nullptr)
    , imageFitMode(FitWindow)
    , defaultFitMode(FitWindow)
    , zoomOrigin(1)
    , currentFilter(FilterBilinear)
    , horizontalTimeLine(nullptr)
    , verticalTimeLine(nullptr)
{
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    // A picture has no reading direction, and the scrolling below counts the horizontal scroll
    // bar from the left: in a right-to-left interface Qt would count it from the right, and
    // panning, zooming about the pointer and centring would move the image the wrong way.
    setLayoutDirection(Qt::LeftToRight);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(false);

    // dpr is read once, here. Item placement and scaling requests use this stored value, while the
    // fit and range code reads devicePixelRatioF afresh.
    dpr = devicePixelRatioF();

    // The timelines have no parent and are deleted in the destructor. Their frame values are
    // scroll bar positions.
    verticalTimeLine = new QTimeLine(1000);
    verticalTimeLine->setEasingCurve(QEasingCurve::OutSine);
    verticalTimeLine->setDuration(scrollDuration);
    verticalTimeLine->setUpdateInterval(scrollUpdateInterval);
    horizontalTimeLine = new QTimeLine(1000);
    horizontalTimeLine->setEasingCurve(QEasingCurve::OutSine);
    horizontalTimeLine->setDuration(scrollDuration);
    horizontalTimeLine->setUpdateInterval(scrollUpdateInterval);
    connect(verticalTimeLine, &QTimeLine::finished, this, &ImageViewerV2::onScrollTimelineFinished);
    connect(horizontalTimeLine, &QTimeLine::finished, this, &ImageViewerV2::onScrollTimelineFinished);

    animationTimer = new QTimer(this);
    animationTimer->setSingleShot(true);
    frameWaitTimer = new QTimer(this);
    frameWaitTimer->setInterval(frameWaitInterval);
    connect(frameWaitTimer, &QTimer::timeout, this, &ImageViewerV2::onFrameWaitTimer);
    scaleTimer = new QTimer(this);
    scaleTimer->setSingleShot(true);
    scaleTimer->setInterval(80);
    // Example: at dpr 2 the threshold is 8, and mouseMoveEvent compares the vertical drag with 8 /
    // 2 = 4 logical pixels.
    zoomDragThreshold = int(dpr * 4.0);

    pixmapItem.setTransformationMode(Qt::SmoothTransformation);
    pixmapItem.setScale(1.0);
    // The scroll bars are hidden but still in use: their values are the view position that all the
    // scrolling code sets and reads.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    imageScene = new QGraphicsScene();
    imageScene->setSceneRect(0, 0, sceneSize, sceneSize);
    imageScene->setBackgroundBrush(backgroundColor);
    // pixmapItem is a member, not a heap object, so the destructor must take it out of the scene
    // before deleting the scene.
    imageScene->addItem(&pixmapItem);
    setFrameShape(QFrame::NoFrame);
    setScene(imageScene);

    connect(horizontalTimeLine, &QTimeLine::frameChanged, this, &ImageViewerV2::scrollToX);
    connect(verticalTimeLine, &QTimeLine::frameChanged, this, &ImageViewerV2::scrollToY);
    connect(animationTimer, &QTimer::timeout, this, &ImageViewerV2::onAnimationTimer,
            Qt::UniqueConnection);
    // Each resize restarts this single-shot timer, so only the last resize in a burst ends in a
    // scaling request.
    connect(scaleTimer, &QTimer::timeout, this, &ImageViewerV2::requestScaling, Qt::DirectConnection);
    // Every scroll bar change, whether from the user, a fit or a mirrored move, is reported as
    // positionChanged with both values.
    auto reportPosition = [this]() {
        emit positionChanged(horizontalScrollBar()->value(), verticalScrollBar()->value());
    };
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, reportPosition, Qt::DirectConnection);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, reportPosition, Qt::DirectConnection);

    // readSettings ends by applying the default fit mode, so it must run after the scene and
    // timers above exist.
    readSettings();
}

ImageViewerV2::~ImageViewerV2()
{
    // Whoever owns the view may be half destroyed by now: report nothing from here on.
    blockSignals(true);
    animationTimer->stop();
    frameWaitTimer->stop();
    scaleTimer->stop();
    stopScrollAnimations();
    // Detached before deletion so that the view keeps no pointer to the scene.
    setScene(nullptr);
    // The item is a member: take it out of the scene so that the scene does not delete it.
    imageScene->removeItem(&pixmapItem);
    delete imageScene;
    imageScene = nullptr;
    // As in closeImage, the pixel buffers are taken out before the pixmaps and the movie let go of
    // them, and released last.
    QImage outgoing = ImageReleaser::pixelsOf(pixmapItem.pixmap());
    QImage outgoingOwn = pixmap ? ImageReleaser::pixelsOf(*pixmap) : QImage();
    pixmapItem.setPixmap(QPixmap());
    delete movie;
    movie = nullptr;
    pixmap.reset();
    ImageReleaser::release(std::move(outgoing));
    ImageReleaser::release(std::move(outgoingOwn));
    delete horizontalTimeLine;
    delete verticalTimeLine;
}

// ---------------------------------------------------------------------------------------------
// Queries

ImageFitMode ImageViewerV2::fitMode() const
{
    return imageFitMode;
}

QRect ImageViewerV2::imageViewportRect() const
{
    const QRectF bounds = pixmapItem.sceneBoundingRect();
    return QRect(mapFromScene(bounds.topLeft()), mapFromScene(bounds.bottomRight()));
}

float ImageViewerV2::currentScale() const
{
    return float(pixmapItem.scale());
}

QSize ImageViewerV2::sourceSize() const
{
    return pixmap ? pictureSize() : QSize(0, 0);
}

QSize ImageViewerV2::pictureSize() const
{
    return standInPicture.isEmpty() ? pixmap->size() : standInPicture;
}

bool ImageViewerV2::showsStandIn() const
{
    return hasPixmap() && !standInPicture.isEmpty();
}

void ImageViewerV2::reportOutgrownStandIn()
{
    // More device pixels than the stand-in has, along either side: the picture itself is
    // wanted. (Its sides are rounded up apart, so a narrow one may have more to spare.)
    if (placingStandIn || !showsStandIn())
        return;
    const double scale = currentScale();
    if (scale * standInPicture.width() > pixmap->width() + 0.5
        || scale * standInPicture.height() > pixmap->height() + 0.5)
        emit standInOutgrown();
}

bool ImageViewerV2::isDisplaying() const
{
    return hasPixmap();
}

bool ImageViewerV2::hasPixmap() const
{
    return pixmap && !pixmap->isNull();
}

bool ImageViewerV2::imageFits() const
{
    if (!hasPixmap())
        return true;
    const qreal r = devicePixelRatioF();
    const QSize size = pictureSize();
    // The comparison is in device pixels: a 3000 px wide picture fits a 1500 px wide viewport at
    // ratio 2.
    return size.width() <= r * viewport()->width() && size.height() <= r * viewport()->height();
}

ScalingFilter ImageViewerV2::scalingFilter() const
{
    return currentFilter;
}

QWidget *ImageViewerV2::widget()
{
    return this;
}

bool ImageViewerV2::hasAnimation() const
{
    return movie != nullptr;
}

bool ImageViewerV2::isAnimationRunning() const
{
    // A pause while a frame is being prepared still counts as running when playback is set to
    // resume after it.
    return movie && (animationTimer->isActive() || (awaitedFrame >= 0 && resumeAfterWait));
}

int ImageViewerV2::awaitedAnimationFrame() const
{
    return awaitedFrame;
}

std::shared_ptr<QPixmap> ImageViewerV2::sharedPixmap() const
{
    return pixmap;
}

void ImageViewerV2::setFrameHook(FrameHook hook, void *context)
{
    frameHook = hook;
    frameHookContext = context;
}

void ImageViewerV2::togglePlayback()
{
    if (!movie)
        return;
    if (isAnimationRunning())
        stopAnimation();
    else
        startAnimation();
}

// ---------------------------------------------------------------------------------------------
// Scale model

void ImageViewerV2::updateFitWindowScale()
{
    if (!hasPixmap())
        return;
    const QSize area = viewport()->size();
    // An empty viewport says nothing about the fit; keep the last usable value.
    if (area.isEmpty())
        return;
    const double r = devicePixelRatioF();
    const QSize size = pictureSize();
    // Example: an 800 by 600 viewport at ratio 1 and a 1600 by 900 picture give byWidth 0.5 and
    // byHeight 0.667, so the fit is 0.5. A 100 by 50 picture gives 8, which becomes 4 when
    // expanding with expandLimit 4.
    const double byWidth = r * area.width() / size.width();
    const double byHeight = r * area.height() / size.height();
    float scale = float(qMin(byWidth, byHeight));
    if (expandImage && scale > expandLimit)
        scale = expandLimit;
    // A result that is not usable, such as one from a picture with a zero side, keeps the previous
    // fit scale.
    if (usableScale(scale))
        fitWindowScale = scale;
}

void ImageViewerV2::updateScaleRange()
{
    updateFitWindowScale();
    // A picture that fits cannot be zoomed out below actual size; a larger one stops at the fit
    // scale.
    minScale = imageFits() ? 1.0f : fitWindowScale;
    // A locked scale below that floor lowers the floor, so the locked scale can still be applied
    // to the next picture.
    if (lockMode != 0 && minScale > lockedScale && usableScale(lockedScale))
        minScale = lockedScale;
    emit scaleRangeChanged(minScale, maxScale);
}

void ImageViewerV2::refreshScaleRange()
{
    if (hasPixmap())
        updateScaleRange();
}

void ImageViewerV2::setScale(float scale)
{
    // NaN is checked here because the clamps below would let it through: every comparison with NaN
    // is false.
    if (!hasPixmap() || std::isnan(scale))
        return;
    if (scale > maxScale)
        scale = maxScale;
    if (scale < minScale)
        scale = minScale;
    if (!usableScale(scale))
        return;
    pixmapItem.setScale(scale);
    // The scene is grown before listeners hear the new scale, so they can scroll to any part of
    // the enlarged picture.
    fitSceneToImage();
    pixmapItem.setTransformationMode(transformationMode());
    pixmapItem.setVisible(true);
    emit scaleChanged(scale);
    reportOutgrownStandIn();
}

void ImageViewerV2::fitSceneToImage()
{
    // The view scrolls only within the scene: a panorama zoomed in far is wider than the usual
    // scene, and its ends could not be reached. The scene grows about its centre, where the
    // picture is centred, so that every position in it keeps its scroll value; it only grows
    // while a picture is shown, so that zooming out never moves the view under the pointer.
    const QRectF bounds = pixmapItem.sceneBoundingRect();
    // Example: a picture reaching 150000 units from sceneCenter makes the scene 300000 wide, still
    // centred. The reach starts from the current half width, so the scene never shrinks here; only
    // closeImage resets it. The cap keeps scene coordinates, and so scroll values, within int
    // range.
    qreal reach = imageScene->sceneRect().width() / 2;
    reach = qMax(reach, qMax(sceneCenter - bounds.left(), bounds.right() - sceneCenter));
    reach = qMax(reach, qMax(sceneCenter - bounds.top(), bounds.bottom() - sceneCenter));
    reach = qMin(reach, sceneReachLimit);
    const QRectF rect(sceneCenter - reach, sceneCenter - reach, 2 * reach, 2 * reach);
    if (imageScene->sceneRect() != rect)
        imageScene->setSceneRect(rect);
}

Qt::TransformationMode ImageViewerV2::transformationMode() const
{
    // Uses fast drawing during a drag zoom on a large viewport; mouseReleaseEvent sets the mode
    // again once the drag ends.
    if (dragZooming)
        return Qt::FastTransformation;
    const bool upscaled = currentScale() > 1.0f;
    // Animations follow smoothAnimatedImages and smoothUpscaling; the scaling filter only affects
    // stills.
    if (movie) {
        if (!smoothAnimatedImages)
            return Qt::FastTransformation;
        if (upscaled)
            return smoothUpscaling ? Qt::SmoothTransformation : Qt::FastTransformation;
        return Qt::SmoothTransformation;
    }
    // For stills the filter decides, except that upscaling with smoothUpscaling off is always
    // fast.
    if (upscaled && !smoothUpscaling)
        return Qt::FastTransformation;
    return currentFilter == FilterBilinear ? Qt::SmoothTransformation : Qt::FastTransformation;
}

// ---------------------------------------------------------------------------------------------
// View position

QPointF ImageViewerV2::viewportCenterInScene() const
{
    return mapToScene(viewport()->rect()).boundingRect().center();
}

QPoint ImageViewerV2::viewportCenterPoint() const
{
    // The viewport's centre pixel, rounded down: for a width of 801 it is 400.
    return QPoint((viewport()->width() - 1) / 2, (viewport()->height() - 1) / 2);
}

void ImageViewerV2::centerOnPoint(const QPointF &scenePoint)
{
    // Same placement as QGraphicsView::centerOn, rounded instead of truncated so that centring
    // on the current viewport centre leaves the view where it is.
    horizontalScrollBar()->setValue(qRound(scenePoint.x() - viewport()->width() / 2.0));
    verticalScrollBar()->setValue(qRound(scenePoint.y() - viewport()->height() / 2.0));
}

QSize ImageViewerV2::scaledSize() const
{
    const QSizeF size = pixmapItem.sceneBoundingRect().size();
    return QSize(qRound(size.width()), qRound(size.height()));
}

bool ImageViewerV2::scaledImageFits() const
{
    const QSize size = scaledSize();
    return size.width() <= viewport()->width() && size.height() <= viewport()->height();
}

QSize ImageViewerV2::displayedSize() const
{
    return hasPixmap() ? scaledSize() : QSize(0, 0);
}

bool ImageViewerV2::displayedImageFits() const
{
    return hasPixmap() ? scaledImageFits() : true;
}

void ImageViewerV2::centerFittingAxes()
{
    if (!hasPixmap())
        return;
    QPointF center = viewportCenterInScene();
    const QSize size = scaledSize();
    // An axis on which the scaled picture fits is centred on the picture. Only an overflowing axis
    // keeps its scroll position.
    if (size.width() <= viewport()->width())
        center.setX(sceneCenter);
    if (size.height() <= viewport()->height())
        center.setY(sceneCenter);
    centerOnPoint(center);
}

void ImageViewerV2::closeEdgeGaps()
{
    const QRect image = imageViewportRect();
    const int x1 = image.left(), y1 = image.top();
    const int x2 = image.right(), y2 = image.bottom();
    const int w = width(), h = height();
    int dx = 0, dy = 0;
    // Only an axis where the picture is wider than the widget is corrected. A gap at the left is
    // removed by x1, one at the right by x2 - w. Example: width 800 with the picture from 50 to
    // 1249 gives dx = 50, which moves the left edge to 0.
    if (x2 - x1 > w - 1) {
        if (x1 > 0)
            dx = x1;
        else if (x2 <= w - 1)
            dx = x2 - w;
    }
    if (y2 - y1 > h - 1) {
        if (y1 > 0)
            dy = y1;
        else if (y2 <= h - 1)
            dy = y2 - h;
    }
    if (dx != 0 || dy != 0)
        centerOnPoint(viewportCenterInScene() + QPointF(dx, dy));
}

void ImageViewerV2::centerOnImage()
{
    centerOnPoint(pixmapItem.sceneBoundingRect().center());
}

void ImageViewerV2::rememberViewPosition()
{
    if (!hasPixmap())
        return;
    const QPointF center = mapToScene(viewportCenterPoint());
    const QRectF bounds = pixmapItem.sceneBoundingRect();
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return;
    // The +1 and the clamp keep each fraction within 0..1. Example: a centre at the picture's left
    // + 499 with a width of 1000 gives 0.5.
    relativeViewX = qBound(0.0, (center.x() + 1 - bounds.left()) / bounds.width(), 1.0);
    relativeViewY = qBound(0.0, (center.y() + 1 - bounds.top()) / bounds.height(), 1.0);
}

void ImageViewerV2::restoreViewPosition()
{
    const QRectF bounds = pixmapItem.sceneBoundingRect();
    centerOnPoint(QPointF(bounds.left() + relativeViewX * bounds.width(),
                          bounds.top() + relativeViewY * bounds.height()));
    // After restoring, fitting axes are centred and edge gaps closed, so the stored fraction only
    // matters on overflowing axes.
    centerFittingAxes();
    closeEdgeGaps();
}

void ImageViewerV2::rememberLockedViewPosition()
{
    if (lockMode == 2)
        rememberViewPosition();
}

QPointF ImageViewerV2::snapToViewGrid(const QPointF &scenePoint) const
{
    // Round-trips through viewport pixels, so the result lies on the position of a whole viewport
    // pixel.
    return mapToScene(mapFromScene(scenePoint));
}

void ImageViewerV2::panBy(int dx, int dy)
{
    scrollToPosition(horizontalScrollBar()->value() + dx, verticalScrollBar()->value() + dy);
}

void ImageViewerV2::scrollToPosition(int x, int y)
{
    // A running smooth scroll would otherwise overwrite this position on its next frame.
    stopScrollAnimations();
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
    centerFittingAxes();
    closeEdgeGaps();
    // In view lock the position is stored, so the next picture opens at the same relative place.
    if (lockMode == 2)
        rememberViewPosition();
}

// ---------------------------------------------------------------------------------------------
// Zooming

void ImageViewerV2::setZoomAnchor(const QPoint &viewportPoint)
{
    zoomAnchorViewPoint = viewportPoint;
    // The anchor is stored in item coordinates, so it follows the picture through the scale
    // change.
    zoomAnchorImagePoint = pixmapItem.mapFromScene(mapToScene(viewportPoint));
}

void ImageViewerV2::zoomAnchored(float scale)
{
    // An equal scale does nothing, so no scaleChanged or scaling request is sent.
    if (currentScale() == scale)
        return;
    const QPointF center = viewportCenterInScene();
    setScale(scale);
    // Where the anchored image point went, in (unrounded) viewport coordinates.
    const QPointF moved = pixmapItem.mapToScene(zoomAnchorImagePoint) - mapToScene(QPoint(0, 0));
    // Example: anchor at viewport (100, 50). If after scaling the anchored point lies at (130,
    // 60), the centre moves by (30, 10), which puts the point back under (100, 50).
    centerOnPoint(center - (QPointF(zoomAnchorViewPoint) - moved));
    requestScaling();
}

void ImageViewerV2::applyZoomFitRule()
{
    // Exact comparison: only a zoom that lands exactly on the fit scale, for example through the
    // clamp when minScale is the fit scale, returns to FitWindow.
    imageFitMode = currentScale() == fitWindowScale ? FitWindow : FitFree;
}

void ImageViewerV2::prepareZoomFitRule(float scale)
{
    // Listeners of scaleChanged read the fit mode, so it is decided before the scale changes.
    if (!hasPixmap() || std::isnan(scale))
        return;
    // Clamped the same way as in setScale, so a zoom out past the floor is judged at the floor,
    // which can be exactly fitWindowScale.
    scale = qMax(qMin(scale, maxScale), minScale);
    imageFitMode = scale == fitWindowScale ? FitWindow : FitFree;
}

void ImageViewerV2::zoomWithFitRule(float scale)
{
    prepareZoomFitRule(scale);
    zoomAnchored(scale);
    centerFittingAxes();
    closeEdgeGaps();
    // Decided again from the scale actually reached, because the zoom may have been clamped or
    // skipped.
    applyZoomFitRule();
}

void ImageViewerV2::zoomAboutCentre(float scale)
{
    setZoomAnchor(viewportCenterPoint());
    zoomWithFitRule(scale);
}

void ImageViewerV2::zoomIn()
{
    // With zoomStep 0.2 from readSettings, zoomIn multiplies the scale by 1.2 and zoomOut by 0.8,
    // each then clamped by setScale.
    zoomAboutCentre(float((1.0 + zoomStep) * currentScale()));
}

void ImageViewerV2::zoomOut()
{
    zoomAboutCentre(float((1.0 - zoomStep) * currentScale()));
}

void ImageViewerV2::zoom(float scale)
{
    zoomAboutCentre(scale);
}

void ImageViewerV2::zoomStepAtCursor(double factor, const QPoint *cursor)
{
    // Without a pointer over the view the step is taken about the centre.
    if (cursor)
        setZoomAnchor(*cursor);
    else if (testAttribute(Qt::WA_UnderMouse))
        setZoomAnchor(viewport()->mapFromGlobal(QCursor::pos()));
    else
        setZoomAnchor(viewportCenterPoint());
    zoomWithFitRule(float(factor * currentScale()));
}

void ImageViewerV2::zoomInCursor()
{
    zoomStepAtCursor(1.0 + zoomStep, nullptr);
}

void ImageViewerV2::zoomOutCursor()
{
    zoomStepAtCursor(1.0 - zoomStep, nullptr);
}

void ImageViewerV2::wheelEvent(QWheelEvent *event)
{
    event->accept();
    // Only updates within a scroll gesture zoom. The begin and end events are accepted and
    // dropped.
    if (event->phase() == Qt::ScrollBegin || event->phase() == Qt::ScrollEnd)
        return;
    const int delta = event->angleDelta().y();
    // Horizontal wheel movement on its own does nothing.
    if (delta == 0)
        return;
    // The wheel turns under the pointer, so the event's own position is the cursor.
    const QPoint cursor = event->position().toPoint();
    // The values of mouseInteraction as this file uses them: 0 idle; 1 and 2 a left drag on a
    // fitting picture, before and after it leaves the drag-out distance; 3 panning; 4 right-button
    // drag zoom; 5 wheel zoom. While 5 is set, mouseMoveEvent ignores moves.
    mouseInteraction = 5;
    zoomStepAtCursor(delta > 0 ? 1.0 + zoomStep : 1.0 - zoomStep, &cursor);
    mouseInteraction = 0;
}

// ---------------------------------------------------------------------------------------------
// Fit modes

void ImageViewerV2::setFitMode(ImageFitMode mode)
{
    // A pending scaling request is dropped; requestScaling below sends one for the new fit.
    if (scaleTimer->isActive())
        scaleTimer->stop();
    stopScrollAnimations();
    imageFitMode = mode;
    applyFitMode();
    requestScaling();
}

void ImageViewerV2::setFitOriginal()
{
    setFitMode(FitOriginal);
}

void ImageViewerV2::setFitWidth()
{
    setFitMode(FitWidth);
    requestScaling();
}

void ImageViewerV2::setFitWindow()
{
    setFitMode(FitWindow);
    requestScaling();
}

void ImageViewerV2::applyFitMode()
{
    switch (imageFitMode) {
    case FitWindow:
        fitWindow();
        break;
    case FitWidth:
        fitWidth();
        break;
    case FitOriginal:
        // Actual size goes through the zoom origin, so it may align to the top, anchor at the
        // pointer or anchor at the centre.
        setScaleByOriginMode(1.0f);
        break;
    case FitFree:
        // Free zoom keeps the current scale and position.
        break;
    }
}

void ImageViewerV2::fitWindow()
{
    if (!hasPixmap())
        return;
    // A picture that fits is shown at actual size unless expanding is on.
    if (imageFits() && !expandImage) {
        setScaleByOriginMode(1.0f);
        return;
    }
    // The scale is set only when it differs, so an unchanged fit sends no scaleChanged. The
    // picture is centred either way.
    if (currentScale() != fitWindowScale) {
        pixmapItem.setVisible(true);
        setScale(fitWindowScale);
    }
    centerOnImage();
}

void ImageViewerV2::fitWidth()
{
    if (!hasPixmap() || viewport()->width() <= 0)
        return;
    // Example: a 1000 px viewport at ratio 1 and a 2500 px wide picture give 0.4. A 500 px wide
    // picture gives 2, which becomes 1 without expanding or at most expandLimit with it.
    float scale = float(devicePixelRatioF() * viewport()->width() / pictureSize().width());
    scale = expandImage ? qMin(expandLimit, scale) : qMin(1.0f, scale);
    if (currentScale() != scale) {
        pixmapItem.setVisible(true);
        setScale(scale);
    }
    centerFittingAxes();
    // Centring on a taller picture's top edge puts that edge at mid-viewport; closeEdgeGaps then
    // moves it up to the top.
    if (scaledSize().height() > viewport()->height())
        centerOnPoint(QPointF(viewportCenterInScene().x(), pixmapItem.sceneBoundingRect().top()));
    closeEdgeGaps();
}

void ImageViewerV2::setScaleByOriginMode(float scale)
{
    if (!hasPixmap())
        return;
    // zoomOrigin 0 aligns tall pictures to the top, 2 anchors at the pointer, and any other value,
    // including 1 from readSettings, anchors at the viewport centre.
    switch (zoomOrigin) {
    case 0:
        setScale(scale);
        centerFittingAxes();
        // As in fitWidth: the top edge is centred first, then closeEdgeGaps scrolls it to the top
        // of the viewport.
        if (scaledSize().height() > viewport()->height())
            centerOnPoint(QPointF(sceneCenter, pixmapItem.sceneBoundingRect().top()));
        break;
    case 2:
        setZoomAnchor(viewport()->mapFromGlobal(QCursor::pos()));
        zoomAnchored(scale);
        centerFittingAxes();
        break;
    default:
        setZoomAnchor(viewportCenterPoint());
        zoomAnchored(scale);
        centerFittingAxes();
        break;
    }
    closeEdgeGaps();
}

void ImageViewerV2::resetToOriginalScale()
{
    setScaleByOriginMode(1.0f);
}

void ImageViewerV2::setExpandImage(bool mode)
{
    expandImage = mode;
    if (hasPixmap())
        updateScaleRange();
    applyFitMode();
    requestScaling();
}

// ---------------------------------------------------------------------------------------------
// Lock modes

void ImageViewerV2::toggleLockZoom()
{
    if (!hasPixmap())
        return;
    if (lockMode == 1) {
        // Zoom lock and view lock share lockMode, so turning one on replaces the other. Turning a
        // lock off keeps lockedScale unchanged.
        lockMode = 0;
    } else {
        lockMode = 1;
        lockCurrentScale();
    }
}

bool ImageViewerV2::lockZoomEnabled() const
{
    return lockMode == 1;
}

void ImageViewerV2::toggleLockView()
{
    if (!hasPixmap())
        return;
    if (lockMode == 2) {
        lockMode = 0;
    } else {
        lockMode = 2;
        // lockMode is set before lockCurrentScale, so in view lock that call already stores the
        // view position.
        lockCurrentScale();
        rememberViewPosition();
    }
}

bool ImageViewerV2::lockViewEnabled() const
{
    return lockMode == 2;
}

void ImageViewerV2::lockCurrentScale()
{
    lockedScale = currentScale();
    // A locked scale counts as free zoom, so resizeEvent does not reapply a fit over it.
    imageFitMode = FitFree;
    if (lockMode == 2)
        rememberViewPosition();
}

ImageScrolling ImageViewerV2::imageScrolling() const
{
    return ImageScrollingZoom;
}

// ---------------------------------------------------------------------------------------------
// Stills

void ImageViewerV2::placePixmapItem()
{
    const QSize size = pictureSize();
    const qreal w = size.width(), h = size.height();
    pixmapItem.setOffset(sceneCenter - w / (2.0 * dpr), sceneCenter - h / (2.0 * dpr));
    // Scaling happens about the item's centre, so the picture stays centred on sceneCenter as the
    // scale changes.
    pixmapItem.setTransformOriginPoint(pixmapItem.boundingRect().center());
    fitSceneToImage();
}

void ImageViewerV2::clearPixmapItem()
{
    pixmap.reset();
    standInPicture = QSize();
    pixmapItem.setPixmap(QPixmap());
    viewport()->update();
}

void ImageViewerV2::applyNewImageFit()
{
    // keepFitMode carries the previous fit mode over to the new picture, unless that mode is free
    // zoom; otherwise the default mode applies.
    if (!(keepFitMode && imageFitMode != FitFree))
        imageFitMode = defaultFitMode;
    // With a lock on, the picture is set to free zoom at the locked scale, and view lock also
    // restores the relative position.
    if (lockMode == 0) {
        applyFitMode();
        return;
    }
    imageFitMode = FitFree;
    if (minScale > lockedScale && usableScale(lockedScale))
        minScale = lockedScale;
    setScaleByOriginMode(lockedScale);
    if (lockMode == 2)
        restoreViewPosition();
}

void ImageViewerV2::displayPixmap(QPixmap *newPixmap)
{
    // The pixmap already shown is owned here: closing the image would delete it.
    if (newPixmap && newPixmap == pixmap.get())
        return;
    closeImage();
    // Ownership passes in every case: a null or empty pixmap is deleted.
    if (newPixmap && !newPixmap->isNull())
        setPixmap(newPixmap);
    else
        delete newPixmap;
}

bool ImageViewerV2::adoptPixmap(QPixmap *newPixmap)
{
    if (newPixmap && newPixmap == pixmap.get())
        return true;
    if (!newPixmap || newPixmap->isNull()) {
        delete newPixmap;
        return false;
    }
    // The picture replaced may be the last holder of a large buffer (a frame of an animation
    // of hundreds of megapixels): its pages are given back off this thread, not between two
    // frames.
    QImage outgoing = ImageReleaser::pixelsOf(pixmapItem.pixmap());
    pixmap.reset(newPixmap);
    // The view's device pixel ratio lets the item draw one device pixel per picture pixel at scale
    // 1.
    pixmap->setDevicePixelRatio(dpr);
    standInPicture = QSize();
    pixmapItem.setPixmap(*pixmap);
    ImageReleaser::release(std::move(outgoing));
    return true;
}

void ImageViewerV2::displayStandIn(QPixmap *standIn, const QSize &size)
{
    if (!standIn || standIn->isNull() || size.isEmpty()) {
        displayPixmap(standIn);
        return;
    }
    closeImage();
    pixmap.reset(standIn);
    pixmap->setDevicePixelRatio(dpr);
    standInPicture = size;
    pixmapItem.setStandIn(*pixmap, size);
    // Asked once, when the stand-in is in place: a view that opens at a scale beyond it (at
    // actual size, a locked zoom) asks for the picture at once, even when that scale was
    // already the view's.
    placingStandIn = true;
    showNewPixmap();
    placingStandIn = false;
    reportOutgrownStandIn();
}

void ImageViewerV2::setPixmap(QPixmap *newPixmap)
{
    // A refused pixmap also clears the old picture, so the view does not keep showing it.
    if (!adoptPixmap(newPixmap)) {
        clearPixmapItem();
        return;
    }
    showNewPixmap();
}

void ImageViewerV2::showNewPixmap()
{
    pixmapItem.setTransformationMode(currentFilter == FilterBilinear ? Qt::SmoothTransformation
                                                                     : Qt::FastTransformation);
    pixmapItem.setVisible(true);
    placePixmapItem();
    // The order matters: placement sets the item's offset, the range needs the new fit scale, and
    // the fit rule then picks a scale within that range.
    updateScaleRange();
    applyNewImageFit();
    requestScaling();
    viewport()->update();
}

void ImageViewerV2::setPixmapIfAny(QPixmap *newPixmap)
{
    if (newPixmap && !newPixmap->isNull())
        setPixmap(newPixmap);
    else
        delete newPixmap;
}

void ImageViewerV2::swapPixmap(QPixmap *newPixmap)
{
    if (!adoptPixmap(newPixmap)) {
        clearPixmapItem();
        return;
    }
    pixmapItem.setVisible(true);
    // Frames of the same size keep their scale, fit and position; only the item's placement is
    // refreshed.
    placePixmapItem();
    pixmapItem.update();
}

void ImageViewerV2::replacePixmap(QPixmap *newPixmap)
{
    if (!adoptPixmap(newPixmap))
        return;
    // Only a repaint: offset, scale range and fit stay as they were. A refused pixmap leaves the
    // current picture shown.
    pixmapItem.update();
}

void ImageViewerV2::showPixmapItem()
{
    if (hasPixmap())
        pixmapItem.setVisible(true);
}

void ImageViewerV2::closeImage()
{
    stopScrollAnimations();
    // A large picture is given back off this thread when the user goes on to another file: the
    // pixmaps and the movie let go of it first, so that none of them is left to free it here.
    QImage outgoing = ImageReleaser::pixelsOf(pixmapItem.pixmap());
    QImage outgoingOwn = pixmap ? ImageReleaser::pixelsOf(*pixmap) : QImage();
    pixmapItem.setPixmap(QPixmap());
    pixmapItem.setScale(1.0);
    // The scene goes back to its initial square, undoing any growth from fitSceneToImage.
    imageScene->setSceneRect(0, 0, sceneSize, sceneSize);
    pixmap.reset();
    standInPicture = QSize();
    // stopAnimation runs while the movie still exists, so animationPaused(true) is still emitted.
    stopAnimation();
    stopWaitingForFrame();
    delete movie;
    movie = nullptr;
    ImageReleaser::release(std::move(outgoing));
    ImageReleaser::release(std::move(outgoingOwn));
    // Recentred on the scene centre so the next picture starts in the middle.
    centerOnPoint(QPointF(sceneCenter, sceneCenter));
    viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Animation

void ImageViewerV2::displayAnimation(QMovieProxy *newMovie)
{
    // The movie already shown is owned here: closing the image would delete it.
    if (!newMovie || newMovie == movie || !newMovie->isValid())
        return;
    closeImage();
    // The view now owns the movie; closeImage deletes it.
    movie = newMovie;
    movie->jumpToFrame(0);
    pixmapItem.setTransformationMode(smoothAnimatedImages ? Qt::SmoothTransformation
                                                          : Qt::FastTransformation);
    QPixmap frame = movie->currentPixmap();
    QPixmap converted = movie->takeScreenPixmap();
    // A hook that changed the frame makes the off-thread conversion stale, so screenFrame converts
    // the hooked frame instead.
    if (frameHook && applyFrameHook(&frame))
        converted = QPixmap();

    // frameChanged listeners may delete this view or load another movie, so both are checked after
    // each emit before going on.
    QPointer<ImageViewerV2> alive(this);
    emit frameChanged(movie->currentFrameNumber(), frame.toImage());
    if (!alive || movie != newMovie)
        return;
    // swapPixmap only places the frame; the fit is chosen after durationChanged, once the pixmap
    // is known to be there.
    swapPixmap(screenFrame(frame, converted));
    emit durationChanged(movie->nextFrameDelay(), movie->frameCount());
    if (!alive || movie != newMovie)
        return;
    if (hasPixmap()) {
        updateScaleRange();
        applyNewImageFit();
    }
    startAnimation();
}

void ImageViewerV2::startFrameTimer()
{
    // Example: a frame delay of 0 or 5 ms still waits 10 ms.
    animationTimer->start(qMax(minimumFrameDelay, movie->nextFrameDelay()));
}

void ImageViewerV2::startAnimation()
{
    // A movie with a single frame is never played.
    if (!movie || movie->frameCount() <= 1)
        return;
    stopAnimation();
    emit animationPaused(false);
    // animationPaused listeners may close the image, so the movie is checked again.
    if (!movie)
        return;
    // A frame still being got ready is shown first; playback goes on from there.
    if (awaitedFrame >= 0)
        resumeAfterWait = true;
    else
        startFrameTimer();
}

void ImageViewerV2::stopAnimation()
{
    if (!movie)
        return;
    animationTimer->stop();
    resumeAfterWait = false;
    emit animationPaused(true);
}

void ImageViewerV2::waitForFrame(int frame, bool resume)
{
    awaitedFrame = frame;
    resumeAfterWait = resume;
    // prepareFrame returns true while the frame is not ready; the wait timer then polls every
    // frameWaitInterval ms. A false result shows the frame at once.
    if (movie->prepareFrame(frame))
        frameWaitTimer->start();
    else
        onFrameWaitTimer();
}

void ImageViewerV2::stopWaitingForFrame()
{
    awaitedFrame = -1;
    resumeAfterWait = false;
    frameWaitTimer->stop();
}

void ImageViewerV2::onFrameWaitTimer()
{
    if (!movie || awaitedFrame < 0) {
        stopWaitingForFrame();
        return;
    }
    if (movie->prepareFrame(awaitedFrame)) {
        if (!frameWaitTimer->isActive())
            frameWaitTimer->start();
        return;
    }
    const int frame = awaitedFrame;
    const bool resume = resumeAfterWait;
    // The wait state is cleared before the frame is shown, so a listener that starts a new wait is
    // not overwritten.
    stopWaitingForFrame();
    // The source has the frame ready: it jumps there itself, in whichever direction.
    if (frame != movie->currentFrameNumber() && !movie->jumpToFrame(frame))
        qCDebug(lcView) << "[Error] QMovie:" << movie->lastErrorString();
    QMovieProxy *shown = movie;
    QPointer<ImageViewerV2> alive(this);
    showMovieFrame();
    // Playback resumes only while the same movie is still shown.
    if (alive && movie == shown && resume)
        startFrameTimer();
}

void ImageViewerV2::showMovieFrame()
{
    QMovieProxy *shown = movie;
    QPixmap frame = movie->currentPixmap();
    QPixmap converted = movie->takeScreenPixmap();
    if (frameHook && applyFrameHook(&frame))
        converted = QPixmap();

    QPointer<ImageViewerV2> alive(this);
    emit frameChanged(movie->currentFrameNumber(), frame.toImage());
    if (!alive || movie != shown)
        return;
    // A frame of the held pixmap's size is swapped in without a new fit. A frame of another size
    // goes through setPixmap and is fitted anew.
    if (hasPixmap() && frame.size() == pixmap->size())
        swapPixmap(screenFrame(frame, converted));
    else
        setPixmap(screenFrame(frame, converted));
}

bool ImageViewerV2::applyFrameHook(QPixmap *frame)
{
    const qint64 before = frame->cacheKey();
    frameHook(frame, frameHookContext);
    // The hook counts as having changed the frame only when the pixmap's cache key differs
    // afterwards.
    return frame->cacheKey() != before;
}

void ImageViewerV2::showCurrentFrameAgain()
{
    if (movie)
        showMovieFrame();
}

void ImageViewerV2::onAnimationTimer()
{
    if (!movie)
        return;
    // On the last frame: stop if looping is off; otherwise go back to frame 0, waiting for it when
    // the source cannot jump there quickly.
    if (movie->currentFrameNumber() >= movie->frameCount() - 1) {
        if (!loopPlayback) {
            QPointer<ImageViewerV2> alive(this);
            emit animationPaused(true);
            // playbackFinished is skipped if an animationPaused listener destroyed the view.
            if (alive)
                emit playbackFinished();
            return;
        }
        if (!movie->canJumpQuickly(0)) {
            waitForFrame(0, true);
            return;
        }
        movie->jumpToFrame(0);
    } else if (!movie->canJumpQuickly(movie->currentFrameNumber() + 1)) {
        // The next frame is got ready off this thread; playback goes on once it is shown.
        waitForFrame(movie->currentFrameNumber() + 1, true);
        return;
    } else if (!movie->jumpToNextFrame()) {
        qCDebug(lcView) << "[Error] QMovie:" << movie->lastErrorString();
        stopAnimation();
        return;
    }
    QMovieProxy *shown = movie;
    QPointer<ImageViewerV2> alive(this);
    showMovieFrame();
    if (alive && movie == shown)
        startFrameTimer();
}

bool ImageViewerV2::showAnimationFrame(int frame)
{
    if (frame < 0 || !movie || frame >= movie->frameCount())
        return false;
    if (frame == movie->currentFrameNumber()) {
        // Nothing more to wait for: the frame asked for is the one shown.
        const bool resume = resumeAfterWait;
        stopWaitingForFrame();
        if (resume)
            startFrameTimer();
        return true;
    }
    if (!movie->canJumpQuickly(frame)) {
        // The source would have to decode many frames again first (a GIF frame is drawn over
        // the ones before it): it does so off this thread, and the frame is shown once ready.
        waitForFrame(frame, resumeAfterWait);
        return true;
    }
    // Example: frame 7 shown and frame 3 asked for. The source jumps to 3, or to 0 if that fails,
    // and then steps forward to 3.
    stopWaitingForFrame();
    // A source that cannot jump back there starts again from the first frame.
    if (frame < movie->currentFrameNumber() && !movie->jumpToFrame(frame))
        movie->jumpToFrame(0);
    // A source that never reaches the frame (it wraps early or skips) stops after one pass.
    const int limit = movie->frameCount();
    // The step count stops the loop after frameCount steps, for example 12 for a 12-frame movie.
    for (int steps = 0; movie->currentFrameNumber() != frame && steps < limit; ++steps) {
        if (!movie->jumpToNextFrame()) {
            qCDebug(lcView) << "[Error] QMovie:" << movie->lastErrorString();
            break;
        }
    }
    showMovieFrame();
    return true;
}

void ImageViewerV2::nextFrame()
{
    if (!movie)
        return;
    // Steps count from a frame still being got ready, as if it were shown.
    const int current = awaitedFrame >= 0 ? awaitedFrame : movie->currentFrameNumber();
    // Wraps around: after the last frame comes 0, and prevFrame goes from frame 0 to the last.
    showAnimationFrame(current >= movie->frameCount() - 1 ? 0 : current + 1);
}

void ImageViewerV2::prevFrame()
{
    if (!movie)
        return;
    const int current = awaitedFrame >= 0 ? awaitedFrame : movie->currentFrameNumber();
    showAnimationFrame(current <= 0 ? movie->frameCount() - 1 : current - 1);
}

void ImageViewerV2::setLoopPlayback(bool mode)
{
    // Turning looping back on restarts playback. Turning it off lets a running movie stop at its
    // last frame.
    if (movie && mode && !loopPlayback) {
        loopPlayback = mode;
        startAnimation();
    }
    loopPlayback = mode;
}

// ---------------------------------------------------------------------------------------------
// Settings, filters, show and hide

void ImageViewerV2::readSettings()
{
    // Fixed values, not read from storage. The last calls apply the filter and the default fit to
    // any picture already shown.
    expandImage = true;
    smoothAnimatedImages = true;
    smoothUpscaling = true;
    keepFitMode = false;
    expandLimit = 4.0f;
    zoomStep = 0.2;
    defaultFitMode = FitWindow;
    zoomOrigin = 1;
    onFullscreenModeChanged(fullscreen);
    if (hasPixmap())
        updateScaleRange();
    setScalingFilter(FilterBilinear);
    setFitMode(defaultFitMode);
}

void ImageViewerV2::onFullscreenModeChanged(bool mode)
{
    fullscreen = mode;
    imageScene->setBackgroundBrush(backgroundColor);
}

void ImageViewerV2::setFilterNearest()
{
    if (currentFilter == FilterNearest)
        return;
    currentFilter = FilterNearest;
    pixmapItem.setTransformationMode(transformationMode());
    if (hasPixmap())
        pixmapItem.setVisible(true);
    requestScaling();
}

void ImageViewerV2::setFilterBilinear()
{
    if (currentFilter == FilterBilinear)
        return;
    currentFilter = FilterBilinear;
    pixmapItem.setTransformationMode(transformationMode());
    requestScaling();
}

void ImageViewerV2::setScalingFilter(ScalingFilter filter)
{
    if (currentFilter == filter)
        return;
    currentFilter = filter;
    pixmapItem.setTransformationMode(transformationMode());
    if (filter == FilterNearest && hasPixmap())
        pixmapItem.setVisible(true);
    requestScaling();
}

void ImageViewerV2::show()
{
    setMouseTracking(false);
    QWidget::show();
    setMouseTracking(true);
}

void ImageViewerV2::hide()
{
    setMouseTracking(false);
    QWidget::hide();
}

void ImageViewerV2::requestScaling()
{
    // Only stills shown below scalingThreshold ask for a scaled copy; the negated comparison also
    // rejects NaN.
    if (!hasPixmap() || movie || !(currentScale() < scalingThreshold))
        return;
    const QSize size = scaledSize();
    // Example: a scaled size of 800 by 600 at dpr 1.5 asks for 1200 by 900 device pixels.
    emit scalingRequested(QSize(qRound(size.width() * dpr), qRound(size.height() * dpr)), currentFilter);
}

// ---------------------------------------------------------------------------------------------
// Smooth scrolling

void ImageViewerV2::scrollAxis(QTimeLine *timeLine, int value, int delta)
{
    const int direction = delta > 0 ? 1 : -1;
    int target = value + direction * scrollStep;
    if (timeLine->state() == QTimeLine::Running) {
        // A press in the same direction during a running scroll extends the target past the
        // current end by scrollStep times scrollAcceleration. Example: step 220 with the end at
        // 1000, going down, gives 1000 + 286 = 1286.
        const int end = timeLine->endFrame();
        if ((end - value) * direction >= 0)
            target = end + direction * int(scrollStep * scrollAcceleration);
    }
    timeLine->stop();
    timeLine->setFrameRange(value, target);
    timeLine->start();
}

void ImageViewerV2::scrollBy(int dx, int dy)
{
    // Only the signs of dx and dy are used; the distance comes from scrollStep.
    if (dx != 0)
        scrollAxis(horizontalTimeLine, horizontalScrollBar()->value(), dx);
    if (dy != 0)
        scrollAxis(verticalTimeLine, verticalScrollBar()->value(), dy);
    // In view lock the position is stored when the scroll starts; onScrollTimelineFinished stores
    // it again at the end.
    if (lockMode == 2)
        rememberViewPosition();
}

void ImageViewerV2::scrollUp()
{
    scrollBy(0, -scrollStep);
}

void ImageViewerV2::scrollDown()
{
    scrollBy(0, scrollStep);
}

void ImageViewerV2::scrollLeft()
{
    scrollBy(-scrollStep, 0);
}

void ImageViewerV2::scrollRight()
{
    scrollBy(scrollStep, 0);
}

void ImageViewerV2::scrollToX(int x)
{
    followScrollFrame(horizontalScrollBar(), x);
}

void ImageViewerV2::scrollToY(int y)
{
    followScrollFrame(verticalScrollBar(), y);
}

void ImageViewerV2::followScrollFrame(QScrollBar *bar, int value)
{
    bar->setValue(value);
    centerFittingAxes();
    closeEdgeGaps();
    update();
    // Pending events, including the update requested above, are handled before the timeline moves
    // on.
    QCoreApplication::processEvents();
}

void ImageViewerV2::onScrollTimelineFinished()
{
    if (lockMode == 2)
        rememberViewPosition();
}

void ImageViewerV2::stopScrollAnimations()
{
    if (horizontalTimeLine->state() == QTimeLine::Running)
        horizontalTimeLine->stop();
    if (verticalTimeLine->state() == QTimeLine::Running)
        verticalTimeLine->stop();
}

// ---------------------------------------------------------------------------------------------
// Events

void ImageViewerV2::mousePressEvent(QMouseEvent *event)
{
    if (!hasPixmap()) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressPoint = event->localPos().toPoint();
    dragPoint = pressPoint;
    if (event->button() == Qt::RightButton) {
        // A right press only sets the zoom anchor; the drag zoom starts once the drag passes
        // zoomDragThreshold.
        setZoomAnchor(pressPoint);
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void ImageViewerV2::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    if (!hasPixmap() || mouseInteraction == 5)
        return;
    const QPoint position = event->localPos().toPoint();

    if (event->buttons() & Qt::LeftButton) {
        if (mouseInteraction == 0) {
            // The first move decides the drag: a picture that fits is dragged out, a larger one is
            // panned.
            if (scaledImageFits()) {
                mouseInteraction = 1;
            } else {
                mouseInteraction = 3;
                if (cursor().shape() != Qt::ClosedHandCursor)
                    setCursor(Qt::ClosedHandCursor);
            }
        }
        if (mouseInteraction == 1) {
            if (qAbs(position.x() - pressPoint.x()) > dragOutDistance
                || qAbs(position.y() - pressPoint.y()) > dragOutDistance) {
                // Reported once per drag: the rest of this drag is ignored until release.
                mouseInteraction = 2;
                emit draggedOut();
            }
        } else if (mouseInteraction == 3 && !scaledImageFits()) {
            const QPoint delta = dragPoint - position;
            panBy(delta.x(), delta.y());
            dragPoint = position;
            if (lockMode == 2)
                rememberViewPosition();
        }
        event->accept();
        return;
    }

    if (event->buttons() & Qt::RightButton) {
        if (mouseInteraction != 4) {
            if (qAbs(pressPoint.y() - position.y()) <= zoomDragThreshold / dpr)
                return;
            if (cursor().shape() != Qt::SizeVerCursor)
                setCursor(Qt::SizeVerCursor);
            mouseInteraction = 4;
            // Fast drawing is used during the drag only when the viewport has more than
            // fastDragArea pixels.
            dragZooming = qint64(viewport()->width()) * viewport()->height() > fastDragArea;
        }
        const int dy = dragPoint.y() - position.y();
        dragPoint = position;
        // Example: a 10 px upward move at dpr 1 multiplies the scale by 1.03; a downward move
        // shrinks it by the same rule.
        zoomWithFitRule(float(currentScale() * (1.0 + (dy * 0.003f) * dpr)));
        event->accept();
    }
}

void ImageViewerV2::mouseReleaseEvent(QMouseEvent *event)
{
    unsetCursor();
    if (dragZooming) {
        dragZooming = false;
        pixmapItem.setTransformationMode(transformationMode());
    }
    // A release that ended no interaction goes to the base class and is marked ignored, so it can
    // pass on to the parent.
    if (!hasPixmap() || mouseInteraction == 0) {
        QGraphicsView::mouseReleaseEvent(event);
        event->ignore();
    }
    mouseInteraction = 0;
}

void ImageViewerV2::keyPressEvent(QKeyEvent *event)
{
    // Keys are accepted without calling the base class, so QGraphicsView does not scroll on them
    // and they do not reach the parent.
    event->accept();
}

void ImageViewerV2::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    pressPoint = mapFromGlobal(QCursor::pos());
    const QWidget *owner = parentWidget();
    // Resizes while the parent, or this view when it has no parent, is hidden leave scale and
    // position unchanged.
    if (owner ? !owner->isVisible() : !isVisible())
        return;
    stopScrollAnimations();
    if (hasPixmap())
        updateScaleRange();
    if (imageFitMode == FitWindow || imageFitMode == FitWidth) {
        applyFitMode();
    } else {
        centerFittingAxes();
        closeEdgeGaps();
    }
    update();
    // Restarting the single-shot timer on every resize sends one scaling request after the
    // resizing stops.
    scaleTimer->start(80);
    if (lockMode == 2)
        rememberViewPosition();
}

void ImageViewerV2::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    QCoreApplication::processEvents();
    if (imageFitMode == FitOriginal)
        applyFitMode();
}
