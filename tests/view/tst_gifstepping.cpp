#include "support/testregistry.h"

#include "imageio/qstdmovie.h"
#include "view/viewerwidget.h"

#include <QFile>
#include <QImageReader>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <vector>

namespace {

// Frames decoded on the GUI thread and on the worker that gets frames ready.
std::atomic<int> guiDecodes{0};
std::atomic<int> workerDecodes{0};
QThread *guiThread = nullptr;

void countDecode(int, QStdMovie::Decode where)
{
    if (where == QStdMovie::Decode::WhenAsked && QThread::currentThread() == guiThread)
        ++guiDecodes;
    else
        ++workerDecodes;
}

void put16(QByteArray &bytes, int value)
{
    bytes.append(char(value & 0xff));
    bytes.append(char((value >> 8) & 0xff));
}

struct GifFrame
{
    QRect rect;
    int disposal = 1; // 1 keep, 2 background, 3 previous
    bool transparent = false;
    std::vector<quint8> pixels; // indices 0..127, index 0 transparent when transparent is set
};

// A GIF89a file of the frames over a canvas of size, with a 128-colour global table. The
// pixel data are LZW codes of 8 bits with a clear code every 64 pixels, so that the code size
// never grows: a valid stream that any decoder reads.
QByteArray gifBytes(QSize size, const std::vector<GifFrame> &frames)
{
    QByteArray bytes("GIF89a");
    put16(bytes, size.width());
    put16(bytes, size.height());
    bytes.append(char(0xf6)); // global table of 2^(6+1) entries
    bytes.append(char(0));    // background index
    bytes.append(char(0));
    for (int i = 0; i < 128; ++i) {
        const QColor colour = QColor::fromHsv((i * 37) % 360, 150 + i % 100, 100 + (i * 7) % 156);
        bytes.append(char(colour.red()));
        bytes.append(char(colour.green()));
        bytes.append(char(colour.blue()));
    }
    bytes.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const GifFrame &frame : frames) {
        bytes.append("\x21\xf9\x04", 3);
        bytes.append(char((frame.disposal << 2) | (frame.transparent ? 1 : 0)));
        put16(bytes, 5);
        bytes.append(char(0)); // transparent index
        bytes.append(char(0));
        bytes.append(char(0x2c));
        put16(bytes, frame.rect.x());
        put16(bytes, frame.rect.y());
        put16(bytes, frame.rect.width());
        put16(bytes, frame.rect.height());
        bytes.append(char(0));
        bytes.append(char(7)); // minimum code size: 128 colours
        QByteArray codes;
        for (size_t i = 0; i < frame.pixels.size(); ++i) {
            if (i % 64 == 0)
                codes.append(char(128));
            codes.append(char(frame.pixels[i]));
        }
        codes.append(char(129));
        for (int at = 0; at < codes.size(); at += 255) {
            const QByteArray block = codes.mid(at, 255);
            bytes.append(char(block.size()));
            bytes.append(block);
        }
        bytes.append(char(0));
    }
    bytes.append(char(0x3b));
    return bytes;
}

// frames frames over a 24 x 16 canvas: a full first frame, then rectangles of changing place
// and size, with the disposal given (0: each of the three in turn) and, when asked, holes of
// transparent pixels.
QByteArray animation(int count, int disposal, bool transparent)
{
    const QSize canvas(24, 16);
    std::vector<GifFrame> frames;
    for (int f = 0; f < count; ++f) {
        GifFrame frame;
        frame.rect = f == 0 ? QRect(QPoint(0, 0), canvas)
                            : QRect(f % 9, f % 5, 4 + (f * 5) % 15, 3 + (f * 3) % 9);
        frame.disposal = disposal > 0 ? disposal : 1 + f % 3;
        frame.transparent = transparent;
        for (int y = 0; y < frame.rect.height(); ++y)
            for (int x = 0; x < frame.rect.width(); ++x) {
                const int index = 1 + (f * 11 + x + 2 * y) % 127;
                frame.pixels.push_back(transparent && (x + y + f) % 3 == 0 ? 0 : index);
            }
        frames.push_back(frame);
    }
    return gifBytes(canvas, frames);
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
        QVERIFY(dir.isValid());
    }
    void cleanup()
    {
        QStdMovie::setDecodeHook(nullptr);
        QStdMovie::setKeptBytesLimit(-1);
        QStdMovie::waitForPreparedFrames();
    }

    void stepsBackAndForth_data();
    void stepsBackAndForth();

private:
    QTemporaryDir dir;
};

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
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(animation(count, disposal, transparent));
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
        QTRY_VERIFY_WITH_TIMEOUT(view->awaitedAnimationFrame() < 0, LumoraTest::Patience);
        QCOMPARE(guiDecodes.load() <= 2, true);
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.last().at(0).toInt(), expected);
        QCOMPARE(movie->currentFrameNumber(), expected);
        QVERIFY2(comparable(shown.last().at(1).value<QImage>()) == fresh[size_t(expected)],
                 qPrintable(QStringLiteral("frame %1").arg(expected)));
    };

    step([&] { widget.seek(count - 1); }, count - 1);
    if (QTest::currentTestFailed())
        return;
    for (int frame = count - 2; frame >= 0; --frame) {
        step([&] { widget.frameStepBack(); }, frame);
        if (QTest::currentTestFailed())
            return;
    }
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
#include "tst_gifstepping.moc"
