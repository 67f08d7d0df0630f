#include "support/giftestfiles.h"
#include "support/heiffaults.h"
#include "support/logcatcher.h"
#include "support/testregistry.h"
#include "support/trackedframes.h"

#include "imageio/imagereleaser.h"
#include "imageio/qheicmovie.h"
#include "imageio/qstdmovie.h"
#include "imageio/tiffpages.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>
#include <QtEndian>
#include <QVector>
#include <QtPlugin>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {


bool near(QRgb pixel, const QColor &expected, int tolerance)
{
    return qAbs(qRed(pixel) - expected.red()) <= tolerance
            && qAbs(qGreen(pixel) - expected.green()) <= tolerance
            && qAbs(qBlue(pixel) - expected.blue()) <= tolerance;
}

// Checks the size and the colour at the centre of a frame.
bool frameIs(const QImage &image, const QSize &size, const QColor &colour, int tolerance = 12)
{
    if (image.isNull() || image.size() != size)
        return false;
    return near(image.pixel(size.width() / 2, size.height() / 2), colour, tolerance);
}

struct Frame
{
    QSize size;
    QColor colour;
};

// The three top-level images of the collection fixtures, in file order.
const Frame collection[3] = {
    {QSize(64, 48), QColor(255, 0, 0)},
    {QSize(80, 40), QColor(0, 200, 0)},
    {QSize(96, 32), QColor(0, 0, 255)},
};

const QColor rgb[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};

// The decodes a movie reports through its hook, in order, and a gate that holds the decode
// ahead of one frame on its worker thread until the test opens it.
struct Decodes
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int, QHEICMovie::Decode>> seen;
    int gatedFrame = -1;
    bool gateEntered = false;
    bool gateOpen = false;
    bool gateGaveUp = false;

    static Decodes &instance()
    {
        static Decodes decodes;
        return decodes;
    }

    static void hook(int frame, QHEICMovie::Decode where)
    {
        Decodes &d = instance();
        std::unique_lock<std::mutex> lock(d.mutex);
        d.seen.emplace_back(frame, where);
        if (where == QHEICMovie::Decode::Ahead && frame == d.gatedFrame) {
            d.gateEntered = true;
            d.changed.notify_all();
            if (!d.changed.wait_for(lock, std::chrono::milliseconds(LumoraTest::Patience), [&d] { return d.gateOpen; }))
                d.gateGaveUp = true;
        }
        d.changed.notify_all();
    }

    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        seen.clear();
        gatedFrame = -1;
        gateEntered = gateOpen = gateGaveUp = false;
    }

    // Waits until a decode of frame ahead has started (and consumes it from the record).
    bool waitForAhead(int frame)
    {
        std::unique_lock<std::mutex> lock(mutex);
        const auto match = [this, frame] {
            return std::find(seen.begin(), seen.end(), std::make_pair(frame, QHEICMovie::Decode::Ahead)) != seen.end();
        };
        if (!changed.wait_for(lock, std::chrono::milliseconds(LumoraTest::Patience), match))
            return false;
        seen.erase(std::find(seen.begin(), seen.end(), std::make_pair(frame, QHEICMovie::Decode::Ahead)));
        return true;
    }

    bool waitForGate()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(LumoraTest::Patience), [this] { return gateEntered; });
    }

    void openGate()
    {
        std::lock_guard<std::mutex> lock(mutex);
        gateOpen = true;
        changed.notify_all();
    }

    int count(int frame, QHEICMovie::Decode where)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(std::count(seen.begin(), seen.end(), std::make_pair(frame, where)));
    }
};

// Frame i of the file as a fresh reader decodes it, and as the pixmap Qt makes of that.
QVector<QImage> readFrames(const QString &path, bool asPixmap)
{
    QVector<QImage> frames;
    QImageReader reader(path);
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i))
            return {};
        const QImage image = reader.read();
        frames << (asPixmap ? QPixmap::fromImage(image).toImage() : image);
    }
    return frames;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The collection of a small primary and a 2048x1536 second image, whose second image declares
// width x height in its 'ispe' box (version and flags, then width and height, big-endian)
// instead; empty when the box is not found once.
QByteArray secondDeclaring(quint32 width, quint32 height)
{
    QFile source(LumoraTest::dataPath("small-primary-large-second.heic"));
    if (!source.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = source.readAll();
    const QByteArray declared = QByteArray("ispe") + QByteArray::fromHex("00000000" "00000800" "00000600");
    const int at = bytes.indexOf(declared);
    if (at < 0 || bytes.indexOf(declared, at + 1) >= 0)
        return QByteArray();
    QByteArray size(8, '\0');
    for (int i = 0; i < 4; ++i) {
        size[i] = char(width >> (24 - 8 * i));
        size[4 + i] = char(height >> (24 - 8 * i));
    }
    return bytes.replace(at + 8, 8, size);
}

} // namespace

class HeicMovieTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playsTopLevelImages();
    void wrapsAround();
    void outOfRangeKeepsFrame();
    void singleImageIsOneFrame();
    void startsAtPrimaryImage();
    void decodesAgainOnEveryCall();
    void pixmapAsFromTheReadersImage_data();
    void pixmapAsFromTheReadersImage();
    void invalidSources_data();
    void invalidSources();
    void neverOpened();
    void reopenDropsPreviousFile();
    void damagedPayload_data();
    void damagedPayload();
    void deleteThroughProxyClosesFile();
    void copiesAreIndependent();
    void copiesThroughMetaType();
    void refusedFiles_data();
    void refusedFiles();
    void framesAheadAreTheFramesRead_data();
    void framesAheadAreTheFramesRead();
    void largeFrameDecodedWhenAsked();
    void failureAheadIsThatFramesFailure_data();
    void failureAheadIsThatFramesFailure();
    void endsWhileDecodingAhead_data();
    void endsWhileDecodingAhead();
    void fileWrittenAfterOpening();
    void firstFrameDecodedBeforeHandOver_data();
    void firstFrameDecodedBeforeHandOver();
    void framesConvertedForTheScreenOffTheViewersThread_data();
    void framesConvertedForTheScreenOffTheViewersThread();
    void init();
    void cleanup();

private:
    QTemporaryDir dir;
};

void HeicMovieTest::init()
{
    Decodes::instance().reset();
    QHEICMovie::setDecodeHook(&Decodes::hook);
}

void HeicMovieTest::cleanup()
{
    Decodes::instance().openGate();
    QHEICMovie::waitForDecodesAhead();
    QHEICMovie::setDecodeHook(nullptr);
}

void HeicMovieTest::initTestCase()
{
    qRegisterMetaType<QHEICMovie>("QHEICMovie");
    QVERIFY(dir.isValid());

    // Two TIFF pages under a HEIF name, the second one pixel more each way than the limit
    // allows: a few tens of kB on disk, 33 MB as a one-bit picture.
    QFile tiff(dir.filePath(QStringLiteral("two-pages-tiff.heic")));
    QVERIFY(tiff.open(QIODevice::WriteOnly));
    tiff.write(blankTiffPages({QSize(40, 30), QSize(16385, 16385)}));
    tiff.close();
    {
        QImageReader reader(tiff.fileName());
        QCOMPARE(reader.format(), QByteArray("tiff"));
        QCOMPARE(reader.imageCount(), 2);
        QVERIFY(reader.jumpToImage(1));
        QCOMPARE(reader.size(), QSize(16385, 16385));
    }
    QVERIFY(QFile::copy(LumoraTest::dataPath("animated-3frames.gif"),
                        dir.filePath(QStringLiteral("animated-gif.heic"))));

    // A collection whose second image declares 17000x17000 instead of 2048x1536.
    const QByteArray bytes = secondDeclaring(17000, 17000);
    QVERIFY(!bytes.isEmpty());
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("second-declared-17000x17000.heic")), bytes));
}

void HeicMovieTest::playsTopLevelImages()
{
    QHEICMovie movie;
    QVERIFY(movie.open(LumoraTest::dataPath("collection-primary-first.heic")));
    QVERIFY(movie.isValid());
    QCOMPARE(movie.frameCount(), 3);
    QCOMPARE(movie.loopCount(), -1);

    for (int i = 0; i < 3; ++i) {
        QVERIFY(movie.jumpToFrame(i));
        QCOMPARE(movie.currentFrameNumber(), i);
        QCOMPARE(movie.nextFrameDelay(), 100);
        QCOMPARE(movie.frameRect(), QRect(QPoint(0, 0), collection[i].size));
        QVERIFY2(frameIs(movie.currentImage(), collection[i].size, collection[i].colour),
                 qPrintable(QStringLiteral("frame %1").arg(i)));
        const QPixmap pixmap = movie.currentPixmap();
        QCOMPARE(pixmap.size(), collection[i].size);
        QVERIFY(frameIs(pixmap.toImage(), collection[i].size, collection[i].colour));
    }
}

