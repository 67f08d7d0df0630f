/*
 * Tests check how ViewerWidget hands pixmaps and animations to its ImageViewerV2 view and what it
 * does with them. Animations come from SolidFramesMovie, whose last argument is a counter raised
 * on deletion, so each test can count how often the widget deletes a movie it was given. Other
 * tests cover scale signals that are relayed only while the widget is visible, silence and
 * deletion during teardown, fit, zoom and filter commands forwarded to the view, the cursor timer,
 * and lock toggles after the viewer inputs are reconnected.
 */
#include "support/testregistry.h"
#include "view/solidframesmovie.h"
#include "view/viewerwidget.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>

namespace {

// Returns a new heap pixmap of one color; the tests hand the pointer to the widget and never
// delete it themselves.
QPixmap *solid(QSize size, QColor color)
{
    auto *pixmap = new QPixmap(size);
    pixmap->fill(color);
    return pixmap;
}

} // namespace

class ViewerWidgetTest : public QObject
{
    Q_OBJECT
private slots:
    void nullArgumentsLeaveViewAlone();
    void emptyPixmapClearsPreviousPicture();
    void invalidMovieIsDeletedOnceAndViewKept();
    void replacedMovieIsDeletedOnce();
    void scaleRelaysOnlyWhileVisible();
    void destroyingDuringPlaybackEmitsNothing();
    void commandsReachTheView();
    void cursorTimerOnlyRunsOut();
    void locksToggleOnceAfterReconnecting();
};

void ViewerWidgetTest::nullArgumentsLeaveViewAlone()
{
    ViewerWidget widget;
    widget.resize(300, 200);
    widget.show();
    QVERIFY(widget.displayPixmap(solid(QSize(30, 20), Qt::red)));
    // Null pixmaps and animations are refused with false, and replacePixmap(nullptr) is ignored,
    // so the 30×20 picture stays on display.
    QVERIFY(!widget.displayPixmap(nullptr));
    QVERIFY(!widget.displayAnimation(nullptr));
    widget.replacePixmap(nullptr);
    QVERIFY(widget.isDisplaying());
    QCOMPARE(widget.sourceSize(), QSize(30, 20));
}

void ViewerWidgetTest::emptyPixmapClearsPreviousPicture()
{
    ViewerWidget widget;
    widget.resize(300, 200);
    widget.show();
    QVERIFY(widget.displayPixmap(solid(QSize(30, 20), Qt::red)));
    // An empty pixmap is also refused, but unlike null it clears the previous picture; the view's
    // center pixel then shows its empty background color.
    QVERIFY(!widget.displayPixmap(new QPixmap()));
    QVERIFY(!widget.isDisplaying());
    const QImage grab = widget.imageViewer()->grab().toImage();
    QCOMPARE(grab.pixelColor(grab.width() / 2, grab.height() / 2), QColor(0x22, 0x22, 0x22));
}

void ViewerWidgetTest::invalidMovieIsDeletedOnceAndViewKept()
{
    int deletions = 0;
    {
        ViewerWidget widget;
        widget.resize(300, 200);
        widget.show();
        widget.displayPixmap(solid(QSize(30, 20), Qt::red));
        auto *movie = new SolidFramesMovie(SolidFramesMovie::palette(3), QSize(10, 10), 50, &deletions);
        movie->valid = false;
        // An invalid movie still returns true, is deleted at once, and leaves the earlier pixmap
        // and its 30×20 source size in place.
        QVERIFY(widget.displayAnimation(movie));
        QCOMPARE(deletions, 1);
        QVERIFY(!widget.imageViewer()->hasAnimation());
        QCOMPARE(widget.sourceSize(), QSize(30, 20));
    }
    // Destroying the widget does not delete the movie a second time.
    QCOMPARE(deletions, 1);
}

