/*
 * Tests for IQImageDisplayController bound to a QGraphicsView, covering its scene, scale, zoom,
 * rotation, crop and pixel patching, checked against exact sizes, bytes and scroll bar values.
 * Each test builds a fresh ViewFixture and constructs the controller on its view. It usually hands
 * the controller a positionImage, calls controller operations, then reads the result back through
 * accessors. Mouse tests feed synthetic events to the viewport through sendMouse and watch the
 * scene's drag flag and the scroll bars.
 */
#include "support/testregistry.h"

#include "view/iqimagedisplaycontroller.h"
#include "view/iqimagescene.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

// An image whose pixel (x, y) encodes its position, so crops and rotations can be checked.
QImage positionImage(int w, int h, QImage::Format format = QImage::Format_ARGB32)
{
    // Pixels are always written into an ARGB32 image and only converted on return, so setPixel
    // takes one path and the conversion alone decides the byte layout the controller receives.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x & 0xff, y & 0xff, (x + y) & 0xff, 0x80));
    return image.convertToFormat(format);
}

// A shown view of a fixed size; its scroll bars are always there so their page steps stay put.
struct ViewFixture
{
    // Declared before the controller in every test, the fixture is destroyed after it, so the view
    // outlives the controller except in viewDeletedFirst.
    QGraphicsView view;
    explicit ViewFixture(QSize viewport = QSize(200, 200))
    {
        // Scroll bars that are always on keep the viewport size fixed when the content grows past
        // it, which zoomByKeepsCentre needs for its page step.
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Without a frame, the view's size minus the viewport's size is only the scroll bars.
        view.setFrameShape(QFrame::NoFrame);
        view.show();
        // Measured after show() so the scroll bars are laid out; adding this difference back gives
        // the viewport exactly the requested size, 200 x 200 by default, on which the fit and
        // zoom-to-rect numbers rely.
        const QSize outer = view.size() - view.viewport()->size();
        view.resize(viewport + outer);
        // Applies the resize before the test reads any size.
        QCoreApplication::processEvents();
    }
};

// button is the one that changed in this event and buttons those held after it, so a move during a
// drag passes NoButton with LeftButton held.
void sendMouse(QWidget *viewport, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    // Delivered synchronously, so scroll bars and drag state can be read straight after the call.
    QCoreApplication::sendEvent(viewport, &event);
}

} // namespace

class ImageDisplayControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void nothingWithoutImage();
    void setImage();
    void setScaleRenders();
    // Each slot with a _data companion runs once per row of its table.
    void refusedFactors_data();
    void refusedFactors();
    void zoomByKeepsCentre();
    void zoomToRect_data();
    void zoomToRect();
    void zoomToRectIgnoresDegenerate_data();
    void zoomToRectIgnoresDegenerate();
    void fitToWindow_data();
    void fitToWindow();
    void rotation_data();
    void rotation();
    void rotatePreviewAndLaterOperations();
    void rotateKeepsFullImageWithinPixelLimit();
    void crop();
    void updatePixelsFromImage_data();
    void updatePixelsFromImage();
    void updatePixelsFromBuffer_data();
    void updatePixelsFromBuffer();
    void viewDeletedFirst();
    void sceneDragScrollsInSteps();
    void sceneReportsScrollPosition();
    void pressOnAcceptingItemDoesNotDrag();
};

void ImageDisplayControllerTest::construction()
{
    ViewFixture f;
    IQImageDisplayController controller(&f.view);
    QVERIFY(controller.imageScene());
    QCOMPARE(f.view.scene(), controller.imageScene());
    QCOMPARE(controller.imageScene()->items().size(), 1);
    QCOMPARE(controller.imageScene()->items().first(), controller.pixmapItem());
    // A z value of -1 keeps the pixmap below items added at the default 0, such as the rectangle
    // in pressOnAcceptingItemDoesNotDrag.
    QCOMPARE(controller.pixmapItem()->zValue(), -1.0);
    QCOMPARE(controller.currentScale(), 1.0);
    QCOMPARE(controller.currentRotation(), 0.0);
    QCOMPARE(controller.zoomToRectLimit(), 2.0);
    QVERIFY(controller.currentImage().isNull());

    // The controller owns its scene.
    auto *temp = new IQImageDisplayController(&f.view);
    // QPointer turns null when its object is destroyed, so the check after delete shows the scene
    // went with the controller.
    QPointer<IQImageScene> scene = temp->imageScene();
    delete temp;
    QVERIFY(!scene);
}

