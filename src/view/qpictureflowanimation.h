#pragma once

#include <QObject>
#include <QTimer>

class QPictureFlowModel;

// Glides the cover flow from its centre slide to a target slide, one tick every 30 ms, with
// speed easing down near the target. Positions are 16.16 fixed point, 65536 per slide.
class QPictureFlowAnimation : public QObject
{
    Q_OBJECT

public:
    explicit QPictureFlowAnimation(QPictureFlowModel *model, QObject *parent = nullptr);

    void start(int slide);
    void stop(int slide);
    void advanceAnimation();

    bool isRunning() const { return timer.isActive(); }

    QPictureFlowModel *model;
    int target;
    int step;    // -1 moving left, 0 idle, 1 moving right
    qint64 frame;
    QTimer timer;
};
