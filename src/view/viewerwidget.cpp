/*
 * Wraps a single ImageViewerV2 page: it passes pixmaps, movies and playback commands to the view
 * and relays the view's duration, frame and pause signals while the view is active. The inactive
 * flag from the base class records whether those relays exist. activateViewer connects them and
 * shows the view; deactivateViewer closes the image, hides the view and disconnects them. Every
 * display call goes through prepareViewer, which stops playback and reactivates the view first.
 */
#include "view/viewerwidget.h"

#include "imageio/qmovieproxy.h"

#include <QMetaType>

ViewerWidget::ViewerWidget(QWidget *parent)
    : ViewerWidgetBase(parent)
    , viewer(nullptr)
{
    // Parented to this widget, but deleted explicitly through deleteViews in the destructor.
    viewer = new ImageViewerV2(this);
    mainLayout.addWidget(viewer);
    addView(viewer);

    connect(viewer, &ImageViewerV2::scaleChanged, this, &ViewerWidget::onScaleChanged);
    connect(viewer, &ImageViewerV2::standInOutgrown, this, &ViewerWidget::standInOutgrown);
    connect(viewer, &ImageViewerV2::playbackFinished, this, &ViewerWidget::onAnimationPlaybackFinished);

    // The base class starts with inactive = 1, so this first activation makes the relay
    // connections once.
    activateViewer();
    ensureViewerInputs();

    // Lets QMovieProxy pointers travel through queued signal connections.
    qRegisterMetaType<QMovieProxy *>("QMovieProxy*");
}

ViewerWidget::~ViewerWidget()
{
    // The view reports nothing while it goes.
    deleteViews();
    viewer = nullptr;
}

// ---------------------------------------------------------------------------------------------

void ViewerWidget::activateViewer()
{
    // String-based connections are not made unique, so a second call without deactivateViewer
    // would relay every signal twice. Callers therefore check inactive first.
    connect(viewer, SIGNAL(durationChanged(int,int)), this, SIGNAL(durationChanged(int,int)));
    connect(viewer, SIGNAL(frameChanged(int,QImage)), this, SIGNAL(frameChanged(int,QImage)));
    connect(viewer, SIGNAL(animationPaused(bool)), this, SIGNAL(animationPaused(bool)));
    viewer->show();
    inactive = 0;
}

void ViewerWidget::deactivateViewer()
{
    // Repeated calls do nothing, so the view is never closed or disconnected twice.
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

// ---------------------------------------------------------------------------------------------

bool ViewerWidget::displayPixmap(QPixmap *pixmap)
{
    // A null pointer owns nothing and leaves the view as it is.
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
    // The cursor countdown is only started if it is not already running, so a stream of new images
    // does not keep extending it.
    startCursorTimerIfIdle();
    return true;
}

bool ViewerWidget::displayStandIn(QPixmap *standIn, const QSize &pictureSize)
{
    // A null pixmap returns false. An empty one clears the view through displayPixmap.
    if (!standIn || standIn->isNull())
        return displayPixmap(standIn);
    prepareViewer();
    viewer->displayStandIn(standIn, pictureSize);
    startCursorTimerIfIdle();
    return true;
}

void ViewerWidget::replacePixmap(QPixmap *pixmap)
{
    // An empty replacement is deleted and leaves the current picture on screen.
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
    // Returns true for any non-null movie, including an invalid one that is deleted instead of
    // shown.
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

void ViewerWidget::setFrameHook(FrameHook hook, void *context)
{
    viewer->setFrameHook(hook, context);
}

void ViewerWidget::showCurrentFrameAgain()
{
    // Nothing happens while the view is inactive or shows a still image.
    if (inactive == 0 && viewer->hasAnimation())
        viewer->showCurrentFrameAgain();
}

bool ViewerWidget::isDisplaying() const
{
    return viewer->isDisplaying();
}

bool ViewerWidget::hasImage() const
{
    // Unlike isDisplaying, this is also false while the view is deactivated.
    return inactive == 0 && viewer->isDisplaying();
}

// ---------------------------------------------------------------------------------------------

void ViewerWidget::onScaleChanged(double scale)
{
    // Scale changes are only passed on while the widget is visible.
    if (isVisible())
        emit scaleChanged(scale);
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
    // Playback is stopped first so it does not carry on from the stepped frame; frameStepBack and
    // seek do the same.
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

void ViewerWidget::readSettings()
{
}

void ViewerWidget::setLoopPlayback(bool mode)
{
    viewer->setLoopPlayback(mode);
}