void ViewerWidgetTest::replacedMovieIsDeletedOnce()
{
    int first = 0, second = 0;
    {
        ViewerWidget widget;
        widget.resize(300, 200);
        widget.show();
        widget.displayAnimation(new SolidFramesMovie(SolidFramesMovie::palette(3), QSize(10, 10), 20, &first));
        widget.displayAnimation(new SolidFramesMovie(SolidFramesMovie::palette(3), QSize(10, 10), 20, &second));
        // Showing a second movie deletes the first one.
        QCOMPARE(first, 1);
        QCOMPARE(second, 0);
        widget.displayPixmap(solid(QSize(30, 20), Qt::red));
        // Showing a pixmap deletes the current movie.
        QCOMPARE(second, 1);
        widget.displayAnimation(new SolidFramesMovie(SolidFramesMovie::palette(3), QSize(10, 10), 20, &first));
        widget.closeImage();
        // closeImage deletes the third movie, so the first counter reaches 2, and the fourth is
        // deleted when the widget is destroyed.
        QCOMPARE(first, 2);
        widget.displayAnimation(new SolidFramesMovie(SolidFramesMovie::palette(3), QSize(10, 10), 20, &second));
    }
    QCOMPARE(first, 2);
    QCOMPARE(second, 2);
}

void ViewerWidgetTest::scaleRelaysOnlyWhileVisible()
{
    QWidget page;
    auto *layout = new QHBoxLayout(&page);
    // Embedding the widget in a page lets the test hide it through its parent.
    auto *widget = new ViewerWidget(&page);
    layout->addWidget(widget);
    page.resize(400, 300);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    QSignalSpy scales(widget, &ViewerWidget::scaleChanged);
    QSignalSpy ranges(widget, &ViewerWidget::scaleRangeChanged);
    widget->displayPixmap(solid(QSize(2000, 1000), Qt::red));
    QVERIFY(!ranges.isEmpty());
    widget->slotZoomIn();
    QCOMPARE(scales.last().at(0).toDouble(), double(widget->imageViewer()->currentScale()));

    // Once the page is hidden the relay goes quiet, but the view below still takes every command.
    page.hide();
    scales.clear();
    ranges.clear();
    widget->displayPixmap(solid(QSize(2000, 1000), Qt::blue));
    widget->slotZoomIn();
    widget->slotZoom(2.0);
    QCOMPARE(scales.count(), 0);
    QCOMPARE(ranges.count(), 0);
    // The view itself did zoom; only the relay is quiet.
    QCOMPARE(widget->currentScale(), 2.0);
}

void ViewerWidgetTest::destroyingDuringPlaybackEmitsNothing()
{
    int deletions = 0;
    auto *widget = new ViewerWidget;
    widget->resize(300, 200);
    widget->show();
    widget->displayAnimation(new SolidFramesMovie(SolidFramesMovie::palette(3), QSize(40, 30), 10, &deletions));
    QSignalSpy frames(widget, &ViewerWidget::frameChanged);
    // Waiting for two frames ensures playback is running when the widget is deleted.
    QTRY_VERIFY(frames.count() >= 2);

    int emittedByView = 0;
    ImageViewerV2 *view = widget->imageViewer();
    for (const char *signal : {SIGNAL(animationPaused(bool)), SIGNAL(frameChanged(int,QImage)),
                               SIGNAL(scaleChanged(double)), SIGNAL(positionChanged(int,int)),
                               SIGNAL(scaleRangeChanged(double,double))}) {
        // The spies are heap objects that are read and freed in the view's destroyed handler, so
        // signals sent while the view is torn down still get counted.
        QSignalSpy *spy = new QSignalSpy(view, signal);
        connect(view, &QObject::destroyed, this, [spy, &emittedByView] {
            emittedByView += spy->count();
            delete spy;
        });
    }
    delete widget;
    QCOMPARE(emittedByView, 0);
    QCOMPARE(deletions, 1);
    // The wait gives any timer left over from the deleted view a chance to fire.
    QTest::qWait(40); // no timer of the dead view fires
}

