/*
 * Plays SolidFramesMovie sequences through ViewerWidget and the ImageViewerV2 it wraps, checking
 * frameChanged, durationChanged, animationPaused and playbackFinished alongside what is actually
 * painted. WidgetHost shows a real 400×300 window so grabs reflect painting, and centre() samples
 * the view's middle pixel. Each test hands a heap-allocated movie to displayAnimation, then drives
 * it with seek, stepping, looping and a frame hook. Public fields of the movie, such as current,
 * stuck, failFrom, sizes and undecodableFrom, change how it behaves after it is handed over.
 */
#include "support/testregistry.h"
#include "view/solidframesmovie.h"
#include "view/viewerwidget.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTimer>

#include <cmath>
#include <functional>
#include <vector>

namespace {

struct WidgetHost {
    QWidget host;
    ViewerWidget *widget;

    WidgetHost()
    {
        auto *layout = new QHBoxLayout(&host);
        // Zero margins let the viewer fill the host, so the host's centre is also the view's
        // centre.
        layout->setContentsMargins(0, 0, 0, 0);
        widget = new ViewerWidget(&host);
        layout->addWidget(widget);
        host.resize(400, 300);
        host.show();
        // A window that never gets exposed only prints a warning; the pixel checks that follow are
        // what fail.
        if (!QTest::qWaitForWindowExposed(&host))
            qWarning("view host not exposed");
    }
    ImageViewerV2 *view() const { return widget->imageViewer(); }
    QColor centre() const
    {
        const QImage grab = view()->grab().toImage();
        const qreal r = grab.devicePixelRatio();
        // The grab is in device pixels, so the logical centre (200, 150) is scaled by the device
        // pixel ratio.
        return grab.pixelColor(int(200 * r), int(150 * r));
    }
};

bool paintFrameWhite(QPixmap *frame, void *context)
{
    // context is the test's call counter, so each frame passed through the hook adds one.
    ++*static_cast<int *>(context);
    frame->fill(Qt::white);
    return true;
}

QList<int> frameNumbers(const QSignalSpy &spy)
{
    QList<int> numbers;
    for (const auto &args : spy)
        numbers << args.at(0).toInt();
    return numbers;
}

} // namespace

// Playback of a sequence through the viewer widget and its image view.
class ImageViewerPlaybackTest : public QObject
{
    Q_OBJECT
private slots:
    void installReportsFirstFrameThenDuration();
    void hookReplacementIsShownAndReported();
    void loopsBackToFirstFrame();
    void nonLoopingSourceStopsOnLastFrame();
    void zeroDelayDoesNotSpin();
    void seekAndStepsLeavePlaybackStopped();
    void showAnimationFrameBounds();
    void steppingIsBoundedForStuckSource();
    void failedStepStopsPlayback();
    void frameOfOtherSizeRefits();
    void oneFrameMovieDoesNotPlay();
    void undecodableFirstFrameShowsNothing();
    void shownMovieHandedOverAgain();
};

void ImageViewerPlaybackTest::installReportsFirstFrameThenDuration()
{
    WidgetHost h;
    QStringList order;
    connect(h.widget, &ViewerWidget::frameChanged, this,
            [&](int frame, const QImage &image) {
                order << QStringLiteral("frame %1 %2").arg(frame).arg(image.pixelColor(0, 0).name());
            });
    connect(h.widget, &ViewerWidget::durationChanged, this,
            [&](int duration, int frames) { order << QStringLiteral("duration %1 %2").arg(duration).arg(frames); });
    connect(h.widget, &ViewerWidget::animationPaused, this,
            [&](bool paused) { order << QStringLiteral("paused %1").arg(paused); });

    auto *movie = new SolidFramesMovie(SolidFramesMovie::palette(3), QSize(80, 60), 40);
    // Setting the source to frame 2 shows that the view does not start wherever the source happens
    // to be.
    movie->current = 2; // the view starts from frame 0 whatever the source was at
    QVERIFY(h.widget->displayAnimation(movie));

    // The expected order is the first frame, then the duration and frame count, then paused and
    // unpaused as playback starts.
    QCOMPARE(order.value(0), QStringLiteral("frame 0 #ff0000"));
    QCOMPARE(order.value(1), QStringLiteral("duration 40 3"));
    QCOMPARE(order.mid(2), QStringList({QStringLiteral("paused 1"), QStringLiteral("paused 0")}));
    QVERIFY(h.view()->isAnimationRunning());
    QCOMPARE(h.view()->sourceSize(), QSize(80, 60));
    // The tolerance of 8 allows for colour changes from scaling when the frame is painted.
    QVERIFY(qAbs(h.centre().red() - 255) < 8);
}