void ImageDisplayControllerTest::nothingWithoutImage()
{
    ViewFixture f;
    IQImageDisplayController controller(&f.view);
    // Every call here runs before any image is set; the checks below show none of them changed
    // state, and updatePixels reports false.
    controller.setScale(2.0);
    controller.zoomBy(3.0);
    controller.zoomToRect(QRectF(0, 0, 10, 10));
    controller.fitToWindow();
    controller.rotate(90, false);
    controller.crop(QRect(0, 0, 5, 5));
    QImage patch(4, 4, QImage::Format_ARGB32);
    patch.fill(Qt::red);
    QVERIFY(!controller.updatePixels(patch));
    QCOMPARE(controller.currentScale(), 1.0);
    QCOMPARE(controller.currentRotation(), 0.0);
    QVERIFY(controller.displayedPixmap().isNull());
    QVERIFY(controller.pixmapItem()->pixmap().isNull());
    QVERIFY(controller.currentImage().isNull());
}

void ImageDisplayControllerTest::setImage()
{
    ViewFixture f;
    IQImageDisplayController controller(&f.view);
    controller.setImage(positionImage(300, 150));
    QCOMPARE(controller.currentScale(), 1.0);
    QCOMPARE(controller.currentRotation(), 0.0);
    QCOMPARE(controller.displayedPixmap().size(), QSize(300, 150));
    QCOMPARE(controller.pixmapItem()->pixmap().size(), QSize(300, 150));
    QCOMPARE(controller.imageScene()->sceneRect(), QRectF(0, 0, 300, 150));
    // Still a single item: setting an image does not add a second pixmap item.
    QCOMPARE(controller.imageScene()->items().size(), 1);

    // Scale and rotation are changed first so that the second setImage is seen resetting them.
    controller.setScale(2.0);
    controller.rotate(30, false);
    controller.setImage(positionImage(40, 50));
    QCOMPARE(controller.currentScale(), 1.0);
    QCOMPARE(controller.currentRotation(), 0.0);
    QCOMPARE(controller.displayedPixmap().size(), QSize(40, 50));
}

void ImageDisplayControllerTest::setScaleRenders()
{
    ViewFixture f;
    IQImageDisplayController controller(&f.view);
    controller.setImage(positionImage(301, 151));
    controller.setScale(0.5);
    QCOMPARE(controller.currentScale(), 0.5);
    // Nearest integers of 150.5 and 75.5, aspect ratio kept.
    QCOMPARE(controller.displayedPixmap().size(), QSize(151, 76));
    QCOMPARE(controller.pixmapItem()->pixmap().size(), controller.displayedPixmap().size());
    QCOMPARE(controller.imageScene()->sceneRect(), QRectF(QPointF(0, 0), QSizeF(151, 76)));
    QCOMPARE(controller.imageScene()->items().size(), 1);
    controller.setScale(3.0);
    // 301 x 3 = 903 and 151 x 3 = 453, exact, so no rounding is involved.
    QCOMPARE(controller.displayedPixmap().size(), QSize(903, 453));
}

void ImageDisplayControllerTest::refusedFactors_data()
{
    QTest::addColumn<double>("factor");
    // Each row is a factor that both setScale and zoomBy must refuse, leaving the earlier scale of
    // 1.5.
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -2.0;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
    // At 1e6 the 100 x 80 image would become 1e8 x 8e7 pixels.
    QTest::newRow("beyond the pixel limit") << 1e6;
}

