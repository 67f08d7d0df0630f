// Images of the dark style sheet (":/qss/psblack/"): spin-box and combo arrows, tree branches,
// check-box and radio-button indicators.
#include "iconregistry.h"

#include <QPainterPath>

#include <algorithm>

namespace {

// Pen and mark colours for enabled widgets, with the muted variants below used when the widget is
// disabled.
const QColor stroke(0xDC, 0xDC, 0xDC);
const QColor strokeDisabled(0x66, 0x66, 0x66);
const QColor accent(0x43, 0x9C, 0xF3);
const QColor accentDisabled(0x3A, 0x4E, 0x62);
const QColor boxFill(0x44, 0x44, 0x44);
const QColor boxFillDisabled(0x2E, 0x2E, 0x2E);

// Chooses which side of the image the arrow's apex points to.
enum class Direction { Up, Down, Left, Right };

// A filled triangle pointing in the direction, centred in the image.
void arrow(QPainter &p, const QSize &s, Direction direction)
{
    const double w = s.width(), h = s.height();
    // The half-width r is 0.32 of the shorter side, and the depth is 1.1 r, half of it on each
    // side of the centre. At 10 x 10, r = 3.2. Up then has its base at y = 6.76 from x = 1.8 to
    // 8.2 and its apex at (5, 3.24).
    const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) * 0.32;
    QPainterPath path;
    switch (direction) {
    case Direction::Up:
        path.moveTo(cx - r, cy + r * 0.55);
        path.lineTo(cx + r, cy + r * 0.55);
        path.lineTo(cx, cy - r * 0.55);
        break;
    case Direction::Down:
        path.moveTo(cx - r, cy - r * 0.55);
        path.lineTo(cx + r, cy - r * 0.55);
        path.lineTo(cx, cy + r * 0.55);
        break;
    case Direction::Left:
        // The horizontal cases swap the axes: the base is the vertical edge on the side opposite
        // the apex, and the apex lies on the centre line.
        path.moveTo(cx + r * 0.55, cy - r);
        path.lineTo(cx + r * 0.55, cy + r);
        path.lineTo(cx - r * 0.55, cy);
        break;
    case Direction::Right:
        path.moveTo(cx - r * 0.55, cy - r);
        path.lineTo(cx - r * 0.55, cy + r);
        path.lineTo(cx + r * 0.55, cy);
        break;
    }
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    // Arrows always use the enabled stroke colour, since none of them is registered in a disabled
    // form.
    p.setBrush(stroke);
    p.drawPath(path);
}

enum class Mark { None, Check, Partial };

