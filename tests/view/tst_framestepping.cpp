#include "support/giftestfiles.h"
#include "support/testregistry.h"

#include "imageio/imagereleaser.h"
#include "imageio/qheicmovie.h"
#include "imageio/qstdmovie.h"
#include "view/viewerwidget.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Frames decoded on the GUI thread and on the worker that gets frames ready.
std::atomic<int> guiDecodes{0};
std::atomic<int> workerDecodes{0};
// Times the worker decoded the animation again from its first frame.
std::atomic<int> replays{0};
QThread *guiThread = nullptr;

void countDecode(int frame, QStdMovie::Decode where)
{
    if (where == QStdMovie::Decode::WhenAsked && QThread::currentThread() == guiThread) {
        ++guiDecodes;
        return;
    }
    ++workerDecodes;
    if (frame == 0)
        ++replays;
}

// A replay on the worker halts before each frame it decodes until the test lets it go on.
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int waiting = 0;
};
Gate gate;

void haltReplays(int, QStdMovie::Decode where)
{
    if (where != QStdMovie::Decode::Prepared)
        return;
    std::unique_lock<std::mutex> lock(gate.mutex);
    ++gate.waiting;
    gate.changed.notify_all();
    gate.changed.wait(lock, [] { return gate.open; });
}

void openGate(bool open)
{
    const std::lock_guard<std::mutex> lock(gate.mutex);
    gate.open = open;
    gate.waiting = 0;
    gate.changed.notify_all();
}

bool replayHalted()
{
    std::unique_lock<std::mutex> lock(gate.mutex);
    return gate.changed.wait_for(lock, std::chrono::milliseconds(LumoraTest::Patience),
                                 [] { return gate.waiting > 0; });
}

// The animation at path shown paused in widget, with room for two of its 24x16 frames besides
// the one shown, so that stepping back from the end leaves the following frames out; null when
// it does not open.
QStdMovie *showPaused(ViewerWidget *widget, const QString &path)
{
    QStdMovie::setKeptBytesLimit(2 * 24 * 16 * 4);
    widget->resize(200, 150);
    auto *movie = new QStdMovie;
    if (!movie->open(path, "gif")) {
        delete movie;
        return nullptr;
    }
    widget->displayAnimation(movie);
    widget->stopPlayback();
    return movie;
}

// Waits, in short turns, until the view shows the frame it waited for.
bool frameArrives(const ImageViewerV2 *view)
{
    QElapsedTimer waited;
    waited.start();
    while (view->awaitedAnimationFrame() >= 0 && waited.elapsed() < LumoraTest::Patience)
        QTest::qWait(2);
    return view->awaitedAnimationFrame() < 0;
}

// Frames the view is handed in place of the movie's (by its frame hook), each of more than
// ImageReleaser::LargeBytes in a buffer of its own that records on which thread it is freed.
constexpr QSize trackedSize(4200, 4200);
std::thread::id guiThreadId;
std::atomic<int> trackedMade{0};
std::atomic<int> trackedFreedOnGuiThread{0};
std::atomic<int> trackedFreedElsewhere{0};

void freeTracked(void *buffer)
{
    std::free(buffer);
    ++(std::this_thread::get_id() == guiThreadId ? trackedFreedOnGuiThread : trackedFreedElsewhere);
}

bool trackedFrame(QPixmap *frame, void *)
{
    const int width = trackedSize.width();
    void *buffer = std::calloc(size_t(width) * size_t(trackedSize.height()), 4);
    if (!buffer)
        return false;
    const QImage image(static_cast<uchar *>(buffer), width, trackedSize.height(), width * 4,
                       QImage::Format_RGB32, freeTracked, buffer);
    *frame = QPixmap::fromImage(image);
    ++trackedMade;
    return true;
}

QImage comparable(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// Stepping through an animated GIF in the view: every frame shown is the frame a fresh decode
// of the file gives, and no step decodes more than a couple of frames on the GUI thread.
class GifSteppingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        guiThread = QThread::currentThread();
        guiThreadId = std::this_thread::get_id();
        QVERIFY(dir.isValid());
    }
    void cleanup()
    {
        openGate(true);
        QStdMovie::setDecodeHook(nullptr);
        QStdMovie::setKeptBytesLimit(-1);
        QStdMovie::waitForPreparedFrames();
    }

    void stepsBackAndForth_data();
    void stepsBackAndForth();
    void playsWithoutDecodingOnTheGuiThread_data();
    void playsWithoutDecodingOnTheGuiThread();
    void playbackWaitsForTheFrame();
    void closedWhileAFrameIsGotReady_data();
    void closedWhileAFrameIsGotReady();
    void largeFramesReplacedAreFreedOffTheGuiThread();

