/*
 * Tests check how three slider widgets turn mouse input and value setters into signals.
 * VideoSlider jumps straight to the clicked or dragged position and reports each jump through
 * sliderMovedX. QDoubleSlider keeps a double value on top of an integer slider scaled by 10000,
 * truncating toward zero. QContinuesSlider holds back valueChanged until the handle is released.
 * Each test drives the widget with synthetic mouse or wheel events and counts emissions with
 * QSignalSpy, so the order of setup calls (range, size, then spy) decides which signals are
 * counted.
 */
#include "support/testregistry.h"
#include "view/qcontinuesslider.h"
#include "view/qdoubleslider.h"
#include "view/videoslider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {

// Builds a mouse event at a widget-local point, with the matching global point, so code reading
// either coordinate sees the same place.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint position, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(position), QPointF(widget->mapToGlobal(position)), button, buttons,
                      Qt::NoModifier);
    // sendEvent delivers synchronously, so the assertions right after a call already see the new
    // value and any signals.
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class SlidersTest : public QObject
{
    Q_OBJECT
private slots:
    void videoSliderJumps_data();
    void videoSliderJumps();
    void videoSliderDragIsJumpAfterJump();
    void videoSliderIgnoresOtherButtons();
    void videoSliderWithoutSize();
    void doubleSliderSetValueEmitsTruncatedThenExact();
    void doubleSliderBlockedSetValue();
    void doubleSliderRangeAndUserMoves();
    void continuesSliderReportsOnRelease();
};

// The expected values fit minimum + offset * (maximum - minimum) / length, truncated and clamped
// to the range, with the vertical axis counted from the bottom.
void SlidersTest::videoSliderJumps_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("expected");

    // 55 * 9 / 100 = 4.95, which truncates to 4.
    QTest::newRow("click inside") << int(Qt::Horizontal) << 0 << 9 << QPoint(55, 10) << 4;
    QTest::newRow("left edge") << int(Qt::Horizontal) << 0 << 9 << QPoint(0, 10) << 0;
    QTest::newRow("past the right end") << int(Qt::Horizontal) << 0 << 9 << QPoint(150, 10) << 9;
    QTest::newRow("past the left end") << int(Qt::Horizontal) << 0 << 9 << QPoint(-20, 10) << 0;
    QTest::newRow("offset range") << int(Qt::Horizontal) << 10 << 20 << QPoint(50, 10) << 15;
    // Vertically the bottom edge (y = 100) is the minimum and the top is the maximum, so y = 75
    // lies a quarter of the way up and gives 25.
    QTest::newRow("vertical bottom is minimum") << int(Qt::Vertical) << 0 << 100 << QPoint(10, 100) << 0;
    QTest::newRow("vertical top is maximum") << int(Qt::Vertical) << 0 << 100 << QPoint(10, 0) << 100;
    QTest::newRow("vertical quarter") << int(Qt::Vertical) << 0 << 100 << QPoint(10, 75) << 25;
}

void SlidersTest::videoSliderJumps()
{
    QFETCH(int, orientation);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(QPoint, position);
    QFETCH(int, expected);

    VideoSlider slider;
    slider.setOrientation(Qt::Orientation(orientation));
    slider.setRange(minimum, maximum);
    // The long side is 100 px in both orientations, so the positions in the table convert to
    // values with simple arithmetic.
    slider.resize(orientation == Qt::Horizontal ? QSize(100, 20) : QSize(20, 100));
    QSignalSpy moved(&slider, &VideoSlider::sliderMovedX);
    // A single press, with no drag or release, must be enough to move the slider and report the
    // new value.
    sendMouse(&slider, QEvent::MouseButtonPress, position, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(slider.value(), expected);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).toInt(), expected);
}

void SlidersTest::videoSliderDragIsJumpAfterJump()
{
    VideoSlider slider;
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(0, 9);
    slider.resize(100, 20);
    QSignalSpy moved(&slider, &VideoSlider::sliderMovedX);
    QSignalSpy baseMoved(&slider, &QSlider::sliderMoved);
    QSignalSpy values(&slider, &QSlider::valueChanged);

    // Traced at 100 px for 0..9: the press at 20 gives 1.8 → 1, x = 21 gives 1.89 → 1 again, x =
    // 75 gives 6.75 → 6, and x = 400 is clamped to 9.
    sendMouse(&slider, QEvent::MouseButtonPress, QPoint(20, 10), Qt::LeftButton, Qt::LeftButton);
    sendMouse(&slider, QEvent::MouseMove, QPoint(21, 10), Qt::NoButton, Qt::LeftButton); // same value
    sendMouse(&slider, QEvent::MouseMove, QPoint(75, 10), Qt::NoButton, Qt::LeftButton);
    sendMouse(&slider, QEvent::MouseMove, QPoint(400, 10), Qt::NoButton, Qt::LeftButton);
    // With no button held, a move is not a drag, so it neither jumps nor reports, and the value
    // stays 9.
    sendMouse(&slider, QEvent::MouseMove, QPoint(50, 10), Qt::NoButton, Qt::NoButton); // not held
    sendMouse(&slider, QEvent::MouseButtonRelease, QPoint(50, 10), Qt::LeftButton, Qt::NoButton);

    QList<int> reported;
    for (const auto &args : moved)
        reported << args.at(0).toInt();
    // Every jump is reported, also one that does not change the value.
    QCOMPARE(reported, QList<int>({1, 1, 6, 9}));
    // Only 1, 6 and 9 change the value; the repeated 1 is reported by sliderMovedX but raises no
    // valueChanged.
    QCOMPARE(values.count(), 3);
    // The base sliderMoved is never emitted, so listeners get jumps only through sliderMovedX.
    QCOMPARE(baseMoved.count(), 0);
    QCOMPARE(slider.value(), 9);
}