void checkBox(QPainter &p, const QSize &s, Mark mark, bool enabled)
{
    // The half-pixel inset puts the 1-pixel border on pixel centres. At 13 x 13 the box is (0.5,
    // 0.5, 12, 12).
    const QRectF box = QRectF(0, 0, s.width(), s.height()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Both Check and Partial fill the box with the accent colour; only None keeps the plain box
    // fill.
    const bool filled = mark != Mark::None;
    p.setPen(QPen(enabled ? stroke : strokeDisabled, 1.0));
    p.setBrush(filled ? (enabled ? accent : accentDisabled) : (enabled ? boxFill : boxFillDisabled));
    p.drawRoundedRect(box, 2, 2);
    if (mark == Mark::Check) {
        QPainterPath tick;
        // The tick's points are fractions of the box. At 13 x 13 they come to (3.14, 6.74), (5.54,
        // 9.14) and (9.86, 4.1).
        tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
        tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
        p.setPen(QPen(enabled ? Qt::white : strokeDisabled, 1.6, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    } else if (mark == Mark::Partial) {
        p.setPen(Qt::NoPen);
        p.setBrush(enabled ? Qt::white : strokeDisabled);
        // A bar half the box wide and 2 pixels tall, centred vertically. At 13 x 13 it spans x 3.5
        // to 9.5 and y 5.5 to 7.5.
        p.drawRect(QRectF(box.left() + box.width() * 0.25, box.center().y() - 1.0,
                          box.width() * 0.5, 2.0));
    }
}

void radioButton(QPainter &p, const QSize &s, bool checked, bool enabled)
{
    // At 14 x 14 the ring is (0.5, 0.5, 13, 13). The checked dot has radius 13 x 0.25 = 3.25 and
    // is centred at (7, 7).
    const QRectF ring = QRectF(0, 0, s.width(), s.height()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(enabled ? stroke : strokeDisabled, 1.0));
    p.setBrush(enabled ? boxFill : boxFillDisabled);
    p.drawEllipse(ring);
    if (checked) {
        const double r = ring.width() * 0.25;
        p.setPen(Qt::NoPen);
        p.setBrush(enabled ? accent : accentDisabled);
        p.drawEllipse(ring.center(), r, r);
    }
}

} // namespace

// Each arrow is registered at 10 x 10. The tree branch images reuse the Down and Right arrows, so
// branch_open and branch_close draw the same shapes as add_bottom and add_right.
LUMORA_ICON("qss/psblack/add_top.png", 10, 10,
            [](QPainter &p, const QSize &s) { arrow(p, s, Direction::Up); })
LUMORA_ICON("qss/psblack/add_bottom.png", 10, 10,
            [](QPainter &p, const QSize &s) { arrow(p, s, Direction::Down); })
LUMORA_ICON("qss/psblack/add_left.png", 10, 10,
            [](QPainter &p, const QSize &s) { arrow(p, s, Direction::Left); })
LUMORA_ICON("qss/psblack/add_right.png", 10, 10,
            [](QPainter &p, const QSize &s) { arrow(p, s, Direction::Right); })
LUMORA_ICON("qss/psblack/branch_open.png", 10, 10,
            [](QPainter &p, const QSize &s) { arrow(p, s, Direction::Down); })
LUMORA_ICON("qss/psblack/branch_close.png", 10, 10,
            [](QPainter &p, const QSize &s) { arrow(p, s, Direction::Right); })

LUMORA_ICON("qss/psblack/checkbox_unchecked.png", 13, 13,
            [](QPainter &p, const QSize &s) { checkBox(p, s, Mark::None, true); })
LUMORA_ICON("qss/psblack/checkbox_unchecked_disable.png", 13, 13,
            [](QPainter &p, const QSize &s) { checkBox(p, s, Mark::None, false); })
LUMORA_ICON("qss/psblack/checkbox_checked.png", 13, 13,
            [](QPainter &p, const QSize &s) { checkBox(p, s, Mark::Check, true); })
LUMORA_ICON("qss/psblack/checkbox_checked_disable.png", 13, 13,
            [](QPainter &p, const QSize &s) { checkBox(p, s, Mark::Check, false); })
LUMORA_ICON("qss/psblack/checkbox_parcial.png", 13, 13,
            [](QPainter &p, const QSize &s) { checkBox(p, s, Mark::Partial, true); })
LUMORA_ICON("qss/psblack/checkbox_parcial_disable.png", 13, 13,
            [](QPainter &p, const QSize &s) { checkBox(p, s, Mark::Partial, false); })

LUMORA_ICON("qss/psblack/radiobutton_unchecked.png", 14, 14,
            [](QPainter &p, const QSize &s) { radioButton(p, s, false, true); })
LUMORA_ICON("qss/psblack/radiobutton_unchecked_disable.png", 14, 14,
            [](QPainter &p, const QSize &s) { radioButton(p, s, false, false); })
LUMORA_ICON("qss/psblack/radiobutton_checked.png", 14, 14,
            [](QPainter &p, const QSize &s) { radioButton(p, s, true, true); })
LUMORA_ICON("qss/psblack/radiobutton_checked_disable.png", 14, 14,
            [](QPainter &p, const QSize &s) { radioButton(p, s, true, false); })
