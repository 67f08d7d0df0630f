#include "editing/iqimageframev2.h"

#include "common/screencolour.h"
#include "imageio/imagereleaser.h"
#include "imageio/qmovieproxy.h"
#include "view/qdoubleslider.h"
#include "view/viewerwidget.h"

#include <QAction>
#include <QLayout>
#include <QPixmap>
#include <QThread>
#include <QWheelEvent>

#include <atomic>
#include <cmath>
#include <utility>

namespace {

std::atomic<void (*)()> screenCopyHook{nullptr};

} // namespace

// One conversion of a picture shown by a stand-in, made on a thread of its own. The page
// reads it once the thread has finished.
struct IQImageFrameV2::ScreenCopy
{
    QImage source;
    QImage result;
    QThread *thread = nullptr;
};

IQImageFrameV2::IQImageFrameV2(QWidget *parent)
    : QFrame(parent)
    , actualSizeAction(nullptr)
    , fitInAction(nullptr)
    , zoomInAction(nullptr)
    , zoomOutAction(nullptr)
    , viewer(nullptr)
    , viewerLayout(nullptr)
    , zoomSlider(nullptr)
{
}

IQImageFrameV2::~IQImageFrameV2()
{
    // Conversions still running only hold their own pictures; the threads are children here.
    screenCopy.reset();
    for (QThread *thread : findChildren<QThread *>(QString(), Qt::FindDirectChildrenOnly))
        thread->wait();
    delete viewer;
    viewer = nullptr;
}

void IQImageFrameV2::setupViewer(QLayout *layout)
{
    if (viewer || !layout)
        return;
    viewer = new ViewerWidget();
    layout->addWidget(viewer);
    viewerLayout = layout;
    // The view lives in the layout's widget, which may go before this frame does.
    connect(viewer, &QObject::destroyed, this, [this]() { viewer = nullptr; });
    connect(viewer, &ViewerWidget::scaleChanged, this, &IQImageFrameV2::onViewerScaleChanged);
    connect(viewer, &ViewerWidget::scaleRangeChanged, this, &IQImageFrameV2::onViewerScaleRangeChanged);
    connect(viewer, &ViewerWidget::standInOutgrown, this, &IQImageFrameV2::finishScreenCopy);
}

void IQImageFrameV2::setZoomSlider(QDoubleSlider *slider)
{
    if (zoomSlider)
        zoomSlider->removeEventFilter(this);
    zoomSlider = slider;
    sliderWheelTravel = 0;
    if (zoomSlider) {
        connect(zoomSlider, &QDoubleSlider::valueChanged, this,
                &IQImageFrameV2::onZoomSliderValueChanged);
        zoomSlider->installEventFilter(this);
    }
}

bool IQImageFrameV2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != zoomSlider || event->type() != QEvent::Wheel)
        return QFrame::eventFilter(watched, event);
    // The slider's own wheel handling moves it by single steps of 0.0001: nothing visible.
    // A notch (120) is one zoom step of the view, as the View menu makes; a touchpad's small
    // deltas add up to one.
    auto *wheel = static_cast<QWheelEvent *>(event);
    const QPoint angle = wheel->angleDelta();
    // Upwards, or to the right along the slider, zooms in.
    int delta = angle.y() != 0 ? angle.y() : -angle.x();
    if (wheel->inverted())
        delta = -delta;
    wheel->accept();
    if (!viewer || currentImage.isNull()) {
        sliderWheelTravel = 0;
        return true;
    }
    if (delta == 0)
        return true;
    if ((delta > 0) != (sliderWheelTravel > 0))
        sliderWheelTravel = 0;
    sliderWheelTravel += delta;
    constexpr int notch = 120;
    while (sliderWheelTravel >= notch) {
        sliderWheelTravel -= notch;
        zoomIn();
    }
    while (sliderWheelTravel <= -notch) {
        sliderWheelTravel += notch;
        zoomOut();
    }
    return true;
}

const QImage &IQImageFrameV2::image() const
{
    return currentImage;
}

QPixmap *IQImageFrameV2::screenPixmap(const QImage &image, const QImage &shown)
{
    QImage screen = shown.isNull() ? ScreenColour::forScreen(image) : shown;
    // Short of memory for the conversion, the picture is shown as it is rather than not at all.
    if (screen.isNull())
        screen = image;
    // An sRGB picture's pixels are shared with the page's image, not copied.
    return new QPixmap(QPixmap::fromImage(std::move(screen)));
}

void IQImageFrameV2::setImage(const QImage &image, const QImage &shown)
{
    screenCopy.reset();
    // The picture replaced (a photo, a frame of hundreds of megapixels) is given back off this
    // thread, as the view gives back its pixmap.
    ImageReleaser::release(std::exchange(currentImage, image));
    if (viewer) {
        const bool standsIn = !image.isNull() && !shown.isNull() && shown.size() != image.size();
        QPixmap *standIn = standsIn ? new QPixmap(QPixmap::fromImage(shown)) : nullptr;
        if (standIn && !standIn->isNull()) {
            // Started first: a view that opens beyond the stand-in waits for it at once.
            startScreenCopy(image);
            viewer->displayStandIn(standIn, image.size());
        } else {
            // Short of memory for a stand-in's pixmap, the picture is converted here.
            delete standIn;
            viewer->displayPixmap(screenPixmap(image, standsIn ? QImage() : shown));
        }
    }
    updateZoomActions();
}

