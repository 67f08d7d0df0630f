/*
 * Lets the user pan the view by dragging empty scene space, and reports every scroll position
 * change. The scene installs itself in the view and listens to both of its scroll bars. Each
 * change of a bar becomes one scrollValueChanged carrying both current values, whether a drag or
 * anything else moved it. A drag runs from a left press that no item accepted until the left
 * release.
 */
#include "view/iqimagescene.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QScrollBar>

namespace {
const int dragStep = 10;
}

IQImageScene::IQImageScene(QObject *parent, QGraphicsView *view, IQImageDisplayController *controller)
    : QGraphicsScene(parent)
    , lastDragPoint(0, 0)
    , view(view)
    , controller(controller)
    , dragging(false)
{
    if (!view)
        return;
    view->setScene(this);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &IQImageScene::emitScrollPosition);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &IQImageScene::emitScrollPosition);
}

IQImageScene::~IQImageScene()
{
    // Leaving the view moves its scroll bars; by then this scene must not hear them.
    if (view) {
        disconnect(view->verticalScrollBar(), nullptr, this, nullptr);
        disconnect(view->horizontalScrollBar(), nullptr, this, nullptr);
    }
}

void IQImageScene::emitScrollPosition()
{
    if (!view)
        return;
    emit scrollValueChanged(this, view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
}

void IQImageScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The base offers the press to the items first. If an item takes it, no panning starts.
    QGraphicsScene::mousePressEvent(event);
    if (event->isAccepted())
        return;
    if (event->button() == Qt::LeftButton && view) {
        dragging = true;
        // Points are kept in view coordinates. The scene position under a still pointer changes as
        // the view scrolls, so comparing scene positions would react to the drag's own scrolling.
        lastDragPoint = view->mapFromScene(event->scenePos());
        event->accept();
    }
}

void IQImageScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (dragging && view) {
        const QPointF p = view->mapFromScene(event->scenePos());
        QScrollBar *horizontal = view->horizontalScrollBar();
        QScrollBar *vertical = view->verticalScrollBar();
        int x = horizontal->value();
        int y = vertical->value();
        // The content follows the pointer by one step whatever the distance moved.
        if (p.x() > lastDragPoint.x()) {
            x -= dragStep;
            // x remembers the pointer only when it moved horizontally, while y is stored on every
            // event. On either axis a move of 3 pixels or of 40 scrolls by the same 10.
            lastDragPoint.setX(p.x());
        } else if (p.x() < lastDragPoint.x()) {
            x += dragStep;
            lastDragPoint.setX(p.x());
        }
        if (p.y() > lastDragPoint.y())
            y -= dragStep;
        else if (p.y() < lastDragPoint.y())
            y += dragStep;
        lastDragPoint.setY(p.y());
        // Each setValue that changes a bar emits one scroll report, so a diagonal step reports
        // twice, vertical first.
        vertical->setValue(y);
        horizontal->setValue(x);
    }
    QGraphicsScene::mouseMoveEvent(event);
}

void IQImageScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // Releasing another button leaves a left drag running.
    if (event->button() == Qt::LeftButton)
        dragging = false;
    QGraphicsScene::mouseReleaseEvent(event);
}

void IQImageScene::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    QGraphicsScene::wheelEvent(event);
}