void ViewerWidgetTest::commandsReachTheView()
{
    ViewerWidget widget;
    widget.resize(400, 300);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    ImageViewerV2 *view = widget.imageViewer();
    widget.displayPixmap(solid(QSize(1000, 2000), Qt::red));
    // FitWindow is the fit mode a new picture starts in.
    QCOMPARE(widget.fitMode(), FitWindow);

    widget.setFitMode(FitOriginal);
    QCOMPARE(view->fitMode(), FitOriginal);
    QCOMPARE(widget.currentScale(), 1.0);
    widget.setFitMode(FitWidth);
    QCOMPARE(view->fitMode(), FitWidth);
    // FitFree is passed to the view as no request at all, so the view keeps FitWidth.
    widget.setFitMode(FitFree); // nothing to do
    QCOMPARE(view->fitMode(), FitWidth);
    widget.setFitMode(FitWindow);
    QCOMPARE(view->fitMode(), FitWindow);

    const double fit = widget.currentScale();
    widget.slotZoomIn();
    // The scale is held as a float, so 1.2 × fit is compared after rounding to float.
    QCOMPARE(widget.currentScale(), double(float(fit * 1.2)));
    widget.slotZoomOut();
    widget.slotZoom(3.5);
    QCOMPARE(widget.currentScale(), 3.5);
    QCOMPARE(widget.maximumScale(), 10.0);
    QCOMPARE(widget.minimumScale(), double(view->minimumScale()));

    // The filter requests are signals of the widget; emitting them must reach the view.
    emit widget.setFilterNearest();
    QCOMPARE(widget.scalingFilter(), FilterNearest);
    emit widget.setFilterBilinear();
    QCOMPARE(widget.scalingFilter(), FilterBilinear);
}

void ViewerWidgetTest::cursorTimerOnlyRunsOut()
{
    ViewerWidget widget;
    widget.resize(300, 200);
    widget.show();
    widget.displayPixmap(solid(QSize(30, 20), Qt::red));
    // Displaying a picture starts the timer, and it is expected to stop within 20 s without the
    // cursor being blanked.
    QVERIFY(widget.isCursorTimerActive());
    QTRY_VERIFY_WITH_TIMEOUT(!widget.isCursorTimerActive(), 20000);
    QVERIFY(widget.cursor().shape() != Qt::BlankCursor);

    // A drag does not restart it; a plain move does, and the move goes on to the parent.
    const auto move = [&](Qt::MouseButtons buttons) {
        QMouseEvent event(QEvent::MouseMove, QPointF(10, 10), QPointF(widget.mapToGlobal(QPoint(10, 10))),
                          Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
        return event.isAccepted();
    };
    // The event is not accepted here, so it passes on to the parent; a move with a button held
    // does not restart the timer.
    QVERIFY(!move(Qt::LeftButton));
    QVERIFY(!widget.isCursorTimerActive());
    QVERIFY(!move(Qt::NoButton));
    QVERIFY(widget.isCursorTimerActive());
    QTRY_VERIFY_WITH_TIMEOUT(!widget.isCursorTimerActive(), 20000);
    QVERIFY(widget.cursor().shape() != Qt::BlankCursor);
}

// The inputs are disconnected and connected again; each lock still toggles once per request.
void ViewerWidgetTest::locksToggleOnceAfterReconnecting()
{
    ViewerWidget widget;
    widget.resize(300, 200);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    widget.displayPixmap(solid(QSize(600, 400), Qt::red));
    ImageViewerV2 *view = widget.imageViewer();
    // Each round disconnects and reconnects the inputs; a doubled connection would toggle twice
    // per emission and fail the assertions that follow.
    for (int round = 0; round < 3; ++round) {
        widget.disconnectViewerInputs();
        widget.ensureViewerInputs();
        QVERIFY(widget.viewerInputsConnected());
        emit widget.toggleLockZoom();
        QVERIFY(view->lockZoomEnabled());
        emit widget.toggleLockZoom();
        QVERIFY(!view->lockZoomEnabled());
        emit widget.toggleLockView();
        QVERIFY(view->lockViewEnabled());
        emit widget.toggleLockView();
        QVERIFY(!view->lockViewEnabled());
    }
}

LUMORA_TEST(ViewerWidgetTest)
#include "tst_viewerwidget.moc"
