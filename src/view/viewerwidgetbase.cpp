/*
 * The shared base of the viewer pages. It keeps a list of image views, connects each one's scaling
 * signals upward and the filter and lock commands downward, and relays the zoom, scroll and fit
 * commands from a table whose connections can be switched on and off as a whole. inputsConnected
 * makes connecting and disconnecting idempotent. The state queries answer from the first view, and
 * some of them return neutral values while inactive is set. A single-shot timer counts down after
 * pointer activity; when it runs out, the cursor is not hidden.
 */
#include "view/viewerwidgetbase.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// The commands a viewer widget relays to each of its views while its inputs are connected.
struct RelayedInput
{
    // A signal of the widget paired with the slot of each view it drives; both take no arguments.
    void (ViewerWidgetBase::*command)();
    void (ImageViewerV2::*slot)();
};

// Eleven pairs, connected and disconnected together by relayInputs.
const RelayedInput relayedInputs[] = {
    {&ViewerWidgetBase::zoomIn, &ImageViewerV2::zoomIn},
    {&ViewerWidgetBase::zoomOut, &ImageViewerV2::zoomOut},
    {&ViewerWidgetBase::zoomInCursor, &ImageViewerV2::zoomInCursor},
    {&ViewerWidgetBase::zoomOutCursor, &ImageViewerV2::zoomOutCursor},
    {&ViewerWidgetBase::scrollUp, &ImageViewerV2::scrollUp},
    {&ViewerWidgetBase::scrollDown, &ImageViewerV2::scrollDown},
    {&ViewerWidgetBase::scrollLeft, &ImageViewerV2::scrollLeft},
    {&ViewerWidgetBase::scrollRight, &ImageViewerV2::scrollRight},
    {&ViewerWidgetBase::fitWindow, &ImageViewerV2::setFitWindow},
    {&ViewerWidgetBase::fitWidth, &ImageViewerV2::setFitWidth},
    {&ViewerWidgetBase::fitOriginal, &ImageViewerV2::setFitOriginal},
};

} // namespace

ViewerWidgetBase::ViewerWidgetBase(QWidget *parent)
    : QWidget(parent)
    , inactive(1)
    , inputsConnected(false)
    , cursorHideDelay(1000)
    , fullscreen(false)
{
    setAttribute(Qt::WA_TranslucentBackground, true);
    // Move events arrive even without a button held, so a plain pointer move restarts the cursor
    // countdown.
    setAttribute(Qt::WA_MouseTracking, true);
    // No margins or spacing, so the view fills the whole widget.
    mainLayout.setContentsMargins(0, 0, 0, 0);
    mainLayout.setSpacing(0);
    setLayout(&mainLayout);

    // Runs once per start, and each restart begins the countdown again.
    cursorTimer.setSingleShot(true);
    connect(&cursorTimer, &QTimer::timeout, this, &ViewerWidgetBase::hideCursor);
}

void ViewerWidgetBase::addView(ImageViewerV2 *view)
{
    // Every view added here is owned by the list and deleted by deleteViews.
    views << view;
    connect(view, &ImageViewerV2::scalingRequested, this, &ViewerWidgetBase::scalingRequested);
    connect(view, &ImageViewerV2::scaleRangeChanged, this, &ViewerWidgetBase::onScaleRangeChanged);
    connect(this, &ViewerWidgetBase::setFilterNearest, view, &ImageViewerV2::setFilterNearest);
    connect(this, &ViewerWidgetBase::setFilterBilinear, view, &ImageViewerV2::setFilterBilinear);
    connect(this, &ViewerWidgetBase::toggleLockZoom, view, &ImageViewerV2::toggleLockZoom);
    connect(this, &ViewerWidgetBase::toggleLockView, view, &ImageViewerV2::toggleLockView);
    // Views stay hidden until the subclass activates them.
    view->hide();
}

void ViewerWidgetBase::deleteViews()
{
    // The timer is stopped before the views go, and the views are deleted in reverse order of
    // adding.
    cursorTimer.stop();
    for (auto view = views.crbegin(); view != views.crend(); ++view)
        delete *view;
    views.clear();
}

// ---------------------------------------------------------------------------------------------

void ViewerWidgetBase::relayInputs(ImageViewerV2 *view, bool relay)
{
    // When the relay is off, all eleven commands and draggedOut are disconnected together.
    for (const RelayedInput &input : relayedInputs) {
        if (relay)
            connect(this, input.command, view, input.slot);
        else
            disconnect(this, input.command, view, input.slot);
    }
    if (relay)
        connect(view, &ImageViewerV2::draggedOut, this, &ViewerWidgetBase::draggedOut);
    else
        disconnect(view, &ImageViewerV2::draggedOut, this, &ViewerWidgetBase::draggedOut);
    // With the relay off, the view lets mouse events pass through to the widget.
    view->setAttribute(Qt::WA_TransparentForMouseEvents, !relay);
}

void ViewerWidgetBase::connectInputs()
{
    for (ImageViewerV2 *view : qAsConst(views))
        relayInputs(view, true);
}

void ViewerWidgetBase::disconnectInputs()
{
    for (ImageViewerV2 *view : qAsConst(views))
        relayInputs(view, false);
}

void ViewerWidgetBase::ensureViewerInputs()
{
    // The flag keeps repeated calls from connecting twice or disconnecting what was never
    // connected.
    if (inputsConnected)
        return;
    connectInputs();
    inputsConnected = true;
}

