// The test image format below is linked in statically, like the program's own HEIF plug-in.
#define QT_STATICPLUGIN

#include "support/testregistry.h"

#include "debuglines.h"

#include "common/fileutils.h"
#include "common/imagemetadata.h"
#include "convert/batchoptions.h"
#include "imageio/iqiconreadthread.h"
#include "imageio/iqimageconvertthread.h"
#include "imageio/iqimagefile.h"
#include "imageio/iqimagereadthread.h"
#include "imageio/qmovieproxy.h"
#include "imageio/tiffpages.h"

#include <QBuffer>
#include <QColorSpace>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include <cstring>
#include <memory>

namespace {

// Everything one read worker delivered, as the GUI thread received it.
struct ReadResult
{
    int stills = 0;
    int sequences = 0;
    bool allOnGuiThread = true;
    IQImageFile *file = nullptr;
    QImage image;
    QImage converted;
    bool update = true;
    std::unique_ptr<QMovieProxy> movie;
};

// Processes events until the object is gone (the workers delete themselves after finished).
bool waitForDeletion(const QPointer<QObject> &guard, int timeout = LumoraTest::Patience)
{
    QElapsedTimer timer;
    timer.start();
    while (!guard.isNull() && timer.elapsed() < timeout)
        QTest::qWait(5);
    return guard.isNull();
}

// Runs a read worker the way the viewing page does: result slots connected, finished to
// deleteLater, started as a thread; returns once the worker has been deleted, so every signal
// it queued before finishing has been delivered.
bool runRead(IQImageFile *file, bool applySettings, ReadResult &r)
{
    QObject receiver;
    auto *worker = new IQImageReadThread(file, 3, applySettings);
    QObject::connect(worker, &IQImageReadThread::readStaticFinished, &receiver,
                     [&r](IQImageFile *f, QImage image, QImage converted, bool update) {
                         ++r.stills;
                         r.allOnGuiThread &= QThread::currentThread() == qApp->thread();
                         r.file = f;
                         r.image = image;
                         r.converted = converted;
                         r.update = update;
                     });
    QObject::connect(worker, &IQImageReadThread::readAnimationFinished, &receiver,
                     [&r](IQImageFile *f, QMovieProxy *movie) {
                         ++r.sequences;
                         r.allOnGuiThread &= QThread::currentThread() == qApp->thread();
                         r.file = f;
                         r.movie.reset(movie);
                     });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    QPointer<QObject> guard(worker);
    worker->start(QThread::InheritPriority);
    return waitForDeletion(guard);
}

QImage solid(int w, int h, const QColor &colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

bool near(QRgb a, const QColor &b, int tolerance = 12)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
           && qAbs(qBlue(a) - b.blue()) <= tolerance;
}

// Bounding rectangle of the pixels that are not fully transparent.
QRect paintedRect(const QImage &image)
{
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                r |= QRect(x, y, 1, 1);
    return r;
}

// What one icon task delivered.
struct IconResult
{
    int emitted = 0;
    QIcon icon;
    int index = -1;
    QSize originalSize;
};

void connectIcon(IQIconReadThread *task, QObject *receiver, IconResult &r)
{
    QObject::connect(task, &IQIconReadThread::readFinished, receiver,
                     [&r](QIcon icon, int index, QSize originalSize) {
                         ++r.emitted;
                         r.icon = icon;
                         r.index = index;
                         r.originalSize = originalSize;
                     });
}

// Runs one icon task on a pool of its own and waits for its report (a report that does not
// come fails the test, and r stays empty).
void runIconTask(const QString &path, int index, IconResult &r, const QSize &shown = QSize())
{
    QThreadPool pool;
    QObject receiver;
    IQIconReadThread task(path, index);
    task.setAutoDelete(false);
    task.setShownSize(shown);
    connectIcon(&task, &receiver, r);
    pool.start(&task);
    QVERIFY(pool.waitForDone(LumoraTest::Patience));
    QTRY_COMPARE(r.emitted, 1);
}

// Puts a named pipe in the place of a file right after the file was found to be regular: the
// moment at which a reader that opens the path again by name would open the pipe.
struct PipeSwap
{
    static QString path;
    static QString pipe;
    static std::atomic<int> swaps;

    PipeSwap(const QString &target, const QString &fifo)
    {
        path = target;
        pipe = fifo;
        swaps = 0;
        setRegularFileCheckedHook(&PipeSwap::swap);
    }
    ~PipeSwap() { setRegularFileCheckedHook(nullptr); }

    static void swap(const QString &checked)
    {
        if (checked == path && swaps.fetch_add(1) == 0)
            ::rename(QFile::encodeName(pipe).constData(), QFile::encodeName(path).constData());
    }

    // Lets a reader that opened the pipe go on: a writer comes and goes, so it reads nothing.
    static void unblock()
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
};
QString PipeSwap::path;
QString PipeSwap::pipe;
std::atomic<int> PipeSwap::swaps{0};

// Holds a pool thread until released, so the tasks behind it stay queued.
class Blocker : public QRunnable
{
public:
    QSemaphore started;
    QSemaphore release;
    void run() override
    {
        started.release();
        release.acquire();
    }
};

// An image format whose decoding waits until the test lets it go, so that a task can be caught
// inside its read. Its files start with "LUMBLOCK".
QSemaphore blockingReadStarted;
QSemaphore blockingReadRelease;

class BlockingHandler : public QImageIOHandler
{
public:
    static bool ours(QIODevice *device) { return device && device->peek(8) == "LUMBLOCK"; }
    bool canRead() const override { return ours(device()); }
    bool read(QImage *image) override
    {
        blockingReadStarted.release();
        blockingReadRelease.acquire();
        *image = QImage(30, 20, QImage::Format_RGB32);
        image->fill(Qt::red);
        return true;
    }
};

} // namespace

class BlockingImagePlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "blockingimageplugin.json")

public:
    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override
    {
        if (format == "lumblock")
            return CanRead;
        if (!format.isEmpty() || !device)
            return {};
        return BlockingHandler::ours(device) ? CanRead : Capabilities();
    }
    QImageIOHandler *create(QIODevice *device, const QByteArray &format) const override
    {
        auto *handler = new BlockingHandler;
        handler->setDevice(device);
        handler->setFormat(format);
        return handler;
    }
};

Q_IMPORT_PLUGIN(BlockingImagePlugin)

class ReadWorkersTest : public QObject
{
    Q_OBJECT

    // The icon tasks log "abort:" as a debug line.
    const DebugLinesOn debugLines;

private slots:
    void initTestCase();

    void registersPointerTypes();
    void readEmitsOnce_data();
    void readEmitsOnce();
    void stillKeepsItsTrueSize();
    void sequenceReplacedByAStill();
    void stillPixels_data();
    void stillPixels();
    void heifStillAsReaderDecodesIt_data();
    void heifStillAsReaderDecodesIt();
    void stillWithSettingsAddsEditedCopy();
    void stillKeepsColourSpaceAndExif();
    void convertWorker();

    void tile_data();
    void tile();
    void tileShrunkToItsShownSize_data();
    void tileShrunkToItsShownSize();
    void tileOfUnreadableFile_data();
    void tileOfUnreadableFile();
    void tileBeyondThePixelLimitTakesNoAllowance();
    void realPhotoTile();
    void tileInSrgb();
    void abortedWhileQueuedNeverEmits();
    void abortedWhileDecodingLogsAndNeverEmits_data();
    void abortedWhileDecodingLogsAndNeverEmits();
    void pipeSwappedInAfterTheCheckNeverBlocks_data();
    void pipeSwappedInAfterTheCheckNeverBlocks();
    void recordOfPipeSwappedInNeverBlocks();

private:
    QString file(const QString &name) const;
    QTemporaryDir dir;
};

QString ReadWorkersTest::file(const QString &name) const
{
    const QString generated = dir.filePath(name);
    return QFile::exists(generated) ? generated : LumoraTest::dataPath(name);
}

void ReadWorkersTest::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(solid(1001, 20, QColor(0, 128, 255)).save(dir.filePath("wide-1001x20.png")));
    QVERIFY(solid(1000, 20, QColor(0, 128, 255)).save(dir.filePath("wide-1000x20.png")));
    QVERIFY(solid(4000, 3000, QColor(0, 128, 255)).save(dir.filePath("big-4000x3000.jpg"), "JPEG", 50));
    QVERIFY(solid(100, 50, QColor(0, 128, 255)).save(dir.filePath("small-100x50.png")));
    QVERIFY(solid(4000, 2, QColor(0, 128, 255)).save(dir.filePath("thin-4000x2.png")));
    QVERIFY(solid(2, 4000, QColor(0, 128, 255)).save(dir.filePath("tall-2x4000.png")));
    {
        // Stored 400x200, left red and right blue, tagged with EXIF orientation 6 (shown turned a
        // quarter clockwise: 200x400, red on top). The EXIF block goes right after the
        // start-of-image marker.
        QImage stored(400, 200, QImage::Format_RGB32);
        stored.fill(QColor(255, 0, 0));
        QPainter(&stored).fillRect(200, 0, 200, 200, QColor(0, 0, 255));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(stored.save(&buffer, "JPEG", 95));
        const QByteArray exif = QByteArray::fromHex("ffe10022" "457869660000" "4d4d002a00000008"
                                                    "0001" "011200030000000100060000" "00000000");
        QFile rotated(dir.filePath("rotated-400x200.jpg"));
        QVERIFY(rotated.open(QIODevice::WriteOnly));
        rotated.write(jpeg.left(2) + exif + jpeg.mid(2));
    }
    {
        // One pixel more each way than the pixel limit allows (16384 x 16384 is exactly 2^28):
        // 33 MB as a one-bit image, a 1 GB picture once decoded to 32 bits, 40 kB as a file.
        QImage beyond(16385, 16385, QImage::Format_Mono);
        QVERIFY(!beyond.isNull());
        beyond.fill(0);
        QVERIFY(beyond.save(dir.filePath("beyond-limit-16385x16385.png")));
        // The same PNG under a HEIF name: Qt finds the PNG decoder by the content.
        QVERIFY(beyond.save(dir.filePath("beyond-limit-16385x16385.heic"), "PNG"));
    }
    {
        // Two TIFF pages under a HEIF name, the second beyond the pixel limit.
        QFile tiff(dir.filePath("two-pages-tiff.heic"));
        QVERIFY(tiff.open(QIODevice::WriteOnly));
        tiff.write(blankTiffPages({QSize(40, 30), QSize(16385, 16385)}));
    }
    // Animations under a HEIF name, as some programs save them.
    QVERIFY(QFile::copy(LumoraTest::dataPath("animated-3frames.gif"), dir.filePath("gif-named.heic")));
    QVERIFY(QFile::copy(LumoraTest::dataPath("animated-3frames.webp"), dir.filePath("webp-named.heif")));
    QFile garbage(dir.filePath("garbage.png"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(300, 'x'));
    // Named pipes that nobody writes to: opening one for reading would block for good.
    for (const char *name : {"pipe.heic", "pipe.png"})
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QLatin1String(name))).constData(), 0600), 0);
    for (const char *name : {"blocking.blk", "blocking.heic"}) {
        QFile blocking(dir.filePath(QLatin1String(name)));
        QVERIFY(blocking.open(QIODevice::WriteOnly));
        blocking.write(QByteArray("LUMBLOCK") + QByteArray(64, '\0'));
    }
}

