/*
 * Qt Test cases for QToast: how it sets itself up as a window or child, where it places itself
 * relative to its parent, how it takes and gives up content, and how fading, timed hiding and
 * deletion behave. Each slot builds its own toast, usually as a child of a shown window, drives it
 * through show and hide calls, and checks visibility, opacity, position and ownership. Timing
 * checks poll with QTRY_ macros and long timeouts, so slow machines only make them slower.
 * Ownership checks pair QPointer with flushDeferredDeletes to see whether a widget was only
 * scheduled for deletion or already deleted.
 */
#include "support/testregistry.h"
#include "widgets/qtoast.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Delivers every pending deleteLater at once, so a QPointer shows right away whether the toast had
// scheduled that object for deletion, without spinning an event loop.
void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Qt Test runs the private slots in declared order, and each slot ending in _data supplies the
// rows for the slot of the same name.
class ToastTest : public QObject
{
    Q_OBJECT

private slots:
    void windowSetUp();
    void relativePosition_data();
    void relativePosition();
    void placement_data();
    void placement();
    void replaceContent();
    void sameContentTwice();
    void fadesInAndOut();
    void hideWithoutFade();
    void noAutoHide_data();
    void noAutoHide();
    void hideLater();
    void showAgainWhileFadingOut();
    void deleteOnHide();
    void destroyedEarly_data();
    void destroyedEarly();
};

// A parented toast is a frameless child that stacks on top of its siblings, while an unparented
// one becomes a frameless Tool window. The defaults it checks are no timed hide (-1), a fading
// hide, no deletion on hide, both relative coordinates at -1 (unset), no content, and an opacity
// effect starting at 0.
void ToastTest::windowSetUp()
{
    QWidget window;
    QToast child(&window);
    QCOMPARE(child.windowFlags(), Qt::WindowFlags(Qt::FramelessWindowHint));
    QVERIFY(!child.isWindow());
    QVERIFY(child.testAttribute(Qt::WA_AlwaysStackOnTop));
    QVERIFY(child.testAttribute(Qt::WA_TranslucentBackground));

    QToast floating;
    QVERIFY(floating.isWindow());
    QCOMPARE(floating.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(floating.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(floating.testAttribute(Qt::WA_TranslucentBackground));

    QCOMPARE(child.autoHideDelay(), -1);
    QVERIFY(child.isHideAnimated());
    QVERIFY(!child.deleteOnHide());
    QCOMPARE(child.relativeX(), -1.0);
    QCOMPARE(child.relativeY(), -1.0);
    QVERIFY(!child.contentWidget());
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(child.graphicsEffect());
    QVERIFY(effect);
    QCOMPARE(effect->opacity(), 0.0);

    // A plain show places the toast but keeps it transparent.
    window.show();
    child.show();
    QVERIFY(child.isVisible());
    QCOMPARE(child.opacity(), 0.0);
}

void ToastTest::relativePosition_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("storedX");
    QTest::addColumn<double>("storedY");
    QTest::newRow("inside") << 0.25 << 0.75 << 0.25 << 0.75;
    QTest::newRow("clamped") << 1.5 << -2.0 << 1.0 << -1.0;
    QTest::newRow("edges") << 0.0 << 1.0 << 0.0 << 1.0;
    QTest::newRow("not a number") << qQNaN() << 0.5 << -1.0 << 0.5;
}

void ToastTest::relativePosition()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QToast toast;
    toast.setRelativePosition(x, y);
    QTEST(toast.relativeX(), "storedX");
    QTEST(toast.relativeY(), "storedY");
    toast.setCentered();
    QCOMPARE(toast.relativeX(), 0.5);
    QCOMPARE(toast.relativeY(), 0.5);
}

// The rows assume a 400 x 300 window and a 100 x 50 toast, with the toast's centre placed at the
// given fraction of the window. For the centred row, 0.5 * 400 - 50 = 150 and 0.5 * 300 - 25 =
// 125. For the fraction row, 0.333 * 400 - 50 = 83.2, which truncates to 83. A negative
// coordinate, such as the clamped -1 in "one unset", counts as unset and leaves the manual
// position in place.
void ToastTest::placement_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("setPosition");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("unset") << 0.0 << 0.0 << false << QPoint(7, 9);
    QTest::newRow("one unset") << 1.5 << -2.0 << true << QPoint(7, 9);
    QTest::newRow("centred") << 0.5 << 0.5 << true << QPoint(150, 125);
    QTest::newRow("fractions truncate") << 0.333 << 0.1 << true << QPoint(83, 5);
    QTest::newRow("corner") << 0.0 << 0.0 << true << QPoint(-50, -25);
}

