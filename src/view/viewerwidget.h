#pragma once

#include "view/viewerwidgetbase.h"

class QMovieProxy;

// Holds the one image view of the viewing page, relays its signals and turns commands into
// calls of the view.
class ViewerWidget : public ViewerWidgetBase
{
    Q_OBJECT
public:
    explicit ViewerWidget(QWidget *parent = nullptr);
    ~ViewerWidget() override;

    // Both take ownership of what they are given. An empty pixmap clears the view.
    bool displayPixmap(QPixmap *pixmap);
    void replacePixmap(QPixmap *pixmap);
    // A stand-in painted in place of a picture of pictureSize until replacePixmap gives the
    // picture (ImageViewerV2::displayStandIn).
    bool displayStandIn(QPixmap *standIn, const QSize &pictureSize);
    // Takes ownership; a movie that the view refuses is deleted here.
    bool displayAnimation(QMovieProxy *movie);
    void setFrameHook(FrameHook hook, void *context);
    // The sequence's frame on screen is shown again through the hook; nothing for a still.
    void showCurrentFrameAgain();

    bool isDisplaying() const;
    using ViewerWidgetBase::startCursorTimer;

    void deactivateViewer();
    void ensureViewerActive();
    bool hasImage() const;

    ImageViewerV2 *imageViewer() const { return viewer; }

signals:
    void standInOutgrown();
    void animationPaused(bool paused);
    void frameChanged(int frame, QImage image);
    void durationChanged(int duration, int frames);

private slots:
    void onScaleChanged(double scale);
    void onAnimationPlaybackFinished();

public slots:
    void stopPlayback();
    void slotZoom(double scale);
    void pauseResumePlayback();
    void frameStep();
    void frameStepBack();
    void seek(int pos);
    void startPlayback();
    void readSettings();
    void setLoopPlayback(bool mode);

private:
    void activateViewer();
    // Stops playback and makes sure the view is active before it gets a new image.
    void prepareViewer();

    ImageViewerV2 *viewer;
};
