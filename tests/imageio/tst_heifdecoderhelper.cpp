#include "support/heiffaults.h"
#include "support/logcatcher.h"
#include "support/testregistry.h"

#include "common/imagemetadata.h"
#include "imageio/heifdecoderpool.h"
#include "imageio/heiflibrary.h"
#include "imageio/heifpixelbuffers.h"
#include "imageio/heifdecodingthreads.h"
#include "imageio/heiftestfiles.h"
#include "imageio/heifpointers.h"
#include "imageio/heifrgbadecoder.h"
#include "imageio/qheifhandler.h"
#include "imageio/heifdecodersandbox.h"
#include "imageio/iqiconreadthread.h"
#include "imageio/iqimagefile.h"
#include "imageio/iqimagereadthread.h"
#include "imageio/qheicmovie.h"

#include <QColorSpace>
#include <QDir>
#include <QSet>
#include <QElapsedTimer>
#include <QIcon>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstring>
#include <memory>

namespace {

// What the pool logs when a helper fails, whatever the way.
const char *const anyHelperFailure = "^QHeifHandler: the HEIF decoder helper \\(process \\d+\\) "
                                     "(ended during a request|did not answer in time|sent a malformed answer)";

// The filter's way: the kernel ends the helper with SIGSYS.
const char *const killedByFilter =
    "^QHeifHandler: the HEIF decoder helper \\(process \\d+\\) ended during a request, was killed by signal 31 ";

bool isPainted(const QIcon &icon)
{
    const QImage tile = icon.pixmap(240, 240).toImage();
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            if (qAlpha(tile.pixel(x, y)) != 0)
                return true;
    return false;
}

// Ends the pool's idle helpers; true when none is left running.
bool noHelperRunning()
{
    HeifDecoderPool::instance().shutDownIdle();
    return HeifDecoderPool::instance().running() == 0;
}

bool sanitized()
{
    return !HeifDecoderSandbox::limitsAddressSpace();
}

// ThreadSanitizer replaces the C library's allocator with one that checks nothing: the few bytes
// libheif writes past a tile's buffer land in the slack of its size class, and the helper answers
// as if nothing happened. The C library's allocator (and AddressSanitizer) end it.
#if defined(__SANITIZE_THREAD__)
constexpr bool heapOverflowEndsHelper = false;
#else
constexpr bool heapOverflowEndsHelper = true;
#endif
const char *const heapNotChecked = "ThreadSanitizer's allocator does not notice libheif's write past a heap buffer";

} // namespace