void ImageDisplayControllerTest::refusedFactors()
{
    QFETCH(double, factor);
    ViewFixture f;
    IQImageDisplayController controller(&f.view);
    controller.setImage(positionImage(100, 80));
    controller.setScale(1.5);
    controller.setScale(factor);
    QCOMPARE(controller.currentScale(), 1.5);
    controller.zoomBy(factor);
    QCOMPARE(controller.currentScale(), 1.5);
    // 100 x 1.5 = 150 and 80 x 1.5 = 120: the pixmap is still the one rendered at 1.5.
    QCOMPARE(controller.displayedPixmap().size(), QSize(150, 120));
}

void ImageDisplayControllerTest::zoomByKeepsCentre()
{
    ViewFixture f;
    IQImageDisplayController controller(&f.view);
    controller.setImage(positionImage(1000, 1000));
    QScrollBar *h = f.view.horizontalScrollBar();
    QScrollBar *v = f.view.verticalScrollBar();
    controller.setScrollPosition(300, 100);
    QCOMPARE(h->value(), 300);
    QCOMPARE(v->value(), 100);
    const int page = h->pageStep();
    // With the bars always on and no frame, the page step equals the 200-pixel viewport width.
    QCOMPARE(page, f.view.viewport()->width());
    controller.zoomBy(2.0);
    QCOMPARE(controller.currentScale(), 2.0);
    QCOMPARE(controller.displayedPixmap().size(), QSize(2000, 2000));
    // The scene point at the viewport centre, 300 + 100 = 400, becomes 800 at scale 2; subtracting
    // half a page gives 700, which equals 2 x 300 + page / 2.
    QCOMPARE(h->value(), int(2.0 * 300 + page / 2.0));
    QCOMPARE(v->value(), int(2.0 * 100 + v->pageStep() / 2.0));
    controller.zoomBy(0.5);
    QCOMPARE(controller.currentScale(), 1.0);
    // Zooming back by 0.5: (700 + 100) x 0.5 - 100 = 300, the starting value.
    QCOMPARE(h->value(), 300);
}

void ImageDisplayControllerTest::zoomToRect_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<double>("factor");
    // With a 200 x 200 viewport the factor is the smaller of 200 / width and 200 / height; here
    // 200 / 10 = 20 is capped at the zoomToRectLimit of 2.
    QTest::newRow("small rectangle is capped") << QRectF(20, 40, 10, 10) << 2.0;
    // min(200 / 400, 200 / 100) = 0.5.
    QTest::newRow("width decides") << QRectF(100, 50, 400, 100) << 0.5;
    // min(200 / 100, 200 / 800) = 0.25.
    QTest::newRow("height decides") << QRectF(0, 0, 100, 800) << 0.25;
    // Normalized this is the "width decides" rectangle, so it gives the same 0.5.
    QTest::newRow("drawn backwards") << QRectF(500, 150, -400, -100) << 0.5;
}

void ImageDisplayControllerTest::zoomToRect()
{
    QFETCH(QRectF, rect);
    QFETCH(double, factor);
    ViewFixture f;
    IQImageDisplayController controller(&f.view);
    controller.setImage(positionImage(1000, 1000));
    controller.zoomToRect(rect);
    QCOMPARE(controller.currentScale(), factor);
    const QRectF r = rect.normalized();
    QScrollBar *h = f.view.horizontalScrollBar();
    QScrollBar *v = f.view.verticalScrollBar();
    // The normalized rectangle's left edge times the factor, clamped to the bar's range: the 0.5
    // rows give 100 x 0.5 = 50 across and 50 x 0.5 = 25 down.
    QCOMPARE(h->value(), qBound(h->minimum(), int(r.left() * factor), h->maximum()));
    QCOMPARE(v->value(), qBound(v->minimum(), int(r.top() * factor), v->maximum()));
    // A second call zooms again, by at most 2 each time.
    controller.zoomToRect(QRectF(0, 0, 1, 1));
    // A 1 x 1 rectangle would ask for 200; that the first row goes from 2 to 4 shows the cap
    // limits the change from the current scale, not the scale itself.
    QCOMPARE(controller.currentScale(), factor * 2.0);
}

