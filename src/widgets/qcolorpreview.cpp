/*
 * Implements the swatch: each setter stores its value and schedules a repaint, and paintEvent
 * fills the widget with the current colour, antialiased and with no outline.
 */
#include "widgets/qcolorpreview.h"

#include <QPainter>

QColorPreview::QColorPreview(QWidget *parent)
    : QWidget(parent)
{
}

QColorPreview::~QColorPreview() = default;

QColor QColorPreview::color() const
{
    return m_color;
}

void QColorPreview::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QBrush QColorPreview::background() const
{
    return m_background;
}

void QColorPreview::setBackground(const QBrush &brush)
{
    m_background = brush;
    update();
}

QColorPreview::Alpha_Mode QColorPreview::alphaMode() const
{
    return m_alphaMode;
}

void QColorPreview::setAlphaMode(Alpha_Mode mode)
{
    m_alphaMode = mode;
    update();
}

QColor QColorPreview::comparisonColor() const
{
    return m_comparison;
}

void QColorPreview::setComparisonColor(const QColor &color)
{
    m_comparison = color;
    update();
}

QSize QColorPreview::sizeHint() const
{
    // Preferred size for layouts is 24 by 24 pixels.
    return QSize(24, 24);
}

void QColorPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    // The fill starts one pixel in from the top left but keeps the full widget size, so its right
    // and bottom edges run past the widget and are clipped.
    p.drawRect(QRect(1, 1, width(), height()));
}
