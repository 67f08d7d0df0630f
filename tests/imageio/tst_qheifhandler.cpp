/*
 * Exercises the HEIF plug-in and its handler through QImageReader, QImageWriter and the handler
 * directly, using small files from the test data folder and real photos where they are present.
 * The reading tests check sizes, colours sampled within a tolerance, the format name chosen by the
 * file's brand, image lists and the current index, colour spaces and EXIF blocks. Other tests feed
 * devices that cannot seek, never end or exceed the file size limit set through HeifDecoderClient,
 * and a scope guard restores that limit afterwards. Many failure paths are checked by the exact
 * log line each one emits, which needs debug output switched on for the whole class.
 */
#include "support/logcatcher.h"
#include "support/testregistry.h"

#include "debuglines.h"

#include "common/imagemetadata.h"
#include "convert/exiftools.h"
#include "imageio/heifdecoderclient.h"
#include "imageio/heiflibrary.h"
#include "imageio/imageiologging.h"
#include "imageio/qheicmovie.h"
#include "imageio/qheifhandler.h"
#include "imageio/qheifplugin.h"
#include "imageio/qstdmovie.h"
#include "view/viewlogging.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace {

// Finds the plug-in among Qt's statically linked plug-in instances, or returns null when it was
// not linked in. pluginRegistered checks that two lookups give the same instance.
QImageIOPlugin *heifPlugin()
{
    const QObjectList instances = QPluginLoader::staticInstances();
    for (QObject *instance : instances) {
        if (auto *plugin = qobject_cast<QHeifPlugin *>(instance))
            return plugin;
    }
    return nullptr;
}

// Returns the whole file, or an empty array when the file cannot be opened, so callers see empty
// data rather than an error.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// True when each of the four channels, alpha included, differs by at most tolerance. Decoded HEVC
// is lossy, so exact comparisons would fail.
bool closeTo(QRgb actual, QRgb expected, int tolerance)
{
    return qAbs(qRed(actual) - qRed(expected)) <= tolerance && qAbs(qGreen(actual) - qGreen(expected)) <= tolerance
           && qAbs(qBlue(actual) - qBlue(expected)) <= tolerance
           && qAbs(qAlpha(actual) - qAlpha(expected)) <= tolerance;
}

// Formats a colour as (r,g,b,a) for failure messages.
QString describe(QRgb c)
{
    return QStringLiteral("(%1,%2,%3,%4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

// A read-only device that cannot seek, like a socket or a pipe.
class SequentialBuffer : public QIODevice
{
public:
    explicit SequentialBuffer(const QByteArray &data)
        : bytes(data)
    {
    }
    // Reporting itself as sequential makes Qt and the handler treat the device as a stream that
    // has no seek and no known size.
    bool isSequential() const override { return true; }
    // Counts the unread bytes plus whatever QIODevice has already buffered, as a QIODevice
    // subclass must report.
    qint64 bytesAvailable() const override { return bytes.size() - offset + QIODevice::bytesAvailable(); }

protected:
    // Copies up to maxSize bytes from the current offset. At the end it returns 0, which QIODevice
    // takes as the end of the data.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin<qint64>(maxSize, bytes.size() - offset);
        memcpy(data, bytes.constData() + offset, static_cast<size_t>(n));
        offset += n;
        return n;
    }
    // The device is read-only: every write fails with -1.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray bytes;
    qint64 offset = 0;
};

// A device that cannot seek and never ends: a file that grows as fast as it is read.
class EndlessDevice : public QIODevice
{
public:
    explicit EndlessDevice(const QByteArray &start)
        : head(start)
    {
    }
    bool isSequential() const override { return true; }
    // Counts every byte given out; endlessDeviceRefused checks that it stays near the limit, which
    // shows the reader stopped.
    qint64 handedOut = 0;

protected:
    // Always fills the whole request, so the stream never ends. The first bytes come from head;
    // after that each byte is the low bits of its own position.
    qint64 readData(char *data, qint64 maxSize) override
    {
        for (qint64 i = 0; i < maxSize; ++i, ++handedOut)
            data[i] = handedOut < head.size() ? head.at(int(handedOut)) : char(handedOut);
        return maxSize;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray head;
};

using Samples = QVector<QPair<QPoint, QRgb>>;

// Left half red, right half blue over the top half; green and yellow below. Opaque.
QImage quadrantImage(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The halves split at width / 2 and height / 2, so for a width of 101 the right half
            // starts at column 50.
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            QRgb c = !bottom ? (right ? qRgb(0, 0, 255) : qRgb(255, 0, 0)) : (right ? qRgb(255, 255, 0) : qRgb(0, 200, 0));
            image.setPixel(x, y, c);
        }
    }
    return image;
}

} // namespace

// Registers Samples with the meta-type system so it can serve as a QTest column.
Q_DECLARE_METATYPE(Samples)

class QHeifHandlerTest : public QObject
{
    Q_OBJECT

    // Several tests check the handler's debug lines.
    const DebugLinesOn debugLines;

private slots:
    // Qt Test runs these slots in declaration order, and each _data slot feeds the test of the
    // same name.
    void codecPluginsFound();
    void quietByDefault();
    void pluginRegistered();
    void readThroughReader_data();
    void readThroughReader();
    void formatFollowsBrand_data();
    void formatFollowsBrand();
    void otherContentNotClaimed_data();
    void otherContentNotClaimed();
    void damagedFilesFailCleanly_data();
    void damagedFilesFailCleanly();
    void refusedSizes_data();
    void refusedSizes();
    void colourSpace_data();
    void colourSpace();
    void exifBlock();
    void exifOffsets_data();
    void exifOffsets();
    void exifReadWithinBounds_data();
    void exifReadWithinBounds();
    void everyFileFailsOrDecodesCleanly();
    void imageList_data();
    void imageList();
    void freshHandlerHasNoCurrentImage();
    void twoReadsGiveTheSameImage();
    void imageOutlivesReader();
    void capabilities_data();
    void capabilities();
    void sequentialDevice();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void sparseHugeFileRefused();
    void endlessDeviceRefused();
    void supportedOptions();
    void qualityOption();
    void writeRoundTrip_data();
    void writeRoundTrip();
    void writeFailures();
    void writeCallback();
    void logLines_data();
    void logLines();
    void nonAsciiFolder();
    void realPhotos_data();
    void realPhotos();
    void realDamagedFilesFail_data();
    void realDamagedFilesFail();
    void realTruncatedFile();
    void realMatchesReferenceDecode();
};

// Every key must be both readable and writable, and all four MIME types must be listed, so that Qt
// picks this plug-in by suffix or by MIME type.
void QHeifHandlerTest::pluginRegistered()
{
    QImageIOPlugin *plugin = heifPlugin();
    QVERIFY(plugin);
    // One instance for the process.
    QCOMPARE(heifPlugin(), plugin);

    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    for (const char *key : {"heic", "heif", "heics", "heifs"}) {
        QVERIFY2(readable.contains(key), key);
        QVERIFY2(writable.contains(key), key);
    }
    const QList<QByteArray> mimeTypes = QImageReader::supportedMimeTypes();
    for (const char *mime : {"image/heic", "image/heif", "image/heic-sequence", "image/heif-sequence"})
        QVERIFY2(mimeTypes.contains(mime), mime);
}

