/*
 * Builds a cover-flow widget from three parts. The model holds the slide images, as owned heap
 * copies, together with their placements; the animation moves those placements on its own timer;
 * the software renderer paints them onto this widget. Every change of slides or settings calls
 * triggerRender, whose zero-delay single-shot timer folds all requests from one event-loop pass
 * into a single render. render marks the renderer dirty and asks for a paint, which paintEvent
 * hands on to the renderer. Each animation tick passes through updateAnimation, which emits
 * centerIndexChanged when the centre slide moves.
 */
#include "view/qpictureflow.h"

#include "view/qpictureflowanimation.h"
#include "view/qpictureflowmodel.h"
#include "view/qpictureflowsoftwarerenderer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

class QPictureFlowPrivate
{
public:
    QPictureFlowModel *model = nullptr;
    QPictureFlowAnimation *animation = nullptr;
    QPictureFlowSoftwareRenderer *renderer = nullptr;
    QTimer triggerTimer;
};

QPictureFlow::QPictureFlow(QWidget *parent)
    : QWidget(parent)
    , d(new QPictureFlowPrivate)
{
    d->model = new QPictureFlowModel;
    d->model->resetSlidePositions();
    d->model->updateOffsets();

    d->renderer = new QPictureFlowSoftwareRenderer;
    // The renderer is given its widget and model before prepareBuffers runs.
    d->renderer->widget = this;
    d->renderer->model = d->model;
    d->renderer->prepareBuffers();

    d->animation = new QPictureFlowAnimation(d->model);
    // The animation only owns the timer; updateAnimation here turns each tick into a call to
    // advanceAnimation.
    connect(&d->animation->timer, &QTimer::timeout, this, &QPictureFlow::updateAnimation);

    d->triggerTimer.setSingleShot(true);
    connect(&d->triggerTimer, &QTimer::timeout, this, &QPictureFlow::render);

    setAttribute(Qt::WA_StaticContents, true);
    // With these attributes Qt erases nothing before painting, so any area paintWidget leaves
    // undrawn keeps undefined content.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
}

QPictureFlow::~QPictureFlow()
{
    // The renderer and the animation are deleted before the model they were given.
    delete d->renderer;
    delete d->animation;
    delete d->model; // with every slide image
    delete d;
}

QColor QPictureFlow::backgroundColor() const
{
    return QColor(d->model->backgroundColor);
}

void QPictureFlow::setBackgroundColor(const QColor &color)
{
    // The colour is stored as an RGB value, so the alpha of the colour given is dropped.
    d->model->backgroundColor = color.rgb();
    triggerRender();
}

QSize QPictureFlow::slideSize() const
{
    return QSize(d->model->slideWidth, d->model->slideHeight);
}

void QPictureFlow::setSlideSize(QSize size)
{
    d->model->slideWidth = qBound(0, size.width(), QPictureFlowModel::MaxSlideSide);
    d->model->slideHeight = qBound(0, size.height(), QPictureFlowModel::MaxSlideSide);
    d->model->updateOffsets();
    // A resting row takes the new spacing at once; a moving one on its next tick.
    if (!d->animation->isRunning())
        d->model->resetSlidePositions();
    triggerRender();
}

int QPictureFlow::slideCount() const
{
    return d->model->slideCount();
}

int QPictureFlow::centerIndex() const
{
    return d->model->centerIndex;
}

QImage QPictureFlow::slide(int index) const
{
    if (index < 0 || index >= d->model->slideImages.size())
        return QImage();
    const QImage *image = d->model->slideImages.at(index);
    // An entry may be null after setSlide was given a null image.
    return image ? *image : QImage();
}

int QPictureFlow::reflectionMode() const
{
    return d->model->reflectionMode;
}

void QPictureFlow::setReflectionMode(int mode)
{
    d->model->reflectionMode = mode;
    triggerRender();
}

bool QPictureFlow::isAnimating() const
{
    return d->animation->isRunning();
}

void QPictureFlow::addSlide(const QImage &image)
{
    // Each entry is a heap copy owned by the model, freed by setSlide, removeSlide, clear or the
    // destructor.
    d->model->slideImages.append(new QImage(image));
    triggerRender();
}

void QPictureFlow::addSlide(const QPixmap &pixmap)
{
    addSlide(pixmap.toImage());
}

