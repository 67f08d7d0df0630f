#pragma once

#include <QGraphicsScene>
#include <QPointF>
#include <QPointer>

class QGraphicsView;
class IQImageDisplayController;

// The scene of an image display controller. A left-button drag on empty scene space scrolls the
// view by 10 pixels per move event on each axis the pointer moved along, and every scroll bar
// change is reported.
class IQImageScene : public QGraphicsScene
{
    Q_OBJECT

public:
    IQImageScene(QObject *parent, QGraphicsView *view, IQImageDisplayController *controller);
    ~IQImageScene() override;

    bool isDragging() const { return dragging; }

signals:
    void scrollValueChanged(IQImageScene *imageScene, int x, int y);

private slots:
    void emitScrollPosition();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;

private:
    QPointF lastDragPoint;
    QPointer<QGraphicsView> view;
    IQImageDisplayController *controller;
    bool dragging;
};
