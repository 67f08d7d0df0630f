/*
 * Checks the GIF and still-image savers against their written bytes. IQGifSavingHelper is driven
 * through open, writeFrame and close, and saveStillGif and IQImageSavingHelper::save write whole
 * files. The anonymous-namespace helpers build predictable pictures and parse JPEG segments, PNG
 * chunks and TIFF IFDs on their own, so the checks do not depend on the savers' code. init gives
 * every test function a fresh temporary folder, so a test can demand that a failed save leaves no
 * file behind, including hidden temporaries.
 */
#include "support/testregistry.h"

#include "convert/gifencoder.h"
#include "convert/iqgifsavinghelper.h"
#include "common/imagemetadata.h"
#include "convert/iqimagesavinghelper.h"
#include "exiftools.h"
#include "gifreader.h"
#include "testtools.h"

#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>

namespace {

using RowColours = QVector<QPair<int, QRgb>>;

// Every pixel its own colour, so a placement error shows.
QImage numbered(QSize size)
{
    // Each pixel's red follows x and its green follows y, so (1, 2) becomes qRgb(50, 80, 200) and
    // a shifted or cut placement shows up as a wrong value.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(20 + 30 * x, 20 + 30 * y, 200));
    return image;
}

// Each row takes the colour of the last band whose start row is at or above it, so the bands must
// be listed with ascending starts and the list must not be empty. With {{0, red}, {150, blue}},
// row 149 is red and row 150 is blue.
QImage bands(QSize size, const QVector<QPair<int, QColor>> &rows)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        QColor colour = rows.first().second;
        for (const auto &band : rows)
            if (y >= band.first)
                colour = band.second;
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, colour.rgb());
    }
    return image;
}

// A fixed seed gives the same noise on every run. OR-ing 0xFF000000 keeps it opaque. Noise
// compresses badly, so it is what pushes files over the size limits in the failure tests.
QImage noise(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    return image;
}

// Each channel wraps at 256, so (300, 10) becomes qRgb(44, 10, 54); larger pictures repeat instead
// of saturating.
QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

// Alpha is ignored. The default tolerance of 24 per channel allows for GIF palette quantisation.
bool close(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// An unreadable file gives an empty array, which the parsers below treat as holding no metadata.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first value of the first quantisation table of a baseline JPEG (its DC step).
bool isCharacterDevice(const char *path)
{
    // True only when stat succeeds and the path is a character device; the failure tests use it to
    // show /dev/full was not replaced by a regular file.
    struct stat info;
    return ::stat(path, &info) == 0 && S_ISCHR(info.st_mode);
}


// A TIFF-structure EXIF block: IFD0 with Make and Orientation, in either byte order.
QByteArray exifBlock(bool little, int orientation, const QByteArray &make)
{
    // The block has an 8-byte header, IFD0 at offset 8 with two entries, a zero next-IFD pointer
    // and then the Make string. The offsets are the same in both byte orders; only the order of
    // bytes within each value changes.
    QByteArray b;
    auto u16 = [&](int v) {
        if (little)
            b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
        else
            b.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
    };
    auto u32 = [&](quint32 v) {
        if (little)
            for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
        else
            for (int i = 3; i >= 0; --i) b.append(char((v >> (8 * i)) & 0xFF));
    };
    // Byte-order mark followed by the TIFF magic 42, written in the chosen order.
    b.append(little ? QByteArray("II*\0", 4) : QByteArray("MM\0*", 4));
    u32(8);
    u16(2);
    // Make string offset: 8 header + 2 entry count + 2 entries of 12 bytes + 4 next pointer = 38.
    const quint32 makeAt = 8 + 2 + 2 * 12 + 4;
    // Make is ASCII (type 2). Its count includes the terminating NUL, and its value is too long
    // for the entry, so the entry holds the offset.
    u16(0x010F); u16(2); u32(quint32(make.size() + 1)); u32(makeAt);
    // Orientation is one SHORT (type 3), which fits inside the 4-byte value field; the two bytes
    // after it pad the field.
    u16(0x0112); u16(3); u32(1); u16(orientation); u16(0);
    // A zero next-IFD pointer ends the chain after IFD0.
    u32(0);
    b.append(make).append('\0');
    return b;
}

// Builds an unsigned value from 1 to 4 bytes, first byte lowest for little-endian. For example,
// bytes 0x12 0x34 give 0x3412 little-endian and 0x1234 big-endian. Callers check bounds before
// calling.
quint32 readTiff(const QByteArray &d, int at, int bytes, bool little)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i) {
        const quint32 byte = uchar(d.at(at + i));
        v |= little ? byte << (8 * i) : byte << (8 * (bytes - 1 - i));
    }
    return v;
}

// The Orientation value in IFD0 of a TIFF block; -1 when absent or unreadable.
int tiffOrientation(const QByteArray &tiff)
{
    // Anything shorter than the 8-byte header cannot hold an IFD pointer.
    if (tiff.size() < 8)
        return -1;
    // Any block that does not start with "II" is read as big-endian.
    const bool little = tiff.startsWith("II");
    const int ifd = int(readTiff(tiff, 4, 4, little));
    // The IFD's 2-byte entry count must lie inside the block.
    if (ifd + 2 > tiff.size())
        return -1;
    const int count = int(readTiff(tiff, ifd, 2, little));
    // The loop stops at the stated count or at the first entry that would run past the end, so a
    // truncated IFD yields -1 unless the orientation entry came first. A SHORT value sits in the
    // first two bytes of the value field, at entry + 8.
    for (int i = 0; i < count && ifd + 2 + 12 * i + 12 <= tiff.size(); ++i) {
        const int entry = ifd + 2 + 12 * i;
        if (readTiff(tiff, entry, 2, little) == 0x0112)
            return int(readTiff(tiff, entry + 8, 2, little));
    }
    return -1;
}

// The TIFF block of the first APP1 "Exif" segment before the scan, walking the segments.
QByteArray jpegExif(const QByteArray &jpeg)
{
    // Starts after the 2-byte SOI marker. Each segment is 0xFF, a marker byte and a big-endian
    // length that counts its own two bytes, so the body is length - 2 bytes and the next marker is
    // 2 + length further on. The walk stops at the start of scan (0xDA), after which entropy-coded
    // data follows, or at any byte that is not 0xFF.
    int at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const int marker = uchar(jpeg[at + 1]);
        if (marker == 0xDA)
            break;
        const int length = int(readTiff(jpeg, at + 2, 2, false));
        const QByteArray body = jpeg.mid(at + 4, length - 2);
        if (marker == 0xE1 && body.startsWith(QByteArray("Exif\0\0", 6)))
            return body.mid(6);
        at += 2 + length;
    }
    return QByteArray();
}