void ImageDisplayControllerTest::zoomToRectIgnoresDegenerate_data()
{
    QTest::addColumn<QRectF>("rect");
    // Null, zero-sized and NaN rectangles must leave both scale and scroll position untouched.
    QTest::newRow("null") << QRectF();
    QTest::newRow("zero width") << QRectF(10, 10, 0, 50);
    QTest::newRow("zero height") << QRectF(10, 10, 50, 0);
    QTest::newRow("not a number") << QRectF(0, 0, qQNaN(), 10);
}

void ImageDisplayControllerTest::zoomToRectIgnoresDegenerate()
{
    QFETCH(QRectF, rect);
    ViewFixture f;
    IQImageDisplayController controller(&f.view);
    controller.setImage(positionImage(400, 400));
    // Set beforehand so the test can show the scroll bars did not move.
    controller.setScrollPosition(20, 30);
    controller.zoomToRect(rect);
    QCOMPARE(controller.currentScale(), 1.0);
    QCOMPARE(f.view.horizontalScrollBar()->value(), 20);
    QCOMPARE(f.view.verticalScrollBar()->value(), 30);
}

void ImageDisplayControllerTest::fitToWindow_data()
{
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<QSize>("fitted");
    // Fitting into 200 x 200: 800 x 200 takes scale 0.25, giving 200 x 50.
    QTest::newRow("wide") << QSize(800, 200) << QSize(200, 50);
    // 100 x 400 takes 0.5, giving 50 x 200.
    QTest::newRow("tall") << QSize(100, 400) << QSize(50, 200);
    // 50 x 20 takes 4, giving 200 x 80: fitting enlarges as well as shrinks.
    QTest::newRow("small is enlarged") << QSize(50, 20) << QSize(200, 80);
}

void ImageDisplayControllerTest::fitToWindow()
{
    QFETCH(QSize, imageSize);
    ViewFixture f;
    IQImageDisplayController controller(&f.view);
    controller.setImage(positionImage(imageSize.width(), imageSize.height()));
    // A scale of 3 first, so fitting has to replace a non-default scale.
    controller.setScale(3.0);
    controller.fitToWindow();
    QTEST(controller.displayedPixmap().size(), "fitted");
    // The reported scale must agree with the rendered width to within one pixel.
    QVERIFY(qAbs(controller.currentScale() * imageSize.width() - controller.displayedPixmap().width()) < 1.0);
}

void ImageDisplayControllerTest::rotation_data()
{
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::addColumn<double>("committed");
    // Angles add and wrap past a full turn: 350 + 20 = 370 gives 10.
    QTest::newRow("wraps past a full turn") << 350.0 << 20.0 << 10.0;
    // 270 + 90 = 360 is kept as 360, not turned into 0.
    QTest::newRow("exactly a full turn stays") << 270.0 << 90.0 << 360.0;
    QTest::newRow("adds up") << 30.0 << 45.0 << 75.0;
}

void ImageDisplayControllerTest::rotation()
{
    QFETCH(double, first);
    QFETCH(double, second);
    ViewFixture f;
    IQImageDisplayController controller(&f.view);
    controller.setImage(positionImage(120, 60));
    controller.rotate(first, false);
    controller.rotate(second, false);
    QTEST(controller.currentRotation(), "committed");
}

