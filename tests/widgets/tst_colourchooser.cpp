/*
 * Drives the colour chooser widget and its parts (RGB spin boxes, hue slider, saturation/value
 * square and preview) through setters, synthetic mouse events and signals, and checks that every
 * part stays in step. Each test builds a fresh widget and reaches its parts by object name through
 * the child helper; findChild returns null for a name that no longer matches. Signal spies are
 * attached after the setup steps, so only the change under test is counted. The painting tests
 * grab a widget into an image and read pixels at fixed positions.
 */
#include "support/testregistry.h"

#include "widgets/qcolorpreview.h"
#include "widgets/qcolorsquare.h"
#include "widgets/qcolorwidget.h"
#include "widgets/qgradientslider.h"

#include <QLabel>
#include <climits>
#include <QSignalSpy>
#include <QSpinBox>

namespace {

template<typename T>
T *child(QObject *parent, const char *name)
{
    // findChild searches all descendants, not just direct children, and returns the first match of
    // that type and name, or null.
    return parent->findChild<T *>(QLatin1String(name));
}

QColor lastColour(const QSignalSpy &spy)
{
    // An empty spy gives an invalid QColor instead of indexing past the end; otherwise it gives
    // the first argument of the latest emission, the new colour.
    return spy.isEmpty() ? QColor() : spy.last().at(0).value<QColor>();
}

} // namespace

// The colour chooser and its three parts.
class ColourChooserTest : public QObject
{
    Q_OBJECT

private slots:
    void startsBlack();
    void labelText();
    void spinBoxesMoveSquareNotHue();
    void hueSliderRecolours();
    void hueSliderKeepsSaturationAndValue_data();
    void hueSliderKeepsSaturationAndValue();
    void squarePicksWithPointer();
    void squareDragClampsMarker();
    void setColorEmitsNothing();
    void gradientSliderColours();
    void gradientSliderPaintsAnyRange_data();
    void gradientSliderPaintsAnyRange();
    void gradientSliderHandleFollowsValue_data();
    void gradientSliderHandleFollowsValue();
    void previewDefaults();
};

void ColourChooserTest::startsBlack()
{
    QColorWidget chooser;
    QCOMPARE(chooser.objectName(), QStringLiteral("QColorWidget"));
    QCOMPARE(chooser.maximumSize(), QSize(330, 128));
    // Default state: black, every spin box at 0 with a maximum of 255, and the hue slider vertical
    // over 0..359 at 0.
    QCOMPARE(chooser.color().rgb(), qRgb(0, 0, 0));
    for (const char *name : {"rSpinBox", "gSpinBox", "bSpinBox"}) {
        auto *spin = child<QSpinBox>(&chooser, name);
        QVERIFY(spin);
        QCOMPARE(spin->value(), 0);
        QCOMPARE(spin->maximum(), 255);
    }
    auto *hue = child<QGradientSlider>(&chooser, "hueSlider");
    QCOMPARE(hue->orientation(), Qt::Vertical);
    QCOMPARE(hue->minimum(), 0);
    QCOMPARE(hue->maximum(), 359);
    QCOMPARE(hue->value(), 0);
    // Seven stops spread evenly over the hue sit 1/6 apart, so stop 2 is at 120 degrees (green)
    // and both ends are red, wrapping round.
    QCOMPARE(hue->colors().size(), 7);
    QCOMPARE(hue->firstColor().rgb(), qRgb(255, 0, 0));
    QCOMPARE(hue->colors().at(2).rgb(), qRgb(0, 255, 0));
    QCOMPARE(hue->lastColor().rgb(), qRgb(255, 0, 0));
    QCOMPARE(child<QColorPreview>(&chooser, "colorPreviewWidget")->color().rgb(), qRgb(0, 0, 0));
    QCOMPARE(child<QColorSquare>(&chooser, "colorSquareWidget")->checkedColor(), 'H');
}