private:
    QString writeAnimation(const QString &name, int count);
    // count frames of 4 x 4 pixels over a canvas of more than a megapixel.
    QString writeLargeCanvas(const QString &name, int count);

    QTemporaryDir dir;
};

QString GifSteppingTest::writeAnimation(const QString &name, int count)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(GifTestFiles::animation(count, 0, true)) < 0)
        return QString();
    return path;
}

QString GifSteppingTest::writeLargeCanvas(const QString &name, int count)
{
    std::vector<GifTestFiles::Frame> frames;
    for (int i = 0; i < count; ++i) {
        GifTestFiles::Frame frame;
        frame.rect = QRect((i * 97) % 1096, (i * 61) % 996, 4, 4);
        frame.pixels.assign(16, static_cast<unsigned char>(1 + (i * 5) % 127));
        frames.push_back(frame);
    }
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(GifTestFiles::gif(QSize(1100, 1000), frames)) < 0)
        return QString();
    return path;
}

void GifSteppingTest::playsWithoutDecodingOnTheGuiThread_data()
{
    QTest::addColumn<bool>("large"); // frames of more than a megapixel
    QTest::newRow("small frames") << false;
    QTest::newRow("frames over a megapixel") << true;
}

// Played, each next frame is decoded on the worker while the one before shows: the GUI thread
// decodes none after the first, and shows every frame in its order, as a fresh decode gives it.
void GifSteppingTest::playsWithoutDecodingOnTheGuiThread()
{
    QFETCH(bool, large);
    const int count = 10;
    const QString path = large ? writeLargeCanvas(QStringLiteral("plays-large.gif"), count)
                               : writeAnimation(QStringLiteral("plays.gif"), count);
    QVERIFY(!path.isEmpty());
    std::vector<QImage> fresh;
    {
        QImageReader reader(path, "gif");
        while (reader.canRead())
            fresh.push_back(comparable(reader.read()));
    }
    QCOMPARE(int(fresh.size()), count);
    // Room for two frames besides the one shown: every round decodes the animation again.
    QStdMovie::setKeptBytesLimit(2 * fresh.front().sizeInBytes());
    QStdMovie::setDecodeHook(countDecode);

    ViewerWidget widget;
    widget.resize(200, 150);
    auto *movie = new QStdMovie;
    QVERIFY(movie->open(path, "gif"));
    guiDecodes = 0;
    workerDecodes = 0;
    QSignalSpy shown(&widget, &ViewerWidget::frameChanged);
    widget.displayAnimation(movie);
    QVERIFY(widget.imageViewer()->isAnimationRunning());
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= count + 3, LumoraTest::Patience);
    widget.stopPlayback();

    QCOMPARE(guiDecodes.load(), 0);
    QVERIFY2(workerDecodes >= count + 2, qPrintable(QString::number(workerDecodes.load())));
    for (int i = 0; i < shown.size(); ++i) {
        QCOMPARE(shown.at(i).at(0).toInt(), i % count);
        QVERIFY2(comparable(shown.at(i).at(1).value<QImage>()) == fresh[size_t(i % count)],
                 qPrintable(QStringLiteral("frame %1").arg(i % count)));
    }
}

