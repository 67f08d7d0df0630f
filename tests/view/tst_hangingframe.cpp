#include "support/heiffaults.h"
#include "support/logcatcher.h"
#include "support/testregistry.h"

#include "imageio/heifdecoderpool.h"
#include "imageio/qheicmovie.h"
#include "view/viewerwidget.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

namespace {

} // namespace

// A HEIF sequence of small frames, one of which makes the decoder helper hang (a crafted stream
// can loop the decoder): the view plays it without the window freezing until the helper's request
// times out. The frame is given up after a short wait, shows as a damaged frame does, and is not
// waited for again when playback comes round to it.
class HangingFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        QHEICMovie::waitForDecodesAhead();
        HeifDecoderPool::setRequestTimeout(0);
    }

    void playsPastAHangingFrame_data();
    void playsPastAHangingFrame();
};

void HangingFrameTest::playsPastAHangingFrame_data()
{
    QTest::addColumn<int>("hangs");
    QTest::addColumn<bool>("seeked"); // to the frame, which is then read on the GUI thread
    QTest::newRow("frame decoded ahead") << 1 << false;
    QTest::newRow("frame read when asked") << 2 << true;
}

void HangingFrameTest::playsPastAHangingFrame()
{
    QFETCH(int, hangs);
    QFETCH(bool, seeked);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("hangs.heic"));
    // Three frames of 64x48, 80x40 and 96x32 pixels.
    QVERIFY(LumoraTest::writeWithFault(LumoraTest::dataPath(QStringLiteral("collection-primary-first.heic")), path,
                                       "hang@" + QByteArray::number(hangs)));
    // Far beyond the GUI thread's wait: a freeze until the request times out shows as such.
    const int requestTimeout = 8000;
    const int slack = 2500;
    QVERIFY(QHEICMovie::guiWaitLimit() + slack < requestTimeout);
    HeifDecoderPool::setRequestTimeout(requestTimeout);
    HeifDecoderPool &pool = HeifDecoderPool::instance();
    pool.shutDownIdle();
    const QSet<qint64> before = LumoraTest::childProcesses();
    LogCatcher warnings(QByteArrayLiteral("lumora.imageio.heif"));

    // The longest the GUI thread went without running its timers.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    connect(&ticker, &QTimer::timeout, this, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });

    {
        ViewerWidget widget;
        widget.resize(200, 150);
        struct Shown
        {
            int frame;
            bool decoded;
            qint64 at;
        };
        QList<Shown> shown;
        connect(&widget, &ViewerWidget::frameChanged, this,
                [&](int frame, const QImage &image) { shown.append({frame, !image.isNull(), clock.elapsed()}); });
        auto *movie = new QHEICMovie;
        QVERIFY(movie->open(path));
        QCOMPARE(movie->frameCount(), 3);
        QVERIFY(movie->jumpToFrame(0));
        lastTick = clock.elapsed();
        ticker.start();
        if (seeked) {
            widget.displayAnimation(movie);
            widget.stopPlayback();
            widget.seek(hangs);
            QCOMPARE(movie->lastErrorString(), QStringLiteral("The frame cannot be decoded"));
            widget.startPlayback();
        } else {
            widget.displayAnimation(movie);
        }
        // Twice round, and on to the next frame.
        QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 8, LumoraTest::Patience);
        widget.stopPlayback();
        ticker.stop();
        QVERIFY2(longestGap < QHEICMovie::guiWaitLimit() + slack,
                 qPrintable(QStringLiteral("the GUI thread was held for %1 ms").arg(longestGap)));

        // The hanging frame shows as a damaged one, each time round; the others as they are.
        int hung = 0;
        for (int i = 0; i < shown.size(); ++i) {
            QCOMPARE(shown[i].decoded, shown[i].frame != hangs);
            if (shown[i].frame != hangs || i == 0)
                continue;
            // Given up once: the next time it fails at once.
            if (hung++ > 0)
                QVERIFY2(shown[i].at - shown[i - 1].at < QHEICMovie::guiWaitLimit() / 2,
                         qPrintable(QStringLiteral("waited %1 ms again").arg(shown[i].at - shown[i - 1].at)));
        }
        QVERIFY(hung >= 2);
    }
    QHEICMovie::waitForDecodesAhead();
    QCOMPARE(pool.abandonedThreads(), 0);

    // Nothing reads like a crash: the helper was given up for time, and said so.
    const QStringList seen = warnings.texts(QtWarningMsg);
    const QRegularExpression forTime(QStringLiteral(
        "^QHEICMovie: frame \\d+ was not decoded within \\d+ ms|did not answer in time|request is given up"));
    for (const QString &line : seen)
        QVERIFY2(forTime.match(line).hasMatch(), qPrintable(line));
    QCOMPARE(seen.filter(QStringLiteral("QHEICMovie: frame %1 was not decoded").arg(hangs)).size(), 1);

    // No helper is left behind.
    pool.shutDownIdle();
    QCOMPARE(pool.running(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(LumoraTest::childProcesses(), before, 5000);
}

LUMORA_TEST(HangingFrameTest)
#include "tst_hangingframe.moc"
