#pragma once

#include "view/viewerwidgetbase.h"

#include <QVector>

// Two image views side by side, "before" on the right and "after" on the left, kept in step:
// a zoom or a scroll in one is repeated in the other, and every command goes to both. Only
// the before view shows unless both are asked for.
class BAViewerWidget : public ViewerWidgetBase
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

    ImageViewerV2 *beforeView() const { return beforeViewer; }
    ImageViewerV2 *afterView() const { return afterViewer; }

signals:
    void zoom(double scale);

private slots:
    void onScaleChanged(double scale);
    void onPositionChanged(int x, int y);

public slots:
    void slotZoom(double scale);

protected:
    void connectInputs() override;
    void disconnectInputs() override;

private:
    ImageViewerV2 *createViewer();
    void beginStepRelay();
    void endStepRelay();

    ImageViewerV2 *beforeViewer;
    ImageViewerV2 *afterViewer;
    bool showBoth;
    // A zoom step sent to both views is taken by each on its own; mirroring it as well would
    // take the step twice. While it is relayed, scale changes are not mirrored, and one
    // scaleChanged follows the step.
    int stepRelayDepth;
    bool stepScaleChanged;
    QVector<QMetaObject::Connection> stepRelayConnections;
};