// The bitwise form of the CRC-32 that PNG uses (reflected polynomial, initial value and final XOR
// all ones), without a lookup table.
quint32 pngCrc(const QByteArray &data)
{
    quint32 c = 0xFFFFFFFFu;
    for (char byte : data) {
        c ^= uchar(byte);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// The eXIf chunk's data when it comes before IDAT with a correct CRC; empty otherwise.
QByteArray pngExif(const QByteArray &png)
{
    // Starts after the 8-byte PNG signature. Each chunk is 4 length + 4 type + data + 4 CRC, so
    // the next chunk is 12 + length further on. The CRC covers the type and the data, which is why
    // the checked span begins at at + 4.
    int at = 8;
    while (at + 12 <= png.size()) {
        const int length = int(readTiff(png, at, 4, false));
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "IDAT")
            return QByteArray();
        if (type == "eXIf") {
            const QByteArray typed = png.mid(at + 4, 4 + length);
            if (readTiff(png, at + 8 + length, 4, false) != pngCrc(typed))
                return QByteArray();
            return png.mid(at + 8, length);
        }
        at += 12 + length;
    }
    return QByteArray();
}

// A 64x48 gradient tagged Display P3, carrying the given block through ImageMetadata::setExif as
// the savers receive it.
QImage photoWithMetadata(const QByteArray &exif)
{
    QImage image = gradient(64, 48);
    image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    ImageMetadata::setExif(image, exif);
    return image;
}
} // namespace

class SaversTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void letterbox_data();
    void letterbox();

    void gifFitsFrames_data();
    void gifFitsFrames();
    void gifSides_data();
    void gifSides();
    void gifHelperStartsClosedAndClosesItself();
    void stillGif();
    void gifNonAsciiName();
    void gifFailuresLeaveNothing();

    void jpegQuality_data();
    void jpegQuality();
    void bmpIgnoresQuality();
    void webpTakesQuality();
    void authorText_data();
    void authorText();
    void pngStaysCompressed_data();
    void pngStaysCompressed();
    void imageFailuresLeaveNothing();
    void metadataKept_data();
    void metadataKept();
    void sizeStatedIsThePictures_data();
    void sizeStatedIsThePictures();
    void noMetadataInBmpAndGif();
    void coloursWithoutProfileAreSrgb_data();
    void coloursWithoutProfileAreSrgb();
    void hostileExif_data();
    void hostileExif();
    void largeExifFitsJpeg_data();
    void largeExifFitsJpeg();
    void tallFrameOnWideGif();
    void cutFrameMatchesWholeScaling_data();
    void cutFrameMatchesWholeScaling();
    void thinFrameOnWideGif();

private:
    // Rebuilt by init before every test function. Resetting it deletes the previous folder, so the
    // folder-listing checks see only the current test's files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void SaversTest::init()
{
    // QtTest calls init before each test function, so each test starts in an empty folder.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

// "at" is where the image's top-left lands on the canvas: the centring offset (canvas - image) /
// 2, truncated toward zero. For example, 6x3 on 3x6 gives (-1.5, 1.5), which becomes (-1, 1). The
// "@2x" row expects the same offsets as ratio 1, (6-2)/2 = 2 and (6-4)/2 = 1, so the saver works
// in device pixels.
void SaversTest::letterbox_data()
{
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<qreal>("pixelRatio"); // of the image, as Qt's reader sets it for "@2x" names
    QTest::newRow("3x3 on 4x4") << QSize(4, 4) << QSize(3, 3) << QPoint(0, 0) << 1.0;
    QTest::newRow("5x5 on 4x4 cuts right and bottom") << QSize(4, 4) << QSize(5, 5) << QPoint(0, 0) << 1.0;
    QTest::newRow("2x2 centred on 6x6") << QSize(6, 6) << QSize(2, 2) << QPoint(2, 2) << 1.0;
    QTest::newRow("4x8 cut at top and bottom") << QSize(4, 4) << QSize(4, 8) << QPoint(0, -2) << 1.0;
    QTest::newRow("offsets truncate toward zero") << QSize(3, 6) << QSize(6, 3) << QPoint(-1, 1) << 1.0;
    QTest::newRow("pixel ratio 2 ignored") << QSize(6, 6) << QSize(2, 4) << QPoint(2, 1) << 2.0;
}

void SaversTest::letterbox()
{
    QFETCH(QSize, canvas);
    QFETCH(QSize, image);
    QFETCH(QPoint, at);
    QFETCH(qreal, pixelRatio);

    // Setting the ratio after building the image keeps its pixel size, so only the ratio itself
    // could change the placement.
    QImage source = numbered(image);
    source.setDevicePixelRatio(pixelRatio);
    IQSavingHeler helper;
    const QImage result = helper.letterbox(canvas.width(), canvas.height(), source);
    QCOMPARE(result.format(), QImage::Format_RGBA8888);
    QCOMPARE(result.size(), canvas);
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            // Maps each canvas pixel back into the source; anything that falls outside the source
            // must be opaque black.
            const QPoint p(x - at.x(), y - at.y());
            const QRgb expected = source.rect().contains(p) ? source.pixel(p) : qRgb(0, 0, 0);
            QCOMPARE(result.pixel(x, y), expected);
        }
}

// The canvas is 400x300 and frames are scaled to its width, then centred. The 800x800 frame
// becomes 400x400 at offset (300-400)/2 = -50, so canvas rows 0..299 show scaled rows 50..349,
// which are source rows 100..698, all green. The checked rows 2 and 297 keep clear of the band
// edges, where scaling blends colours. The 400x100 frame keeps its size at offset 100, leaving
// black rows 0..99 and 200..299.
void SaversTest::gifFitsFrames_data()
{
    QTest::addColumn<QImage>("frame");
    QTest::addColumn<RowColours>("rows");

    const QRgb black = qRgb(0, 0, 0), green = qRgb(0, 255, 0), white = qRgb(255, 255, 255);
    QTest::newRow("same size unchanged")
        << bands(QSize(400, 300), {{0, Qt::red}, {150, Qt::blue}})
        << RowColours{{0, qRgb(255, 0, 0)}, {149, qRgb(255, 0, 0)}, {150, qRgb(0, 0, 255)},
                      {299, qRgb(0, 0, 255)}};
    // Scaled to 400x400; its middle 300 rows remain, the red top and blue bottom are cut off.
    QTest::newRow("taller cut at top and bottom")
        << bands(QSize(800, 800), {{0, Qt::red}, {100, Qt::green}, {700, Qt::blue}})
        << RowColours{{2, green}, {150, green}, {297, green}};
    QTest::newRow("lower gets black bars")
        << bands(QSize(400, 100), {{0, Qt::white}})
        << RowColours{{0, black}, {99, black}, {100, white}, {199, white}, {200, black},
                      {299, black}};
}