void QHeifHandlerTest::readThroughReader_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Samples>("samples");

    // The quadrant samples sit well inside each quadrant of the 101x61 picture, away from the
    // borders where lossy coding blurs colours.
    const Samples quadrants{{{25, 15}, qRgb(255, 0, 0)},
                            {{75, 15}, qRgb(0, 200, 0)},
                            {{25, 45}, qRgb(0, 0, 255)},
                            {{75, 45}, qRgb(255, 255, 0)}};
    QTest::newRow("odd-size still") << "still-101x61.heic" << QSize(101, 61) << quadrants;
    QTest::newRow("mif1 brand") << "brand-mif1.heic" << QSize(101, 61) << quadrants;
    QTest::newRow("msf1 brand") << "brand-msf1.heic" << QSize(101, 61) << quadrants;
    QTest::newRow("heix brand") << "brand-heix.heic" << QSize(101, 61) << quadrants;
    QTest::newRow("hevc brand") << "brand-hevc.heic" << QSize(101, 61) << quadrants;
    QTest::newRow("HEIF content under another suffix") << "heif-named.dat" << QSize(101, 61) << quadrants;
    QTest::newRow("alpha") << "alpha-64x64.heic" << QSize(64, 64)
                           << Samples{{{10, 10}, qRgba(255, 0, 0, 255)}, {{50, 50}, qRgba(0, 0, 0, 0)}};
    QTest::newRow("10-bit") << "still-10bit-48x32.heic" << QSize(48, 32)
                            << Samples{{{8, 16}, qRgb(200, 100, 50)}, {{40, 16}, qRgb(50, 100, 200)}};
    // The file stores 64x32 with a 90-degree rotation property, so the decoded image is 32x64.
    QTest::newRow("rotation property applied") << "irot90-64x32.heic" << QSize(32, 64)
                                               << Samples{{{16, 12}, qRgb(255, 0, 0)}, {{16, 52}, qRgb(0, 0, 255)}};
    QTest::newRow("overlay") << "overlay-64x64.heic" << QSize(64, 64)
                             << Samples{{{8, 8}, qRgb(0, 0, 255)}, {{32, 32}, qRgb(255, 0, 0)}, {{56, 56}, qRgb(0, 0, 255)}};
    QTest::newRow("collection starts at its primary (first)")
        << "collection-primary-first.heic" << QSize(64, 48) << Samples{{{32, 24}, qRgb(255, 0, 0)}};
    QTest::newRow("collection starts at its primary (second)")
        << "collection-primary-second.heic" << QSize(80, 40) << Samples{{{40, 20}, qRgb(0, 200, 0)}};
}

void QHeifHandlerTest::readThroughReader()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(Samples, samples);

    QImageReader reader(LumoraTest::dataPath(file));
    QVERIFY(reader.canRead());
    // The size comes from the parsed file before anything is decoded.
    QCOMPARE(reader.size(), size);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
    // The handler hands out RGBA8888 whatever the file held, the 10-bit and alpha files included.
    QCOMPARE(image.format(), QImage::Format_RGBA8888);
    for (const auto &sample : samples) {
        const QRgb actual = image.pixel(sample.first);
        QVERIFY2(closeTo(actual, sample.second, 12),
                 qPrintable(QStringLiteral("at %1,%2: %3, expected %4")
                                .arg(sample.first.x())
                                .arg(sample.first.y())
                                .arg(describe(actual), describe(sample.second))));
    }
    // Only our handler gives every HEIF image a delay of 100 ms and loops for ever.
    QCOMPARE(reader.nextImageDelay(), 100);
    QCOMPARE(reader.loopCount(), -1);
}

void QHeifHandlerTest::formatFollowsBrand_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("format");

    QTest::newRow("heic") << "still-101x61.heic" << QByteArray("heic");
    QTest::newRow("heix") << "brand-heix.heic" << QByteArray("heic");
    QTest::newRow("mif1") << "brand-mif1.heic" << QByteArray("heif");
    QTest::newRow("msf1") << "brand-msf1.heic" << QByteArray("heifs");
    QTest::newRow("hevc") << "brand-hevc.heic" << QByteArray("heics");
    QTest::newRow("suffix says nothing") << "heif-named.dat" << QByteArray("heic");
}

// Both reader.format() and the static imageFormat() must give the name chosen by the brand: heic
// and heix give heic, mif1 gives heif, msf1 gives heifs and hevc gives heics. The file suffix
// plays no part.
void QHeifHandlerTest::formatFollowsBrand()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, format);

    QImageReader reader(LumoraTest::dataPath(file));
    QCOMPARE(reader.format(), format);
    QCOMPARE(QImageReader::imageFormat(LumoraTest::dataPath(file)), format);
}

void QHeifHandlerTest::otherContentNotClaimed_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("otherFormat");

    // otherFormat names the plug-in that should take the file instead, or is empty when none
    // should.
    QTest::newRow("heim brand") << "brand-heim.heic" << QByteArray();
    QTest::newRow("avif brand") << "brand-avif.heic" << QByteArray();
    QTest::newRow("11 bytes") << "tiny-11bytes.heic" << QByteArray();
    QTest::newRow("PNG named .heic") << "png-named.heic" << QByteArray("png");
}

void QHeifHandlerTest::otherContentNotClaimed()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, otherFormat);
    const QString path = LumoraTest::dataPath(file);

    QFile device(path);
    QVERIFY(device.open(QIODevice::ReadOnly));
    // capabilities() is asked directly, with a format name and without one, and must report no
    // CanRead for either.
    QCOMPARE(int(heifPlugin()->capabilities(&device, "heic") & QImageIOPlugin::CanRead), 0);
    QCOMPARE(int(heifPlugin()->capabilities(&device, QByteArray()) & QImageIOPlugin::CanRead), 0);

    // With the format left to the reader, the file goes elsewhere or nowhere.
    QImageReader reader(path);
    const QByteArray format = reader.format();
    QCOMPARE(format, otherFormat);
    const QImage image = reader.read();
    if (otherFormat.isEmpty()) {
        QVERIFY(image.isNull());
    } else {
        QCOMPARE(image.size(), QSize(101, 61));
        QCOMPARE(image.pixel(25, 15), qRgb(255, 0, 0));
    }
}

void QHeifHandlerTest::damagedFilesFailCleanly_data()
{
    QTest::addColumn<QString>("file");
    // count is what imageCount() must report: 1 when parsing listed the image, 0 when libheif
    // refused to parse.
    QTest::addColumn<int>("count");

    // Parses (one image listed), decoding fails.
    QTest::newRow("payload overwritten") << "bad-payload.heic" << 1;
    // The image is listed, but its coded data lies beyond the end of the file.
    QTest::newRow("truncated") << "truncated.heic" << 1;
    // libheif refuses to parse it.
    QTest::newRow("cut inside the meta box") << "cut-in-meta.heic" << 0;
    // The overlay's data runs short of what its flags announce: refused with an error.
    QTest::newRow("damaged overlay") << "damaged-overlay.heic" << 0;
}