void HeicMovieTest::wrapsAround()
{
    QHEICMovie movie;
    QVERIFY(movie.open(LumoraTest::dataPath("collection-primary-first.heic")));
    QVERIFY(movie.jumpToFrame(0));

    const int expected[] = {1, 2, 0, 1, 2, 0};
    for (const int next : expected) {
        QVERIFY(movie.jumpToNextFrame());
        QCOMPARE(movie.currentFrameNumber(), next);
        QVERIFY(frameIs(movie.currentImage(), collection[next].size, collection[next].colour));
    }
}

void HeicMovieTest::outOfRangeKeepsFrame()
{
    QHEICMovie movie;
    QVERIFY(movie.open(LumoraTest::dataPath("collection-primary-first.heic")));
    QVERIFY(movie.jumpToFrame(2));

    for (const int frame : {3, -1, 100, INT_MIN}) {
        QVERIFY(!movie.jumpToFrame(frame));
        QCOMPARE(movie.currentFrameNumber(), 2);
        QCOMPARE(movie.frameRect().size(), collection[2].size);
    }
    QVERIFY(frameIs(movie.currentImage(), collection[2].size, collection[2].colour));
}

void HeicMovieTest::singleImageIsOneFrame()
{
    // The read worker shows such a file as a still; stepping must still stay on the image.
    QHEICMovie movie;
    QVERIFY(movie.open(LumoraTest::dataPath("still-101x61.heic")));
    QCOMPARE(movie.frameCount(), 1);
    QCOMPARE(movie.currentFrameNumber(), 0);
    QCOMPARE(movie.frameRect(), QRect(0, 0, 101, 61));
    QVERIFY(movie.jumpToNextFrame());
    QCOMPARE(movie.currentFrameNumber(), 0);
    QVERIFY(!movie.jumpToFrame(1));
    const QImage image = movie.currentImage();
    QCOMPARE(image.size(), QSize(101, 61));
    QVERIFY(near(image.pixel(20, 10), QColor(255, 0, 0), 12));
    QVERIFY(near(image.pixel(80, 50), QColor(255, 255, 0), 12));
}

void HeicMovieTest::startsAtPrimaryImage()
{
    QHEICMovie movie;
    QVERIFY(movie.open(LumoraTest::dataPath("collection-primary-second.heic")));
    QCOMPARE(movie.frameCount(), 3);
    // The reader starts at the primary image; the frame number says so too.
    QCOMPARE(movie.currentFrameNumber(), 1);
    QCOMPARE(movie.frameRect().size(), collection[1].size);
    QVERIFY(frameIs(movie.currentImage(), collection[1].size, collection[1].colour));

    QVERIFY(movie.jumpToNextFrame());
    QCOMPARE(movie.currentFrameNumber(), 2);
    QVERIFY(frameIs(movie.currentImage(), collection[2].size, collection[2].colour));

    QVERIFY(movie.jumpToFrame(0));
    QCOMPARE(movie.currentFrameNumber(), 0);
    QVERIFY(frameIs(movie.currentImage(), collection[0].size, collection[0].colour));
}

void HeicMovieTest::decodesAgainOnEveryCall()
{
    QHEICMovie movie;
    QVERIFY(movie.open(LumoraTest::dataPath("collection-primary-first.heic")));
    QVERIFY(movie.jumpToFrame(1));
    const QImage first = movie.currentImage();
    const QImage second = movie.currentImage();
    QVERIFY(!first.isNull());
    QCOMPARE(second, first);
    QCOMPARE(movie.currentFrameNumber(), 1);
}

// A frame comes as a reader gives it; its pixmap, whose pixels the decoder delivers in the
// pixmap's own format, is the one Qt makes of that image: same format, same pixels.
void HeicMovieTest::pixmapAsFromTheReadersImage_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("collection") << QStringLiteral("collection-primary-first.heic");
    QTest::newRow("grid") << QStringLiteral("grid-420-rot90-mirror1-90x170.heic");
    QTest::newRow("10-bit") << QStringLiteral("still-10bit-48x32.heic");
    QTest::newRow("alpha") << QStringLiteral("alpha-64x64.heic");
}

void HeicMovieTest::pixmapAsFromTheReadersImage()
{
    QFETCH(QString, file);
    const QString path = LumoraTest::dataPath(file);
    QHEICMovie movie;
    QVERIFY(movie.open(path));
    QImageReader reader(path);
    for (int i = 0; i < movie.frameCount(); ++i) {
        QVERIFY(movie.jumpToFrame(i));
        QVERIFY(reader.jumpToImage(i));
        const QImage read = reader.read();
        const QImage image = movie.currentImage();
        QCOMPARE(image.format(), read.format());
        QCOMPARE(image, read);
        const QImage expected = QPixmap::fromImage(read).toImage();
        const QImage shown = movie.currentPixmap().toImage();
        QCOMPARE(shown.format(), expected.format());
        QCOMPARE(shown, expected);
    }
}

void HeicMovieTest::invalidSources_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("11-byte file") << LumoraTest::dataPath("tiny-11bytes.heic");
    QTest::newRow("cut inside the meta box") << LumoraTest::dataPath("cut-in-meta.heic");
    QTest::newRow("missing file") << dir.filePath(QStringLiteral("gone.heic"));
    QTest::newRow("folder") << dir.path();
    // Never opened: a pipe without a writer would block for good, a device never ends.
    const QString fifo = dir.filePath(QStringLiteral("pipe.heic"));
    if (!QFileInfo::exists(fifo))
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QTest::newRow("named pipe") << fifo;
    QTest::newRow("device") << QStringLiteral("/dev/zero");
}

void HeicMovieTest::invalidSources()
{
    QFETCH(QString, path);

    QHEICMovie movie;
    QVERIFY(!movie.open(path));
    QVERIFY(!movie.isValid());
    QCOMPARE(movie.frameCount(), 0);
    QVERIFY(movie.frameRect().isEmpty());
    QVERIFY(movie.currentImage().isNull());
    QVERIFY(movie.currentPixmap().isNull());
    QVERIFY(!movie.jumpToFrame(0));
    QVERIFY(!movie.jumpToNextFrame());
    QCOMPARE(movie.currentFrameNumber(), 0);
    QCOMPARE(movie.nextFrameDelay(), 100);
    QCOMPARE(movie.loopCount(), -1);
    QVERIFY(!movie.lastErrorString().isEmpty());
}

void HeicMovieTest::neverOpened()
{
    QHEICMovie movie;
    QVERIFY(!movie.isValid());
    QCOMPARE(movie.frameCount(), 0);
    QVERIFY(movie.currentImage().isNull());
    QVERIFY(!movie.jumpToNextFrame());
    QVERIFY(movie.lastErrorString().isEmpty());
}

void HeicMovieTest::reopenDropsPreviousFile()
{
    const QString path = LumoraTest::dataPath("collection-primary-first.heic");
    QHEICMovie movie;
    QVERIFY(movie.open(path));
    QVERIFY(LumoraTest::isOpenInProcess(path));

    QVERIFY(!movie.open(LumoraTest::dataPath("tiny-11bytes.heic")));
    QVERIFY(!LumoraTest::isOpenInProcess(path));
    QCOMPARE(movie.frameCount(), 0);
    QVERIFY(movie.currentImage().isNull());
}

void HeicMovieTest::damagedPayload_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("payload overwritten") << "bad-payload.heic";
    // The image is listed, its data lies beyond the end of the file.
    QTest::newRow("truncated") << "truncated.heic";
}

void HeicMovieTest::damagedPayload()
{
    QFETCH(QString, file);
    // Parses, so it opens with its one frame, but the frame never decodes.
    QHEICMovie movie;
    QVERIFY(movie.open(LumoraTest::dataPath(file)));
    QCOMPARE(movie.frameCount(), 1);
    QCOMPARE(movie.frameRect(), QRect(0, 0, 101, 61));
    QVERIFY(movie.currentImage().isNull());
    QVERIFY(movie.currentPixmap().isNull());
    QVERIFY(movie.jumpToNextFrame());
    QVERIFY(movie.currentImage().isNull());
}

void HeicMovieTest::deleteThroughProxyClosesFile()
{
    const QString path = LumoraTest::dataPath("collection-primary-first.heic");
    QVERIFY(!LumoraTest::isOpenInProcess(path));
    auto *movie = new QHEICMovie;
    QVERIFY(movie->open(path));
    QVERIFY(!movie->currentImage().isNull());
    QVERIFY(LumoraTest::isOpenInProcess(path));

    QMovieProxy *proxy = movie;
    delete proxy;
    // The decode of the next frame ahead has the opening until it ends.
    QStdMovie::waitForPreparedFrames();
    QHEICMovie::waitForDecodesAhead();
    QVERIFY(!LumoraTest::isOpenInProcess(path));
}

