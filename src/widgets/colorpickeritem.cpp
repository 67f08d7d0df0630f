#include "widgets/colorpickeritem.h"

#include <QMouseEvent>
#include <QPainter>

ColorPickerItem::ColorPickerItem(const QColor &color, const QString &text, QWidget *parent)
    : QFrame(parent)
    , m_color(color)
    , m_text(text)
{
    setToolTip(m_text);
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

void ColorPickerItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = width();
    const int h = height();

    if (m_selected) {
        p.setPen(QPen(Qt::gray, 0, Qt::SolidLine));
        p.drawRect(1, 1, w - 3, h - 3);
    }
    p.setPen(QPen(Qt::black, 0, Qt::SolidLine));
    p.drawRect(3, 3, w - 7, h - 7);
    p.fillRect(QRect(4, 4, w - 8, h - 8), QBrush(m_color));
    if (hasFocus())
        p.drawRect(0, 0, w - 1, h - 1);
}