void ReadWorkersTest::registersPointerTypes()
{
    // Receivers that connect by signature or watch the signals with a spy need the pointer
    // types by name before the first worker emits.
    IQImageFile record(LumoraTest::dataPath("still-101x61.heic"));
    IQImageReadThread reader(&record, 0, false);
    IQIconReadThread icon(record.absoluteFilePath(), 0);
    for (const char *name : {"IQImageFile*", "QMovieProxy*", "IQIconReadThread*"})
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);

    QSignalSpy stills(&reader, &IQImageReadThread::readStaticFinished);
    QSignalSpy sequences(&reader, &IQImageReadThread::readAnimationFinished);
    QVERIFY(stills.isValid() && sequences.isValid());
    reader.start();
    QVERIFY(reader.wait(LumoraTest::Patience));
    QTRY_COMPARE(stills.count(), 1);
    QCOMPARE(sequences.count(), 0);
    QCOMPARE(stills.at(0).at(0).typeName(), "IQImageFile*");
    QCOMPARE(*static_cast<IQImageFile *const *>(stills.at(0).at(0).constData()), &record);
}

void ReadWorkersTest::readEmitsOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("road"); // 0 failed still, 1 still, 2 sequence
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("colour"); // at the centre of the still or of frame 0
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("opaque");

    QTest::newRow("heif still") << "still-101x61.heic" << 1 << QSize(101, 61) << QColor() << 0 << true;
    QTest::newRow("heif with alpha") << "alpha-64x64.heic" << 1 << QSize(64, 64) << QColor() << 0 << false;
    QTest::newRow("png named heic") << "png-named.heic" << 1 << QSize(101, 61) << QColor() << 0 << true;
    // Not played as a HEIF sequence: shown as a still, its first page.
    QTest::newRow("two-page tiff named heic")
        << "two-pages-tiff.heic" << 1 << QSize(40, 30) << QColor(0, 0, 0) << 0 << true;
    QTest::newRow("jpeg, orientation applied")
        << "exif-orientation6-40x20.jpg" << 1 << QSize(20, 40) << QColor() << 0 << true;
    QTest::newRow("webp still") << "still.webp" << 1 << QSize(40, 30) << QColor(255, 0, 0) << 0 << true;
    QTest::newRow("heif collection")
        << "collection-primary-first.heic" << 2 << QSize(64, 48) << QColor(255, 0, 0) << 3 << false;
    QTest::newRow("heif collection, second primary, starts at frame 0")
        << "collection-primary-second.heic" << 2 << QSize(64, 48) << QColor(255, 0, 0) << 3 << false;
    QTest::newRow("animated gif") << "animated-3frames.gif" << 2 << QSize(40, 30) << QColor(255, 0, 0) << 3 << false;
    QTest::newRow("one-frame gif") << "one-frame.gif" << 2 << QSize(40, 30) << QColor(255, 0, 0) << 1 << false;
    QTest::newRow("animated webp")
        << "animated-3frames.webp" << 2 << QSize(40, 30) << QColor(255, 0, 0) << 3 << false;
    // Played as what they hold, like any GIF or animated WebP.
    QTest::newRow("animated gif named heic") << "gif-named.heic" << 2 << QSize(40, 30) << QColor(255, 0, 0) << 3 << false;
    QTest::newRow("animated webp named heif")
        << "webp-named.heif" << 2 << QSize(40, 30) << QColor(255, 0, 0) << 3 << false;
    QTest::newRow("heif, undecodable payload") << "bad-payload.heic" << 0 << QSize() << QColor() << 0 << false;
    QTest::newRow("heif, truncated") << "truncated.heic" << 0 << QSize() << QColor() << 0 << false;
    QTest::newRow("garbage png") << "garbage.png" << 0 << QSize() << QColor() << 0 << false;
    QTest::newRow("png beyond the pixel limit")
        << "beyond-limit-16385x16385.png" << 0 << QSize() << QColor() << 0 << false;
    QTest::newRow("png named heic, beyond the pixel limit")
        << "beyond-limit-16385x16385.heic" << 0 << QSize() << QColor() << 0 << false;
    QTest::newRow("missing file") << "missing.heic" << 0 << QSize() << QColor() << 0 << false;
    QTest::newRow("named pipe") << "pipe.heic" << 0 << QSize() << QColor() << 0 << false;
    QTest::newRow("folder") << "." << 0 << QSize() << QColor() << 0 << false;
    QTest::newRow("no record") << QString() << 0 << QSize() << QColor() << 0 << false;
}