bool IQImageFrameV2::awaitsScreenCopy() const
{
    return screenCopy != nullptr;
}

void IQImageFrameV2::setScreenCopyHook(void (*hook)())
{
    screenCopyHook = hook;
}

void IQImageFrameV2::startScreenCopy(const QImage &image)
{
    auto copy = std::make_shared<ScreenCopy>();
    copy->source = image;
    copy->thread = QThread::create([copy]() {
        if (void (*hook)() = screenCopyHook.load())
            hook();
        copy->result = ScreenColour::forScreen(copy->source);
        // The page holds the picture as long as it is wanted; short of memory it is shown as
        // it is, as screenPixmap does.
        if (!copy->result.isNull())
            copy->source = QImage();
    });
    copy->thread->setParent(this);
    connect(copy->thread, &QThread::finished, this, [this, copy]() {
        copy->thread->deleteLater();
        showScreenCopy(copy);
    });
    screenCopy = copy;
    copy->thread->start();
}

void IQImageFrameV2::finishScreenCopy()
{
    if (!screenCopy)
        return;
    const std::shared_ptr<ScreenCopy> copy = screenCopy;
    copy->thread->wait();
    showScreenCopy(copy);
}

void IQImageFrameV2::showScreenCopy(const std::shared_ptr<ScreenCopy> &copy)
{
    // A copy for a picture no longer on the page is dropped, as is one already shown.
    if (copy != screenCopy) {
        ImageReleaser::release(std::exchange(copy->result, QImage()));
        ImageReleaser::release(std::exchange(copy->source, QImage()));
        return;
    }
    screenCopy.reset();
    QImage shown = std::move(copy->result);
    if (shown.isNull())
        shown = std::move(copy->source);
    copy->source = QImage();
    if (viewer && !shown.isNull())
        viewer->replacePixmap(new QPixmap(QPixmap::fromImage(std::move(shown))));
}

void IQImageFrameV2::replaceImage(const QImage &image, const QImage &shown)
{
    screenCopy.reset();
    ImageReleaser::release(std::exchange(currentImage, image));
    if (viewer)
        viewer->replacePixmap(screenPixmap(image, shown));
}

void IQImageFrameV2::setAnimation(QMovieProxy *movie)
{
    if (!viewer) {
        // Nothing can show it yet, and nobody else owns it.
        delete movie;
        return;
    }
    screenCopy.reset();
    viewer->displayAnimation(movie);
    updateZoomActions();
}

void IQImageFrameV2::closeImage()
{
    screenCopy.reset();
    if (viewer)
        viewer->closeImage();
    ImageReleaser::release(std::exchange(currentImage, QImage()));
}

void IQImageFrameV2::zoomIn()
{
    if (viewer)
        viewer->slotZoomIn();
}

void IQImageFrameV2::zoomOut()
{
    if (viewer)
        viewer->slotZoomOut();
}

void IQImageFrameV2::zoomFit()
{
    if (viewer)
        viewer->setFitMode(FitWindow);
}

void IQImageFrameV2::zoomActual()
{
    if (viewer)
        viewer->setFitMode(FitOriginal);
}

int IQImageFrameV2::zoomState() const
{
    if (!viewer)
        return 0;
    switch (viewer->fitMode()) {
    case FitWindow:
        return 0;
    case FitOriginal:
        return 1;
    case FitWidth:
        return 2;
    case FitFree:
        break;
    }
    const double current = viewer->currentScale();
    if (std::fabs(current - viewer->maximumScale()) < 1e-6)
        return 3;
    if (std::fabs(current - viewer->minimumScale()) < 1e-6)
        return 4;
    return 2;
}

double IQImageFrameV2::scale() const
{
    return viewer ? viewer->currentScale() : 1.0;
}

void IQImageFrameV2::updateZoomActions()
{
    const bool shown = !currentImage.isNull();
    const int state = zoomState();
    if (actualSizeAction)
        actualSizeAction->setEnabled(shown && state != 1);
    if (fitInAction)
        fitInAction->setEnabled(shown && state != 0);
    if (zoomInAction)
        zoomInAction->setEnabled(shown && state != 3);
    if (zoomOutAction)
        zoomOutAction->setEnabled(shown && state != 0 && state != 4);
}

void IQImageFrameV2::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
}

void IQImageFrameV2::onViewerScaleRangeChanged(double minimum, double maximum)
{
    if (currentImage.isNull())
        return;
    if (zoomSlider) {
        zoomSlider->blockSignals(true);
        zoomSlider->setRange(minimum, maximum);
        zoomSlider->setValue(viewer ? viewer->currentScale() : 1.0, true);
        zoomSlider->blockSignals(false);
    }
    updateZoomActions();
}

void IQImageFrameV2::onViewerScaleChanged(double scale)
{
    if (currentImage.isNull())
        return;
    if (zoomSlider)
        zoomSlider->setValue(scale, true);
    updateZoomActions();
}

void IQImageFrameV2::onZoomSliderValueChanged(double value)
{
    if (viewer && !currentImage.isNull())
        viewer->slotZoom(value);
}