// close must succeed before the reader can decode the file; the first frame must fill the whole
// 400x300 canvas.
void SaversTest::gifFitsFrames()
{
    QFETCH(QImage, frame);
    QFETCH(RowColours, rows);

    const QString file = path(QStringLiteral("fit.gif"));
    IQGifSavingHelper gif;
    QVERIFY(gif.open(400, 300, file, 10));
    QVERIFY(gif.writeFrame(frame, 10));
    QVERIFY(gif.close());

    QImageReader reader(file);
    const QImage shown = reader.read();
    QCOMPARE(shown.size(), QSize(400, 300));
    for (const auto &row : rows)
        for (int x : {0, 200, 399})
            QVERIFY2(close(shown.pixel(x, row.first), row.second),
                     qPrintable(QStringLiteral("row %1 x %2: %3").arg(row.first).arg(x).arg(
                         shown.pixel(x, row.first), 0, 16)));
}

// Each side is accepted only from 16 to 65535; 15 and 65536 are refused on either axis.
void SaversTest::gifSides_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("15 wide") << 15 << 100 << false;
    QTest::newRow("15 high") << 100 << 15 << false;
    QTest::newRow("16x16") << 16 << 16 << true;
    QTest::newRow("65535 wide") << 65535 << 16 << true;
    QTest::newRow("65536 wide") << 65536 << 16 << false;
    QTest::newRow("65536 high") << 16 << 65536 << false;
}

void SaversTest::gifSides()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, accepted);

    const QString file = path(QStringLiteral("sides.gif"));
    const QImage frame = gradient(width, height);
    IQGifSavingHelper gif;
    QCOMPARE(gif.open(width, height, file, 10), accepted);
    // A refused open leaves no encoder state. Every later call then fails without creating the
    // file, and saveStillGif refuses the same sizes.
    if (!accepted) {
        QVERIFY(gif.state == nullptr);
        QVERIFY(!gif.writeFrame(frame, 10));
        QVERIFY(!gif.close());
        QVERIFY(!QFile::exists(file));
        QVERIFY(!saveStillGif(frame, file, 0));
        QVERIFY(!QFile::exists(file));
        return;
    }
    QVERIFY(gif.writeFrame(frame, 10));
    QVERIFY(gif.close());
    const GifReader::File parsed = GifReader::parseFile(file);
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    QCOMPARE(QSize(parsed.width, parsed.height), QSize(width, height));
}

void SaversTest::gifHelperStartsClosedAndClosesItself()
{
    {
        IQGifSavingHelper gif;
        QVERIFY(gif.state == nullptr);
        QCOMPARE(gif.width, 0);
        QCOMPARE(gif.height, 0);
        QVERIFY(!gif.writeFrame(gradient(16, 16), 10));
        QVERIFY(!gif.close());
    }

    // Opening again finishes the first file; dropping the helper finishes the second.
    const QString first = path(QStringLiteral("first.gif"));
    const QString second = path(QStringLiteral("second.gif"));
    {
        IQGifSavingHelper gif;
        QVERIFY(gif.open(32, 32, first, 10));
        QVERIFY(gif.writeFrame(gradient(32, 32), 10));
        QVERIFY(gif.open(20, 20, second, 10));
        QVERIFY(gif.writeFrame(gradient(20, 20), 10));
        QVERIFY(gif.writeFrame(numbered(QSize(20, 20)), 10));
    }
    // Both files must parse cleanly and end with their trailer. The first was finished by the
    // second open, the second by the helper's destructor, and both frames written after reopening
    // belong to the second file.
    for (const QString &file : {first, second}) {
        const GifReader::File parsed = GifReader::parseFile(file);
        QVERIFY2(parsed.error.isEmpty(), qPrintable(file + QLatin1String(": ") + parsed.error));
        QVERIFY(parsed.trailerLast);
    }
    QCOMPARE(GifReader::parseFile(second).frames.size(), 2);
}

void SaversTest::stillGif()
{
    // Two flat bands fit a GIF palette exactly, so the composite must match the source with no
    // differing pixel.
    const QString file = path(QStringLiteral("still.gif"));
    const QImage image = bands(QSize(16, 16), {{0, Qt::yellow}, {8, Qt::cyan}});
    QVERIFY(saveStillGif(image, file, 0));
    const GifReader::File gif = GifReader::parseFile(file);
    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    QCOMPARE(gif.loopOffset, -1);
    QCOMPARE(gif.frames.size(), 1);
    QCOMPARE(gif.frames[0].gceOffset, 19);
    QCOMPARE(gif.frames[0].delay(), 0);
    QCOMPARE(TestTools::firstDifference(GifReader::composite(gif).first(), image), -1);

    // The same writer with a delay loops; a batch's one-frame GIF opens with 10.
    const QString looping = path(QStringLiteral("looping.gif"));
    QVERIFY(saveStillGif(image, looping, 10));
    QCOMPARE(GifReader::parseFile(looping).loopOffset, 19);

    const QString small = path(QStringLiteral("small.gif"));
    // A 15-pixel side and a null image are both refused, and neither leaves a file.
    QVERIFY(!saveStillGif(gradient(15, 16), small, 0));
    QVERIFY(!saveStillGif(QImage(), small, 0));
    QVERIFY(!QFile::exists(small));
}

void SaversTest::gifNonAsciiName()
{
    // The folder must hold exactly this name, so the name is written with its accented and CJK
    // characters intact, not mangled by a narrow encoding.
    const QString name = QStringLiteral("caf\u00e9_\u4e2d.gif");
    QVERIFY(saveStillGif(gradient(32, 32), path(name), 0));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{name});
    QCOMPARE(QImageReader(path(name)).read().size(), QSize(32, 32));
}

