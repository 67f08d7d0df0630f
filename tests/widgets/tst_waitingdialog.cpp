/*
 * Qt Test cases for QWaitingDialog: the flags, attributes and child layout it builds on
 * construction, what it paints, and its closing when a worker thread finishes. The last case runs
 * the dialog modally with exec() and relies on a zero-delay timer firing inside that event loop,
 * which lets the worker end only after the spinner has been seen.
 */
#include "support/testregistry.h"
#include "widgets/qprogressindicator.h"
#include "widgets/qwaitingdialog.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

class WaitingDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void paintsDimRoundedBox();
    void closesWhenWorkerFinishes();
};

void WaitingDialogTest::construction()
{
    QWidget page;
    QWaitingDialog dialog(&page);

    QCOMPARE(dialog.objectName(), QStringLiteral("QWaitingDialog"));
    QCOMPARE(dialog.parentWidget(), &page);
    QVERIFY(dialog.windowTitle().isEmpty());
    QCOMPARE(dialog.size(), QSize(104, 104));
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    QVERIFY(dialog.isModal());
    // Besides the flags, it checks that a fresh dialog is sized 104 x 104 and is application
    // modal.
    QCOMPARE(int(dialog.windowFlags()), int(Qt::SubWindow | Qt::FramelessWindowHint));
    QCOMPARE(int(dialog.windowFlags()), 0x812);
    QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
    // The opacity shows once the page makes the box a window of its own.
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // A tolerance of 0.01 absorbs the rounding the platform may apply to stored window opacity.
    QVERIFY2(qAbs(dialog.windowOpacity() - 0.7) < 0.01, qPrintable(QString::number(dialog.windowOpacity())));
    QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));

    auto *outer = qobject_cast<QHBoxLayout *>(dialog.layout());
    QVERIFY(outer);
    QCOMPARE(outer->objectName(), QStringLiteral("horizontalLayout"));
    auto *holder = dialog.findChild<QWidget *>(QStringLiteral("verticalWidget"));
    QVERIFY(holder);
    QCOMPARE(outer->indexOf(holder), 0);
    auto *inner = qobject_cast<QHBoxLayout *>(holder->layout());
    QVERIFY(inner);
    QCOMPARE(inner->objectName(), QStringLiteral("horizontalLayout_2"));
    QCOMPARE(inner->contentsMargins(), QMargins(0, 0, 0, 0));

    // The lookup uses the object name exactly as the dialog assigns it.
    auto *indicator = holder->findChild<QProgressIndicator *>(QStringLiteral("progressIndictor"));
    QVERIFY(indicator);
    QCOMPARE(inner->indexOf(indicator), 0);
    QCOMPARE(indicator->minimumSize(), QSize(80, 80));
    QCOMPARE(indicator->maximumSize(), QSize(80, 80));
    QCOMPARE(indicator->baseSize(), QSize(0, 0));
    QCOMPARE(indicator->color(), QColor(Qt::white));
    QVERIFY(indicator->isAnimated());

    // A dialog that already has a name keeps it.
    QWaitingDialog named;
    named.setObjectName(QStringLiteral("pageWait"));
    QCOMPARE(named.objectName(), QStringLiteral("pageWait"));
}

void WaitingDialogTest::paintsDimRoundedBox()
{
    QWaitingDialog dialog;
    // WA_DontShowOnScreen lets show() lay out and polish the dialog without a real window
    // appearing, so render() reflects its shown state.
    dialog.setAttribute(Qt::WA_DontShowOnScreen);
    dialog.show();
    QImage image(dialog.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    dialog.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    // Rounded corners stay clear; the middle of the ring shows the dim box.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(103, 103)), 0);
    // The centre of the 104 x 104 box falls in the hollow of the spinner ring, so only the box
    // colour shows there: alpha about 128, grey about 34.
    const QRgb middle = image.pixel(52, 52);
    QVERIFY2(qAbs(qAlpha(middle) - 128) <= 2, qPrintable(QString::number(qAlpha(middle))));
    QVERIFY(qAbs(qRed(middle) - 34) <= 2 && qAbs(qGreen(middle) - 34) <= 2
            && qAbs(qBlue(middle) - 34) <= 2);
    // An edge away from the corners belongs to the box.
    QVERIFY(qAbs(qAlpha(image.pixel(52, 1)) - 128) <= 2);

    // The white spinner sits on top: somewhere the box is brighter than its grey.
    bool white = false;
    // Both loops stop at the first pixel that is bright red with high alpha.
    for (int y = 0; y < image.height() && !white; ++y)
        for (int x = 0; x < image.width() && !white; ++x)
            white = qRed(image.pixel(x, y)) > 200 && qAlpha(image.pixel(x, y)) > 200;
    QVERIFY(white);
}

void WaitingDialogTest::closesWhenWorkerFinishes()
{
    QWidget page;
    QWaitingDialog dialog(&page);
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setAttribute(Qt::WA_DontShowOnScreen);

    // The worker runs until the dialog has been seen spinning, however slow the machine.
    QSemaphore looked;
    // The worker blocks on the semaphore for up to 60 s until the timer callback releases it. Its
    // finished signal then closes the dialog, which ends exec(), and deleteLater disposes of the
    // thread.
    QThread *worker = QThread::create([&looked] { looked.tryAcquire(1, 60000); });
    connect(worker, &QThread::finished, &dialog, &QDialog::close);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    QPointer<QThread> guard(worker);

    bool spinning = false;
    // A zero-delay timer fires only once exec() is running its event loop, so the callback sees
    // the dialog shown with its indicator turning.
    QTimer::singleShot(0, &dialog, [&] {
        spinning = dialog.findChild<QProgressIndicator *>()->isAnimated() && dialog.isVisible();
        looked.release();
    });
    worker->start(QThread::InheritPriority);
    dialog.exec();

    QVERIFY(spinning);
    QVERIFY(!dialog.isVisible());
    // QTRY is needed because the thread's deleteLater only runs while events are processed after
    // exec() returns.
    QTRY_VERIFY(guard.isNull());
}

LUMORA_TEST(WaitingDialogTest)
#include "tst_waitingdialog.moc"
