/*
 * A frameless dialog whose visibility fades through a QGraphicsOpacityEffect: showAnimation takes
 * the opacity to 1 over 200 ms, hideAnimation takes it to 0 over 1000 ms and then hides the toast.
 * Every show places the toast from relX and relY and starts hideTimer for the auto-hide delay; the
 * timer ends in a fade or a plain hide, and a hide stops the timer and, when asked, deletes the
 * toast. The opacity starts at 0, so the content stays invisible until StartShowAnimation() raises
 * it.
 */
#include "widgets/qtoast.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

QToast::QToast(QWidget *parent)
    : QDialog(parent)
    , relX(-1)
    , relY(-1)
    , hideDelay(-1)
    , hideAnimated(true)
    , deleteWhenHidden(false)
    , effect(nullptr)
    , hideAnimation(nullptr)
    , showAnimation(nullptr)
    , contentLayout(nullptr)
{
    hideTimer.setSingleShot(true);
    connect(&hideTimer, &QTimer::timeout, this, &QToast::onHideTimer);
    initWindow();
    initAnimations();
}

QToast::~QToast()
{
    hideTimer.stop();
    // Stop the fades before the effect they drive goes away with the widget.
    delete hideAnimation;
    delete showAnimation;
    // content is a QPointer and is null if the widget was deleted elsewhere; a live one is
    // detached and deleted later.
    if (content) {
        content->setParent(nullptr);
        content->deleteLater();
    }
}

void QToast::initWindow()
{
    // A toast with a parent is a frameless child of it; one without a parent becomes a tool window
    // of its own.
    if (parentWidget())
        setWindowFlags(Qt::FramelessWindowHint);
    else
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_AlwaysStackOnTop, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
}

void QToast::initAnimations()
{
    effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.0);
    setGraphicsEffect(effect);

    // The animations have no QObject parent, which is why the destructor deletes them itself.
    hideAnimation = new QPropertyAnimation(effect, "opacity");
    hideAnimation->setDuration(1000);
    hideAnimation->setEndValue(0.0);
    hideAnimation->setEasingCurve(QEasingCurve::Linear);
    // Only the fade-out ends in hide(); the fade-in has no end action.
    connect(hideAnimation, &QPropertyAnimation::finished, this, &QToast::hide);

    showAnimation = new QPropertyAnimation(effect, "opacity");
    showAnimation->setDuration(200);
    showAnimation->setEndValue(1.0);
    showAnimation->setEasingCurve(QEasingCurve::Linear);
}

void QToast::setContentWidget(QWidget *widget)
{
    if (!widget || widget == content)
        return;
    if (content) {
        // content is cleared before the old widget leaves the layout and loses its parent.
        QWidget *old = content;
        content = nullptr;
        if (contentLayout)
            contentLayout->removeWidget(old);
        old->setParent(nullptr);
        old->deleteLater();
    }
    // The layout is made once, with no margins or spacing, so the content fills the toast.
    if (!contentLayout) {
        contentLayout = new QVBoxLayout;
        contentLayout->setContentsMargins(0, 0, 0, 0);
        contentLayout->setSpacing(0);
        setLayout(contentLayout);
    }
    content = widget;
    contentLayout->addWidget(widget);
}

void QToast::setAutoHideDelay(int ms)
{
    hideDelay = ms;
}

void QToast::setHideAnimated(bool animated)
{
    hideAnimated = animated;
}

void QToast::setDeleteOnHide(bool enabled)
{
    deleteWhenHidden = enabled;
}

void QToast::setRelativePosition(double x, double y)
{
    auto bound = [](double v) {
        // bound(-0.2) gives -1 (unset), bound(1.7) gives 1 and bound(0.3) stays 0.3.
        if (!(v >= 0.0)) // also catches NaN
            return -1.0;
        return v > 1.0 ? 1.0 : v;
    };
    relX = bound(x);
    relY = bound(y);
}

void QToast::setCentered()
{
    setRelativePosition(0.5, 0.5);
}

void QToast::hideLater(int ms)
{
    // hideLater() ignores 0 and below, while scheduleHide() turns a negative delay into 0, a hide
    // on the next timer pass.
    if (ms > 0)
        scheduleHide(ms);
}

void QToast::scheduleHide(int ms)
{
    hideTimer.start(qMax(0, ms));
}

double QToast::opacity() const
{
    return effect->opacity();
}

void QToast::onHideTimer()
{
    if (hideAnimated)
        StartHideAnimation();
    else
        hide();
}

void QToast::StartShowAnimation()
{
    // Showing again while the toast fades out takes it back up from where it is.
    hideAnimation->stop();
    // show() on a visible widget sends no show event, so the auto-hide timer is restarted here; a
    // hidden toast gets it from showEvent().
    const bool wasVisible = isVisible();
    show();
    if (wasVisible)
        scheduleAutoHide();
    showAnimation->stop();
    // Starting from the present opacity lets a half-faded toast come back up: from 0.4 it rises to
    // 1 over the full 200 ms.
    showAnimation->setStartValue(effect->opacity());
    showAnimation->start();
}

void QToast::StartHideAnimation()
{
    showAnimation->stop();
    hideAnimation->stop();
    hideAnimation->setStartValue(effect->opacity());
    hideAnimation->start();
}

void QToast::updatePosition()
{
    if (relX < 0 || relY < 0)
        return;
    QSize reference;
    if (parentWidget()) {
        reference = parentWidget()->size();
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        reference = screen->size();
    } else {
        return;
    }
    // The toast's centre sits at the fraction of the reference size: 800 × 600 at 0.5, 0.5 with a
    // 200 × 50 toast gives move(300, 275).
    const int x = int(reference.width() * relX - width() * 0.5);
    const int y = int(reference.height() * relY - height() * 0.5);
    move(x, y);
}

void QToast::scheduleAutoHide()
{
    if (hideDelay > 0)
        scheduleHide(hideDelay);
}

void QToast::showEvent(QShowEvent *event)
{
    // A running fade-out would otherwise hide the toast again right after this show.
    hideAnimation->stop();
    updatePosition();
    QDialog::showEvent(event);
    scheduleAutoHide();
}

void QToast::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // A pending timed hide is cancelled, so the next show schedules its own.
    hideTimer.stop();
    if (deleteWhenHidden)
        deleteLater();
}