void ReadWorkersTest::readEmitsOnce()
{
    QFETCH(QString, name);
    QFETCH(int, road);
    QFETCH(QSize, size);
    QFETCH(QColor, colour);
    QFETCH(int, frames);
    QFETCH(bool, opaque);

    std::unique_ptr<IQImageFile> record;
    if (!name.isEmpty())
        record.reset(new IQImageFile(file(name)));
    ReadResult r;
    QVERIFY(runRead(record.get(), false, r));

    QCOMPARE(r.stills + r.sequences, 1);
    QVERIFY(r.allOnGuiThread);
    QCOMPARE(r.file, record.get());

    if (road == 2) {
        QCOMPARE(r.sequences, 1);
        QVERIFY(r.movie);
        QVERIFY(r.movie->isValid());
        QCOMPARE(record->kind(), 2);
        QCOMPARE(r.movie->currentFrameNumber(), 0);
        QCOMPARE(r.movie->frameCount(), frames);
        const QImage frame = r.movie->currentImage();
        QCOMPARE(frame.size(), size);
        QVERIFY(near(frame.pixel(size.width() / 2, size.height() / 2), colour));
        return;
    }

    QCOMPARE(r.stills, 1);
    QVERIFY(!r.update);
    QVERIFY(r.converted.isNull());
    if (road == 0) {
        QVERIFY(r.image.isNull());
        return;
    }
    QCOMPARE(r.image.size(), size);
    QCOMPARE(r.image.format(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    if (!opaque) {
        QCOMPARE(qAlpha(r.image.pixel(10, 32)), 255);
        QCOMPARE(qAlpha(r.image.pixel(54, 32)), 0);
    }
    if (colour.isValid())
        QVERIFY(near(r.image.pixel(size.width() / 2, size.height() / 2), colour));
}

void ReadWorkersTest::stillKeepsItsTrueSize()
{
    // Widths that are not a multiple of 4 are not stretched: the quadrants of the HEIF still
    // stay where they are (split at x = 50), and a 1001-pixel PNG stays 1001 pixels wide.
    IQImageFile heif(LumoraTest::dataPath("still-101x61.heic"));
    ReadResult r;
    QVERIFY(runRead(&heif, false, r));
    QCOMPARE(r.image.size(), QSize(101, 61));
    QVERIFY(near(r.image.pixel(47, 10), QColor(255, 0, 0), 20));
    QVERIFY(near(r.image.pixel(53, 10), QColor(0, 200, 0), 20));
    QVERIFY(near(r.image.pixel(99, 10), QColor(0, 200, 0), 20));
    QVERIFY(near(r.image.pixel(99, 50), QColor(255, 255, 0), 20));

    for (const char *name : {"wide-1001x20.png", "wide-1000x20.png"}) {
        IQImageFile png(file(QLatin1String(name)));
        ReadResult p;
        QVERIFY(runRead(&png, false, p));
        QCOMPARE(p.image.size(), QImage(file(QLatin1String(name))).size());
        QCOMPARE(p.image.pixel(p.image.width() - 1, 0), qRgb(0, 128, 255));
    }
}

// A file that played as a sequence and has since been saved over with a single picture is read
// as the still it now is: its record no longer calls it animated, nor counts its old frames.
void ReadWorkersTest::sequenceReplacedByAStill()
{
    const QString path = dir.filePath("saved-over.heic");
    QVERIFY(QFile::copy(LumoraTest::dataPath("collection-primary-first.heic"), path));
    IQImageFile record(path);
    ReadResult sequence;
    QVERIFY(runRead(&record, false, sequence));
    QCOMPARE(sequence.sequences, 1);
    QCOMPARE(record.kind(), 2);
    record.setFrameCount(sequence.movie->frameCount());
    sequence.movie.reset();

    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::copy(LumoraTest::dataPath("still-101x61.heic"), path));
    ReadResult still;
    QVERIFY(runRead(&record, false, still));
    QCOMPARE(still.stills, 1);
    QCOMPARE(still.image.size(), QSize(101, 61));
    QCOMPARE(record.kind(), 1);
    QCOMPARE(record.frameCount(), 0);
}

void ReadWorkersTest::stillPixels_data()
{
    QTest::addColumn<QImage>("source");
    QTest::addColumn<bool>("opaque");

    // Sizes below and above the point where the conversion is split over threads, with an odd
    // width and a height that does not divide evenly into bands.
    for (const QSize size : {QSize(37, 23), QSize(1201, 1003)}) {
        const QString tag = QStringLiteral("%1x%2 ").arg(size.width()).arg(size.height());
        QImage gradient(size, QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                gradient.setPixel(x, y, qRgba(x % 256, y % 256, (x * 7 + y) % 256, 255));
        QImage translucent = gradient;
        translucent.setPixel(size.width() - 1, size.height() - 1, qRgba(1, 2, 3, 128));

        QTest::newRow(qPrintable(tag + "rgba8888 opaque"))
            << gradient.convertToFormat(QImage::Format_RGBA8888) << true;
        QTest::newRow(qPrintable(tag + "rgba8888 one pixel translucent"))
            << translucent.convertToFormat(QImage::Format_RGBA8888) << false;
        QTest::newRow(qPrintable(tag + "rgbx8888")) << gradient.convertToFormat(QImage::Format_RGBX8888) << true;
        QTest::newRow(qPrintable(tag + "rgb888")) << gradient.convertToFormat(QImage::Format_RGB888) << true;
        QTest::newRow(qPrintable(tag + "argb32 opaque")) << gradient << true;
        QTest::newRow(qPrintable(tag + "rgb32")) << gradient.convertToFormat(QImage::Format_RGB32) << true;
        QTest::newRow(qPrintable(tag + "argb32 translucent")) << translucent << false;
        QTest::newRow(qPrintable(tag + "grayscale8")) << gradient.convertToFormat(QImage::Format_Grayscale8) << true;
    }
}

void ReadWorkersTest::stillPixels()
{
    QFETCH(QImage, source);
    QFETCH(bool, opaque);
    source.setDotsPerMeterX(5000);
    source.setDotsPerMeterY(6000);

    const QImage before = source.copy();
    const QImage still = argb32Still(source);
    QCOMPARE(source, before); // a shared image is left as it was
    QCOMPARE(still.size(), source.size());
    QCOMPARE(still.format(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    QCOMPARE(still.dotsPerMeterX(), 5000);
    QCOMPARE(still.dotsPerMeterY(), 6000);

    const QImage expected = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < still.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(still.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
        for (int x = 0; x < still.width(); ++x) {
            if (a[x] != b[x])
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                                     .arg(x).arg(y).arg(a[x], 8, 16).arg(b[x], 8, 16)));
        }
    }

    // Handed over whole, the same pixels come back converted in place.
    QImage own = source.copy();
    own.setDotsPerMeterX(5000);
    own.setDotsPerMeterY(6000);
    const QImage inPlace = argb32Still(std::move(own));
    QCOMPARE(inPlace.format(), still.format());
    QCOMPARE(inPlace.dotsPerMeterX(), 5000);
    QCOMPARE(inPlace, still);

    QVERIFY(argb32Still(QImage()).isNull());
}

// A HEIF still reaches the view already in its format, with the pixels, colour space and EXIF
// block a reader gives: on our own conversion, the tile road and libheif's conversion, with
// and without alpha.
void ReadWorkersTest::heifStillAsReaderDecodesIt_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("opaque");
    QTest::newRow("8-bit 4:2:0") << LumoraTest::dataPath("still-101x61.heic") << true;
    QTest::newRow("P3 with EXIF") << LumoraTest::dataPath("p3-exif-64x48.heic") << true;
    QTest::newRow("turned grid") << LumoraTest::dataPath("grid-420-rot90-mirror1-90x170.heic") << true;
    QTest::newRow("10-bit 4:2:2 grid") << LumoraTest::dataPath("grid-10bit-422-128x96.heic") << true;
    QTest::newRow("alpha") << LumoraTest::dataPath("alpha-64x64.heic") << false;
    const QString named = dir.filePath(QStringLiteral("heif-content.jpg"));
    QVERIFY(QFile::exists(named) || QFile::copy(LumoraTest::dataPath("still-101x61.heic"), named));
    QTest::newRow("named like a JPEG") << named << true;
}

void ReadWorkersTest::heifStillAsReaderDecodesIt()
{
    QFETCH(QString, path);
    QFETCH(bool, opaque);
    QVERIFY(QFile::exists(path));
    IQImageFile record(path);
    ReadResult r;
    QVERIFY(runRead(&record, false, r));
    QCOMPARE(r.stills, 1);
    QCOMPARE(r.sequences, 0);

    QImageReader reader(path, "heic");
    const QImage read = reader.read();
    QVERIFY(!read.isNull());
    QCOMPARE(r.image.format(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    QCOMPARE(r.image.size(), read.size());
    QCOMPARE(r.image.colorSpace(), read.colorSpace());
    QCOMPARE(ImageMetadata::exif(r.image), ImageMetadata::exif(read));
    const QImage expected = read.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < expected.height(); ++y)
        QVERIFY2(std::memcmp(r.image.constScanLine(y), expected.constScanLine(y), size_t(expected.width()) * 4) == 0,
                 qPrintable(QStringLiteral("line %1").arg(y)));
}

void ReadWorkersTest::stillWithSettingsAddsEditedCopy()
{
    BatchOptions *options = batchOptions();
    const int rotate = options->rotateMode;
    const bool enabled = options->rotateEnabled;
    options->rotateEnabled = true;
    options->rotateMode = RotateRight;

    IQImageFile record(LumoraTest::dataPath("still-101x61.heic"));
    ReadResult r;
    const bool done = runRead(&record, true, r);
    options->rotateMode = rotate;
    options->rotateEnabled = enabled;
    QVERIFY(done);

    QCOMPARE(r.stills, 1);
    QCOMPARE(r.sequences, 0);
    QCOMPARE(r.image.size(), QSize(101, 61));
    // Rotated right: the top-left red quadrant ends up top right.
    QCOMPARE(r.converted.size(), QSize(61, 101));
    QVERIFY(near(r.converted.pixel(55, 5), QColor(255, 0, 0), 20));
    QVERIFY(near(r.converted.pixel(5, 5), QColor(0, 0, 255), 20));
}

void ReadWorkersTest::convertWorker()
{
    BatchOptions *options = batchOptions();
    const int rotate = options->rotateMode;
    options->rotateMode = Rotate180;

    auto run = [](const QImage &image, int &count, QImage &result) {
        QObject receiver;
        auto *worker = new IQImageConvertThread(nullptr, image);
        QObject::connect(worker, &IQImageConvertThread::convertFinished, &receiver,
                         [&](QImage converted) {
                             ++count;
                             result = converted;
                         });
        QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        QPointer<QObject> guard(worker);
        worker->start(QThread::InheritPriority);
        return waitForDeletion(guard);
    };

    QImage source(40, 20, QImage::Format_ARGB32);
    source.fill(Qt::blue);
    QPainter(&source).fillRect(0, 0, 20, 20, Qt::red);

    int count = 0;
    QImage result;
    const bool done = run(source, count, result);
    int nullCount = 0;
    QImage nullResult;
    const bool nullDone = run(QImage(), nullCount, nullResult);
    options->rotateMode = rotate;

    QVERIFY(done);
    QCOMPARE(count, 1);
    QCOMPARE(result.size(), QSize(40, 20));
    QVERIFY(near(result.pixel(35, 10), QColor(255, 0, 0)));
    QVERIFY(near(result.pixel(5, 10), QColor(0, 0, 255)));

    QVERIFY(nullDone);
    QCOMPARE(nullCount, 0);
}

void ReadWorkersTest::tile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("originalSize");
    QTest::addColumn<QRect>("painted");
    QTest::addColumn<QColor>("colour"); // in the middle of the painted area

    const QColor blue(0, 128, 255);
    // Fitted into 240 x 240 (never enlarged), then drawn centred in (10, 0, 220, 220).
    QTest::newRow("4000x3000 jpeg") << "big-4000x3000.jpg" << QSize(4000, 3000) << QRect(10, 27, 220, 165) << blue;
    QTest::newRow("100x50 not enlarged") << "small-100x50.png" << QSize(100, 50) << QRect(70, 85, 100, 50) << blue;
    QTest::newRow("very thin") << "thin-4000x2.png" << QSize(4000, 2) << QRect(10, 109, 220, 1) << blue;
    QTest::newRow("very tall") << "tall-2x4000.png" << QSize(2, 4000) << QRect(119, 0, 1, 220) << blue;
    QTest::newRow("jpeg, orientation applied")
        << "exif-orientation6-40x20.jpg" << QSize(20, 40) << QRect(110, 90, 20, 40) << QColor();
    // Shrunk while decoding, then turned: the fit keeps the picture's proportions.
    QTest::newRow("jpeg shrunk, orientation applied")
        << "rotated-400x200.jpg" << QSize(200, 400) << QRect(65, 0, 110, 220) << QColor();
    QTest::newRow("heif 101x61") << "still-101x61.heic" << QSize(101, 61) << QRect(69, 79, 101, 61) << QColor();
    QTest::newRow("heif, oriented on decode")
        << "irot90-64x32.heic" << QSize(32, 64) << QRect(104, 78, 32, 64) << QColor();
}

void ReadWorkersTest::tile()
{
    QFETCH(QString, name);
    QFETCH(QSize, originalSize);
    QFETCH(QRect, painted);
    QFETCH(QColor, colour);

    QVERIFY(QMetaType::type("IQIconReadThread*") != QMetaType::UnknownType);
    IconResult r;
    runIconTask(file(name), 42, r);

    QCOMPARE(r.index, 42);
    QCOMPARE(r.originalSize, originalSize);
    QCOMPARE(r.icon.availableSizes(), QList<QSize>{QSize(240, 240)});
    const QImage tile = r.icon.pixmap(240, 240).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(tile.size(), QSize(240, 240));
    QCOMPARE(paintedRect(tile), painted);
    const QPoint centre = painted.center();
    QCOMPARE(qAlpha(tile.pixel(centre)), 255);
    if (colour.isValid())
        QVERIFY(near(tile.pixel(centre), colour));
}

void ReadWorkersTest::tileShrunkToItsShownSize_data()
{
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QSize>("expected"); // the icon's pixmap
    QTest::newRow("the viewing page's strip") << QSize(72, 72) << QSize(72, 72);
    QTest::newRow("the batch screen") << QSize(120, 120) << QSize(120, 120);
    QTest::newRow("never enlarged") << QSize(300, 300) << QSize(240, 240);
}

// A list of thousands of tiles holds each at the size it shows it, not the whole 240 x 240
// tile (3,000 tiles of the viewing strip held 711 MB, now 91 MB): the same picture, shrunk.
void ReadWorkersTest::tileShrunkToItsShownSize()
{
    QFETCH(QSize, shown);
    QFETCH(QSize, expected);

    IconResult r;
    runIconTask(file(QStringLiteral("big-4000x3000.jpg")), 7, r, shown);

    QCOMPARE(r.originalSize, QSize(4000, 3000));
    QCOMPARE(r.icon.availableSizes(), QList<QSize>{expected});
    const QImage tile = r.icon.pixmap(expected).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(tile.size(), expected);
    // The 240 x 240 tile's painted area (10, 27, 220, 165), scaled, give or take a pixel.
    const double f = expected.width() / 240.0;
    const QRect painted = paintedRect(tile);
    const QRect scaled(qRound(10 * f), qRound(27 * f), qRound(220 * f), qRound(165 * f));
    for (const int d : {painted.left() - scaled.left(), painted.top() - scaled.top(),
                        painted.width() - scaled.width(), painted.height() - scaled.height()})
        QVERIFY2(qAbs(d) <= 1, qPrintable(QStringLiteral("painted %1,%2 %3x%4")
                                              .arg(painted.x()).arg(painted.y())
                                              .arg(painted.width()).arg(painted.height())));
    QVERIFY(near(tile.pixel(painted.center()), QColor(0, 128, 255)));
}

void ReadWorkersTest::tileOfUnreadableFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("originalSize");
    QTest::newRow("heif, undecodable") << "bad-payload.heic" << QSize(0, 0);
    QTest::newRow("heif, missing") << "missing.heic" << QSize(0, 0);
    QTest::newRow("garbage png") << "garbage.png" << QSize(-1, -1);
    QTest::newRow("missing png") << "missing.png" << QSize(-1, -1);
    QTest::newRow("png beyond the pixel limit") << "beyond-limit-16385x16385.png" << QSize(-1, -1);
    QTest::newRow("png named heic, beyond the pixel limit")
        << "beyond-limit-16385x16385.heic" << QSize(0, 0);
    QTest::newRow("heif, named pipe") << "pipe.heic" << QSize(0, 0);
    QTest::newRow("png, named pipe") << "pipe.png" << QSize(-1, -1);
}

