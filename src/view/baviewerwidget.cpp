#include "view/baviewerwidget.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>

Q_LOGGING_CATEGORY(lcBAViewer, "lumora.view.baviewer", QtWarningMsg)

BAViewerWidget::BAViewerWidget(QWidget *parent)
    : QWidget(parent)
    , beforeViewer(nullptr)
    , afterViewer(nullptr)
    , inactive(1)
    , inputsConnected(false)
    , cursorHideDelay(1000)
    , fullscreen(false)
    , showBoth(false)
    , stepRelayDepth(0)
    , stepScaleChanged(false)
{
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_MouseTracking, true);
    mainLayout.setContentsMargins(0, 0, 0, 0);
    mainLayout.setSpacing(0);
    setLayout(&mainLayout);

    beforeViewer = createViewer();
    afterViewer = createViewer();
    mainLayout.addWidget(afterViewer, 1);
    mainLayout.addWidget(beforeViewer, 1);

    activateViewers(showBoth);
    connectViewerInputs();

    cursorTimer.setSingleShot(true);
    connect(&cursorTimer, &QTimer::timeout, this, &BAViewerWidget::hideCursor);
}

BAViewerWidget::~BAViewerWidget()
{
    cursorTimer.stop();
    // The views go before the layout they sit in.
    delete afterViewer;
    afterViewer = nullptr;
    delete beforeViewer;
    beforeViewer = nullptr;
}

ImageViewerV2 *BAViewerWidget::createViewer()
{
    auto *viewer = new ImageViewerV2(this);
    connect(viewer, &ImageViewerV2::scalingRequested, this, &BAViewerWidget::scalingRequested);
    connect(viewer, &ImageViewerV2::scaleChanged, this, &BAViewerWidget::onScaleChanged);
    connect(viewer, &ImageViewerV2::scaleRangeChanged, this, &BAViewerWidget::onScaleRangeChanged);
    connect(viewer, &ImageViewerV2::positionChanged, this, &BAViewerWidget::onPositionChanged);
    connect(this, &BAViewerWidget::setFilterNearest, viewer, &ImageViewerV2::setFilterNearest);
    connect(this, &BAViewerWidget::setFilterBilinear, viewer, &ImageViewerV2::setFilterBilinear);
    // The locks are toggles: made once here, they stay when the inputs are disconnected and
    // connected again.
    connect(this, &BAViewerWidget::toggleLockZoom, viewer, &ImageViewerV2::toggleLockZoom);
    connect(this, &BAViewerWidget::toggleLockView, viewer, &ImageViewerV2::toggleLockView);
    viewer->hide();
    return viewer;
}

// ---------------------------------------------------------------------------------------------

void BAViewerWidget::activateViewers(bool both)
{
    beforeViewer->show();
    if (both)
        afterViewer->show();
    inactive = 0;
}

void BAViewerWidget::ensureViewersActive()
{
    if (inactive != 0)
        activateViewers(showBoth);
}

void BAViewerWidget::deactivateViewers()
{
    if (inactive != 0)
        return;
    inactive = 1;
    beforeViewer->closeImage();
    afterViewer->closeImage();
    beforeViewer->hide();
    afterViewer->hide();
}

void BAViewerWidget::setShowBoth(bool both)
{
    if (inactive != 0)
        return;
    beforeViewer->show();
    afterViewer->setVisible(both);
    showBoth = both;
}