void HeicMovieTest::copiesAreIndependent()
{
    auto original = std::make_unique<QHEICMovie>();
    QVERIFY(original->open(LumoraTest::dataPath("collection-primary-first.heic")));
    QVERIFY(original->jumpToFrame(2));

    QHEICMovie copy(*original);
    QVERIFY(copy.isValid());
    QCOMPARE(copy.frameCount(), 3);
    QCOMPARE(copy.currentFrameNumber(), 2);
    QCOMPARE(copy.currentImage(), original->currentImage());

    // Each has a reader of its own: moving one leaves the other where it was.
    QVERIFY(copy.jumpToFrame(0));
    QCOMPARE(original->currentFrameNumber(), 2);
    QVERIFY(frameIs(original->currentImage(), collection[2].size, collection[2].colour));

    QHEICMovie assigned;
    assigned = *original;
    original.reset();
    QCOMPARE(assigned.currentFrameNumber(), 2);
    QVERIFY(frameIs(assigned.currentImage(), collection[2].size, collection[2].colour));
    QVERIFY(copy.jumpToNextFrame());
    QVERIFY(frameIs(copy.currentImage(), collection[1].size, collection[1].colour));

    // Self-assignment keeps the source working.
    QHEICMovie &alias = assigned;
    assigned = alias;
    QVERIFY(frameIs(assigned.currentImage(), collection[2].size, collection[2].colour));

    // Moving hands the reader over; the moved-from source is empty, not dangling.
    QHEICMovie moved(std::move(assigned));
    QVERIFY(moved.isValid());
    QCOMPARE(moved.currentFrameNumber(), 2);
    QVERIFY(!assigned.isValid());
    QCOMPARE(assigned.frameCount(), 0);

    // Copies of an invalid source stay invalid.
    QHEICMovie broken;
    QVERIFY(!broken.open(LumoraTest::dataPath("cut-in-meta.heic")));
    const QHEICMovie brokenCopy(broken);
    QVERIFY(!brokenCopy.isValid());
    const QHEICMovie emptyCopy{QHEICMovie()};
    QVERIFY(!emptyCopy.isValid());
}

void HeicMovieTest::copiesThroughMetaType()
{
    const int id = QMetaType::type("QHEICMovie");
    QVERIFY(id != QMetaType::UnknownType);

    QHEICMovie movie;
    QVERIFY(movie.open(LumoraTest::dataPath("collection-primary-first.heic")));
    QVERIFY(movie.jumpToFrame(1));
    {
        const QVariant first = QVariant::fromValue(movie);
        QVariant second = first;
        second.detach();
        const QHEICMovie out = second.value<QHEICMovie>();
        QCOMPARE(out.currentFrameNumber(), 1);
        QVERIFY(frameIs(out.currentImage(), collection[1].size, collection[1].colour));
    }
    void *made = QMetaType::create(id, &movie);
    QVERIFY(made);
    QCOMPARE(static_cast<QHEICMovie *>(made)->frameCount(), 3);
    QMetaType::destroy(id, made);

    // The original is untouched by all the copies made and destroyed above.
    QVERIFY(frameIs(movie.currentImage(), collection[1].size, collection[1].colour));
}

void HeicMovieTest::refusedFiles_data()
{
    QTest::addColumn<QString>("path");
    // Qt recognises these by the content, whatever the name, and would play their images.
    QTest::newRow("PNG named heic") << LumoraTest::dataPath("png-named.heic");
    QTest::newRow("animated GIF named heic") << dir.filePath(QStringLiteral("animated-gif.heic"));
    QTest::newRow("two-page TIFF named heic, second beyond the limit")
        << dir.filePath(QStringLiteral("two-pages-tiff.heic"));
    // HEIF files that declare an image beyond the limit are refused whole.
    QTest::newRow("HEIF beyond the limit") << LumoraTest::dataPath("declared-17000x17000.heic");
    QTest::newRow("HEIF collection, second beyond the limit")
        << dir.filePath(QStringLiteral("second-declared-17000x17000.heic"));
}

void HeicMovieTest::refusedFiles()
{
    QFETCH(QString, path);

    QHEICMovie movie;
    QVERIFY(!movie.open(path));
    QVERIFY(!movie.isValid());
    QCOMPARE(movie.frameCount(), 0);
    for (int frame = 0; frame < 3; ++frame) {
        QVERIFY(!movie.jumpToFrame(frame));
        QVERIFY(movie.frameRect().isEmpty());
        QVERIFY(movie.currentImage().isNull());
    }
    QVERIFY(!movie.jumpToNextFrame());

    const QHEICMovie copy(movie);
    QVERIFY(!copy.isValid());
    QVERIFY(copy.currentImage().isNull());
}

// Steps of a play: "n" jumpToNextFrame(), "j<k>" jumpToFrame(k), "i" currentImage(), "p"
// currentPixmap().
void HeicMovieTest::framesAheadAreTheFramesRead_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("steps");
    const QString first = QStringLiteral("collection-primary-first.heic");
    QTest::newRow("forward, wrapping") << first << "i n i n i n i n i";
    QTest::newRow("forward as pixmaps, wrapping") << first << "p n p n p n p n p";
    QTest::newRow("wrapping as the viewer does") << first << "p n p n p j0 p n p";
    QTest::newRow("back to the start") << first << "p n p j0 p n p";
    QTest::newRow("back one") << first << "p n p n p j1 p n p";
    QTest::newRow("elsewhere") << first << "p j2 p n p j1 p";
    QTest::newRow("same frame again") << first << "p p n p p n p";
    QTest::newRow("the other form") << first << "i n p n i n i";
    QTest::newRow("from the primary image") << QStringLiteral("collection-primary-second.heic") << "i n i n i j2 i n i";
}

void HeicMovieTest::framesAheadAreTheFramesRead()
{
    QFETCH(QString, file);
    QFETCH(QString, steps);
    const QString path = LumoraTest::dataPath(file);
    const QVector<QImage> images = readFrames(path, false);
    const QVector<QImage> pixmaps = readFrames(path, true);
    QCOMPARE(images.size(), 3);
    QCOMPARE(pixmaps.size(), 3);

    Decodes &decodes = Decodes::instance();
    QHEICMovie movie;
    QVERIFY(movie.open(path));
    // What the movie decodes ahead after each delivery: the next frame in the same form.
    int aheadFrame = -1;
    bool aheadPixmap = false;
    int taken = 0;
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        if (step == QLatin1String("n")) {
            QVERIFY(movie.jumpToNextFrame());
            continue;
        }
        if (step.startsWith(QLatin1Char('j'))) {
            QVERIFY(movie.jumpToFrame(step.mid(1).toInt()));
            continue;
        }
        const bool pixmap = step == QLatin1String("p");
        const int frame = movie.currentFrameNumber();
        const int askedBefore = decodes.count(frame, QHEICMovie::Decode::WhenAsked);
        const QImage shown = pixmap ? movie.currentPixmap().toImage() : movie.currentImage();
        const QString where = QStringLiteral("step %1 (frame %2)").arg(step).arg(frame);
        QVERIFY2(!shown.isNull(), qPrintable(where));
        const QImage &expected = pixmap ? pixmaps.at(frame) : images.at(frame);
        QCOMPARE(shown.format(), expected.format());
        QVERIFY2(shown == expected, qPrintable(where));

        // Taken from the decode ahead exactly when it was that frame in that form.
        const bool fromAhead = aheadFrame == frame && aheadPixmap == pixmap;
        QCOMPARE(decodes.count(frame, QHEICMovie::Decode::WhenAsked) - askedBefore, fromAhead ? 0 : 1);
        taken += fromAhead;

        const int next = frame + 1 >= 3 ? 0 : frame + 1;
        if (fromAhead || aheadFrame != next || aheadPixmap != pixmap) {
            // A new decode ahead starts; it is let to begin before the next frame is asked for,
            // as it does while a frame shows.
            QVERIFY2(decodes.waitForAhead(next), qPrintable(where));
            aheadFrame = next;
            aheadPixmap = pixmap;
        }
    }
    QVERIFY(taken > 0);
}

