#pragma once

#include <QSlider>

// A slider that reports valueChanged only when the handle is released, and valueChanging
// while it moves. The wheel never moves it.
class QContinuesSlider : public QSlider
{
    Q_OBJECT
public:
    explicit QContinuesSlider(QWidget *parent = nullptr);

signals:
    void valueChanging(int Value);

public slots:
    void setValue(int Value, bool BlockSignals);
    void setValue(int Value);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};