void ColourChooserTest::labelText()
{
    QColorWidget chooser;
    // show() is needed because isVisible is true only for a widget whose window is shown;
    // isHidden, checked after clearing, reports only an explicit hide.
    chooser.show();
    auto *caption = child<QLabel>(&chooser, "colorDescLabel");
    QCOMPARE(caption->text(), QStringLiteral("Color:"));
    QVERIFY(caption->isVisible());
    // An empty text hides the caption instead of showing an empty label; the next non-empty text
    // shows it again.
    chooser.setLabelText(QString());
    QVERIFY(caption->isHidden());
    chooser.setLabelText(QStringLiteral("Edge"));
    QVERIFY(caption->isVisible());
    QCOMPARE(caption->text(), QStringLiteral("Edge"));
}

void ColourChooserTest::spinBoxesMoveSquareNotHue()
{
    QColorWidget chooser;
    auto *hue = child<QGradientSlider>(&chooser, "hueSlider");
    // The hue moves before the spy is attached, so its emission is not counted; the test is that
    // later RGB edits leave the slider at 200.
    hue->setValue(200);
    QSignalSpy spy(&chooser, &QColorWidget::colorChanged);

    child<QSpinBox>(&chooser, "rSpinBox")->setValue(128);
    child<QSpinBox>(&chooser, "gSpinBox")->setValue(128);
    child<QSpinBox>(&chooser, "bSpinBox")->setValue(128);

    // One colorChanged per spin box: each setValue emits, not only the last.
    QCOMPARE(spy.count(), 3);
    QCOMPARE(lastColour(spy).rgb(), qRgb(128, 128, 128));
    QCOMPARE(lastColour(spy).alpha(), 255);
    auto *square = child<QColorSquare>(&chooser, "colorSquareWidget");
    QCOMPARE(square->color().rgb(), qRgb(128, 128, 128));
    // The square's hue follows the grey to 0.0 while the slider keeps the user's 200, so the two
    // views can disagree.
    QCOMPARE(square->hue(), 0.0);
    QCOMPARE(hue->value(), 200);
    QCOMPARE(child<QColorPreview>(&chooser, "colorPreviewWidget")->color().rgb(),
             qRgb(128, 128, 128));
}

void ColourChooserTest::hueSliderRecolours()
{
    QColorWidget chooser;
    // Pure red has full saturation and value, so turning the hue to 120 must give pure green
    // (0,255,0) in every part: signal, square, spin boxes and preview.
    child<QSpinBox>(&chooser, "rSpinBox")->setValue(255);
    QSignalSpy spy(&chooser, &QColorWidget::colorChanged);
    child<QGradientSlider>(&chooser, "hueSlider")->setValue(120);

    // Exactly one emission for the slider move; the spin-box updates it causes add none.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(lastColour(spy).rgb(), qRgb(0, 255, 0));
    QCOMPARE(child<QColorSquare>(&chooser, "colorSquareWidget")->color().rgb(), qRgb(0, 255, 0));
    QCOMPARE(child<QSpinBox>(&chooser, "rSpinBox")->value(), 0);
    QCOMPARE(child<QSpinBox>(&chooser, "gSpinBox")->value(), 255);
    QCOMPARE(child<QSpinBox>(&chooser, "bSpinBox")->value(), 0);
    QCOMPARE(child<QColorPreview>(&chooser, "colorPreviewWidget")->color().rgb(), qRgb(0, 255, 0));
}

void ColourChooserTest::hueSliderKeepsSaturationAndValue_data()
{
    QTest::addColumn<QColor>("start");
    QTest::addColumn<int>("hue");
    // Saturation and value differ in each, so that swapping them shows.
    QTest::newRow("muted red to green") << QColor(120, 60, 60) << 120;
    // Value is the largest channel: 200 here, so the blue result keeps 200 in its blue channel.
    QTest::newRow("pale orange to blue") << QColor(200, 150, 100) << 240;
    QTest::newRow("dark saturated red to cyan") << QColor(60, 6, 6) << 180;
}

