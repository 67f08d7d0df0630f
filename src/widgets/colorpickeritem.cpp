/*
 * Implements a colour cell that holds a colour, its name and a selected flag. A mouse press or
 * move gives it focus, and a release marks it selected and emits selected(), which the popup turns
 * into a choice. paintEvent draws, from the outside in, a black focus frame, a grey selection
 * frame, a black frame round the swatch, and the colour itself.
 */
#include "widgets/colorpickeritem.h"

#include <QMouseEvent>
#include <QPainter>

ColorPickerItem::ColorPickerItem(const QColor &color, const QString &text, QWidget *parent)
    : QFrame(parent)
    , m_color(color)
    , m_text(text)
{
    setToolTip(m_text);
    // Same fixed 24 by 21 size as the popup's dialog button, so every grid cell is alike.
    setFixedWidth(24);
    setFixedHeight(21);
}

ColorPickerItem::~ColorPickerItem() = default;

QColor ColorPickerItem::color() const
{
    return m_color;
}

QString ColorPickerItem::text() const
{
    return m_text;
}

bool ColorPickerItem::isSelected() const
{
    return m_selected;
}

void ColorPickerItem::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void ColorPickerItem::setColor(const QColor &color, const QString &text)
{
    m_color = color;
    m_text = text;
    setToolTip(m_text);
    update();
}

void ColorPickerItem::setColor(const QColor &color)
{
    // Clears the name as well, so the tooltip becomes empty.
    setColor(color, QString());
}

void ColorPickerItem::mousePressEvent(QMouseEvent *)
{
    setFocus();
    update();
}

void ColorPickerItem::mouseMoveEvent(QMouseEvent *)
{
    setFocus();
    update();
}

void ColorPickerItem::mouseReleaseEvent(QMouseEvent *)
{
    m_selected = true;
    emit selected();
}

namespace {

// A frame of the given thickness just inside a rectangle.
void fillFrame(QPainter &p, const QRect &outer, int line, const QColor &colour)
{
    p.fillRect(QRect(outer.left(), outer.top(), outer.width(), line), colour);
    p.fillRect(QRect(outer.left(), outer.bottom() - line + 1, outer.width(), line), colour);
    p.fillRect(QRect(outer.left(), outer.top(), line, outer.height()), colour);
    p.fillRect(QRect(outer.right() - line + 1, outer.top(), line, outer.height()), colour);
}

} // namespace

// Painted in the screen's pixels: at 125 % or 150 % frames drawn in points come out one
// pixel apart from the colour they surround, or drop a side.
void ColorPickerItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal ratio = devicePixelRatioF();
    p.scale(1.0 / ratio, 1.0 / ratio);
    // Works in device pixels: at ratio 1.5 a 24 by 21 cell becomes 36 by 32 (31.5 rounded).
    const QRect all(0, 0, qRound(width() * ratio), qRound(height() * ratio));
    // Frame lines are at least one device pixel; at ratio 1.5 they are qRound(1.5) = 2.
    const int line = qMax(1, qRound(ratio));
    const auto inset = [&all, ratio](int points) {
        // Insets scale the same way: 3 points at ratio 1.5 become qRound(4.5) = 5 device pixels.
        const int d = qRound(points * ratio);
        return all.adjusted(d, d, -d, -d);
    };

    if (m_selected)
        fillFrame(p, inset(1), line, Qt::gray);
    const QRect swatch = inset(3);
    fillFrame(p, swatch, line, Qt::black);
    p.fillRect(swatch.adjusted(line, line, -line, -line), m_color);
    if (hasFocus())
        fillFrame(p, all, line, Qt::black);
}