void QHeifHandlerTest::damagedFilesFailCleanly()
{
    QFETCH(QString, file);
    QFETCH(int, count);

    QImageReader reader(LumoraTest::dataPath(file));
    // canRead accepts these files on their brand, so the failure only shows later, while parsing
    // or decoding.
    QVERIFY(reader.canRead()); // the brand is fine
    QCOMPARE(reader.format(), QByteArray("heic"));
    QCOMPARE(reader.imageCount(), count);
    // A 5x5 image stands in as the target, so read(&image) must return false for the right reason,
    // not because there was no target.
    QImage image(5, 5, QImage::Format_RGB32);
    QVERIFY(!reader.read(&image));
    QVERIFY(reader.read().isNull());
    // A second attempt on the same reader fails the same way.
    QCOMPARE(reader.imageCount(), count);
    // jumpToImage(0) can only succeed when parsing listed at least one image.
    QCOMPARE(reader.jumpToImage(0), count > 0);
    QVERIFY(reader.read().isNull());
}

void QHeifHandlerTest::imageList_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("primary");

    QTest::newRow("primary first") << "collection-primary-first.heic" << 0;
    QTest::newRow("primary second") << "collection-primary-second.heic" << 1;
}

void QHeifHandlerTest::imageList()
{
    QFETCH(QString, file);
    QFETCH(int, primary);
    const QSize sizes[3] = {{64, 48}, {80, 40}, {96, 32}};
    const QRgb colours[3] = {qRgb(255, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 255)};

    QImageReader reader(LumoraTest::dataPath(file));
    // The reader starts at the file's primary image rather than at 0, and size() follows the
    // current index.
    QCOMPARE(reader.imageCount(), 3);
    QCOMPARE(reader.currentImageNumber(), primary);
    QCOMPARE(reader.size(), sizes[primary]);

    // Out of range: refused, and the index stays.
    QVERIFY(!reader.jumpToImage(3));
    QCOMPARE(reader.currentImageNumber(), primary);
    QVERIFY(!reader.jumpToImage(-1));
    QCOMPARE(reader.currentImageNumber(), primary);

    for (int i = 0; i < 3; ++i) {
        QVERIFY(reader.jumpToImage(i));
        QCOMPARE(reader.currentImageNumber(), i);
        QCOMPARE(reader.size(), sizes[i]);
        const QImage image = reader.read();
        QCOMPARE(image.size(), sizes[i]);
        QVERIFY(closeTo(image.pixel(image.width() / 2, image.height() / 2), colours[i], 12));
        // Reading does not move on.
        QCOMPARE(reader.currentImageNumber(), i);
    }

    // From the last image there is no next one; no wrap-around.
    QVERIFY(!reader.jumpToNextImage());
    QCOMPARE(reader.currentImageNumber(), 2);
    QVERIFY(reader.jumpToImage(0));
    QVERIFY(reader.jumpToNextImage());
    QCOMPARE(reader.currentImageNumber(), 1);
}

