#include "support/testregistry.h"
#include "widgets/qprogressindicator.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QtMath>

namespace {

// Counts the timer ticks a widget receives and the distinct timers behind them.
class TickCounter : public QObject
{
public:
    int ticks = 0;
    QSet<int> timerIds;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer) {
            ++ticks;
            timerIds.insert(static_cast<QTimerEvent *>(event)->timerId());
        }
        return false;
    }
};

// Renders the widget alone onto a transparent image, so the alpha channel shows exactly
// what the indicator painted.
QImage render(QWidget &w)
{
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int alphaAt(const QImage &image, QPointF p)
{
    return qAlpha(image.pixel(qRound(p.x()), qRound(p.y())));
}

// A point at the given distance from the widget centre, the given angle clockwise from "up".
QPointF onRing(const QWidget &w, int angle, double distance)
{
    const double rad = qDegreesToRadians(double(angle));
    return QPointF((w.width() - 1) / 2 + distance * qSin(rad),
                   (w.height() - 1) / 2 - distance * qCos(rad));
}

bool isBlank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

} // namespace

class ProgressIndicatorTest : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void stoppedPaintsNothingUnlessDisplayed();
    void ringGeometry();
    void capsuleThickness_data();
    void capsuleThickness();
    void wideWidgetUsesHeight();
    void startTwiceKeepsOneTimerAndResetsAngle();
    void delayWhileStoppedDoesNotStart();
    void delayWhileRunningRestartsTimer();
    void negativeDelayRefused();
    void stopShowsLastAngle();
};

void ProgressIndicatorTest::defaults()
{
    QProgressIndicator w;
    QCOMPARE(w.property("delay").toInt(), 40);
    QCOMPARE(w.property("displayedWhenStopped").toBool(), false);
    QCOMPARE(w.property("color").value<QColor>(), QColor(Qt::black));
    QVERIFY(!w.isAnimated());
    QCOMPARE(w.sizeHint(), QSize(20, 20));
    QCOMPARE(w.heightForWidth(57), 57);
    QCOMPARE(w.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(w.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(w.focusPolicy(), Qt::NoFocus);

    QVERIFY(w.setProperty("delay", 75));
    QCOMPARE(w.animationDelay(), 75);
}

void ProgressIndicatorTest::stoppedPaintsNothingUnlessDisplayed()
{
    QProgressIndicator w;
    w.resize(80, 80);
    QVERIFY(isBlank(render(w)));

    w.setDisplayedWhenStopped(true);
    QVERIFY(!isBlank(render(w)));

    w.setDisplayedWhenStopped(false);
    w.startAnimation();
    QVERIFY(!isBlank(render(w)));
    w.stopAnimation();
    QVERIFY(!w.isAnimated());
    QVERIFY(isBlank(render(w)));
}

void ProgressIndicatorTest::ringGeometry()
{
    // 80 x 80: outer radius 39, inner 15, capsules 24 long and 5 thick, centre (39, 39).
    QProgressIndicator w;
    w.resize(80, 80);
    w.setColor(Qt::white);
    w.setDisplayedWhenStopped(true);
    const QImage image = render(w);

    QCOMPARE(image.pixel(39, 12), qRgba(255, 255, 255, 255)); // leading capsule, straight up
    QCOMPARE(alphaAt(image, QPointF(39, 1)), 255);            // reaches the outer radius
    QCOMPARE(alphaAt(image, QPointF(39, 23)), 255);           // down to the inner radius
    QCOMPARE(alphaAt(image, QPointF(39, 26)), 0);             // hollow inside the ring
    QCOMPARE(alphaAt(image, QPointF(39, 39)), 0);
    QCOMPARE(alphaAt(image, QPointF(34, 12)), 0);             // between capsules 0 and 11

    // Each capsule further back (anticlockwise) is 1/12 fainter.
    for (int i = 0; i < 12; ++i) {
        const int expected = qRound(255 * (1.0 - i / 12.0));
        const int alpha = alphaAt(image, onRing(w, -30 * i, 27));
        QVERIFY2(qAbs(alpha - expected) <= 3,
                 qPrintable(QStringLiteral("capsule %1: alpha %2, expected %3")
                                .arg(i).arg(alpha).arg(expected)));
    }
}

void ProgressIndicatorTest::capsuleThickness_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("thickness");
    QTest::newRow("20: thick factor") << 20 << 2;
    QTest::newRow("32: still thick") << 32 << 3;
    QTest::newRow("33: thin factor") << 33 << 2;
    QTest::newRow("80: thin factor") << 80 << 5;
}

void ProgressIndicatorTest::capsuleThickness()
{
    QFETCH(int, side);
    QFETCH(int, thickness);
    QProgressIndicator w;
    w.resize(side, side);
    w.setDisplayedWhenStopped(true);
    const QImage image = render(w);

    // Count the fully covered columns of the leading capsule, half-way along it.
    const int outer = int((side - 1) * 0.5);
    const int inner = int((side - 1) * 0.5 * 0.38);
    const int c = (side - 1) / 2;
    const int row = c - outer + (outer - inner) / 2;
    int covered = 0;
    for (int x = c - 3; x <= c + 3; ++x)
        if (qAlpha(image.pixel(x, row)) == 255)
            ++covered;
    QCOMPARE(covered, thickness);
}

void ProgressIndicatorTest::wideWidgetUsesHeight()
{
    // 100 x 40: the ring takes the height (radius 19) and sits at the centre (49, 19).
    QProgressIndicator w;
    w.resize(100, 40);
    w.setDisplayedWhenStopped(true);
    const QImage image = render(w);

    QCOMPARE(alphaAt(image, QPointF(49, 5)), 255);
    QCOMPARE(alphaAt(image, QPointF(49, 19)), 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                QVERIFY2(qAbs(x - 49) <= 20, qPrintable(QStringLiteral("paint at x %1").arg(x)));
        }
    }
}

