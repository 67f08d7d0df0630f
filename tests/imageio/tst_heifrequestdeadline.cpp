/*
 * Tests that a per-thread HeifRequestDeadline bounds HEIF reads made through HeifDecoderPool.
 * Before each test, init writes a copy of a fixture with a fault that makes the helper hang, sets
 * the pool's timeout to RequestTimeout and shuts idle helpers down. cleanup sets the timeout back
 * to 0 and shuts idle helpers down again, so no test inherits another's helpers. The timed tests
 * read inside a deadline scope and check that the read failed within Deadline plus Slack. Each
 * then decodes the plain fixture to show the pool still serves requests.
 */
#include "support/heiffaults.h"
#include "support/testregistry.h"

#include "imageio/heifdecoderpool.h"
#include "imageio/heifrequestdeadline.h"

#include <QElapsedTimer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <vector>

// HEIF requests made under a deadline end by it, whether the helper hangs in the request or no
// helper comes free; without one they keep the pool's timeout.
class HeifRequestDeadlineTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        hangs = dir.filePath(QStringLiteral("hang.heic"));
        // QVERIFY fails the test if the faulty copy cannot be written, since every timed test
        // reads it.
        QVERIFY(LumoraTest::writeWithFault(LumoraTest::dataPath(QStringLiteral("still-101x61.heic")), hangs, "hang@0"));
        // The pool's timeout is far above Deadline, so a read that ends near Deadline was ended by
        // the deadline and not by the pool.
        HeifDecoderPool::setRequestTimeout(RequestTimeout);
        HeifDecoderPool::instance().shutDownIdle();
    }
    void cleanup()
    {
        HeifDecoderPool::setRequestTimeout(0);
        HeifDecoderPool::instance().shutDownIdle();
    }

    void limitsWhatIsLeft();
    void helperHangingInTheRequest();
    void noHelperComingFree();

private:
    // Both values are milliseconds, the same unit the tests compare with QElapsedTimer::elapsed().
    static constexpr int RequestTimeout = 8000;
    static constexpr int Deadline = 500;
    // Far below RequestTimeout, far above Deadline, for loaded and sanitized runs.
    static constexpr int Slack = 3000;

    QTemporaryDir dir;
    QString hangs;
};

void HeifRequestDeadlineTest::limitsWhatIsLeft()
{
    // With no deadline in scope, limit returns its argument unchanged, -1 included.
    QCOMPARE(HeifRequestDeadline::limit(RequestTimeout), RequestTimeout);
    QCOMPARE(HeifRequestDeadline::limit(-1), -1);
    QVERIFY(!HeifRequestDeadline::passed());
    {
        const HeifRequestDeadline outer(Deadline);
        QVERIFY(HeifRequestDeadline::limit(RequestTimeout) <= Deadline);
        // Inside a deadline, -1 is no longer unbounded: it becomes the time left, which is at
        // least zero.
        QVERIFY(HeifRequestDeadline::limit(-1) <= Deadline);
        QVERIFY(HeifRequestDeadline::limit(-1) >= 0);
        // A limit already shorter than the time left is kept as given.
        QCOMPARE(HeifRequestDeadline::limit(10), 10);
        {
            // A later deadline inside does not stretch the earlier one.
            const HeifRequestDeadline inner(60000);
            QVERIFY(HeifRequestDeadline::limit(RequestTimeout) <= Deadline);
        }
        {
            // A deadline of zero has already passed, so every limit becomes 0.
            const HeifRequestDeadline gone(0);
            QCOMPARE(HeifRequestDeadline::limit(RequestTimeout), 0);
            QVERIFY(HeifRequestDeadline::passed());
        }
        // Leaving the inner scopes brings the outer deadline back, and it still has time left.
        QVERIFY(HeifRequestDeadline::limit(RequestTimeout) > 0);
        // Only this thread's requests are bound.
        int elsewhere = 0;
        std::unique_ptr<QThread> other(QThread::create([&] { elsewhere = HeifRequestDeadline::limit(RequestTimeout); }));
        other->start();
        QVERIFY(other->wait(LumoraTest::Patience));
        QCOMPARE(elsewhere, RequestTimeout);
    }
    QCOMPARE(HeifRequestDeadline::limit(RequestTimeout), RequestTimeout);
}

void HeifRequestDeadlineTest::helperHangingInTheRequest()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("did not answer in time")));
    QElapsedTimer clock;
    QImage image;
    {
        const HeifRequestDeadline deadline(Deadline);
        clock.start();
        // The read blocks in the hanging helper until the deadline ends the request.
        image = QImageReader(hangs).read();
    }
    const qint64 took = clock.elapsed();
    QVERIFY(image.isNull());
    QVERIFY2(took < Deadline + Slack, qPrintable(QStringLiteral("the read took %1 ms").arg(took)));
    // The helper that hung is gone; the next file decodes.
    QCOMPARE(QImageReader(LumoraTest::dataPath(QStringLiteral("still-101x61.heic"))).read().size(), QSize(101, 61));
}

void HeifRequestDeadlineTest::noHelperComingFree()
{
    HeifDecoderPool &pool = HeifDecoderPool::instance();
    // Every helper the pool may run hangs in a decode.
    const int helpers = qMax(1, QThread::idealThreadCount());
    std::vector<std::unique_ptr<QThread>> readers;
    for (int i = 0; i < helpers; ++i) {
        // Each reader reads the hanging file, so each ties up one helper.
        readers.emplace_back(QThread::create([this] { QImageReader(hangs).read(); }));
        readers.back()->start();
    }
    // The pool must be running one helper per reader before the timed read, so that no helper is
    // free.
    QTRY_COMPARE_WITH_TIMEOUT(pool.running(), helpers, LumoraTest::Patience);
    QTest::qWait(200);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no HEIF decoder helper came free in time")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("failed to create context")));
    QElapsedTimer clock;
    QImage image;
    {
        const HeifRequestDeadline deadline(Deadline);
        clock.start();
        image = QImageReader(LumoraTest::dataPath(QStringLiteral("still-101x61.heic"))).read();
    }
    const qint64 took = clock.elapsed();

    // Each reader thread is marked abandoned, then waited for and resumed. The check below then
    // expects no thread to remain counted as abandoned.
    for (const auto &reader : readers)
        pool.abandon(reader.get());
    for (const auto &reader : readers) {
        QVERIFY(reader->wait(LumoraTest::Patience));
        pool.resume(reader.get());
    }
    QVERIFY(image.isNull());
    QVERIFY2(took < Deadline + Slack, qPrintable(QStringLiteral("the read took %1 ms").arg(took)));
    QCOMPARE(pool.abandonedThreads(), 0);
    // Without a deadline a request waits for a helper again, and gets one.
    QCOMPARE(QImageReader(LumoraTest::dataPath(QStringLiteral("still-101x61.heic"))).read().size(), QSize(101, 61));
}

LUMORA_TEST(HeifRequestDeadlineTest)
#include "tst_heifrequestdeadline.moc"