void ImageViewerPlaybackTest::hookReplacementIsShownAndReported()
{
    WidgetHost h;
    int calls = 0;
    h.widget->setFrameHook(&paintFrameWhite, &calls);
    QSignalSpy frames(h.widget, &ViewerWidget::frameChanged);
    h.widget->displayAnimation(new SolidFramesMovie(SolidFramesMovie::palette(3), QSize(80, 60), 20));

    // The hook already ran for the first frame, so what is reported and what is shown are both
    // white.
    QCOMPARE(calls, 1);
    QCOMPARE(frames.count(), 1);
    QCOMPARE(frames.at(0).at(1).value<QImage>().pixelColor(10, 10), QColor(Qt::white));
    QCOMPARE(h.centre(), QColor(Qt::white));

    // Every later frame passes through the hook before it is reported and shown.
    QTRY_VERIFY(frames.count() >= 3);
    // One hook call per reported frame: none is skipped and none is hooked twice.
    QCOMPARE(calls, frames.count());
    for (const auto &args : frames)
        QCOMPARE(args.at(1).value<QImage>().pixelColor(40, 30), QColor(Qt::white));
    QCOMPARE(h.centre(), QColor(Qt::white));

    // Switched off, the source's own frames come through.
    h.widget->setFrameHook(nullptr, nullptr);
    // Stopping first keeps the timer from moving on between the seek and the checks.
    h.widget->stopPlayback();
    // The next frame wraps modulo the 3 frames, so after frame 2 it is 0.
    const int next = (frames.last().at(0).toInt() + 1) % 3;
    const QColor expected = SolidFramesMovie::palette(3).at(next);
    h.widget->seek(next);
    QCOMPARE(frames.last().at(0).toInt(), next);
    QCOMPARE(frames.last().at(1).value<QImage>().pixelColor(0, 0), expected);
    QCOMPARE(h.centre(), expected);
}

void ImageViewerPlaybackTest::loopsBackToFirstFrame()
{
    WidgetHost h;
    QSignalSpy frames(h.widget, &ViewerWidget::frameChanged);
    QSignalSpy finished(h.widget, &ViewerWidget::playbackFinished);
    h.widget->displayAnimation(new SolidFramesMovie(SolidFramesMovie::palette(3), QSize(40, 30), 15));
    // A 15 ms delay gives seven frames well within the timeout; the sequence wraps from 2 back to
    // 0.
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 7, 5000);
    QCOMPARE(frameNumbers(frames).mid(0, 7), QList<int>({0, 1, 2, 0, 1, 2, 0}));
    // A looping movie never emits playbackFinished.
    QCOMPARE(finished.count(), 0);
    QVERIFY(h.view()->isAnimationRunning());
}

