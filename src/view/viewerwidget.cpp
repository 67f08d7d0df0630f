#include "view/viewerwidget.h"

#include "imageio/qmovieproxy.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMetaType>
#include <QMouseEvent>

ViewerWidget::ViewerWidget(QWidget *parent)
    : QWidget(parent)
    , viewer(nullptr)
    , inactive(1)
    , inputsConnected(false)
    , cursorHideDelay(1000)
    , fullscreen(false)
{
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_MouseTracking, true);
    mainLayout.setContentsMargins(0, 0, 0, 0);
    mainLayout.setSpacing(0);
    setLayout(&mainLayout);

    viewer = new ImageViewerV2(this);
    mainLayout.addWidget(viewer);
    viewer->hide();

    connect(viewer, &ImageViewerV2::scalingRequested, this, &ViewerWidget::scalingRequested);
    connect(viewer, &ImageViewerV2::scaleChanged, this, &ViewerWidget::onScaleChanged);
    connect(viewer, &ImageViewerV2::scaleRangeChanged, this, &ViewerWidget::onScaleRangeChanged);
    connect(viewer, &ImageViewerV2::standInOutgrown, this, &ViewerWidget::standInOutgrown);
    connect(viewer, &ImageViewerV2::playbackFinished, this, &ViewerWidget::onAnimationPlaybackFinished);
    connect(this, &ViewerWidget::setFilterNearest, viewer, &ImageViewerV2::setFilterNearest);
    connect(this, &ViewerWidget::setFilterBilinear, viewer, &ImageViewerV2::setFilterBilinear);
    // The locks are toggles: made once here, they stay when the inputs are disconnected and
    // connected again.
    connect(this, &ViewerWidget::toggleLockZoom, viewer, &ImageViewerV2::toggleLockZoom);
    connect(this, &ViewerWidget::toggleLockView, viewer, &ImageViewerV2::toggleLockView);

    activateViewer();
    connectViewerInputs();

    cursorTimer.setSingleShot(true);
    connect(&cursorTimer, &QTimer::timeout, this, &ViewerWidget::hideCursor);

    qRegisterMetaType<QMovieProxy *>("QMovieProxy*");
}

ViewerWidget::~ViewerWidget()
{
    cursorTimer.stop();
    // The view reports nothing while it goes; drop it before the layout it sits in.
    delete viewer;
    viewer = nullptr;
}

// ---------------------------------------------------------------------------------------------

void ViewerWidget::activateViewer()
{
    connect(viewer, SIGNAL(durationChanged(int,int)), this, SIGNAL(durationChanged(int,int)));
    connect(viewer, SIGNAL(frameChanged(int,QImage)), this, SIGNAL(frameChanged(int,QImage)));
    connect(viewer, SIGNAL(animationPaused(bool)), this, SIGNAL(animationPaused(bool)));
    viewer->show();
    inactive = 0;
}

void ViewerWidget::deactivateViewer()
{
    if (inactive != 0)
        return;
    inactive = 1;
    viewer->closeImage();
    viewer->hide();
    disconnect(viewer, SIGNAL(durationChanged(int,int)), this, SIGNAL(durationChanged(int,int)));
    disconnect(viewer, SIGNAL(frameChanged(int,QImage)), this, SIGNAL(frameChanged(int,QImage)));
    disconnect(viewer, SIGNAL(animationPaused(bool)), this, SIGNAL(animationPaused(bool)));
}

void ViewerWidget::ensureViewerActive()
{
    if (inactive != 0)
        activateViewer();
}

void ViewerWidget::connectViewerInputs()
{
    connect(this, &ViewerWidget::zoomIn, viewer, &ImageViewerV2::zoomIn);
    connect(this, &ViewerWidget::zoomOut, viewer, &ImageViewerV2::zoomOut);
    connect(this, &ViewerWidget::zoomInCursor, viewer, &ImageViewerV2::zoomInCursor);
    connect(this, &ViewerWidget::zoomOutCursor, viewer, &ImageViewerV2::zoomOutCursor);
    connect(this, &ViewerWidget::scrollUp, viewer, &ImageViewerV2::scrollUp);
    connect(this, &ViewerWidget::scrollDown, viewer, &ImageViewerV2::scrollDown);
    connect(this, &ViewerWidget::scrollLeft, viewer, &ImageViewerV2::scrollLeft);
    connect(this, &ViewerWidget::scrollRight, viewer, &ImageViewerV2::scrollRight);
    connect(this, &ViewerWidget::fitWindow, viewer, &ImageViewerV2::setFitWindow);
    connect(this, &ViewerWidget::fitWidth, viewer, &ImageViewerV2::setFitWidth);
    connect(this, &ViewerWidget::fitOriginal, viewer, &ImageViewerV2::setFitOriginal);
    connect(viewer, &ImageViewerV2::draggedOut, this, &ViewerWidget::draggedOut);
    viewer->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    inputsConnected = true;
}