// A frame too large to be held ahead (this one declares 8192 x 6144) is decoded when asked
// for, as ever; the frames around it are still decoded ahead.
void HeicMovieTest::largeFrameDecodedWhenAsked()
{
    const QByteArray bytes = secondDeclaring(8192, 6144);
    QVERIFY(!bytes.isEmpty());
    const QString path = dir.filePath(QStringLiteral("second-declared-8192x6144.heic"));
    QVERIFY(writeBytes(path, bytes));

    QHEICMovie movie;
    QVERIFY(movie.open(path));
    QCOMPARE(movie.frameCount(), 2);
    QVERIFY(movie.jumpToFrame(0));
    const QImage first = movie.currentImage();
    QVERIFY(!first.isNull());
    QHEICMovie::waitForDecodesAhead();
    Decodes &decodes = Decodes::instance();
    QCOMPARE(decodes.count(1, QHEICMovie::Decode::Ahead), 0);

    QVERIFY(movie.jumpToNextFrame());
    QCOMPARE(movie.frameRect(), QRect(0, 0, 8192, 6144));
    // The picture is not the size the file declares: the frame fails, as it always did.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("differs from the declared 8192 x 6144")));
    QVERIFY(movie.currentImage().isNull());
    QCOMPARE(decodes.count(1, QHEICMovie::Decode::WhenAsked), 1);
    QCOMPARE(movie.lastErrorString(), QStringLiteral("The frame cannot be decoded"));

    // Frame 0 comes after it, from a decode ahead.
    QVERIFY(decodes.waitForAhead(0));
    QVERIFY(movie.jumpToNextFrame());
    QCOMPARE(movie.currentImage(), first);
    QCOMPARE(decodes.count(0, QHEICMovie::Decode::WhenAsked), 1);
}

// The decoder helper fails on frame 1 while it is decoded ahead: frame 1 fails as a decode
// when asked for would, and the frames after it play.
void HeicMovieTest::failureAheadIsThatFramesFailure_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::newRow("crash") << QByteArray("crash");
    QTest::newRow("malformed answer") << QByteArray("garbage");
    QTest::newRow("answer beyond its pixels") << QByteArray("lie");
}

void HeicMovieTest::failureAheadIsThatFramesFailure()
{
    QFETCH(QByteArray, fault);
    const QString path = dir.filePath(QString::fromLatin1(fault) + QStringLiteral("-at-1.heic"));
    QVERIFY(LumoraTest::writeWithFault(LumoraTest::dataPath("collection-primary-first.heic"), path, fault + "@1"));
    const QRegularExpression helperFailed(QStringLiteral("^QHeifHandler: the HEIF decoder helper \\(process \\d+\\) "));
    const QVector<QImage> frames = readFrames(LumoraTest::dataPath("collection-primary-first.heic"), true);
    QCOMPARE(frames.size(), 3);

    // Decoded when asked for, frame 1 fails so.
    QString failure;
    {
        QHEICMovie once;
        QVERIFY(once.open(path));
        QVERIFY(once.jumpToFrame(1));
        QTest::ignoreMessage(QtWarningMsg, helperFailed);
        QVERIFY(once.currentPixmap().isNull());
        failure = once.lastErrorString();
        QVERIFY(!failure.isEmpty());
    }
    QHEICMovie::waitForDecodesAhead();
    Decodes &decodes = Decodes::instance();
    decodes.reset();

    QHEICMovie movie;
    QVERIFY(movie.open(path));
    QTest::ignoreMessage(QtWarningMsg, helperFailed);
    QCOMPARE(movie.currentPixmap().toImage(), frames.at(0));
    QVERIFY(decodes.waitForAhead(1));
    QVERIFY(movie.jumpToNextFrame());
    QVERIFY(movie.currentPixmap().isNull());
    QCOMPARE(movie.lastErrorString(), failure);
    QCOMPARE(decodes.count(1, QHEICMovie::Decode::WhenAsked), 0);

    QVERIFY(decodes.waitForAhead(2));
    QVERIFY(movie.jumpToNextFrame());
    QCOMPARE(movie.currentPixmap().toImage(), frames.at(2));
    QCOMPARE(decodes.count(2, QHEICMovie::Decode::WhenAsked), 0);
}

// A movie destroyed, moved, swapped or given another while its next frame is being decoded
// ahead does not wait for that decode, and nothing is left touching what it freed.
void HeicMovieTest::endsWhileDecodingAhead_data()
{
    QTest::addColumn<QString>("end");
    for (const char *end : {"destroyed", "moved", "move-assigned", "swapped", "assigned a copy", "reopened"})
        QTest::newRow(end) << QString::fromLatin1(end);
}

void HeicMovieTest::endsWhileDecodingAhead()
{
    QFETCH(QString, end);
    const QString path = LumoraTest::dataPath("collection-primary-first.heic");
    const QString otherPath = LumoraTest::dataPath("collection-primary-second.heic");
    const QVector<QImage> frames = readFrames(path, false);
    const QVector<QImage> otherFrames = readFrames(otherPath, false);
    QCOMPARE(frames.size(), 3);
    QCOMPARE(otherFrames.size(), 3);

    Decodes &decodes = Decodes::instance();
    {
        std::lock_guard<std::mutex> lock(decodes.mutex);
        decodes.gatedFrame = 1;
    }
    auto movie = std::make_unique<QHEICMovie>();
    QVERIFY(movie->open(path));
    QCOMPARE(movie->currentImage(), frames.at(0));
    // Frame 1's decode ahead has begun and is held there.
    QVERIFY(decodes.waitForGate());

    QHEICMovie other;
    QVERIFY(other.open(otherPath));
    QHEICMovie *playing = nullptr;
    const QVector<QImage> *expected = &frames;
    if (end == QLatin1String("destroyed")) {
        movie.reset();
    } else if (end == QLatin1String("moved")) {
        other = QHEICMovie(std::move(*movie));
        movie.reset();
        playing = &other;
    } else if (end == QLatin1String("move-assigned")) {
        other = std::move(*movie);
        movie.reset();
        playing = &other;
    } else if (end == QLatin1String("swapped")) {
        movie->swap(other);
        playing = &other;
    } else if (end == QLatin1String("assigned a copy")) {
        *movie = other;
        playing = movie.get();
        expected = &otherFrames;
    } else {
        QVERIFY(movie->open(otherPath));
        playing = movie.get();
        expected = &otherFrames;
    }
    // All of that happened while the decode was still held.
    {
        std::lock_guard<std::mutex> lock(decodes.mutex);
        QVERIFY(!decodes.gateOpen);
    }
    decodes.openGate();

    if (playing) {
        // Plays on from where the movie it holds now was, every frame the file's own.
        for (int i = 0; i < 4; ++i) {
            QVERIFY(playing->jumpToNextFrame());
            const int frame = playing->currentFrameNumber();
            QCOMPARE(playing->currentImage(), expected->at(frame));
        }
    }
    movie.reset();
    QHEICMovie::waitForDecodesAhead();
    {
        std::lock_guard<std::mutex> lock(decodes.mutex);
        QVERIFY(!decodes.gateGaveUp);
    }
    if (end == QLatin1String("destroyed"))
        QVERIFY(!LumoraTest::isOpenInProcess(path));
}

// A file written to after the movie read it is not decoded ahead: the frames decoded ahead are
// always those of the bytes the movie read. Here what is written would take a decoder helper
// down on frame 1.
void HeicMovieTest::fileWrittenAfterOpening()
{
    const QString fixture = LumoraTest::dataPath("collection-primary-first.heic");
    const QString path = dir.filePath(QStringLiteral("written-after-opening.heic"));
    QFile::remove(path);
    QVERIFY(QFile::copy(fixture, path));
    const QVector<QImage> frames = readFrames(fixture, true);
    QCOMPARE(frames.size(), 3);

    QHEICMovie movie;
    QVERIFY(movie.open(path));
    const QString marked = dir.filePath(QStringLiteral("marked.heic"));
    QVERIFY(LumoraTest::writeWithFault(fixture, marked, "crash@1"));
    QFile target(path);
    QVERIFY(target.open(QIODevice::Append));
    QFile tail(marked);
    QVERIFY(tail.open(QIODevice::ReadOnly));
    const QByteArray appended = tail.readAll().mid(int(QFileInfo(fixture).size()));
    QVERIFY(!appended.isEmpty());
    QCOMPARE(target.write(appended), qint64(appended.size()));
    target.close();

    for (int i = 0; i < 4; ++i) {
        const int frame = movie.currentFrameNumber();
        QCOMPARE(movie.currentPixmap().toImage(), frames.at(frame));
        QHEICMovie::waitForDecodesAhead();
        QVERIFY(movie.jumpToNextFrame());
    }
    Decodes &decodes = Decodes::instance();
    for (int frame = 0; frame < 3; ++frame)
        QCOMPARE(decodes.count(frame, QHEICMovie::Decode::Ahead), 0);
}