void SaversTest::gifFailuresLeaveNothing()
{
    // 300x300 noise writes well past 8192 bytes, so both the device and the size limit below fail
    // during the write.
    const QImage big = noise(300, 300, 9);

    QVERIFY(!saveStillGif(big, QStringLiteral("/dev/full"), 0));
    // Writing to /dev/full fails for lack of space; afterwards the path must still be the
    // character device, not a file put in its place.
    QVERIFY(isCharacterDevice("/dev/full"));

    const QString missing = path(QStringLiteral("no/such/folder/x.gif"));
    QVERIFY(!saveStillGif(big, missing, 0));
    IQGifSavingHelper refused;
    QVERIFY(!refused.open(300, 300, missing, 10));
    QVERIFY(!refused.writeFrame(big, 10));
    QVERIFY(!refused.close());
    // A refused save into a missing folder must not create any part of the folder chain.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("no"))));

    const QString still = path(QStringLiteral("still.gif"));
    const QString animation = path(QStringLiteral("animation.gif"));
    {
        // Limits how large this process may make a file. active() confirms the limit was applied,
        // so the failures below come from it.
        TestTools::FileSizeLimit limit(8192);
        QVERIFY(limit.active());
        QVERIFY(!saveStillGif(big, still, 0));

        IQGifSavingHelper gif;
        QVERIFY(gif.open(300, 300, animation, 10));
        // The results of writeFrame are not checked; the test only requires that close reports the
        // failure and removes the file.
        gif.writeFrame(big, 10);
        gif.writeFrame(noise(300, 300, 10), 10);
        QVERIFY(!gif.close());
    }
    QVERIFY(!QFile::exists(still));
    QVERIFY(!QFile::exists(animation));
    // No temporary file is left either.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The expected value is the first step of the luminance table, which libjpeg scales by quality.
// Quality 75 gives a 50% scale, so (16*50 + 50)/100 = 8. Quality 30 gives 5000/30 = 166%, so
// (16*166 + 50)/100 = 27. Quality 90 gives 20%, so (320 + 50)/100 = 3.
void SaversTest::jpegQuality_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("step");
    // The standard luminance table starts at 16, scaled by the quality.
    QTest::newRow("30") << 30 << 27;
    QTest::newRow("75") << 75 << 8;
    QTest::newRow("90") << 90 << 3;
}

void SaversTest::jpegQuality()
{
    QFETCH(int, quality);
    QFETCH(int, step);
    const QString file = path(QStringLiteral("q.jpg"));
    IQImageSavingHelper saver;
    // A new saver starts at quality 90 with no author.
    QCOMPARE(saver.quality, 90);
    QVERIFY(saver.author.isEmpty());
    saver.quality = quality;
    QVERIFY(saver.save(gradient(64, 48), file));
    QCOMPARE(TestTools::firstQuantisationStep(readAll(file)), step);
}

// BMP is stored without loss, so quality must change no byte, and the pixels must read back
// exactly.
void SaversTest::bmpIgnoresQuality()
{
    IQImageSavingHelper saver;
    saver.quality = 10;
    QVERIFY(saver.save(gradient(33, 17), path(QStringLiteral("a.bmp"))));
    saver.quality = 95;
    QVERIFY(saver.save(gradient(33, 17), path(QStringLiteral("b.bmp"))));
    const QByteArray a = readAll(path(QStringLiteral("a.bmp")));
    QVERIFY(a.startsWith("BM"));
    QCOMPARE(a, readAll(path(QStringLiteral("b.bmp"))));
    QCOMPARE(QImage(path(QStringLiteral("a.bmp"))).convertToFormat(QImage::Format_RGB32),
             gradient(33, 17));
}

// Noise leaves the encoder little to drop, so a real quality setting still shows as at least a
// halving of the file size.
void SaversTest::webpTakesQuality()
{
    if (!QImageWriter::supportedImageFormats().contains("webp"))
        QSKIP("no WebP writer");
    const QImage image = noise(64, 64, 4);
    IQImageSavingHelper saver;
    saver.quality = 10;
    QVERIFY(saver.save(image, path(QStringLiteral("low.webp"))));
    saver.quality = 95;
    QVERIFY(saver.save(image, path(QStringLiteral("high.webp"))));
    const qint64 low = QFileInfo(path(QStringLiteral("low.webp"))).size();
    const qint64 high = QFileInfo(path(QStringLiteral("high.webp"))).size();
    QVERIFY2(low > 0 && low * 2 < high, qPrintable(QStringLiteral("%1 / %2").arg(low).arg(high)));
}

// The empty-author row still expects the Author key to be present, with an empty value.
void SaversTest::authorText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("author");
    QTest::newRow("jpeg") << QStringLiteral("a.jpg") << QStringLiteral("Ann Example");
    QTest::newRow("png") << QStringLiteral("a.png") << QStringLiteral("Ann Example");
    QTest::newRow("png, empty author") << QStringLiteral("e.png") << QString();
    QTest::newRow("png, non-ASCII name and author")
        << QStringLiteral("\u00e9t\u00e9_\u4e2d.png") << QStringLiteral("Zo\u00eb \u4e2d");
}

void SaversTest::authorText()
{
    QFETCH(QString, name);
    QFETCH(QString, author);
    IQImageSavingHelper saver;
    saver.author = author;
    QVERIFY(saver.save(gradient(40, 30), path(name)));
    // The folder must hold exactly the requested name, so non-ASCII file names are kept.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{name});
    QImageReader reader(path(name));
    QVERIFY(reader.textKeys().contains(QStringLiteral("Author")));
    QCOMPARE(reader.text(QStringLiteral("Author")), author);
    QCOMPARE(reader.read().size(), QSize(40, 30));
}

void SaversTest::pngStaysCompressed_data()
{
    QTest::addColumn<int>("quality");
    QTest::newRow("90") << 90;
    QTest::newRow("100") << 100;
}

// Quality must not change PNG compression. The file must be exactly as large as Qt's default
// writer makes it with the same Author text, and below 49152 bytes (a quarter of the 196608 raw
// RGB bytes), and it must read back without loss.
void SaversTest::pngStaysCompressed()
{
    QFETCH(int, quality);
    const QImage image = gradient(256, 256);
    IQImageSavingHelper saver;
    saver.quality = quality;
    saver.author = QStringLiteral("A");
    const QString file = path(QStringLiteral("c.png"));
    QVERIFY(saver.save(image, file));

    // As large as Qt's writer makes it by default, and far below the raw pixels.
    QImageWriter reference(path(QStringLiteral("reference.png")));
    reference.setText(QStringLiteral("Author"), QStringLiteral("A"));
    QVERIFY(reference.write(image));
    const qint64 size = QFileInfo(file).size();
    QCOMPARE(size, QFileInfo(path(QStringLiteral("reference.png"))).size());
    QVERIFY2(size < 256 * 256 * 3 / 4, qPrintable(QString::number(size)));
    QCOMPARE(QImage(file).convertToFormat(QImage::Format_RGB32), image);
}

