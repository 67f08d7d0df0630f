/*
 * Exercises the picture-flow view at four levels: the fixed-point sine and colour blend helpers,
 * the model's slide placements and the animation that moves its centre, the software renderer's
 * per-slide surfaces, and the QPictureFlow widget driven by keys, mouse and painting. Model tests
 * build QPictureFlowModel directly and step QPictureFlowAnimation by hand, so they need no event
 * loop. Widget tests go through renderWidget, which pumps events before grabbing. Surfaces are
 * stored transposed: slide pixel (x, y) sits at surface column hofs + y, row x, with hofs = slide
 * height / 3.
 */
#include "support/testregistry.h"

#include "view/qpictureflow.h"
#include "view/qpictureflowanimation.h"
#include "view/qpictureflowmodel.h"
#include "view/qpictureflowsoftwarerenderer.h"

#include <QSignalSpy>

using namespace PictureFlowFixed;

namespace {

// Builds an opaque RGB32 image of a single colour, so every pixel a test reads back is known
// exactly.
QImage solidImage(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A model with the given slides, its placements reset around the centre.
struct ModelFixture
{
    QPictureFlowModel model;
    QPictureFlowSoftwareRenderer renderer;
    // Each image is copied to the heap, and a null image becomes nullptr, which the renderer turns
    // into the shared blank surface. resetSlidePositions runs only after all images are in, so the
    // placements exist before the renderer reads them.
    explicit ModelFixture(const QVector<QImage> &slides)
    {
        for (const QImage &image : slides)
            model.slideImages.append(image.isNull() ? nullptr : new QImage(image));
        model.resetSlidePositions();
        // The renderer reaches slides only through this pointer, so it must point at the fixture's
        // own model.
        renderer.model = &model;
    }
};

QImage renderWidget(QPictureFlow &flow)
{
    // Let queued renders run, then paint.
    QCoreApplication::processEvents();
    // A second pass catches events that were posted while the first one ran.
    QCoreApplication::processEvents();
    // Converting to RGB32 makes pixel() comparable with the RGB32 slides and with qRgb values,
    // whatever format the grab produced.
    return flow.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool sameRgb(QRgb a, QRgb b)
{
    // Only the low 24 bits, red, green and blue, are compared, so a difference in the alpha byte
    // never fails a check.
    return (a & 0xffffff) == (b & 0xffffff);
}

} // namespace

class PictureFlowTest : public QObject
{
    Q_OBJECT

private slots:
    void fixedSine_data();
    void fixedSine();
    void blend_data();
    void blend();
    void modelDefaults();
    void widgetDefaults();
    void setCenterIndexClamps_data();
    void setCenterIndexClamps();
    void slidesEditing();
    void noMoveAtEnds();
    void keysAndMouse();
    void controlRightAnimatesTenAhead();
    void animationReportsEachCentre();
    void animationTurnsBack();
    void surfaceLayout_data();
    void surfaceLayout();
    void blurredReflectionKeepsSlideSharp();
    void emptySlideIsBlankSurface();
    void surfaceCacheFollowsImages();
    void slideSizeChangeRemakesSurfaces();
    void renderedFrame_data();
    void renderedFrame();
    void oddSizesDrawSafely_data();
    void oddSizesDrawSafely();
};

void PictureFlowTest::fixedSine_data()
{
    // The wrap rows show the angle unit: 256 is a quarter turn and 1024 a full turn, so 1024 + 256
    // and -256 land on the same results as 256 and 768.
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("sine");
    QTest::newRow("zero is the table's 3") << 0 << 3;
    QTest::newRow("interpolated") << 8 << 53;
    QTest::newRow("quarter turn") << 256 << 1023;
    QTest::newRow("half turn") << 512 << -4;
    QTest::newRow("three quarters") << 768 << -1024;
    QTest::newRow("slide tilt") << 199 << 961;
    QTest::newRow("negative wraps") << -256 << -1024;
    QTest::newRow("full turn wraps") << 1024 + 256 << 1023;
    QTest::newRow("truncates toward zero") << 455 << 347;
}

void PictureFlowTest::fixedSine()
{
    QFETCH(int, angle);
    QTEST(fixedSin(angle), "sine");
    // For every row this checks cos(a − quarter turn) = sin(a), which also covers fixedCos at
    // negative angles: the -256 row calls fixedCos(-512).
    QCOMPARE(fixedCos(angle - 256), fixedSin(angle));
}

void PictureFlowTest::blend_data()
{
    // Weight w out of 256 goes to c1 and 256 − w to c2, with each weighted term divided by 256 on
    // its own. In the half row, red is 255·128/256 = 127 and blue is 100·128/256 + 50·128/256 = 50
    // + 25 = 75. In the last row, 255·1/256 = 0 and 255·255/256 = 254, so the result is 254 rather
    // than 255.
    QTest::addColumn<uint>("c1");
    QTest::addColumn<uint>("c2");
    QTest::addColumn<int>("weight");
    QTest::addColumn<uint>("expected");
    QTest::newRow("half") << uint(qRgb(255, 0, 100)) << uint(qRgb(0, 255, 50)) << 128
                          << uint(qRgb(127, 127, 75));
    QTest::newRow("all first") << uint(qRgb(10, 20, 30)) << uint(qRgb(200, 200, 200)) << 256
                               << uint(qRgb(10, 20, 30));
    QTest::newRow("all second") << uint(qRgb(10, 20, 30)) << uint(qRgb(200, 201, 202)) << 0
                                << uint(qRgb(200, 201, 202));
    QTest::newRow("both divisions truncate") << uint(qRgb(255, 255, 255)) << uint(qRgb(255, 255, 255))
                                             << 1 << uint(qRgb(254, 254, 254));
}

void PictureFlowTest::blend()
{
    QFETCH(uint, c1);
    QFETCH(uint, c2);
    QFETCH(int, weight);
    QFETCH(uint, expected);
    QCOMPARE(uint(blendRgb(c1, c2, weight)), expected);
    // Even with c1's alpha byte cleared, the blended pixel comes out fully opaque.
    QCOMPARE(qAlpha(blendRgb(c1 & 0xffffff, c2, weight)), 255);
}

void PictureFlowTest::modelDefaults()
{
    QPictureFlowModel model;
    QCOMPARE(model.angle, 199);
    QCOMPARE(model.spacing, 40);
    // This fixes fixedCos(199) at 1024 − 677 = 347. The 961 used for offsetY is fixedSin(199) from
    // the sine table test.
    QCOMPARE(1024 - fixedCos(model.angle), 677);
    QCOMPARE(model.offsetX, 150 * 1024 + 75 * 677);
    QCOMPARE(model.offsetY, 150 * 256 + 75 * 961);

    model.centerIndex = 4;
    // The model has no images, yet reset still lays out a full set of placements around index 4.
    model.resetSlidePositions();
    QCOMPARE(model.centerSlide.slideIndex, 4);
    QCOMPARE(model.centerSlide.blend, 256);
    // Six placements sit on each side, and entry i is i + 1 slides from the centre: the left run
    // starts at 3 and the right run ends at 4 + 6 = 10.
    QCOMPARE(model.leftSlides.size(), 6);
    QCOMPARE(model.rightSlides.size(), 6);
    QCOMPARE(model.leftSlides[0].slideIndex, 3);
    QCOMPARE(model.rightSlides[5].slideIndex, 10);
    // Entry i lies a further i·spacing·1024 beyond offsetX. For i = 2 that is 2·40·1024 = 81920,
    // and the value is negated on the left side.
    QCOMPARE(model.leftSlides[2].cx, -(model.offsetX + 2 * 40 * 1024));
    QCOMPARE(model.rightSlides[1].angle, -199);
    QCOMPARE(model.leftSlides[1].angle, 199);
    QCOMPARE(model.rightSlides[3].cy, model.offsetY);
    // The four nearest slides on each side are fully blended, the fifth is at half strength and
    // the sixth is at zero.
    const int blends[6] = {256, 256, 256, 256, 128, 0};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(model.leftSlides[i].blend, blends[i]);
        QCOMPARE(model.rightSlides[i].blend, blends[i]);
    }
}

void PictureFlowTest::widgetDefaults()
{
    QPictureFlow flow;
    QCOMPARE(flow.slideSize(), QSize(150, 200));
    QCOMPARE(flow.backgroundColor(), QColor(Qt::black));
    QCOMPARE(flow.reflectionMode(), 0);
    QCOMPARE(flow.slideCount(), 0);
    QCOMPARE(flow.centerIndex(), 0);
    QCOMPARE(flow.property("slideCount").toInt(), 0);
    // These widget attributes are set by the constructor, so painting owns every pixel without a
    // system background behind it.
    QVERIFY(flow.testAttribute(Qt::WA_StaticContents));
    QVERIFY(flow.testAttribute(Qt::WA_OpaquePaintEvent));
    QVERIFY(flow.testAttribute(Qt::WA_NoSystemBackground));
    QVERIFY(!flow.isAnimating());

    flow.setBackgroundColor(QColor(10, 20, 30, 40));
    // The alpha of 40 is dropped, so the background stays opaque.
    QCOMPARE(flow.backgroundColor(), QColor(10, 20, 30));
    flow.setSlideSize(QSize(100000, -5));
    // Each side is clamped separately: 100000 drops to MaxSlideSide and -5 rises to 0.
    QCOMPARE(flow.slideSize(), QSize(QPictureFlowModel::MaxSlideSide, 0));
}

void PictureFlowTest::setCenterIndexClamps_data()
{
    // The requested index is clamped into 0..slides − 1, and to 0 when there are no slides.
    QTest::addColumn<int>("slides");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("centre");
    QTest::newRow("beyond the last") << 3 << 5 << 2;
    QTest::newRow("no slides") << 0 << 5 << 0;
    QTest::newRow("negative") << 3 << -4 << 0;
    QTest::newRow("inside") << 3 << 1 << 1;
}

void PictureFlowTest::setCenterIndexClamps()
{
    QFETCH(int, slides);
    QFETCH(int, requested);
    QPictureFlow flow;
    for (int i = 0; i < slides; ++i)
        flow.addSlide(solidImage(QSize(10, 10), Qt::red));
    // setCenterIndex jumps straight to the slide, so nothing is left animating.
    flow.setCenterIndex(requested);
    QTEST(flow.centerIndex(), "centre");
    QVERIFY(!flow.isAnimating());
}

void PictureFlowTest::slidesEditing()
{
    QPictureFlow flow;
    flow.addSlide(solidImage(QSize(4, 4), Qt::red));
    // A null image still counts as a slide; slide() later returns it as null.
    flow.addSlide(QImage());
    QPixmap blue(3, 3);
    blue.fill(Qt::blue);
    // A QPixmap is accepted as well and is read back as an image.
    flow.addSlide(blue);
    QCOMPARE(flow.slideCount(), 3);
    QCOMPARE(flow.slide(0).pixelColor(0, 0), QColor(Qt::red));
    QVERIFY(flow.slide(1).isNull());
    QCOMPARE(flow.slide(2).pixelColor(0, 0), QColor(Qt::blue));
    // Indexes outside 0..count − 1 return a null image instead of failing.
    QVERIFY(flow.slide(3).isNull());
    QVERIFY(flow.slide(-1).isNull());

    flow.setSlide(1, solidImage(QSize(2, 2), Qt::green));
    QCOMPARE(flow.slide(1).pixelColor(0, 0), QColor(Qt::green));
    flow.setSlide(0, QImage());
    QVERIFY(flow.slide(0).isNull());
    // setSlide outside the range is ignored and never appends a slide.
    flow.setSlide(7, solidImage(QSize(2, 2), Qt::green));
    QCOMPARE(flow.slideCount(), 3);

    flow.removeSlide(0);
    QCOMPARE(flow.slideCount(), 2);
    // Removing slide 0 shifts the green slide from index 1 to index 0.
    QCOMPARE(flow.slide(0).pixelColor(0, 0), QColor(Qt::green));
    // removeSlide outside the range leaves the count unchanged.
    flow.removeSlide(5);
    QCOMPARE(flow.slideCount(), 2);
    flow.clear();
    QCOMPARE(flow.slideCount(), 0);
}

void PictureFlowTest::noMoveAtEnds()
{
    QPictureFlow flow;
    for (int i = 0; i < 4; ++i)
        flow.addSlide(solidImage(QSize(10, 10), Qt::red));
    // At index 0 there is nothing before, so showPrevious starts no animation.
    flow.showPrevious();
    QVERIFY(!flow.isAnimating());
    flow.setCenterIndex(3);
    flow.showNext();
    QVERIFY(!flow.isAnimating());
    // showSlide to the current slide, or to one beyond the last, leaves the view still.
    flow.showSlide(3);
    flow.showSlide(99);
    QVERIFY(!flow.isAnimating());
    QCOMPARE(flow.centerIndex(), 3);

    // On an empty widget no navigation call may start an animation.
    QPictureFlow empty;
    empty.showNext();
    empty.showPrevious();
    empty.showSlide(2);
    QVERIFY(!empty.isAnimating());
}

void PictureFlowTest::keysAndMouse()
{
    QPictureFlow flow;
    flow.resize(400, 300);
    for (int i = 0; i < 5; ++i)
        flow.addSlide(solidImage(QSize(10, 10), Qt::red));
    flow.setCenterIndex(2);
    // From centre 2 the moves are Right to 3, left click to 2, right click to 3 and
    // Ctrl+Shift+Left to 2. Each emits centerIndexChanged once, giving the 4 checked at the end.
    QSignalSpy centres(&flow, &QPictureFlow::centerIndexChanged);

    // Up is not a navigation key, so the view stays still.
    QTest::keyClick(&flow, Qt::Key_Up);
    QVERIFY(!flow.isAnimating());
    QTest::keyClick(&flow, Qt::Key_Right);
    QVERIFY(flow.isAnimating());
    // The generous timeout lets a slow machine finish the animation.
    QTRY_VERIFY_WITH_TIMEOUT(!flow.isAnimating(), 20000);
    QCOMPARE(flow.centerIndex(), 3);

    // A click at x = 100 is left of the 400-pixel widget's middle and steps back one slide. The
    // click at x = 300 steps forward.
    QTest::mouseClick(&flow, Qt::LeftButton, Qt::NoModifier, QPoint(100, 150));
    QTRY_VERIFY_WITH_TIMEOUT(!flow.isAnimating(), 20000);
    QCOMPARE(flow.centerIndex(), 2);
    QTest::mouseClick(&flow, Qt::LeftButton, Qt::NoModifier, QPoint(300, 150));
    QTRY_VERIFY_WITH_TIMEOUT(!flow.isAnimating(), 20000);
    QCOMPARE(flow.centerIndex(), 3);
    // Control with another modifier is a plain step.
    QTest::keyClick(&flow, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!flow.isAnimating(), 20000);
    QCOMPARE(flow.centerIndex(), 2);
    QCOMPARE(centres.size(), 4);
}

void PictureFlowTest::controlRightAnimatesTenAhead()
{
    QPictureFlow flow;
    flow.resize(300, 200);
    for (int i = 0; i < 30; ++i)
        flow.addSlide(solidImage(QSize(10, 10), QColor::fromHsv(i * 12, 200, 200)));
    flow.setCenterIndex(3);
    QSignalSpy centres(&flow, &QPictureFlow::centerIndexChanged);
    QTest::keyClick(&flow, Qt::Key_Right, Qt::ControlModifier);
    QVERIFY(flow.isAnimating());
    QTRY_VERIFY_WITH_TIMEOUT(!flow.isAnimating(), 30000);
    // Ctrl+Right moves ten slides at once: 3 + 10 = 13, reached in a single animation.
    QCOMPARE(flow.centerIndex(), 13);
    QVERIFY(!centres.isEmpty());
    // The last reported centre is the target, even if intermediate centres were reported on the
    // way.
    QCOMPARE(centres.last().first().toInt(), 13);

    QTest::keyClick(&flow, Qt::Key_Left, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!flow.isAnimating(), 30000);
    QCOMPARE(flow.centerIndex(), 3);
    // Ten back from 3 stops at the first slide.
    QTest::keyClick(&flow, Qt::Key_Left, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!flow.isAnimating(), 30000);
    QCOMPARE(flow.centerIndex(), 0);
}

// Driven tick by tick: the centre moves one slide at a time and every change is reported.
void PictureFlowTest::animationReportsEachCentre()
{
    QPictureFlowModel model;
    for (int i = 0; i < 10; ++i)
        model.slideImages.append(new QImage(solidImage(QSize(4, 4), Qt::red)));
    model.centerIndex = 2;
    model.resetSlidePositions();
    QPictureFlowAnimation animation(&model);
    // stop(2) puts the animation at rest on the model's current centre before start(6) sets it
    // moving. A step of 1 is the forward direction.
    animation.stop(2);
    animation.start(6);
    QCOMPARE(animation.step, 1);
    QVector<int> centres;
    int ticks = 0;
    // The tick cap ends the loop even if the animation never stops.
    while (animation.isRunning() && ticks < 10000) {
        const int before = model.centerIndex;
        animation.advanceAnimation();
        if (model.centerIndex != before)
            centres << model.centerIndex;
        ++ticks;
        if (animation.isRunning()) {
            // While moving forward, the centre slide drifts left of its rest place and the
            // outermost left slide never exceeds half strength.
            QVERIFY(model.centerSlide.cx <= 0);
            QVERIFY(model.leftSlides.last().blend == 0 || model.leftSlides.last().blend <= 128);
        }
    }
    QVERIFY(!animation.isRunning());
    QCOMPARE(centres, (QVector<int>{3, 4, 5, 6}));
    QCOMPARE(animation.step, 0);
    // frame holds the position in 16.16 fixed point, so resting on slide 6 reads 6 << 16 = 393216.
    QCOMPARE(animation.frame, qint64(6) << 16);
    // Reaching the target resets the placements.
    QCOMPARE(model.centerSlide.cx, 0);
    QCOMPARE(model.centerSlide.angle, 0);
    QCOMPARE(model.leftSlides[0].slideIndex, 5);
    // These values match what resetSlidePositions produces with centre 6, whose nearest left
    // neighbour is 5.
    QCOMPARE(model.rightSlides[0].cx, model.offsetX);
}

void PictureFlowTest::animationTurnsBack()
{
    QPictureFlowModel model;
    for (int i = 0; i < 10; ++i)
        model.slideImages.append(nullptr);
    model.centerIndex = 5;
    model.resetSlidePositions();
    QPictureFlowAnimation animation(&model);
    animation.stop(5);
    animation.start(8);
    for (int i = 0; i < 5; ++i)
        animation.advanceAnimation();
    // A new target on the other side turns the running animation around.
    animation.target = 2;
    int ticks = 0;
    // The post-increment caps the loop at 10000 ticks, so a run that never settles still ends.
    while (animation.isRunning() && ticks++ < 10000)
        animation.advanceAnimation();
    QCOMPARE(model.centerIndex, 2);
}

void PictureFlowTest::surfaceLayout_data()
{
    // Mode 0 draws no reflection and mode 1 draws a plain mirrored one.
    QTest::addColumn<int>("mode");
    QTest::newRow("no reflection") << 0;
    QTest::newRow("reflection") << 1;
}

void PictureFlowTest::surfaceLayout()
{
    QFETCH(int, mode);
    const QRgb background = qRgb(10, 20, 30);
    // A slide whose pixel (x, y) can be told apart everywhere.
    QImage slide(150, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 150; ++x)
            slide.setPixel(x, y, qRgb(x, y, 200));
    const QImage surface = QPictureFlowSoftwareRenderer::prepareSlideSurface(slide, 150, 200, background, mode);
    // Width 400 is twice the slide height of 200, and height 150 is the slide width, because rows
    // of the surface are slide columns.
    QCOMPARE(surface.size(), QSize(400, 150));
    for (int x : {0, 77, 149}) {
        for (int column : {0, 65})
            QVERIFY(sameRgb(surface.pixel(column, x), background));
        // Column 66 holds slide row 0, column 265 holds row 199 and column 166 holds row 100:
        // slide row y is at column 66 + y.
        QVERIFY(sameRgb(surface.pixel(66, x), slide.pixel(x, 0)));
        QVERIFY(sameRgb(surface.pixel(265, x), slide.pixel(x, 199)));
        QVERIFY(sameRgb(surface.pixel(166, x), slide.pixel(x, 100)));
        if (mode == 0) {
            QVERIFY(sameRgb(surface.pixel(266, x), background));
            QVERIFY(sameRgb(surface.pixel(399, x), background));
        } else {
            // The mirror starts at half strength and fades out.
            QVERIFY(sameRgb(surface.pixel(266, x), blendRgb(slide.pixel(x, 199), background, 128)));
            // Column 300 is 34 columns into the 134-column reflection and mirrors row 199 − 34 =
            // 165. The weight falls linearly from 128: (128·134 − 128·34)/134 = 12800/134 = 95
            // after truncation.
            QVERIFY(sameRgb(surface.pixel(300, x), blendRgb(slide.pixel(x, 165), background, (128 * 134 - 128 * 34) / 134)));
            // The last column, 133 columns in, mirrors row 66, and its weight (128·134 −
            // 128·133)/134 truncates to 0, leaving pure background.
            QVERIFY(sameRgb(surface.pixel(399, x), blendRgb(slide.pixel(x, 66), background, 0)));
        }
    }
}

void PictureFlowTest::blurredReflectionKeepsSlideSharp()
{
    QImage slide(150, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 150; ++x)
            slide.setPixel(x, y, ((x / 5 + y / 5) % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QImage sharp = QPictureFlowSoftwareRenderer::prepareSlideSurface(slide, 150, 200, 0, 1);
    const QImage blurred = QPictureFlowSoftwareRenderer::prepareSlideSurface(slide, 150, 200, 0, 2);
    QCOMPARE(blurred.size(), sharp.size());
    // The slide itself is the same; the reflection is smoothed.
    QCOMPARE(blurred.copy(0, 0, 266, 150), sharp.copy(0, 0, 266, 150));
    QVERIFY(blurred.copy(266, 0, 134, 150) != sharp.copy(266, 0, 134, 150));
    int sharpSteps = 0, blurredSteps = 0;
    // The total red change along row 40 across reflection columns 267..329 measures edge
    // sharpness, and a blur lowers it.
    for (int c = 267; c < 330; ++c) {
        sharpSteps += qAbs(qRed(sharp.pixel(c, 40)) - qRed(sharp.pixel(c - 1, 40)));
        blurredSteps += qAbs(qRed(blurred.pixel(c, 40)) - qRed(blurred.pixel(c - 1, 40)));
    }
    // The message prints both totals when the check fails.
    QVERIFY2(blurredSteps < sharpSteps, qPrintable(QStringLiteral("%1 %2").arg(blurredSteps).arg(sharpSteps)));
}

void PictureFlowTest::emptySlideIsBlankSurface()
{
    // Slide 0 is empty and slide 1 is a real image, so the model holds exactly 2 slides.
    ModelFixture f({QImage(), solidImage(QSize(20, 20), Qt::red)});
    const QImage *blank = f.renderer.slideSurface(0);
    QVERIFY(blank);
    QCOMPARE(blank->size(), QSize(400, 150));
    const int hofs = 200 / 3;
    // Slide pixel (x, y) is surface pixel (hofs + y, x): the grey outline ...
    QCOMPARE(QColor(blank->pixel(hofs + 100, 2)), QColor(64, 64, 64));
    QCOMPARE(QColor(blank->pixel(hofs + 2, 75)), QColor(64, 64, 64));
    // ... around a gradient from black at the upper left to white at the lower right.
    QVERIFY(qGray(blank->pixel(hofs + 10, 10)) < 30);
    QVERIFY(qGray(blank->pixel(hofs + 190, 140)) > 225);
    // The same blank serves every empty slide.
    QCOMPARE(f.renderer.slideSurface(0), blank);
    // Index 2 is past the two slides and -1 is below them; both give nullptr.
    QVERIFY(!f.renderer.slideSurface(2));
    QVERIFY(!f.renderer.slideSurface(-1));
}

void PictureFlowTest::surfaceCacheFollowsImages()
{
    ModelFixture f({solidImage(QSize(30, 40), Qt::red)});
    const QImage *first = f.renderer.slideSurface(0);
    QVERIFY(first);
    // A repeat lookup hits the cache, which is why the count below is 1 after two calls.
    QCOMPARE(f.renderer.slideSurface(0), first);
    // Column 100 lies inside the slide band 66..265, so it reads the slide's colour rather than
    // the margin.
    QCOMPARE(QColor(first->pixel(100, 75)), QColor(Qt::red));
    QCOMPARE(f.renderer.cachedSurfaceCount(), 1);

    // A new picture, even one that lands at the freed address, gets a new surface.
    for (QColor color : {QColor(Qt::blue), QColor(Qt::green), QColor(Qt::yellow)}) {
        // Deleting and reallocating at once makes it likely that the new image reuses the old
        // address.
        delete f.model.slideImages[0];
        f.model.slideImages[0] = new QImage(solidImage(QSize(30, 40), color));
        QCOMPARE(QColor(f.renderer.slideSurface(0)->pixel(100, 75)), color);
    }
    // Changing the picture in place changes its cache key too.
    f.model.slideImages[0]->fill(Qt::magenta);
    // The in-place fill keeps the same QImage object, yet the next lookup must still rebuild the
    // surface.
    QCOMPARE(QColor(f.renderer.slideSurface(0)->pixel(100, 75)), QColor(Qt::magenta));
}

void PictureFlowTest::slideSizeChangeRemakesSurfaces()
{
    QPictureFlow flow;
    flow.resize(400, 300);
    flow.addSlide(solidImage(QSize(30, 40), Qt::red));
    flow.addSlide(QImage());
    flow.setCenterIndex(1);
    // The first render builds surfaces at the default 150×200 size, so the second render must
    // replace them.
    renderWidget(flow);
    flow.setSlideSize(QSize(60, 80));
    const QImage small = renderWidget(flow);
    // The centre slide, now blank and 60 pixels wide, covers that much of the middle row.
    const int y = 150;
    QVERIFY(!sameRgb(small.pixel(200, y), qRgb(0, 0, 0)));
    int left = 200, right = 200;
    while (left > 0 && !sameRgb(small.pixel(left - 1, y), qRgb(0, 0, 0)))
        --left;
    while (right < small.width() - 1 && !sameRgb(small.pixel(right + 1, y), qRgb(0, 0, 0)))
        ++right;
    // The run must be exactly as wide as the new slide: 60 pixels.
    QCOMPARE(right - left + 1, 60);
}

void PictureFlowTest::renderedFrame_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("plain") << 0;
    QTest::newRow("reflection") << 1;
    QTest::newRow("blurred reflection") << 2;
}

void PictureFlowTest::renderedFrame()
{
    QFETCH(int, mode);
    QPictureFlow flow;
    flow.resize(600, 400);
    flow.setBackgroundColor(QColor(20, 20, 20));
    flow.setReflectionMode(mode);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    for (const QColor &c : colours)
        flow.addSlide(solidImage(QSize(150, 200), c));
    flow.addSlide(QImage());
    flow.setCenterIndex(2);
    const QImage frame = renderWidget(flow);
    // Setting this environment variable saves each frame as a PNG for inspection. The check only
    // asks that the variable be non-empty.
    if (!qEnvironmentVariableIsEmpty("LUMORA_SAVE_GRABS"))
        frame.save(QStringLiteral("/tmp/pictureflow-%1.png").arg(mode));
    QCOMPARE(frame.size(), QSize(600, 400));
    // The centre slide faces the viewer in the middle; its neighbours show at the sides.
    QCOMPARE(QColor(frame.pixel(300, 150)), QColor(Qt::blue));
    QCOMPARE(QColor(frame.pixel(5, 5)), QColor(20, 20, 20));
    bool leftNeighbour = false, rightNeighbour = false;
    // Only a green pixel is needed somewhere in x < 220, and a yellow one in x ≥ 380, so the exact
    // tilt geometry is not pinned.
    for (int x = 0; x < 220; ++x)
        leftNeighbour |= QColor(frame.pixel(x, 200)) == QColor(Qt::green);
    for (int x = 380; x < 600; ++x)
        rightNeighbour |= QColor(frame.pixel(x, 200)) == QColor(Qt::yellow);
    QVERIFY(leftNeighbour);
    QVERIFY(rightNeighbour);
    // Below the centre slide: its reflection, or the background.
    const QColor below(frame.pixel(300, 330));
    if (mode == 0) {
        QCOMPARE(below, QColor(20, 20, 20));
    } else {
        // Both reflection modes must show a dimmed blue under the centre: blue above 60, red below
        // 40.
        QVERIFY2(below.blue() > 60 && below.red() < 40, qPrintable(below.name()));
    }
}

void PictureFlowTest::oddSizesDrawSafely_data()
{
    QTest::addColumn<QSize>("widgetSize");
    QTest::addColumn<QSize>("slideSize");
    QTest::addColumn<int>("mode");
    // The rows mix extreme widget sizes, zero and one-pixel slides, and slides larger than the
    // view, across both reflection modes.
    QTest::newRow("tall and thin") << QSize(40, 700) << QSize(150, 200) << 1;
    QTest::newRow("flat") << QSize(700, 3) << QSize(150, 200) << 1;
    QTest::newRow("one pixel") << QSize(1, 1) << QSize(150, 200) << 2;
    QTest::newRow("zero slide") << QSize(300, 200) << QSize(0, 0) << 1;
    QTest::newRow("one-pixel slide") << QSize(300, 200) << QSize(1, 1) << 2;
    QTest::newRow("slides taller than the view") << QSize(300, 100) << QSize(100, 900) << 1;
    QTest::newRow("wide slides") << QSize(500, 300) << QSize(900, 50) << 2;
}

// Every read of the surfaces stays inside them, whatever the sizes (checked under ASan).
void PictureFlowTest::oddSizesDrawSafely()
{
    QFETCH(QSize, widgetSize);
    QFETCH(QSize, slideSize);
    QFETCH(int, mode);
    QPictureFlow flow;
    flow.resize(widgetSize);
    flow.setSlideSize(slideSize);
    flow.setReflectionMode(mode);
    for (int i = 0; i < 8; ++i)
        flow.addSlide(i % 3 ? solidImage(QSize(50 + i, 70), Qt::white) : QImage());
    // The centre starts on an empty slide.
    flow.setCenterIndex(3);
    const QImage frame = renderWidget(flow);
    QCOMPARE(frame.size(), widgetSize);
    flow.showNext();
    // Rendering every 40 ms while the animation runs also draws the placements between slides, for
    // up to 20 frames.
    for (int i = 0; i < 20 && flow.isAnimating(); ++i) {
        QTest::qWait(40);
        renderWidget(flow);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!flow.isAnimating(), 20000);
    // Whatever the sizes, showNext still ends one slide further on.
    QCOMPARE(flow.centerIndex(), 4);
}

LUMORA_TEST(PictureFlowTest)
#include "tst_pictureflow.moc"