// The read worker decodes the first frame on its own thread and hands the movie over: the
// thread that shows it gets exactly that frame without a decode, once, and only for that frame.
void HeicMovieTest::firstFrameDecodedBeforeHandOver_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("frame");
    QTest::newRow("first of a collection") << QStringLiteral("collection-primary-first.heic") << 0;
    QTest::newRow("primary second, first frame") << QStringLiteral("collection-primary-second.heic") << 0;
    QTest::newRow("last frame") << QStringLiteral("collection-primary-first.heic") << 2;
    QTest::newRow("damaged payload") << QStringLiteral("bad-payload.heic") << 0;
}

void HeicMovieTest::firstFrameDecodedBeforeHandOver()
{
    QFETCH(QString, file);
    QFETCH(int, frame);
    const QString path = LumoraTest::dataPath(file);
    QImage expected;
    {
        QImageReader reader(path);
        QVERIFY(reader.jumpToImage(frame));
        const QImage read = reader.read();
        if (!read.isNull())
            expected = QPixmap::fromImage(read).toImage();
    }

    QHEICMovie *movie = nullptr;
    std::thread worker([&movie, path, frame] {
        auto *made = new QHEICMovie;
        if (made->open(path) && made->jumpToFrame(frame))
            made->decodeCurrentFrame();
        movie = made;
    });
    worker.join();
    const std::unique_ptr<QHEICMovie> owned(movie);
    Decodes &decodes = Decodes::instance();
    QCOMPARE(decodes.count(frame, QHEICMovie::Decode::WhenAsked), 1);
    decodes.reset();

    QCOMPARE(movie->currentFrameNumber(), frame);
    const QImage shown = movie->currentPixmap().toImage();
    QCOMPARE(decodes.count(frame, QHEICMovie::Decode::WhenAsked), 0);
    QCOMPARE(shown.format(), expected.format());
    QCOMPARE(shown, expected);
    if (expected.isNull())
        QCOMPARE(movie->lastErrorString(), QStringLiteral("The frame cannot be decoded"));

    // Taken once: the next pixmap is decoded again, and is the same.
    QCOMPARE(movie->currentPixmap().toImage(), expected);
    QCOMPARE(decodes.count(frame, QHEICMovie::Decode::WhenAsked), 1);
    QHEICMovie::waitForDecodesAhead();

    // Going to another frame drops it: coming back decodes that frame again.
    if (movie->frameCount() > 1) {
        movie->decodeCurrentFrame();
        decodes.reset();
        const int other = (frame + 1) % movie->frameCount();
        QVERIFY(movie->jumpToFrame(other));
        QVERIFY(movie->jumpToFrame(frame));
        QCOMPARE(movie->currentPixmap().toImage(), expected);
        QCOMPARE(decodes.count(frame, QHEICMovie::Decode::WhenAsked), 1);
    }
}

class StdMovieTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void jumpsBackToAnyFrame();
    void playsFrames_data();
    void playsFrames();
    void delayFromFile();
    void unreadableFileStaysValid_data();
    void unreadableFileStaysValid();
    void nonRegularFilesRefused();
    void neverOpened();
    void deleteThroughProxyClosesFile();
    void copiesAreIndependent();
    void copyAfterFileReplaced_data();
    void copyAfterFileReplaced();
    void loopsAfterFileReplaced_data();
    void loopsAfterFileReplaced();
    void handedOverFromWorkerThread();
    void decodesTheNextFrameAhead_data();
    void decodesTheNextFrameAhead();
    void largeFramesGotReadyWhenAsked();
    void framesConvertedForTheScreenOffTheViewersThread_data();
    void framesConvertedForTheScreenOffTheViewersThread();
    void largeFramesLetGoOfOffThePlayingThread_data();
    void largeFramesLetGoOfOffThePlayingThread();
    void cleanup();

private:
    QTemporaryDir dir;
};

namespace {

// The frames a QStdMovie decodes, in order, with whether the test's thread decoded them.
struct StdDecode
{
    int frame;
    QStdMovie::Decode where;
    bool here;
    bool operator==(const StdDecode &other) const
    {
        return frame == other.frame && where == other.where && here == other.here;
    }
};
std::mutex stdDecodesMutex;
std::vector<StdDecode> stdDecodes;
QThread *testThread = nullptr;

void recordStdDecode(int frame, QStdMovie::Decode where)
{
    const std::lock_guard<std::mutex> lock(stdDecodesMutex);
    stdDecodes.push_back({frame, where, QThread::currentThread() == testThread});
}

std::vector<StdDecode> takeStdDecodes()
{
    QStdMovie::waitForPreparedFrames();
    const std::lock_guard<std::mutex> lock(stdDecodesMutex);
    return std::exchange(stdDecodes, {});
}

QString describe(const std::vector<StdDecode> &decodes)
{
    QStringList text;
    for (const StdDecode &decode : decodes)
        text << QStringLiteral("%1 %2 %3").arg(decode.frame)
                    .arg(decode.where == QStdMovie::Decode::Prepared ? "prepared" : "when asked",
                         decode.here ? "here" : "on a worker");
    return text.join(QStringLiteral(", "));
}

} // namespace

void StdMovieTest::cleanup()
{
    QStdMovie::setDecodeHook(nullptr);
    takeStdDecodes();
}

void StdMovieTest::decodesTheNextFrameAhead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("animated GIF") << "animated-3frames.gif" << QByteArray("gif");
    QTest::newRow("animated WebP") << "animated-3frames.webp" << QByteArray("webp");
}

// Once a frame is there, the next one is decoded on a worker thread: played on, the movie
// decodes nothing on the thread that plays it after the first frame, and shows the frames a
// fresh decode gives, also round again.
void StdMovieTest::decodesTheNextFrameAhead()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    const QString path = LumoraTest::dataPath(name);
    // Read in order, as these readers read.
    QVector<QImage> fresh;
    QImageReader reader(path, format);
    while (reader.canRead())
        fresh << reader.read();
    QCOMPARE(fresh.size(), 3);

    testThread = QThread::currentThread();
    QStdMovie::setDecodeHook(recordStdDecode);
    QStdMovie movie;
    QVERIFY(movie.open(path, format));
    std::vector<StdDecode> seen = takeStdDecodes();
    std::vector<StdDecode> expected{{0, QStdMovie::Decode::WhenAsked, true},
                                    {1, QStdMovie::Decode::Prepared, false}};
    QVERIFY2(seen == expected, qPrintable(describe(seen)));

    const int order[] = {1, 2, 0, 1, 2, 0};
    for (int step = 0; step < 6; ++step) {
        const int frame = order[step];
        QVERIFY(movie.canJumpQuickly(frame));
        QVERIFY(!movie.prepareFrame(frame));
        QVERIFY(movie.jumpToNextFrame());
        QCOMPARE(movie.currentFrameNumber(), frame);
        QVERIFY2(movie.currentImage() == fresh[frame], qPrintable(QStringLiteral("frame %1").arg(frame)));
        // Every frame is kept once decoded: only the first round decodes, each frame ahead.
        seen = takeStdDecodes();
        expected.clear();
        if (step == 0)
            expected.push_back({2, QStdMovie::Decode::Prepared, false});
        QVERIFY2(seen == expected, qPrintable(QStringLiteral("step %1: %2").arg(step).arg(describe(seen))));
    }
}

// A frame larger than one more may be held beside the one shown is not decoded ahead, yet
// never decoded on the thread that plays it either: prepareFrame() gets it ready.
void StdMovieTest::largeFramesGotReadyWhenAsked()
{
    // 6000 x 6000: 36 megapixels, 144 MB a frame. The frames are single pixels.
    std::vector<GifTestFiles::Frame> frames;
    for (int i = 0; i < 3; ++i) {
        GifTestFiles::Frame frame;
        frame.rect = QRect(1000 * (i + 1), 2000, 1, 1);
        frame.pixels = {static_cast<unsigned char>(10 + i)};
        frames.push_back(frame);
    }
    const QString path = dir.filePath(QStringLiteral("large-canvas.gif"));
    QVERIFY(writeBytes(path, GifTestFiles::gif(QSize(6000, 6000), frames)));

    testThread = QThread::currentThread();
    QStdMovie::setDecodeHook(recordStdDecode);
    QStdMovie movie;
    QVERIFY(movie.open(path, "gif"));
    QCOMPARE(movie.frameCount(), 3);
    QCOMPARE(movie.frameRect(), QRect(0, 0, 6000, 6000));
    const QRgb first = movie.currentImage().pixel(1000, 2000);
    std::vector<StdDecode> seen = takeStdDecodes();
    std::vector<StdDecode> expected{{0, QStdMovie::Decode::WhenAsked, true}};
    QVERIFY2(seen == expected, qPrintable(describe(seen)));

    QVERIFY(!movie.canJumpQuickly(1));
    QVERIFY(movie.prepareFrame(1));
    seen = takeStdDecodes();
    expected = {{1, QStdMovie::Decode::Prepared, false}};
    QVERIFY2(seen == expected, qPrintable(describe(seen)));
    QVERIFY(movie.canJumpQuickly(1));
    QVERIFY(!movie.prepareFrame(1));
    QVERIFY(movie.jumpToNextFrame());
    QCOMPARE(movie.currentFrameNumber(), 1);
    const QImage second = movie.currentImage();
    QCOMPARE(second.pixel(1000, 2000), first);
    QVERIFY(second.pixel(2000, 2000) != second.pixel(2001, 2000));
    seen = takeStdDecodes();
    QVERIFY2(seen.empty(), qPrintable(describe(seen)));
}

