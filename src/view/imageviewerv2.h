#pragma once

#include "view/pictureitem.h"

#include <QGraphicsView>
#include <QImage>
#include <QPointF>
#include <QSize>

#include <memory>

class QGraphicsScene;
class QMovieProxy;
class QScrollBar;
class QTimeLine;
class QTimer;

enum ImageFitMode {
    FitWindow = 0,   // the whole image inside the view
    FitWidth = 1,    // the image width fills the view width, top aligned
    FitOriginal = 2, // one image pixel per device pixel
    FitFree = 3      // any scale the user zoomed to
};

enum ScalingFilter {
    FilterNearest = 0,
    FilterBilinear = 1
};

// How the view reacts to scrolling input; the view always reports ImageScrollingZoom.
enum ImageScrolling {
    ImageScrollingZoom = 2
};

// Called for every animation frame before it is reported and shown; it may replace the
// frame's content. Its result is not used.
typedef bool (*FrameHook)(QPixmap *frame, void *context);

Q_DECLARE_METATYPE(ImageFitMode)
Q_DECLARE_METATYPE(ScalingFilter)

// Zoomable view of one still pixmap or one animation. The view itself stays at scale 1;
// zooming scales the pixmap item, and a scale of 1.0 shows one image pixel per device pixel.
class ImageViewerV2 : public QGraphicsView
{
    Q_OBJECT
public:
    explicit ImageViewerV2(QWidget *parent = nullptr);
    ~ImageViewerV2() override;

    virtual ImageFitMode fitMode() const;
    virtual QRect imageViewportRect() const;
    virtual float currentScale() const;
    virtual QSize sourceSize() const;
    // Take ownership of a heap pixmap; the one already shown changes nothing.
    virtual void displayPixmap(QPixmap *pixmap);
    virtual void replacePixmap(QPixmap *pixmap);
    // Takes ownership of a stand-in for a picture of pictureSize pixels, which is shown in every
    // respect as that picture would be (size, scale, fit, place) while the stand-in is painted
    // in its place. replacePixmap with the picture itself ends it without any other change.
    // standInOutgrown is emitted whenever the view is zoomed beyond the stand-in's pixels.
    void displayStandIn(QPixmap *standIn, const QSize &pictureSize);
    bool showsStandIn() const;
    // Takes ownership of a valid movie only; the caller keeps a null or invalid one. The movie
    // already shown changes nothing.
    virtual void displayAnimation(QMovieProxy *movie);
    virtual bool isDisplaying() const;
    virtual bool imageFits() const;
    virtual ScalingFilter scalingFilter() const;
    virtual QWidget *widget();

    void setFrameHook(FrameHook hook, void *context);
    // Shows the movie's current frame once more, through the frame hook as any frame, so that
    // a change of what the hook does is seen at once, also while playback is paused.
    void showCurrentFrameAgain();
    bool hasAnimation() const;
    void togglePlayback();
    void setZoomAnchor(const QPoint &viewportPoint);
    std::shared_ptr<QPixmap> sharedPixmap() const;
    // Sets both scroll bars at once, then keeps the image inside the view's rules.
    void scrollToPosition(int x, int y);

    float minimumScale() const { return minScale; }
    float maximumScale() const { return maxScale; }
    float fitWindowScaleValue() const { return fitWindowScale; }
    bool loopPlaybackEnabled() const { return loopPlayback; }
    // True also while playback waits for a frame that the source gets ready.
    bool isAnimationRunning() const;
    // The frame that the source gets ready off the GUI thread, to be shown when it is there;
    // -1 when none is awaited.
    int awaitedAnimationFrame() const;
    int lockModeValue() const { return lockMode; }

    // Kept with the class; the application does not call them.
    void refreshScaleRange();
    void showPixmapItem();
    void rememberLockedViewPosition();
    QPointF snapToViewGrid(const QPointF &scenePoint) const;
    QSize displayedSize() const;
    bool displayedImageFits() const;
    void resetToOriginalScale();
    void setPixmapIfAny(QPixmap *pixmap);

signals:
    void scalingRequested(QSize size, ScalingFilter filter);
    void scaleChanged(double scale);
    void scaleRangeChanged(double minimum, double maximum);
    void sourceSizeChanged(QSize size);
    void imageAreaChanged(QRect area);
    void draggedOut();
    void playbackFinished();
    void animationPaused(bool paused);
    void frameChanged(int frame, QImage image);
    void durationChanged(int duration, int frames);
    void positionChanged(int x, int y);
    void standInOutgrown();

public slots:
    virtual void setFitMode(ImageFitMode mode);
    virtual void setFitOriginal();
    virtual void setFitWidth();
    virtual void setFitWindow();
    virtual void zoomIn();
    virtual void zoomOut();
    virtual void zoomInCursor();
    virtual void zoomOutCursor();
    virtual void zoom(float scale);
    virtual void readSettings();
    virtual void scrollUp();
    virtual void scrollDown();
    virtual void scrollLeft();
    virtual void scrollRight();
    virtual void startAnimation();
    virtual void stopAnimation();
    virtual void closeImage();
    virtual void setExpandImage(bool mode);
    virtual void show();
    virtual void hide();
    virtual void setFilterNearest();
    virtual void setFilterBilinear();
    virtual void setScalingFilter(ScalingFilter filter);

