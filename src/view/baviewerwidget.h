#pragma once

#include "view/imageviewerv2.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <memory>

// Two image views side by side, "before" on the right and "after" on the left, kept in step:
// a zoom or a scroll in one is repeated in the other, and every command goes to both. Only
// the before view shows unless both are asked for.
class BAViewerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit BAViewerWidget(QWidget *parent = nullptr);
    ~BAViewerWidget() override;

    // Both take ownership of what they are given. The after view gets a copy of a displayed
    // pixmap; a replaced pixmap goes to the before view only.
    bool displayPixmap(QPixmap *pixmap);
    void replacePixmap(QPixmap *pixmap);

    void setShowBoth(bool both);
    bool isShowBoth() const { return showBoth; }
    void activateViewers(bool both);
    void ensureViewersActive();
    void deactivateViewers();
    bool isActive() const { return inactive == 0; }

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

    bool isCursorTimerActive() const { return cursorTimer.isActive(); }
    ImageViewerV2 *beforeView() const { return beforeViewer; }
    ImageViewerV2 *afterView() const { return afterViewer; }

signals:
    void scalingRequested(QSize size, ScalingFilter filter);
    void zoom(double scale);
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
    void onScaleChanged(double scale);
    void onScaleRangeChanged(double minimum, double maximum);
    void onPositionChanged(int x, int y);

public slots:
    void setFitMode(ImageFitMode mode);
    void closeImage();
    void hideCursor();
    void showCursor();
    void hideCursorTimed(bool restartTimer);
    void slotZoomIn();
    void slotZoomOut();
    void slotZoom(double scale);
    void showContextMenu();
    void hideContextMenu();
    void showContextMenu(QPoint pos);
    void onFullscreenModeChanged(bool mode);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    ImageViewerV2 *createViewer();
    void connectViewerInputs();
    void connectInputs(ImageViewerV2 *viewer);
    void disconnectInputs(ImageViewerV2 *viewer);
    void startCursorTimerIfIdle();
    void beginStepRelay();
    void endStepRelay();

    QHBoxLayout mainLayout;
    ImageViewerV2 *beforeViewer;
    ImageViewerV2 *afterViewer;
    int inactive;
    bool inputsConnected;
    QTimer cursorTimer;
    int cursorHideDelay;
    bool fullscreen;
    bool showBoth;
    // A zoom step sent to both views is taken by each on its own; mirroring it as well would
    // take the step twice. While it is relayed, scale changes are not mirrored, and one
    // scaleChanged follows the step.
    int stepRelayDepth;
    bool stepScaleChanged;
    QVector<QMetaObject::Connection> stepRelayConnections;
};
