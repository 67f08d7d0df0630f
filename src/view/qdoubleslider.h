#pragma once

#include <QSlider>

// A slider over doubles: the value is held as an integer with 10000 steps per unit.
class QDoubleSlider : public QSlider
{
    Q_OBJECT
public:
    explicit QDoubleSlider(QWidget *parent = nullptr);

    void setRange(double minimum, double maximum);
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    double minimum() const;
    double maximum() const;
    double value() const;

signals:
    void valueChanged(double Value);
    void rangeChanged(double Min, double Max);

public slots:
    // Relays a change of the integer value as a double.
    void setValue(int value);
    void setValue(double Value, bool BlockSignals);
    void setValue(double Value);

private:
    int toSteps(double value) const;

    double scale;
};
