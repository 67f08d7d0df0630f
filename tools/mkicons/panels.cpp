// Icons of the edit panels: the header switch and the six panel selectors.
#include "iconregistry.h"

#include <QPainterPath>

#include <functional>

namespace {

// Idle colours the unselected panel icons and the off knob. Accent colours the highlighted icons
// and the on track.
const QColor Idle(0xb4, 0xb4, 0xb4);
const QColor Accent(0x4c, 0xb4, 0xf0);

// The default width of 1.6 is used by most panel icons. Round caps and joins soften the ends of
// the short strokes drawn at 24 x 24.
QPen stroke(const QColor &color, qreal width = 1.6)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The header switch: a rounded track with its knob on the right (on) or left (off).
void paintSwitch(QPainter &p, const QSize &s, bool on)
{
    // The track is inset by half a pixel, so its 1-pixel border falls on pixel centres. At 24 x 14
    // it is (0.5, 0.5, 23, 13), and a radius of half its height (6.5) makes both ends full
    // semicircles.
    const QRectF track(0.5, 0.5, s.width() - 1.0, s.height() - 1.0);
    const qreal radius = track.height() / 2;
    p.setPen(QPen(on ? Accent.darker(120) : QColor(0x5a, 0x5a, 0x5a), 1));
    p.setBrush(on ? Accent : QColor(0x3a, 0x3a, 0x3a));
    p.drawRoundedRect(track, radius, radius);

    // The knob is a circle 4 pixels smaller than the track height, which leaves 2 pixels around
    // it. At 24 x 14 the knob is 9 across, at x = 23.5 - 2 - 9 = 12.5 when on and x = 2.5 when
    // off, with its top at 2.5.
    const qreal knob = track.height() - 4;
    const qreal x = on ? track.right() - 2 - knob : track.left() + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(Qt::white) : Idle);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

// These painters use fixed coordinates for a 24 x 24 frame and ignore the size. They therefore fit
// only the 24 x 24 registrations below.
void paintResize(QPainter &p, const QColor &c)
{
    p.setPen(stroke(c));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3.5, 9.5, 11, 11));
    p.drawLine(QPointF(10, 14), QPointF(20, 4));
    p.drawLine(QPointF(14, 4), QPointF(20, 4));
    p.drawLine(QPointF(20, 4), QPointF(20, 10));
}

void paintRename(QPainter &p, const QColor &c)
{
    p.setPen(stroke(c));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2.5, 7.5, 19, 9), 1.5, 1.5);
    p.drawLine(QPointF(6, 10.5), QPointF(6, 13.5));
    p.drawLine(QPointF(9, 12), QPointF(14, 12));
    // An upright bar capped by short serifs at its ends, drawn at the right end of the rounded
    // field.
    p.drawLine(QPointF(17, 4), QPointF(17, 20));
    p.drawLine(QPointF(15, 4), QPointF(19, 4));
    p.drawLine(QPointF(15, 20), QPointF(19, 20));
}

void paintRotate(QPainter &p, const QColor &c)
{
    p.setPen(stroke(c));
    p.setBrush(Qt::NoBrush);
    const QRectF arc(4, 4, 16, 16);
    // Qt measures arc angles in sixteenths of a degree, counterclockwise from 3 o'clock. Starting
    // at 90 (12 o'clock) and spanning 270 leaves the top-right quarter open. The arc therefore
    // begins at (12, 4), where the head's apex-less open side sits.
    p.drawArc(arc, 90 * 16, 270 * 16);
    QPainterPath head;
    head.moveTo(12, 1.5);
    head.lineTo(16.5, 4);
    head.lineTo(12, 6.5);
    p.drawPath(head);
}

void paintBorder(QPainter &p, const QColor &c)
{
    // A heavy outer frame, then a 1-pixel inner square at half-pixel coordinates so that its thin
    // line stays sharp.
    p.setPen(stroke(c, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3, 3, 18, 18));
    p.setPen(stroke(c, 1));
    p.drawRect(QRectF(7.5, 7.5, 9, 9));
}

