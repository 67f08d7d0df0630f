#include "support/scaledtestrun.h"
#include "support/testregistry.h"
#include "view/imageviewerv2.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QProcess>
#include <QScrollBar>
#include <QScopeGuard>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace {

const QColor background(0x22, 0x22, 0x22);

// The view inside a shown parent, as the viewer widget holds it.
struct ViewHost {
    QWidget host;
    ImageViewerV2 *view;

    explicit ViewHost(QSize size = QSize(400, 300))
    {
        auto *layout = new QHBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new ImageViewerV2(&host);
        layout->addWidget(view);
        host.resize(size);
        host.show();
        if (!QTest::qWaitForWindowExposed(&host))
            qWarning("view host not exposed");
    }
};

// Left half red, right half blue; the top tenth green so that the top edge can be told apart.
QPixmap *twoHalves(QSize size, bool greenTop = false)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    if (greenTop) {
        for (int y = 0; y < size.height() / 10; ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb(0, 255, 0));
    }
    return new QPixmap(QPixmap::fromImage(image));
}

// Colour at a logical viewport position of a grab, whatever the device pixel ratio.
QColor sample(const QImage &grab, double x, double y)
{
    const qreal r = grab.devicePixelRatio();
    return grab.pixelColor(int(x * r), int(y * r));
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8
           && qAbs(a.blue() - b.blue()) <= 8;
}

QGraphicsPixmapItem *pixmapItemOf(ImageViewerV2 *view)
{
    const auto items = view->scene()->items();
    return items.isEmpty() ? nullptr : qgraphicsitem_cast<QGraphicsPixmapItem *>(items.first());
}

// Where an image point (item coordinates) currently is in the viewport, unrounded.
QPointF viewportPositionOf(ImageViewerV2 *view, const QPointF &itemPoint)
{
    return pixmapItemOf(view)->mapToScene(itemPoint) - view->mapToScene(QPoint(0, 0));
}

void sendWheel(QWidget *viewport, QPoint position, int delta, Qt::ScrollPhase phase = Qt::NoScrollPhase)
{
    QWheelEvent event(QPointF(position), QPointF(viewport->mapToGlobal(position)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, phase, false);
    QCoreApplication::sendEvent(viewport, &event);
}

} // namespace

// Fit and zoom maths. Every test here holds at any device pixel ratio; the rows of the fit
// table name the ratio they expect, and ViewDevicePixelRatioTest reruns this class at ratio 2.
class ImageViewerZoomTest : public QObject
{
    Q_OBJECT
private slots:
    void fitTable_data();
    void fitTable();
    void zoomStepsAndClamps();
    void zoomOutStopsAtOneForSmallImages();
    void smallImageAtActualSizeWithoutExpanding();
    void wheelKeepsImagePointUnderCursor_data();
    void wheelKeepsImagePointUnderCursor();
    void wheelGesturePhasesDoNotZoom();
    void cursorZoomSlotsFollowThePointer();
    void fitWidthAlignsTop();
    void actualSizeShowsOneImagePixelPerDevicePixel();
    void emptyPixmapClearsView();
    void emptyViewportNeverGivesUnusableScale();
    void closeImageResetsScaleSilently();
    void replacePixmapKeepsScaleAndPosition();
    void shownPixmapHandedOverAgain();
    void standInShownAsThePicture();
    void standInOutgrownAtOnce();
    void standInOutgrownAlongEitherSide_data();
    void standInOutgrownAlongEitherSide();
};

void ImageViewerZoomTest::fitTable_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<double>("fitScale");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<QSizeF>("shown"); // logical size on screen

    // View 400 x 300 logical pixels.
    QTest::newRow("2000x1000 @1") << 1.0 << QSize(2000, 1000) << 0.2 << 0.2 << QSizeF(400, 200);
    QTest::newRow("100x50 @1") << 1.0 << QSize(100, 50) << 4.0 << 1.0 << QSizeF(400, 200);
    QTest::newRow("400x300 @1") << 1.0 << QSize(400, 300) << 1.0 << 1.0 << QSizeF(400, 300);
    QTest::newRow("50x30 @1 capped") << 1.0 << QSize(50, 30) << 4.0 << 1.0 << QSizeF(200, 120);
    QTest::newRow("2000x1000 @2") << 2.0 << QSize(2000, 1000) << 0.4 << 0.4 << QSizeF(400, 200);
    QTest::newRow("100x50 @2") << 2.0 << QSize(100, 50) << 4.0 << 1.0 << QSizeF(200, 100);
    QTest::newRow("400x300 @2") << 2.0 << QSize(400, 300) << 2.0 << 1.0 << QSizeF(400, 300);
    QTest::newRow("50x30 @2 capped") << 2.0 << QSize(50, 30) << 4.0 << 1.0 << QSizeF(100, 60);
}