// Played, a frame of hundreds of megabytes that the next one replaces is freed off the GUI
// thread: giving its pages back would hold the window for a tenth of a second a frame. The
// view's last hold on it, its pixmap, goes to the thread that lets go of large pictures; the
// frame shown stays.
void GifSteppingTest::largeFramesReplacedAreFreedOffTheGuiThread()
{
    const QString path = writeAnimation(QStringLiteral("replaced.gif"), 6);
    QVERIFY(!path.isEmpty());
    QVERIFY(qint64(trackedSize.width()) * trackedSize.height() * 4 > ImageReleaser::LargeBytes);
    trackedMade = 0;
    trackedFreedOnGuiThread = 0;
    trackedFreedElsewhere = 0;

    ViewerWidget widget;
    widget.resize(200, 150);
    widget.setFrameHook(trackedFrame, nullptr);
    auto *movie = new QStdMovie;
    QVERIFY(movie->open(path, "gif"));
    int shown = 0;
    connect(&widget, &ViewerWidget::frameChanged, &widget, [&shown] { ++shown; });
    widget.displayAnimation(movie);
    QTRY_VERIFY_WITH_TIMEOUT(shown >= 5, LumoraTest::Patience);
    widget.stopPlayback();
    ImageReleaser::waitForReleases();

    QCOMPARE(trackedMade.load(), shown);
    QCOMPARE(trackedFreedOnGuiThread.load(), 0);
    QCOMPARE(trackedFreedElsewhere.load(), shown - 1);
    QCOMPARE(widget.imageViewer()->sourceSize(), trackedSize);
}

// Playback that reaches a frame the source has to get ready waits for it, then goes on; play
// pressed while a stepped-to frame is got ready starts from that frame; pause stops that.
void GifSteppingTest::playbackWaitsForTheFrame()
{
    const QString path = writeAnimation(QStringLiteral("play.gif"), 20);
    QVERIFY(!path.isEmpty());
    ViewerWidget widget;
    QStdMovie *movie = showPaused(&widget, path);
    QVERIFY(movie);
    ImageViewerV2 *view = widget.imageViewer();
    QSignalSpy shown(&widget, &ViewerWidget::frameChanged);

    widget.seek(19);
    QTRY_VERIFY_WITH_TIMEOUT(view->awaitedAnimationFrame() < 0, LumoraTest::Patience);
    QCOMPARE(shown.last().at(0).toInt(), 19);

    QStdMovie::setDecodeHook(haltReplays);
    openGate(false);
    const auto release = qScopeGuard([] { openGate(true); });
    widget.seek(5);
    QVERIFY(replayHalted());
    QCOMPARE(view->awaitedAnimationFrame(), 5);
    QCOMPARE(movie->currentFrameNumber(), 19);
    // Played while waiting: it counts as running, and nothing else is shown meanwhile.
    shown.clear();
    widget.pauseResumePlayback();
    QVERIFY(view->isAnimationRunning());
    QTest::qWait(50);
    QVERIFY(shown.isEmpty());
    openGate(true);
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 3, LumoraTest::Patience);
    QCOMPARE(shown.at(0).at(0).toInt(), 5);
    QCOMPARE(shown.at(1).at(0).toInt(), 6);
    QCOMPARE(shown.at(2).at(0).toInt(), 7);
    QVERIFY(view->isAnimationRunning());

    // Paused while waiting: the frame still comes, playback does not go on.
    widget.stopPlayback();
    QTRY_VERIFY_WITH_TIMEOUT(view->awaitedAnimationFrame() < 0, LumoraTest::Patience);
    const int at = movie->currentFrameNumber();
    QVERIFY(at >= 2);
    openGate(false);
    widget.seek(at - 2);
    QCOMPARE(view->awaitedAnimationFrame(), at - 2);
    QVERIFY(replayHalted());
    widget.pauseResumePlayback();
    QVERIFY(view->isAnimationRunning());
    widget.pauseResumePlayback();
    QVERIFY(!view->isAnimationRunning());
    openGate(true);
    QTRY_VERIFY_WITH_TIMEOUT(view->awaitedAnimationFrame() < 0, LumoraTest::Patience);
    QCOMPARE(movie->currentFrameNumber(), at - 2);
    shown.clear();
    QTest::qWait(100);
    QVERIFY(shown.isEmpty());
    QVERIFY(!view->isAnimationRunning());
}

void GifSteppingTest::closedWhileAFrameIsGotReady_data()
{
    QTest::addColumn<bool>("playing"); // the next frame decoded ahead, else a step back
    QTest::newRow("stepped back") << false;
    QTest::newRow("playing") << true;
}