namespace {

// An animated WebP with an ICC profile: the profile goes in an ICCP chunk right after the VP8X
// header, whose ICC flag (0x20) is set, and the RIFF size grows with it.
QByteArray webpWithProfile(QByteArray webp, const QByteArray &icc)
{
    if (webp.size() < 30 || !webp.startsWith("RIFF") || webp.mid(8, 8) != "WEBPVP8X")
        return QByteArray();
    QByteArray chunk("ICCP");
    chunk.resize(8);
    qToLittleEndian<quint32>(quint32(icc.size()), chunk.data() + 4);
    chunk += icc;
    if (icc.size() % 2)
        chunk += '\0';
    webp[20] = char(uchar(webp[20]) | 0x20);
    webp.insert(30, chunk);
    qToLittleEndian<quint32>(quint32(webp.size() - 8), webp.data() + 4);
    return webp;
}

} // namespace

// Qt's WebP reader gives every frame of an animation with a profile its colour space (its GIF
// reader none). A frame of another colour space than sRGB is converted for the screen where the
// movie decodes it off the viewer's thread (ahead, or the first frame on the reader's thread by
// decodeCurrentFrame()), once, and kept with the frame; a frame decoded when asked for, or one
// in sRGB or without a profile, comes without a conversion, which the viewer then makes.
void StdMovieTest::framesConvertedForTheScreenOffTheViewersThread_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QColorSpace>("space");
    QTest::addColumn<bool>("wideGamut");
    // The fixture's frames are pure red, green and blue, which Display P3 shows beyond what
    // sRGB can: brought into sRGB they stay as they are. A space of paler primaries than
    // sRGB's shows them as other colours.
    const QPointF white(0.3127, 0.3290);
    const QColorSpace pale(white, QPointF(0.48, 0.33), QPointF(0.31, 0.46), QPointF(0.23, 0.20),
                           QColorSpace::TransferFunction::SRgb);
    QTest::newRow("WebP, Display P3") << "animated-3frames.webp" << QByteArray("webp")
                                      << QColorSpace(QColorSpace::DisplayP3) << true;
    QTest::newRow("WebP, pale primaries") << "animated-3frames.webp" << QByteArray("webp") << pale << true;
    QTest::newRow("WebP, sRGB profile") << "animated-3frames.webp" << QByteArray("webp")
                                        << QColorSpace(QColorSpace::SRgb) << false;
    QTest::newRow("WebP, no profile") << "animated-3frames.webp" << QByteArray("webp") << QColorSpace() << false;
    QTest::newRow("GIF") << "animated-3frames.gif" << QByteArray("gif") << QColorSpace() << false;
}

void StdMovieTest::framesConvertedForTheScreenOffTheViewersThread()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(QColorSpace, space);
    QFETCH(bool, wideGamut);
    QString path = LumoraTest::dataPath(name);
    if (space.isValid()) {
        QVERIFY(!space.iccProfile().isEmpty());
        QFile source(path);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = webpWithProfile(source.readAll(), space.iccProfile());
        QVERIFY(!bytes.isEmpty());
        path = dir.filePath(QStringLiteral("profiled-") + name);
        QVERIFY(writeBytes(path, bytes));
    }
    const bool changes = wideGamut && space != QColorSpace(QColorSpace::DisplayP3);
    auto converted = [&](const QStdMovie &movie, const QPixmap &screen, const char *when) {
        const QImage decoded = movie.currentImage();
        QVERIFY2(!decoded.isNull(), when);
        // What Qt's readers give: the file's colour space on every frame (none for a GIF).
        QVERIFY2(decoded.colorSpace().isValid() == space.isValid(), when);
        QVERIFY2(!space.isValid() || decoded.colorSpace().iccProfile() == space.iccProfile(), when);
        if (!wideGamut) {
            QVERIFY2(screen.isNull(), when);
            return;
        }
        QVERIFY2(!screen.isNull(), when);
        const QImage expected =
            decoded.convertedToColorSpace(QColorSpace::SRgb).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(screen.toImage().convertToFormat(QImage::Format_RGB32) == expected, when);
        QVERIFY2((expected != decoded.convertToFormat(QImage::Format_RGB32)) == changes, when);
    };

    testThread = QThread::currentThread();
    QStdMovie::setDecodeHook(recordStdDecode);
    {
        QStdMovie movie;
        QVERIFY(movie.open(path, format));
        movie.decodeCurrentFrame();
        QVERIFY(!movie.currentPixmap().isNull());
        converted(movie, movie.takeScreenPixmap(), "first frame, by the reader");
        QVERIFY(movie.takeScreenPixmap().isNull());

        // Each frame after it is decoded ahead, on a worker.
        for (int frame = 1; frame < 3; ++frame) {
            QStdMovie::waitForPreparedFrames();
            takeStdDecodes();
            QVERIFY(movie.jumpToNextFrame());
            QCOMPARE(movie.currentFrameNumber(), frame);
            QVERIFY(!movie.currentPixmap().isNull());
            converted(movie, movie.takeScreenPixmap(), qPrintable(QStringLiteral("frame %1, ahead").arg(frame)));
            QVERIFY(movie.takeScreenPixmap().isNull());
            const std::vector<StdDecode> seen = takeStdDecodes();
            QVERIFY2(std::none_of(seen.begin(), seen.end(), [](const StdDecode &d) { return d.here; }),
                     qPrintable(describe(seen)));
        }
        // Round again: the kept frames come with their conversion.
        for (int frame = 0; frame < 3; ++frame) {
            QVERIFY(movie.jumpToNextFrame());
            QCOMPARE(movie.currentFrameNumber(), frame);
            converted(movie, movie.takeScreenPixmap(), qPrintable(QStringLiteral("frame %1, kept").arg(frame)));
        }
        QVERIFY2(takeStdDecodes().empty(), "kept frames decoded again");
    }
    {
        // Frame 1 is decoded ahead; frame 2 is then decoded when asked for, here.
        QStdMovie movie;
        QVERIFY(movie.open(path, format));
        QStdMovie::waitForPreparedFrames();
        takeStdDecodes();
        QVERIFY(movie.jumpToFrame(2));
        const std::vector<StdDecode> seen = takeStdDecodes();
        const std::vector<StdDecode> expected{{2, QStdMovie::Decode::WhenAsked, true}};
        QVERIFY2(seen == expected, qPrintable(describe(seen)));
        QVERIFY(!movie.currentPixmap().isNull());
        QVERIFY(movie.takeScreenPixmap().isNull());
    }
}

void StdMovieTest::initTestCase()
{
    qRegisterMetaType<QStdMovie>("QStdMovie");
}

void StdMovieTest::playsFrames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("frames");

    QTest::newRow("one-frame GIF") << "one-frame.gif" << QByteArray("gif") << 1;
    QTest::newRow("animated GIF") << "animated-3frames.gif" << QByteArray("gif") << 3;
    QTest::newRow("animated WebP") << "animated-3frames.webp" << QByteArray("webp") << 3;
}

void StdMovieTest::playsFrames()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(int, frames);

    QStdMovie movie;
    QVERIFY(movie.open(LumoraTest::dataPath(name), format));
    QVERIFY(movie.isValid());
    QCOMPARE(movie.loopCount(), -1);
    QCOMPARE(movie.frameCount(), frames);
    QCOMPARE(movie.currentFrameNumber(), 0);
    QCOMPARE(movie.frameRect(), QRect(0, 0, 40, 30));

    const QSize size(40, 30);
    for (int i = 0; i < frames; ++i) {
        if (i > 0)
            QVERIFY(movie.jumpToNextFrame());
        QCOMPARE(movie.currentFrameNumber(), i);
        QVERIFY2(frameIs(movie.currentImage(), size, rgb[i], 2),
                 qPrintable(QStringLiteral("frame %1").arg(i)));
        QVERIFY(frameIs(movie.currentPixmap().toImage(), size, rgb[i], 2));
        // QMovie takes the time spent decoding off the frame's 100 ms (how much depends on the
        // machine's load; delayFromFile shows where the number comes from).
        if (frames > 1)
            QVERIFY2(movie.nextFrameDelay() >= 0 && movie.nextFrameDelay() <= 100,
                     qPrintable(QString::number(movie.nextFrameDelay())));
    }

    // The view loops by jumping back to the first frame.
    QVERIFY(movie.jumpToFrame(0));
    QCOMPARE(movie.currentFrameNumber(), 0);
    QVERIFY(frameIs(movie.currentImage(), size, rgb[0], 2));
    QVERIFY(!movie.jumpToFrame(-1));
}