void QHeifHandlerTest::freshHandlerHasNoCurrentImage()
{
    QFile file(LumoraTest::dataPath("collection-primary-second.heic"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QHeifHandler handler;
    handler.setDevice(&file);
    // Nothing is loaded by these two.
    QCOMPARE(handler.currentImageNumber(), -1);
    QVERIFY(!handler.jumpToNextImage());
    QCOMPARE(handler.currentImageNumber(), -1);
    // imageCount parses the file and moves the index to the primary image, which is 1 here, after
    // which jumpToNextImage works.
    QCOMPARE(handler.imageCount(), 3);
    QCOMPARE(handler.currentImageNumber(), 1);
    QVERIFY(handler.jumpToNextImage());
    QCOMPARE(handler.currentImageNumber(), 2);

    // A handler without a device loads nothing and fails everything.
    QHeifHandler empty;
    // Without a device, imageCount reports 0 and every call that needs data fails, including read
    // with a null target.
    QCOMPARE(empty.imageCount(), 0);
    QVERIFY(!empty.jumpToImage(0));
    QImage image;
    QVERIFY(!empty.read(&image));
    QVERIFY(!empty.read(nullptr));
    QVERIFY(!empty.canRead());
}

void QHeifHandlerTest::twoReadsGiveTheSameImage()
{
    QImageReader reader(LumoraTest::dataPath("collection-primary-second.heic"));
    const QImage first = reader.read();
    const QImage second = reader.read();
    QVERIFY(!first.isNull());
    QCOMPARE(second.size(), QSize(80, 40));
    QCOMPARE(first, second);
    // Reading twice leaves the index on the primary image.
    QCOMPARE(reader.currentImageNumber(), 1);

    // Each read is a decode of its own: writing into one image's pixels (which are libheif's
    // buffer, handed over writable) leaves the next read untouched.
    QImage sole = reader.read();
    const QRgb before = sole.pixel(0, 0);
    // Clearing the first row through bits() writes into this decode's own buffer; the next read
    // must still equal first.
    std::memset(sole.bits(), 0, size_t(sole.bytesPerLine()));
    QVERIFY(sole.pixel(0, 0) != before);
    QCOMPARE(reader.read(), first);
    QCOMPARE(second, first);
}

void QHeifHandlerTest::imageOutlivesReader()
{
    QImage image;
    QImage copy;
    {
        auto reader = std::make_unique<QImageReader>(LumoraTest::dataPath("still-101x61.heic"));
        QVERIFY(reader->read(&image));
        copy = image; // shares libheif's buffer
        // Destroying the reader drops the handler and closes the file, and both images must stay
        // valid afterwards.
        reader.reset();
    }
    // The pixels still belong to the decoded image, not to the gone reader and its file data.
    QCOMPARE(image.size(), QSize(101, 61));
    QVERIFY(closeTo(image.pixel(75, 45), qRgb(255, 255, 0), 12));
    QCOMPARE(copy, image);
    image = QImage();
    // The last copy still reads its pixels after the first has let go; writing detaches.
    QVERIFY(closeTo(copy.pixel(25, 45), qRgb(0, 0, 255), 12));
    copy.setPixel(0, 0, qRgba(1, 2, 3, 255));
    QCOMPARE(copy.pixel(0, 0), qRgba(1, 2, 3, 255));
    const QImage converted = copy.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(converted.size(), QSize(101, 61));
}

void QHeifHandlerTest::capabilities_data()
{
    QTest::addColumn<QString>("file"); // empty: no content
    QTest::addColumn<int>("mode");     // 0: no device, else a QIODevice::OpenMode
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("expected");

    const int r = QIODevice::ReadOnly, rw = QIODevice::ReadWrite, w = QIODevice::WriteOnly;
    const int canRead = QImageIOPlugin::CanRead, canWrite = QImageIOPlugin::CanWrite;
    const QString heic = QStringLiteral("still-101x61.heic");

    // Without a device, only the four lower-case keys are claimed, for reading and writing alike;
    // "HEIC" in upper case is not.
    for (const char *key : {"heic", "heics", "heif", "heifs"})
        QTest::addRow("no device, %s", key) << QString() << 0 << QByteArray(key) << (canRead | canWrite);
    QTest::newRow("no device, upper case") << QString() << 0 << QByteArray("HEIC") << 0;
    QTest::newRow("no device, no format") << QString() << 0 << QByteArray() << 0;
    QTest::newRow("no device, png") << QString() << 0 << QByteArray("png") << 0;
    QTest::newRow("heic content, no format") << heic << r << QByteArray() << canRead;
    QTest::newRow("heic content, heic") << heic << r << QByteArray("heic") << canRead;
    QTest::newRow("heic content, heifs") << heic << r << QByteArray("heifs") << canRead;
    // CanWrite depends on the device being writable, not on its content: the heim row below is
    // refused for reading yet still gets CanWrite.
    QTest::newRow("heic content, read-write") << heic << rw << QByteArray() << (canRead | canWrite);
    QTest::newRow("heic content, other format") << heic << r << QByteArray("png") << 0;
    QTest::newRow("heic content, upper case") << heic << r << QByteArray("HEIC") << 0;
    QTest::newRow("mif1 content") << "brand-mif1.heic" << r << QByteArray() << canRead;
    QTest::newRow("msf1 content") << "brand-msf1.heic" << r << QByteArray() << canRead;
    QTest::newRow("hevc content") << "brand-hevc.heic" << r << QByteArray() << canRead;
    QTest::newRow("heim content, heic") << "brand-heim.heic" << r << QByteArray("heic") << 0;
    QTest::newRow("heim content, read-write") << "brand-heim.heic" << rw << QByteArray("heic") << canWrite;
    QTest::newRow("avif content") << "brand-avif.heic" << r << QByteArray() << 0;
    QTest::newRow("11 bytes") << "tiny-11bytes.heic" << r << QByteArray() << 0;
    QTest::newRow("png content, heic") << "png-named.heic" << r << QByteArray("heic") << 0;
    // An empty write-only buffer has nothing to sniff, but writing is still offered.
    QTest::newRow("empty write-only device") << QString() << w << QByteArray("heic") << canWrite;
}

void QHeifHandlerTest::capabilities()
{
    QFETCH(QString, file);
    QFETCH(int, mode);
    QFETCH(QByteArray, format);
    QFETCH(int, expected);

    QByteArray data;
    if (!file.isEmpty())
        data = fileBytes(LumoraTest::dataPath(file));
    QBuffer buffer(&data);
    if (mode != 0)
        QVERIFY(buffer.open(QIODevice::OpenMode(mode)));
    // mode 0 passes no device, so only the format name decides.
    const int caps = int(heifPlugin()->capabilities(mode != 0 ? &buffer : nullptr, format));
    QCOMPARE(caps, expected);
    // The sniff only peeks.
    if (mode != 0)
        QCOMPARE(buffer.pos(), qint64(0));
}

void QHeifHandlerTest::sequentialDevice()
{
    SequentialBuffer device(fileBytes(LumoraTest::dataPath("still-101x61.heic")));
    QVERIFY(device.open(QIODevice::ReadOnly));
    QImageReader reader(&device);
    QCOMPARE(reader.format(), QByteArray("heic"));
    // No size in advance from a device that cannot seek.
    QVERIFY(!reader.size().isValid());
    // The handler must take all of its data from the stream without seeking.
    const QImage image = reader.read();
    QCOMPARE(image.size(), QSize(101, 61));
    QVERIFY(closeTo(image.pixel(75, 15), qRgb(0, 200, 0), 12));
}

void QHeifHandlerTest::fileSizeLimit_data()
{
    QTest::addColumn<bool>("sequential");
    // overLimit 0 puts the file exactly at the limit, which must still read.
    QTest::addColumn<int>("overLimit"); // bytes the file has beyond the limit
    QTest::newRow("file at the limit") << false << 0;
    QTest::newRow("file a byte over") << false << 1;
    QTest::newRow("file far over") << false << 1000;
    QTest::newRow("pipe at the limit") << true << 0;
    QTest::newRow("pipe a byte over") << true << 1;
}

void QHeifHandlerTest::fileSizeLimit()
{
    QFETCH(bool, sequential);
    QFETCH(int, overLimit);
    const QByteArray bytes = fileBytes(LumoraTest::dataPath("still-101x61.heic"));
    // Sets the limit overLimit bytes below the file's size.
    HeifDecoderClient::setMaxFileBytes(bytes.size() - overLimit);
    // Setting 0 on exit restores the default limit, which sparseHugeFileRefused expects to be
    // 1073741824 bytes. The guard also runs when a QVERIFY returns early.
    auto restore = qScopeGuard([] { HeifDecoderClient::setMaxFileBytes(0); });

    QBuffer buffer;
    buffer.setData(bytes);
    SequentialBuffer pipe(bytes);
    QIODevice *device = sequential ? static_cast<QIODevice *>(&pipe) : &buffer;
    QVERIFY(device->open(QIODevice::ReadOnly));
    QImageReader reader(device, "heic");
    if (overLimit > 0) {
        // A seekable buffer is refused by its size up front, while a pipe is refused only after
        // reading past the limit, hence the two wordings in the pattern. Any debug lines from the
        // failure are ignored as well.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^QHeifHandler: (a file of \\d+ bytes is larger than|the file "
                                                              "holds more than) the \\d+ (bytes )?a HEIF file may have$"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("."));
    }
    const QImage image = reader.read();
    QCOMPARE(image.isNull(), overLimit > 0);
    if (overLimit == 0)
        QCOMPARE(image.size(), QSize(101, 61));
}

void QHeifHandlerTest::sparseHugeFileRefused()
{
    // A photo whose file was made 30 GB long without taking the disk space: refused by its size,
    // before anything of it is copied.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("huge.heic");
    QVERIFY(QFile::copy(LumoraTest::dataPath("still-101x61.heic"), path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // 30 << 30 is 32212254720 bytes, the number the warning must name.
    QVERIFY(file.resize(qint64(30) << 30));
    file.close();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^QHeifHandler: a file of 32212254720 bytes is larger than "
                                                          "the 1073741824 a HEIF file may have$"));
    QImageReader reader(path);
    QVERIFY(reader.read().isNull());
}

void QHeifHandlerTest::endlessDeviceRefused()
{
    // Read up to one byte past the limit, then given up.
    HeifDecoderClient::setMaxFileBytes(1 << 20);
    auto restore = qScopeGuard([] { HeifDecoderClient::setMaxFileBytes(0); });
    EndlessDevice device(fileBytes(LumoraTest::dataPath("still-101x61.heic")));
    QVERIFY(device.open(QIODevice::ReadOnly));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^QHeifHandler: the file holds more than the 1048576 bytes a "
                                                          "HEIF file may have$"));
    QImageReader reader(&device, "heic");
    QVERIFY(reader.read().isNull());
    // 2 << 20 is twice the limit: reading has to stop soon after the limit instead of running on.
    QVERIFY2(device.handedOut <= (2 << 20), qPrintable(QString::number(device.handedOut)));
}

