/*
 * Turns clicks, drags and wheel turns on the seek bar into an immediate value change, followed by
 * sliderMovedX with the new value. Press and move go through jumpTo, which maps the pointer
 * position linearly onto the slider range. The base class's own press and move handling is never
 * called.
 */
#include "view/videoslider.h"

#include <QMouseEvent>
#include <QWheelEvent>

VideoSlider::VideoSlider(QWidget *parent)
    : QSlider(parent)
{
}

void VideoSlider::setValueSilently(int value)
{
    // Signals are blocked only around setValue, so the sliderMovedX after it still goes out.
    blockSignals(true);
    setValue(value);
    blockSignals(false);
    emit sliderMovedX(value);
}

void VideoSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        jumpTo(event->localPos());
}

void VideoSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        jumpTo(event->localPos());
}

void VideoSlider::wheelEvent(QWheelEvent *event)
{
    // A handle moved without a report would stand at one frame while another is shown.
    const int before = value();
    QSlider::wheelEvent(event);
    if (value() != before)
        emit sliderMovedX(value());
}

void VideoSlider::jumpTo(const QPointF &position)
{
    const QPoint p = position.toPoint();
    // The span is taken in 64 bits so that span * position cannot overflow int. For example, range
    // 0..100, width 200 and x = 50 give 25.
    const qint64 span = qint64(maximum()) - minimum();
    qint64 value = minimum();
    if (orientation() == Qt::Horizontal) {
        if (width() > 0)
            value += span * p.x() / width();
    } else {
        // The bottom edge is the minimum.
        if (height() > 0)
            value += span * (height() - p.y()) / height();
    }
    // During a drag the pointer can leave the widget; clamping keeps the value inside the range.
    value = qBound<qint64>(minimum(), value, maximum());
    setValue(int(value));
    emit sliderMovedX(this->value());
}