void ImageViewerZoomTest::fitTable()
{
    QFETCH(double, ratio);
    QFETCH(QSize, imageSize);
    QFETCH(double, fitScale);
    QFETCH(double, minimum);
    QFETCH(QSizeF, shown);

    ViewHost h;
    if (!qFuzzyCompare(h.view->devicePixelRatioF(), ratio))
        QSKIP("row for another device pixel ratio");
    QCOMPARE(h.view->viewport()->size(), QSize(400, 300));

    QSignalSpy ranges(h.view, &ImageViewerV2::scaleRangeChanged);
    h.view->displayPixmap(twoHalves(imageSize));

    QCOMPARE(h.view->fitWindowScaleValue(), float(fitScale));
    QCOMPARE(h.view->minimumScale(), float(minimum));
    QCOMPARE(h.view->maximumScale(), 10.0f);
    QCOMPARE(h.view->currentScale(), float(fitScale));
    QCOMPARE(h.view->fitMode(), FitWindow);
    QVERIFY(!ranges.isEmpty());
    QCOMPARE(float(ranges.last().at(0).toDouble()), float(minimum));
    QCOMPARE(ranges.last().at(1).toDouble(), 10.0);

    const QRectF expected(QPointF((400 - shown.width()) / 2, (300 - shown.height()) / 2), shown);
    const QRect onScreen = h.view->imageViewportRect();
    QVERIFY2(qAbs(onScreen.left() - expected.left()) <= 1 && qAbs(onScreen.top() - expected.top()) <= 1
                 && qAbs(onScreen.width() - expected.width()) <= 1
                 && qAbs(onScreen.height() - expected.height()) <= 1,
             qPrintable(QStringLiteral("image at %1,%2 %3x%4")
                            .arg(onScreen.left()).arg(onScreen.top())
                            .arg(onScreen.width()).arg(onScreen.height())));

    const QImage grab = h.view->grab().toImage();
    QCOMPARE(grab.size(), QSize(qRound(400 * ratio), qRound(300 * ratio)));
    const double midY = expected.center().y();
    QVERIFY(near(sample(grab, expected.left() + expected.width() / 4, midY), Qt::red));
    QVERIFY(near(sample(grab, expected.left() + expected.width() * 3 / 4, midY), Qt::blue));
    if (shown.height() < 300)
        QVERIFY(near(sample(grab, 200, expected.top() / 2), background));
    if (shown.width() < 400)
        QVERIFY(near(sample(grab, expected.left() / 2, midY), background));
    if (shown == QSizeF(400, 300)) {
        QVERIFY(near(sample(grab, 0.5, 0.5), Qt::red));
        QVERIFY(near(sample(grab, 399.5, 299.5), Qt::blue));
    }
}