void ReadWorkersTest::tileOfUnreadableFile()
{
    QFETCH(QString, name);
    QFETCH(QSize, originalSize);

    IconResult r;
    runIconTask(file(name), 5, r);

    QCOMPARE(r.index, 5);
    QCOMPARE(r.originalSize, originalSize);
    const QImage tile = r.icon.pixmap(240, 240).toImage();
    QCOMPARE(tile.size(), QSize(240, 240));
    QVERIFY(paintedRect(tile).isNull());
}

// A picture beyond the pixel limit is refused without being decoded: its tile takes nothing of
// the thumbnails' allowance of decoded pixels, so it never waits for the decodes at work.
void ReadWorkersTest::tileBeyondThePixelLimitTakesNoAllowance()
{
    for (const char *name : {"beyond-limit-16385x16385.png", "beyond-limit-16385x16385.heic"}) {
        IQIconReadThread::setDecodeAllowance(0);
        IconResult r;
        runIconTask(file(QString::fromLatin1(name)), 5, r);
        QVERIFY2(IQIconReadThread::peakDecodePixels() == 0, name);
    }
}

void ReadWorkersTest::pipeSwappedInAfterTheCheckNeverBlocks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("tile");
    QTest::newRow("tile of a heif") << "still-101x61.heic" << true;
    QTest::newRow("tile of a png") << "small-100x50.png" << true;
    QTest::newRow("still of a heif") << "still-101x61.heic" << false;
    QTest::newRow("still of a png") << "small-100x50.png" << false;
}

