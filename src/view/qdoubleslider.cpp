/*
 * Maps a double onto QSlider's integer steps by multiplying by scale, and divides back on every
 * read, so a value keeps four decimal places. Any move of the integer value comes back out as
 * valueChanged(double) through the constructor's connection to setValue(int).
 */
#include "view/qdoubleslider.h"

#include <cmath>
#include <limits>

QDoubleSlider::QDoubleSlider(QWidget *parent)
    : QSlider(parent)
    , scale(10000.0)
{
    connect(this, SIGNAL(valueChanged(int)), this, SLOT(setValue(int)));
    setSingleStep(1);
    setOrientation(Qt::Horizontal);
    setFocusPolicy(Qt::NoFocus);
}

int QDoubleSlider::toSteps(double value) const
{
    // Truncated toward zero; values beyond the integer range (or NaN) are pinned.
    const double steps = std::trunc(value * scale);
    if (std::isnan(steps))
        return 0;
    if (steps >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (steps <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    // Example: 1.23456 gives trunc(12345.6) = 12345, which reads back as 1.2345. The int range
    // limits values to about plus or minus 214748.36.
    return int(steps);
}

void QDoubleSlider::setValue(int value)
{
    emit valueChanged(value / scale);
}

void QDoubleSlider::setValue(double Value, bool BlockSignals)
{
    if (BlockSignals)
        blockSignals(true);
    // QSlider::setValue emits valueChanged(int) when the step changes, and the relay turns that
    // into a double as well. With BlockSignals set, both are silent.
    QSlider::setValue(toSteps(Value));
    if (!BlockSignals)
        emit valueChanged(Value);
    blockSignals(false);
}

void QDoubleSlider::setValue(double Value)
{
    setValue(Value, false);
}

void QDoubleSlider::setRange(double minimum, double maximum)
{
    QSlider::setRange(toSteps(minimum), toSteps(maximum));
    // The signal carries the doubles as given, not the truncated steps that setMinimum and
    // setMaximum report.
    emit rangeChanged(minimum, maximum);
}

void QDoubleSlider::setMinimum(double minimum)
{
    QSlider::setMinimum(toSteps(minimum));
    emit rangeChanged(QSlider::minimum() / scale, QSlider::maximum() / scale);
}

void QDoubleSlider::setMaximum(double maximum)
{
    QSlider::setMaximum(toSteps(maximum));
    emit rangeChanged(QSlider::minimum() / scale, QSlider::maximum() / scale);
}

double QDoubleSlider::minimum() const
{
    return QSlider::minimum() / scale;
}

double QDoubleSlider::maximum() const
{
    return QSlider::maximum() / scale;
}

double QDoubleSlider::value() const
{
    return QSlider::value() / scale;
}