// The movie goes while a frame is got ready on the worker: nothing is shown any more, and the
// worker lets go of the file once it stops.
void GifSteppingTest::closedWhileAFrameIsGotReady()
{
    QFETCH(bool, playing);
    // Played, frames over a megapixel are waited for off the GUI thread.
    const QString path = playing ? writeLargeCanvas(QStringLiteral("closed-playing.gif"), 30)
                                 : writeAnimation(QStringLiteral("closed.gif"), 30);
    QVERIFY(!path.isEmpty());
    {
        ViewerWidget widget;
        QVERIFY(showPaused(&widget, path));
        widget.seek(29);
        QTRY_VERIFY_WITH_TIMEOUT(widget.imageViewer()->awaitedAnimationFrame() < 0, LumoraTest::Patience);
        // The frame after the one shown is decoded ahead; what is asked for next waits.
        QStdMovie::waitForPreparedFrames();

        QStdMovie::setDecodeHook(haltReplays);
        openGate(false);
        if (playing) {
            // Frame 0 comes from the decode ahead, which then halts before frame 1.
            widget.startPlayback();
            QTRY_COMPARE_WITH_TIMEOUT(widget.imageViewer()->awaitedAnimationFrame(), 1,
                                      LumoraTest::Patience);
            QVERIFY(replayHalted());
        } else {
            widget.frameStepBack();
            widget.frameStepBack();
            QVERIFY(replayHalted());
            QCOMPARE(widget.imageViewer()->awaitedAnimationFrame(), 27);
        }
        QSignalSpy shown(&widget, &ViewerWidget::frameChanged);
        widget.closeImage();
        QCOMPARE(widget.imageViewer()->awaitedAnimationFrame(), -1);
        QVERIFY(LumoraTest::isOpenInProcess(path));
        openGate(true);
        QStdMovie::waitForPreparedFrames();
        QVERIFY(!LumoraTest::isOpenInProcess(path));
        QTest::qWait(50);
        QVERIFY(shown.isEmpty());
    }
    QVERIFY(!LumoraTest::isOpenInProcess(path));
}

void GifSteppingTest::stepsBackAndForth_data()
{
    QTest::addColumn<int>("disposal");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<int>("keptFrames"); // frames of the canvas the movie may keep; 0: default

    QTest::newRow("kept, transparent") << 1 << true << 0;
    QTest::newRow("background, transparent") << 2 << true << 6;
    QTest::newRow("previous, transparent") << 3 << true << 6;
    QTest::newRow("mixed, opaque") << 0 << false << 6;
    QTest::newRow("mixed, transparent, two kept") << 0 << true << 2;
}

void GifSteppingTest::stepsBackAndForth()
{
    QFETCH(int, disposal);
    QFETCH(bool, transparent);
    QFETCH(int, keptFrames);

    const int count = 40;
    const QString path = dir.filePath(QStringLiteral("steps-%1-%2-%3.gif")
                                          .arg(disposal).arg(transparent).arg(keptFrames));
    // Each disposal method, transparent holes and frames of changing size.
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(GifTestFiles::animation(count, disposal, transparent));
    }

    std::vector<QImage> fresh;
    {
        QImageReader reader(path, "gif");
        while (reader.canRead()) {
            const QImage frame = reader.read();
            if (frame.isNull())
                break;
            fresh.push_back(comparable(frame));
        }
    }
    QCOMPARE(int(fresh.size()), count);

    if (keptFrames > 0)
        QStdMovie::setKeptBytesLimit(qint64(keptFrames) * fresh.front().sizeInBytes());
    QStdMovie::setDecodeHook(countDecode);

    ViewerWidget widget;
    widget.resize(200, 150);
    auto *movie = new QStdMovie;
    QVERIFY(movie->open(path, "gif"));
    QCOMPARE(movie->frameCount(), count);
    widget.displayAnimation(movie);
    widget.stopPlayback();
    ImageViewerV2 *view = widget.imageViewer();
    QSignalSpy shown(&widget, &ViewerWidget::frameChanged);

    // Each step: the frame number and the image the view reports (what the page shows and
    // exports), the frames decoded on the GUI thread for it.
    auto step = [&](auto action, int expected) {
        guiDecodes = 0;
        shown.clear();
        action();
        QVERIFY2(guiDecodes <= 2, qPrintable(QStringLiteral("%1 frames decoded on the GUI thread to show frame %2")
                                                 .arg(guiDecodes.load()).arg(expected)));
        QVERIFY(frameArrives(view));
        QVERIFY(guiDecodes <= 2);
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.last().at(0).toInt(), expected);
        QCOMPARE(movie->currentFrameNumber(), expected);
        QVERIFY2(comparable(shown.last().at(1).value<QImage>()) == fresh[size_t(expected)],
                 qPrintable(QStringLiteral("frame %1").arg(expected)));
    };

    step([&] { widget.seek(count - 1); }, count - 1);
    if (QTest::currentTestFailed())
        return;
    replays = 0;
    for (int frame = count - 2; frame >= 0; --frame) {
        step([&] { widget.frameStepBack(); }, frame);
        if (QTest::currentTestFailed())
            return;
    }
    // Each replay leaves the frames before the one asked for ready, as many as there is room
    // for.
    if (keptFrames > 0)
        QVERIFY2(replays <= count / keptFrames + 2, qPrintable(QString::number(replays.load())));
    // Back over the start to the last frame, then forwards, then about by the seek bar.
    step([&] { widget.frameStepBack(); }, count - 1);
    step([&] { widget.frameStep(); }, 0);
    for (int frame = 1; frame < 6; ++frame)
        step([&] { widget.frameStep(); }, frame);
    for (const int frame : {30, 12, 13, 11, 25, 3, 39, 38})
        step([&] { widget.seek(frame); }, frame);
    QVERIFY(workerDecodes > 0);
}