void ViewerWidgetBase::disconnectViewerInputs()
{
    if (!inputsConnected)
        return;
    disconnectInputs();
    inputsConnected = false;
}

// ---------------------------------------------------------------------------------------------

double ViewerWidgetBase::currentScale() const
{
    // All of these queries read views.first(), so at least one view must have been added. While
    // inactive, this one reports a scale of 1.0.
    return inactive == 0 ? double(views.first()->currentScale()) : 1.0;
}

double ViewerWidgetBase::maximumScale() const
{
    return views.first()->maximumScale();
}

double ViewerWidgetBase::minimumScale() const
{
    return views.first()->minimumScale();
}

ImageFitMode ViewerWidgetBase::fitMode() const
{
    return views.first()->fitMode();
}

bool ViewerWidgetBase::lockZoomEnabled() const
{
    return views.first()->lockZoomEnabled();
}

bool ViewerWidgetBase::lockViewEnabled() const
{
    return views.first()->lockViewEnabled();
}

ScalingFilter ViewerWidgetBase::scalingFilter() const
{
    return views.first()->scalingFilter();
}

QRect ViewerWidgetBase::imageViewportRect() const
{
    // Returns an empty rectangle while inactive, and sourceSize returns 0 x 0.
    return inactive == 0 ? views.first()->imageViewportRect() : QRect();
}

QSize ViewerWidgetBase::sourceSize() const
{
    return inactive == 0 ? views.first()->sourceSize() : QSize(0, 0);
}

std::shared_ptr<QPixmap> ViewerWidgetBase::sharedPixmap() const
{
    return views.first()->sharedPixmap();
}

// ---------------------------------------------------------------------------------------------

void ViewerWidgetBase::onScaleRangeChanged(double minimum, double maximum)
{
    if (isVisible())
        emit scaleRangeChanged(minimum, maximum);
}

void ViewerWidgetBase::setFitMode(ImageFitMode mode)
{
    // Each fit mode is emitted as its own signal and reaches every view that has its inputs
    // relayed. FitFree emits nothing.
    switch (mode) {
    case FitWindow:
        emit fitWindow();
        break;
    case FitWidth:
        emit fitWidth();
        break;
    case FitOriginal:
        emit fitOriginal();
        break;
    case FitFree:
        break;
    }
}

void ViewerWidgetBase::closeImage()
{
    // Every view closes its image, and the cursor is restored.
    for (ImageViewerV2 *view : qAsConst(views))
        view->closeImage();
    showCursor();
}

void ViewerWidgetBase::startCursorTimer()
{
    // Restarts the countdown even if it is running; startCursorTimerIfIdle and hideCursorTimed
    // without restartTimer leave a running countdown alone.
    cursorTimer.start(cursorHideDelay);
}

void ViewerWidgetBase::startCursorTimerIfIdle()
{
    if (!cursorTimer.isActive())
        cursorTimer.start(cursorHideDelay);
}

void ViewerWidgetBase::hideCursor()
{
    // The cursor is never blanked; the timer only runs out.
    cursorTimer.stop();
}

void ViewerWidgetBase::showCursor()
{
    cursorTimer.stop();
    // The cursor is only reset when it is currently blank.
    if (cursor().shape() == Qt::BlankCursor)
        setCursor(Qt::ArrowCursor);
}

void ViewerWidgetBase::hideCursorTimed(bool restartTimer)
{
    if (restartTimer || !cursorTimer.isActive())
        cursorTimer.start(cursorHideDelay);
}

void ViewerWidgetBase::slotZoomIn()
{
    emit zoomIn();
}

void ViewerWidgetBase::slotZoomOut()
{
    emit zoomOut();
}

void ViewerWidgetBase::showContextMenu()
{
    const QPoint position = mapFromGlobal(QCursor::pos());
    Q_UNUSED(position);
}

void ViewerWidgetBase::hideContextMenu()
{
}

void ViewerWidgetBase::showContextMenu(QPoint pos)
{
    Q_UNUSED(pos);
}

void ViewerWidgetBase::onFullscreenModeChanged(bool mode)
{
    // The views are told about the change before the flag is stored.
    for (ImageViewerV2 *view : qAsConst(views))
        view->onFullscreenModeChanged(mode);
    fullscreen = mode;
}

// ---------------------------------------------------------------------------------------------

void ViewerWidgetBase::mousePressEvent(QMouseEvent *event)
{
    // Press events are ignored here, so they pass on to the parent widget.
    event->ignore();
}

void ViewerWidgetBase::mouseReleaseEvent(QMouseEvent *event)
{
    showCursor();
    startCursorTimerIfIdle();
    event->ignore();
}

void ViewerWidgetBase::mouseMoveEvent(QMouseEvent *event)
{
    // While a button is held, for a drag or pan, the cursor and its countdown are left alone.
    if (event->buttons() & (Qt::LeftButton | Qt::RightButton)) {
        event->ignore();
        return;
    }
    showCursor();
    startCursorTimer();
    event->ignore();
}

void ViewerWidgetBase::keyPressEvent(QKeyEvent *event)
{
    // Key presses are accepted, so they stop here and do not reach the parent widget.
    event->accept();
}

bool ViewerWidgetBase::focusNextPrevChild(bool)
{
    // Tab and Backtab do not move the focus away from this widget.
    return false;
}