void ImageDisplayControllerTest::rotatePreviewAndLaterOperations()
{
    ViewFixture f;
    IQImageDisplayController controller(&f.view);
    controller.setImage(positionImage(120, 60));
    // A preview turn shows the rotated pixmap, 120 x 60 becoming 60 x 120, while the committed
    // rotation and the source pixmap stay as they were.
    controller.rotate(90, true);
    QCOMPARE(controller.currentRotation(), 0.0);
    QCOMPARE(controller.displayedPixmap().size(), QSize(60, 120));
    QCOMPARE(controller.sourcePixmap().size(), QSize(120, 60));

    // The committed turn adds 90 to the committed 0, not to the preview.
    controller.rotate(90, false);
    QCOMPARE(controller.currentRotation(), 90.0);
    QCOMPARE(controller.sourcePixmap().size(), QSize(60, 120));
    QCOMPARE(controller.pixmapItem()->pixmap().size(), QSize(60, 120));
    // The item survives the rotation: scaling and patching afterwards go to the scene's item.
    controller.setScale(2.0);
    QCOMPARE(controller.imageScene()->items().size(), 1);
    QCOMPARE(controller.imageScene()->items().first(), controller.pixmapItem());
    // The 60 x 120 source at scale 2 gives 120 x 240.
    QCOMPARE(controller.pixmapItem()->pixmap().size(), QSize(120, 240));
    // The patch has the image's 120 x 60 size rather than the rotated source pixmap's 60 x 120,
    // and is accepted.
    QImage patch(120, 60, QImage::Format_ARGB32);
    patch.fill(qRgb(10, 20, 30));
    QVERIFY(controller.updatePixels(patch));
    QCOMPARE(controller.pixmapItem()->pixmap().size(), QSize(120, 240));
    // The alpha stays 0x80 from the image, although the fill's alpha was 0xff.
    QCOMPARE(controller.currentImage().pixel(5, 5), qRgba(10, 20, 30, 0x80));
}

void ImageDisplayControllerTest::rotateKeepsFullImageWithinPixelLimit()
{
    // Shown small, a long thin picture passes the check on the displayed size; committed, the
    // whole picture is turned, and at 45 degrees its bounding box (about 17700 x 17700) is
    // beyond the program's pixel limit.
    ViewFixture f;
    IQImageDisplayController controller(&f.view);
    // The pixels are left uninitialised; only sizes and angles are compared.
    controller.setImage(QImage(25000, 2, QImage::Format_ARGB32));
    controller.setScale(0.01);
    QCOMPARE(controller.currentScale(), 0.01);
    const QSize shown = controller.displayedPixmap().size();
    controller.rotate(45, false);
    // The refused 45-degree turn leaves the rotation, the source and the displayed pixmap as they
    // were.
    QCOMPARE(controller.currentRotation(), 0.0);
    QCOMPARE(controller.sourcePixmap().size(), QSize(25000, 2));
    QCOMPARE(controller.displayedPixmap().size(), shown);
    // A quarter turn of the same picture stays small and is made.
    controller.rotate(90, false);
    QCOMPARE(controller.currentRotation(), 90.0);
    // A quarter turn keeps the 50000 pixels, just swapping the sides.
    QCOMPARE(controller.sourcePixmap().size(), QSize(2, 25000));
}

void ImageDisplayControllerTest::crop()
{
    ViewFixture f;
    IQImageDisplayController controller(&f.view);
    controller.setImage(positionImage(100, 80));
    controller.setScale(2.0);
    // Corners given bottom-right first; QRect corners are inclusive, so the normalized size is 60
    // - 21 + 1 = 40 by 40 - 11 + 1 = 30.
    controller.crop(QRect(QPoint(60, 40), QPoint(21, 11)));
    const QImage cropped = controller.currentImage();
    QCOMPARE(cropped.size(), QSize(40, 30));
    // Cropping resets the scale to 1.
    QCOMPARE(controller.currentScale(), 1.0);
    QCOMPARE(controller.displayedPixmap().size(), QSize(40, 30));
    // Outside the displayed pixmap nothing is left to crop.
    controller.crop(QRect(500, 500, 10, 10));
    QCOMPARE(controller.currentImage().size(), QSize(40, 30));
    // A rectangle reaching past the edge keeps the part inside.
    controller.crop(QRect(30, 20, 50, 50));
    // Clipped to the 40 x 30 image: x from 30 to 39 and y from 20 to 29, so 10 x 10.
    QCOMPARE(controller.currentImage().size(), QSize(10, 10));
}

