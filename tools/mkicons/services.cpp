// The picture of the update download window (":/icons/update.png"): a white arrow pointing down
// on a blue disc.
#include "iconregistry.h"

#include <QPainterPath>

namespace {

const QColor disc(40, 110, 200);

// Drawn in a 96 x 96 frame, scaled to the icon's size.
void update(QPainter &p, const QSize &s)
{
    p.scale(s.width() / 96.0, s.height() / 96.0);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QPointF(48, 48), 44.5, 44.5);

    QPainterPath arrow;
    arrow.moveTo(40, 22);
    arrow.lineTo(56, 22);
    arrow.lineTo(56, 54);
    arrow.lineTo(67, 54);
    arrow.lineTo(48, 73);
    arrow.lineTo(29, 54);
    arrow.lineTo(40, 54);
    arrow.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(arrow);
}

} // namespace

LUMORA_ICON("icons/update.png", 96, 96, update)