void ImageViewerPlaybackTest::nonLoopingSourceStopsOnLastFrame()
{
    WidgetHost h;
    h.widget->setLoopPlayback(false);
    QSignalSpy frames(h.widget, &ViewerWidget::frameChanged);
    QSignalSpy paused(h.widget, &ViewerWidget::animationPaused);
    QSignalSpy finished(h.widget, &ViewerWidget::playbackFinished);
    h.widget->displayAnimation(new SolidFramesMovie(SolidFramesMovie::palette(3), QSize(40, 30), 15));

    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    QCOMPARE(frameNumbers(frames), QList<int>({0, 1, 2}));
    QCOMPARE(paused.last().at(0).toBool(), true);
    QVERIFY(!h.view()->isAnimationRunning());
    // 80 ms covers several 15 ms delays, long enough to catch any extra frame or second finish.
    QTest::qWait(80);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(frames.count(), 3);
    // Frame 2 of the three-colour palette is blue, and it stays on screen after the stop.
    QCOMPARE(h.centre(), QColor(Qt::blue));

    // Turning looping back on resumes playback.
    h.widget->setLoopPlayback(true);
    QVERIFY(h.view()->isAnimationRunning());
    QTRY_VERIFY(frames.count() >= 4);
    // After resuming, the first new frame is 0: the movie wraps from its last frame.
    QCOMPARE(frames.at(3).at(0).toInt(), 0);
}

void ImageViewerPlaybackTest::zeroDelayDoesNotSpin()
{
    // A zero and a negative delay must both be handled.
    for (int delay : {0, -5}) {
        WidgetHost h;
        QSignalSpy frames(h.widget, &ViewerWidget::frameChanged);
        h.widget->displayAnimation(new SolidFramesMovie(SolidFramesMovie::palette(4), QSize(20, 20), delay));
        // It plays on; a busy machine can only make it slower.
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 3, 20000);
        // Each next frame waits on a timer of a few milliseconds at least, never on a zero timer.
        const QList<QTimer *> timers = h.view()->findChildren<QTimer *>();
        int running = 0;
        for (const QTimer *timer : timers) {
            if (!timer->isActive())
                continue;
            ++running;
            // The test requires every active timer under the view to wait at least 5 ms.
            QVERIFY2(timer->interval() >= 5, qPrintable(QString::number(timer->interval())));
        }
        QVERIFY(running > 0);
    }
}

void ImageViewerPlaybackTest::seekAndStepsLeavePlaybackStopped()
{
    WidgetHost h;
    h.widget->displayAnimation(new SolidFramesMovie(SolidFramesMovie::palette(4), QSize(40, 30), 30));
    QVERIFY(h.view()->isAnimationRunning());
    QSignalSpy frames(h.widget, &ViewerWidget::frameChanged);

    struct Step {
        const char *name;
        std::function<void()> act;
        int frame;
        QColor color;
    };
    // In the four-colour palette, frames 0..3 are red, green, blue and yellow. Stepping wraps in
    // both directions, from 3 to 0 and from 0 to 3.
    const std::vector<Step> steps = {
        {"seek 2", [&] { h.widget->seek(2); }, 2, Qt::blue},
        {"step", [&] { h.widget->frameStep(); }, 3, Qt::yellow},
        {"step past the end wraps", [&] { h.widget->frameStep(); }, 0, Qt::red},
        {"step back before the start wraps", [&] { h.widget->frameStepBack(); }, 3, Qt::yellow},
        {"step back", [&] { h.widget->frameStepBack(); }, 2, Qt::blue},
        {"seek backwards", [&] { h.widget->seek(1); }, 1, Qt::green},
    };
    for (const Step &step : steps) {
        // Playback is restarted before each step, so every seek or step is seen stopping a running
        // movie.
        h.widget->startPlayback();
        QVERIFY(h.view()->isAnimationRunning());
        frames.clear();
        step.act();
        QVERIFY2(!h.view()->isAnimationRunning(), step.name);
        QVERIFY2(!frames.isEmpty(), step.name);
        QCOMPARE(frames.last().at(0).toInt(), step.frame);
        QCOMPARE(h.centre(), step.color);
    }
    // Still stopped a while later.
    frames.clear();
    // 100 ms is several 30 ms delays, long enough to reveal a timer left running.
    QTest::qWait(100);
    QCOMPARE(frames.count(), 0);

    // pauseResumePlayback toggles, so two calls return to stopped.
    h.widget->pauseResumePlayback();
    QVERIFY(h.view()->isAnimationRunning());
    h.widget->pauseResumePlayback();
    QVERIFY(!h.view()->isAnimationRunning());
}