// Every failure case below must leave the folder empty, hidden temporaries included; the check is
// at the end of the function.
void SaversTest::imageFailuresLeaveNothing()
{
    IQImageSavingHelper saver;
    const QImage big = noise(400, 400, 3);

    for (const char *suffix : {"jpg", "png", "bmp"}) {
        const QString name = QStringLiteral("big.") + QLatin1String(suffix);
        // A link to a device is replaced as a link; the device is never written.
        const QString full = path(QStringLiteral("full.") + QLatin1String(suffix));
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), full));
        // The save succeeds and leaves a regular file where the link was: the link is replaced,
        // and the device it pointed to stays a character device.
        QVERIFY2(saver.save(big, full), suffix);
        QVERIFY(isCharacterDevice("/dev/full"));
        QVERIFY(!QFileInfo(full).isSymLink());
        QCOMPARE(QImage(full).size(), big.size());
        QVERIFY(QFile::remove(full));
        // Naming the device directly must fail, since it cannot hold the file.
        QVERIFY(!saver.save(big, QStringLiteral("/dev/full")));
        QVERIFY(isCharacterDevice("/dev/full"));
        QVERIFY(!saver.save(big, path(QStringLiteral("no/such/") + name)));
        {
            TestTools::FileSizeLimit limit(8192);
            QVERIFY(limit.active());
            // 400x400 noise cannot fit in 8192 bytes in any of the three formats, so the save
            // fails and must leave no partial file.
            QVERIFY2(!saver.save(big, path(name)), suffix);
        }
        QVERIFY2(!QFile::exists(path(name)), suffix);
    }
    QVERIFY(!saver.save(QImage(), path(QStringLiteral("null.png"))));
    // A null image and an unknown suffix are both refused before any file is made.
    QVERIFY(!saver.save(big, path(QStringLiteral("unknown.xyz"))));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}


void SaversTest::metadataKept_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("little");
    QTest::newRow("JPEG, Intel order") << "jpg" << true;
    QTest::newRow("JPEG, Motorola order") << "jpg" << false;
    QTest::newRow("PNG, Intel order") << "png" << true;
    QTest::newRow("PNG, Motorola order") << "png" << false;
}

// The colour profile and the EXIF block reach the file, with the orientation set upright; the
// private text that carried the block does not.
void SaversTest::metadataKept()
{
    QFETCH(QString, suffix);
    QFETCH(bool, little);
    const QByteArray make("Lumora Test Camera");
    // The source block says orientation 6, so the saver must rewrite it to 1 while keeping the
    // Make string.
    const QImage image = photoWithMetadata(exifBlock(little, 6, make));

    IQImageSavingHelper saver;
    saver.author = QStringLiteral("Someone");
    const QString file = path(QStringLiteral("meta.") + suffix);
    QVERIFY(saver.save(image, file));
    const QByteArray bytes = readAll(file);

    const QByteArray exif = suffix == QLatin1String("jpg") ? jpegExif(bytes) : pngExif(bytes);
    QVERIFY(!exif.isEmpty());
    QCOMPARE(tiffOrientation(exif), 1);
    QVERIFY(exif.contains(make));
    QCOMPARE(exif.startsWith("II"), little);
    // The private text key that carries the block inside the QImage must not reach the file's
    // bytes or the image read back.
    QVERIFY(!bytes.contains(ImageMetadata::exifTextKey().toLatin1()));

    QImageReader reader(file);
    QCOMPARE(reader.text(QStringLiteral("Author")), saver.author);
    const QImage back = reader.read();
    QCOMPARE(back.size(), image.size());
    QVERIFY(!back.textKeys().contains(ImageMetadata::exifTextKey()));
    QVERIFY(back.colorSpace().isValid());
    QCOMPARE(back.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    // The pixels are the same as without metadata.
    QImage plain = gradient(64, 48);
    const QString plainFile = path(QStringLiteral("plain.") + suffix);
    QVERIFY(saver.save(plain, plainFile));
    QCOMPARE(TestTools::firstDifference(QImage(plainFile), back), -1);
}

void SaversTest::sizeStatedIsThePictures_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("JPEG") << "jpg";
    QTest::newRow("PNG") << "png";
}

// A phone's portrait is stored landscape, turned by the file, and its block states the stored
// size. Written as it shows without any edit (an export without the batch's settings), the file
// states its own, upright size beside its upright orientation.
void SaversTest::sizeStatedIsThePictures()
{
    QFETCH(QString, suffix);
    // Builds a big-endian block. IFD0 holds Make, Orientation 6 and an Exif IFD pointer (0x8769)
    // to the second IFD. That IFD holds DateTimeOriginal and PixelX/YDimension of 48 and 64, the
    // stored size of a portrait.
    ExifTools::TiffBuilder b(false);
    const QByteArray block = b.build({{b.ascii(0x010F, ExifTools::make()), b.shortValue(0x0112, 6),
                                       b.pointer(0x8769, 1)},
                                      {b.ascii(0x9003, ExifTools::dateTaken()), b.longValue(0xA002, 48),
                                       b.longValue(0xA003, 64)}},
                                     -1, {});
    const QImage portrait = photoWithMetadata(block);
    QCOMPARE(portrait.size(), QSize(64, 48));

    IQImageSavingHelper saver;
    const QString file = path(QStringLiteral("portrait.") + suffix);
    QVERIFY(saver.save(portrait, file));
    const QByteArray bytes = readAll(file);
    const QMap<QString, QString> read = ExifTools::entries(suffix == QLatin1String("jpg") ? jpegExif(bytes)
                                                                                        : pngExif(bytes));
    QCOMPARE(read.value(QStringLiteral("Exif.Image.Orientation")), QStringLiteral("1"));
    // The written dimensions must be the saved picture's 64x48, not the 48x64 stored in the source
    // block.
    QCOMPARE(read.value(QStringLiteral("Exif.Photo.PixelXDimension")), QStringLiteral("64"));
    QCOMPARE(read.value(QStringLiteral("Exif.Photo.PixelYDimension")), QStringLiteral("48"));
    QCOMPARE(read.value(QStringLiteral("Exif.Photo.DateTimeOriginal")), ExifTools::dateTaken());
}