// The decoder helper as every road sees it: a helper that crashes, hangs, runs out of memory,
// answers nonsense or breaks its filter fails the one request cleanly, is replaced, and the next
// file decodes.
class HeifDecoderHelperTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString manyTiles; // made once, in dir

    QString faulty(const QString &fixture, const QByteArray &fault)
    {
        const QString path = dir.filePath(QString::fromLatin1(fault).replace(QLatin1Char('@'), QLatin1Char('-'))
                                          + QLatin1Char('-') + fixture);
        return LumoraTest::writeWithFault(LumoraTest::dataPath(fixture), path, fault) ? path : QString();
    }

    // The warning of the helper's failure; the filter's kill is named as such.
    void expectFailure(const QByteArray &fault)
    {
        const bool filtered = fault.startsWith("open") || fault.startsWith("socket") || fault.startsWith("exec");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QString::fromLatin1(filtered ? killedByFilter
                                                                                        : anyHelperFailure)));
    }

    // Whether the fault can take the helper down in this build. (A QSKIP in a helper function
    // would only leave the helper function, and the test would go on.)
    static bool meaningful(const QByteArray &fault) { return !(fault.startsWith("memory") && sanitized()); }

    // Runs a thumbnail task on the file: it reports once, with no picture and no size.
    static void thumbnailOfUnreadable(const QString &path)
    {
        IQIconReadThread task(path, 7);
        task.setAutoDelete(false);
        int emitted = 0;
        QIcon icon;
        QSize originalSize;
        QObject receiver;
        connect(&task, &IQIconReadThread::readFinished, &receiver, [&](QIcon i, int index, QSize size) {
            ++emitted;
            icon = i;
            originalSize = size;
            QCOMPARE(index, 7);
        });
        QThreadPool pool;
        pool.start(&task);
        QVERIFY(pool.waitForDone(30000));
        QTRY_COMPARE(emitted, 1);
        QCOMPARE(originalSize, QSize(0, 0));
        QVERIFY(!isPainted(icon));
    }

    // The viewer's read worker on an unreadable HEIF file: one still, empty, and no sequence.
    static void readWorkerRefuses(const QString &path)
    {
        IQImageFile record(path);
        auto *worker = new IQImageReadThread(&record, 0, false);
        int stills = 0;
        int sequences = 0;
        QImage image(1, 1, QImage::Format_RGB32);
        QObject receiver;
        connect(worker, &IQImageReadThread::readStaticFinished, &receiver,
                [&](IQImageFile *, QImage i, QImage, bool) {
                    ++stills;
                    image = i;
                });
        connect(worker, &IQImageReadThread::readAnimationFinished, &receiver, [&](IQImageFile *, QMovieProxy *movie) {
            ++sequences;
            delete movie;
        });
        connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        QPointer<QObject> guard(worker);
        worker->start();
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 30000);
        QCOMPARE(stills, 1);
        QCOMPARE(sequences, 0);
        QVERIFY(image.isNull());
    }

    static void faults(bool all)
    {
        QTest::addColumn<QByteArray>("fault");
        QTest::newRow("crash") << QByteArray("crash");
        QTest::newRow("hang") << QByteArray("hang");
        QTest::newRow("malformed answer") << QByteArray("garbage");
        QTest::newRow("answer beyond its pixels") << QByteArray("lie");
        QTest::newRow("pixels in the order not asked for") << QByteArray("order");
        QTest::newRow("pixels beyond the memfd offered") << QByteArray("spill");
        QTest::newRow("memfd far larger than its pixels") << QByteArray("roomy");
        if (!all)
            return;
        QTest::newRow("memory without end") << QByteArray("memory");
        QTest::newRow("opens a file") << QByteArray("open");
        QTest::newRow("makes a socket") << QByteArray("socket");
        QTest::newRow("runs a program") << QByteArray("exec");
    }

    // The file's primary image through QImageReader (so through a helper) is byte for byte
    // what the same decoder gives in this process.
    void expectSamePixelsAsInProcess(const QString &path)
    {
        // The short time limit is for hanging helpers: a 12-megapixel photo takes longer than
        // that in a ThreadSanitizer build.
        HeifDecoderPool::setRequestTimeout(0);
        const QImage image = QImageReader(path).read();
        QVERIFY(!image.isNull());

        HeifLibrary::init();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        HeifContextPtr ctx(heif_context_alloc());
        QVERIFY(!heifFailed(heif_context_read_from_memory_without_copy(ctx.get(), bytes.constData(),
                                                                         size_t(bytes.size()), nullptr)));
        heif_image_handle *rawHandle = nullptr;
        QVERIFY(!heifFailed(heif_context_get_primary_image_handle(ctx.get(), &rawHandle)));
        HeifHandlePtr handle(rawHandle);
        heif_error err;
        HeifImagePtr expected(HeifRgbaDecoder::decode(handle.get(), &err));
        QVERIFY(expected);
        int stride = 0;
        const uint8_t *plane = heif_image_get_plane_readonly(expected.get(), heif_channel_interleaved, &stride);
        QCOMPARE(image.width(), heif_image_get_width(expected.get(), heif_channel_interleaved));
        QCOMPARE(image.height(), heif_image_get_height(expected.get(), heif_channel_interleaved));
        QCOMPARE(image.format(), QImage::Format_RGBA8888);
        for (int y = 0; y < image.height(); ++y)
            QVERIFY2(std::memcmp(image.constScanLine(y), plane + size_t(y) * size_t(stride), size_t(image.width()) * 4) == 0,
                     qPrintable(QStringLiteral("line %1").arg(y)));

        // The viewer's road: the same pixels as ARGB32 words, RGB32 for an image without alpha.
        QFile again(path);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QHeifHandler handler;
        handler.setDevice(&again);
        handler.setArgb32Output(true);
        QImage argb;
        QVERIFY(handler.read(&argb));
        QCOMPARE(argb.size(), image.size());
        QCOMPARE(argb.format(),
                 heif_image_handle_has_alpha_channel(handle.get()) ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        QCOMPARE(argb.colorSpace(), image.colorSpace());
        QCOMPARE(ImageMetadata::exif(argb), ImageMetadata::exif(image));
        for (int y = 0; y < argb.height(); ++y) {
            const auto *words = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            const uint8_t *rgba = plane + size_t(y) * size_t(stride);
            for (int x = 0; x < argb.width(); ++x, rgba += 4)
                if (words[x] != qRgba(rgba[0], rgba[1], rgba[2], rgba[3]))
                    QFAIL(qPrintable(QStringLiteral("ARGB32 pixel %1,%2: %3").arg(x).arg(y).arg(words[x], 8, 16)));
        }
    }

    // grid-420-170x90.heic with its fourth tile's item type changed (the first tile's would
    // already fail the grid's layout); empty when it cannot be made.
    QString foreignTileGrid()
    {
        const QByteArray bytes = LumoraTest::withForeignTile(LumoraTest::dataPath("grid-420-170x90.heic"), 3);
        const QString path = dir.filePath(QStringLiteral("grid-foreign-tile.heic"));
        QFile out(path);
        if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // The lines of a helper's failure among those caught, of whatever category and type.
    static QStringList helperFailures(const LogCatcher &caught)
    {
        return caught.texts().filter(QRegularExpression(QString::fromLatin1(anyHelperFailure)));
    }

    void nextFileDecodes()
    {
        const QImage image = QImageReader(LumoraTest::dataPath("still-101x61.heic")).read();
        QCOMPARE(image.size(), QSize(101, 61));
        QVERIFY(HeifDecoderPool::instance().running() <= qMax(1, QThread::idealThreadCount()));
    }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        // A hanging helper is given up quickly here.
        HeifDecoderPool::setRequestTimeout(1500);
        // A frame an earlier test's movie still decodes ahead would count as a running helper.
        QHEICMovie::waitForDecodesAhead();
    }
    void cleanup() { HeifDecoderPool::setRequestTimeout(0); }

    void readerDecodeFault_data() { faults(true); }
    void readerDecodeFault()
    {
        QFETCH(QByteArray, fault);
        if (!meaningful(fault))
            QSKIP("sanitizer builds run the helper without its address-space limit");
        const QString path = faulty("still-101x61.heic", fault + "@0");
        QImageReader reader(path);
        QCOMPARE(reader.imageCount(), 1);
        QCOMPARE(reader.size(), QSize(101, 61));
        expectFailure(fault);
        QElapsedTimer timer;
        timer.start();
        QImage image(3, 3, QImage::Format_RGB32);
        QVERIFY(!reader.read(&image));
        QCOMPARE(image.size(), QSize(3, 3));
        QVERIFY(timer.elapsed() < 10000);
        // The image that took a helper down is not sent to another one.
        QVERIFY(reader.read().isNull());
        nextFileDecodes();
    }

    void readerOpenFault_data() { faults(true); }
    void readerOpenFault()
    {
        QFETCH(QByteArray, fault);
        if (!meaningful(fault))
            QSKIP("sanitizer builds run the helper without its address-space limit");
        if (fault == "lie" || fault == "order" || fault == "spill" || fault == "roomy")
            QSKIP("only a decode answer carries pixels");
        QImageReader reader(faulty("still-101x61.heic", fault + "@open"));
        expectFailure(fault);
        QCOMPARE(reader.imageCount(), 0);
        QVERIFY(reader.read().isNull());
        nextFileDecodes();
    }

    void thumbnail_data() { faults(false); }
    void thumbnail()
    {
        QFETCH(QByteArray, fault);
        expectFailure(fault);
        // The tile of an unreadable HEIF file.
        thumbnailOfUnreadable(faulty("still-101x61.heic", fault + "@0"));
        if (QTest::currentTestFailed())
            return;
        nextFileDecodes();
    }

    void viewer_data() { faults(false); }
    void viewer()
    {
        QFETCH(QByteArray, fault);
        expectFailure(fault);
        readWorkerRefuses(faulty("still-101x61.heic", fault + "@0"));
        if (QTest::currentTestFailed())
            return;
        nextFileDecodes();
    }

    // Frame 1 of three takes its helper down; the frames around it still play.
    void sequenceMidPlayback_data() { faults(false); }
    void sequenceMidPlayback()
    {
        QFETCH(QByteArray, fault);
        QHEICMovie movie;
        QVERIFY(movie.open(faulty("collection-primary-first.heic", fault + "@1")));
        QCOMPARE(movie.frameCount(), 3);
        // Frame 1 is decoded ahead as soon as frame 0 is delivered.
        expectFailure(fault);
        QCOMPARE(movie.currentImage().size(), QSize(64, 48));
        QVERIFY(movie.jumpToNextFrame());
        QVERIFY(movie.currentImage().isNull());
        QCOMPARE(movie.lastErrorString(), QStringLiteral("The frame cannot be decoded"));
        QVERIFY(movie.jumpToNextFrame());
        QCOMPARE(movie.currentImage().size(), QSize(96, 32));
        QVERIFY(movie.jumpToNextFrame());
        QCOMPARE(movie.currentImage().size(), QSize(64, 48));
        // Round again: the frame is refused at once, without another helper going down.
        QVERIFY(movie.jumpToNextFrame());
        QVERIFY(movie.currentImage().isNull());
        nextFileDecodes();
    }

    // A grid with a mirror on it decodes through the helper on as many threads as asked for.
    void grid_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("libheif's choice") << -1;
        QTest::newRow("calling thread only") << 0;
        QTest::newRow("four threads") << 4;
    }
    void grid()
    {
        QFETCH(int, threads);
        const HeifDecodingThreads decodingThreads(threads);
        const QImage image = QImageReader(LumoraTest::dataPath("grid-mirrored-960x640.heic")).read();
        QCOMPARE(image.size(), QSize(960, 640));
        const auto near = [](QRgb a, QRgb b) {
            return qAbs(qRed(a) - qRed(b)) <= 12 && qAbs(qGreen(a) - qGreen(b)) <= 12 && qAbs(qBlue(a) - qBlue(b)) <= 12;
        };
        QVERIFY(near(image.pixel(100, 100), qRgb(0, 200, 0)));
        QVERIFY(near(image.pixel(700, 100), qRgb(255, 0, 0)));
        QVERIFY(near(image.pixel(100, 500), qRgb(255, 255, 0)));
        QVERIFY(near(image.pixel(700, 500), qRgb(0, 0, 255)));
    }

    // Tiles that declare one row more than they code, under a mirrored grid: libheif writes past
    // a heap buffer while it copies them. The helper goes down with it, the file is refused and
    // the next one decodes.
    void overflowingGrid_data() { grid_data(); }
    void overflowingGrid()
    {
        QFETCH(int, threads);
        const HeifDecodingThreads decodingThreads(threads);
        QImageReader reader(LumoraTest::dataPath("unsafe/grid-mirrored-tiles-one-row-short.heic"));
        QCOMPARE(reader.imageCount(), 1);
        QCOMPARE(reader.size(), QSize(960, 640));
        if (!heapOverflowEndsHelper) {
            // The program still takes whatever comes back, and the helper goes on.
            reader.read();
            grid();
            nextFileDecodes();
            QSKIP(heapNotChecked);
        }
        expectFailure("crash");
        QVERIFY(reader.read().isNull());
        grid();
        nextFileDecodes();
    }

    // The nclx codes of an answer are taken as the numbers they are: codes in no list of
    // libheif's (a helper answering nonsense) give no colour space, known ones theirs.
    void nclxCodes_data()
    {
        QTest::addColumn<QByteArray>("codes"); // transfer, primaries
        QTest::addColumn<bool>("described");
        QTest::newRow("sRGB curve, Display P3") << QByteArray("13,12") << true;
        QTest::newRow("transfer in no list") << QByteArray("64,12") << false;
        QTest::newRow("negative transfer") << QByteArray("-1,12") << false;
        QTest::newRow("primaries in no list") << QByteArray("13,300") << false;
        QTest::newRow("largest primaries") << QByteArray("13,2147483647") << false;
    }
    void nclxCodes()
    {
        QFETCH(QByteArray, codes);
        QFETCH(bool, described);
        const QImage image = QImageReader(faulty("still-101x61.heic", "nclx" + codes + "@0")).read();
        QCOMPARE(image.size(), QSize(101, 61));
        QCOMPARE(image.colorSpace().isValid(), described);
        if (described)
            QCOMPARE(image.colorSpace(),
                     QColorSpace(QColorSpace::Primaries::DciP3D65, QColorSpace::TransferFunction::SRgb));
        nextFileDecodes();
    }

    void statedResolution_data()
    {
        QTest::addColumn<QByteArray>("stated"); // dots per metre, x and y, as the helper answers
        QTest::addColumn<QSize>("taken");
        QTest::newRow("300 dpi") << QByteArray("11811,11811") << QSize(11811, 11811);
        QTest::newRow("each axis its own") << QByteArray("2834,5905") << QSize(2834, 5905);
        QTest::newRow("none stated") << QByteArray("0,0") << QSize(2834, 2834);
        QTest::newRow("negative") << QByteArray("-11811,11811") << QSize(2834, 2834);
        QTest::newRow("beyond 10,000 dpi") << QByteArray("393702,11811") << QSize(2834, 2834);
        QTest::newRow("largest") << QByteArray("2147483647,2147483647") << QSize(2834, 2834);
    }
    // The resolution a helper reads from the EXIF block is taken only within what a photo could
    // state; otherwise, as when it states none, a picture gets EXIF's 72 dpi, never the screen's.
    void statedResolution()
    {
        QFETCH(QByteArray, stated);
        QFETCH(QSize, taken);
        const QImage image = QImageReader(faulty("still-101x61.heic", "dpm" + stated + "@0")).read();
        QCOMPARE(image.size(), QSize(101, 61));
        QCOMPARE(QSize(image.dotsPerMeterX(), image.dotsPerMeterY()), taken);
        nextFileDecodes();
    }

    // A grid whose tile item lost its type is refused as libheif refuses it, without taking the
    // helper down (libheif's decoder of one tile would).
    void gridWithForeignTile()
    {
        const QString path = foreignTileGrid();
        QVERIFY(!path.isEmpty());
        const LogCatcher everything{QByteArray()};
        QImageReader reader(path);
        QCOMPARE(reader.size(), QSize(170, 90));
        QVERIFY(reader.read().isNull());
        const QStringList failures = helperFailures(everything);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        nextFileDecodes();
    }

    // A helper that libheif failed on ends after its answer, without a warning, and the next file
    // gets a fresh one: whatever the damaged file left in its memory never meets another file.
    void helperEndsAfterFailure_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("cut inside the meta box") << LumoraTest::dataPath("cut-in-meta.heic");
        QTest::newRow("payload overwritten") << LumoraTest::dataPath("bad-payload.heic");
        QTest::newRow("grid tile that is not an image") << foreignTileGrid();
    }
    void helperEndsAfterFailure()
    {
        QFETCH(QString, path);
        QVERIFY(!path.isEmpty());
        HeifDecoderPool &pool = HeifDecoderPool::instance();
        pool.shutDownIdle();
        QCOMPARE(pool.running(), 0);
        {
            const LogCatcher everything{QByteArray()};
            QVERIFY(QImageReader(path).read().isNull());
            const QStringList failures = helperFailures(everything);
            QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        }
        QCOMPARE(pool.running(), 0);
        nextFileDecodes();
        QCOMPARE(pool.running(), 1);
    }

    // A helper that ends is reaped as soon as it has ended, not when the next file comes: it
    // leaves no zombie behind it, after a damaged file or as a batch's spare helper.
    void endedHelperIsReaped_data()
    {
        QTest::addColumn<QString>("path"); // empty: a spare helper ended by the pool
        QTest::newRow("helper that ends after a damaged file") << LumoraTest::dataPath("bad-payload.heic");
        QTest::newRow("parse failure") << LumoraTest::dataPath("cut-in-meta.heic");
        QTest::newRow("spare helper ended") << QString();
    }
    void endedHelperIsReaped()
    {
        QFETCH(QString, path);
        HeifDecoderPool &pool = HeifDecoderPool::instance();
        QVERIFY(noHelperRunning());
        const QSet<qint64> before = LumoraTest::childProcesses();
        if (path.isEmpty()) {
            pool.prestart();
            QCOMPARE(pool.running(), 1);
            QCOMPARE(LumoraTest::childProcesses().size(), before.size() + 1);
            pool.setSpareHelpers(0);
            pool.setSpareHelpers(-1);
        } else {
            QVERIFY(QImageReader(path).read().isNull());
        }
        QCOMPARE(pool.running(), 0);
        // Nothing else is asked of the pool: only the helper's own end may reap it.
        QTRY_VERIFY_WITH_TIMEOUT((LumoraTest::childProcesses() - before).isEmpty(), LumoraTest::Patience);
    }

    // A thread the program gives up at a quit: the helper at work on its request is ended, so
    // the request fails at once instead of when the helper is given up; the helper is reaped
    // by then, leaving no child process behind; the requests the thread makes afterwards fail
    // without a helper. All of it in debug lines only, and the thread's requests are served
    // again once it is resumed.
    void abandonedThread_data()
    {
        QTest::addColumn<bool>("atWork"); // given up while its helper hangs, or before it asks
        QTest::newRow("helper hanging in a decode") << true;
        QTest::newRow("given up before its first request") << false;
    }
    void abandonedThread()
    {
        QFETCH(bool, atWork);
        const QString hangs = faulty("still-101x61.heic", "hang@0");
        QVERIFY(!hangs.isEmpty());
        HeifDecoderPool &pool = HeifDecoderPool::instance();
        HeifDecoderPool::setRequestTimeout(5000);
        QVERIFY(noHelperRunning());
        const QSet<qint64> before = LumoraTest::childProcesses();

        LogCatcher messages(QByteArrayLiteral("lumora.imageio.heif"), LogCatcher::DebugLines);
        std::atomic<bool> gaveUp{false};
        QImage hung(3, 3, QImage::Format_RGB32);
        QImage next;
        QElapsedTimer clock;
        qint64 endedAfter = -1;
        std::unique_ptr<QThread> reading(QThread::create([&] {
            QImageReader reader(hangs);
            if (reader.read(&hung))
                hung = QImage();
            gaveUp = pool.abandoned();
            // Asked after the quit: refused without a helper.
            next = QImageReader(LumoraTest::dataPath("still-101x61.heic")).read();
        }));
        if (!atWork)
            pool.abandon(reading.get());
        reading->start();
        if (atWork) {
            // Its helper started, the request reaches it and the helper hangs in it.
            QTRY_VERIFY_WITH_TIMEOUT(!(LumoraTest::childProcesses() - before).isEmpty(), LumoraTest::Patience);
            QTest::qWait(300);
            QVERIFY(reading->isRunning());
            pool.abandon(reading.get());
        }
        clock.start();
        QVERIFY(reading->wait(LumoraTest::Patience));
        endedAfter = clock.elapsed();
        pool.resume(reading.get());

        QVERIFY(gaveUp);
        QCOMPARE(hung.size(), QSize(3, 3));
        QVERIFY(next.isNull());
        QVERIFY2(endedAfter < 2500, qPrintable(QStringLiteral("the read ended %1 ms after").arg(endedAfter)));
        // Reaped before the request failed.
        QCOMPARE(LumoraTest::childProcesses() - before, QSet<qint64>());
        QCOMPARE(pool.running(), 0);
        QVERIFY2(messages.texts(QtWarningMsg).isEmpty(), qPrintable(messages.texts(QtWarningMsg).join(QLatin1Char('\n'))));
        const QStringList ended = messages.texts(QtDebugMsg).filter(QRegularExpression(
            QStringLiteral("^QHeifHandler: the HEIF decoder helper \\(process \\d+\\) was ended, its request given up")));
        QCOMPARE(ended.size(), atWork ? 1 : 0);

        // A thread resumed is served again.
        hung = QImage();
        std::unique_ptr<QThread> again(QThread::create([&] {
            next = QImageReader(LumoraTest::dataPath("still-101x61.heic")).read();
        }));
        pool.abandon(again.get());
        pool.resume(again.get());
        again->start();
        QVERIFY(again->wait(LumoraTest::Patience));
        QCOMPARE(next.size(), QSize(101, 61));
        nextFileDecodes();
    }

    // A sequence's next frame hangs in the helper while it is decoded ahead: the movie let go
    // of (destroyed with its page, or at a quit, or opened on another file) ends that helper
    // rather than have the decode wait for it, since nobody will see the frame. The decode ends
    // at once, without a warning, the helper is reaped, and the threads that decode ahead serve
    // the next movie.
    void movieLetGoWhileAFrameAheadHangs_data()
    {
        QTest::addColumn<bool>("reopened"); // or destroyed
        QTest::newRow("destroyed") << false;
        QTest::newRow("opened on another file") << true;
    }
    void movieLetGoWhileAFrameAheadHangs()
    {
        QFETCH(bool, reopened);
        const QString hangs = faulty("collection-primary-first.heic", "hang@1");
        QVERIFY(!hangs.isEmpty());
        HeifDecoderPool &pool = HeifDecoderPool::instance();
        HeifDecoderPool::setRequestTimeout(5000);
        QVERIFY(noHelperRunning());
        const QSet<qint64> before = LumoraTest::childProcesses();
        static std::atomic<int> aheadStarted;
        static std::atomic<int> decodedWhenAsked;
        aheadStarted = -1;
        QHEICMovie::setDecodeHook([](int frame, QHEICMovie::Decode where) {
            if (where == QHEICMovie::Decode::Ahead)
                aheadStarted = frame;
            else
                ++decodedWhenAsked;
        });
        const auto restore = qScopeGuard([] { QHEICMovie::setDecodeHook(nullptr); });

        LogCatcher messages(QByteArrayLiteral("lumora.imageio.heif"), LogCatcher::DebugLines);
        auto movie = std::make_unique<QHEICMovie>();
        QVERIFY(movie->open(hangs));
        QVERIFY(!movie->currentPixmap().isNull());
        // Frame 1's decode ahead reaches the helper, which hangs in it.
        QTRY_COMPARE_WITH_TIMEOUT(aheadStarted.load(), 1, LumoraTest::Patience);
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        if (reopened)
            QVERIFY(movie->open(LumoraTest::dataPath("collection-primary-second.heic")));
        else
            movie.reset();
        QHEICMovie::waitForDecodesAhead();
        const qint64 endedAfter = clock.elapsed();
        QVERIFY2(endedAfter < 2500, qPrintable(QStringLiteral("the decode ahead ended %1 ms after").arg(endedAfter)));
        // The thread that decoded it serves requests again.
        QCOMPARE(pool.abandonedThreads(), 0);
        QVERIFY2(messages.texts(QtWarningMsg).isEmpty(), qPrintable(messages.texts(QtWarningMsg).join(QLatin1Char('\n'))));
        const QStringList ended = messages.texts(QtDebugMsg).filter(QRegularExpression(
            QStringLiteral("^QHeifHandler: the HEIF decoder helper \\(process \\d+\\) was ended, its request given up")));
        QCOMPARE(ended.size(), 1);
        pool.shutDownIdle();
        QCOMPARE(pool.running(), 0);
        QCOMPARE(LumoraTest::childProcesses() - before, QSet<qint64>());

        // Every frame of the next sequence comes from a decode ahead again.
        const QString path = LumoraTest::dataPath("collection-primary-first.heic");
        QHEICMovie next;
        if (reopened)
            next.swap(*movie);
        QVERIFY(next.open(path));
        QVERIFY(!next.currentPixmap().isNull());
        decodedWhenAsked = 0;
        for (int i = 0; i < 4; ++i) {
            QHEICMovie::waitForDecodesAhead();
            QVERIFY(next.jumpToNextFrame());
            QVERIFY(!next.currentPixmap().isNull());
        }
        QCOMPARE(decodedWhenAsked.load(), 0);
        QVERIFY(messages.texts(QtWarningMsg).isEmpty());
        nextFileDecodes();
    }

    // The same file through the thumbnail worker, the viewer's read worker and a sequence.
    void overflowingGridOnEveryRoad()
    {
        const QString path = LumoraTest::dataPath("unsafe/grid-mirrored-tiles-one-row-short.heic");
        if (!heapOverflowEndsHelper)
            QSKIP(heapNotChecked);
        expectFailure("crash");
        thumbnailOfUnreadable(path);
        if (QTest::currentTestFailed())
            return;
        expectFailure("crash");
        readWorkerRefuses(path);
        if (QTest::currentTestFailed())
            return;
        {
            QHEICMovie movie;
            QVERIFY(movie.open(path));
            QCOMPARE(movie.frameRect(), QRect(0, 0, 960, 640));
            expectFailure("crash");
            QVERIFY(movie.currentImage().isNull());
        }
        nextFileDecodes();
    }

    // The helper's pixels are the ones the same decoder gives in this process, byte for byte,
    // on the road it converts itself (straight into the pixel memfd) and on libheif's.
    void samePixelsAsInProcess_data()
    {
        QTest::addColumn<QString>("path");
        for (const char *name : {"still-101x61.heic", "alpha-64x64.heic", "still-10bit-48x32.heic", "irot90-64x32.heic",
                                 "p3-exif-64x48.heic", "nclx-p3-32x32.heic", "overlay-64x64.heic",
                                 "grid-mirrored-960x640.heic", "grid-420-170x90.heic", "grid-10bit-422-128x96.heic",
                                 "grid-420-rot90-mirror1-90x170.heic", "grid-10bit-422-rot270-96x128.heic"})
            QTest::newRow(name) << LumoraTest::dataPath(QString::fromLatin1(name));
        const QString real = LumoraTest::realFixture(QStringLiteral("pug.heic"));
        if (!real.isEmpty() && QFileInfo::exists(real))
            QTest::newRow("pug.heic") << real;
    }
    void samePixelsAsInProcess()
    {
        QFETCH(QString, path);
        expectSamePixelsAsInProcess(path);
    }

    // A grid decoded tile by tile on more threads than the C library's allocator has arenas at
    // first: the helper must not need a file for the arenas it adds (its filter would end it).
    void manyTilesOnManyThreads_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("every core") << -1;
        QTest::newRow("one thread") << 0;
        QTest::newRow("sixteen threads") << 16;
        QTest::newRow("thirty-two threads") << 32;
    }
    void manyTilesOnManyThreads()
    {
        QFETCH(int, threads);
        if (manyTiles.isEmpty()) {
            const QByteArray bytes = encodeNoiseGrid(6, 6, 64, 64, 380, 330);
            QVERIFY2(!bytes.isEmpty(), "the HEVC encoder failed");
            manyTiles = dir.filePath(QStringLiteral("grid-36-tiles.heic"));
            QFile file(manyTiles);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        const HeifDecodingThreads decodingThreads(threads);
        expectSamePixelsAsInProcess(manyTiles);
    }

    // The program's own helper has no fault switch: the same file decodes.
    void programHelperHasNoFaultSwitch()
    {
        const QByteArray previous = qgetenv("LUMORA_HEIF_DECODER");
        HeifDecoderPool::instance().shutDownIdle();
        qputenv("LUMORA_HEIF_DECODER", LUMORA_HEIF_DECODER_PROGRAM);
        const QImage image = QImageReader(faulty("still-101x61.heic", "crash@0")).read();
        HeifDecoderPool::instance().shutDownIdle();
        qputenv("LUMORA_HEIF_DECODER", previous);
        QCOMPARE(image.size(), QSize(101, 61));
    }

    // Many readers at once share at most one helper per core.
    // A helper started ahead serves the first request, and only one is started.
    void prestartedHelperServesFirstRequest()
    {
        HeifDecoderPool &pool = HeifDecoderPool::instance();
        pool.shutDownIdle();
        QCOMPARE(pool.running(), 0);
        pool.prestart();
        QCOMPARE(pool.running(), 1);
        pool.prestart();
        QCOMPARE(pool.running(), 1);
        QCOMPARE(QImageReader(LumoraTest::dataPath("still-101x61.heic")).read().size(), QSize(101, 61));
        QCOMPARE(pool.running(), 1);
    }

    // A batch starts a helper for each of its threads at once; once its last file has started,
    // helpers that fall idle with no file are ended, but never one that holds a file still read.
    void surplusHelpersEnd()
    {
        HeifDecoderPool &pool = HeifDecoderPool::instance();
        pool.shutDownIdle();
        const int three = qMin(3, qMax(1, QThread::idealThreadCount()));
        pool.prestart(three);
        QCOMPARE(pool.running(), three);
        pool.prestart(2);
        QCOMPARE(pool.running(), three);

        {
            // A file of several images, read one at a time: its helper keeps the file between
            // the images and is given back in between.
            QImageReader reader(LumoraTest::dataPath("collection-primary-first.heic"));
            QVERIFY(reader.jumpToImage(0));
            QVERIFY(!reader.read().isNull());
            pool.setSpareHelpers(0);
            QCOMPARE(pool.running(), 1);
            QVERIFY(reader.jumpToImage(1));
            QVERIFY(!reader.read().isNull());
            QCOMPARE(pool.running(), 1);
        }
        // The reader is gone, and with it the last file.
        QCOMPARE(pool.running(), 0);
        pool.setSpareHelpers(-1);
        // A later request starts a helper again, and it is kept.
        QCOMPARE(QImageReader(LumoraTest::dataPath("still-101x61.heic")).read().size(), QSize(101, 61));
        QCOMPARE(pool.running(), 1);
        pool.shutDownIdle();
        QCOMPARE(pool.running(), 0);
    }

    // A helper's pixel memfd serves its next decodes once the image in it is gone, never while
    // the image lives; what is decoded into it is what a new memfd would hold.
    void pixelBuffersAreReused()
    {
        HeifDecoderPool &pool = HeifDecoderPool::instance();
        const auto read = [](const char *name) { return QImageReader(LumoraTest::dataPath(name)).read(); };
        const QList<const char *> names{"grid-mirrored-960x640.heic", "still-101x61.heic", "p3-exif-64x48.heic",
                                        "alpha-64x64.heic"};
        // Each as a new memfd gives it: nothing is kept.
        HeifPixelBuffers::setMaxKeptBytes(0);
        pool.shutDownIdle();
        QList<QImage> fresh;
        for (const char *name : names) {
            fresh << read(name);
            QVERIFY(!fresh.last().isNull());
            fresh.last().detach(); // a copy of its own, whatever happens to the memfd
        }
        QCOMPARE(HeifPixelBuffers::keptBytes(), 0);

        HeifPixelBuffers::setMaxKeptBytes(-1);
        pool.shutDownIdle();
        QImage large = read(names[0]);
        QCOMPARE(large, fresh[0]);
        const uchar *largeBuffer = large.constBits();
        // While it lives, the next decode goes elsewhere and leaves it alone.
        QImage small = read(names[1]);
        QCOMPARE(small, fresh[1]);
        QVERIFY(small.constBits() != largeBuffer);
        QCOMPARE(large, fresh[0]);
        QCOMPARE(HeifPixelBuffers::keptBytes(), 0);

        // Once gone, its memfd serves the next decodes, smaller ones included, with their
        // metadata behind the pixels.
        large = QImage();
        QVERIFY(HeifPixelBuffers::keptBytes() > 0);
        for (int i : {1, 2, 3, 0}) {
            const QImage again = read(names[i]);
            QCOMPARE(again, fresh[i]);
            QCOMPARE(again.format(), fresh[i].format());
            QCOMPARE(again.colorSpace(), fresh[i].colorSpace());
            QCOMPARE(ImageMetadata::exif(again), ImageMetadata::exif(fresh[i]));
            QVERIFY2(again.constBits() == largeBuffer || again.constBits() == small.constBits(),
                     names[i]);
        }
        QVERIFY(HeifPixelBuffers::keptBytes() <= HeifPixelBuffers::maxKeptBytes());

        // A helper that ends frees what it kept; an image of it still alive stays whole and is
        // freed when it goes.
        QImage alive = read(names[2]);
        pool.shutDownIdle();
        QCOMPARE(HeifPixelBuffers::keptBytes(), 0);
        QCOMPARE(alive, fresh[2]);
        alive = QImage();
        small = QImage();
        QCOMPARE(HeifPixelBuffers::keptBytes(), 0);
    }

    // Switched off, the helpers free what they kept and keep nothing more; switched on again,
    // they keep as before.
    void keepingSwitchedOff()
    {
        HeifDecoderPool &pool = HeifDecoderPool::instance();
        pool.shutDownIdle();
        const auto decodeAndDrop = [] {
            QCOMPARE(QImageReader(LumoraTest::dataPath("still-101x61.heic")).read().size(), QSize(101, 61));
        };
        decodeAndDrop();
        QVERIFY(HeifPixelBuffers::keptBytes() > 0);
        // One image still shown while keeping goes off: its memfd goes with it.
        const QImage shown = QImageReader(LumoraTest::dataPath("alpha-64x64.heic")).read();
        QVERIFY(!shown.isNull());
        pool.setKeepingBuffers(false);
        QCOMPARE(HeifPixelBuffers::keptBytes(), 0);
        decodeAndDrop();
        QCOMPARE(HeifPixelBuffers::keptBytes(), 0);
        QImage copy = shown;
        copy = QImage();
        pool.setKeepingBuffers(true);
        decodeAndDrop();
        QVERIFY(HeifPixelBuffers::keptBytes() > 0);
    }

    // Nothing beyond the limit is kept, and an answer that claims more of the offered memfd
    // than there is is refused.
    void keptPixelBuffersAreBounded()
    {
        HeifDecoderPool &pool = HeifDecoderPool::instance();
        pool.shutDownIdle();
        HeifPixelBuffers::setMaxKeptBytes(3 << 20);
        {
            // Three images alive at once on one helper; two memfds of about 2 MiB fit.
            const HeifDecodingThreads oneThread(0);
            QList<QImage> images;
            for (int i = 0; i < 3; ++i)
                images << QImageReader(LumoraTest::dataPath("grid-mirrored-960x640.heic")).read();
            for (const QImage &image : images)
                QCOMPARE(image.size(), QSize(960, 640));
        }
        QVERIFY(HeifPixelBuffers::keptBytes() > 0);
        QVERIFY(HeifPixelBuffers::keptBytes() <= 3 << 20);
        HeifPixelBuffers::setMaxKeptBytes(-1);

        pool.shutDownIdle();
        QCOMPARE(QImageReader(LumoraTest::dataPath("still-101x61.heic")).read().size(), QSize(101, 61));
        QVERIFY(HeifPixelBuffers::keptBytes() > 0);
        QCOMPARE(pool.running(), 1);
        // The one helper is offered its memfd, and answers 4000 x 3000 pixels in it.
        QImageReader reader(faulty("still-101x61.heic", "spill@0"));
        QCOMPARE(reader.size(), QSize(101, 61));
        expectFailure("spill");
        QVERIFY(reader.read().isNull());
        QCOMPARE(HeifPixelBuffers::keptBytes(), 0);
        nextFileDecodes();
    }

    void poolStaysSmall()
    {
        std::vector<std::unique_ptr<QImageReader>> readers;
        for (int i = 0; i < 3 * QThread::idealThreadCount(); ++i) {
            readers.push_back(std::make_unique<QImageReader>(LumoraTest::dataPath("collection-primary-first.heic")));
            QCOMPARE(readers.back()->imageCount(), 3);
        }
        for (auto &reader : readers)
            QCOMPARE(reader->read().size(), QSize(64, 48));
        QVERIFY(HeifDecoderPool::instance().running() <= qMax(1, QThread::idealThreadCount()));
    }
};

LUMORA_TEST(HeifDecoderHelperTest)

#include "tst_heifdecoderhelper.moc"