void paintText(QPainter &p, const QColor &c)
{
    // Only lines are drawn here, so the brush left by an earlier call has no effect.
    p.setPen(stroke(c, 2));
    p.drawLine(QPointF(5, 5), QPointF(19, 5));
    p.drawLine(QPointF(12, 5), QPointF(12, 19));
    p.drawLine(QPointF(9, 19), QPointF(15, 19));
}

void paintStamp(QPainter &p, const QColor &c)
{
    p.setPen(stroke(c));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3.5, 4.5, 17, 15), 1.5, 1.5);
    QPainterPath hills;
    hills.moveTo(4, 17);
    hills.lineTo(9, 11);
    hills.lineTo(13, 15);
    hills.lineTo(15.5, 12.5);
    hills.lineTo(20, 17);
    p.drawPath(hills);
    // A small circle above the hills, inside the frame's upper-right area.
    p.drawEllipse(QRectF(14, 7, 3, 3));
}

using IconPaint = void (*)(QPainter &, const QColor &);

// The lambda captures the function pointer by value and ignores the size. It turns a colour-taking
// painter into the registry's Paint signature with Idle fixed; highlight below does the same with
// Accent.
IconRegistry::Paint idle(IconPaint paint)
{
    return [paint](QPainter &p, const QSize &) { paint(p, Idle); };
}

IconRegistry::Paint highlight(IconPaint paint)
{
    return [paint](QPainter &p, const QSize &) { paint(p, Accent); };
}

} // namespace

// A 24 x 14 switch, narrower in height than the 24 x 24 panel icons; paintSwitch derives
// everything from this size.
LUMORA_ICON("wc/icon/check_on.png", 24, 14, [](QPainter &p, const QSize &s) { paintSwitch(p, s, true); })
LUMORA_ICON("wc/icon/check_off.png", 24, 14, [](QPainter &p, const QSize &s) { paintSwitch(p, s, false); })
// The same switches for right-to-left layouts, where "on" lies to the left.
LUMORA_ICON("wc/icon/check_on_rtl.png", 24, 14, [](QPainter &p, const QSize &s) {
    // The translate by the width followed by a horizontal flip maps x to width - x. The on knob at
    // 12.5 to 21.5 thus lands at 2.5 to 11.5, on the left.
    p.translate(s.width(), 0);
    p.scale(-1, 1);
    paintSwitch(p, s, true);
})
LUMORA_ICON("wc/icon/check_off_rtl.png", 24, 14, [](QPainter &p, const QSize &s) {
    p.translate(s.width(), 0);
    p.scale(-1, 1);
    paintSwitch(p, s, false);
})

LUMORA_ICON("wc/icon/icon_resize.png", 24, 24, idle(paintResize))
LUMORA_ICON("wc/icon/icon_resize_highlight.png", 24, 24, highlight(paintResize))
LUMORA_ICON("wc/icon/icon_rename.png", 24, 24, idle(paintRename))
LUMORA_ICON("wc/icon/icon_rename_highlight.png", 24, 24, highlight(paintRename))
LUMORA_ICON("wc/icon/icon_rotate.png", 24, 24, idle(paintRotate))
LUMORA_ICON("wc/icon/icon_rotate_highlight.png", 24, 24, highlight(paintRotate))
LUMORA_ICON("wc/icon/icon_border.png", 24, 24, idle(paintBorder))
LUMORA_ICON("wc/icon/icon_border_highlight.png", 24, 24, highlight(paintBorder))
LUMORA_ICON("wc/icon/icon_text.png", 24, 24, idle(paintText))
LUMORA_ICON("wc/icon/icon_text_highlight.png", 24, 24, highlight(paintText))
LUMORA_ICON("wc/icon/icon_stamp.png", 24, 24, idle(paintStamp))
LUMORA_ICON("wc/icon/icon_stamp_highlight.png", 24, 24, highlight(paintStamp))