void ImageDisplayControllerTest::updatePixelsFromImage_data()
{
    QTest::addColumn<int>("targetFormat");
    QTest::addColumn<int>("sourceFormat");
    // Rows pair each 3- or 4-byte image layout with each 3- or 4-byte patch layout.
    QTest::newRow("4-byte from 4-byte") << int(QImage::Format_ARGB32) << int(QImage::Format_ARGB32);
    QTest::newRow("4-byte from 3-byte") << int(QImage::Format_ARGB32) << int(QImage::Format_RGB888);
    QTest::newRow("3-byte from 4-byte") << int(QImage::Format_RGB888) << int(QImage::Format_RGBA8888);
    QTest::newRow("3-byte from 3-byte") << int(QImage::Format_RGB888) << int(QImage::Format_RGB888);
}

void ImageDisplayControllerTest::updatePixelsFromImage()
{
    QFETCH(int, targetFormat);
    QFETCH(int, sourceFormat);
    ViewFixture f;
    IQImageDisplayController controller(&f.view);
    const QImage original = positionImage(7, 5, QImage::Format(targetFormat));
    controller.setImage(original);
    controller.setScale(2.0);

    QImage patch(7, 5, QImage::Format(sourceFormat));
    // Bytes are written straight into the scan lines, bypassing setPixel, so the test fixes the
    // exact memory order of the patch.
    const int sourceStep = sourceFormat == QImage::Format_RGB888 ? 3 : 4;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            uchar *p = patch.scanLine(y) + x * sourceStep;
            p[0] = uchar(200 + x);
            p[1] = uchar(100 + y);
            // The first three bytes differ by position; a 4-byte patch gets 0x11 in its fourth
            // byte, which must not reach the image.
            p[2] = uchar(50);
            if (sourceStep == 4)
                p[3] = 0x11;
        }
    QVERIFY(controller.updatePixels(patch));

    const QImage result = controller.currentImage();
    const int targetStep = targetFormat == QImage::Format_RGB888 ? 3 : 4;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const uchar *p = result.constScanLine(y) + x * targetStep;
            // Bytes are copied in memory order, not by colour meaning: byte 0 of the image equals
            // byte 0 of the patch whatever either format calls it.
            QCOMPARE(int(p[0]), 200 + x);
            QCOMPARE(int(p[1]), 100 + y);
            QCOMPARE(int(p[2]), 50);
            if (targetStep == 4) // the fourth byte is the image's own
                QCOMPARE(int(p[3]), int(original.constScanLine(y)[x * 4 + 3]));
        }
    // Re-rendered at the current scale.
    QCOMPARE(controller.currentScale(), 2.0);
    // 7 x 5 at scale 2.
    QCOMPARE(controller.displayedPixmap().size(), QSize(14, 10));
    // Byte order: B G R A in a 32-bit image on this machine, R G B in RGB888.
    QCOMPARE(controller.displayedPixmap().toImage().pixelColor(0, 0).red(), targetStep == 4 ? 50 : 200);

    // Another size, or a layout other than 3 or 4 bytes, is refused.
    QVERIFY(!controller.updatePixels(QImage(8, 5, QImage::Format(sourceFormat))));
    // One byte per pixel: refused.
    QVERIFY(!controller.updatePixels(QImage(7, 5, QImage::Format_Grayscale8)));
}

void ImageDisplayControllerTest::updatePixelsFromBuffer_data()
{
    QTest::addColumn<int>("bytesPerPixel");
    QTest::addColumn<int>("bytesPerLine");
    QTest::addColumn<int>("lengthDelta");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("accepted");
    // The image is 5 x 3; lengthDelta is added to the smallest length that holds it.
    QTest::newRow("packed rgb") << 3 << 15 << 0 << QSize(5, 3) << true;
    QTest::newRow("padded rgb") << 3 << 16 << 0 << QSize(5, 3) << true;
    // 24 x 2 + 20 = 68, plus 9 spare bytes gives 77.
    QTest::newRow("padded rgba, spare bytes") << 4 << 24 << 9 << QSize(5, 3) << true;
    // 47 - 1 = 46, one byte short of the last pixel.
    QTest::newRow("one byte short") << 3 << 16 << -1 << QSize(5, 3) << false;
    // A stride of 19 is less than 5 x 4 = 20 bytes of pixels, so each row would run into the next.
    QTest::newRow("rows overlap") << 4 << 19 << 0 << QSize(5, 3) << false;
    QTest::newRow("size differs") << 3 << 15 << 0 << QSize(5, 4) << false;
    QTest::newRow("two-byte pixels") << 2 << 10 << 0 << QSize(5, 3) << false;
}