void QHeifHandlerTest::supportedOptions()
{
    QFile file(LumoraTest::dataPath("still-101x61.heic"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QHeifHandler handler;
    handler.setDevice(&file);
    // With a seekable device, Size, Quality and Animation are offered. Size is answered from the
    // parsed file, and Quality has no value to read back.
    for (auto option : {QImageIOHandler::Size, QImageIOHandler::Quality, QImageIOHandler::Animation})
        QVERIFY(handler.supportsOption(option));
    for (auto option : {QImageIOHandler::ScaledSize, QImageIOHandler::ImageTransformation, QImageIOHandler::Gamma})
        QVERIFY(!handler.supportsOption(option));
    QCOMPARE(handler.option(QImageIOHandler::Size).toSize(), QSize(101, 61));
    QVERIFY(!handler.option(QImageIOHandler::Quality).isValid());
    QVERIFY(!handler.option(QImageIOHandler::ScaledSize).isValid());

    SequentialBuffer sequential(QByteArray("data"));
    sequential.open(QIODevice::ReadOnly);
    QHeifHandler onSequential;
    onSequential.setDevice(&sequential);
    // On a device that cannot seek, only Animation is offered, and Size gives no value. The same
    // holds with no device at all.
    QVERIFY(onSequential.supportsOption(QImageIOHandler::Animation));
    QVERIFY(!onSequential.supportsOption(QImageIOHandler::Size));
    QVERIFY(!onSequential.supportsOption(QImageIOHandler::Quality));
    QVERIFY(!onSequential.option(QImageIOHandler::Size).isValid());

    QHeifHandler noDevice;
    QVERIFY(noDevice.supportsOption(QImageIOHandler::Animation));
    QVERIFY(!noDevice.supportsOption(QImageIOHandler::Size));
}

void QHeifHandlerTest::qualityOption()
{
    // The quality reaches the encoder: the same image at the same quality gives the same
    // bytes, a refused value leaves the default of 50.
    const QImage image = quadrantImage(64, 48, QImage::Format_RGB32);
    // Encodes the image through a fresh handler after setting each quality value in order, and
    // returns the bytes, or an empty array if the write fails. The Size option set last must leave
    // the output unchanged.
    auto encode = [&](const QList<QVariant> &settings) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QHeifHandler handler;
        handler.setDevice(&buffer);
        for (const QVariant &value : settings)
            handler.setOption(QImageIOHandler::Quality, value);
        handler.setOption(QImageIOHandler::Size, QSize(1, 1)); // ignored
        return handler.write(image) ? out : QByteArray();
    };

    const QByteArray atDefault = encode({});
    QVERIFY(!atDefault.isEmpty());
    QCOMPARE(encode({}), atDefault);
    QCOMPARE(encode({50}), atDefault);
    // 101, -1 and a non-numeric string are refused and leave the quality at 50, while the string
    // "0" converts to 0 and is accepted.
    QCOMPARE(encode({101}), atDefault);
    QCOMPARE(encode({-1}), atDefault);
    QCOMPARE(encode({QStringLiteral("high")}), atDefault);
    const QByteArray atZero = encode({0});
    QVERIFY(!atZero.isEmpty());
    QVERIFY(atZero != atDefault);
    QCOMPARE(encode({0, 101}), atZero); // a refused value does not undo an accepted one
    QCOMPARE(encode({QStringLiteral("0")}), atZero);
    const QByteArray atHundred = encode({100});
    QVERIFY(atHundred != atDefault);
    // Quality 100 keeps more detail, so its encoding must be larger than the one at 0.
    QVERIFY(atHundred.size() > atZero.size());
}

void QHeifHandlerTest::writeRoundTrip_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("transparentQuadrant");

    QTest::newRow("even RGB32") << QSize(64, 48) << int(QImage::Format_RGB32) << false;
    QTest::newRow("odd ARGB32") << QSize(101, 61) << int(QImage::Format_ARGB32) << false;
    // At width 35, RGB888 needs 105 bytes per line and QImage pads each line to 108, so the writer
    // must follow bytesPerLine rather than width × 3.
    QTest::newRow("odd RGB888 (padded lines)") << QSize(35, 21) << int(QImage::Format_RGB888) << false;
    QTest::newRow("ARGB32 with a transparent quadrant") << QSize(48, 32) << int(QImage::Format_ARGB32) << true;
}

void QHeifHandlerTest::writeRoundTrip()
{
    QFETCH(QSize, size);
    QFETCH(int, format);
    QFETCH(bool, transparentQuadrant);

    QImage source = quadrantImage(size.width(), size.height(), QImage::Format(format));
    // Makes the bottom-right quadrant fully transparent, so the alpha channel must survive the
    // round trip.
    if (transparentQuadrant) {
        for (int y = size.height() / 2; y < size.height(); ++y)
            for (int x = size.width() / 2; x < size.width(); ++x)
                source.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("round.heic"));
    {
        QImageWriter writer(path);
        writer.setQuality(90);
        QVERIFY2(writer.write(source), qPrintable(writer.errorString()));
    }

    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("heic"));
    const QImage back = reader.read();
    QCOMPARE(back.size(), size);
    const int w = size.width(), h = size.height();
    // Samples the middle of each quadrant, away from the borders, with a tolerance of 16 at
    // quality 90.
    const QPoint points[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    for (const QPoint &p : points) {
        QVERIFY2(closeTo(back.pixel(p), source.pixel(p), 16),
                 qPrintable(QStringLiteral("at %1,%2: %3, expected %4")
                                .arg(p.x())
                                .arg(p.y())
                                .arg(describe(back.pixel(p)), describe(source.pixel(p)))));
    }
}

void QHeifHandlerTest::writeFailures()
{
    QHeifHandler handler;
    QImage image = quadrantImage(16, 16, QImage::Format_RGB32);
    QVERIFY(!handler.write(image)); // no device

    QByteArray out;
    QBuffer buffer(&out);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    handler.setDevice(&buffer);
    // A null image is refused before anything reaches the buffer.
    QVERIFY(!handler.write(QImage()));
    QVERIFY(out.isEmpty());

    // A device that takes no bytes: the write fails, and nothing leaks (see the sanitizer run).
    QByteArray data;
    QBuffer readOnly(&data);
    QVERIFY(readOnly.open(QIODevice::ReadOnly));
    QHeifHandler onReadOnly;
    onReadOnly.setDevice(&readOnly);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QHeifHandler::write\\(\\) failed to write image: .*"));
    QVERIFY(!onReadOnly.write(image));
}

void QHeifHandlerTest::writeCallback()
{
    const char bytes[] = "heif";
    QByteArray out;
    QBuffer buffer(&out);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    // Calls the write callback directly. A complete write returns code 0 and leaves exactly the 4
    // bytes in the buffer.
    heif_error err = heifWriteToDevice(nullptr, bytes, 4, &buffer);
    QCOMPARE(int(err.code), 0);
    QCOMPARE(out, QByteArray("heif"));

    // A size that cannot fit, size_t(-1), and a device that takes no bytes each give an encoding
    // error with its own message.
    err = heifWriteToDevice(nullptr, bytes, static_cast<size_t>(-1), &buffer);
    QCOMPARE(int(err.code), int(heif_error_Encoding_error));
    QCOMPARE(int(err.subcode), 5000);
    QCOMPARE(QByteArray(err.message), QByteArray("size too big"));

    QByteArray none;
    QBuffer readOnly(&none);
    QVERIFY(readOnly.open(QIODevice::ReadOnly));
    err = heifWriteToDevice(nullptr, bytes, 4, &readOnly);
    QCOMPARE(int(err.code), int(heif_error_Encoding_error));
    QCOMPARE(int(err.subcode), 5000);
    QCOMPARE(QByteArray(err.message), QByteArray("not all data written"));
}

// The failure roads say what went wrong in one log line each, at their own level.
using LogLines = QVector<QPair<int, QString>>; // QtMsgType, pattern
// Registers LogLines with the meta-type system so it can serve as a QTest column.
Q_DECLARE_METATYPE(LogLines)