void SlidersTest::videoSliderIgnoresOtherButtons()
{
    VideoSlider slider;
    slider.setRange(0, 9);
    slider.setOrientation(Qt::Horizontal);
    slider.resize(100, 20);
    slider.setValue(3);
    QSignalSpy moved(&slider, &VideoSlider::sliderMovedX);
    // Press and drag with the right button start no jump, so the value set before stays at 3.
    sendMouse(&slider, QEvent::MouseButtonPress, QPoint(90, 10), Qt::RightButton, Qt::RightButton);
    sendMouse(&slider, QEvent::MouseMove, QPoint(95, 10), Qt::NoButton, Qt::RightButton);
    QCOMPARE(slider.value(), 3);
    QCOMPARE(moved.count(), 0);

    // The silent setter changes the value without valueChanged and still reports it.
    QSignalSpy values(&slider, &QSlider::valueChanged);
    // The value changes without valueChanged, yet sliderMovedX still reports it, and signals are
    // not left blocked afterwards.
    slider.setValueSilently(7);
    QCOMPARE(slider.value(), 7);
    QCOMPARE(values.count(), 0);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).toInt(), 7);
    QVERIFY(!slider.signalsBlocked());
}

void SlidersTest::videoSliderWithoutSize()
{
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        VideoSlider slider;
        slider.setOrientation(orientation);
        slider.setRange(0, 9);
        // The compare below confirms that the widget really ends up with no width and no height.
        slider.setMinimumSize(0, 0);
        slider.resize(0, 0);
        QCOMPARE(slider.size(), QSize(0, 0));
        QSignalSpy moved(&slider, &VideoSlider::sliderMovedX);
        sendMouse(&slider, QEvent::MouseButtonPress, QPoint(0, 0), Qt::LeftButton, Qt::LeftButton);
        sendMouse(&slider, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::LeftButton);
        // Even with no length to map onto, both the press and the drag report once, and the value
        // stays within 0..9.
        QCOMPARE(moved.count(), 2);
        QVERIFY(slider.value() >= 0 && slider.value() <= 9);
    }
}

// The integer slider holds the double times 10000, truncated.
void SlidersTest::doubleSliderSetValueEmitsTruncatedThenExact()
{
    QDoubleSlider slider;
    slider.setRange(0.0, 10.0);
    QSignalSpy values(&slider, &QDoubleSlider::valueChanged);
    slider.setValue(0.12345);
    // 0.12345 * 10000 = 1234.5, which truncates to 1234.
    QCOMPARE(slider.QSlider::value(), 1234);
    // The integer change is reported first as 0.1234, then the exact double that was asked for.
    QCOMPARE(values.count(), 2);
    QCOMPARE(values.at(0).at(0).toDouble(), 0.1234);
    QCOMPARE(values.at(1).at(0).toDouble(), 0.12345);
    // value() reads back from the integer slider, so it returns the truncated 0.1234 rather than
    // 0.12345.
    QCOMPARE(slider.value(), 0.1234);

    // No change of the integer value: only the exact value is reported.
    values.clear();
    // 0.12349 also maps to 1234, so the integer value does not change and only the exact report is
    // sent.
    slider.setValue(0.12349);
    QCOMPARE(values.count(), 1);
    QCOMPARE(values.at(0).at(0).toDouble(), 0.12349);

    // Negative values truncate toward zero.
    slider.setRange(-1.0, 1.0);
    slider.setValue(-0.56789);
    // -0.56789 * 10000 = -5678.9, which truncates toward zero to -5678, not down to -5679.
    QCOMPARE(slider.QSlider::value(), -5678);
}