// Moving the hue keeps how saturated and how light the colour is.
void ColourChooserTest::hueSliderKeepsSaturationAndValue()
{
    QFETCH(QColor, start);
    QFETCH(int, hue);

    QColorWidget chooser;
    chooser.setColor(start);
    QSignalSpy spy(&chooser, &QColorWidget::colorChanged);
    child<QGradientSlider>(&chooser, "hueSlider")->setValue(hue);

    // Worked example: muted red (120,60,60) has value 120, so at hue 120 the result is green at
    // 120 with equal red and blue below it.
    const QColor expected = QColor::fromHsv(hue, start.hsvSaturation(), start.value());
    // Guards the data: if saturation equalled value, a widget that swapped them would still pass.
    QVERIFY(start.hsvSaturation() != start.value());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(lastColour(spy).rgb(), expected.rgb());
    QCOMPARE(child<QSpinBox>(&chooser, "rSpinBox")->value(), expected.red());
    QCOMPARE(child<QSpinBox>(&chooser, "gSpinBox")->value(), expected.green());
    QCOMPARE(child<QSpinBox>(&chooser, "bSpinBox")->value(), expected.blue());
}

void ColourChooserTest::squarePicksWithPointer()
{
    QColorWidget chooser;
    chooser.show();
    auto *square = child<QColorSquare>(&chooser, "colorSquareWidget");
    // The square must have a real size after show(), or the press and release positions would
    // collapse onto one pixel.
    QVERIFY(square->width() > 10 && square->height() > 10);
    // Hue 240 is blue, so the corner picks below are black and pure blue.
    child<QGradientSlider>(&chooser, "hueSlider")->setValue(240);
    QSignalSpy spy(&chooser, &QColorWidget::colorChanged);

    // A press alone picks nothing.
    QTest::mousePress(square, Qt::LeftButton, {}, QPoint(square->width() / 2, square->height() / 2));
    // Picking happens on release, not on press.
    QCOMPARE(spy.count(), 0);
    // (QTest takes a null point for the centre, so the top-left pixel goes by hand.)
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(square, &release);
    QCOMPARE(spy.count(), 1);
    // The top-left pixel gives black: the square's top row is value zero whatever the saturation.
    QCOMPARE(lastColour(spy).rgb(), qRgb(0, 0, 0));

    // Released below and to the right of the square: the pure colour of the hue.
    QTest::mousePress(square, Qt::LeftButton, {}, QPoint(1, 1));
    // A release far past the bottom-right corner clamps to full saturation and value; with hue 240
    // that is (0,0,255), and the marker reads (1,1).
    QTest::mouseRelease(square, Qt::LeftButton, {},
                        QPoint(square->width() + 40, square->height() + 40));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(lastColour(spy).rgb(), qRgb(0, 0, 255));
    QCOMPARE(square->marker(), QPointF(1, 1));
    QCOMPARE(child<QSpinBox>(&chooser, "bSpinBox")->value(), 255);
    QCOMPARE(child<QColorPreview>(&chooser, "colorPreviewWidget")->color().rgb(), qRgb(0, 0, 255));
    // The hue slider stays where the user put it.
    QCOMPARE(child<QGradientSlider>(&chooser, "hueSlider")->value(), 240);
}