    void setLoopPlayback(bool mode);
    void nextFrame();
    void prevFrame();
    bool showAnimationFrame(int frame);
    void onFullscreenModeChanged(bool mode);
    void toggleLockZoom();
    bool lockZoomEnabled() const;
    void toggleLockView();
    bool lockViewEnabled() const;
    ImageScrolling imageScrolling() const;

protected slots:
    void onAnimationTimer();
    void onFrameWaitTimer();

private slots:
    void requestScaling();
    void scrollToX(int x);
    void scrollToY(int y);
    void onScrollTimelineFinished();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setScale(float scale);
    // Makes the scene large enough to scroll over the whole zoomed picture.
    void fitSceneToImage();
    void zoomAnchored(float scale);
    // Anchored zoom, then the edge rules; the fit mode follows the new scale.
    void zoomWithFitRule(float scale);
    void zoomAboutCentre(float scale);
    void zoomStepAtCursor(double factor, const QPoint *cursor);
    void applyZoomFitRule();
    void prepareZoomFitRule(float scale);
    void updateFitWindowScale();
    void updateScaleRange();
    Qt::TransformationMode transformationMode() const;
    void applyFitMode();
    void fitWindow();
    void fitWidth();
    void setScaleByOriginMode(float scale);
    // Takes ownership; false, with the pixmap deleted, when it is null or empty.
    bool adoptPixmap(QPixmap *pixmap);
    void setPixmap(QPixmap *pixmap);
    // The rest of showing a pixmap just adopted: place, scale range, fit.
    void showNewPixmap();
    void swapPixmap(QPixmap *pixmap);
    void placePixmapItem();
    void clearPixmapItem();
    void centerOnPoint(const QPointF &scenePoint);
    void applyNewImageFit();
    void showMovieFrame();
    // Runs the frame hook; true when it changed the frame.
    bool applyFrameHook(QPixmap *frame);
    void startFrameTimer();
    // Has the source get the frame ready and shows it when it is there; resume: playback goes
    // on from it.
    void waitForFrame(int frame, bool resume);
    void stopWaitingForFrame();
    void scrollBy(int dx, int dy);
    void scrollAxis(QTimeLine *timeLine, int value, int delta);
    void followScrollFrame(QScrollBar *bar, int value);
    void stopScrollAnimations();
    QPointF viewportCenterInScene() const;
    QPoint viewportCenterPoint() const;
    void centerFittingAxes();
    void closeEdgeGaps();
    void centerOnImage();
    QSize scaledSize() const;
    bool scaledImageFits() const;
    void panBy(int dx, int dy);
    void rememberViewPosition();
    void restoreViewPosition();
    void lockCurrentScale();
    bool hasPixmap() const;
    // The size of the picture shown, also while a stand-in of another size is painted for it.
    QSize pictureSize() const;
    void reportOutgrownStandIn();

    QGraphicsScene *imageScene;
    std::shared_ptr<QPixmap> pixmap;
    QMovieProxy *movie;
    int awaitedFrame = -1;
    bool resumeAfterWait = false;
    PictureItem pixmapItem;
    // The size of the picture that the pixmap stands in for; empty when it is the picture.
    QSize standInPicture;
    bool placingStandIn = false;
    QTimer *animationTimer;
    QTimer *frameWaitTimer;
    QTimer *scaleTimer;
    QPoint dragPoint;
    QPoint pressPoint;
    bool expandImage;
    bool smoothAnimatedImages;
    bool smoothUpscaling;
    bool dragZooming;
    bool keepFitMode;
    bool loopPlayback;
    bool fullscreen;
    int mouseInteraction;
    int scrollUpdateInterval;
    int scrollStep;
    double scrollAcceleration;
    int scrollDuration;
    float scalingThreshold;
    int fastDragArea;
    int zoomDragThreshold;
    int dragOutDistance;
    double zoomStep;
    double dpr;
    float minScale;
    float maxScale;
    float fitWindowScale;
    float expandLimit;
    float lockedScale;
    double relativeViewX;
    double relativeViewY;
    int lockMode;
    FrameHook frameHook;
    void *frameHookContext;
    QPointF zoomAnchorImagePoint;
    QPoint zoomAnchorViewPoint;
    ImageFitMode imageFitMode;
    ImageFitMode defaultFitMode;
    int zoomOrigin;
    ScalingFilter currentFilter;
    QTimeLine *horizontalTimeLine;
    QTimeLine *verticalTimeLine;
};