void ImageViewerZoomTest::zoomStepsAndClamps()
{
    ViewHost h;
    h.view->displayPixmap(twoHalves(QSize(4000, 3000)));
    const float fit = h.view->fitWindowScaleValue();
    QCOMPARE(h.view->minimumScale(), fit);

    h.view->setFitMode(FitOriginal);
    QCOMPARE(h.view->currentScale(), 1.0f);
    QCOMPARE(h.view->fitMode(), FitOriginal);
    h.view->zoomIn();
    QCOMPARE(h.view->currentScale(), 1.2f);
    QCOMPARE(h.view->fitMode(), FitFree);
    h.view->zoomIn();
    QCOMPARE(h.view->currentScale(), float(1.2 * 1.2f));
    h.view->setFitMode(FitOriginal);
    h.view->zoomOut();
    QCOMPARE(h.view->currentScale(), 0.8f);

    QSignalSpy scales(h.view, &ImageViewerV2::scaleChanged);
    for (int i = 0; i < 30; ++i)
        h.view->zoomIn();
    QCOMPARE(h.view->currentScale(), 10.0f);
    for (const auto &args : scales)
        QVERIFY(args.at(0).toDouble() <= 10.0);

    for (int i = 0; i < 40; ++i)
        h.view->zoomOut();
    QCOMPARE(h.view->currentScale(), fit);
    // Landing on the fit-window scale puts the view back in that mode.
    QCOMPARE(h.view->fitMode(), FitWindow);

    h.view->zoom(50.0f);
    QCOMPARE(h.view->currentScale(), 10.0f);
    h.view->zoom(0.0001f);
    QCOMPARE(h.view->currentScale(), fit);
}

void ImageViewerZoomTest::zoomOutStopsAtOneForSmallImages()
{
    ViewHost h;
    h.view->displayPixmap(twoHalves(QSize(100, 50)));
    QCOMPARE(h.view->currentScale(), 4.0f);
    for (int i = 0; i < 20; ++i)
        h.view->zoomOut();
    QCOMPARE(h.view->currentScale(), 1.0f);
    QCOMPARE(h.view->fitMode(), FitFree);
}

void ImageViewerZoomTest::smallImageAtActualSizeWithoutExpanding()
{
    ViewHost h;
    h.view->displayPixmap(twoHalves(QSize(100, 50)));
    QCOMPARE(h.view->currentScale(), 4.0f);

    h.view->setExpandImage(false);
    QCOMPARE(h.view->currentScale(), 1.0f);
    QCOMPARE(h.view->minimumScale(), 1.0f);
    // Without expanding the fit scale is not capped: it is what the view could hold.
    const double r = h.view->devicePixelRatioF();
    QCOMPARE(h.view->fitWindowScaleValue(), float(r * 4.0));
    const QRect onScreen = h.view->imageViewportRect();
    QVERIFY(qAbs(onScreen.width() - 100 / r) <= 1);
    QVERIFY(qAbs(onScreen.center().x() - 200) <= 1 && qAbs(onScreen.center().y() - 150) <= 1);

    // A new small image also opens at actual size; one larger than the view is still fitted.
    h.view->displayPixmap(twoHalves(QSize(60, 40)));
    QCOMPARE(h.view->currentScale(), 1.0f);
    h.view->displayPixmap(twoHalves(QSize(2000, 1000)));
    QCOMPARE(h.view->currentScale(), float(r * 0.2));

    h.view->displayPixmap(twoHalves(QSize(100, 50)));
    h.view->setExpandImage(true);
    QCOMPARE(h.view->currentScale(), 4.0f);
}

void ImageViewerZoomTest::wheelKeepsImagePointUnderCursor_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<int>("delta");
    QTest::newRow("in, top left") << QPoint(50, 40) << 120;
    QTest::newRow("in, bottom right") << QPoint(350, 260) << 120;
    QTest::newRow("in, centre") << QPoint(200, 150) << 120;
    QTest::newRow("in, small delta") << QPoint(120, 220) << 15;
    QTest::newRow("out, top left") << QPoint(50, 40) << -120;
    QTest::newRow("out, bottom right") << QPoint(350, 260) << -120;
}

void ImageViewerZoomTest::wheelKeepsImagePointUnderCursor()
{
    QFETCH(QPoint, cursor);
    QFETCH(int, delta);

    ViewHost h;
    h.view->displayPixmap(twoHalves(QSize(4000, 2000)));
    // At actual size the image is far larger than the view, so no edge rule moves it afterwards.
    h.view->setFitMode(FitOriginal);
    const float before = h.view->currentScale();

    QGraphicsPixmapItem *item = pixmapItemOf(h.view);
    QVERIFY(item);
    const QPointF imagePoint = item->mapFromScene(h.view->mapToScene(cursor));

    sendWheel(h.view->viewport(), cursor, delta);
    const float expected = float(before * (delta > 0 ? 1.2 : 0.8));
    QCOMPARE(h.view->currentScale(), expected); // one step whatever the delta
    QCOMPARE(h.view->fitMode(), FitFree);

    const QPointF after = viewportPositionOf(h.view, imagePoint);
    QVERIFY2(qAbs(after.x() - cursor.x()) <= 1.0 && qAbs(after.y() - cursor.y()) <= 1.0,
             qPrintable(QStringLiteral("image point moved to %1,%2").arg(after.x()).arg(after.y())));

    // A second step about the same point still keeps it.
    sendWheel(h.view->viewport(), cursor, delta);
    const QPointF again = viewportPositionOf(h.view, imagePoint);
    QVERIFY(qAbs(again.x() - cursor.x()) <= 1.0 && qAbs(again.y() - cursor.y()) <= 1.0);
}