void QHeifHandlerTest::logLines_data()
{
    QTest::addColumn<QString>("file"); // empty: no device
    QTest::addColumn<QString>("steps");
    QTest::addColumn<LogLines>("lines");

    const int debug = QtDebugMsg, warning = QtWarningMsg;
    // steps is a space-separated list of handler calls, run in order. For a file libheif cannot
    // parse, the lines below are expected across the three calls; after the failed parse, a later
    // load finds no file data left to read.
    QTest::newRow("unparsable, then nothing left to read")
        << "cut-in-meta.heic" << "count count read"
        << LogLines{{debug, "^QHeifHandler::loadContext\\(\\) failed to read context: .+"},
                    {debug, "^QHeifHandler::imageCount\\(\\) error$"},
                    {debug, "^QHeifHandler::loadContext\\(\\) failed to read file data$"},
                    {warning, "^QHeifHandler::read\\(\\) failed to create context$"}};
    QTest::newRow("decoding fails")
        << "bad-payload.heic" << "read"
        << LogLines{{debug, "^QHeifHandler::read\\(\\) failed to decode image: .+"}};
    // A second load finds the context already there and says so, and 7 is out of range for a
    // one-image file.
    QTest::newRow("loaded once, then kept")
        << "still-101x61.heic" << "count jump7"
        << LogLines{{debug, "^QHeifHandler::loadContext\\(\\) fcontext already loaded$"},
                    {debug, "^QHeifHandler::jumpToImage\\(\\) error 7$"}};
    // Before anything is loaded, neither call parses the file, so both report their failure.
    QTest::newRow("nothing loaded yet")
        << "still-101x61.heic" << "current next"
        << LogLines{{debug, "^QHeifHandler::currentImageNumber\\(\\) error$"},
                    {debug, "^QHeifHandler::jumpToNextImage\\(\\) failed to create context$"}};
    QTest::newRow("no target")
        << "still-101x61.heic" << "readNull"
        << LogLines{{warning, "^QHeifHandler::read\\(\\) QImage to read into is null$"}};
    QTest::newRow("no device")
        << QString() << "jump0 write"
        << LogLines{{debug, "^QHeifHandler::jumpToImage\\(\\) failed to create context$"},
                    {warning, "^QHeifHandler::write\\(\\) device null before write$"}};
    QTest::newRow("null source")
        << "still-101x61.heic" << "writeNull"
        << LogLines{{warning, "^QHeifHandler::write\\(\\) source image is null$"}};
}

void QHeifHandlerTest::logLines()
{
    QFETCH(QString, file);
    QFETCH(QString, steps);
    QFETCH(LogLines, lines);

    // An empty name leaves the QFile unopened and the handler without a device.
    QFile device(file.isEmpty() ? QString() : LumoraTest::dataPath(file));
    if (!file.isEmpty())
        QVERIFY(device.open(QIODevice::ReadOnly));
    QHeifHandler handler;
    if (!file.isEmpty())
        handler.setDevice(&device);

    // Every expected line is registered before the steps run. Qt Test fails the test if a
    // registered message never arrives.
    for (const auto &line : lines)
        QTest::ignoreMessage(QtMsgType(line.first), QRegularExpression(line.second));
    QImage image;
    const QStringList actions = steps.split(QLatin1Char(' '));
    for (const QString &step : actions) {
        if (step == QLatin1String("count"))
            handler.imageCount();
        else if (step == QLatin1String("read"))
            QVERIFY(!handler.read(&image));
        else if (step == QLatin1String("readNull"))
            QVERIFY(!handler.read(nullptr));
        else if (step == QLatin1String("jump0"))
            QVERIFY(!handler.jumpToImage(0));
        else if (step == QLatin1String("jump7"))
            QVERIFY(!handler.jumpToImage(7));
        else if (step == QLatin1String("current"))
            QCOMPARE(handler.currentImageNumber(), -1);
        else if (step == QLatin1String("next"))
            QVERIFY(!handler.jumpToNextImage());
        else if (step == QLatin1String("write"))
            QVERIFY(!handler.write(quadrantImage(16, 16, QImage::Format_RGB32)));
        else if (step == QLatin1String("writeNull"))
            QVERIFY(!handler.write(QImage()));
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
    // None of the steps may have filled the image.
    QVERIFY(image.isNull());
}

void QHeifHandlerTest::nonAsciiFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder and file names mix umlauts, accents and CJK characters, and reading and writing
    // must both work under them.
    const QString folder = dir.filePath(QStringLiteral("Übersicht_照片"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/é.heic");
    QVERIFY(QFile::copy(LumoraTest::dataPath("still-101x61.heic"), path));

    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("heic"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), QSize(101, 61));
    QVERIFY(closeTo(image.pixel(25, 15), qRgb(255, 0, 0), 12));

    // And written back beside it.
    const QString written = folder + QStringLiteral("/ü_写.heic");
    QVERIFY(QImageWriter(written).write(image));
    QCOMPARE(QImageReader(written).read().size(), QSize(101, 61));
}

void QHeifHandlerTest::realPhotos_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("size");
    // Rows with decode false are only parsed: their count and size must come out without decoding
    // the large picture.
    QTest::addColumn<bool>("decode");

    QTest::newRow("12-megapixel photo") << "pug.heic" << 1 << QSize(4032, 3024) << false;
    QTest::newRow("no colour profile") << "xiaomi.heic" << 1 << QSize(2592, 1944) << false;
    QTest::newRow("collection of three") << "zPug_3.heic" << 3 << QSize(64, 64) << true;
    QTest::newRow("10-bit with alpha") << "RGBA_10__128x128.heif" << 1 << QSize(128, 128) << true;
    QTest::newRow("mif1 with two images") << "example.heic" << 2 << QSize(1280, 854) << true;
    QTest::newRow("alpha") << "with-alpha-512x512.heic" << 1 << QSize(512, 512) << true;
    QTest::newRow("odd size with thumbnail") << "rainbow-451x461.heic" << 1 << QSize(451, 461) << true;
    // EXIF says "rotate", but only the rotation property counts in HEIF.
    QTest::newRow("EXIF orientation not applied")
        << "hevc_exif_orientation6_no_irot_64x48.heic" << 1 << QSize(64, 48) << true;
}

void QHeifHandlerTest::realPhotos()
{
    QFETCH(QString, file);
    QFETCH(int, count);
    QFETCH(QSize, size);
    QFETCH(bool, decode);
    LUMORA_REAL_FIXTURE(path, file);

    QImageReader reader(path);
    // HEIF orientation is applied while decoding; nothing may be turned on top of it.
    reader.setAutoTransform(true);
    QVERIFY(reader.canRead());
    QCOMPARE(reader.imageCount(), count);
    QCOMPARE(reader.size(), size);
    // Decoding must give the size the reader announced before reading.
    if (decode) {
        const QImage image = reader.read();
        QCOMPARE(image.size(), size);
    }
}

void QHeifHandlerTest::realDamagedFilesFail_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("no meta box") << "corrupted.heic";
    QTest::newRow("empty") << "empty.heic";
}

void QHeifHandlerTest::realDamagedFilesFail()
{
    QFETCH(QString, file);
    LUMORA_REAL_FIXTURE(path, file);
    QImageReader reader(path);
    QVERIFY(reader.read().isNull());
}

