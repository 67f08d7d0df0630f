/*
 * Drives an image frame base through a test subclass that supplies a view area, a zoom slider and
 * four zoom actions, then checks that zoom state, slider, actions, replaced images and animations
 * stay in step. Most tests get their frame from shownFrame, which calls build and then waits for
 * the window to be exposed. Zoom steps go in through the frame's own operations, slider values or
 * wheel events. Results are read back from the view's scale, the slider's integer value and the
 * actions string. Movie tests count deletions through a counter each movie is given.
 */
#include "support/testregistry.h"
#include "editing/iqimageframev2.h"
#include "view/qdoubleslider.h"
#include "view/solidframesmovie.h"
#include "view/viewerwidget.h"

#include <QAction>
#include <QWheelEvent>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// The page as far as the frame base sees it: a view area, the zoom slider and the main
// window's four zoom actions.
class TestFrame : public IQImageFrameV2
{
public:
    // Sets the base's four action pointers to actions owned here, so that actions() reads the same
    // objects the base enables and disables.
    TestFrame()
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        viewArea = new QWidget(this);
        // A fixed 400x300 area makes fit scales, and so the slider's range, the same in every run.
        viewArea->setFixedSize(400, 300);
        areaLayout = new QVBoxLayout(viewArea);
        areaLayout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(viewArea);
        slider = new QDoubleSlider(this);
        layout->addWidget(slider);

        actualSize = new QAction(this);
        fitIn = new QAction(this);
        zoomInAct = new QAction(this);
        zoomOutAct = new QAction(this);
        actualSizeAction = actualSize;
        fitInAction = fitIn;
        zoomInAction = zoomInAct;
        zoomOutAction = zoomOutAct;
    }

    // Kept out of the constructor so that a frame can exist with no viewer, as setupViewerOnce and
    // the bare frame in sliderMovesNothingWithoutImage need.
    void build()
    {
        setupViewer(areaLayout);
        setZoomSlider(slider);
    }

    ViewerWidget *view() const { return viewer; }
    // What the page does with every frame of a sequence.
    void storeFrame(const QImage &image) { currentImage = image; }
    QString actions() const
    {
        // Actual Size, Fit In, Zoom In, Zoom Out: 1 enabled, 0 disabled.
        QString states;
        // The list order is the character order, so "1010" means Actual Size and Zoom In are
        // enabled.
        for (const QAction *action : {actualSize, fitIn, zoomInAct, zoomOutAct})
            states += action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return states;
    }

    QWidget *viewArea;
    QVBoxLayout *areaLayout;
    QDoubleSlider *slider;
    QAction *actualSize;
    QAction *fitIn;
    QAction *zoomInAct;
    QAction *zoomOutAct;
};

// A frame that is not exposed only gives a warning; the test goes on with it.
std::unique_ptr<TestFrame> shownFrame()
{
    auto frame = std::make_unique<TestFrame>();
    frame->build();
    frame->show();
    if (!QTest::qWaitForWindowExposed(frame.get()))
        qWarning("frame not exposed");
    return frame;
}