void SaversTest::noMetadataInBmpAndGif()
{
    const QByteArray make("Lumora Test Camera");
    // BMP and GIF have no place for EXIF, so neither the Make string nor the "Exif" marker may
    // appear in their bytes.
    const QImage image = photoWithMetadata(exifBlock(true, 6, make));
    IQImageSavingHelper saver;
    QVERIFY(saver.save(image, path(QStringLiteral("m.bmp"))));
    QVERIFY(saveStillGif(image, path(QStringLiteral("m.gif")), 0));
    for (const char *name : {"m.bmp", "m.gif"}) {
        const QByteArray bytes = readAll(path(QLatin1String(name)));
        QVERIFY(!bytes.isEmpty());
        QVERIFY2(!bytes.contains(make), name);
        QVERIFY2(!bytes.contains("Exif"), name);
    }
}

void SaversTest::coloursWithoutProfileAreSrgb_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QColorSpace>("space");
    QTest::addColumn<bool>("converted");
    // BMP and GIF carry no profile, so only the Display P3 rows are converted; sRGB and untagged
    // pixels are written unchanged.
    for (const char *suffix : {"bmp", "gif"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, Display P3").arg(suffix)))
            << suffix << QColorSpace(QColorSpace::DisplayP3) << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, sRGB").arg(suffix)))
            << suffix << QColorSpace(QColorSpace::SRgb) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, none").arg(suffix))) << suffix << QColorSpace() << false;
    }
    // JPEG and PNG keep the profile beside the pixels as they are.
    QTest::newRow("png, Display P3") << "png" << QColorSpace(QColorSpace::DisplayP3) << false;
}

// A file without a colour profile is read as sRGB: a phone's Display P3 photo is brought into
// sRGB for it, so that its colours are the photo's, not duller ones.
void SaversTest::coloursWithoutProfileAreSrgb()
{
    QFETCH(QString, suffix);
    QFETCH(QColorSpace, space);
    QFETCH(bool, converted);
    QImage photo(24, 16, QImage::Format_RGB32);
    photo.fill(qRgb(40, 170, 90));
    photo.setColorSpace(space);
    const QString file = path(QStringLiteral("colour.") + suffix);
    // GIF goes through saveStillGif and the other formats through IQImageSavingHelper.
    if (suffix == QLatin1String("gif"))
        QVERIFY(saveStillGif(photo, file, 0));
    else
        QVERIFY(IQImageSavingHelper().save(photo, file));

    const QRgb expected = converted ? photo.convertedToColorSpace(QColorSpace::SRgb).pixel(5, 5)
                                    : photo.pixel(5, 5);
    if (converted) // the conversion is a real change, well beyond the GIF's rounding
        QVERIFY(qAbs(qGreen(expected) - 170) + qAbs(qRed(expected) - 40) > 20);
    const QRgb read = QImage(file).pixel(5, 5);
    QVERIFY2(qAbs(qRed(read) - qRed(expected)) <= 2 && qAbs(qGreen(read) - qGreen(expected)) <= 2
                 && qAbs(qBlue(read) - qBlue(expected)) <= 2,
             qPrintable(QStringLiteral("%1 against %2").arg(read, 0, 16).arg(expected, 0, 16)));
}

void SaversTest::hostileExif_data()
{
    // kept: 1 when an EXIF block must be written, 0 when none may be, -1 when either is sane.
    QTest::addColumn<QByteArray>("exif");
    QTest::addColumn<int>("kept");
    // IFD0 of this block holds Make then Orientation, as built by exifBlock.
    const QByteArray good = exifBlock(true, 8, "Cam");
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("not TIFF") << QByteArray("garbage block of bytes") << 0;
    QTest::newRow("header only") << QByteArray("II*\0", 4) << 0;
    QTest::newRow("IFD beyond the end") << QByteArray("MM\0*\x7f\xff\xff\xf0", 8) << 0;
    // The entry count is set to 0xFFFF while only a little over one entry of bytes follows it.
    QTest::newRow("entry count beyond the end") << good.left(8) + QByteArray("\xff\xff", 2) + good.mid(10, 15)
                                                << -1;
    QTest::newRow("cut inside the orientation entry") << good.left(8 + 2 + 12 + 9) << -1;
    QByteArray wrongType = good;
    // Offset 24 is the type field of the second IFD0 entry: 8 header + 2 count + 12 for the first
    // entry + 2 tag bytes.
    wrongType[8 + 2 + 12 + 2] = 4; // LONG instead of SHORT
    QTest::newRow("orientation of another type") << wrongType << 1;
    // A 70000-byte Make makes the block larger than one JPEG segment can hold, yet the row still
    // expects a block to be written.
    QTest::newRow("too large for a JPEG segment") << exifBlock(false, 6, QByteArray(70000, 'x')) << 1;

    const QByteArray phone = ExifTools::phoneBlock(false, 120000, 30000);
    for (int cut : {9, 40, 200, 1000, 60000, 150000})
        QTest::newRow(qPrintable(QStringLiteral("phone block cut at %1").arg(cut))) << phone.left(cut) << -1;
    QByteArray garbled = phone;
    // XOR-ing every seventh byte from offset 8 to 599 scrambles IFD0 and whatever follows it,
    // while the header stays intact.
    for (int i = 8; i < 600; i += 7)
        garbled[i] = char(garbled[i] ^ 0x5A);
    QTest::newRow("phone block garbled") << garbled << -1;
    // IFD0 chaining to itself, and the Exif IFD pointing back to IFD0.
    QByteArray loop = exifBlock(true, 6, "Cam");
    // Offset 34 is IFD0's next-IFD pointer, just after the two 12-byte entries. Setting its low
    // byte to 8 (the block is little-endian) points it back at IFD0.
    const int next = 8 + 2 + 2 * 12;
    loop[next] = 8;
    QTest::newRow("IFD0 chains to itself") << loop << -1;
    QByteArray cycle = ExifTools::phoneBlock(true, 100, 0);
    // Offset 54 is the value field of the fourth IFD0 entry: 8 + 2 + 3*12 = 46, plus 8. It is
    // overwritten with a little-endian 8.
    const int exifPointer = 8 + 2 + 3 * 12 + 8;
    cycle.replace(exifPointer, 4, QByteArray("\x08\0\0\0", 4));
    QTest::newRow("Exif IFD pointing back to IFD0") << cycle << -1;
    // Counts that would ask for gigabytes.
    QByteArray hugeCount = exifBlock(true, 6, "Cam");
    // Offset 14 is the count field of the first IFD0 entry (Make): 8 header + 2 count + 2 tag + 2
    // type.
    hugeCount.replace(8 + 2 + 4, 4, QByteArray("\xff\xff\xff\x7f", 4));
    QTest::newRow("make with a count of 2^31") << hugeCount << -1;
    // Found by the fuzzer: Exiv2 rewrote such an orientation in place into a block that no longer
    // reads; the intact entries must still be written.
    for (quint8 count : {2, 3, 244}) {
        QByteArray longOrientation = ExifTools::phoneBlock(true, 200, 0);
        // Offset 38 is the low byte of the count field of the third IFD0 entry: 8 + 2 + 2*12 + 4.
        longOrientation[8 + 2 + 2 * 12 + 4] = char(count);
        QTest::newRow(qPrintable(QStringLiteral("orientation with %1 values").arg(count)))
            << longOrientation << 1;
    }
}

