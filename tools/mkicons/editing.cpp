// Icons of the viewing page: Back, and the playback buttons of sequences.
#include "iconregistry.h"

#include <QPainterPath>
#include <QPolygonF>

namespace {

// Light grey shared by every icon in this file, both as the chevron's pen and as the fill of the
// playback shapes.
const QColor Stroke(0xdd, 0xdd, 0xdd);

// Builds an isosceles triangle inside the given box with its apex at the vertical middle of the
// pointing side. For example, play at 24 x 24 gives left 6.72, top 4.32, right and bottom 19.68,
// so middle is 12 and the points are (6.72, 4.32), (19.68, 12) and (6.72, 19.68).
QPolygonF triangle(double left, double top, double right, double bottom, bool pointsRight)
{
    const double middle = (top + bottom) / 2;
    if (pointsRight)
        return QPolygonF({QPointF(left, top), QPointF(right, middle), QPointF(left, bottom)});
    return QPolygonF({QPointF(right, top), QPointF(left, middle), QPointF(right, bottom)});
}

// A chevron pointing left.
void paintBack(QPainter &p, const QSize &s)
{
    // Every shape in this file is sized as a fraction of the given size. The size passed in is the
    // registered 24 x 24 even for the twice-size image, because the image's pixel ratio does the
    // enlarging.
    const double w = s.width(), h = s.height();
    // The pen width follows the width: 0.14 x 24 = 3.36. Round caps and joins keep the thick ends
    // and the apex from showing square corners.
    QPen pen(Stroke, w * 0.14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.drawPolyline(QPolygonF({QPointF(w * 0.64, h * 0.16), QPointF(w * 0.32, h * 0.5),
                              QPointF(w * 0.64, h * 0.84)}));
}
LUMORA_ICON("wc/icon/back.png", 24, 24, paintBack)

void paintPlay24(QPainter &p, const QSize &s)
{
    const double w = s.width(), h = s.height();
    p.setPen(Qt::NoPen);
    p.setBrush(Stroke);
    p.drawPolygon(triangle(w * 0.28, h * 0.18, w * 0.82, h * 0.82, true));
}
LUMORA_ICON("wc/icon/play24.png", 24, 24, paintPlay24)

void paintPause24(QPainter &p, const QSize &s)
{
    const double w = s.width(), h = s.height();
    p.setPen(Qt::NoPen);
    p.setBrush(Stroke);
    // Two bars, each 0.18 w wide (4.32 px at 24), spanning 0.24 to 0.42 and 0.58 to 0.76. That
    // leaves a gap of 0.16 w between them and equal margins of 0.24 w on both sides.
    p.drawRoundedRect(QRectF(w * 0.24, h * 0.18, w * 0.18, h * 0.64), 1.5, 1.5);
    p.drawRoundedRect(QRectF(w * 0.58, h * 0.18, w * 0.18, h * 0.64), 1.5, 1.5);
}
LUMORA_ICON("wc/icon/pause24.png", 24, 24, paintPause24)

// One frame forward: a triangle against a bar.
void paintSkipForward24(QPainter &p, const QSize &s)
{
    const double w = s.width(), h = s.height();
    p.setPen(Qt::NoPen);
    p.setBrush(Stroke);
    // The triangle ends at 0.66 w and the bar starts at 0.68 w, so a 0.02 w gap (0.48 px at 24)
    // separates them.
    p.drawPolygon(triangle(w * 0.2, h * 0.2, w * 0.66, h * 0.8, true));
    p.drawRoundedRect(QRectF(w * 0.68, h * 0.2, w * 0.12, h * 0.6), 1, 1);
}
LUMORA_ICON("wc/icon/skip-forward24.png", 24, 24, paintSkipForward24)

// One frame back: the mirror image.
void paintSkipBackwards24(QPainter &p, const QSize &s)
{
    const double w = s.width(), h = s.height();
    p.setPen(Qt::NoPen);
    p.setBrush(Stroke);
    // Each x is 1 minus the forward icon's: the bar at 0.2 to 0.32 mirrors 0.68 to 0.8, and the
    // triangle at 0.34 to 0.8 mirrors 0.2 to 0.66.
    p.drawRoundedRect(QRectF(w * 0.2, h * 0.2, w * 0.12, h * 0.6), 1, 1);
    p.drawPolygon(triangle(w * 0.34, h * 0.2, w * 0.8, h * 0.8, false));
}
LUMORA_ICON("wc/icon/skip-backwards24.png", 24, 24, paintSkipBackwards24)

} // namespace