void ProgressIndicatorTest::startTwiceKeepsOneTimerAndResetsAngle()
{
    QProgressIndicator w;
    w.resize(80, 80);
    TickCounter counter;
    w.installEventFilter(&counter);

    w.startAnimation();
    QTRY_VERIFY_WITH_TIMEOUT(counter.ticks >= 3, 20000);
    w.startAnimation();
    QVERIFY(w.isAnimated());
    // The angle went back to 0: the leading capsule points straight up again.
    QCOMPARE(alphaAt(render(w), onRing(w, 0, 27)), 255);

    QTest::qWait(200);
    w.stopAnimation();
    QCOMPARE(counter.timerIds.size(), 1);

    const int ticks = counter.ticks;
    QTest::qWait(120);
    QCOMPARE(counter.ticks, ticks);
}

void ProgressIndicatorTest::delayWhileStoppedDoesNotStart()
{
    QProgressIndicator w;
    TickCounter counter;
    w.installEventFilter(&counter);

    w.setAnimationDelay(150);
    QVERIFY(!w.isAnimated());
    QTest::qWait(200);
    QCOMPARE(counter.ticks, 0);

    // The next start uses the new delay: three ticks take about 450 ms, not the 120 ms of
    // the default delay. A busy machine can only make them slower.
    QElapsedTimer clock;
    clock.start();
    w.startAnimation();
    QTRY_VERIFY_WITH_TIMEOUT(counter.ticks >= 3, 20000);
    const qint64 elapsed = clock.elapsed();
    w.stopAnimation();
    QVERIFY2(elapsed >= 400, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(counter.ticks).arg(elapsed)));
}

void ProgressIndicatorTest::negativeDelayRefused()
{
    // No timer runs at a negative interval: the indicator would say it turns and stand still.
    QProgressIndicator w;
    TickCounter counter;
    w.installEventFilter(&counter);
    w.setAnimationDelay(-1);
    QCOMPARE(w.animationDelay(), 40);
    w.startAnimation();
    QTRY_VERIFY_WITH_TIMEOUT(counter.ticks >= 1, 20000);

    w.setAnimationDelay(-40);
    QCOMPARE(w.animationDelay(), 40);
    QVERIFY(w.isAnimated());
    const int before = counter.ticks;
    QTRY_VERIFY_WITH_TIMEOUT(counter.ticks > before, 20000);
}

void ProgressIndicatorTest::delayWhileRunningRestartsTimer()
{
    QProgressIndicator w;
    TickCounter counter;
    w.installEventFilter(&counter);

    w.startAnimation();
    QTRY_VERIFY_WITH_TIMEOUT(counter.ticks >= 1, 20000);
    QElapsedTimer clock;
    clock.start();
    w.setAnimationDelay(200);
    QVERIFY(w.isAnimated());
    QCOMPARE(w.animationDelay(), 200);
    const int before = counter.ticks;
    counter.timerIds.clear();
    // Three ticks of the new timer take about 600 ms; a busy machine can only make them slower.
    QTRY_VERIFY_WITH_TIMEOUT(counter.ticks - before >= 3, 20000);
    const qint64 elapsed = clock.elapsed();
    w.stopAnimation();
    QVERIFY2(elapsed >= 540, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(counter.ticks - before).arg(elapsed)));
    QCOMPARE(counter.timerIds.size(), 1);
}

void ProgressIndicatorTest::stopShowsLastAngle()
{
    QProgressIndicator w;
    w.resize(80, 80);
    TickCounter counter;
    w.installEventFilter(&counter);

    w.startAnimation();
    QTRY_VERIFY_WITH_TIMEOUT(counter.ticks >= 4, 20000);
    w.stopAnimation();
    const int angle = (counter.ticks * 30) % 360;

    QVERIFY(isBlank(render(w)));
    w.setDisplayedWhenStopped(true);
    const QImage image = render(w);
    QCOMPARE(alphaAt(image, onRing(w, angle, 27)), 255);
    // The capsule just ahead of the leading one is the faintest.
    QVERIFY(alphaAt(image, onRing(w, angle + 30, 27)) < 30);
}

LUMORA_TEST(ProgressIndicatorTest)
#include "tst_progressindicator.moc"
