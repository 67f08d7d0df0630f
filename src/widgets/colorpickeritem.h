#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

// One colour cell of the colour picker's popup: a framed swatch with the colour's name as its
// tooltip.
class ColorPickerItem : public QFrame
{
    Q_OBJECT

public:
    explicit ColorPickerItem(const QColor &color = Qt::white, const QString &text = QString(),
                             QWidget *parent = nullptr);
    ~ColorPickerItem() override;

    QColor color() const;
    QString text() const;

    bool isSelected() const;
    void setSelected(bool selected);

signals:
    void clicked();
    void selected();

public slots:
    void setColor(const QColor &color, const QString &text);
    void setColor(const QColor &color);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QString m_text;
    bool m_selected = false;
};