void StdMovieTest::delayFromFile()
{
    // The animated GIF with every frame's delay set to 1.5 s in its graphic control blocks
    // (21 f9 04, flags, delay in 1/100 s little-endian).
    QFile fixture(LumoraTest::dataPath("animated-3frames.gif"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QByteArray bytes = fixture.readAll();
    int patched = 0;
    for (int at = bytes.indexOf("\x21\xf9\x04"); at >= 0; at = bytes.indexOf("\x21\xf9\x04", at + 1)) {
        bytes[at + 4] = char(150);
        bytes[at + 5] = 0;
        ++patched;
    }
    QCOMPARE(patched, 3);
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("slow.gif"));
    QVERIFY(writeBytes(path, bytes));

    QStdMovie movie;
    QVERIFY(movie.open(path, "gif"));
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            QVERIFY(movie.jumpToNextFrame());
        QCOMPARE(movie.currentFrameNumber(), i);
        QVERIFY(frameIs(movie.currentImage(), QSize(40, 30), rgb[i], 2));
        QVERIFY2(movie.nextFrameDelay() > 1000 && movie.nextFrameDelay() <= 1500,
                 qPrintable(QString::number(movie.nextFrameDelay())));
    }
}

void StdMovieTest::unreadableFileStaysValid_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("missing file") << dir.filePath(QStringLiteral("gone.gif")) << QByteArray("gif");
    QTest::newRow("11-byte file") << LumoraTest::dataPath("tiny-11bytes.heic") << QByteArray("gif");
}

void StdMovieTest::unreadableFileStaysValid()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, format);

    QStdMovie movie;
    QVERIFY(movie.open(path, format));
    QVERIFY(movie.isValid());
    QCOMPARE(movie.loopCount(), -1);
    QCOMPARE(movie.frameCount(), 0);
    QVERIFY(movie.currentImage().isNull());
    QVERIFY(movie.currentPixmap().isNull());
    QVERIFY(!movie.lastErrorString().isEmpty());
}

void StdMovieTest::nonRegularFilesRefused()
{
    const QString fifo = dir.filePath(QStringLiteral("pipe.gif"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {fifo, QStringLiteral("/dev/zero"), dir.path()}) {
        QStdMovie movie;
        QVERIFY2(!movie.open(path, "gif"), qPrintable(path));
        QVERIFY(!movie.isValid());
        QCOMPARE(movie.frameCount(), 0);
        QVERIFY(movie.currentImage().isNull());
    }
}

void StdMovieTest::neverOpened()
{
    QStdMovie movie;
    QVERIFY(!movie.isValid());
    QCOMPARE(movie.loopCount(), 0);
    QCOMPARE(movie.nextFrameDelay(), 100);
    QCOMPARE(movie.frameCount(), 0);
    QCOMPARE(movie.currentFrameNumber(), 0);
    QVERIFY(movie.frameRect().isEmpty());
    QVERIFY(movie.currentImage().isNull());
    QVERIFY(movie.currentPixmap().isNull());
    QVERIFY(!movie.jumpToFrame(0));
    QVERIFY(!movie.jumpToNextFrame());
    QVERIFY(movie.lastErrorString().isEmpty());
}

void StdMovieTest::deleteThroughProxyClosesFile()
{
    const QString path = LumoraTest::dataPath("animated-3frames.gif");
    QVERIFY(!LumoraTest::isOpenInProcess(path));
    auto *movie = new QStdMovie;
    QVERIFY(movie->open(path, "gif"));
    QVERIFY(movie->jumpToNextFrame());
    QVERIFY(LumoraTest::isOpenInProcess(path));

    QMovieProxy *proxy = movie;
    delete proxy;
    // The decode of the next frame ahead has the opening until it ends.
    QStdMovie::waitForPreparedFrames();
    QHEICMovie::waitForDecodesAhead();
    QVERIFY(!LumoraTest::isOpenInProcess(path));
}

void StdMovieTest::copiesAreIndependent()
{
    auto original = std::make_unique<QStdMovie>();
    QVERIFY(original->open(LumoraTest::dataPath("animated-3frames.gif"), "gif"));
    QVERIFY(original->jumpToNextFrame());

    QStdMovie copy(*original);
    QVERIFY(copy.isValid());
    QCOMPARE(copy.frameCount(), 3);
    QCOMPARE(copy.currentFrameNumber(), 1);
    QVERIFY(frameIs(copy.currentImage(), QSize(40, 30), rgb[1], 2));

    QVERIFY(copy.jumpToNextFrame());
    QCOMPARE(original->currentFrameNumber(), 1);

    QStdMovie assigned;
    assigned = *original;
    original.reset();
    QCOMPARE(assigned.currentFrameNumber(), 1);
    QVERIFY(assigned.jumpToNextFrame());
    QVERIFY(frameIs(assigned.currentImage(), QSize(40, 30), rgb[2], 2));
    QVERIFY(frameIs(copy.currentImage(), QSize(40, 30), rgb[2], 2));

    {
        const QVariant first = QVariant::fromValue(assigned);
        QVariant second = first;
        second.detach();
        const QStdMovie out = second.value<QStdMovie>();
        QCOMPARE(out.currentFrameNumber(), 2);
        QVERIFY(frameIs(out.currentImage(), QSize(40, 30), rgb[2], 2));
    }

    QStdMovie moved(std::move(assigned));
    QVERIFY(moved.isValid());
    QVERIFY(!assigned.isValid());
    QCOMPARE(assigned.loopCount(), 0);

    const QStdMovie emptyCopy{QStdMovie()};
    QVERIFY(!emptyCopy.isValid());
}

void StdMovieTest::copyAfterFileReplaced_data()
{
    QTest::addColumn<QString>("replacement"); // "pipe" or "folder"
    QTest::newRow("named pipe") << "pipe";
    QTest::newRow("folder") << "folder";
}

void StdMovieTest::copyAfterFileReplaced()
{
    QFETCH(QString, replacement);

    const QString path = dir.filePath(QStringLiteral("replaced-%1.gif").arg(replacement));
    QVERIFY(QFile::copy(LumoraTest::dataPath("animated-3frames.gif"), path));
    QStdMovie movie;
    QVERIFY(movie.open(path, "gif"));
    QVERIFY(movie.jumpToNextFrame());

    QVERIFY(QFile::remove(path));
    if (replacement == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkdir(path));

    const QStdMovie copy(movie);
    QVERIFY(!copy.isValid());
    QCOMPARE(copy.frameCount(), 0);
    QCOMPARE(copy.currentFrameNumber(), 0);
    QVERIFY(copy.currentImage().isNull());

    QStdMovie assigned;
    QVERIFY(assigned.open(LumoraTest::dataPath("one-frame.gif"), "gif"));
    assigned = movie;
    QVERIFY(!assigned.isValid());
    QVERIFY(assigned.currentImage().isNull());
}

void StdMovieTest::loopsAfterFileReplaced_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("pipe"); // replaced by a named pipe, or only removed

    QTest::newRow("GIF, removed") << "animated-3frames.gif" << QByteArray("gif") << false;
    QTest::newRow("GIF, replaced by a named pipe") << "animated-3frames.gif" << QByteArray("gif") << true;
    QTest::newRow("WebP, replaced by a named pipe")
        << "animated-3frames.webp" << QByteArray("webp") << true;
}