void ImageViewerPlaybackTest::showAnimationFrameBounds()
{
    WidgetHost h;
    // A 1000 ms delay keeps the timer from advancing during the test.
    h.widget->displayAnimation(new SolidFramesMovie(SolidFramesMovie::palette(3), QSize(40, 30), 1000));
    ImageViewerV2 *view = h.view();
    QSignalSpy frames(view, &ImageViewerV2::frameChanged);
    // Valid frames for a 3-frame movie are 0..2, so -1 and 3 are refused.
    QVERIFY(!view->showAnimationFrame(-1));
    QVERIFY(!view->showAnimationFrame(3));
    QVERIFY(view->showAnimationFrame(0)); // the current frame: nothing to do
    QCOMPARE(frames.count(), 0);
    QVERIFY(view->showAnimationFrame(2));
    // Only the frame actually moved to is reported.
    QCOMPARE(frameNumbers(frames), QList<int>({2}));
    // The timer is neither started nor stopped by it.
    QVERIFY(view->isAnimationRunning());

    view->closeImage();
    // With no image left, even frame 0 is refused.
    QVERIFY(!view->showAnimationFrame(0));
}

void ImageViewerPlaybackTest::steppingIsBoundedForStuckSource()
{
    WidgetHost h;
    // A one-second delay keeps the timer out of the way, so only the seek moves the source.
    auto *movie = new SolidFramesMovie(SolidFramesMovie::palette(5), QSize(40, 30), 1000);
    h.widget->displayAnimation(movie);
    movie->stuck = true;
    QSignalSpy frames(h.widget, &ViewerWidget::frameChanged);
    // The source never gets to frame 3; the view gives up after one pass and shows where it is.
    h.widget->seek(3);
    QCOMPARE(frameNumbers(frames), QList<int>({0}));
}

void ImageViewerPlaybackTest::failedStepStopsPlayback()
{
    WidgetHost h;
    auto *movie = new SolidFramesMovie(SolidFramesMovie::palette(4), QSize(40, 30), 15);
    // Frames 0 and 1 read normally and reading frame 2 fails.
    movie->failFrom = 2;
    QSignalSpy frames(h.widget, &ViewerWidget::frameChanged);
    QSignalSpy paused(h.widget, &ViewerWidget::animationPaused);
    // The view's debug lines are off unless switched on.
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.view.debug=true"));
    // The guard restores the logging rules even when a check returns early.
    const auto rules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    // ignoreMessage keeps this expected line from showing up as stray output and has QTest check
    // that it appeared.
    QTest::ignoreMessage(QtDebugMsg, "[Error] QMovie: \"frame could not be read\"");
    h.widget->displayAnimation(movie);
    QTRY_VERIFY(!h.view()->isAnimationRunning());
    QCOMPARE(frameNumbers(frames), QList<int>({0, 1}));
    QCOMPARE(paused.last().at(0).toBool(), true);
    // Frame 1, green, stays on screen after the failed read.
    QCOMPARE(h.centre(), QColor(Qt::green));
}