void ColourChooserTest::squareDragClampsMarker()
{
    // A bare square of 100x80, so marker fractions are x/100 and y/80.
    QColorSquare square;
    square.resize(100, 80);
    square.show();
    QSignalSpy selected(&square, &QColorSquare::colorSelected);
    QSignalSpy changed(&square, &QColorSquare::colorChanged);

    // A move with the left button held counts as a pick and emits both signals once; a point past
    // the left and bottom edges clamps the marker to (0,1).
    QMouseEvent move(QEvent::MouseMove, QPointF(-30, 200), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&square, &move);
    QCOMPARE(square.marker(), QPointF(0, 1));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(changed.count(), 1);

    QMouseEvent inside(QEvent::MouseMove, QPointF(75, 20), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&square, &inside);
    // (75,20) maps to 75/100 and 20/80, reported as saturation 0.75 and value 0.25.
    QCOMPARE(square.marker(), QPointF(0.75, 0.25));
    QCOMPARE(square.saturation(), 0.75);
    QCOMPARE(square.value(), 0.25);

    // Moving without a button picks nothing.
    QMouseEvent hover(QEvent::MouseMove, QPointF(10, 10), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(&square, &hover);
    // The count stays at 2, from the two held-button moves; the hover adds none.
    QCOMPARE(selected.count(), 2);
    // Painting builds the plane: black along the top row.
    const QImage shot = square.grab().toImage();
    QVERIFY(!shot.isNull());
}

void ColourChooserTest::setColorEmitsNothing()
{
    QColorWidget chooser;
    QSignalSpy spy(&chooser, &QColorWidget::colorChanged);
    // setColor updates every part without emitting colorChanged, so colours set by the program are
    // not reported as the user's choice.
    chooser.setColor(QColor(10, 200, 30));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(chooser.color().rgb(), qRgb(10, 200, 30));
    QCOMPARE(child<QSpinBox>(&chooser, "rSpinBox")->value(), 10);
    QCOMPARE(child<QSpinBox>(&chooser, "gSpinBox")->value(), 200);
    // The slider takes Qt's HSV hue of the set colour.
    QCOMPARE(child<QGradientSlider>(&chooser, "hueSlider")->value(), QColor(10, 200, 30).hsvHue());

    // A gray has no hue: the slider goes to its minimum.
    chooser.setColor(QColor(90, 90, 90));
    // QColor reports hue -1 for a grey; the slider shows 0 instead.
    QCOMPARE(child<QGradientSlider>(&chooser, "hueSlider")->value(), 0);
    QCOMPARE(spy.count(), 0);
    // The user's next change is reported again.
    child<QSpinBox>(&chooser, "bSpinBox")->setValue(91);
    // Signals are quiet only during setColor, not left blocked afterwards.
    QCOMPARE(spy.count(), 1);
}

void ColourChooserTest::gradientSliderColours()
{
    QGradientSlider slider;
    QCOMPARE(slider.orientation(), Qt::Horizontal);
    QCOMPARE(slider.colors(), QVector<QColor>({Qt::black, Qt::white}));
    QCOMPARE(slider.background(), QBrush(Qt::darkGray, Qt::DiagCrossPattern));

    slider.setColors({});
    // With an empty list, firstColor and lastColor give invalid colours.
    QVERIFY(!slider.firstColor().isValid());
    QVERIFY(!slider.lastColor().isValid());
    // On an empty list setFirstColor adds one entry; setLastColor then appends rather than
    // replacing it, giving red then blue.
    slider.setFirstColor(Qt::red);
    QCOMPARE(slider.colors().size(), 1);
    slider.setLastColor(Qt::blue);
    QCOMPARE(slider.colors(), QVector<QColor>({Qt::red, Qt::blue}));

    slider.setColors({Qt::red, Qt::green, Qt::blue});
    // Stops are spread evenly, so three colours sit at 0, 0.5 and 1.
    const QGradientStops stops = slider.gradient().stops();
    QCOMPARE(stops.size(), 3);
    QCOMPARE(stops.at(1).first, 0.5);
    QCOMPARE(stops.at(2).second, QColor(Qt::blue));
    // StretchToDeviceMode makes the gradient's points fractions of the painted area; a vertical
    // slider runs from the bottom (0,1) to the top (0,0), so its first colour is at the bottom.
    QCOMPARE(slider.gradient().coordinateMode(), QGradient::StretchToDeviceMode);
    QCOMPARE(slider.gradient().finalStop(), QPointF(1, 0));
    slider.setOrientation(Qt::Vertical);
    QCOMPARE(slider.gradient().start(), QPointF(0, 1));
    QCOMPARE(slider.gradient().finalStop(), QPointF(0, 0));

    QLinearGradient g;
    g.setColorAt(0.2, Qt::yellow);
    g.setColorAt(0.9, Qt::cyan);
    slider.setGradient(g);
    // colors() reports only the stop colours, in order, not their positions 0.2 and 0.9.
    QCOMPARE(slider.colors(), QVector<QColor>({Qt::yellow, Qt::cyan}));
}

void ColourChooserTest::gradientSliderPaintsAnyRange_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("colours");
    // Rows mix empty ranges, where minimum equals maximum, with lists of zero, one, two and seven
    // colours.
    QTest::newRow("vertical hue") << int(Qt::Vertical) << 0 << 359 << 7;
    QTest::newRow("vertical empty range") << int(Qt::Vertical) << 5 << 5 << 2;
    QTest::newRow("horizontal empty range") << int(Qt::Horizontal) << 0 << 0 << 1;
    QTest::newRow("horizontal no colours") << int(Qt::Horizontal) << 0 << 10 << 0;
}

