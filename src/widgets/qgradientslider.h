/*
 * Offers several views of one colour list: colors holds it, while firstColor, lastColor and
 * gradient are marked not stored and are computed from it or written into it, so only the list
 * needs saving. background is the brush painted under the gradient, seen wherever the gradient's
 * colours are translucent, and the constructor makes the slider horizontal.
 */
#pragma once

#include <QBrush>
#include <QColor>
#include <QLinearGradient>
#include <QSlider>
#include <QVector>

// A slider whose groove is painted with a colour gradient.
class QGradientSlider : public QSlider
{
    Q_OBJECT
    Q_PROPERTY(QBrush background READ background WRITE setBackground)
    Q_PROPERTY(QVector<QColor> colors READ colors WRITE setColors DESIGNABLE false)
    Q_PROPERTY(QColor firstColor READ firstColor WRITE setFirstColor STORED false)
    Q_PROPERTY(QColor lastColor READ lastColor WRITE setLastColor STORED false)
    Q_PROPERTY(QLinearGradient gradient READ gradient WRITE setGradient STORED false
                   DESIGNABLE false)

public:
    explicit QGradientSlider(QWidget *parent = nullptr);
    ~QGradientSlider() override;

    QBrush background() const;
    void setBackground(const QBrush &brush);
    QVector<QColor> colors() const;
    void setColors(const QVector<QColor> &colors);
    // Along the slider in stretch-to-device coordinates: left to right, or bottom to top.
    QLinearGradient gradient() const;
    void setGradient(const QLinearGradient &gradient);
    QColor firstColor() const;
    void setFirstColor(const QColor &color);
    QColor lastColor() const;
    void setLastColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Without any setter the groove runs from black to white.
    QVector<QColor> m_colors{Qt::black, Qt::white};
    // A dark grey cross-hatch, shown through translucent colours.
    QBrush m_background{Qt::darkGray, Qt::DiagCrossPattern};
};