void QPictureFlow::setSlide(int index, const QImage &image)
{
    if (index < 0 || index >= d->model->slideImages.size())
        return;
    delete d->model->slideImages.at(index);
    // A null image leaves the entry empty instead of storing a copy.
    d->model->slideImages[index] = image.isNull() ? nullptr : new QImage(image);
    triggerRender();
}

void QPictureFlow::setSlide(int index, const QPixmap &pixmap)
{
    setSlide(index, pixmap.toImage());
}

void QPictureFlow::removeSlide(int index)
{
    if (index < 0 || index >= d->model->slideImages.size())
        return;
    delete d->model->slideImages.at(index);
    d->model->slideImages.remove(index);
    triggerRender();
}

void QPictureFlow::clear()
{
    qDeleteAll(d->model->slideImages);
    d->model->slideImages.clear();
    d->model->resetSlidePositions();
    triggerRender();
}

void QPictureFlow::setCenterIndex(int index)
{
    // Example: with 5 slides, 9 becomes 4 and -3 becomes 0; with no slides both clamps give 0. No
    // centerIndexChanged is emitted.
    index = qMin(index, slideCount() - 1);
    index = qMax(index, 0);
    d->model->centerIndex = index;
    d->model->resetSlidePositions();
    // Stopping at the index puts the animation's frame exactly there, so the next glide starts
    // from this slide.
    d->animation->stop(index);
    triggerRender();
}

void QPictureFlow::showPrevious()
{
    const int step = d->animation->step;
    const int center = d->model->centerIndex;
    // When going forward, aiming at the current centre turns the glide round. At rest it moves one
    // slide left if there is one. When already going backward it aims two slides left of the
    // centre, not below 0, and the timer keeps running.
    if (step > 0)
        d->animation->start(center);
    else if (step == 0) {
        if (center > 0)
            d->animation->start(center - 1);
    } else {
        d->animation->target = qMax(0, center - 2);
    }
    triggerRender();
}

void QPictureFlow::showNext()
{
    const int step = d->animation->step;
    const int center = d->model->centerIndex;
    // The mirror of showPrevious, capped at the last slide.
    if (step < 0)
        d->animation->start(center);
    else if (step == 0) {
        if (center < slideCount() - 1)
            d->animation->start(center + 1);
    } else {
        d->animation->target = qMin(center + 2, slideCount() - 1);
    }
    triggerRender();
}

void QPictureFlow::showSlide(int index)
{
    if (slideCount() == 0)
        return;
    index = qMax(index, 0);
    index = qMin(slideCount() - 1, index);
    // Example: with 10 slides, 15 aims at 9. No animation starts when that slide is already the
    // centre one.
    if (index == d->model->centerSlide.slideIndex)
        return;
    d->animation->start(index);
    triggerRender();
}

void QPictureFlow::render()
{
    d->renderer->dirty = true;
    update();
}

void QPictureFlow::triggerRender()
{
    // Restarting the timer before it fires leaves a single render pending.
    d->triggerTimer.start(0);
}

void QPictureFlow::updateAnimation()
{
    // The old centre is kept to tell whether this tick reached another slide.
    const int old = d->model->centerIndex;
    d->animation->advanceAnimation();
    triggerRender();
    if (d->model->centerIndex != old)
        emit centerIndexChanged(d->model->centerIndex);
}

void QPictureFlow::keyPressEvent(QKeyEvent *event)
{
    // Only Control on its own counts, so Control with Shift takes the single step.
    const bool control = event->modifiers() == Qt::ControlModifier;
    if (event->key() == Qt::Key_Left) {
        if (control)
            showSlide(centerIndex() - 10);
        else
            showPrevious();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Right) {
        if (control)
            showSlide(centerIndex() + 10);
        else
            showNext();
        event->accept();
        return;
    }
    // Other keys are ignored so that they reach the parent widget.
    event->ignore();
}

void QPictureFlow::mousePressEvent(QMouseEvent *event)
{
    // Example: in a 400-pixel-wide widget, x 201 goes forward and x 200 goes back.
    if (qRound(event->localPos().x()) > width() / 2)
        showNext();
    else
        showPrevious();
}

void QPictureFlow::paintEvent(QPaintEvent *)
{
    d->renderer->paintWidget();
}

void QPictureFlow::resizeEvent(QResizeEvent *event)
{
    triggerRender();
    QWidget::resizeEvent(event);
}
