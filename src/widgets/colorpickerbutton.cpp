/*
 * Implements the popup's dialog cell as a hand-drawn push button. A mouse press, or Space, Return
 * or Enter, sinks the frame shadow; the matching release raises it, repaints at once and emits
 * clicked(). Arrow keys are sent on to the parent widget, so the popup can move focus across the
 * grid. paintEvent draws three dots, shifted one pixel while sunken, and a black outline while the
 * cell has focus.
 */
#include "widgets/colorpickerbutton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace {

bool isArrowKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left
           || key == Qt::Key_Right;
}

bool isActivationKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

ColorPickerButton::ColorPickerButton(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(StyledPanel);
}

ColorPickerButton::~ColorPickerButton() = default;

void ColorPickerButton::mousePressEvent(QMouseEvent *)
{
    setFrameShadow(Sunken);
    update();
}

void ColorPickerButton::mouseMoveEvent(QMouseEvent *)
{
    // A mouse move takes the focus, so the focus outline is drawn on this cell.
    setFocus();
    update();
}

void ColorPickerButton::mouseReleaseEvent(QMouseEvent *)
{
    setFrameShadow(Raised);
    // repaint() rather than update(), so the raised frame is drawn before clicked() runs, which
    // may open the modal colour dialog.
    repaint();
    emit clicked();
}

void ColorPickerButton::keyPressEvent(QKeyEvent *event)
{
    if (isArrowKey(event->key())) {
        if (parentWidget())
            QApplication::sendEvent(parentWidget(), event);
    } else if (isActivationKey(event->key())) {
        setFrameShadow(Sunken);
        update();
    } else {
        QFrame::keyPressEvent(event);
    }
}

void ColorPickerButton::keyReleaseEvent(QKeyEvent *event)
{
    if (isArrowKey(event->key())) {
        if (parentWidget())
            QApplication::sendEvent(parentWidget(), event);
    } else if (isActivationKey(event->key())) {
        setFrameShadow(Raised);
        repaint();
        emit clicked();
    } else {
        QFrame::keyReleaseEvent(event);
    }
}

void ColorPickerButton::focusInEvent(QFocusEvent *event)
{
    setFrameShadow(Raised);
    update();
    QFrame::focusInEvent(event);
}

void ColorPickerButton::focusOutEvent(QFocusEvent *event)
{
    setFrameShadow(Raised);
    update();
    QFrame::focusOutEvent(event);
}

void ColorPickerButton::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);

    QPainter p(this);
    p.fillRect(contentsRect(), palette().button());

    const QRect r = rect();
    // The sunken state moves the dots one pixel right and down, like a pressed button.
    const int offset = frameShadow() == Sunken ? 1 : 0;
    const int cx = r.center().x() + offset;
    const int cy = r.center().y() + offset;
    p.setPen(QPen(palette().buttonText(), 1));
    p.drawRect(cx - 4, cy, 1, 1);
    p.drawRect(cx, cy, 1, 1);
    p.drawRect(cx + 4, cy, 1, 1);

    if (hasFocus()) {
        p.setPen(QPen(Qt::black, 0, Qt::SolidLine));
        p.drawRect(0, 0, width() - 1, height() - 1);
    }
}