void ImageDisplayControllerTest::updatePixelsFromBuffer()
{
    QFETCH(int, bytesPerPixel);
    QFETCH(int, bytesPerLine);
    QFETCH(int, lengthDelta);
    QFETCH(QSize, size);
    QFETCH(bool, accepted);
    ViewFixture f;
    IQImageDisplayController controller(&f.view);
    const QImage original = positionImage(5, 3);
    controller.setImage(original);

    // The last row counts only its pixels, not its padding; qMax keeps a negative bytesPerPixel
    // from shrinking the length.
    const int needed = bytesPerLine * (size.height() - 1) + size.width() * qMax(bytesPerPixel, 0);
    const int length = needed + lengthDelta;
    // Exactly the stated length on the heap, so a read past it shows under the sanitizers.
    std::unique_ptr<uchar[]> buffer(new uchar[size_t(length)]);
    // Each byte holds its own offset & 0xff, so the result shows which offset each pixel was read
    // from.
    for (int i = 0; i < length; ++i)
        buffer[size_t(i)] = uchar(i);

    QCOMPARE(controller.updatePixels(buffer.get(), length, size, bytesPerPixel, bytesPerLine), accepted);
    const QImage result = controller.currentImage();
    if (!accepted) {
        // A refused buffer leaves the image equal to the original.
        QCOMPARE(result, original);
        return;
    }
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const uchar *p = result.constScanLine(y) + x * 4;
            // For padded rgba, pixel (1, 2) reads from 2 x 24 + 4 = 52, so its bytes must be 52,
            // 53 and 54.
            const int at = y * bytesPerLine + x * bytesPerPixel;
            QCOMPARE(int(p[0]), at & 0xff);
            QCOMPARE(int(p[1]), (at + 1) & 0xff);
            QCOMPARE(int(p[2]), (at + 2) & 0xff);
            // The fourth byte stays the image's 0x80 even when the buffer has four bytes per
            // pixel.
            QCOMPARE(int(p[3]), 0x80);
        }
    // A null pointer is refused even with a length that would otherwise fit.
    QVERIFY(!controller.updatePixels(nullptr, length, size, bytesPerPixel, bytesPerLine));
}

void ImageDisplayControllerTest::viewDeletedFirst()
{
    // On the heap and never shown, so it can be deleted while the stack-held controller lives on.
    auto *view = new QGraphicsView;
    IQImageDisplayController controller(view);
    controller.setImage(positionImage(50, 50));
    delete view;
    // Without its view the controller still renders, but leaves scroll bars alone.
    controller.setScale(2.0);
    QCOMPARE(controller.displayedPixmap().size(), QSize(100, 100));
    controller.zoomToRect(QRectF(0, 0, 10, 10));
    controller.fitToWindow();
    controller.setScrollPosition(10, 10);
    controller.updateView();
    // The zoom-to-rect and fit-to-window calls after the view's deletion leave the scale at the
    // 2.0 set before them.
    QCOMPARE(controller.currentScale(), 2.0);
}

