#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QVBoxLayout;

// A borderless, translucent box that carries any content widget, fades in, stays for a while,
// fades out and hides. It is placed with its centre at a fraction of the parent's size (or of
// the primary screen's without a parent).
class QToast : public QDialog
{
    Q_OBJECT

public:
    explicit QToast(QWidget *parent = nullptr);
    ~QToast() override;

    // The toast takes the widget; an earlier content widget is taken out and deleted later.
    void setContentWidget(QWidget *widget);
    QWidget *contentWidget() const { return content; }

    // A delay above 0 hides the toast that long after every show; 0 or less keeps it up.
    void setAutoHideDelay(int ms);
    int autoHideDelay() const { return hideDelay; }
    void setHideAnimated(bool animated);
    bool isHideAnimated() const { return hideAnimated; }
    void setDeleteOnHide(bool enabled);
    bool deleteOnHide() const { return deleteWhenHidden; }

    // Each value is a fraction 0..1; a negative one unsets it, one above 1 becomes 1. Only with
    // both set is the toast moved when it shows.
    void setRelativePosition(double x, double y);
    void setCentered();
    double relativeX() const { return relX; }
    double relativeY() const { return relY; }

    void hideLater(int ms);
    void scheduleHide(int ms);

    bool isHideScheduled() const { return hideTimer.isActive(); }
    double opacity() const;

public slots:
    void StartShowAnimation();
    void StartHideAnimation();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void onHideTimer();

private:
    void initWindow();
    void initAnimations();
    void updatePosition();
    void scheduleAutoHide();

    QPointer<QWidget> content;
    double relX;
    double relY;
    int hideDelay;
    bool hideAnimated;
    bool deleteWhenHidden;
    QGraphicsOpacityEffect *effect;
    QPropertyAnimation *hideAnimation;
    QPropertyAnimation *showAnimation;
    QVBoxLayout *contentLayout;
    // One restartable timer for the timed hide; it goes with the toast.
    QTimer hideTimer;
};
