/*
 * Draws twelve rounded bars around the widget's centre, each less opaque than the one before, all
 * rotated by m_angle; a Qt timer advances m_angle by 30 degrees on each tick while the indicator
 * is animated. m_timerId is -1 whenever no timer runs, and isAnimated(), the start and stop slots
 * and setAnimationDelay() all test it.
 */
#include "widgets/qprogressindicator.h"

#include <QPainter>
#include <QTimerEvent>

QProgressIndicator::QProgressIndicator(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

QProgressIndicator::~QProgressIndicator() = default;

bool QProgressIndicator::isAnimated() const
{
    return m_timerId != -1;
}

bool QProgressIndicator::isDisplayedWhenStopped() const
{
    return m_displayedWhenStopped;
}

QSize QProgressIndicator::sizeHint() const
{
    return QSize(20, 20);
}

int QProgressIndicator::heightForWidth(int w) const
{
    return w;
}

void QProgressIndicator::startAnimation()
{
    // Starting again resets the angle but keeps a timer that already runs, so there is never more
    // than one.
    m_angle = 0;
    if (m_timerId == -1)
        m_timerId = startTimer(m_delay);
}

void QProgressIndicator::stopAnimation()
{
    if (m_timerId != -1)
        killTimer(m_timerId);
    m_timerId = -1;
    update();
}

void QProgressIndicator::setAnimationDelay(int delay)
{
    // Qt runs no timer at a negative interval; the indicator keeps its delay.
    if (delay < 0)
        return;
    // A running timer is replaced so the new delay takes effect at once.
    if (m_timerId != -1) {
        killTimer(m_timerId);
        m_delay = delay;
        m_timerId = startTimer(m_delay);
    } else {
        m_delay = delay;
    }
}

void QProgressIndicator::setDisplayedWhenStopped(bool state)
{
    m_displayedWhenStopped = state;
    update();
}

void QProgressIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void QProgressIndicator::timerEvent(QTimerEvent *event)
{
    // Timers this indicator did not start go to the base class.
    if (event->timerId() != m_timerId) {
        QWidget::timerEvent(event);
        return;
    }
    m_angle = (m_angle + 30) % 360;
    update();
}

void QProgressIndicator::paintEvent(QPaintEvent *)
{
    if (!m_displayedWhenStopped && !isAnimated())
        return;

    const int d = qMin(width(), height());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // For d = 20: outer 9, inner int(3.42) = 3, length 6, thickness int(2.1) = 2 and corner 1.
    const int outer = int((d - 1) * 0.5);
    const int inner = int((d - 1) * 0.5 * 0.38);
    const int length = outer - inner;
    const int thickness = d > 32 ? int(length * 0.23) : int(length * 0.35);
    const int corner = thickness / 2;
    const QPoint centre((width() - 1) / 2, (height() - 1) / 2);

    p.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        QColor c = m_color;
        c.setAlphaF(1.0 - i / 12.0);
        p.setBrush(c);
        p.save();
        p.translate(centre);
        // Bar i lies i × 30 degrees behind the leading bar with alpha 1 - i/12, so the leading bar
        // is opaque and the last one has 1/12.
        p.rotate(m_angle - i * 30.0);
        p.drawRoundedRect(int(-thickness * 0.5), -outer, thickness, length, corner, corner,
                          Qt::AbsoluteSize);
        p.restore();
    }
}