void ImageViewerZoomTest::wheelGesturePhasesDoNotZoom()
{
    ViewHost h;
    h.view->displayPixmap(twoHalves(QSize(2000, 1000)));
    const float before = h.view->currentScale();
    sendWheel(h.view->viewport(), QPoint(100, 100), 120, Qt::ScrollBegin);
    sendWheel(h.view->viewport(), QPoint(100, 100), 120, Qt::ScrollEnd);
    QCOMPARE(h.view->currentScale(), before);
    sendWheel(h.view->viewport(), QPoint(100, 100), 120, Qt::ScrollUpdate);
    QCOMPARE(h.view->currentScale(), float(before * 1.2));
}

void ImageViewerZoomTest::cursorZoomSlotsFollowThePointer()
{
    ViewHost h;
    h.view->displayPixmap(twoHalves(QSize(4000, 2000)));
    h.view->setFitMode(FitOriginal);
    QGraphicsPixmapItem *item = pixmapItemOf(h.view);
    QVERIFY(item);
    const auto stays = [&](const QPointF &imagePoint, QPoint where) {
        const QPointF now = viewportPositionOf(h.view, imagePoint);
        return qAbs(now.x() - where.x()) <= 1.0 && qAbs(now.y() - where.y()) <= 1.0;
    };

    // The pointer elsewhere: one step about the centre of the view.
    const QPoint centre((400 - 1) / 2, (300 - 1) / 2);
    QPointF imagePoint = item->mapFromScene(h.view->mapToScene(centre));
    h.view->zoomInCursor();
    QCOMPARE(h.view->currentScale(), 1.2f);
    QCOMPARE(h.view->fitMode(), FitFree);
    QVERIFY(stays(imagePoint, centre));

    // The pointer over the view: the image point under it stays there.
    const QPoint pointer(80, 230);
    const QPoint pointerBefore = QCursor::pos();
    const auto restorePointer = qScopeGuard([pointerBefore] { QCursor::setPos(pointerBefore); });
    QCursor::setPos(h.view->viewport()->mapToGlobal(pointer));
    if (h.view->viewport()->mapFromGlobal(QCursor::pos()) != pointer)
        QSKIP("the platform cannot place the pointer");
    h.view->setAttribute(Qt::WA_UnderMouse, true);
    imagePoint = item->mapFromScene(h.view->mapToScene(pointer));
    h.view->zoomOutCursor();
    QCOMPARE(h.view->currentScale(), float(1.2f * 0.8));
    QVERIFY(stays(imagePoint, pointer));
}

void ImageViewerZoomTest::fitWidthAlignsTop()
{
    ViewHost h;
    // Tall image: at fit-width it is far higher than the view.
    h.view->displayPixmap(twoHalves(QSize(1000, 2000), true));
    h.view->setFitWidth();
    QCOMPARE(h.view->fitMode(), FitWidth);
    const double r = h.view->devicePixelRatioF();
    QCOMPARE(double(h.view->currentScale()), double(float(r * 400 / 1000)));

    const QRect onScreen = h.view->imageViewportRect();
    QVERIFY2(qAbs(onScreen.top()) <= 1, qPrintable(QString::number(onScreen.top())));
    QVERIFY(qAbs(onScreen.left()) <= 1);
    QVERIFY(qAbs(onScreen.width() - 400) <= 1);
    QVERIFY(onScreen.height() > 700);

    const QImage grab = h.view->grab().toImage();
    QVERIFY(near(sample(grab, 100, 1), Qt::green));
    QVERIFY(near(sample(grab, 100, 299), Qt::red));
    QVERIFY(near(sample(grab, 300, 299), Qt::blue));
}

