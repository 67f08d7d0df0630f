#pragma once

#include "view/imageviewerv2.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QWidget>

#include <memory>

class QMovieProxy;

// Holds the one image view of the viewing page, relays its signals and turns commands into
// calls of the view.
class ViewerWidget : public QWidget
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

    double currentScale() const;
    double maximumScale() const;
    double minimumScale() const;
    ImageFitMode fitMode() const;
    bool isDisplaying() const;
    void startCursorTimer();

    void deactivateViewer();
    void disconnectViewerInputs();
    void ensureViewerActive();
    void ensureViewerInputs();
    bool viewerInputsConnected() const;
    QRect imageViewportRect() const;
    QSize sourceSize() const;
    std::shared_ptr<QPixmap> sharedPixmap() const;
    bool hasImage() const;
    bool lockZoomEnabled() const;
    bool lockViewEnabled() const;
    ScalingFilter scalingFilter() const;

    bool isActive() const { return inactive == 0; }
    bool isCursorTimerActive() const { return cursorTimer.isActive(); }
    ImageViewerV2 *imageViewer() const { return viewer; }

signals:
    void scalingRequested(QSize size, ScalingFilter filter);
    void zoomIn();
    void zoomOut();
    void zoomInCursor();
    void zoomOutCursor();
    void scrollUp();
    void scrollDown();
    void scrollLeft();
    void scrollRight();
    void fitWindow();
    void fitWidth();
    void fitOriginal();
    void toggleTransparencyGrid();
    void draggedOut();
    void setFilterNearest();
    void setFilterBilinear();
    void playbackFinished();
    void toggleLockZoom();
    void toggleLockView();
    void scaleChanged(double scale);
    void scaleRangeChanged(double minimum, double maximum);
    void standInOutgrown();
    void animationPaused(bool paused);
    void frameChanged(int frame, QImage image);
    void durationChanged(int duration, int frames);

private slots:
    void onScaleChanged(double scale);
    void onScaleRangeChanged(double minimum, double maximum);
    void onAnimationPlaybackFinished();

public slots:
    void stopPlayback();
    void setFitMode(ImageFitMode mode);
    void closeImage();
    void hideCursor();
    void showCursor();
    void hideCursorTimed(bool restartTimer);
    void slotZoomIn();
    void slotZoomOut();
    void slotZoom(double scale);
    void pauseResumePlayback();
    void frameStep();
    void frameStepBack();
    void seek(int pos);
    void startPlayback();
    void showContextMenu();
    void hideContextMenu();
    void showContextMenu(QPoint pos);
    void onFullscreenModeChanged(bool mode);
    void readSettings();
    void setLoopPlayback(bool mode);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void activateViewer();
    void connectViewerInputs();
    // Stops playback and makes sure the view is active before it gets a new image.
    void prepareViewer();
    void startCursorTimerIfIdle();

    QHBoxLayout mainLayout;
    ImageViewerV2 *viewer;
    int inactive;
    bool inputsConnected;
    QTimer cursorTimer;
    int cursorHideDelay;
    bool fullscreen;
};