void ToastTest::placement()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, setPosition);
    QWidget window;
    window.resize(400, 300);
    window.show();
    QToast toast(&window);
    toast.setFixedSize(100, 50);
    // This manual position is the expected result whenever placement is skipped, because the
    // relative position is applied only when the toast is shown.
    toast.move(7, 9);
    if (setPosition)
        toast.setRelativePosition(x, y);
    toast.show();
    QTEST(toast.pos(), "expected");
}

// Content sits in a QVBoxLayout with no margins and no spacing. A replacement reuses that layout,
// and the old widget is unparented at once but deleted only later. Passing null keeps the current
// content.
void ToastTest::replaceContent()
{
    QToast toast;
    QPointer<QLabel> first = new QLabel(QStringLiteral("first"));
    toast.setContentWidget(first);
    QLayout *layout = toast.layout();
    QVERIFY(qobject_cast<QVBoxLayout *>(layout));
    QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(layout->spacing(), 0);
    QCOMPARE(first->parentWidget(), &toast);

    QPointer<QLabel> second = new QLabel(QStringLiteral("second"));
    toast.setContentWidget(second);
    // The same layout carries the new content; the old one leaves at once and goes later.
    QCOMPARE(toast.layout(), layout);
    QCOMPARE(layout->count(), 1);
    QCOMPARE(layout->itemAt(0)->widget(), second.data());
    QCOMPARE(second->parentWidget(), &toast);
    QCOMPARE(toast.contentWidget(), second.data());
    QVERIFY(first);
    QVERIFY(!first->parent());
    flushDeferredDeletes();
    QVERIFY(!first);
    QVERIFY(second);

    toast.setContentWidget(nullptr);
    QCOMPARE(toast.contentWidget(), second.data());
}

// Setting the same widget twice neither schedules it for deletion nor adds it to the layout twice.
void ToastTest::sameContentTwice()
{
    QPointer<QLabel> label = new QLabel(QStringLiteral("text"));
    {
        QToast toast;
        toast.setContentWidget(label);
        toast.setContentWidget(label);
        flushDeferredDeletes();
        QVERIFY(label);
        QCOMPARE(label->parentWidget(), &toast);
        QCOMPARE(toast.layout()->count(), 1);
    }
    // The toast hands its content over for deletion when it goes.
    QVERIFY(label);
    QVERIFY(!label->parent());
    flushDeferredDeletes();
    QVERIFY(!label);
}

// StartShowAnimation shows the toast and, with a positive delay, schedules the hide. Opacity
// climbs to 1, then drops while the toast is still visible, and reaches 0 once it is hidden.
void ToastTest::fadesInAndOut()
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    QToast toast(&window);
    auto *label = new QLabel(QStringLiteral("Saved"));
    label->setStyleSheet(QStringLiteral("background: #333; color: white; padding: 8px;"));
    toast.setContentWidget(label);
    toast.setCentered();
    // Well beyond the 200 ms fade-in, so the toast is fully up before it fades out.
    toast.setAutoHideDelay(1000);

    toast.StartShowAnimation();
    QVERIFY(toast.isVisible());
    QVERIFY(toast.isHideScheduled());
    QTRY_COMPARE_WITH_TIMEOUT(toast.opacity(), 1.0, 10000);
    // Saving a screenshot is optional and happens only when the environment variable is set.
    if (!qEnvironmentVariableIsEmpty("LUMORA_SAVE_GRABS"))
        window.grab().save(QStringLiteral("/tmp/toast.png"));
    // The timed hide fades out: the toast stays visible while its opacity drops.
    QTRY_VERIFY_WITH_TIMEOUT(toast.opacity() < 0.95, 10000);
    QVERIFY(toast.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!toast.isVisible(), 10000);
    QCOMPARE(toast.opacity(), 0.0);
}

// With the hide animation off, the timed hide skips the fade, so the opacity the fade-in reached
// is still there after hiding.
void ToastTest::hideWithoutFade()
{
    QWidget window;
    window.show();
    QToast toast(&window);
    toast.setHideAnimated(false);
    toast.setAutoHideDelay(50);
    toast.StartShowAnimation();
    QTRY_COMPARE_WITH_TIMEOUT(toast.opacity(), 1.0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!toast.isVisible(), 10000);
    // Hidden at once, without fading.
    QCOMPARE(toast.opacity(), 1.0);
}