void ImageViewerPlaybackTest::frameOfOtherSizeRefits()
{
    WidgetHost h;
    auto *movie = new SolidFramesMovie(SolidFramesMovie::palette(3), QSize(2000, 1000), 1000);
    // Only frame 1 is twice the size of the others, 4000×2000 against 2000×1000.
    movie->sizes[1] = QSize(4000, 2000);
    h.widget->displayAnimation(movie);
    ImageViewerV2 *view = h.view();
    const float first = view->currentScale();
    view->zoomIn();
    const QRect zoomed = view->imageViewportRect();

    h.widget->seek(1); // another size: fitted anew
    QCOMPARE(view->sourceSize(), QSize(4000, 2000));
    // Fitting a frame twice as large halves the fitted scale, and the zoom applied before is
    // dropped.
    QCOMPARE(view->currentScale(), first / 2);
    QCOMPARE(view->fitMode(), FitWindow);

    h.widget->seek(2); // back to the first size: also fitted anew
    view->zoomIn();
    const QRect place = view->imageViewportRect();
    const float scale = view->currentScale();
    h.widget->seek(0); // same size: scale and place kept
    QCOMPARE(view->currentScale(), scale);
    QCOMPARE(view->imageViewportRect(), place);
    // Zooming once from a fresh fit at the same size lands on the same viewport as the first zoom
    // did.
    QCOMPARE(place, zoomed);
}

void ImageViewerPlaybackTest::oneFrameMovieDoesNotPlay()
{
    WidgetHost h;
    QSignalSpy paused(h.widget, &ViewerWidget::animationPaused);
    h.widget->displayAnimation(new SolidFramesMovie(SolidFramesMovie::palette(1), QSize(40, 30), 10));
    QVERIFY(h.view()->hasAnimation());
    // With a single frame there is nothing to play, so the movie is loaded but not running.
    QVERIFY(!h.view()->isAnimationRunning());
    const int before = paused.count();
    h.view()->startAnimation();
    // startAnimation on a one-frame movie emits no paused signal and changes nothing.
    QCOMPARE(paused.count(), before);
    QVERIFY(!h.view()->isAnimationRunning());
}

void ImageViewerPlaybackTest::undecodableFirstFrameShowsNothing()
{
    WidgetHost h;
    QImage still(400, 300, QImage::Format_ARGB32);
    still.fill(Qt::magenta);
    // The magenta still is shown first, so the check below proves it was cleared.
    h.widget->displayPixmap(new QPixmap(QPixmap::fromImage(still)));

    auto *movie = new SolidFramesMovie(SolidFramesMovie::palette(3), QSize(40, 30), 1000);
    movie->undecodableFrom = 0;
    h.widget->displayAnimation(movie);
    QVERIFY(!h.view()->isDisplaying());
    // The magenta is gone: the centre shows the colour the view paints with no image.
    QCOMPARE(h.centre(), QColor(0x22, 0x22, 0x22));
    // With no decoded frame to fit, the scale must stay finite and positive.
    QVERIFY(std::isfinite(h.view()->currentScale()) && h.view()->currentScale() > 0);

    // A frame that decodes later is shown, fitted.
    movie->undecodableFrom = 1 << 30;
    h.widget->seek(1);
    QVERIFY(h.view()->isDisplaying());
    QCOMPARE(h.centre(), QColor(Qt::green));
}

void ImageViewerPlaybackTest::shownMovieHandedOverAgain()
{
    // The view owns the movie it shows; handed the same one again it must not delete it first.
    WidgetHost h;
    auto *movie = new SolidFramesMovie(SolidFramesMovie::palette(3), QSize(80, 60), 20);
    QVERIFY(h.widget->displayAnimation(movie));
    QVERIFY(h.view()->isAnimationRunning());
    // The view is called directly with the pointer it already shows.
    h.view()->displayAnimation(movie);
    QVERIFY(h.view()->isAnimationRunning());
    // Through the widget, which stops playback before it shows anything.
    QVERIFY(h.widget->displayAnimation(movie));
    QVERIFY(h.view()->hasAnimation());
    QCOMPARE(h.view()->sourceSize(), QSize(80, 60));
    // The movie is still there and plays on.
    if (!h.view()->isAnimationRunning())
        h.view()->togglePlayback();
    QVERIFY(h.view()->isAnimationRunning());
    QSignalSpy frames(h.widget, &ViewerWidget::frameChanged);
    // Two timer-driven frames show that the movie object is still alive and playing.
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 2, 20000);
}

LUMORA_TEST(ImageViewerPlaybackTest)
#include "tst_playback.moc"