void ViewerWidget::disconnectViewerInputs()
{
    if (!inputsConnected)
        return;
    disconnect(this, &ViewerWidget::zoomIn, viewer, &ImageViewerV2::zoomIn);
    disconnect(this, &ViewerWidget::zoomOut, viewer, &ImageViewerV2::zoomOut);
    disconnect(this, &ViewerWidget::zoomInCursor, viewer, &ImageViewerV2::zoomInCursor);
    disconnect(this, &ViewerWidget::zoomOutCursor, viewer, &ImageViewerV2::zoomOutCursor);
    disconnect(this, &ViewerWidget::scrollUp, viewer, &ImageViewerV2::scrollUp);
    disconnect(this, &ViewerWidget::scrollDown, viewer, &ImageViewerV2::scrollDown);
    disconnect(this, &ViewerWidget::scrollLeft, viewer, &ImageViewerV2::scrollLeft);
    disconnect(this, &ViewerWidget::scrollRight, viewer, &ImageViewerV2::scrollRight);
    disconnect(this, &ViewerWidget::fitWindow, viewer, &ImageViewerV2::setFitWindow);
    disconnect(this, &ViewerWidget::fitWidth, viewer, &ImageViewerV2::setFitWidth);
    disconnect(this, &ViewerWidget::fitOriginal, viewer, &ImageViewerV2::setFitOriginal);
    disconnect(viewer, &ImageViewerV2::draggedOut, this, &ViewerWidget::draggedOut);
    viewer->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    inputsConnected = false;
}

void ViewerWidget::ensureViewerInputs()
{
    if (!inputsConnected)
        connectViewerInputs();
}

bool ViewerWidget::viewerInputsConnected() const
{
    return inputsConnected;
}

// ---------------------------------------------------------------------------------------------

bool ViewerWidget::displayPixmap(QPixmap *pixmap)
{
    if (!pixmap)
        return false;
    if (pixmap->isNull()) {
        // A failed read must not leave the previous picture on screen.
        delete pixmap;
        stopPlayback();
        viewer->closeImage();
        return false;
    }
    prepareViewer();
    viewer->displayPixmap(pixmap);
    startCursorTimerIfIdle();
    return true;
}

bool ViewerWidget::displayStandIn(QPixmap *standIn, const QSize &pictureSize)
{
    if (!standIn || standIn->isNull())
        return displayPixmap(standIn);
    prepareViewer();
    viewer->displayStandIn(standIn, pictureSize);
    startCursorTimerIfIdle();
    return true;
}

void ViewerWidget::replacePixmap(QPixmap *pixmap)
{
    if (!pixmap || pixmap->isNull()) {
        delete pixmap;
        return;
    }
    prepareViewer();
    viewer->replacePixmap(pixmap);
    startCursorTimerIfIdle();
}

bool ViewerWidget::displayAnimation(QMovieProxy *movie)
{
    if (!movie)
        return false;
    prepareViewer();
    if (movie->isValid())
        viewer->displayAnimation(movie);
    else
        delete movie;
    startCursorTimerIfIdle();
    return true;
}

void ViewerWidget::prepareViewer()
{
    stopPlayback();
    if (inactive != 0)
        activateViewer();
}

void ViewerWidget::startCursorTimerIfIdle()
{
    if (!cursorTimer.isActive())
        cursorTimer.start(cursorHideDelay);
}

void ViewerWidget::setFrameHook(FrameHook hook, void *context)
{
    viewer->setFrameHook(hook, context);
}

void ViewerWidget::showCurrentFrameAgain()
{
    if (inactive == 0 && viewer->hasAnimation())
        viewer->showCurrentFrameAgain();
}

double ViewerWidget::currentScale() const
{
    return inactive == 0 ? double(viewer->currentScale()) : 1.0;
}

double ViewerWidget::maximumScale() const
{
    return viewer->maximumScale();
}

double ViewerWidget::minimumScale() const
{
    return viewer->minimumScale();
}

ImageFitMode ViewerWidget::fitMode() const
{
    return viewer->fitMode();
}

bool ViewerWidget::isDisplaying() const
{
    return viewer->isDisplaying();
}