void SlidersTest::doubleSliderBlockedSetValue()
{
    QDoubleSlider slider;
    slider.setRange(0.0, 10.0);
    QSignalSpy values(&slider, &QDoubleSlider::valueChanged);
    QSignalSpy intValues(&slider, &QSlider::valueChanged);
    // With true as the second argument, neither the double nor the integer signal fires, and
    // signals are unblocked afterwards.
    slider.setValue(2.5, true);
    QCOMPARE(slider.value(), 2.5);
    QCOMPARE(values.count(), 0);
    QCOMPARE(intValues.count(), 0);
    QVERIFY(!slider.signalsBlocked());

    slider.blockSignals(true);
    slider.setValue(3.0, true);
    QVERIFY(!slider.signalsBlocked());
    QCOMPARE(values.count(), 0);
}

void SlidersTest::doubleSliderRangeAndUserMoves()
{
    QDoubleSlider slider;
    QCOMPARE(slider.orientation(), Qt::Horizontal);
    QCOMPARE(slider.focusPolicy(), Qt::NoFocus);
    QSignalSpy ranges(&slider, &QDoubleSlider::rangeChanged);
    slider.setRange(0.05, 10.0);
    // 0.05 * 10000 = 500 and 10.0 * 10000 = 100000.
    QCOMPARE(slider.QSlider::minimum(), 500);
    QCOMPARE(slider.QSlider::maximum(), 100000);
    QCOMPARE(ranges.count(), 1);
    QCOMPARE(ranges.at(0).at(0).toDouble(), 0.05);
    QCOMPARE(ranges.at(0).at(1).toDouble(), 10.0);
    QCOMPARE(slider.minimum(), 0.05);
    QCOMPARE(slider.maximum(), 10.0);

    // A move of the integer value, as a drag makes it, is reported as a double.
    QSignalSpy values(&slider, &QDoubleSlider::valueChanged);
    // 12345 / 10000 = 1.2345, reported once as a double.
    slider.QSlider::setValue(12345);
    QCOMPARE(values.count(), 1);
    QCOMPARE(values.at(0).at(0).toDouble(), 1.2345);
    // Limited to the range like any slider.
    slider.QSlider::setValue(1);
    QCOMPARE(values.last().at(0).toDouble(), 0.05);

    // Changing only the maximum emits rangeChanged again, with the minimum it already had.
    slider.setMaximum(4.0);
    QCOMPARE(ranges.last().at(0).toDouble(), 0.05);
    QCOMPARE(ranges.last().at(1).toDouble(), 4.0);
}

void SlidersTest::continuesSliderReportsOnRelease()
{
    QContinuesSlider slider;
    slider.setRange(0, 100);
    slider.resize(200, 20);
    slider.setValue(0);
    QSignalSpy values(&slider, &QSlider::valueChanged);
    QSignalSpy changing(&slider, &QContinuesSlider::valueChanging);

    const QStyle *style = slider.style();
    // The option mirrors the slider at value 0, so the style returns the handle rectangle the
    // widget itself uses.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = Qt::Horizontal;
    option.minimum = 0;
    option.maximum = 100;
    option.sliderPosition = 0;
    option.sliderValue = 0;
    const QRect handle = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
    const QPoint start = handle.center();
    // Pressing on the handle's center starts a handle drag rather than a page step.
    sendMouse(&slider, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    for (int dx : {20, 60, 120})
        sendMouse(&slider, QEvent::MouseMove, start + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
    const int dragged = slider.value();
    QVERIFY(dragged > 0);
    // While the handle is being dragged the value moves, but valueChanged stays silent.
    QCOMPARE(values.count(), 0);
    sendMouse(&slider, QEvent::MouseButtonRelease, start + QPoint(120, 0), Qt::LeftButton, Qt::NoButton);
    // The release emits valueChanged once, carrying the value the drag reached.
    QCOMPARE(values.count(), 1);
    QCOMPARE(values.at(0).at(0).toInt(), dragged);
    QVERIFY(!slider.signalsBlocked());

    // The wheel never moves it.
    QWheelEvent wheel(QPointF(50, 10), QPointF(slider.mapToGlobal(QPoint(50, 10))), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // An angle delta of 120 is one standard wheel notch; the value must stay where the drag left
    // it.
    QCoreApplication::sendEvent(&slider, &wheel);
    QCOMPARE(slider.value(), dragged);

    // The programmatic setter reports the value once, or not at all when blocked.
    values.clear();
    slider.setValue(10);
    // Without the second argument, setValue emits valueChanged twice: once for the base change and
    // once as an explicit report.
    QCOMPARE(values.count(), 2); // the base change and the explicit report
    // Passing true suppresses both reports, but the value is still set.
    slider.setValue(20, true);
    QCOMPARE(values.count(), 2);
    QCOMPARE(slider.value(), 20);
}

LUMORA_TEST(SlidersTest)
#include "tst_sliders.moc"
