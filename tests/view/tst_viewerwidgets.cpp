#include "support/testregistry.h"
#include "view/baviewerwidget.h"
#include "view/viewerwidget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>

// What the single viewer and the before/after viewer do alike, checked on both: the inputs they
// relay to their views, the cursor timer, the mouse and key handling.

namespace {

QPixmap *solid(QSize size, QColor color)
{
    auto *pixmap = new QPixmap(size);
    pixmap->fill(color);
    return pixmap;
}

QVector<ImageViewerV2 *> viewsOf(const ViewerWidget &w)
{
    return {w.imageViewer()};
}

QVector<ImageViewerV2 *> viewsOf(const BAViewerWidget &w)
{
    return {w.beforeView(), w.afterView()};
}

void showAllViews(ViewerWidget &)
{
}

void showAllViews(BAViewerWidget &w)
{
    w.setShowBoth(true);
}

bool sendMouse(QWidget *widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(10, 10), QPointF(widget->mapToGlobal(QPoint(10, 10))), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// What one relayed input does to a view, read back from it.
enum class Effect { ZoomIn, ZoomOut, ScrollUp, ScrollDown, ScrollLeft, ScrollRight, Fit, DragOut };

struct ViewState
{
    double scale;
    int x;
    int y;
    ImageFitMode fit;
};

ViewState stateOf(ImageViewerV2 *view)
{
    return {double(view->currentScale()), view->horizontalScrollBar()->value(),
            view->verticalScrollBar()->value(), view->fitMode()};
}

// A scroll runs for 150 ms; on a busy machine its last frame may come much later. Waits until
// the position has been still for a while.
void waitForScrollsToSettle(const QVector<ImageViewerV2 *> &views)
{
    QVector<QPoint> last;
    int still = 0;
    for (int i = 0; i < 400 && still < 4; ++i) {
        QTest::qWait(50);
        QVector<QPoint> now;
        for (ImageViewerV2 *view : views)
            now << QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

template <class Widget>
void checkRelayedInput(const QByteArray &input, Effect effect, ImageFitMode fit)
{
    Widget w;
    w.resize(800, 400);
    w.show();
    showAllViews(w);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.displayPixmap(solid(QSize(3000, 2400), Qt::darkGreen)));
    const QVector<ImageViewerV2 *> views = viewsOf(w);
    for (ImageViewerV2 *view : views)
        QVERIFY(view->isVisible());

    QSignalSpy scales(&w, SIGNAL(scaleChanged(double)));
    QSignalSpy drags(&w, SIGNAL(draggedOut()));
    QVERIFY(scales.isValid());
    QVERIFY(drags.isValid());
    const bool scrolls = effect == Effect::ScrollUp || effect == Effect::ScrollDown
        || effect == Effect::ScrollLeft || effect == Effect::ScrollRight;

    // Connected, disconnected, connected again: the input reaches every view once while the
    // inputs are connected and none while they are not. Asked for again, connected inputs stay
    // as they are.
    for (int round = 0; round < 3; ++round) {
        const bool connected = round != 1;
        if (round == 1) {
            w.disconnectViewerInputs();
            w.disconnectViewerInputs();
        } else {
            w.ensureViewerInputs();
            w.ensureViewerInputs();
        }
        QCOMPARE(w.viewerInputsConnected(), connected);
        for (ImageViewerV2 *view : views)
            QCOMPARE(view->testAttribute(Qt::WA_TransparentForMouseEvents), !connected);

        // Every round starts from the picture at its own size, or at a free scale when the
        // input is a fit mode.
        for (ImageViewerV2 *view : views) {
            if (effect == Effect::Fit)
                view->zoom(0.5f);
            else
                view->setFitOriginal();
        }
        if (scrolls)
            waitForScrollsToSettle(views);
        QVector<ViewState> before;
        for (ImageViewerV2 *view : views)
            before << stateOf(view);
        scales.clear();
        drags.clear();

        if (effect == Effect::DragOut) {
            for (ImageViewerV2 *view : views)
                emit view->draggedOut();
            QCOMPARE(drags.count(), connected ? views.size() : 0);
            continue;
        }
        QVERIFY(QMetaObject::invokeMethod(&w, input.constData()));
        if (scrolls)
            waitForScrollsToSettle(views);

        for (int i = 0; i < views.size(); ++i) {
            const ViewState was = before.at(i);
            const ViewState now = stateOf(views.at(i));
            const QString where = QStringLiteral("view %1, round %2").arg(i).arg(round);
            if (!connected) {
                QVERIFY2(now.scale == was.scale && now.x == was.x && now.y == was.y && now.fit == was.fit,
                         qPrintable(where));
                continue;
            }
            switch (effect) {
            case Effect::ZoomIn:
            case Effect::ZoomOut: {
                // Taken once: a step taken twice would land at 1.44 or 0.64.
                const double factor = effect == Effect::ZoomIn ? 1.2 : 0.8;
                QVERIFY2(qAbs(now.scale - was.scale * factor) < 1e-4,
                         qPrintable(QStringLiteral("%1: %2 -> %3").arg(where).arg(was.scale).arg(now.scale)));
                break;
            }
            case Effect::ScrollUp:
            case Effect::ScrollDown:
            case Effect::ScrollLeft:
            case Effect::ScrollRight: {
                const int dx = effect == Effect::ScrollLeft ? -220 : effect == Effect::ScrollRight ? 220 : 0;
                const int dy = effect == Effect::ScrollUp ? -220 : effect == Effect::ScrollDown ? 220 : 0;
                QVERIFY2(now.x == was.x + dx && now.y == was.y + dy,
                         qPrintable(QStringLiteral("%1: %2,%3 -> %4,%5")
                                        .arg(where).arg(was.x).arg(was.y).arg(now.x).arg(now.y)));
                break;
            }
            case Effect::Fit:
                QVERIFY2(now.fit == fit, qPrintable(where));
                break;
            case Effect::DragOut:
                break;
            }
        }
        // One zoom step is one scale change for the page, however many views take it.
        if (effect == Effect::ZoomIn || effect == Effect::ZoomOut)
            QCOMPARE(scales.count(), connected ? 1 : 0);
    }
}

template <class Widget>
void checkCursorTimerAndEvents()
{
    Widget w;
    w.resize(600, 300);
    w.show();
    showAllViews(w);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.isCursorTimerActive());
    QVERIFY(w.displayPixmap(solid(QSize(60, 40), Qt::red)));
    QVERIFY(w.isCursorTimerActive());

    // hideCursor only lets the timer run out; the cursor is never blanked.
    w.hideCursor();
    QVERIFY(!w.isCursorTimerActive());
    QVERIFY(w.cursor().shape() != Qt::BlankCursor);
    w.hideCursorTimed(false);
    QVERIFY(w.isCursorTimerActive());
    w.setCursor(Qt::BlankCursor);
    w.showCursor();
    QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
    QVERIFY(!w.isCursorTimerActive());

    // The mouse goes on to the parent; a press leaves the timer alone, a release starts it.
    QVERIFY(!sendMouse(&w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton));
    QVERIFY(!w.isCursorTimerActive());
    w.setCursor(Qt::BlankCursor);
    QVERIFY(!sendMouse(&w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton));
    QVERIFY(w.isCursorTimerActive());
    QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);

    // A drag neither shows the cursor nor restarts the timer; a plain move does both.
    w.hideCursor();
    w.setCursor(Qt::BlankCursor);
    QVERIFY(!sendMouse(&w, QEvent::MouseMove, Qt::NoButton, Qt::RightButton));
    QVERIFY(!w.isCursorTimerActive());
    QCOMPARE(w.cursor().shape(), Qt::BlankCursor);
    QVERIFY(!sendMouse(&w, QEvent::MouseMove, Qt::NoButton, Qt::NoButton));
    QVERIFY(w.isCursorTimerActive());
    QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);