void ImageDisplayControllerTest::sceneDragScrollsInSteps()
{
    ViewFixture f;
    IQImageDisplayController controller(&f.view);
    controller.setImage(positionImage(1000, 1000));
    QScrollBar *h = f.view.horizontalScrollBar();
    QScrollBar *v = f.view.verticalScrollBar();
    // 400 leaves room to scroll either way: the bars run from 0 to 1000 - 200 = 800.
    controller.setScrollPosition(400, 400);
    QWidget *viewport = f.view.viewport();

    sendMouse(viewport, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    // Only the pixmap item is under the pointer, so the left press starts a drag.
    QVERIFY(controller.imageScene()->isDragging());

    struct Step { QPoint to; int dx; int dy; };
    // Each move scrolls by one 10-pixel step per axis the pointer moved along, however far.
    const Step steps[] = {
        {QPoint(103, 100), -10, 0},
        {QPoint(160, 100), -10, 0},
        {QPoint(160, 100), 0, 0},
        {QPoint(150, 90), 10, 10},
        {QPoint(150, 140), 0, -10},
    };
    // Each step is measured against the bar values just before it, and the bars move opposite to
    // the pointer.
    for (const Step &step : steps) {
        const int x = h->value();
        const int y = v->value();
        // A move during the drag carries the left button in the held buttons.
        sendMouse(viewport, QEvent::MouseMove, step.to, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(h->value() - x, step.dx);
        QCOMPARE(v->value() - y, step.dy);
    }

    sendMouse(viewport, QEvent::MouseButtonRelease, QPoint(150, 140), Qt::LeftButton, Qt::NoButton);
    QVERIFY(!controller.imageScene()->isDragging());
    const int x = h->value();
    sendMouse(viewport, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::NoButton);
    // After release, a move with no buttons held does not scroll.
    QCOMPARE(h->value(), x);

    // The right button does not drag.
    sendMouse(viewport, QEvent::MouseButtonPress, QPoint(100, 100), Qt::RightButton, Qt::RightButton);
    QVERIFY(!controller.imageScene()->isDragging());
    sendMouse(viewport, QEvent::MouseButtonRelease, QPoint(100, 100), Qt::RightButton, Qt::NoButton);
}

void ImageDisplayControllerTest::sceneReportsScrollPosition()
{
    ViewFixture f;
    IQImageDisplayController controller(&f.view);
    controller.setImage(positionImage(1000, 1000));
    QSignalSpy fromScene(controller.imageScene(), &IQImageScene::scrollValueChanged);
    QSignalSpy fromController(&controller, &IQImageDisplayController::controllerScrollValueChanged);
    controller.setScrollPosition(120, 70);
    // Moving both bars gives two signals, carrying the controller, horizontal and vertical values.
    QCOMPARE(fromController.size(), 2);
    // Vertical bar first, then horizontal.
    QCOMPARE(fromController.at(0).at(1).toInt(), 0);
    QCOMPARE(fromController.at(0).at(2).toInt(), 70);
    // The first argument identifies the controller that sent it.
    QCOMPARE(fromController.last().at(0).value<IQImageDisplayController *>(), &controller);
    QCOMPARE(fromController.last().at(1).toInt(), 120);
    QCOMPARE(fromController.last().at(2).toInt(), 70);
    QCOMPARE(fromScene.size(), 2);
    // The scene also reports twice, naming itself as the first argument.
    QCOMPARE(fromScene.last().at(0).value<IQImageScene *>(), controller.imageScene());
}

void ImageDisplayControllerTest::pressOnAcceptingItemDoesNotDrag()
{
    ViewFixture f;
    IQImageDisplayController controller(&f.view);
    controller.setImage(positionImage(1000, 1000));
    // The rectangle covers the whole image at default z, above the pixmap item, and as a
    // selectable item it takes the press, so no drag starts.
    auto *handle = controller.imageScene()->addRect(QRectF(0, 0, 1000, 1000));
    handle->setFlag(QGraphicsItem::ItemIsSelectable);
    sendMouse(f.view.viewport(), QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!controller.imageScene()->isDragging());
    sendMouse(f.view.viewport(), QEvent::MouseButtonRelease, QPoint(50, 50), Qt::LeftButton, Qt::NoButton);
}

LUMORA_TEST(ImageDisplayControllerTest)
#include "tst_imagedisplaycontroller.moc"