void ImageViewerZoomTest::actualSizeShowsOneImagePixelPerDevicePixel()
{
    ViewHost h;
    // Four device pixels wide per colour column pattern: red, blue, red, blue ...
    QImage image(400, 40, QImage::Format_ARGB32);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            image.setPixel(x, y, (x / 4) % 2 ? qRgb(0, 0, 255) : qRgb(255, 0, 0));
    h.view->displayPixmap(new QPixmap(QPixmap::fromImage(image)));
    h.view->setFitMode(FitOriginal);
    QCOMPARE(h.view->currentScale(), 1.0f);

    const double r = h.view->devicePixelRatioF();
    const QRect onScreen = h.view->imageViewportRect();
    QVERIFY(qAbs(onScreen.width() - 400 / r) <= 1);
    const QImage grab = h.view->grab().toImage();
    // Device pixels: the stripes are exactly four device pixels wide.
    const int left = qRound(onScreen.left() * r);
    const int y = qRound((onScreen.top() + onScreen.height() / 2.0) * r);
    int changes = 0;
    for (int x = left + 1; x < left + 80; ++x) {
        if (grab.pixelColor(x, y) != grab.pixelColor(x - 1, y))
            ++changes;
    }
    QCOMPARE(changes, 19);
}

void ImageViewerZoomTest::emptyPixmapClearsView()
{
    ViewHost h;
    h.view->displayPixmap(twoHalves(QSize(400, 300)));
    QVERIFY(h.view->isDisplaying());
    h.view->displayPixmap(new QPixmap());
    QVERIFY(!h.view->isDisplaying());
    QCOMPARE(h.view->sourceSize(), QSize(0, 0));
    const QImage grab = h.view->grab().toImage();
    QVERIFY(near(sample(grab, 200, 150), background));
    QVERIFY(near(sample(grab, 10, 10), background));

    // Nothing to zoom: no scale change is reported, the scale stays usable.
    QSignalSpy scales(h.view, &ImageViewerV2::scaleChanged);
    h.view->zoomIn();
    h.view->setFitMode(FitWindow);
    QCOMPARE(scales.count(), 0);
    QCOMPARE(h.view->currentScale(), 1.0f);
}

void ImageViewerZoomTest::emptyViewportNeverGivesUnusableScale()
{
    ViewHost h;
    h.view->setFixedSize(0, 0);
    QCoreApplication::processEvents();
    QCOMPARE(h.view->viewport()->size(), QSize(0, 0));
    h.view->displayPixmap(twoHalves(QSize(2000, 1000)));
    const auto usable = [](float s) { return std::isfinite(s) && s > 0.0f; };
    QVERIFY(usable(h.view->currentScale()));
    QVERIFY(usable(h.view->minimumScale()));
    QVERIFY(usable(h.view->fitWindowScaleValue()));
    h.view->zoomOut();
    h.view->setFitWidth();
    QVERIFY(usable(h.view->currentScale()));

    // Once the view has room again the image fits it normally.
    h.view->setMinimumSize(0, 0);
    h.view->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    h.view->setFitMode(FitWindow);
    QTRY_COMPARE(h.view->viewport()->size(), QSize(400, 300));
    const double r = h.view->devicePixelRatioF();
    QCOMPARE(h.view->currentScale(), float(r * 0.2));
}

void ImageViewerZoomTest::closeImageResetsScaleSilently()
{
    ViewHost h;
    h.view->displayPixmap(twoHalves(QSize(2000, 1000)));
    h.view->zoomIn();
    QSignalSpy scales(h.view, &ImageViewerV2::scaleChanged);
    h.view->closeImage();
    QCOMPARE(h.view->currentScale(), 1.0f);
    QCOMPARE(scales.count(), 0);
    QVERIFY(!h.view->isDisplaying());
}