    // Keys stop here.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    key.ignore();
    QCoreApplication::sendEvent(&w, &key);
    QVERIFY(key.isAccepted());

    QTRY_VERIFY_WITH_TIMEOUT(!w.isCursorTimerActive(), 20000);
    QVERIFY(w.cursor().shape() != Qt::BlankCursor);

    // Closing the picture clears every view and stops the timer.
    w.hideCursorTimed(true);
    QVERIFY(w.isCursorTimerActive());
    w.closeImage();
    QVERIFY(!w.isCursorTimerActive());
    for (ImageViewerV2 *view : viewsOf(w))
        QVERIFY(!view->isDisplaying());
}

// Tab and Backtab in a viewer keep the focus where it is instead of moving it to the page's next
// widget.
template <class Widget>
void checkTabKeepsFocus()
{
    QWidget page;
    auto *layout = new QHBoxLayout(&page);
    auto *w = new Widget(&page);
    auto *edit = new QLineEdit(&page);
    auto *other = new QLineEdit(&page);
    layout->addWidget(edit);
    layout->addWidget(w);
    layout->addWidget(other);
    page.resize(800, 300);
    page.show();
    showAllViews(*w);
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    QVERIFY(w->displayPixmap(solid(QSize(60, 40), Qt::red)));
    // The views take no focus of their own, but one may be given it.
    for (QWidget *target : {static_cast<QWidget *>(w), static_cast<QWidget *>(viewsOf(*w).first())}) {
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            target->setFocus(Qt::OtherFocusReason);
            QCOMPARE(QApplication::focusWidget(), target);
            QTest::keyClick(target, key);
            QCOMPARE(QApplication::focusWidget(), target);
        }
    }
    // The page itself does move the focus on.
    edit->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), other);
}

} // namespace

