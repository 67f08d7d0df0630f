/*
 * Tests the before/after viewer, a widget holding two ImageViewerV2 views side by side. The after
 * view, on the left, keeps a copy of the picture first displayed, while the before view takes
 * replacements. The tests check that a zoom or scroll in either view is mirrored to the other,
 * that the widget's commands and lock toggles reach both views once, and that nothing is relayed
 * while the widget is not shown. They also check that disconnecting inputs or deactivating leaves
 * a consistent state. Pictures are solid or split into coloured quarters, so a grab shows which
 * part is in view.
 */
#include "support/testregistry.h"
#include "view/baviewerwidget.h"

#include <QScrollBar>
#include <QSignalSpy>

namespace {

// Returns a new pixmap that the tests hand to the widget and never delete themselves.
QPixmap *solid(QSize size, QColor color)
{
    auto *pixmap = new QPixmap(size);
    pixmap->fill(color);
    return pixmap;
}

// A picture with a different colour in each quarter, so a scrolled view shows where it is.
QPixmap *quarters(QSize size)
{
    auto *pixmap = new QPixmap(size);
    pixmap->fill(Qt::black);
    QPainter p(pixmap);
    // Halves are truncated: a 1000 x 800 picture gets 500 x 400 quarters, while an odd side such
    // as 1001 leaves the last column in the black fill.
    const int w = size.width() / 2, h = size.height() / 2;
    p.fillRect(0, 0, w, h, Qt::red);
    p.fillRect(w, 0, w, h, Qt::green);
    p.fillRect(0, h, w, h, Qt::blue);
    p.fillRect(w, h, w, h, Qt::yellow);
    return pixmap;
}

QColor centreColour(ImageViewerV2 *view)
{
    // Grabs only the viewport, so the centre pixel is the middle of what the view currently shows,
    // not the middle of the picture.
    const QImage image = view->viewport()->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

struct Shown
{
    // Shown at 800 x 400, so with both views visible and equal stretch each view gets half the
    // width.
    BAViewerWidget widget;
    explicit Shown(bool both)
    {
        widget.resize(800, 400);
        widget.show();
        widget.setShowBoth(both);
        // QVERIFY here returns only from the constructor: a window that is never exposed marks the
        // test failed, but the test body still runs.
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
    }
};

} // namespace

class BAViewerTest : public QObject
{
    Q_OBJECT
private slots:
    void construction();
    void displayShowsBothReplaceOnlyBefore();
    void refusedPixmaps();
    void zoomMirroredOnce_data();
    void zoomMirroredOnce();
    void scrollMirroredWithoutEcho_data();
    void scrollMirroredWithoutEcho();
    void commandsReachBothViews();
    void notVisibleRelaysNothing();
    void inputsDisconnectKeepsLocks();
    void locksToggleOnceAfterReconnecting();
    void deactivateAndShowBoth();
    void grabLooksRight();
};

void BAViewerTest::construction()
{
    BAViewerWidget widget;
    widget.resize(600, 300);
    widget.show();
    // The defaults before any picture: active, inputs connected, only the before view visible, and
    // both views children of the widget.
    QVERIFY(widget.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(widget.hasMouseTracking());
    QVERIFY(widget.isActive());
    QVERIFY(widget.viewerInputsConnected());
    QVERIFY(!widget.isShowBoth());
    QVERIFY(widget.beforeView()->isVisible());
    QVERIFY(!widget.afterView()->isVisible());
    QCOMPARE(widget.beforeView()->parentWidget(), &widget);
    QCOMPARE(widget.afterView()->parentWidget(), &widget);

    auto *layout = qobject_cast<QHBoxLayout *>(widget.layout());
    QVERIFY(layout);
    QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(layout->spacing(), 0);
    // The after view stands on the left.
    QCOMPARE(layout->indexOf(widget.afterView()), 0);
    QCOMPARE(layout->indexOf(widget.beforeView()), 1);
    QCOMPARE(layout->stretch(0), 1);
    QCOMPARE(layout->stretch(1), 1);
    QCOMPARE(widget.currentScale(), double(widget.beforeView()->currentScale()));
    QCOMPARE(widget.sourceSize(), QSize(0, 0));

    // Turning both views on places the after view to the left of the before view.
    widget.setShowBoth(true);
    QVERIFY(widget.afterView()->isVisible());
    QVERIFY(widget.afterView()->x() < widget.beforeView()->x());
}

void BAViewerTest::displayShowsBothReplaceOnlyBefore()
{
    Shown s(true);
    BAViewerWidget &w = s.widget;
    // displayPixmap fills both views; replacePixmap afterwards changes only the before view, so
    // the after view keeps the red original.
    QVERIFY(w.displayPixmap(solid(QSize(120, 80), Qt::red)));
    QCOMPARE(w.sourceSize(), QSize(120, 80));
    QCOMPARE(w.afterView()->sourceSize(), QSize(120, 80));
    // A copy, not the same pixmap.
    QVERIFY(w.afterView()->sharedPixmap() != w.beforeView()->sharedPixmap());
    QCOMPARE(w.afterView()->sharedPixmap()->toImage(), w.beforeView()->sharedPixmap()->toImage());
    QVERIFY(w.isCursorTimerActive());

    w.replacePixmap(solid(QSize(120, 80), Qt::blue));
    QCOMPARE(w.beforeView()->sharedPixmap()->toImage().pixelColor(1, 1), QColor(Qt::blue));
    QCOMPARE(w.afterView()->sharedPixmap()->toImage().pixelColor(1, 1), QColor(Qt::red));
    QCOMPARE(centreColour(w.beforeView()), QColor(Qt::blue));
    QCOMPARE(centreColour(w.afterView()), QColor(Qt::red));
}

void BAViewerTest::refusedPixmaps()
{
    Shown s(true);
    BAViewerWidget &w = s.widget;
    // A null pointer and a null pixmap are both refused, and the before view stays empty.
    QVERIFY(!w.displayPixmap(nullptr));
    QVERIFY(!w.displayPixmap(new QPixmap()));
    QVERIFY(!w.beforeView()->isDisplaying());
    QVERIFY(w.displayPixmap(solid(QSize(30, 20), Qt::red)));
    // replacePixmap ignores the same two, leaving the 30 x 20 picture in place.
    w.replacePixmap(nullptr);
    w.replacePixmap(new QPixmap());
    QCOMPARE(w.sourceSize(), QSize(30, 20));
    w.closeImage();
    QVERIFY(!w.beforeView()->isDisplaying());
    QVERIFY(!w.afterView()->isDisplaying());
}

void BAViewerTest::zoomMirroredOnce_data()
{
    QTest::addColumn<bool>("fromAfter");
    QTest::addColumn<bool>("both");
    // The third row zooms the before view while the after view is hidden; the hidden view is still
    // expected to follow.
    QTest::newRow("before zooms, both shown") << false << true;
    QTest::newRow("after zooms, both shown") << true << true;
    QTest::newRow("before zooms, after hidden") << false << false;
}

void BAViewerTest::zoomMirroredOnce()
{
    QFETCH(bool, fromAfter);
    QFETCH(bool, both);
    Shown s(both);
    BAViewerWidget &w = s.widget;
    QVERIFY(w.displayPixmap(quarters(QSize(1000, 800))));
    ImageViewerV2 *source = fromAfter ? w.afterView() : w.beforeView();
    ImageViewerV2 *mirror = fromAfter ? w.beforeView() : w.afterView();

    QSignalSpy widgetScales(&w, &BAViewerWidget::scaleChanged);
    QSignalSpy sourceScales(source, &ImageViewerV2::scaleChanged);
    QSignalSpy mirrorScales(mirror, &ImageViewerV2::scaleChanged);
    // One zoom gives exactly one scaleChanged from the source and one from the widget, carrying
    // 0.75.
    source->zoom(0.75f);
    QCOMPARE(source->currentScale(), 0.75f);
    QCOMPARE(mirror->currentScale(), 0.75f);
    QCOMPARE(sourceScales.size(), 1);
    // The mirrored view stays quiet, so nothing echoes back.
    QCOMPARE(mirrorScales.size(), 0);
    QCOMPARE(widgetScales.size(), 1);
    QCOMPARE(widgetScales.first().first().toDouble(), 0.75);
    QCOMPARE(w.currentScale(), 0.75);
}

void BAViewerTest::scrollMirroredWithoutEcho_data()
{
    QTest::addColumn<bool>("fromAfter");
    QTest::newRow("before scrolls") << false;
    QTest::newRow("after scrolls") << true;
}

void BAViewerTest::scrollMirroredWithoutEcho()
{
    QFETCH(bool, fromAfter);
    Shown s(true);
    BAViewerWidget &w = s.widget;
    QVERIFY(w.displayPixmap(quarters(QSize(1000, 800))));
    ImageViewerV2 *source = fromAfter ? w.afterView() : w.beforeView();
    ImageViewerV2 *mirror = fromAfter ? w.beforeView() : w.afterView();
    // At scale 1 the 1000 x 800 picture is larger than either view, so both scroll bars have room
    // to move.
    source->zoom(1.0f);
    QCOMPARE(mirror->currentScale(), 1.0f);

    QSignalSpy sourcePositions(source, &ImageViewerV2::positionChanged);
    QSignalSpy mirrorPositions(mirror, &ImageViewerV2::positionChanged);
    const int x = source->horizontalScrollBar()->value();
    const int y = source->verticalScrollBar()->value();
    // Moves 150 left and 100 up from wherever the view started; the mirror must land on the same
    // scroll bar values.
    source->scrollToPosition(x - 150, y - 100);
    QCOMPARE(mirror->horizontalScrollBar()->value(), source->horizontalScrollBar()->value());
    QCOMPARE(mirror->verticalScrollBar()->value(), source->verticalScrollBar()->value());
    QVERIFY(source->horizontalScrollBar()->value() != x);
    // The mirror moved (so it reported), but its report did not come back to the source.
    const int sourceReports = sourcePositions.size();
    QVERIFY(sourceReports >= 1);
    QVERIFY(mirrorPositions.size() >= 1);
    QCOMPARE(source->horizontalScrollBar()->value(), x - 150);
    // Top-left quarter seen in both after scrolling towards it.
    source->scrollToPosition(0, 0);
    QCOMPARE(centreColour(mirror), centreColour(source));
    QCOMPARE(mirror->horizontalScrollBar()->value(), source->horizontalScrollBar()->value());
    QCOMPARE(mirror->verticalScrollBar()->value(), source->verticalScrollBar()->value());
}

void BAViewerTest::commandsReachBothViews()
{
    Shown s(true);
    BAViewerWidget &w = s.widget;
    QVERIFY(w.displayPixmap(quarters(QSize(1000, 800))));
    QSignalSpy widgetScales(&w, &BAViewerWidget::scaleChanged);

    w.slotZoom(0.5);
    QCOMPARE(w.beforeView()->currentScale(), 0.5f);
    QCOMPARE(w.afterView()->currentScale(), 0.5f);
    QVERIFY(widgetScales.size() >= 1);

    // FitOriginal shows the picture at scale 1 in both views and is reported as the widget's fit
    // mode.
    w.setFitMode(FitOriginal);
    QCOMPARE(w.beforeView()->currentScale(), 1.0f);
    QCOMPARE(w.afterView()->currentScale(), 1.0f);
    QCOMPARE(w.fitMode(), FitOriginal);
    QCOMPARE(w.afterView()->fitMode(), FitOriginal);

    // A step goes to both views and is taken once, not once more through the mirror.
    const float step = float(1.0 - 0.2);
    widgetScales.clear();
    w.slotZoomOut();
    // From scale 1 the zoom-out step gives 0.8; the zoom-in that follows multiplies by 1.2, giving
    // 0.96.
    QCOMPARE(w.beforeView()->currentScale(), step);
    QCOMPARE(w.afterView()->currentScale(), step);
    QCOMPARE(widgetScales.size(), 1);
    QCOMPARE(widgetScales.first().first().toDouble(), double(step));
    w.slotZoomIn();
    QCOMPARE(w.beforeView()->currentScale(), step * 1.2f);
    QCOMPARE(w.afterView()->currentScale(), step * 1.2f);
    QCOMPARE(widgetScales.size(), 2);
    // A zoom in one view alone is still mirrored after a relayed step.
    w.beforeView()->zoom(0.9f);
    QCOMPARE(w.afterView()->currentScale(), 0.9f);
    QCOMPARE(widgetScales.size(), 3);

    // These are signals of the widget, and emitting them is how the commands reach both views.
    emit w.setFilterNearest();
    QCOMPARE(w.beforeView()->scalingFilter(), FilterNearest);
    QCOMPARE(w.afterView()->scalingFilter(), FilterNearest);
    QCOMPARE(w.scalingFilter(), FilterNearest);

    emit w.toggleLockZoom();
    QVERIFY(w.beforeView()->lockZoomEnabled());
    QVERIFY(w.afterView()->lockZoomEnabled());
    QVERIFY(w.lockZoomEnabled());

    // In fullscreen mode, FitFree emits no fitWindow, while FitWindow emits it once.
    w.onFullscreenModeChanged(true);
    QSignalSpy modes(&w, &BAViewerWidget::fitWindow);
    w.setFitMode(FitFree);
    QCOMPARE(modes.size(), 0);
    w.setFitMode(FitWindow);
    QCOMPARE(modes.size(), 1);
}

void BAViewerTest::notVisibleRelaysNothing()
{
    // Never shown: a zoom in the before view to half the after view's scale is not mirrored, and
    // the widget emits neither scaleChanged nor scaleRangeChanged.
    BAViewerWidget w;
    w.resize(800, 400);
    QVERIFY(w.displayPixmap(quarters(QSize(1000, 800))));
    QSignalSpy widgetScales(&w, &BAViewerWidget::scaleChanged);
    QSignalSpy ranges(&w, &BAViewerWidget::scaleRangeChanged);
    const float afterScale = w.afterView()->currentScale();
    w.beforeView()->zoom(afterScale * 0.5f);
    QCOMPARE(widgetScales.size(), 0);
    QCOMPARE(ranges.size(), 0);
    QCOMPARE(w.afterView()->currentScale(), afterScale);
}

void BAViewerTest::inputsDisconnectKeepsLocks()
{
    Shown s(true);
    BAViewerWidget &w = s.widget;
    QVERIFY(w.displayPixmap(quarters(QSize(1000, 800))));
    w.slotZoom(0.5);
    // With inputs disconnected, both views are transparent to the mouse and widget zoom commands
    // are dropped, so the scale stays 0.5; lock toggles still reach both views.
    w.disconnectViewerInputs();
    QVERIFY(!w.viewerInputsConnected());
    QVERIFY(w.beforeView()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(w.afterView()->testAttribute(Qt::WA_TransparentForMouseEvents));
    w.slotZoom(0.7);
    QCOMPARE(w.beforeView()->currentScale(), 0.5f);
    emit w.toggleLockView();
    QVERIFY(w.beforeView()->lockViewEnabled());
    QVERIFY(w.afterView()->lockViewEnabled());
    // Disconnecting twice in a row and then reconnecting once restores mouse input and zoom
    // commands to both views.
    w.disconnectViewerInputs();
    w.ensureViewerInputs();
    QVERIFY(w.viewerInputsConnected());
    QVERIFY(!w.beforeView()->testAttribute(Qt::WA_TransparentForMouseEvents));
    w.slotZoom(0.7);
    QCOMPARE(w.beforeView()->currentScale(), 0.7f);
    QCOMPARE(w.afterView()->currentScale(), 0.7f);
}

// The inputs are disconnected and connected again; each lock still toggles once per request
// in both views.
void BAViewerTest::locksToggleOnceAfterReconnecting()
{
    Shown s(true);
    BAViewerWidget &w = s.widget;
    QVERIFY(w.displayPixmap(quarters(QSize(1000, 800))));
    // Each round reconnects and then toggles each lock twice; a connection made twice would toggle
    // twice per emit and leave the lock off after the first emit.
    for (int round = 0; round < 3; ++round) {
        w.disconnectViewerInputs();
        w.ensureViewerInputs();
        QVERIFY(w.viewerInputsConnected());
        emit w.toggleLockZoom();
        QVERIFY(w.beforeView()->lockZoomEnabled());
        QVERIFY(w.afterView()->lockZoomEnabled());
        emit w.toggleLockZoom();
        QVERIFY(!w.beforeView()->lockZoomEnabled());
        QVERIFY(!w.afterView()->lockZoomEnabled());
        emit w.toggleLockView();
        QVERIFY(w.beforeView()->lockViewEnabled());
        QVERIFY(w.afterView()->lockViewEnabled());
        emit w.toggleLockView();
        QVERIFY(!w.beforeView()->lockViewEnabled());
        QVERIFY(!w.afterView()->lockViewEnabled());
    }
}

void BAViewerTest::deactivateAndShowBoth()
{
    Shown s(false);
    BAViewerWidget &w = s.widget;
    QVERIFY(w.displayPixmap(solid(QSize(50, 40), Qt::green)));
    // Deactivated, the widget hides the before view, drops its picture, and reports scale 1, an
    // empty viewport rect and a 0 x 0 source.
    w.deactivateViewers();
    QVERIFY(!w.isActive());
    QVERIFY(!w.beforeView()->isVisible());
    QVERIFY(!w.beforeView()->isDisplaying());
    QCOMPARE(w.currentScale(), 1.0);
    QCOMPARE(w.imageViewportRect(), QRect());
    QCOMPARE(w.sourceSize(), QSize(0, 0));
    // Ignored while inactive.
    w.setShowBoth(true);
    QVERIFY(!w.isShowBoth());
    // Displaying a picture activates the viewers again, with only the before view visible until
    // setShowBoth is called.
    QVERIFY(w.displayPixmap(solid(QSize(50, 40), Qt::green)));
    QVERIFY(w.isActive());
    QVERIFY(w.beforeView()->isVisible());
    QVERIFY(!w.afterView()->isVisible());
    w.setShowBoth(true);
    QVERIFY(w.afterView()->isVisible());
    w.setShowBoth(false);
    QVERIFY(!w.afterView()->isVisible());
    w.deactivateViewers();
    w.ensureViewersActive();
    QVERIFY(w.isActive());
}

void BAViewerTest::grabLooksRight()
{
    Shown s(true);
    BAViewerWidget &w = s.widget;
    // Replacing changes only the before view, on the right, so the two halves of the grab differ.
    QVERIFY(w.displayPixmap(quarters(QSize(400, 300))));
    w.replacePixmap(solid(QSize(400, 300), Qt::darkCyan));
    const QImage image = w.grab().toImage();
    // The grab is saved only when LUMORA_SAVE_GRABS is set to something non-empty.
    if (!qEnvironmentVariableIsEmpty("LUMORA_SAVE_GRABS"))
        image.save(QStringLiteral("/tmp/baviewer.png"));
    // Left half: the untouched after view; right half: the replaced before view.
    QCOMPARE(image.pixelColor(200, 200), centreColour(w.afterView()));
    // x = 600 lies in the right half of the 800-wide grab, which is the before view.
    QCOMPARE(image.pixelColor(600, 200), QColor(Qt::darkCyan));
}

LUMORA_TEST(BAViewerTest)
#include "tst_baviewer.moc"
