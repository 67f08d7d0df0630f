/*
 * Implements a square colour field that shows a two-dimensional slice of colour space and picks
 * colours from it. m_checked names the fixed channel ('H', 'S', 'V', 'R', 'G' or 'B'), and the
 * other two channels run along x and y. The colour is stored as HSV in m_hue, m_saturation and
 * m_value. Picking moves the marker and rewrites these values, and paintEvent redraws the whole
 * slice on each paint.
 */
#include "widgets/qcolorsquare.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

QColorSquare::QColorSquare(QWidget *parent)
    : QWidget(parent)
{
    setStyleSheet(QStringLiteral("border:1px; border-style:solid;border-color:black;"));
}

QColorSquare::~QColorSquare() = default;

QColor QColorSquare::color() const
{
    return QColor::fromHsvF(m_hue, m_saturation, m_value, 1.0);
}

qreal QColorSquare::hue() const
{
    return m_hue;
}

qreal QColorSquare::saturation() const
{
    return m_saturation;
}

qreal QColorSquare::value() const
{
    return m_value;
}

char QColorSquare::checkedColor() const
{
    return m_checked;
}

QPointF QColorSquare::marker() const
{
    return QPointF(m_markerX, m_markerY);
}

void QColorSquare::setColor(const QColor &color)
{
    const qreal h = color.hsvHueF();
    // Achromatic colours report a hue of -1; it is stored as 0 so that fromHsvF in color() gets a
    // valid hue.
    m_hue = h < 0 ? 0 : h;
    m_saturation = color.hsvSaturationF();
    m_value = color.valueF();
    m_markerX = m_saturation;
    m_markerY = m_value;
    update();
    emit colorChanged(color);
}

void QColorSquare::setHue(qreal hue)
{
    m_hue = qBound(0.0, hue, 1.0);
    update();
    emit colorChanged(color());
}

void QColorSquare::setSaturation(qreal saturation)
{
    m_saturation = qBound(0.0, saturation, 1.0);
    update();
    emit colorChanged(color());
}

void QColorSquare::setValue(qreal value)
{
    m_value = qBound(0.0, value, 1.0);
    update();
    emit colorChanged(color());
}

void QColorSquare::setCheckedColor(char checked)
{
    m_checked = checked;
    update();
}

void QColorSquare::mousePressEvent(QMouseEvent *)
{
}

void QColorSquare::mouseMoveEvent(QMouseEvent *event)
{
    // Only drags pick a colour; a move with no button held does nothing.
    if (event->buttons() != Qt::NoButton)
        pickAt(event->pos());
}

void QColorSquare::mouseReleaseEvent(QMouseEvent *event)
{
    pickAt(event->pos());
}

void QColorSquare::pickAt(const QPoint &pos)
{
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0)
        return;

    // Maps a pixel to the range 0 to 1, clamped: with width 200, x = 50 gives (50 - 100) / 200 +
    // 0.5 = 0.25, and x = -10 clamps to 0.
    m_markerX = qBound(0.0, qreal(pos.x() - w / 2) / w + 0.5, 1.0);
    m_markerY = qBound(0.0, qreal(pos.y() - h / 2) / h + 0.5, 1.0);
    const qreal mx = m_markerX;
    const qreal my = m_markerY;

    auto takeHsv = [this](const QColor &c) {
        m_hue = c.hsvHueF();
        m_saturation = c.hsvSaturationF();
        m_value = c.valueF();
    };
    // Taken before any change, so the R, G and B cases keep the fixed channel of the colour as it
    // was before this pick.
    const QColor current = color();
    switch (m_checked) {
    case 'H':
        m_saturation = mx;
        m_value = my;
        break;
    case 'S':
        m_hue = mx;
        m_value = my;
        break;
    case 'V':
        m_hue = mx;
        m_saturation = my;
        break;
    // The RGB modes build a colour from the marker and the fixed channel and convert it back to
    // HSV: with R fixed at 1.0 and the marker at (0, 0), the result is pure red with hue 0,
    // saturation 1 and value 1.
    case 'R':
        takeHsv(QColor::fromRgbF(current.redF(), mx, my));
        break;
    case 'G':
        takeHsv(QColor::fromRgbF(mx, current.greenF(), my));
        break;
    case 'B':
        takeHsv(QColor::fromRgbF(mx, my, current.blueF()));
        break;
    default:
        break;
    }

    const QColor picked = color();
    // colorSelected is sent only for a user pick; the setters also send colorChanged.
    emit colorSelected(picked);
    emit colorChanged(picked);
    update();
}

void QColorSquare::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0)
        return;

    const QColor current = color();
    // Rebuilt at the widget's size on every paint, pixel by pixel, with the same axes as pickAt,
    // so the pixel under the marker shows the picked colour.
    m_image = QImage(w, h, QImage::Format_RGB32);
    for (int j = 0; j < h; ++j) {
        auto *line = reinterpret_cast<QRgb *>(m_image.scanLine(j));
        // The second axis rises downward from 0: in 'H' mode row 0 has value 0, so the top edge is
        // black.
        const qreal b = qreal(j) / h;
        for (int i = 0; i < w; ++i) {
            const qreal a = qreal(i) / w;
            QColor c;
            switch (m_checked) {
            case 'S':
                c = QColor::fromHsvF(a, m_saturation, b);
                break;
            case 'V':
                c = QColor::fromHsvF(a, b, m_value);
                break;
            case 'R':
                c = QColor::fromRgbF(current.redF(), a, b);
                break;
            case 'G':
                c = QColor::fromRgbF(a, current.greenF(), b);
                break;
            case 'B':
                c = QColor::fromRgbF(a, b, current.blueF());
                break;
            case 'H':
            default:
                c = QColor::fromHsvF(m_hue, a, b);
                break;
            }
            line[i] = c.rgb();
        }
    }

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(QRect(1, 1, w, h), m_image);

    // The marker ring is black on bright colours (value above 0.5) and white on dark ones, so it
    // stays visible.
    p.setPen(QPen(m_value > 0.5 ? Qt::black : Qt::white, 1, Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(w * m_markerX - 6, h * m_markerY - 6, 12, 12));
}