void StdMovieTest::loopsAfterFileReplaced()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(bool, pipe);

    const QString path = dir.filePath(QStringLiteral("%1-%2").arg(pipe ? "pipe" : "removed", name));
    QVERIFY(QFile::copy(LumoraTest::dataPath(name), path));
    QStdMovie movie;
    QVERIFY(movie.open(path, format));
    // Once round with the file in place: wrapping goes back to the first frame.
    for (const int expected : {1, 2, 0, 1, 2}) {
        QVERIFY(movie.jumpToNextFrame());
        QCOMPARE(movie.currentFrameNumber(), expected);
    }

    QVERIFY(QFile::remove(path));
    if (pipe)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    // Stepped on a thread of its own: opening the pipe would block that thread until a writer
    // comes.
    struct Step
    {
        bool moved;
        int frame;
        QImage image;
    };
    std::vector<Step> steps;
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread player([&] {
        for (int i = 0; i < 4; ++i) {
            const bool moved = movie.jumpToNextFrame();
            steps.push_back({moved, movie.currentFrameNumber(), movie.currentImage()});
        }
        done.set_value();
    });
    const bool inTime = finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!inTime) {
        // Lets the blocked open return, so the thread can end.
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    player.join();
    QVERIFY2(inTime, "stepping did not come back within 10 s");

    // Played on from the file that was opened: the frames, their count and their delays.
    const int expected[] = {0, 1, 2, 0};
    QCOMPARE(int(steps.size()), 4);
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(steps[i].moved, qPrintable(QStringLiteral("step %1").arg(i)));
        QCOMPARE(steps[i].frame, expected[i]);
        QVERIFY(frameIs(steps[i].image, QSize(40, 30), rgb[expected[i]], 2));
    }
    QCOMPARE(movie.frameCount(), 3);
    QVERIFY2(movie.nextFrameDelay() >= 0 && movie.nextFrameDelay() <= 100,
             qPrintable(QString::number(movie.nextFrameDelay())));
}

void StdMovieTest::handedOverFromWorkerThread()
{
    // The read worker makes and opens the source on its own thread, which then ends; the
    // view plays and deletes it on the GUI thread.
    LogCatcher everything(QByteArray(), LogCatcher::Quiet);

    QMovieProxy *movie = nullptr;
    std::thread worker([&movie] {
        auto *made = new QStdMovie;
        made->open(LumoraTest::dataPath("animated-3frames.gif"), "gif");
        movie = made;
    });
    worker.join();

    QVERIFY(movie);
    QCOMPARE(movie->frameCount(), 3);
    QVERIFY(movie->jumpToNextFrame());
    QVERIFY(movie->jumpToNextFrame());
    QVERIFY(frameIs(movie->currentImage(), QSize(40, 30), rgb[2], 2));
    QVERIFY(movie->jumpToFrame(0));
    QVERIFY(frameIs(movie->currentImage(), QSize(40, 30), rgb[0], 2));
    delete movie;

    QStringList messages;
    for (const LogCatcher::Line &line : everything.lines())
        if (line.type != QtDebugMsg)
            messages << line.text;
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
}

void StdMovieTest::jumpsBackToAnyFrame()
{
    // Frames build on the ones before, yet every earlier frame is reached, every time.
    QStdMovie movie;
    QVERIFY(movie.open(LumoraTest::dataPath("animated-3frames.gif"), "gif"));
    for (int round = 0; round < 3; ++round) {
        QVERIFY(movie.jumpToFrame(2));
        QVERIFY(movie.jumpToFrame(1));
        QCOMPARE(movie.currentFrameNumber(), 1);
        QVERIFY(frameIs(movie.currentImage(), QSize(40, 30), rgb[1], 2));
        QVERIFY(movie.jumpToNextFrame());
        QVERIFY(movie.jumpToFrame(0));
        QCOMPARE(movie.currentFrameNumber(), 0);
        QVERIFY(frameIs(movie.currentImage(), QSize(40, 30), rgb[0], 2));
        QVERIFY(movie.jumpToNextFrame());
        QVERIFY(movie.jumpToFrame(0));
        QCOMPARE(movie.currentFrameNumber(), 0);
    }
    QVERIFY(!movie.jumpToFrame(3));
    QCOMPARE(movie.currentFrameNumber(), 0);
}

// A frame of another colour space is converted for the screen where it is decoded off the
// viewer's thread (by decodeCurrentFrame() on the reader's, or ahead), once; a frame decoded
// when asked for, or one in sRGB, comes without a conversion, which the viewer then makes.
void HeicMovieTest::framesConvertedForTheScreenOffTheViewersThread_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("wideGamut");
    QTest::newRow("Display P3") << "collection-p3.heic" << true;
    QTest::newRow("no colour profile") << "collection-primary-first.heic" << false;
}

void HeicMovieTest::framesConvertedForTheScreenOffTheViewersThread()
{
    QFETCH(QString, file);
    QFETCH(bool, wideGamut);
    QHEICMovie movie;
    QVERIFY(movie.open(LumoraTest::dataPath(file)));
    auto converted = [&](const QPixmap &frame, const QPixmap &screen, const char *when) {
        QVERIFY2(!frame.isNull(), when);
        const QImage decoded = frame.toImage();
        QVERIFY2((decoded.colorSpace() == QColorSpace(QColorSpace::DisplayP3)) == wideGamut, when);
        if (!wideGamut) {
            QVERIFY2(screen.isNull(), when);
            return;
        }
        QVERIFY2(!screen.isNull(), when);
        const QImage expected = decoded.convertedToColorSpace(QColorSpace::SRgb);
        QVERIFY2(screen.toImage().convertToFormat(QImage::Format_RGB32)
                     == expected.convertToFormat(QImage::Format_RGB32),
                 when);
    };

    movie.decodeCurrentFrame();
    const QPixmap first = movie.currentPixmap();
    converted(first, movie.takeScreenPixmap(), "decoded by the reader");
    QVERIFY(movie.takeScreenPixmap().isNull());

    QVERIFY(movie.jumpToNextFrame());
    QHEICMovie::waitForDecodesAhead();
    const QPixmap second = movie.currentPixmap();
    QCOMPARE(Decodes::instance().count(1, QHEICMovie::Decode::Ahead), 1);
    converted(second, movie.takeScreenPixmap(), "decoded ahead");

    // Frame 2 is decoded ahead now: frame 0 is decoded when asked for.
    QVERIFY(movie.jumpToFrame(0));
    QVERIFY(!movie.currentPixmap().isNull());
    QVERIFY(movie.takeScreenPixmap().isNull());
}

// Frames of hundreds of megabytes (a few hundred bytes of GIF can declare a 16000 x 16000
// canvas) that the movie lets go of, as it plays, is destroyed or opens another file, are given
// back off the thread that plays it: a gigabyte's pages take a tenth of a second. Its reader
// goes with them, since it keeps the last frame it read.
void StdMovieTest::largeFramesLetGoOfOffThePlayingThread_data()
{
    QTest::addColumn<QString>("end");
    for (const char *end : {"played on", "destroyed", "opened on another file"})
        QTest::newRow(end) << QString::fromLatin1(end);
}

void StdMovieTest::largeFramesLetGoOfOffThePlayingThread()
{
    QFETCH(QString, end);
    using namespace LumoraTest;
    const QString path = dir.filePath(QStringLiteral("large.lumtrack"));
    const QSize size(4200, 4200);
    QVERIFY(qint64(size.width()) * size.height() * 4 > ImageReleaser::LargeBytes);
    QVERIFY(TrackedFrames::write(path, size.width(), size.height(), 3));
    QStdMovie::waitForPreparedFrames();
    ImageReleaser::waitForReleases();
    TrackedFrames::reset();

    auto movie = std::make_unique<QStdMovie>();
    QVERIFY(movie->open(path, "lumtrack"));
    QCOMPARE(movie->frameRect().size(), size);
    // Past the last frame twice: frames are dropped from those kept and decoded again.
    for (int i = 0; i < 7; ++i) {
        const int next = (movie->currentFrameNumber() + 1) % movie->frameCount();
        if (movie->prepareFrame(next))
            QStdMovie::waitForPreparedFrames();
        QVERIFY(movie->jumpToNextFrame());
        QCOMPARE(movie->currentPixmap().size(), size);
    }
    QStdMovie::waitForPreparedFrames();
    ImageReleaser::waitForReleases();
    QVERIFY(TrackedFrames::made() >= 7);
    if (end == QLatin1String("played on")) {
        QCOMPARE(TrackedFrames::freedOnGuiThread(), 0);
    } else {
        if (end == QLatin1String("destroyed"))
            movie.reset();
        else
            QVERIFY(movie->open(LumoraTest::dataPath("animated-3frames.gif"), "gif"));
        QStdMovie::waitForPreparedFrames();
        ImageReleaser::waitForReleases();
        QCOMPARE(TrackedFrames::freedOnGuiThread() + TrackedFrames::freedElsewhere(), TrackedFrames::made());
        QCOMPARE(TrackedFrames::freedOnGuiThread(), 0);
    }
}

Q_IMPORT_PLUGIN(TrackedFramesPlugin)

LUMORA_TEST(HeicMovieTest)
LUMORA_TEST(StdMovieTest)
#include "tst_movies.moc"