LUMORA_TEST(GifSteppingTest)

namespace {

std::atomic<int> heifGuiDecodes{0};

void countHeifDecode(int, QHEICMovie::Decode where)
{
    if (where == QHEICMovie::Decode::WhenAsked && QThread::currentThread() == guiThread)
        ++heifGuiDecodes;
}

} // namespace

// Stepping through a HEIF sequence of large frames: each frame is decoded off the GUI thread
// and shown when done, whichever way the user steps or plays.
class HeifSteppingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { guiThread = QThread::currentThread(); }
    void cleanup()
    {
        QHEICMovie::setDecodeHook(nullptr);
        QHEICMovie::setQuickDecodePixels(-1);
        QHEICMovie::waitForDecodesAhead();
    }

    void stepsWithoutDecodingOnTheGuiThread();
};

void HeifSteppingTest::stepsWithoutDecodingOnTheGuiThread()
{
    const QString path = LumoraTest::dataPath("collection-primary-first.heic");
    std::vector<QImage> fresh;
    for (int frame = 0; frame < 3; ++frame) {
        QHEICMovie movie;
        QVERIFY(movie.open(path));
        QVERIFY(movie.jumpToFrame(frame));
        fresh.push_back(comparable(movie.currentPixmap().toImage()));
        QVERIFY(!fresh.back().isNull());
    }
    QHEICMovie::waitForDecodesAhead();

    // Its frames count as large here.
    QHEICMovie::setQuickDecodePixels(0);
    QHEICMovie::setDecodeHook(countHeifDecode);
    ViewerWidget widget;
    widget.resize(200, 150);
    auto *movie = new QHEICMovie;
    QVERIFY(movie->open(path));
    QVERIFY(movie->jumpToFrame(0));
    widget.displayAnimation(movie);
    widget.stopPlayback();
    ImageViewerV2 *view = widget.imageViewer();
    QSignalSpy shown(&widget, &ViewerWidget::frameChanged);

    auto step = [&](auto action, int expected) {
        heifGuiDecodes = 0;
        shown.clear();
        action();
        QVERIFY(frameArrives(view));
        QCOMPARE(heifGuiDecodes.load(), 0);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.last().at(0).toInt(), expected);
        QVERIFY2(comparable(shown.last().at(1).value<QImage>()) == fresh[size_t(expected)],
                 qPrintable(QStringLiteral("frame %1").arg(expected)));
    };
    step([&] { widget.seek(2); }, 2);
    step([&] { widget.frameStepBack(); }, 1);
    step([&] { widget.frameStepBack(); }, 0);
    step([&] { widget.frameStepBack(); }, 2);
    step([&] { widget.frameStep(); }, 0);
    step([&] { widget.frameStep(); }, 1);
    step([&] { widget.seek(0); }, 0);

    // Played: each frame is waited for, none decoded here, in their order.
    heifGuiDecodes = 0;
    shown.clear();
    widget.startPlayback();
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 4, LumoraTest::Patience);
    widget.stopPlayback();
    QCOMPARE(heifGuiDecodes.load(), 0);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(shown.at(i).at(0).toInt(), (i + 1) % 3);
}

LUMORA_TEST(HeifSteppingTest)
#include "tst_framestepping.moc"