Q_DECLARE_METATYPE(Effect)

class ViewerWidgetsTest : public QObject
{
    Q_OBJECT
private slots:
    void relayedInputs_data();
    void relayedInputs();
    void cursorTimerAndEvents_data();
    void cursorTimerAndEvents();
    void tabKeepsFocus_data();
    void tabKeepsFocus();

private:
    static void addKinds();
};

void ViewerWidgetsTest::addKinds()
{
    QTest::addColumn<bool>("beforeAfter");
    QTest::newRow("single") << false;
    QTest::newRow("before/after") << true;
}

void ViewerWidgetsTest::relayedInputs_data()
{
    QTest::addColumn<bool>("beforeAfter");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<Effect>("effect");
    QTest::addColumn<ImageFitMode>("fit");
    struct Row
    {
        const char *input;
        Effect effect;
        ImageFitMode fit;
    };
    const Row rows[] = {
        {"zoomIn", Effect::ZoomIn, FitFree},
        {"zoomOut", Effect::ZoomOut, FitFree},
        {"zoomInCursor", Effect::ZoomIn, FitFree},
        {"zoomOutCursor", Effect::ZoomOut, FitFree},
        {"scrollUp", Effect::ScrollUp, FitFree},
        {"scrollDown", Effect::ScrollDown, FitFree},
        {"scrollLeft", Effect::ScrollLeft, FitFree},
        {"scrollRight", Effect::ScrollRight, FitFree},
        {"fitWindow", Effect::Fit, FitWindow},
        {"fitWidth", Effect::Fit, FitWidth},
        {"fitOriginal", Effect::Fit, FitOriginal},
        {"draggedOut", Effect::DragOut, FitFree},
    };
    for (const bool beforeAfter : {false, true}) {
        for (const Row &row : rows) {
            QTest::addRow("%s %s", beforeAfter ? "before/after" : "single", row.input)
                << beforeAfter << QByteArray(row.input) << row.effect << row.fit;
        }
    }
}

void ViewerWidgetsTest::relayedInputs()
{
    QFETCH(bool, beforeAfter);
    QFETCH(QByteArray, input);
    QFETCH(Effect, effect);
    QFETCH(ImageFitMode, fit);
    if (beforeAfter)
        checkRelayedInput<BAViewerWidget>(input, effect, fit);
    else
        checkRelayedInput<ViewerWidget>(input, effect, fit);
}

void ViewerWidgetsTest::cursorTimerAndEvents_data()
{
    addKinds();
}

void ViewerWidgetsTest::cursorTimerAndEvents()
{
    QFETCH(bool, beforeAfter);
    if (beforeAfter)
        checkCursorTimerAndEvents<BAViewerWidget>();
    else
        checkCursorTimerAndEvents<ViewerWidget>();
}

void ViewerWidgetsTest::tabKeepsFocus_data()
{
    addKinds();
}

void ViewerWidgetsTest::tabKeepsFocus()
{
    QFETCH(bool, beforeAfter);
    if (beforeAfter)
        checkTabKeepsFocus<BAViewerWidget>();
    else
        checkTabKeepsFocus<ViewerWidget>();
}

LUMORA_TEST(ViewerWidgetsTest)
#include "tst_viewerwidgets.moc"