// Each pixel is compared with a PNG of the same picture by its worst channel. Only the mean over
// all pixels must stay under 3; the worst single pixel is just reported.
void QHeifHandlerTest::realMatchesReferenceDecode()
{
    LUMORA_REAL_FIXTURE(heic, "rgb.heic");
    LUMORA_REAL_FIXTURE(png, "rgb.png");
    const QImage decoded = QImageReader(heic).read().convertToFormat(QImage::Format_ARGB32);
    const QImage reference = QImageReader(png).read().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(decoded.size(), reference.size());
    qint64 total = 0;
    int worst = 0;
    for (int y = 0; y < decoded.height(); ++y) {
        for (int x = 0; x < decoded.width(); ++x) {
            const QRgb a = decoded.pixel(x, y), b = reference.pixel(x, y);
            const int d = qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
                               qMax(qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))));
            total += d;
            worst = qMax(worst, d);
        }
    }
    const double mean = double(total) / (decoded.width() * decoded.height());
    QVERIFY2(mean < 3.0, qPrintable(QStringLiteral("mean difference %1, worst %2").arg(mean).arg(worst)));
}

// Cut short inside the extent of its second image: the first (primary) image arrived whole and
// decodes, the second fails and never comes back as an image.
void QHeifHandlerTest::realTruncatedFile()
{
    LUMORA_REAL_FIXTURE(path, "truncated.heic");
    QImageReader reader(path);
    QCOMPARE(reader.imageCount(), 2);
    QCOMPARE(reader.currentImageNumber(), 0);
    const QImage first = reader.read();
    QCOMPARE(first.size(), QSize(16, 16));
    QVERIFY(reader.jumpToImage(1));
    QCOMPARE(reader.size(), QSize(32, 32));
    // A preset 4x4 image stands in as the target, so the failed read is not due to a missing
    // target.
    QImage second(4, 4, QImage::Format_RGB32);
    QVERIFY(!reader.read(&second));
    QVERIFY(reader.read().isNull());
}

// libheif loads its codecs as plug-ins from its plug-in folder; without them nothing decodes and
// the write road ends at the encoder lookup. writeRoundTrip runs both roads through Qt.
void QHeifHandlerTest::codecPluginsFound()
{
    // HeifLibrary::init runs before the libheif queries that follow.
    HeifLibrary::init();
    QVERIFY(heif_have_decoder_for_format(heif_compression_HEVC));
    QVERIFY(heif_have_encoder_for_format(heif_compression_HEVC));
    if (qEnvironmentVariableIsEmpty("LIBHEIF_PLUGIN_PATH")) {
        // Found where a plain installation puts them, with nothing set up for us.
        QStringList folders;
        // The folder list is null-terminated and must be handed back to
        // heif_free_plugin_directories once read.
        const char *const *dirs = heif_get_plugin_directories();
        for (const char *const *dir = dirs; dir && *dir; ++dir)
            folders << QString::fromLocal8Bit(*dir);
        heif_free_plugin_directories(dirs);
        QVERIFY2(!folders.isEmpty(), "libheif names no plug-in folder");
    }

    // A still encoded and decoded again, through the plug-in's write and read roads.
    QByteArray bytes;
    QBuffer out(&bytes);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QImageWriter writer(&out, "heic");
    writer.setQuality(90);
    QVERIFY2(writer.write(quadrantImage(64, 48, QImage::Format_RGB32)), qPrintable(writer.errorString()));
    out.close();
    QBuffer in(&bytes);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QImageReader reader(&in);
    const QImage image = reader.read();
    QCOMPARE(image.size(), QSize(64, 48));
    QVERIFY(closeTo(image.pixel(8, 8), qRgb(255, 0, 0), 16));
    QVERIFY(closeTo(image.pixel(56, 40), qRgb(255, 255, 0), 16));
}

// Debug lines stay silent unless switched on; failures are still reported as warnings.
void QHeifHandlerTest::quietByDefault()
{
    // Clearing the filter rules returns each category to its defaults. The guard puts back the
    // rule that turns debug output on for the other tests.
    QLoggingCategory::setFilterRules(QString());
    const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QStringLiteral("lumora.*.debug=true")); });
    for (const QLoggingCategory *category : {&lcHeif(), &lcImageIo(), &lcView()}) {
        // A rule from the environment would override the defaults being checked, so the test is
        // skipped then.
        if (!qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
            QSKIP("QT_LOGGING_RULES is set");
        QVERIFY2(!category->isDebugEnabled(), category->categoryName());
        QVERIFY2(category->isWarningEnabled(), category->categoryName());
    }

    // With debug output off, loading twice and failing to decode may log only debug lines, so
    // nothing should reach this catcher.
    const LogCatcher everything(QByteArray(), LogCatcher::Quiet);
    {
        // Loading twice and failing to decode: only debug lines.
        QImageReader reader(LumoraTest::dataPath("bad-payload.heic"));
        reader.imageCount();
        reader.read();
    }
    QStringList messages;
    for (const LogCatcher::Line &line : everything.lines())
        messages << QStringLiteral("%1 %2").arg(int(line.type)).arg(line.text);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
}

void QHeifHandlerTest::refusedSizes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("warning");

    // The coded picture is 64x64; the file says 32x32.
    QTest::newRow("decoded size differs from the declared one")
        << "declared-32x32-coded-64x64.heic" << 1
        << "^QHeifHandler::read\\(\\) decoded size 64 x 64 differs from the declared 32 x 32$";
    // Beyond the program's limit but within libheif's default one: refused while parsing.
    QTest::newRow("declared 17000x17000") << "declared-17000x17000.heic" << 0 << QString();
    QTest::newRow("declared 40000x40000") << "declared-40000x40000.heic" << 0 << QString();
}

void QHeifHandlerTest::refusedSizes()
{
    QFETCH(QString, file);
    QFETCH(int, count);
    QFETCH(QString, warning);

    QImageReader reader(LumoraTest::dataPath(file));
    QCOMPARE(reader.format(), QByteArray("heic"));
    QCOMPARE(reader.imageCount(), count);
    // When parsing refused the file, read tries to load again and logs a loading line. Otherwise
    // it reuses the loaded context and fails on the size check with the given warning.
    if (count == 0) {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^QHeifHandler::loadContext\\(\\) fcontext|failed to read"));
    } else {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^QHeifHandler::loadContext\\(\\) fcontext already loaded$"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    }
    QImage image(3, 3, QImage::Format_RGB32);
    QVERIFY(!reader.read(&image));
    // The failed read must leave the 3x3 target as it was.
    QCOMPARE(image.size(), QSize(3, 3));
}

void QHeifHandlerTest::colourSpace_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QColorSpace>("expected");
    QTest::addColumn<QRgb>("sample");

    // ICC profile, and no nclx beside it.
    QTest::newRow("Display P3 ICC profile") << "p3-exif-64x48.heic" << QColorSpace(QColorSpace::DisplayP3)
                                            << qRgb(0, 200, 0);
    // nclx alone: primaries 12, transfer 13.
    QTest::newRow("Display P3 nclx") << "nclx-p3-32x32.heic" << QColorSpace(QColorSpace::DisplayP3) << qRgb(0, 200, 0);
    // No colour description at all: nothing is attached, and Qt takes the pixels as sRGB.
    QTest::newRow("none") << "tall-and-wide.heic" << QColorSpace() << qRgb(200, 40, 40);
}

