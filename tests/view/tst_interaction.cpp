/*
 * Drives the image view through the interactions a user performs and checks what it does in
 * response: mouse drags, resizes of its window, the zoom and view locks, smooth scrolling, extreme
 * zoom and the requests it sends out for rescaled copies. Every test builds its own Host, which
 * places the view alone in a 400 by 300 widget, shows a solid pixmap of a chosen size and sends
 * synthetic mouse events to the view's viewport. Host also converts between viewport positions and
 * image pixels, so a test can check that an image pixel stays under the pointer. Signal spies
 * count the view's signals.
 */
#include "support/testregistry.h"
#include "view/imageviewerv2.h"
#include "view/solidframesmovie.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QMouseEvent>

namespace {

// Test fixture whose host widget is the parent of the view, so Qt deletes the view together with
// the host when the fixture leaves scope.
struct Host {
    QWidget host;
    ImageViewerV2 *view;

    Host()
    {
        auto *layout = new QHBoxLayout(&host);
        // Without margins the viewport covers the whole host, so the fixed sizes and edges the
        // tests compare against (400, 300, bottom 299) are viewport coordinates.
        layout->setContentsMargins(0, 0, 0, 0);
        view = new ImageViewerV2(&host);
        layout->addWidget(view);
        host.resize(400, 300);
        host.show();
        // Geometry is only settled once the window is exposed; if that fails the tests still run
        // but only log a warning.
        if (!QTest::qWaitForWindowExposed(&host))
            qWarning("view host not exposed");
    }
    void show(QSize size)
    {
        // Only the size matters to the tests, so the pixmap is a single flat colour.
        auto *pixmap = new QPixmap(size);
        pixmap->fill(Qt::darkCyan);
        view->displayPixmap(pixmap);
    }
    // button is the button whose state changes and buttons is what is held afterwards, so a move
    // passes NoButton while the drag button stays held. sendEvent delivers synchronously, so the
    // view's state can be checked on the next line.
    void mouse(QEvent::Type type, QPoint position, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QWidget *viewport = view->viewport();
        QMouseEvent event(type, QPointF(position), QPointF(viewport->mapToGlobal(position)), button,
                          buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &event);
    }
    QPointF imagePointAt(QPoint viewportPoint) const
    {
        // Maps a viewport pixel through the scene into the item's coordinates, giving the image
        // pixel under it.
        return item()->mapFromScene(view->mapToScene(viewportPoint));
    }
    QPointF positionOf(QPointF imagePoint) const
    {
        // Reverse of imagePointAt: the scene position of the image pixel minus the scene position
        // of the viewport's top-left corner, which treats scene units as viewport pixels.
        return item()->mapToScene(imagePoint) - view->mapToScene(QPoint(0, 0));
    }
    QGraphicsPixmapItem *item() const
    {
        // Takes the first item of the scene as the image.
        return qgraphicsitem_cast<QGraphicsPixmapItem *>(view->scene()->items().first());
    }
};

} // namespace

// Mouse, resizing, locks, smooth scrolling and scaling requests of the image view.
class ImageViewerInteractionTest : public QObject
{
    Q_OBJECT
private slots:
    void leftDragOnFittingImageDragsOutOnce();
    void leftDragOnLargeImagePans_data();
    void leftDragOnLargeImagePans();
    void rightDragZoomsPastThreshold();
    void resizeRefitsFittedImages();
    void lockZoomCarriesScaleToNextImage();
    void lockViewCarriesPlaceToNextImage();
    void smoothScrollStopsAtImageEdge();
    void zoomedPanoramaScrollsToBothEnds_data();
    void zoomedPanoramaScrollsToBothEnds();
    void scalingRequestsOnlyForDownscaledStills();
};