void ViewerWidget::startCursorTimer()
{
    cursorTimer.start(cursorHideDelay);
}

QRect ViewerWidget::imageViewportRect() const
{
    return inactive == 0 ? viewer->imageViewportRect() : QRect();
}

QSize ViewerWidget::sourceSize() const
{
    return inactive == 0 ? viewer->sourceSize() : QSize(0, 0);
}

std::shared_ptr<QPixmap> ViewerWidget::sharedPixmap() const
{
    return viewer->sharedPixmap();
}

bool ViewerWidget::hasImage() const
{
    return inactive == 0 && viewer->isDisplaying();
}

bool ViewerWidget::lockZoomEnabled() const
{
    return viewer->lockZoomEnabled();
}

bool ViewerWidget::lockViewEnabled() const
{
    return viewer->lockViewEnabled();
}

ScalingFilter ViewerWidget::scalingFilter() const
{
    return viewer->scalingFilter();
}

// ---------------------------------------------------------------------------------------------

void ViewerWidget::onScaleChanged(double scale)
{
    if (isVisible())
        emit scaleChanged(scale);
}

void ViewerWidget::onScaleRangeChanged(double minimum, double maximum)
{
    if (isVisible())
        emit scaleRangeChanged(minimum, maximum);
}

void ViewerWidget::onAnimationPlaybackFinished()
{
    if (inactive == 0)
        emit playbackFinished();
}

void ViewerWidget::stopPlayback()
{
    if (inactive == 0 && viewer->hasAnimation())
        viewer->stopAnimation();
}

void ViewerWidget::setFitMode(ImageFitMode mode)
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

void ViewerWidget::closeImage()
{
    viewer->closeImage();
    showCursor();
}

void ViewerWidget::hideCursor()
{
    // The cursor is never blanked; the timer only runs out.
    cursorTimer.stop();
}

void ViewerWidget::showCursor()
{
    cursorTimer.stop();
    if (cursor().shape() == Qt::BlankCursor)
        setCursor(Qt::ArrowCursor);
}

void ViewerWidget::hideCursorTimed(bool restartTimer)
{
    if (restartTimer || !cursorTimer.isActive())
        cursorTimer.start(cursorHideDelay);
}

void ViewerWidget::slotZoomIn()
{
    emit zoomIn();
}

void ViewerWidget::slotZoomOut()
{
    emit zoomOut();
}

void ViewerWidget::slotZoom(double scale)
{
    viewer->zoom(float(scale));
}

void ViewerWidget::pauseResumePlayback()
{
    if (viewer->hasAnimation())
        viewer->togglePlayback();
}

void ViewerWidget::frameStep()
{
    if (!viewer->hasAnimation())
        return;
    viewer->stopAnimation();
    viewer->nextFrame();
}

void ViewerWidget::frameStepBack()
{
    if (!viewer->hasAnimation())
        return;
    viewer->stopAnimation();
    viewer->prevFrame();
}

void ViewerWidget::seek(int pos)
{
    if (!viewer->hasAnimation())
        return;
    viewer->stopAnimation();
    viewer->showAnimationFrame(pos);
}

void ViewerWidget::startPlayback()
{
    if (inactive == 0 && viewer->hasAnimation())
        viewer->startAnimation();
}

void ViewerWidget::showContextMenu()
{
    const QPoint position = mapFromGlobal(QCursor::pos());
    Q_UNUSED(position);
}

void ViewerWidget::hideContextMenu()
{
}

void ViewerWidget::showContextMenu(QPoint pos)
{
    Q_UNUSED(pos);
}

void ViewerWidget::onFullscreenModeChanged(bool mode)
{
    viewer->onFullscreenModeChanged(mode);
    fullscreen = mode;
}

void ViewerWidget::readSettings()
{
}

void ViewerWidget::setLoopPlayback(bool mode)
{
    viewer->setLoopPlayback(mode);
}

// ---------------------------------------------------------------------------------------------

void ViewerWidget::mousePressEvent(QMouseEvent *event)
{
    event->ignore();
}

void ViewerWidget::mouseReleaseEvent(QMouseEvent *event)
{
    showCursor();
    startCursorTimerIfIdle();
    event->ignore();
}

void ViewerWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & (Qt::LeftButton | Qt::RightButton)) {
        event->ignore();
        return;
    }
    showCursor();
    cursorTimer.start(cursorHideDelay);
    event->ignore();
}

void ViewerWidget::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}

bool ViewerWidget::focusNextPrevChild(bool)
{
    return false;
}