void QHeifHandlerTest::colourSpace()
{
    QFETCH(QString, file);
    QFETCH(QColorSpace, expected);
    QFETCH(QRgb, sample);

    const QImage image = QImageReader(LumoraTest::dataPath(file)).read();
    QVERIFY(!image.isNull());
    // A file without a colour description must give an invalid colour space, not a made-up sRGB
    // one.
    QCOMPARE(image.colorSpace().isValid(), expected.isValid());
    QVERIFY2(closeTo(image.pixel(4, 4), sample, 12), qPrintable(describe(image.pixel(4, 4))));
    if (!expected.isValid())
        return;
    // Primaries and transfer function are compared before the whole colour space, so a mismatch
    // names the part that differs.
    QCOMPARE(image.colorSpace().primaries(), expected.primaries());
    QCOMPARE(image.colorSpace().transferFunction(), expected.transferFunction());
    QCOMPARE(image.colorSpace(), expected);
}

void QHeifHandlerTest::exifBlock()
{
    const QImage image = QImageReader(LumoraTest::dataPath("p3-exif-64x48.heic")).read();
    QVERIFY(!image.isNull());
    const QByteArray exif = ImageMetadata::exif(image);
    // libheif's 4-byte offset and the "Exif\0\0" marker before the TIFF header are gone.
    QVERIFY2(exif.startsWith(QByteArray("MM\0*", 4)), exif.left(8).toHex().constData());
    // The camera model and date strings stored in the test file must be inside the block.
    QVERIFY(exif.contains("LumoraCam P3-64"));
    QVERIFY(exif.contains("2024:05:17 10:30:00"));
    // A file without EXIF gives none.
    QVERIFY(ImageMetadata::exif(QImageReader(LumoraTest::dataPath("still-101x61.heic")).read()).isEmpty());
}

void QHeifHandlerTest::exifOffsets_data()
{
    QTest::addColumn<QByteArray>("offset");  // the 4 bytes in front of the stored block
    QTest::addColumn<QByteArray>("mark");    // the TIFF byte-order mark inside it
    QTest::addColumn<bool>("found");

    // The correct offset points past the 6-byte Exif marker. In the rows that follow, the offset
    // is wrong, yet the TIFF header must still be found, except in the row with no header at all.
    QTest::newRow("as written: 6, behind the Exif marker") << QByteArray("\0\0\0\x06", 4) << QByteArray("MM\0*", 4) << true;
    QTest::newRow("zero although a marker comes first") << QByteArray(4, '\0') << QByteArray("MM\0*", 4) << true;
    QTest::newRow("far beyond the block") << QByteArray("\xff\xff\xff\xf0", 4) << QByteArray("MM\0*", 4) << true;
    QTest::newRow("pointing into the middle") << QByteArray("\0\0\0\x03", 4) << QByteArray("MM\0*", 4) << true;
    QTest::newRow("no TIFF header") << QByteArray("\0\0\0\x06", 4) << QByteArray("XX\0*", 4) << false;
}

// The EXIF item is found by its content in the file and patched in place, so the file stays valid.
void QHeifHandlerTest::exifOffsets()
{
    QFETCH(QByteArray, offset);
    QFETCH(QByteArray, mark);
    QFETCH(bool, found);

    QByteArray bytes = fileBytes(LumoraTest::dataPath("p3-exif-64x48.heic"));
    // The Exif marker followed by a big-endian TIFF header locates the block; the 4 bytes just
    // before it are the offset field.
    const int at = bytes.indexOf(QByteArray("Exif\0\0MM\0*", 10));
    QVERIFY(at >= 4);
    // Each replacement swaps 4 bytes for 4.
    bytes.replace(at - 4, 4, offset);
    bytes.replace(at + 6, 4, mark);

    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const QImage image = QImageReader(&buffer).read();
    QCOMPARE(image.size(), QSize(64, 48));
    const QByteArray exif = ImageMetadata::exif(image);
    QCOMPARE(!exif.isEmpty(), found);
    if (found) {
        QVERIFY(exif.startsWith(mark));
        QVERIFY(exif.contains("LumoraCam P3-64"));
    }
}

void QHeifHandlerTest::exifReadWithinBounds_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<bool>("kept");
    QTest::newRow("phone block") << ExifTools::phoneBlock(false, 4000, 6000) << true;
    QTest::newRow("entries sharing one area") << ExifTools::sharedAreaBlock(200, 60000) << false;
}

// A block that would make the program hold its bytes once an entry stays in the decoder helper;
// the picture still comes.
void QHeifHandlerTest::exifReadWithinBounds()
{
    // kept decides whether the image carries exactly the original block or none at all; in both
    // cases the picture must decode at full size.
    QFETCH(QByteArray, block);
    QFETCH(bool, kept);
    QByteArray bytes = ExifTools::heifWithExif(block);
    QVERIFY(!bytes.isEmpty());
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const QImage image = QImageReader(&buffer).read();
    QCOMPARE(image.size(), QSize(64, 48));
    QCOMPARE(ImageMetadata::exif(image), kept ? block : QByteArray());
}

// Every file the project has, and every real one beside it, either decodes into images of the size
// the reader announced or fails cleanly, through the reader and through both movies.
void QHeifHandlerTest::everyFileFailsOrDecodesCleanly()
{
    QStringList files;
    for (const QString &folder : {QStringLiteral(LUMORA_TEST_DATA), LumoraTest::realFixture(QString())}) {
        // A data folder may be absent, and it is then skipped.
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            continue;
        QDirIterator it(folder, QDir::Files);
        while (it.hasNext())
            files << it.next();
    }
    // Requiring more than 20 files stops an empty or wrong data folder from passing with nothing
    // checked.
    QVERIFY(files.size() > 20);
    const LogCatcher silenced(QByteArray(), LogCatcher::Quiet);

    int decoded = 0;
    for (const QString &path : qAsConst(files)) {
        QImageReader reader(path);
        const int count = reader.imageCount();
        // qMax(count, 1) still tries one read for files that list no images, so broken and
        // non-HEIF files go through the read path too. jumpToImage is only called when more than
        // one image is listed.
        for (int i = 0; i < qMax(count, 1); ++i) {
            if (count > 1 && !reader.jumpToImage(i))
                break;
            const QSize announced = reader.size();
            const QImage image = reader.read();
            if (image.isNull())
                continue;
            ++decoded;
            // Only the HEIF formats are held to the announced size; the files other plug-ins
            // answer for are not checked.
            if (announced.isValid() && reader.format().startsWith("hei"))
                QVERIFY2(image.size() == announced, qPrintable(path));
        }

        // The HEIC movie walks its frames until one cannot be reached, and every frame it decodes
        // must match the frame rectangle.
        QHEICMovie heic;
        if (heic.open(path)) {
            for (int frame = 0; frame < heic.frameCount(); ++frame) {
                if (!heic.jumpToFrame(frame))
                    break;
                const QImage image = heic.currentImage();
                if (!image.isNull())
                    QVERIFY2(image.size() == heic.frameRect().size(), qPrintable(path));
            }
        }
        // The other movie is opened with no format name and only has to walk its frames without
        // crashing.
        QStdMovie other;
        if (other.open(path, QByteArray())) {
            for (int frame = 0; frame < other.frameCount(); ++frame) {
                other.currentImage();
                other.jumpToNextFrame();
            }
        }
    }
    // More than 10 decodes show that the loop did real work rather than failing on everything.
    QVERIFY(decoded > 10);
}

LUMORA_TEST(QHeifHandlerTest)
#include "tst_qheifhandler.moc"
