/*
 * Paints a QSlider as a framed groove, filled first with the background brush and then with a
 * gradient built from an evenly spaced colour list, plus a white handle placed from the slider's
 * value. The colour list is the one state that colors, firstColor, lastColor and gradient all read
 * or write, and each setter calls update() so the next paintEvent() rebuilds the gradient through
 * gradient().
 */
#include "widgets/qgradientslider.h"

#include <QPainter>
#include <QPolygonF>

QGradientSlider::QGradientSlider(QWidget *parent)
    : QSlider(parent)
{
    setOrientation(Qt::Horizontal);
}

QGradientSlider::~QGradientSlider() = default;

QBrush QGradientSlider::background() const
{
    return m_background;
}

void QGradientSlider::setBackground(const QBrush &brush)
{
    m_background = brush;
    update();
}

QVector<QColor> QGradientSlider::colors() const
{
    return m_colors;
}

void QGradientSlider::setColors(const QVector<QColor> &colors)
{
    m_colors = colors;
    update();
}

QLinearGradient QGradientSlider::gradient() const
{
    QLinearGradient gradient;
    gradient.setCoordinateMode(QGradient::StretchToDeviceMode);
    if (orientation() == Qt::Horizontal) {
        gradient.setStart(0, 0);
        gradient.setFinalStop(1, 0);
    } else {
        gradient.setStart(0, 1);
        gradient.setFinalStop(0, 0);
    }
    // One colour is handled apart so n - 1 is never zero; an empty list adds no stops. Three
    // colours land at 0, 0.5 and 1.
    const int n = m_colors.size();
    if (n == 1) {
        gradient.setColorAt(0, m_colors.first());
    } else {
        for (int i = 0; i < n; ++i)
            gradient.setColorAt(double(i) / (n - 1), m_colors.at(i));
    }
    return gradient;
}

// Only the colours are kept and their positions are dropped: stops at 0, 0.2 and 1 come back
// evenly at 0, 0.5 and 1.
void QGradientSlider::setGradient(const QLinearGradient &gradient)
{
    m_colors.clear();
    const QGradientStops stops = gradient.stops();
    for (const QGradientStop &stop : stops)
        m_colors.append(stop.second);
    update();
}

QColor QGradientSlider::firstColor() const
{
    return m_colors.isEmpty() ? QColor() : m_colors.first();
}

void QGradientSlider::setFirstColor(const QColor &color)
{
    // Setting the first colour replaces the whole list with one entry, and setLastColor() appends,
    // so first then last gives a two-stop gradient; the order of the two calls matters.
    m_colors.clear();
    m_colors.append(color);
    update();
}

QColor QGradientSlider::lastColor() const
{
    return m_colors.isEmpty() ? QColor() : m_colors.last();
}

void QGradientSlider::setLastColor(const QColor &color)
{
    m_colors.append(color);
    update();
}

void QGradientSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(Qt::black, 0.5, Qt::SolidLine));

    const int w = width();
    const int h = height();
    // A slider whose range is a single value keeps its handle at the start.
    // In 64 bits: a range over the whole of int does not fit an int's difference.
    const qint64 span = qint64(maximum()) - minimum();
    // The value's fraction of the range, for example minimum 0, maximum 359 and value 180 give r
    // of about 0.501.
    const double r = span > 0 ? double(qint64(value()) - minimum()) / double(span) : 0.0;

    if (orientation() == Qt::Vertical) {
        const QRect bar(QPoint(5, 5), QPoint(w - 7, h - 7));
        p.setBrush(m_background);
        p.drawRect(bar);
        p.setBrush(gradient());
        p.drawRect(bar);

        // Vertical sliders count from the bottom, hence 1 - r; the handle is a thin bar over the
        // groove's width.
        const int pos = int((1.0 - r) * (h - 10));
        p.setBrush(Qt::white);
        p.drawRect(QRect(QPoint(4, pos + 3), QPoint(w - 6, pos + 7)));
    } else {
        // The groove takes about the upper half: with h = 25, bottom is 25 - 6 - 10 = 9 and the
        // handle's triangle runs from y 10 to 18.
        const int bottom = h - 6 - (h - 5) / 2;
        const QRect bar(QPoint(5, 0), QPoint(w - 6, bottom));
        p.setBrush(m_background);
        p.drawRect(bar);
        p.setBrush(gradient());
        p.drawRect(bar);

        // pos runs from 0 to w - 10 and the triangle is 10 pixels wide, so at r = 1 its right
        // corner lands on w - 10 + 10 = w, the widget's right edge.
        const int pos = int(r * (w - 10));
        QPolygonF handle;
        handle << QPointF(pos + 5, bottom + 1) << QPointF(pos, h - 7) << QPointF(pos + 10, h - 7);
        p.setBrush(Qt::white);
        p.drawPolygon(handle);
    }
}