void BAViewerWidget::connectInputs(ImageViewerV2 *viewer)
{
    connect(this, &BAViewerWidget::zoomIn, viewer, &ImageViewerV2::zoomIn);
    connect(this, &BAViewerWidget::zoomOut, viewer, &ImageViewerV2::zoomOut);
    connect(this, &BAViewerWidget::zoomInCursor, viewer, &ImageViewerV2::zoomInCursor);
    connect(this, &BAViewerWidget::zoomOutCursor, viewer, &ImageViewerV2::zoomOutCursor);
    connect(this, &BAViewerWidget::scrollUp, viewer, &ImageViewerV2::scrollUp);
    connect(this, &BAViewerWidget::scrollDown, viewer, &ImageViewerV2::scrollDown);
    connect(this, &BAViewerWidget::scrollLeft, viewer, &ImageViewerV2::scrollLeft);
    connect(this, &BAViewerWidget::scrollRight, viewer, &ImageViewerV2::scrollRight);
    connect(this, &BAViewerWidget::zoom, viewer, &ImageViewerV2::zoom);
    connect(this, &BAViewerWidget::fitWindow, viewer, &ImageViewerV2::setFitWindow);
    connect(this, &BAViewerWidget::fitWidth, viewer, &ImageViewerV2::setFitWidth);
    connect(this, &BAViewerWidget::fitOriginal, viewer, &ImageViewerV2::setFitOriginal);
    connect(viewer, &ImageViewerV2::draggedOut, this, &BAViewerWidget::draggedOut);
    viewer->setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void BAViewerWidget::disconnectInputs(ImageViewerV2 *viewer)
{
    // The two lock connections stay (createViewer).
    disconnect(this, &BAViewerWidget::zoomIn, viewer, &ImageViewerV2::zoomIn);
    disconnect(this, &BAViewerWidget::zoomOut, viewer, &ImageViewerV2::zoomOut);
    disconnect(this, &BAViewerWidget::zoomInCursor, viewer, &ImageViewerV2::zoomInCursor);
    disconnect(this, &BAViewerWidget::zoomOutCursor, viewer, &ImageViewerV2::zoomOutCursor);
    disconnect(this, &BAViewerWidget::scrollUp, viewer, &ImageViewerV2::scrollUp);
    disconnect(this, &BAViewerWidget::scrollDown, viewer, &ImageViewerV2::scrollDown);
    disconnect(this, &BAViewerWidget::scrollLeft, viewer, &ImageViewerV2::scrollLeft);
    disconnect(this, &BAViewerWidget::scrollRight, viewer, &ImageViewerV2::scrollRight);
    disconnect(this, &BAViewerWidget::zoom, viewer, &ImageViewerV2::zoom);
    disconnect(this, &BAViewerWidget::fitWindow, viewer, &ImageViewerV2::setFitWindow);
    disconnect(this, &BAViewerWidget::fitWidth, viewer, &ImageViewerV2::setFitWidth);
    disconnect(this, &BAViewerWidget::fitOriginal, viewer, &ImageViewerV2::setFitOriginal);
    disconnect(viewer, &ImageViewerV2::draggedOut, this, &BAViewerWidget::draggedOut);
    viewer->setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void BAViewerWidget::connectViewerInputs()
{
    // Slots run in the order of connection: the relay opens before the views take the step
    // and closes after both have.
    const auto begin = [this]() { beginStepRelay(); };
    const auto end = [this]() { endStepRelay(); };
    stepRelayConnections << connect(this, &BAViewerWidget::zoomIn, this, begin)
                         << connect(this, &BAViewerWidget::zoomOut, this, begin)
                         << connect(this, &BAViewerWidget::zoomInCursor, this, begin)
                         << connect(this, &BAViewerWidget::zoomOutCursor, this, begin);
    connectInputs(beforeViewer);
    connectInputs(afterViewer);
    stepRelayConnections << connect(this, &BAViewerWidget::zoomIn, this, end)
                         << connect(this, &BAViewerWidget::zoomOut, this, end)
                         << connect(this, &BAViewerWidget::zoomInCursor, this, end)
                         << connect(this, &BAViewerWidget::zoomOutCursor, this, end);
    inputsConnected = true;
}

void BAViewerWidget::beginStepRelay()
{
    if (stepRelayDepth++ == 0)
        stepScaleChanged = false;
}

void BAViewerWidget::endStepRelay()
{
    if (stepRelayDepth == 0 || --stepRelayDepth > 0)
        return;
    if (stepScaleChanged && isVisible())
        emit scaleChanged(double(beforeViewer->currentScale()));
    stepScaleChanged = false;
}

void BAViewerWidget::disconnectViewerInputs()
{
    if (!inputsConnected)
        return;
    for (const QMetaObject::Connection &connection : qAsConst(stepRelayConnections))
        disconnect(connection);
    stepRelayConnections.clear();
    stepRelayDepth = 0;
    disconnectInputs(beforeViewer);
    disconnectInputs(afterViewer);
    inputsConnected = false;
}

void BAViewerWidget::ensureViewerInputs()
{
    if (!inputsConnected)
        connectViewerInputs();
}

// ---------------------------------------------------------------------------------------------

bool BAViewerWidget::displayPixmap(QPixmap *pixmap)
{
    if (!pixmap)
        return false;
    if (pixmap->isNull()) {
        delete pixmap;
        return false;
    }
    if (inactive != 0)
        activateViewers(showBoth);
    auto *copy = new QPixmap(pixmap->copy());
    beforeViewer->displayPixmap(pixmap);
    afterViewer->displayPixmap(copy);
    startCursorTimerIfIdle();
    return true;
}

void BAViewerWidget::replacePixmap(QPixmap *pixmap)
{
    if (!pixmap || pixmap->isNull()) {
        delete pixmap;
        return;
    }
    beforeViewer->replacePixmap(pixmap);
    startCursorTimerIfIdle();
}

void BAViewerWidget::startCursorTimerIfIdle()
{
    if (!cursorTimer.isActive())
        cursorTimer.start(cursorHideDelay);
}

double BAViewerWidget::currentScale() const
{
    return inactive == 0 ? double(beforeViewer->currentScale()) : 1.0;
}

double BAViewerWidget::maximumScale() const
{
    return beforeViewer->maximumScale();
}

double BAViewerWidget::minimumScale() const
{
    return beforeViewer->minimumScale();
}

ImageFitMode BAViewerWidget::fitMode() const
{
    return beforeViewer->fitMode();
}

bool BAViewerWidget::lockZoomEnabled() const
{
    return beforeViewer->lockZoomEnabled();
}

bool BAViewerWidget::lockViewEnabled() const
{
    return beforeViewer->lockViewEnabled();
}

ScalingFilter BAViewerWidget::scalingFilter() const
{
    return beforeViewer->scalingFilter();
}

QRect BAViewerWidget::imageViewportRect() const
{
    return inactive == 0 ? beforeViewer->imageViewportRect() : QRect();
}

QSize BAViewerWidget::sourceSize() const
{
    return inactive == 0 ? beforeViewer->sourceSize() : QSize(0, 0);
}

std::shared_ptr<QPixmap> BAViewerWidget::sharedPixmap() const
{
    return beforeViewer->sharedPixmap();
}

// ---------------------------------------------------------------------------------------------

void BAViewerWidget::onScaleChanged(double scale)
{
    if (!isVisible())
        return;
    if (stepRelayDepth > 0) {
        stepScaleChanged = true;
        return;
    }
    QObject *from = sender();
    // The mirrored view must not answer with a scale change of its own.
    const bool beforeBlocked = beforeViewer->blockSignals(true);
    const bool afterBlocked = afterViewer->blockSignals(true);
    if (from == beforeViewer) {
        afterViewer->zoom(float(scale));
        qCDebug(lcBAViewer) << "after";
        afterViewer->viewport()->repaint();
    } else if (from == afterViewer) {
        beforeViewer->zoom(float(scale));
        qCDebug(lcBAViewer) << "before";
        beforeViewer->viewport()->repaint();
    }
    beforeViewer->blockSignals(beforeBlocked);
    afterViewer->blockSignals(afterBlocked);
    emit scaleChanged(scale);
}

void BAViewerWidget::onScaleRangeChanged(double minimum, double maximum)
{
    if (isVisible())
        emit scaleRangeChanged(minimum, maximum);
}

void BAViewerWidget::onPositionChanged(int x, int y)
{
    if (!isVisible())
        return;
    QObject *from = sender();
    disconnect(beforeViewer, &ImageViewerV2::positionChanged, this, &BAViewerWidget::onPositionChanged);
    disconnect(afterViewer, &ImageViewerV2::positionChanged, this, &BAViewerWidget::onPositionChanged);
    if (from == beforeViewer)
        afterViewer->scrollToPosition(x, y);
    else if (from == afterViewer)
        beforeViewer->scrollToPosition(x, y);
    connect(beforeViewer, &ImageViewerV2::positionChanged, this, &BAViewerWidget::onPositionChanged);
    connect(afterViewer, &ImageViewerV2::positionChanged, this, &BAViewerWidget::onPositionChanged);
}

void BAViewerWidget::setFitMode(ImageFitMode mode)
{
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

void BAViewerWidget::closeImage()
{
    beforeViewer->closeImage();
    afterViewer->closeImage();
    showCursor();
}

void BAViewerWidget::hideCursor()
{
    // The cursor is never blanked; the timer only runs out.
    cursorTimer.stop();
}

void BAViewerWidget::showCursor()
{
    cursorTimer.stop();
    if (cursor().shape() == Qt::BlankCursor)
        setCursor(Qt::ArrowCursor);
}

void BAViewerWidget::hideCursorTimed(bool restartTimer)
{
    if (restartTimer || !cursorTimer.isActive())
        cursorTimer.start(cursorHideDelay);
}

void BAViewerWidget::slotZoomIn()
{
    emit zoomIn();
}

void BAViewerWidget::slotZoomOut()
{
    emit zoomOut();
}

void BAViewerWidget::slotZoom(double scale)
{
    emit zoom(scale);
}

void BAViewerWidget::showContextMenu()
{
    const QPoint position = mapFromGlobal(QCursor::pos());
    Q_UNUSED(position);
}

void BAViewerWidget::hideContextMenu()
{
}

void BAViewerWidget::showContextMenu(QPoint pos)
{
    Q_UNUSED(pos);
}

void BAViewerWidget::onFullscreenModeChanged(bool mode)
{
    beforeViewer->onFullscreenModeChanged(mode);
    afterViewer->onFullscreenModeChanged(mode);
    fullscreen = mode;
}

// ---------------------------------------------------------------------------------------------

void BAViewerWidget::mousePressEvent(QMouseEvent *event)
{
    event->ignore();
}

void BAViewerWidget::mouseReleaseEvent(QMouseEvent *event)
{
    showCursor();
    startCursorTimerIfIdle();
    event->ignore();
}

void BAViewerWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & (Qt::LeftButton | Qt::RightButton)) {
        event->ignore();
        return;
    }
    showCursor();
    cursorTimer.start(cursorHideDelay);
    event->ignore();
}

void BAViewerWidget::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}

bool BAViewerWidget::focusNextPrevChild(bool)
{
    return false;
}
