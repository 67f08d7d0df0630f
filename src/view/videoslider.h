#pragma once

#include <QSlider>

// Seek bar of the sequence controls: a click or a drag puts the handle under the pointer at
// once and reports the resulting frame with sliderMovedX; so does the wheel, which moves the
// handle as it moves any slider's.
class VideoSlider : public QSlider
{
    Q_OBJECT
public:
    explicit VideoSlider(QWidget *parent = nullptr);

    // Sets the value without valueChanged, then reports it with sliderMovedX.
    void setValueSilently(int value);

signals:
    void sliderMovedX(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void jumpTo(const QPointF &position);
};
