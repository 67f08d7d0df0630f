/*
 * Holds back QSlider's own value reports during a mouse drag. Signals stay blocked from press to
 * release, and the release then emits valueChanged once with the final value.
 */
#include "view/qcontinuesslider.h"

QContinuesSlider::QContinuesSlider(QWidget *parent)
    : QSlider(parent)
{
    setSingleStep(1);
    setOrientation(Qt::Horizontal);
    setFocusPolicy(Qt::NoFocus);
}

void QContinuesSlider::setValue(int Value, bool BlockSignals)
{
    // With BlockSignals true nothing is emitted. In either case signals end up unblocked.
    if (BlockSignals)
        blockSignals(true);
    QSlider::setValue(Value);
    if (!BlockSignals)
        emit valueChanged(Value);
    blockSignals(false);
}

void QContinuesSlider::setValue(int Value)
{
    setValue(Value, false);
}

void QContinuesSlider::wheelEvent(QWheelEvent *)
{
}

void QContinuesSlider::mousePressEvent(QMouseEvent *event)
{
    blockSignals(true);
    QSlider::mousePressEvent(event);
}

void QContinuesSlider::mouseReleaseEvent(QMouseEvent *event)
{
    QSlider::mouseReleaseEvent(event);
    blockSignals(false);
    emit valueChanged(QSlider::value());
}

void QContinuesSlider::mouseMoveEvent(QMouseEvent *event)
{
    QSlider::mouseMoveEvent(event);
    emit valueChanging(QSlider::value());
}
