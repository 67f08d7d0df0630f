/*
 * Keeps two ImageViewerV2 views in step for a before/after comparison. Each view's scaleChanged
 * and positionChanged signals come back here and are repeated on the other view, with the echo
 * suppressed. Zoom steps reach both views through the base class's input connections.
 * connectInputs brackets those connections with a relay that stops mirroring during the step and
 * emits one scaleChanged per step. Activity is tracked in inactive: deactivating closes and hides
 * both views, and displayPixmap or ensureViewersActive brings them back.
 */
#include "view/baviewerwidget.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBAViewer, "lumora.view.baviewer", QtWarningMsg)

BAViewerWidget::BAViewerWidget(QWidget *parent)
    : ViewerWidgetBase(parent)
    , beforeViewer(nullptr)
    , afterViewer(nullptr)
    , showBoth(false)
    , stepRelayDepth(0)
    , stepScaleChanged(false)
{
    // The before view leads: the getters answer from it.
    beforeViewer = createViewer();
    afterViewer = createViewer();
    // The after view is added to the layout first, so it sits to the left of the before view.
    mainLayout.addWidget(afterViewer, 1);
    mainLayout.addWidget(beforeViewer, 1);

    activateViewers(showBoth);
    ensureViewerInputs();
}

BAViewerWidget::~BAViewerWidget()
{
    deleteViews();
    afterViewer = nullptr;
    beforeViewer = nullptr;
}

ImageViewerV2 *BAViewerWidget::createViewer()
{
    auto *viewer = new ImageViewerV2(this);
    addView(viewer);
    connect(viewer, &ImageViewerV2::scaleChanged, this, &BAViewerWidget::onScaleChanged);
    connect(viewer, &ImageViewerV2::positionChanged, this, &BAViewerWidget::onPositionChanged);
    return viewer;
}

// ---------------------------------------------------------------------------------------------

void BAViewerWidget::activateViewers(bool both)
{
    beforeViewer->show();
    if (both)
        afterViewer->show();
    // With both false, the after view's visibility is left as it was.
    inactive = 0;
}

void BAViewerWidget::ensureViewersActive()
{
    if (inactive != 0)
        activateViewers(showBoth);
}

void BAViewerWidget::deactivateViewers()
{
    // Repeated calls do nothing until the views are activated again.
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
    // While the views are deactivated the request is dropped, not stored: the next activation uses
    // the earlier showBoth.
    if (inactive != 0)
        return;
    beforeViewer->show();
    afterViewer->setVisible(both);
    showBoth = both;
}

void BAViewerWidget::connectInputs()
{
    // Slots run in the order of connection: the relay opens before the views take the step
    // and closes after both have.
    const auto begin = [this]() { beginStepRelay(); };
    const auto end = [this]() { endStepRelay(); };
    stepRelayConnections << connect(this, &BAViewerWidget::zoomIn, this, begin)
                         << connect(this, &BAViewerWidget::zoomOut, this, begin)
                         << connect(this, &BAViewerWidget::zoomInCursor, this, begin)
                         << connect(this, &BAViewerWidget::zoomOutCursor, this, begin);
    // The base class's connections land between the begin and end slots, so each view takes the
    // zoom step inside the relay.
    ViewerWidgetBase::connectInputs();
    stepRelayConnections << connect(this, &BAViewerWidget::zoomIn, this, end)
                         << connect(this, &BAViewerWidget::zoomOut, this, end)
                         << connect(this, &BAViewerWidget::zoomInCursor, this, end)
                         << connect(this, &BAViewerWidget::zoomOutCursor, this, end);
    // A zoom to a given scale is relayed by this widget alone (ViewerWidget zooms its view).
    connect(this, &BAViewerWidget::zoom, beforeViewer, &ImageViewerV2::zoom);
    connect(this, &BAViewerWidget::zoom, afterViewer, &ImageViewerV2::zoom);
}

void BAViewerWidget::beginStepRelay()
{
    // Only the outermost begin clears the flag, so nested relays still end in a single
    // scaleChanged.
    if (stepRelayDepth++ == 0)
        stepScaleChanged = false;
}

void BAViewerWidget::endStepRelay()
{
    // An end with no matching begin is ignored, for example after disconnectInputs reset the
    // depth. Traced: zoomIn raises the depth to 1, both views zoom and set stepScaleChanged, then
    // end drops the depth to 0 and emits the before view's scale once.
    if (stepRelayDepth == 0 || --stepRelayDepth > 0)
        return;
    if (stepScaleChanged && isVisible())
        emit scaleChanged(double(beforeViewer->currentScale()));
    stepScaleChanged = false;
}

void BAViewerWidget::disconnectInputs()
{
    // The two lock connections stay (ViewerWidgetBase::addView).
    for (const QMetaObject::Connection &connection : qAsConst(stepRelayConnections))
        disconnect(connection);
    stepRelayConnections.clear();
    // Resetting the depth keeps a relay cut off between begin and end from leaving mirroring
    // switched off.
    stepRelayDepth = 0;
    ViewerWidgetBase::disconnectInputs();
    disconnect(this, &BAViewerWidget::zoom, beforeViewer, &ImageViewerV2::zoom);
    disconnect(this, &BAViewerWidget::zoom, afterViewer, &ImageViewerV2::zoom);
}

// ---------------------------------------------------------------------------------------------

bool BAViewerWidget::displayPixmap(QPixmap *pixmap)
{
    if (!pixmap)
        return false;
    // A null pixmap object is still owned here, so it is deleted before the call reports failure.
    if (pixmap->isNull()) {
        delete pixmap;
        return false;
    }
    if (inactive != 0)
        activateViewers(showBoth);
    // Each view takes ownership of the pixmap it is given, so the after view needs a copy of its
    // own.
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

// ---------------------------------------------------------------------------------------------

void BAViewerWidget::onScaleChanged(double scale)
{
    if (!isVisible())
        return;
    // During a relayed step each view has zoomed already; mirroring the change as well would apply
    // the step twice.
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
        // repaint draws at once instead of queueing an update, so the mirrored view shows the new
        // scale straight away.
        afterViewer->viewport()->repaint();
    } else if (from == afterViewer) {
        beforeViewer->zoom(float(scale));
        qCDebug(lcBAViewer) << "before";
        beforeViewer->viewport()->repaint();
    }
    beforeViewer->blockSignals(beforeBlocked);
    afterViewer->blockSignals(afterBlocked);
    // The sender's scale is reported after mirroring. A sender that is neither view is reported
    // too, without any mirroring.
    emit scaleChanged(scale);
}

void BAViewerWidget::onPositionChanged(int x, int y)
{
    if (!isVisible())
        return;
    QObject *from = sender();
    // Scrolling the other view makes it emit positionChanged in turn; with both connections cut,
    // that signal does not come back here to bounce between the views.
    disconnect(beforeViewer, &ImageViewerV2::positionChanged, this, &BAViewerWidget::onPositionChanged);
    disconnect(afterViewer, &ImageViewerV2::positionChanged, this, &BAViewerWidget::onPositionChanged);
    if (from == beforeViewer)
        afterViewer->scrollToPosition(x, y);
    else if (from == afterViewer)
        beforeViewer->scrollToPosition(x, y);
    // Reconnected after the scroll so that later moves in either view are mirrored again.
    connect(beforeViewer, &ImageViewerV2::positionChanged, this, &BAViewerWidget::onPositionChanged);
    connect(afterViewer, &ImageViewerV2::positionChanged, this, &BAViewerWidget::onPositionChanged);
}

void BAViewerWidget::slotZoom(double scale)
{
    emit zoom(scale);
}