void ColourChooserTest::gradientSliderPaintsAnyRange()
{
    QFETCH(int, orientation);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, colours);
    QGradientSlider slider;
    slider.setOrientation(Qt::Orientation(orientation));
    // 100 pixels along the slider and 24 across, in either orientation.
    slider.resize(orientation == Qt::Vertical ? QSize(24, 100) : QSize(100, 24));
    slider.setRange(minimum, maximum);
    slider.setValue(minimum);
    slider.setColors(QVector<QColor>(colours, Qt::red));
    // grab() paints into a pixmap without the widget being shown.
    const QImage shot = slider.grab().toImage();
    QVERIFY(!shot.isNull());
    // The handle is white: at the bottom for a vertical slider, at the left otherwise.
    if (orientation == Qt::Vertical)
        QCOMPARE(shot.pixelColor(12, 100 - 10 + 5).rgb(), qRgb(255, 255, 255));
    else
        QCOMPARE(shot.pixelColor(5, 24 - 8).rgb(), qRgb(255, 255, 255));
}

void ColourChooserTest::gradientSliderHandleFollowsValue_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("handleX"); // the handle's tip, 100 pixels wide slider
    // The handle's tip runs from 5 at the minimum to 95 at the maximum, so 180 of 0..360 lands at
    // 50.
    QTest::newRow("hue at the end") << 0 << 359 << 359 << 95;
    QTest::newRow("hue in the middle") << 0 << 360 << 180 << 50;
    // INT_MAX minus INT_MIN does not fit in an int, so these rows check the handle over the widest
    // range: INT_MIN at 5, 0 at about half way (50), INT_MAX at 95.
    QTest::newRow("whole int range, at the end") << INT_MIN << INT_MAX << INT_MAX << 95;
    QTest::newRow("whole int range, at the start") << INT_MIN << INT_MAX << INT_MIN << 5;
    QTest::newRow("whole int range, in the middle") << INT_MIN << INT_MAX << 0 << 50;
    QTest::newRow("negative range, at the end") << -10 << -2 << -2 << 95;
}

void ColourChooserTest::gradientSliderHandleFollowsValue()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(int, handleX);
    QGradientSlider slider;
    slider.resize(100, 24);
    slider.setRange(minimum, maximum);
    slider.setValue(value);
    // The value must come back exactly, even at the int limits.
    QCOMPARE(slider.value(), value);
    // Two red stops give a plain red track, so only the handle can be white on the checked row.
    slider.setColors({Qt::red, Qt::red});
    const QImage shot = slider.grab().toImage();
    QVERIFY(!shot.isNull());
    // White under the handle's tip, and nowhere else along the handle's row.
    for (int x = 0; x < 100; ++x) {
        // Row 16 of the 24-pixel height, the same row the painting test checks for a horizontal
        // handle.
        const bool white = shot.pixelColor(x, 24 - 8).rgb() == qRgb(255, 255, 255);
        // Within 1 pixel of the tip must be white and 6 or more away must not; 2 to 5 pixels away
        // are left unchecked.
        if (qAbs(x - handleX) <= 1)
            QVERIFY2(white, qPrintable(QString::number(x)));
        else if (qAbs(x - handleX) >= 6)
            QVERIFY2(!white, qPrintable(QString::number(x)));
    }
}

void ColourChooserTest::previewDefaults()
{
    QColorPreview preview;
    // Defaults: red, compared against blue, no alpha, hint 24x24.
    QCOMPARE(preview.color(), QColor(Qt::red));
    QCOMPARE(preview.sizeHint(), QSize(24, 24));
    QCOMPARE(preview.alphaMode(), QColorPreview::NoAlpha);
    QCOMPARE(preview.comparisonColor(), QColor(Qt::blue));
    preview.setColor(Qt::green);
    QCOMPARE(preview.color(), QColor(Qt::green));
    preview.resize(12, 12);
    const QImage shot = preview.grab().toImage();
    // With no alpha the centre pixel of a 12x12 grab is the set colour, opaque green.
    QCOMPARE(shot.pixelColor(6, 6).rgb(), qRgb(0, 255, 0));
}

LUMORA_TEST(ColourChooserTest)
#include "tst_colourchooser.moc"
