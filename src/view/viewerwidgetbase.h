#pragma once

#include "view/imageviewerv2.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <memory>

// What the viewer widgets of the viewing page share: the commands they relay to their image
// views and the signals they pass on from them, the cursor timer, and the mouse and key
// handling. The first view added leads: the getters answer from it.
class ViewerWidgetBase : public QWidget
{
    Q_OBJECT
public:
    void disconnectViewerInputs();
    void ensureViewerInputs();
    bool viewerInputsConnected() const { return inputsConnected; }

    double currentScale() const;
    double maximumScale() const;
    double minimumScale() const;
    ImageFitMode fitMode() const;
    bool lockZoomEnabled() const;
    bool lockViewEnabled() const;
    ScalingFilter scalingFilter() const;
    QRect imageViewportRect() const;
    QSize sourceSize() const;
    std::shared_ptr<QPixmap> sharedPixmap() const;

    bool isActive() const { return inactive == 0; }
    bool isCursorTimerActive() const { return cursorTimer.isActive(); }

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

private slots:
    void onScaleRangeChanged(double minimum, double maximum);

public slots:
    void setFitMode(ImageFitMode mode);
    void closeImage();
    void hideCursor();
    void showCursor();
    void hideCursorTimed(bool restartTimer);
    void slotZoomIn();
    void slotZoomOut();
    void showContextMenu();
    void hideContextMenu();
    void showContextMenu(QPoint pos);
    void onFullscreenModeChanged(bool mode);

protected:
    explicit ViewerWidgetBase(QWidget *parent);

    // Makes view one of the views this widget drives and makes the connections that last as
    // long as the view: scaling requests and scale ranges up, filters and lock toggles down.
    // The locks are toggles: made once here, they stay when the inputs are disconnected and
    // connected again. Where the view sits in the layout is up to the subclass.
    void addView(ImageViewerV2 *view);
    // Deletes the views, the last added first. Called from the subclass's destructor: the views
    // go while the subclass is still whole and before the layout they sit in.
    void deleteViews();

    // Connect and disconnect the relayed inputs of every view; ensureViewerInputs and
    // disconnectViewerInputs call them only when the state changes.
    virtual void connectInputs();
    virtual void disconnectInputs();

    void startCursorTimer();
    void startCursorTimerIfIdle();

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

    QHBoxLayout mainLayout;
    int inactive;

private:
    void relayInputs(ImageViewerV2 *view, bool relay);

    QVector<ImageViewerV2 *> views;
    bool inputsConnected;
    QTimer cursorTimer;
    int cursorHideDelay;
    bool fullscreen;
};