// The block comes from the file: whatever it holds, the savers write a valid file, and the EXIF
// they write is one that reads back, upright, within a JPEG segment.
void SaversTest::hostileExif()
{
    QFETCH(QByteArray, exif);
    QFETCH(int, kept);
    QImage image = gradient(64, 48);
    // The block is attached directly as the base64 text the saver reads, so even bytes that do not
    // parse reach it.
    if (!exif.isEmpty())
        image.setText(ImageMetadata::exifTextKey(), QString::fromLatin1(exif.toBase64()));
    IQImageSavingHelper saver;
    for (const char *suffix : {"jpg", "png"}) {
        const QString file = path(QStringLiteral("h.") + QLatin1String(suffix));
        QVERIFY(saver.save(image, file));
        QCOMPARE(QImage(file).size(), image.size());
        const QByteArray bytes = readAll(file);
        const bool jpeg = QByteArray(suffix) == "jpg";
        const QByteArray written = jpeg ? jpegExif(bytes) : pngExif(bytes);
        // A kept value of -1 skips the presence check; any written block must still pass the
        // checks below.
        if (kept >= 0)
            QCOMPARE(!written.isEmpty(), kept == 1);
        if (written.isEmpty())
            continue;
        const QMap<QString, QString> read = ExifTools::entries(written);
        QVERIFY2(!read.isEmpty(), suffix);
        // Whatever is written must parse, must have orientation 1 or none, and must fit the JPEG
        // limit.
        QVERIFY(tiffOrientation(written) == 1 || tiffOrientation(written) == -1);
        if (jpeg)
            QVERIFY(written.size() <= ImageMetadata::JpegExifMaxBytes);
    }
}

void SaversTest::largeExifFitsJpeg_data()
{
    QTest::addColumn<bool>("little");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("makerNote");
    QTest::addColumn<int>("thumbnail");
    QTest::addColumn<bool>("makerNoteKept");
    QTest::addColumn<bool>("thumbnailKept");
    QTest::newRow("fits as it is") << true << 1 << 3000 << 10000 << true << true;
    QTest::newRow("fits, turned") << false << 6 << 3000 << 10000 << true << false;
    QTest::newRow("maker note left out") << false << 1 << 120000 << 30000 << false << true;
    QTest::newRow("maker note left out, turned") << true << 6 << 120000 << 30000 << false << false;
    QTest::newRow("maker note and thumbnail left out") << true << 6 << 120000 << 70000 << false << false;
    QTest::newRow("thumbnail left out") << false << 1 << 0 << 70000 << false << false;
}

// A phone's block is often larger than a JPEG segment holds: the JPEG gets a standard block that
// fits, keeping date taken, camera and position, upright; the maker note goes first, then the
// thumbnail. The PNG, without such a limit, keeps everything but the thumbnail of a turned
// photo, which would show sideways once the orientation says upright.
void SaversTest::largeExifFitsJpeg()
{
    QFETCH(bool, little);
    QFETCH(int, orientation);
    QFETCH(int, makerNote);
    QFETCH(int, thumbnail);
    QFETCH(bool, makerNoteKept);
    QFETCH(bool, thumbnailKept);
    const QByteArray block = ExifTools::phoneBlock(little, makerNote, thumbnail, quint16(orientation));
    // Confirms that the generated block holds what each row relies on before any save is made.
    const QMap<QString, QString> source = ExifTools::entries(block);
    QCOMPARE(source.value(QStringLiteral("Exif.Image.Orientation")), QString::number(orientation));
    QCOMPARE(source.contains(QStringLiteral("Exif.Photo.MakerNote")), makerNote > 0);
    QCOMPARE(source.contains(QStringLiteral("thumbnail")), thumbnail > 0);

    const QImage image = photoWithMetadata(block);
    IQImageSavingHelper saver;
    for (const char *suffix : {"jpg", "png"}) {
        const bool jpeg = QByteArray(suffix) == "jpg";
        const QString file = path(QStringLiteral("large.") + QLatin1String(suffix));
        QVERIFY(saver.save(image, file));
        const QByteArray bytes = readAll(file);
        const QByteArray written = jpeg ? jpegExif(bytes) : pngExif(bytes);
        QVERIFY2(!written.isEmpty(), suffix);
        QCOMPARE(written.startsWith("II"), little);
        if (jpeg)
            QVERIFY(written.size() + 6 + 2 <= 65535);
        const QMap<QString, QString> read = ExifTools::entries(written);
        QCOMPARE(read.value(QStringLiteral("Exif.Image.Orientation")), QStringLiteral("1"));
        QCOMPARE(read.value(QStringLiteral("Exif.Image.Make")), ExifTools::make());
        QCOMPARE(read.value(QStringLiteral("Exif.Image.Model")), ExifTools::model());
        QCOMPARE(read.value(QStringLiteral("Exif.Photo.DateTimeOriginal")), ExifTools::dateTaken());
        QCOMPARE(read.value(QStringLiteral("Exif.GPSInfo.GPSLatitudeRef")), QStringLiteral("N"));
        QCOMPARE(read.value(QStringLiteral("Exif.GPSInfo.GPSLatitude")), ExifTools::latitude());
        QCOMPARE(read.value(QStringLiteral("Exif.GPSInfo.GPSLongitudeRef")), QStringLiteral("E"));
        QCOMPARE(read.value(QStringLiteral("Exif.GPSInfo.GPSLongitude")), ExifTools::longitude());
        QCOMPARE(read.value(QStringLiteral("Exif.Iop.InteroperabilityIndex")), QStringLiteral("R98"));
        // The maker note may be missing only from the JPEG, and only in rows that mark it dropped.
        QCOMPARE(read.contains(QStringLiteral("Exif.Photo.MakerNote")), makerNote > 0 && (!jpeg || makerNoteKept));
        QCOMPARE(read.value(QStringLiteral("thumbnail")),
                 thumbnail > 0 && orientation == 1 && (!jpeg || thumbnailKept)
                     ? source.value(QStringLiteral("thumbnail")) : QString());
    }
}

