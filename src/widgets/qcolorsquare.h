#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// A colour plane: the pointer picks two channels of the colour while the third (the checked
// channel, hue by default) stays fixed.
class QColorSquare : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged DESIGNABLE true)
    Q_PROPERTY(qreal hue READ hue WRITE setHue DESIGNABLE false)
    Q_PROPERTY(qreal saturation READ saturation WRITE setSaturation DESIGNABLE false)
    Q_PROPERTY(qreal value READ value WRITE setValue DESIGNABLE false)

public:
    explicit QColorSquare(QWidget *parent = nullptr);
    ~QColorSquare() override;

    QColor color() const;
    qreal hue() const;
    qreal saturation() const;
    qreal value() const;
    char checkedColor() const;
    // The marker's place as fractions of the width and height.
    QPointF marker() const;

public slots:
    void setColor(const QColor &color);
    void setHue(qreal hue);
    void setSaturation(qreal saturation);
    void setValue(qreal value);
    void setCheckedColor(char checked);

signals:
    void colorChanged(const QColor &color);
    void colorSelected(const QColor &color);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void pickAt(const QPoint &pos);

    qreal m_hue = 0;
    qreal m_saturation = 0;
    qreal m_value = 0;
    qreal m_markerX = 0;
    qreal m_markerY = 0;
    QImage m_image;
    char m_checked = 'H';
};