void ImageViewerZoomTest::shownPixmapHandedOverAgain()
{
    // The view owns the pixmap it shows; handed the same one again it must not delete it.
    ViewHost h;
    QPixmap *pixmap = twoHalves(QSize(200, 100));
    h.view->displayPixmap(pixmap);
    h.view->displayPixmap(pixmap);
    QVERIFY(h.view->isDisplaying());
    QCOMPARE(h.view->sourceSize(), QSize(200, 100));
    h.view->replacePixmap(pixmap);
    QVERIFY(h.view->isDisplaying());
    QCOMPARE(h.view->sharedPixmap().get(), pixmap);
    QCOMPARE(h.view->sharedPixmap().use_count(), 2);
    const QImage grab = h.view->grab().toImage();
    QVERIFY(near(sample(grab, 100, 150), QColor(Qt::red)));
    QVERIFY(near(sample(grab, 300, 150), QColor(Qt::blue)));
}

void ImageViewerZoomTest::replacePixmapKeepsScaleAndPosition()
{
    ViewHost h;
    h.view->displayPixmap(twoHalves(QSize(2000, 1000)));
    h.view->setFitMode(FitOriginal);
    sendWheel(h.view->viewport(), QPoint(60, 70), 120);
    const float scale = h.view->currentScale();
    const QRect place = h.view->imageViewportRect();
    const ImageFitMode mode = h.view->fitMode();

    QImage green(2000, 1000, QImage::Format_ARGB32);
    green.fill(Qt::green);
    h.view->replacePixmap(new QPixmap(QPixmap::fromImage(green)));
    QCOMPARE(h.view->currentScale(), scale);
    QCOMPARE(h.view->imageViewportRect(), place);
    QCOMPARE(h.view->fitMode(), mode);
    QVERIFY(near(sample(h.view->grab().toImage(), 200, 150), Qt::green));

    // An empty replacement changes nothing.
    h.view->replacePixmap(new QPixmap());
    h.view->replacePixmap(nullptr);
    QVERIFY(h.view->isDisplaying());
    QCOMPARE(h.view->imageViewportRect(), place);
}