// A file that is a pipe by the time a worker opens it: the worker opens the file once, right
// after it checked it, and reads through that opening. Reading by name it would block in the
// pipe's open until a writer came.
void ReadWorkersTest::pipeSwappedInAfterTheCheckNeverBlocks()
{
    QFETCH(QString, name);
    QFETCH(bool, tile);

    QTemporaryDir swapDir;
    QVERIFY(swapDir.isValid());
    const QString path = swapDir.filePath(QFileInfo(name).fileName());
    QVERIFY(QFile::copy(file(name), path));
    const QString fifo = swapDir.filePath(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    IQImageFile record(path);
    const PipeSwap swap(path, fifo);

    QObject receiver;
    IconResult icon;
    ReadResult still;
    QThreadPool pool;
    IQIconReadThread task(path, 1);
    task.setAutoDelete(false);
    connectIcon(&task, &receiver, icon);
    auto *worker = new IQImageReadThread(&record, 0, false);
    QObject::connect(worker, &IQImageReadThread::readStaticFinished, &receiver,
                     [&still](IQImageFile *, QImage image) {
                         ++still.stills;
                         still.image = image;
                     });
    QObject::connect(worker, &IQImageReadThread::readAnimationFinished, &receiver,
                     [&still](IQImageFile *, QMovieProxy *movie) {
                         ++still.sequences;
                         still.movie.reset(movie);
                     });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    QPointer<QObject> guard(worker);
    if (tile) {
        pool.start(&task);
        delete worker;
    } else {
        worker->start();
    }

    // Reading a small file takes milliseconds.
    const bool finished = tile ? pool.waitForDone(LumoraTest::Patience) : worker->wait(LumoraTest::Patience);
    if (!finished) {
        // Let the worker go (it may open the pipe more than once) before failing.
        QElapsedTimer clock;
        clock.start();
        do
            PipeSwap::unblock();
        while (!(tile ? pool.waitForDone(50) : worker->wait(50))
               && clock.elapsed() < LumoraTest::Patience);
    }
    QVERIFY2(finished, "the worker opened the pipe");
    QCOMPARE(PipeSwap::swaps.load() > 0, true);
    QVERIFY(QFileInfo(path).isFile() == false);
    if (tile) {
        QTRY_COMPARE(icon.emitted, 1);
        QVERIFY(!icon.icon.isNull());
    } else {
        QVERIFY(waitForDeletion(guard));
        QCOMPARE(still.stills + still.sequences, 1);
    }
}

// The record made for each file of the viewing page sniffs the content and the orientation:
// it opens the file once, after its check, so a pipe swapped in then is never opened.
void ReadWorkersTest::recordOfPipeSwappedInNeverBlocks()
{
    QTemporaryDir swapDir;
    QVERIFY(swapDir.isValid());
    const QString path = swapDir.filePath(QStringLiteral("exif-orientation6-40x20.jpg"));
    QVERIFY(QFile::copy(file(QStringLiteral("exif-orientation6-40x20.jpg")), path));
    const QString fifo = swapDir.filePath(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const PipeSwap swap(path, fifo);

    std::unique_ptr<IQImageFile> record;
    std::unique_ptr<QThread> maker(QThread::create([&] {
        record.reset(new IQImageFile(path));
        (void)record->kind(); // the facts are read when first asked for
    }));
    maker->start();
    const bool finished = maker->wait(LumoraTest::Patience);
    if (!finished) {
        QElapsedTimer clock;
        clock.start();
        do
            PipeSwap::unblock();
        while (!maker->wait(50) && clock.elapsed() < LumoraTest::Patience);
    }
    QVERIFY2(finished, "the record opened the pipe");
    QVERIFY2(PipeSwap::swaps.load() > 0, "the file was not checked before it was opened");
    QVERIFY(!QFileInfo(path).isFile());
    // Nothing was read: the record goes by the name alone.
    QCOMPARE(record->kind(), 1);
    QCOMPARE(record->format(), QStringLiteral("jpg"));
    QCOMPARE(record->transformation(), 0);
}

void ReadWorkersTest::realPhotoTile()
{
    LUMORA_REAL_FIXTURE(path, "pug.heic");
    IconResult r;
    runIconTask(path, 0, r);
    QCOMPARE(r.originalSize, QSize(4032, 3024));
    QCOMPARE(paintedRect(r.icon.pixmap(240, 240).toImage()), QRect(10, 27, 220, 165));
}

void ReadWorkersTest::abortedWhileQueuedNeverEmits()
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    Blocker blocker;
    blocker.setAutoDelete(false);
    pool.start(&blocker);
    blocker.started.acquire();

    QObject receiver;
    IconResult aborted, taken, kept;
    auto *abortedTask = new IQIconReadThread(file("small-100x50.png"), 1);
    auto *takenTask = new IQIconReadThread(file("small-100x50.png"), 2);
    auto *keptTask = new IQIconReadThread(file("small-100x50.png"), 3);
    for (IQIconReadThread *t : {abortedTask, takenTask, keptTask})
        t->setAutoDelete(false);
    connectIcon(abortedTask, &receiver, aborted);
    connectIcon(takenTask, &receiver, taken);
    connectIcon(keptTask, &receiver, kept);
    pool.start(abortedTask);
    pool.start(takenTask);
    pool.start(keptTask);

    // One task is only flagged and left in the queue; the other is stopped the way the pages
    // stop theirs: flag, wait on the never-started thread side, take it back and delete it.
    abortedTask->abort();
    takenTask->aborted = true;
    QVERIFY(takenTask->wait(0));
    QVERIFY(pool.tryTake(takenTask));
    delete takenTask;

    blocker.release.release();
    QVERIFY(pool.waitForDone(LumoraTest::Patience));
    QTRY_COMPARE(kept.emitted, 1);
    QTest::qWait(20);
    QCOMPARE(aborted.emitted, 0);
    QCOMPARE(taken.emitted, 0);
    QCOMPARE(kept.index, 3);

    delete abortedTask;
    delete keptTask;
}

void ReadWorkersTest::abortedWhileDecodingLogsAndNeverEmits_data()
{
    QTest::addColumn<QString>("name");
    // Both name a file of the test format; the suffix decides the task's road.
    QTest::newRow("other file") << "blocking.blk";
    QTest::newRow("heif file") << "blocking.heic";
}

void ReadWorkersTest::abortedWhileDecodingLogsAndNeverEmits()
{
    QFETCH(QString, name);
    const QString path = file(name);

    QThreadPool pool;
    QObject receiver;
    IconResult r;
    IQIconReadThread task(path, 9);
    task.setAutoDelete(false);
    connectIcon(&task, &receiver, r);
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("abort: \"%1\"").arg(path)));
    pool.start(&task);

    // The task is inside its read, past its first check; flagged there, it must stop at the next.
    QVERIFY(blockingReadStarted.tryAcquire(1, LumoraTest::Patience));
    task.abort();
    blockingReadRelease.release();

    QVERIFY(pool.waitForDone(LumoraTest::Patience));
    // Anything the task had queued would be delivered now.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(r.emitted, 0);
}