// A frame far taller than the GIF's shape costs about one canvas: only the rows that land on
// it are scaled (scaling it whole would take an 8192 x 270336 image).
void SaversTest::tallFrameOnWideGif()
{
    // A canvas beyond the pixel limit is refused before anything is allocated or created.
    {
        IQGifSavingHelper huge;
        // 65535 x 8192 is within the side limits, so this refusal comes from the pixel limit alone
        // and must leave no file.
        QVERIFY(!huge.open(65535, 8192, path(QStringLiteral("huge.gif")), 10));
        QVERIFY(!huge.writeFrame(QImage(16, 16, QImage::Format_RGB32), 10));
        QVERIFY(!huge.close());
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("huge.gif"))));
    }

    // The frame is scaled by 8192/256 = 32 to 8192 x 270336 and centred at offset (256 - 270336)/2
    // = -135040. Canvas rows 0..255 therefore show scaled rows 135040..135295, which are source
    // rows 4220 to 4228, inside the green band 4000..4447.
    QImage tall = bands(QSize(256, 8448), {{0, Qt::red}, {4000, Qt::green}, {4448, Qt::blue}});
    const QString file = path(QStringLiteral("tall.gif"));
    IQGifSavingHelper gif;
    QVERIFY(gif.open(8192, 256, file, 10));
    // The first frame fills the canvas, so the second frame is checked as the second image the
    // reader returns.
    QVERIFY(gif.writeFrame(bands(QSize(8192, 256), {{0, Qt::white}}), 10));
    QVERIFY(gif.writeFrame(tall, 10));
    QVERIFY(gif.close());

    QImageReader reader(file);
    QCOMPARE(reader.imageCount(), 2);
    reader.read();
    const QImage second = reader.read();
    QCOMPARE(second.size(), QSize(8192, 256));
    // The middle of the tall frame (rows 4216..4232 of the source) is green throughout.
    for (int y : {0, 128, 255})
        for (int x : {0, 4096, 8191})
            QVERIFY2(close(second.pixel(x, y), qRgb(0, 255, 0)),
                     qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(second.pixel(x, y), 0, 16)));
}

void SaversTest::cutFrameMatchesWholeScaling_data()
{
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<int>("tolerance"); // 0: the same pixels as scaling the whole frame
    // Up to two canvases tall the frame is scaled whole, as before.
    QTest::newRow("taller, 400 rows onto 300") << QSize(400, 300) << QSize(800, 800) << 0;
    QTest::newRow("lower") << QSize(400, 300) << QSize(400, 100) << 0;
    QTest::newRow("narrow and lower") << QSize(120, 90) << QSize(37, 11) << 0;
    QTest::newRow("two canvases") << QSize(100, 50) << QSize(50, 50) << 0;
    // Taller still, only the rows on the canvas are scaled: the same picture, within the
    // rounding of the filter at the cut.
    QTest::newRow("upscaled, many canvases") << QSize(640, 32) << QSize(64, 900) << 3;
    QTest::newRow("downscaled, many canvases") << QSize(160, 40) << QSize(800, 4001) << 3;
    QTest::newRow("odd sizes") << QSize(333, 17) << QSize(101, 999) << 3;
}

void SaversTest::cutFrameMatchesWholeScaling()
{
    QFETCH(QSize, canvas);
    QFETCH(QSize, frame);
    QFETCH(int, tolerance);
    // A smooth picture, so the filter's weights show as small differences only.
    QImage source(frame, QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            source.setPixel(x, y, qRgb((x * 255) / frame.width(), (y * 255) / frame.height(),
                                       ((x + y) * 127) / (frame.width() + frame.height())));

    IQGifSavingHelper gif;
    // fitFrame is called without open; only width and height are set, and it reads only those.
    gif.width = canvas.width();
    gif.height = canvas.height();
    const QImage cut = gif.fitFrame(source);
    // The reference scales the whole frame to the canvas width and then letterboxes it, which is
    // the result the cut path must match.
    const QImage whole = gif.letterbox(canvas.width(), canvas.height(),
                                       source.scaledToWidth(canvas.width(), Qt::SmoothTransformation));
    QCOMPARE(cut.size(), whole.size());
    QCOMPARE(cut.format(), whole.format());
    int worst = 0;
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x) {
            const QRgb a = cut.pixel(x, y), b = whole.pixel(x, y);
            // Tracks the largest difference in any channel over all pixels, so one badly placed
            // row fails the test.
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    QVERIFY2(worst <= tolerance, qPrintable(QString::number(worst)));
}

// A frame one pixel wide on a GIF 65535 pixels wide is blown up 65535 times: even the few
// source rows around the canvas would scale to some 260000 rows of 65535 pixels (68 GB). The
// frame still fills the canvas with what lies at its middle.
void SaversTest::thinFrameOnWideGif()
{
    // Rows 0..20 red, 21..63 blue: the middle of the scaled frame is blue.
    const QImage thin = bands(QSize(1, 64), {{0, Qt::red}, {21, Qt::blue}});
    IQGifSavingHelper gif;
    // The 1x64 frame scales to 65535 x 4194240 and is centred at offset (16 - 4194240)/2 =
    // -2097112. Canvas rows 0..15 fall on scaled rows near 2097120, which is source row 32, inside
    // the blue band 21..63.
    gif.width = 65535;
    gif.height = 16;
    const QImage fitted = gif.fitFrame(thin);
    QCOMPARE(fitted.size(), QSize(65535, 16));
    for (int y : {0, 8, 15})
        for (int x : {0, 30000, 65534})
            QVERIFY2(close(fitted.pixel(x, y), qRgb(0, 0, 255)),
                     qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(fitted.pixel(x, y), 0, 16)));
}

LUMORA_TEST(SaversTest)
#include "tst_savers.moc"