// A stand-in of half the picture's size is shown exactly as the picture would be, until the
// view is zoomed beyond its pixels; the picture then replaces it without anything moving.
void ImageViewerZoomTest::standInShownAsThePicture()
{
    const QSize size(2000, 1000);
    ViewHost whole;
    ViewHost staged;
    whole.view->displayPixmap(twoHalves(size, true));
    QSignalSpy outgrown(staged.view, &ImageViewerV2::standInOutgrown);
    staged.view->displayStandIn(twoHalves(size / 2, true), size);

    auto sameAsWhole = [&](const char *when) {
        QVERIFY2(staged.view->showsStandIn(), when);
        QCOMPARE(staged.view->sourceSize(), size);
        QCOMPARE(staged.view->currentScale(), whole.view->currentScale());
        QCOMPARE(staged.view->minimumScale(), whole.view->minimumScale());
        QCOMPARE(staged.view->fitWindowScaleValue(), whole.view->fitWindowScaleValue());
        QCOMPARE(staged.view->fitMode(), whole.view->fitMode());
        QCOMPARE(staged.view->imageViewportRect(), whole.view->imageViewportRect());
        QCOMPARE(staged.view->horizontalScrollBar()->value(), whole.view->horizontalScrollBar()->value());
        QCOMPARE(staged.view->verticalScrollBar()->value(), whole.view->verticalScrollBar()->value());
        // Painted over the same place: the halves and the green top where the picture has them.
        const QImage a = staged.view->grab().toImage();
        const QImage b = whole.view->grab().toImage();
        const QRect area = whole.view->imageViewportRect();
        for (const QPointF &at : {QPointF(0.25, 0.5), QPointF(0.75, 0.5), QPointF(0.5, 0.03),
                                  QPointF(0.02, 0.98), QPointF(0.98, 0.98), QPointF(-0.05, 0.5)}) {
            const double x = area.left() + at.x() * area.width();
            const double y = area.top() + at.y() * area.height();
            if (x < 0 || x >= 400 || y < 0 || y >= 300)
                continue;
            QVERIFY2(near(sample(a, x, y), sample(b, x, y)),
                     qPrintable(QStringLiteral("%1 at %2,%3: %4 against %5").arg(when).arg(x).arg(y)
                                    .arg(sample(a, x, y).name(), sample(b, x, y).name())));
        }
    };
    sameAsWhole("fitted");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(outgrown.count(), 0);

    // One step in still has pixels enough: the fit is a fifth (a tenth at ratio 2) of the
    // picture, the stand-in half.
    whole.view->zoomIn();
    staged.view->zoomIn();
    sameAsWhole("a step in");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(outgrown.count(), 0);

    // At actual size the stand-in has too few pixels: the view asks for the picture, and
    // keeps everything as it is meanwhile.
    whole.view->setFitMode(FitOriginal);
    staged.view->setFitMode(FitOriginal);
    QVERIFY(outgrown.count() >= 1);
    sameAsWhole("actual size");
    if (QTest::currentTestFailed())
        return;

    // The picture in place of the stand-in: nothing moves, no scale is reported again.
    sendWheel(whole.view->viewport(), QPoint(60, 70), 120);
    sendWheel(staged.view->viewport(), QPoint(60, 70), 120);
    const float scale = staged.view->currentScale();
    const QRect place = staged.view->imageViewportRect();
    const int h = staged.view->horizontalScrollBar()->value();
    const int v = staged.view->verticalScrollBar()->value();
    QSignalSpy scales(staged.view, &ImageViewerV2::scaleChanged);
    QSignalSpy ranges(staged.view, &ImageViewerV2::scaleRangeChanged);
    QPixmap *picture = twoHalves(size, true);
    staged.view->replacePixmap(picture);
    QVERIFY(!staged.view->showsStandIn());
    QCOMPARE(staged.view->sharedPixmap().get(), picture);
    QCOMPARE(staged.view->sourceSize(), size);
    QCOMPARE(staged.view->currentScale(), scale);
    QCOMPARE(staged.view->imageViewportRect(), place);
    QCOMPARE(staged.view->horizontalScrollBar()->value(), h);
    QCOMPARE(staged.view->verticalScrollBar()->value(), v);
    QCOMPARE(scales.count(), 0);
    QCOMPARE(ranges.count(), 0);
    QVERIFY(staged.view->grab().toImage() == whole.view->grab().toImage());

    // A picture shown after a stand-in is shown as any other.
    const int asked = outgrown.count();
    staged.view->displayStandIn(twoHalves(size / 2, true), size);
    QVERIFY(staged.view->showsStandIn());
    staged.view->displayPixmap(twoHalves(QSize(300, 200)));
    QVERIFY(!staged.view->showsStandIn());
    QCOMPARE(staged.view->sourceSize(), QSize(300, 200));
    staged.view->setFitMode(FitOriginal);
    QCOMPARE(outgrown.count(), asked);
}

// A view that opens beyond the stand-in's pixels asks for the picture while showing it.
void ImageViewerZoomTest::standInOutgrownAtOnce()
{
    ViewHost h;
    QSignalSpy outgrown(h.view, &ImageViewerV2::standInOutgrown);
    // Fitted, the picture takes 400 (or 800) device pixels across: more than the stand-in has.
    h.view->displayStandIn(twoHalves(QSize(100, 50)), QSize(2000, 1000));
    QCOMPARE(outgrown.count(), 1);
    QCOMPARE(h.view->sourceSize(), QSize(2000, 1000));

    // A stand-in that is enough is not outgrown; a view locked at actual size outgrows it at
    // once, though the scale stays what it was.
    h.view->closeImage();
    h.view->displayStandIn(twoHalves(QSize(1000, 500)), QSize(2000, 1000));
    QCOMPARE(outgrown.count(), 1);
    h.view->setFitMode(FitOriginal);
    QCOMPARE(outgrown.count(), 2);
    h.view->toggleLockZoom();
    h.view->displayStandIn(twoHalves(QSize(1000, 500)), QSize(2000, 1000));
    QCOMPARE(h.view->currentScale(), 1.0f);
    QCOMPARE(outgrown.count(), 3);
}