// The still keeps the file's colour space and EXIF block through the worker's conversion, and so
// does the edited copy.
void ReadWorkersTest::stillKeepsColourSpaceAndExif()
{
    IQImageFile record(LumoraTest::dataPath("p3-exif-64x48.heic"));
    ReadResult r;
    QVERIFY(runRead(&record, true, r));
    QCOMPARE(r.stills, 1);
    for (const QImage &image : {r.image, r.converted}) {
        QVERIFY(!image.isNull());
        QCOMPARE(image.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
        const QByteArray exif = ImageMetadata::exif(image);
        QVERIFY(exif.startsWith(QByteArray("MM\0*", 4)));
        QVERIFY(exif.contains("LumoraCam P3-64"));
    }
    QVERIFY(near(r.image.pixel(16, 24), QColor(0, 200, 0)));

    IQImageConvertThread converter(&record, r.image);
    QSignalSpy done(&converter, &IQImageConvertThread::convertFinished);
    converter.start();
    QVERIFY(converter.wait(LumoraTest::Patience));
    QTRY_COMPARE(done.count(), 1);
    const QImage edited = done.at(0).at(0).value<QImage>();
    QCOMPARE(edited.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    QVERIFY(ImageMetadata::exif(edited).contains("LumoraCam P3-64"));
}

// The tile shows the picture in sRGB: P3 magenta (200,0,200) is redder there than its numbers.
void ReadWorkersTest::tileInSrgb()
{
    const QString path = LumoraTest::dataPath("p3-exif-64x48.heic");
    const QImage decoded = QImageReader(path).read();
    QVERIFY(!decoded.isNull());
    const QRgb expected = decoded.convertedToColorSpace(QColorSpace::SRgb).pixel(48, 24);
    QVERIFY2(qRed(expected) > qRed(decoded.pixel(48, 24)) + 10, "the fixture's magenta should change in sRGB");

    IconResult r;
    runIconTask(path, 1, r);
    QCOMPARE(r.originalSize, QSize(64, 48));
    const QImage tile = r.icon.pixmap(240, 240).toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect painted = paintedRect(tile);
    QCOMPARE(painted.size(), QSize(64, 48));
    const QRgb shown = tile.pixel(painted.topLeft() + QPoint(48, 24));
    QVERIFY2(near(shown, QColor(expected), 6), qPrintable(QStringLiteral("%1 vs %2").arg(shown, 0, 16).arg(expected, 0, 16)));
}

LUMORA_TEST(ReadWorkersTest)
#include "tst_readworkers.moc"