void ImageViewerInteractionTest::leftDragOnFittingImageDragsOutOnce()
{
    Host h;
    // Because the image fits, a left drag has nothing to pan, so moving far enough emits
    // draggedOut instead.
    h.show(QSize(100, 50)); // shown 4x, 400 x 200: fits
    const QRect before = h.view->imageViewportRect();
    QSignalSpy out(h.view, &ImageViewerV2::draggedOut);
    h.mouse(QEvent::MouseButtonPress, QPoint(200, 150), Qt::LeftButton, Qt::LeftButton);
    h.mouse(QEvent::MouseMove, QPoint(205, 150), Qt::NoButton, Qt::LeftButton);
    // This move is 10 pixels off the press on both axes and, like the 5-pixel move before it, must
    // not count as a drag out.
    h.mouse(QEvent::MouseMove, QPoint(210, 140), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(out.count(), 0);
    // Being 11 pixels to the right of the press, this move crosses the distance and emits exactly
    // once.
    h.mouse(QEvent::MouseMove, QPoint(211, 150), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(out.count(), 1);
    // Further moves in the same press emit nothing more.
    h.mouse(QEvent::MouseMove, QPoint(260, 190), Qt::NoButton, Qt::LeftButton);
    h.mouse(QEvent::MouseMove, QPoint(300, 250), Qt::NoButton, Qt::LeftButton);
    h.mouse(QEvent::MouseButtonRelease, QPoint(300, 250), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(out.count(), 1);
    QCOMPARE(h.view->imageViewportRect(), before); // never panned

    // The next drag may drag out again; one on the other axis counts too.
    h.mouse(QEvent::MouseButtonPress, QPoint(200, 150), Qt::LeftButton, Qt::LeftButton);
    // 30 pixels straight up from the new press.
    h.mouse(QEvent::MouseMove, QPoint(200, 120), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(out.count(), 2);
}

void ImageViewerInteractionTest::leftDragOnLargeImagePans_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    // An Arabic interface: the picture moves with the pointer all the same.
    QTest::newRow("right to left") << Qt::RightToLeft;
}

void ImageViewerInteractionTest::leftDragOnLargeImagePans()
{
    QFETCH(Qt::LayoutDirection, direction);
    Host h;
    // Set on the host, the direction is inherited by the view and its viewport.
    h.host.setLayoutDirection(direction);
    h.show(QSize(2000, 1000));
    // At the original size, 2000 by 1000 is larger than the 400 by 300 view, so a drag pans.
    h.view->setFitMode(FitOriginal);
    // Taken before the press, so it is the image pixel that the pointer grabs.
    const QPointF grabbed = h.imagePointAt(QPoint(200, 150));
    h.mouse(QEvent::MouseButtonPress, QPoint(200, 150), Qt::LeftButton, Qt::LeftButton);
    // A short first move, then a total shift of (-50, -30) from the press.
    h.mouse(QEvent::MouseMove, QPoint(190, 140), Qt::NoButton, Qt::LeftButton);
    h.mouse(QEvent::MouseMove, QPoint(150, 120), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(h.view->cursor().shape(), Qt::ClosedHandCursor);
    // The grabbed image point follows the pointer.
    const QPointF moved = h.positionOf(grabbed);
    // One pixel of tolerance absorbs rounding between image and viewport coordinates.
    QVERIFY2(qAbs(moved.x() - 150) <= 1 && qAbs(moved.y() - 120) <= 1,
             qPrintable(QStringLiteral("%1,%2").arg(moved.x()).arg(moved.y())));

    h.mouse(QEvent::MouseButtonRelease, QPoint(150, 120), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(h.view->cursor().shape(), Qt::ArrowCursor);

    // Panning far past the edge stops with the image edge at the view edge.
    for (int i = 0; i < 10; ++i) {
        // Each round drags (380, 280) towards the bottom-right, pushing the image past its
        // top-left corner; after ten rounds that corner must sit at the viewport origin and go no
        // further.
        h.mouse(QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
        h.mouse(QEvent::MouseMove, QPoint(200, 150), Qt::NoButton, Qt::LeftButton);
        h.mouse(QEvent::MouseMove, QPoint(390, 290), Qt::NoButton, Qt::LeftButton);
        h.mouse(QEvent::MouseButtonRelease, QPoint(390, 290), Qt::LeftButton, Qt::NoButton);
    }
    const QRect image = h.view->imageViewportRect();
    QVERIFY2(qAbs(image.left()) <= 1 && qAbs(image.top()) <= 1,
             qPrintable(QStringLiteral("%1,%2").arg(image.left()).arg(image.top())));
}

void ImageViewerInteractionTest::rightDragZoomsPastThreshold()
{
    Host h;
    h.show(QSize(2000, 1000));
    h.view->setFitMode(FitOriginal);
    // The expected zoom threshold and zoom speed below are scaled by this ratio.
    const double dpr = h.view->devicePixelRatioF();
    const QPoint press(120, 150);
    const QPointF anchor = h.imagePointAt(press);
    QSignalSpy scales(h.view, &ImageViewerV2::scaleChanged);

    h.mouse(QEvent::MouseButtonPress, press, Qt::RightButton, Qt::RightButton);
    // At a ratio of 1 the threshold is 4 and the move is 4 pixels up; at 2 the threshold is 8
    // device pixels and the move is still 4 logical pixels, so neither crosses it.
    const int threshold = int(4.0 * dpr);
    h.mouse(QEvent::MouseMove, press - QPoint(0, int(threshold / dpr)), Qt::NoButton, Qt::RightButton);
    QCOMPARE(scales.count(), 0);
    QCOMPARE(h.view->currentScale(), 1.0f);

    h.mouse(QEvent::MouseMove, press - QPoint(0, 10), Qt::NoButton, Qt::RightButton);
    QCOMPARE(h.view->cursor().shape(), Qt::SizeVerCursor);
    // Dragging up 10 pixels zooms in: at a ratio of 1 the factor is 1 + 10 × 0.003 = 1.03, and the
    // view leaves its fit mode for FitFree.
    const float up = float(1.0f * (1.0 + (10 * 0.003f) * dpr));
    QCOMPARE(h.view->currentScale(), up);
    QCOMPARE(h.view->fitMode(), FitFree);
    // The image point under the press stays there.
    QPointF at = h.positionOf(anchor);
    QVERIFY(qAbs(at.x() - press.x()) <= 1 && qAbs(at.y() - press.y()) <= 1);

    h.mouse(QEvent::MouseMove, press + QPoint(0, 30), Qt::NoButton, Qt::RightButton);
    // The factor comes from the 40 pixels moved since the last move (from 10 above the press to 30
    // below it), not from the press: at a ratio of 1, 1.03 × 0.88 ≈ 0.906.
    QCOMPARE(h.view->currentScale(), float(up * (1.0 + (-40 * 0.003f) * dpr)));
    at = h.positionOf(anchor);
    QVERIFY(qAbs(at.x() - press.x()) <= 1 && qAbs(at.y() - press.y()) <= 1);
    h.mouse(QEvent::MouseButtonRelease, press + QPoint(0, 30), Qt::RightButton, Qt::NoButton);
    QCOMPARE(h.view->cursor().shape(), Qt::ArrowCursor);
}

void ImageViewerInteractionTest::resizeRefitsFittedImages()
{
    Host h;
    h.show(QSize(2000, 1000));
    const double r = h.view->devicePixelRatioF();
    // Fitted into 400 by 300, a 2000 by 1000 image gets 400 / 2000 = 0.2, since 300 / 1000 = 0.3
    // is larger; the expectation multiplies this by the ratio.
    QCOMPARE(h.view->currentScale(), float(r * 0.2));
    QSignalSpy ranges(h.view, &ImageViewerV2::scaleRangeChanged);
    h.host.resize(800, 600);
    // The resize reaches the viewport through layout events, so the test waits for it.
    QTRY_COMPARE(h.view->viewport()->size(), QSize(800, 600));
    // At 800 by 600 the fit becomes 800 / 2000 = 0.4.
    QCOMPARE(h.view->currentScale(), float(r * 0.4));
    QVERIFY(!ranges.isEmpty());
    // The first argument of the latest range signal must equal the new fit scale.
    QCOMPARE(float(ranges.last().at(0).toDouble()), float(r * 0.4));

    // A zoomed image keeps its scale through a resize.
    h.view->zoomIn();
    const float zoomed = h.view->currentScale();
    h.host.resize(600, 500);
    QTRY_COMPARE(h.view->viewport()->size(), QSize(600, 500));
    QCOMPARE(h.view->currentScale(), zoomed);
    QCOMPARE(h.view->fitMode(), FitFree);
}

void ImageViewerInteractionTest::lockZoomCarriesScaleToNextImage()
{
    Host h;
    h.show(QSize(2000, 1000));
    h.view->zoomIn();
    h.view->zoomIn();
    const float locked = h.view->currentScale();
    h.view->toggleLockZoom();
    QVERIFY(h.view->lockZoomEnabled());
    h.show(QSize(3000, 1500));
    QCOMPARE(h.view->currentScale(), locked);
    QCOMPARE(h.view->fitMode(), FitFree);
    // A new image whose fit scale lies above the locked scale still opens at the lock.
    h.show(QSize(200, 100));
    QCOMPARE(h.view->currentScale(), locked);
    // The range for the small image must extend down to the locked scale.
    QVERIFY(h.view->minimumScale() <= locked);

    h.view->toggleLockZoom();
    QVERIFY(!h.view->lockZoomEnabled());
    h.show(QSize(3000, 1500));
    // With the lock off, a new image is fitted again.
    QCOMPARE(h.view->fitMode(), FitWindow);
    QCOMPARE(h.view->currentScale(), h.view->fitWindowScaleValue());

    // Without an image the lock cannot be switched on.
    h.view->closeImage();
    // With no image shown, the toggle leaves the view lock off.
    h.view->toggleLockView();
    QVERIFY(!h.view->lockViewEnabled());
}

void ImageViewerInteractionTest::lockViewCarriesPlaceToNextImage()
{
    Host h;
    // Fitted, this image gets 0.1, so two zoom steps move both the scale and the place away from
    // what a new image would get.
    h.show(QSize(4000, 2000));
    h.view->zoomIn(); // scale and place both differ from what a new image would get
    h.view->zoomIn();
    const float locked = h.view->currentScale();
    // Pan away from the centre of the image.
    h.mouse(QEvent::MouseButtonPress, QPoint(300, 250), Qt::LeftButton, Qt::LeftButton);
    h.mouse(QEvent::MouseMove, QPoint(200, 150), Qt::NoButton, Qt::LeftButton);
    // In total the pointer moves (-240, -210) from the press, moving the image off centre.
    h.mouse(QEvent::MouseMove, QPoint(60, 40), Qt::NoButton, Qt::LeftButton);
    h.mouse(QEvent::MouseButtonRelease, QPoint(60, 40), Qt::LeftButton, Qt::NoButton);
    const QRect place = h.view->imageViewportRect();
    QVERIFY(place.center() != QRect(0, 0, 400, 300).center());

    h.view->toggleLockView();
    QVERIFY(h.view->lockViewEnabled());
    // The view lock is a separate flag from the zoom lock, yet it also carries the scale, as
    // checked below.
    QVERIFY(!h.view->lockZoomEnabled());
    // Integer centre of a 400 by 300 viewport, (199, 149), the same as QRect::center() gives.
    const QPoint centre((400 - 1) / 2, (300 - 1) / 2);
    // Where the view's centre lies on the image, each axis 0..1.
    const auto relativeCentre = [&] {
        const QRectF bounds = h.item()->boundingRect();
        const QPointF p = h.imagePointAt(centre) - bounds.topLeft();
        // Dividing by the image size makes the result independent of size: pixel 2000 of a
        // 4000-wide image gives 0.5.
        return QPointF(p.x() / bounds.width(), p.y() / bounds.height());
    };
    const QPointF relative = relativeCentre();

    // An image of the same size opens exactly where the last one was left.
    h.show(QSize(4000, 2000));
    QCOMPARE(h.view->currentScale(), locked);
    QCOMPARE(h.view->fitMode(), FitFree);
    QVERIFY2(qAbs(h.view->imageViewportRect().left() - place.left()) <= 1
                 && qAbs(h.view->imageViewportRect().top() - place.top()) <= 1,
             qPrintable(QStringLiteral("%1,%2 instead of %3,%4")
                            .arg(h.view->imageViewportRect().left()).arg(h.view->imageViewportRect().top())
                            .arg(place.left()).arg(place.top())));

    // A larger one opens at the same relative place.
    h.show(QSize(8000, 4000));
    QCOMPARE(h.view->currentScale(), locked);
    const QPointF now = relativeCentre();
    QVERIFY2(qAbs(now.x() - relative.x()) < 0.005 && qAbs(now.y() - relative.y()) < 0.005,
             qPrintable(QStringLiteral("%1,%2 instead of %3,%4")
                            .arg(now.x()).arg(now.y()).arg(relative.x()).arg(relative.y())));

    // Switched off, the next image is fitted and centred again.
    h.view->toggleLockView();
    QVERIFY(!h.view->lockViewEnabled());
    h.show(QSize(4000, 2000));
    QCOMPARE(h.view->fitMode(), FitWindow);
    QCOMPARE(h.view->currentScale(), h.view->fitWindowScaleValue());
}

void ImageViewerInteractionTest::smoothScrollStopsAtImageEdge()
{
    Host h;
    // At the original size, a tall image that can only scroll vertically.
    h.show(QSize(2000, 4000));
    h.view->setFitMode(FitOriginal);
    const QRect before = h.view->imageViewportRect();
    h.view->scrollDown();
    // The scroll runs for 150 ms; on a busy machine its last frame may come much later.
    const int expectedTop = qMax(before.top() - 220, 300 - before.height() - 1);
    QTRY_VERIFY2_WITH_TIMEOUT(qAbs(h.view->imageViewportRect().top() - expectedTop) <= 1,
                              qPrintable(QStringLiteral("%1 -> %2").arg(before.top())
                                             .arg(h.view->imageViewportRect().top())),
                              20000);
    QTest::qWait(200); // and it stays there: the scroll went no further
    QVERIFY2(qAbs(h.view->imageViewportRect().top() - expectedTop) <= 1,
             qPrintable(QString::number(h.view->imageViewportRect().top())));
    // Far past the end: the bottom edge stops at the bottom of the view.
    for (int i = 0; i < 40; ++i)
        h.view->scrollDown();
    QTRY_VERIFY2_WITH_TIMEOUT(qAbs(h.view->imageViewportRect().bottom() - 299) <= 1,
                              qPrintable(QString::number(h.view->imageViewportRect().bottom())), 20000);
    // Nothing moves it further once the scroll has run out.
    QTest::qWait(200);
    const QRect end = h.view->imageViewportRect();
    QVERIFY2(qAbs(end.bottom() - 299) <= 1, qPrintable(QString::number(end.bottom())));
    // Vertical scrolling leaves the horizontal position alone.
    QCOMPARE(end.left(), before.left());
}

void ImageViewerInteractionTest::zoomedPanoramaScrollsToBothEnds_data()
{
    QTest::addColumn<QSize>("size");
    // At the largest zoom, 240000 view pixels along: more than the view's usual scene.
    QTest::newRow("wide") << QSize(24000, 10);
    QTest::newRow("tall") << QSize(10, 24000);
}

void ImageViewerInteractionTest::zoomedPanoramaScrollsToBothEnds()
{
    QFETCH(QSize, size);
    Host h;
    h.show(size);
    // Zooms to the largest scale the view allows for this image.
    h.view->zoom(h.view->maximumScale());
    QCOMPARE(h.view->currentScale(), h.view->maximumScale());
    const QSize viewport = h.view->viewport()->size();

    // Coordinates far beyond any reachable position must clamp to the start; only the long axis is
    // checked.
    h.view->scrollToPosition(-1000000000, -1000000000);
    QRect image = h.view->imageViewportRect();
    if (size.width() > size.height())
        QVERIFY2(qAbs(image.left()) <= 1, qPrintable(QString::number(image.left())));
    else
        QVERIFY2(qAbs(image.top()) <= 1, qPrintable(QString::number(image.top())));

    h.view->scrollToPosition(1000000000, 1000000000);
    image = h.view->imageViewportRect();
    if (size.width() > size.height())
        QVERIFY2(qAbs(image.right() + 1 - viewport.width()) <= 1, qPrintable(QString::number(image.right())));
    else
        QVERIFY2(qAbs(image.bottom() + 1 - viewport.height()) <= 1, qPrintable(QString::number(image.bottom())));

    // Back at the fit, the picture is whole and centred again.
    h.view->setFitMode(FitWindow);
    image = h.view->imageViewportRect();
    // The one-pixel margin absorbs rounding at the edges.
    QVERIFY(QRect(QPoint(0, 0), viewport).adjusted(-1, -1, 1, 1).contains(image));
}

void ImageViewerInteractionTest::scalingRequestsOnlyForDownscaledStills()
{
    Host h;
    // The spy is created before the first image is shown so that the request caused by displaying
    // it is counted.
    QSignalSpy requests(h.view, &ImageViewerV2::scalingRequested);
    const double r = h.view->devicePixelRatioF();
    h.show(QSize(2000, 1000));
    QVERIFY(!requests.isEmpty());
    // The fit scale of 0.2 shows 2000 by 1000 at 400 by 200 logical pixels, and the requested size
    // is that times the device pixel ratio.
    QCOMPARE(requests.last().at(0).toSize(), QSize(qRound(400 * r), qRound(200 * r)));
    // Bilinear is the filter a new view starts with.
    QCOMPARE(requests.last().at(1).value<ScalingFilter>(), FilterBilinear);

    h.view->setFilterNearest();
    // Changing the filter sends a new request at once, now carrying the nearest filter.
    QCOMPARE(requests.last().at(1).value<ScalingFilter>(), FilterNearest);
    QCOMPARE(h.view->scalingFilter(), FilterNearest);

    // Clearing the spy leaves only the requests made after this point.
    requests.clear();
    h.view->setFitMode(FitOriginal); // 1.0 is not below the threshold
    QCOMPARE(requests.count(), 0);

    // An animation fitted and then zoomed out is shown smaller than its frames, yet it must cause
    // no request at all.
    h.view->displayAnimation(new SolidFramesMovie(SolidFramesMovie::palette(2), QSize(2000, 1000), 1000));
    h.view->setFitMode(FitWindow);
    h.view->zoomOut();
    QCOMPARE(requests.count(), 0);
}

LUMORA_TEST(ImageViewerInteractionTest)
#include "tst_interaction.moc"
