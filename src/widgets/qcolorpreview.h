/*
 * Declares the swatch widget with color, background and alpha_mode as Qt properties, so they can
 * be read and set by name through the meta-object system and in Designer. The colour starts red,
 * the comparison colour blue and the alpha mode NoAlpha.
 */
#pragma once

#include <QBrush>
#include <QColor>
#include <QWidget>

// A plain colour swatch.
class QColorPreview : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged DESIGNABLE true)
    Q_PROPERTY(QBrush background READ background WRITE setBackground DESIGNABLE true)
    Q_PROPERTY(Alpha_Mode alpha_mode READ alphaMode WRITE setAlphaMode DESIGNABLE true)

public:
    enum Alpha_Mode { NoAlpha = 0, SplitAlpha = 1 };
    // Registers the enum with the meta-object system, so alpha_mode can be set by its value names.
    Q_ENUM(Alpha_Mode)

    explicit QColorPreview(QWidget *parent = nullptr);
    ~QColorPreview() override;

    QColor color() const;
    QBrush background() const;
    void setBackground(const QBrush &brush);
    Alpha_Mode alphaMode() const;
    void setAlphaMode(Alpha_Mode mode);
    QColor comparisonColor() const;
    void setComparisonColor(const QColor &color);

    QSize sizeHint() const override;

public slots:
    void setColor(const QColor &color);

signals:
    void colorChanged(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::red;
    QBrush m_background;
    Alpha_Mode m_alphaMode = NoAlpha;
    QColor m_comparison = Qt::blue;
};