// The stand-in is outgrown as soon as the picture takes more device pixels than it has along
// either side: a tall picture's stand-in, a few pixels wide, has far more to spare across
// (rounded up) than down.
void ImageViewerZoomTest::standInOutgrownAlongEitherSide_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("standIn");
    QTest::addColumn<float>("scale");
    QTest::addColumn<bool>("outgrown");
    // Zoomed to 2 x 480 device pixels, 2 x 480, 480 x 2 and 600 x 3.
    QTest::newRow("tall, beyond its height") << QSize(50, 12000) << QSize(2, 300) << 0.04f << true;
    QTest::newRow("tall, within it") << QSize(50, 12000) << QSize(2, 600) << 0.04f << false;
    QTest::newRow("wide, beyond its width") << QSize(12000, 50) << QSize(400, 2) << 0.04f << true;
    QTest::newRow("wide, beyond its height") << QSize(12000, 60) << QSize(600, 2) << 0.05f << true;
}

void ImageViewerZoomTest::standInOutgrownAlongEitherSide()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, standIn);
    QFETCH(float, scale);
    QFETCH(bool, outgrown);
    // 400 x 300 device pixels at any ratio (the view's tests run at 2 too).
    ViewHost h(QSize(400, 300) / qApp->devicePixelRatio());
    QSignalSpy asked(h.view, &ImageViewerV2::standInOutgrown);
    h.view->displayStandIn(twoHalves(standIn), picture);
    QVERIFY(h.view->showsStandIn());
    // Fitted, the picture is smaller on screen than the stand-in along both sides.
    QVERIFY(h.view->currentScale() < scale);
    QVERIFY(h.view->currentScale() * picture.width() <= standIn.width() + 0.5);
    QVERIFY(h.view->currentScale() * picture.height() <= standIn.height() + 0.5);
    QCOMPARE(asked.count(), 0);

    h.view->zoom(scale);
    QCOMPARE(h.view->currentScale(), scale);
    QCOMPARE(asked.count() > 0, outgrown);
}

// Reruns the view's tests with the platform scaled by 2, where one logical pixel is two device
// pixels and the view's pixmaps carry a device pixel ratio of 2.
class ViewDevicePixelRatioTest : public QObject
{
    Q_OBJECT
private slots:
    void atRatio2_data();
    void atRatio2();
};

void ViewDevicePixelRatioTest::atRatio2_data()
{
    QTest::addColumn<QString>("testClass");
    QTest::addColumn<QStringList>("mustPass");
    QTest::newRow("zoom maths") << QStringLiteral("ImageViewerZoomTest")
                                << QStringList({QStringLiteral("fitTable(2000x1000 @2)"),
                                                QStringLiteral("fitTable(100x50 @2)"),
                                                QStringLiteral("fitTable(400x300 @2)"),
                                                QStringLiteral("fitTable(50x30 @2 capped)"),
                                                QStringLiteral("wheelKeepsImagePointUnderCursor(in, top left)"),
                                                QStringLiteral("cursorZoomSlotsFollowThePointer()"),
                                                QStringLiteral("smallImageAtActualSizeWithoutExpanding()"),
                                                QStringLiteral("fitWidthAlignsTop()"),
                                                QStringLiteral("standInShownAsThePicture()"),
                                                QStringLiteral("standInOutgrownAlongEitherSide(tall, beyond its height)")});
    QTest::newRow("mouse and scrolling") << QStringLiteral("ImageViewerInteractionTest")
                                         << QStringList({QStringLiteral("rightDragZoomsPastThreshold()"),
                                                         QStringLiteral("lockViewCarriesPlaceToNextImage()"),
                                                         QStringLiteral("scalingRequestsOnlyForDownscaledStills()")});
}

void ViewDevicePixelRatioTest::atRatio2()
{
    QFETCH(QString, testClass);
    QFETCH(QStringList, mustPass);

    const ScaledTestRun child = ScaledTestRun::run(QStringLiteral("2"), {testClass});
    QVERIFY2(child.passed, qPrintable(child.output));
    // The ratio-2 cases really ran there.
    for (const QString &test : mustPass) {
        QVERIFY2(child.output.contains(QStringLiteral("PASS   : %1::%2").arg(testClass, test)),
                 qPrintable(test + QLatin1Char('\n') + child.output));
    }
}

LUMORA_TEST(ImageViewerZoomTest)
LUMORA_TEST(ViewDevicePixelRatioTest)
#include "tst_imageviewer.moc"