// Turns the wheel over the widget by angle (eighths of a degree), as a mouse or a touchpad does.
void turnWheel(QWidget *widget, QPoint angle)
{
    const QPoint at(widget->width() / 2, widget->height() / 2);
    // A null pixel delta leaves only the angle delta, as a plain wheel sends.
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

QImage solidImage(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

class ImageFrameTest : public QObject
{
    Q_OBJECT
private slots:
    void zoomActionsFollowZoomState_data();
    void zoomActionsFollowZoomState();
    void sliderFollowsViewWithoutEcho();
    void sliderMovesNothingWithoutImage();
    void wheelOverSliderZoomsByNotches_data();
    void wheelOverSliderZoomsByNotches();
    void wheelOverSliderWithoutImage();
    void replaceImageKeepsScaleAndPlace();
    void setupViewerOnce();
    void movieOwnership();
    void destroyingFrameDuringPlayback();
};

void ImageFrameTest::zoomActionsFollowZoomState_data()
{
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("actions"); // Actual Size, Fit In, Zoom In, Zoom Out

    // An invalid size makes the test set a null image, so no action can be enabled.
    QTest::newRow("nothing shown") << QSize() << QString() << 0 << "0000";
    QTest::newRow("opened fitted") << QSize(2000, 1000) << QString() << 0 << "1010";
    QTest::newRow("actual size") << QSize(2000, 1000) << "actual" << 1 << "0111";
    QTest::newRow("fit width") << QSize(1000, 2000) << "width" << 2 << "1111";
    QTest::newRow("zoomed in once") << QSize(2000, 1000) << "in" << 2 << "1111";
    QTest::newRow("zoomed to the maximum") << QSize(2000, 1000) << "in*30" << 3 << "1101";
    // The 100x50 image opens at scale 4.0 in the 400x300 area and its lower limit is 1.0, as
    // sliderFollowsViewWithoutEcho checks, so ten steps out reach the limit and disable Zoom Out.
    QTest::newRow("small image zoomed to the minimum") << QSize(100, 50) << "out*10" << 4 << "1110";
    QTest::newRow("back on the fit scale") << QSize(2000, 1000) << "in,out" << 0 << "1010";
    QTest::newRow("actual then fit") << QSize(2000, 1000) << "actual,fit" << 0 << "1010";
    // Closing leaves the zoom state number as it was but disables all four actions.
    QTest::newRow("closed") << QSize(2000, 1000) << "in,close" << 2 << "0000";
}

void ImageFrameTest::zoomActionsFollowZoomState()
{
    QFETCH(QSize, imageSize);
    QFETCH(QString, steps);
    QFETCH(int, state);
    QFETCH(QString, actions);

    auto frame = shownFrame();
    frame->setImage(imageSize.isValid() ? solidImage(imageSize, Qt::red) : QImage());

    // width and close act on the view directly, so they call updateZoomActions themselves; the
    // other operations are expected to update the actions on their own.
    const QHash<QString, std::function<void()>> operations = {
        {QStringLiteral("actual"), [&] { frame->zoomActual(); }},
        {QStringLiteral("fit"), [&] { frame->zoomFit(); }},
        {QStringLiteral("width"), [&] { frame->view()->setFitMode(FitWidth); frame->updateZoomActions(); }},
        {QStringLiteral("in"), [&] { frame->zoomIn(); }},
        {QStringLiteral("out"), [&] { frame->zoomOut(); }},
        {QStringLiteral("close"), [&] { frame->closeImage(); frame->updateZoomActions(); }},
    };
    // A step is a name or name*count: "in*30" splits into "in" and "30" and runs zoomIn thirty
    // times; an empty string runs nothing.
    for (const QString &step : steps.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = step.split(QLatin1Char('*'));
        const int times = parts.size() > 1 ? parts.at(1).toInt() : 1;
        // An unknown step name fails the row instead of doing nothing.
        QVERIFY2(operations.contains(parts.at(0)), qPrintable(step));
        for (int i = 0; i < times; ++i)
            operations.value(parts.at(0))();
    }
    QCOMPARE(frame->zoomState(), state);
    QCOMPARE(frame->actions(), actions);
}

void ImageFrameTest::sliderFollowsViewWithoutEcho()
{
    auto frame = shownFrame();
    frame->setImage(solidImage(QSize(2000, 1000), Qt::red));
    ViewerWidget *view = frame->view();
    const double fit = view->currentScale();
    // The slider holds scale times 10000 as an integer: 2.5 is 25000, and the maximum 100000
    // stands for 10.0.
    QCOMPARE(frame->slider->QSlider::minimum(), int(view->minimumScale() * 10000.0));
    QCOMPARE(frame->slider->QSlider::maximum(), 100000);
    QCOMPARE(frame->slider->QSlider::value(), int(fit * 10000.0));

    // A zoom of the view moves the slider silently.
    QSignalSpy sliderValues(frame->slider, &QDoubleSlider::valueChanged);
    // The view's zoom must reach the slider without the slider's own signal firing, or it would
    // zoom again.
    frame->zoomIn();
    QCOMPARE(frame->slider->QSlider::value(), int(view->currentScale() * 10000.0));
    QCOMPARE(sliderValues.count(), 0);

    // A move of the slider zooms once, and the view's answer does not travel back.
    QSignalSpy viewScales(view, &ViewerWidget::scaleChanged);
    // Called through QSlider to set the integer value directly, as a drag would.
    frame->slider->QSlider::setValue(25000);
    QCOMPARE(view->currentScale(), 2.5);
    // Exactly one scale change and one slider signal: the view's reply updates the slider without
    // starting a second zoom.
    QCOMPARE(viewScales.count(), 1);
    QCOMPARE(sliderValues.count(), 1);
    QCOMPARE(frame->slider->QSlider::value(), 25000);
    QCOMPARE(view->fitMode(), FitFree);
    QCOMPARE(frame->actions(), QStringLiteral("1111"));

    // A slider value beyond the view's range is limited by the view, and the slider follows.
    frame->slider->setRange(0.01, 20.0);
    // With the range widened to 20.0, 150000 asks for 15.0; the view holds it at 10.0 and the
    // slider is set back to 100000.
    frame->slider->QSlider::setValue(150000);
    QCOMPARE(view->currentScale(), 10.0);
    QCOMPARE(frame->slider->QSlider::value(), 100000);
    QCOMPARE(frame->actions(), QStringLiteral("1101"));

    // A new image brings a new range.
    frame->setImage(solidImage(QSize(100, 50), Qt::blue));
    // For 100x50 the lower limit is 1.0 (10000) and the image opens at 4.0 (40000).
    QCOMPARE(frame->slider->QSlider::minimum(), 10000);
    QCOMPARE(frame->slider->QSlider::value(), 40000);
}

void ImageFrameTest::sliderMovesNothingWithoutImage()
{
    auto frame = shownFrame();
    frame->setImage(solidImage(QSize(2000, 1000), Qt::red));
    frame->closeImage();
    QSignalSpy viewScales(frame->view(), &ViewerWidget::scaleChanged);
    // After closing, a slider move must not reach the view, whose scale stays at 1.0.
    frame->slider->QSlider::setValue(30000);
    QCOMPARE(viewScales.count(), 0);
    QCOMPARE(frame->view()->currentScale(), 1.0);
    frame->updateZoomActions();
    QCOMPARE(frame->actions(), QStringLiteral("0000"));

    // An image without a view is only stored.
    TestFrame bare;
    bare.setImage(solidImage(QSize(10, 10), Qt::red));
    QCOMPARE(bare.image().size(), QSize(10, 10));
    QCOMPARE(bare.zoomState(), 0);
    QCOMPARE(bare.scale(), 1.0);
    bare.closeImage();
    QVERIFY(bare.image().isNull());
}

// The wheel over the zoom slider zooms as the View menu does, one step per notch of 120; a
// touchpad's small deltas add up to a notch.
void ImageFrameTest::wheelOverSliderZoomsByNotches_data()
{
    QTest::addColumn<QList<QPoint>>("angles");
    QTest::addColumn<int>("steps"); // zoom in steps, negative for zoom out

    // One notch is 120 eighths of a degree; a positive y turn zooms in.
    const QPoint up(0, 120);
    const QPoint down(0, -120);
    QTest::newRow("notch up") << QList<QPoint>{up} << 1;
    QTest::newRow("notch down") << QList<QPoint>{down} << -1;
    QTest::newRow("three notches up") << QList<QPoint>{up, up, up} << 3;
    // Eight deltas of 15 add up to 120, one notch; the next row's seven add up to 105 and leave
    // the scale alone.
    QTest::newRow("touchpad, a notch in eighths") << QVector<QPoint>(8, QPoint(0, 15)).toList() << 1;
    QTest::newRow("touchpad, less than a notch") << QVector<QPoint>(7, QPoint(0, 15)).toList() << 0;
    QTest::newRow("touchpad, turning back") << QList<QPoint>{{0, 90}, {0, -60}, {0, -60}} << -1;
    // A sideways turn counts with its sign reversed: -120 on x zooms in.
    QTest::newRow("sideways to the right") << QList<QPoint>{{-120, 0}} << 1;
    QTest::newRow("sideways to the left") << QList<QPoint>{{120, 0}} << -1;
}

void ImageFrameTest::wheelOverSliderZoomsByNotches()
{
    QFETCH(QList<QPoint>, angles);
    QFETCH(int, steps);
    const QImage image = solidImage(QSize(2000, 1000), Qt::red);
    // The same steps taken through the frame's zoom operations on a frame of its own.
    auto expected = shownFrame();
    expected->setImage(image);
    // Both frames take the same two steps first, so that only the wheel's steps differ.
    expected->zoomIn();
    expected->zoomIn();
    for (int step = 0; step < qAbs(steps); ++step)
        steps > 0 ? expected->zoomIn() : expected->zoomOut();

    auto frame = shownFrame();
    frame->setImage(image);
    frame->zoomIn();
    frame->zoomIn();
    const double before = frame->view()->currentScale();
    for (const QPoint &angle : angles)
        turnWheel(frame->slider, angle);

    QCOMPARE(frame->view()->currentScale(), expected->view()->currentScale());
    // The slider must show the new scale too, in its times-10000 form.
    QCOMPARE(frame->slider->QSlider::value(), int(frame->view()->currentScale() * 10000.0));
    if (steps == 0)
        QCOMPARE(frame->view()->currentScale(), before);
    else
        QVERIFY(frame->view()->currentScale() != before);
}

void ImageFrameTest::wheelOverSliderWithoutImage()
{
    auto frame = shownFrame();
    frame->setImage(solidImage(QSize(2000, 1000), Qt::red));
    frame->closeImage();
    // The value is taken after closing, so the check is only that the wheel moves neither view nor
    // slider from here.
    const int value = frame->slider->QSlider::value();
    QSignalSpy viewScales(frame->view(), &ViewerWidget::scaleChanged);
    for (int turn = 0; turn < 3; ++turn)
        turnWheel(frame->slider, QPoint(0, 120));
    QCOMPARE(viewScales.count(), 0);
    QCOMPARE(frame->slider->QSlider::value(), value);
}

void ImageFrameTest::replaceImageKeepsScaleAndPlace()
{
    auto frame = shownFrame();
    frame->setImage(solidImage(QSize(2000, 1000), Qt::red));
    frame->zoomIn();
    frame->zoomIn();
    const double scale = frame->view()->currentScale();
    const QRect place = frame->view()->imageViewportRect();
    const QString actions = frame->actions();

    // Unlike setImage, which brings a new range and fit, replaceImage must keep the scale,
    // viewport rectangle, fit mode and actions.
    frame->replaceImage(solidImage(QSize(2000, 1000), Qt::green));
    QCOMPARE(frame->image().pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(frame->view()->currentScale(), scale);
    QCOMPARE(frame->view()->imageViewportRect(), place);
    QCOMPARE(frame->view()->fitMode(), FitFree);
    QCOMPARE(frame->actions(), actions);
    // Grabbing the viewer checks what is drawn, not only the stored image.
    const QImage grab = frame->view()->imageViewer()->grab().toImage();
    QCOMPARE(grab.pixelColor(grab.width() / 2, grab.height() / 2), QColor(Qt::green));
}

void ImageFrameTest::setupViewerOnce()
{
    TestFrame frame;
    // Without a layout no viewer is made, and a later call with a layout can still make one.
    frame.setupViewer(nullptr);
    QVERIFY(!frame.view());
    frame.build();
    ViewerWidget *first = frame.view();
    QVERIFY(first);
    QCOMPARE(first->parentWidget(), frame.viewArea);
    // A second call keeps the first viewer and adds nothing to the layout.
    frame.setupViewer(frame.areaLayout);
    QCOMPARE(frame.view(), first);
    QCOMPARE(frame.areaLayout->count(), 1);
}

void ImageFrameTest::movieOwnership()
{
    int deletions = 0;
    {
        // No view yet: nothing can show the movie, so it goes at once.
        TestFrame frame;
        // The last argument is a counter the movie raises when deleted; with no view, setAnimation
        // deletes the movie at once.
        frame.setAnimation(new SolidFramesMovie(SolidFramesMovie::palette(3), QSize(10, 10), 20, &deletions));
        QCOMPARE(deletions, 1);
    }
    deletions = 0;
    {
        auto frame = shownFrame();
        frame->setImage(solidImage(QSize(60, 40), Qt::red));
        auto *invalid = new SolidFramesMovie(SolidFramesMovie::palette(3), QSize(10, 10), 20, &deletions);
        // An invalid movie is deleted at once, and the still image stays at 60x40.
        invalid->valid = false;
        frame->setAnimation(invalid);
        QCOMPARE(deletions, 1);
        QCOMPARE(frame->view()->sourceSize(), QSize(60, 40));

        frame->setAnimation(new SolidFramesMovie(SolidFramesMovie::palette(3), QSize(10, 10), 20, &deletions));
        QCOMPARE(deletions, 1);
        // closeImage deletes the running movie and clears the image.
        frame->closeImage();
        QCOMPARE(deletions, 2);
        QVERIFY(frame->image().isNull());
        // This movie stays with the frame, so leaving the scope deletes it and brings the count to
        // 3.
        frame->setAnimation(new SolidFramesMovie(SolidFramesMovie::palette(3), QSize(10, 10), 20, &deletions));
    }
    QCOMPARE(deletions, 3);
}

void ImageFrameTest::destroyingFrameDuringPlayback()
{
    int deletions = 0;
    auto frame = shownFrame();
    // The page stores every frame the view delivers.
    int delivered = 0;
    TestFrame *raw = frame.get();
    // Passing raw as context disconnects the lambda when the frame is destroyed.
    connect(frame->view(), &ViewerWidget::frameChanged, raw, [raw, &delivered](int, const QImage &image) {
        ++delivered;
        raw->storeFrame(image);
    });
    frame->setAnimation(new SolidFramesMovie(SolidFramesMovie::palette(4), QSize(300, 200), 5, &deletions));
    // Waits for at least four frames, so that playback is under way before the frame goes.
    QTRY_VERIFY(delivered >= 4);
    QVERIFY(frame->view()->imageViewer()->isAnimationRunning());
    // Destroying the frame deletes the movie once, and in the 30 ms that follow no frame may
    // arrive.
    frame.reset();
    QCOMPARE(deletions, 1);
    const int after = delivered;
    QTest::qWait(30);
    QCOMPARE(delivered, after);
}

LUMORA_TEST(ImageFrameTest)
#include "tst_imageframe.moc"