// A zero delay and a negative delay are both expected to mean "no timed hide".
void ToastTest::noAutoHide_data()
{
    QTest::addColumn<int>("delay");
    QTest::newRow("zero") << 0;
    QTest::newRow("none") << -1;
}

void ToastTest::noAutoHide()
{
    QFETCH(int, delay);
    QWidget window;
    window.show();
    QToast toast(&window);
    toast.setAutoHideDelay(delay);
    toast.StartShowAnimation();
    QTRY_COMPARE_WITH_TIMEOUT(toast.opacity(), 1.0, 10000);
    QVERIFY(!toast.isHideScheduled());
    QVERIFY(toast.isVisible());
    toast.hide();
    QVERIFY(!toast.isVisible());
}

// Non-positive delays schedule nothing. With the fade disabled, a 30 ms hideLater hides the toast
// directly.
void ToastTest::hideLater()
{
    QWidget window;
    window.show();
    QToast toast(&window);
    toast.show();
    toast.hideLater(0);
    QVERIFY(!toast.isHideScheduled());
    toast.hideLater(-5);
    QVERIFY(!toast.isHideScheduled());
    toast.setHideAnimated(false);
    toast.hideLater(30);
    QVERIFY(toast.isHideScheduled());
    QTRY_VERIFY_WITH_TIMEOUT(!toast.isVisible(), 10000);
    // Hiding by hand drops a pending timed hide.
    toast.show();
    toast.scheduleHide(100000);
    toast.hide();
    QVERIFY(!toast.isHideScheduled());
}

// The 60 s delay keeps the timed hide out of the way, so only the explicit StartHideAnimation
// starts the fade-out.
void ToastTest::showAgainWhileFadingOut()
{
    QWidget window;
    window.show();
    QToast toast(&window);
    toast.setAutoHideDelay(60000);
    toast.StartShowAnimation();
    QTRY_COMPARE_WITH_TIMEOUT(toast.opacity(), 1.0, 10000);
    toast.StartHideAnimation();
    QTRY_VERIFY_WITH_TIMEOUT(toast.opacity() < 0.9, 10000);
    const double faded = toast.opacity();
    QVERIFY(faded > 0.0);

    toast.StartShowAnimation();
    // The fade-out no longer runs, so the toast comes back up instead of hiding.
    QTRY_COMPARE_WITH_TIMEOUT(toast.opacity(), 1.0, 10000);
    QVERIFY(toast.isVisible());
    QVERIFY(toast.isHideScheduled());
    // Long enough for the abandoned fade-out (1 s) to have hidden the toast.
    QTest::qWait(1300);
    QVERIFY(toast.isVisible());
    QCOMPARE(toast.opacity(), 1.0);
}

// The toast is deleted once the 20 ms timed hide runs, so the QPointer becomes null. QTRY keeps
// the event loop turning so the deletion can happen.
void ToastTest::deleteOnHide()
{
    QWidget window;
    window.show();
    QPointer<QToast> toast = new QToast(&window);
    toast->setDeleteOnHide(true);
    toast->setHideAnimated(false);
    toast->setAutoHideDelay(20);
    toast->StartShowAnimation();
    QTRY_VERIFY_WITH_TIMEOUT(!toast, 10000);
}

void ToastTest::destroyedEarly_data()
{
    QTest::addColumn<bool>("duringFadeOut");
    QTest::newRow("fading in") << false;
    QTest::newRow("fading out") << true;
}

// Deleting the toast mid-animation must still leave its content scheduled for deletion, and must
// leave the parent window intact.
void ToastTest::destroyedEarly()
{
    QFETCH(bool, duringFadeOut);
    QWidget window;
    window.show();
    auto *toast = new QToast(&window);
    QPointer<QLabel> label = new QLabel(QStringLiteral("bye"));
    toast->setContentWidget(label);
    toast->setAutoHideDelay(1000);
    toast->StartShowAnimation();
    // The test waits for full opacity and then a drop below 0.9, so the delete lands during the
    // fade-out that the 1000 ms auto hide started.
    if (duringFadeOut) {
        QTRY_VERIFY_WITH_TIMEOUT(toast->opacity() >= 1.0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(toast->opacity() < 0.9, 10000);
    }
    delete toast;
    // Timers and fades of the deleted toast must not fire into it.
    QTest::qWait(1300);
    flushDeferredDeletes();
    QVERIFY(!label);
    QVERIFY(window.isVisible());
}

// The moc include below is required because Q_OBJECT classes are declared in this .cpp file.
LUMORA_TEST(ToastTest)
#include "tst_toast.moc"
