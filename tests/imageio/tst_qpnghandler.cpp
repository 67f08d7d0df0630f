/*
 * Checks the program's PNG reader against Qt's built-in one and bounds the memory it holds on
 * damaged or hostile files. Files are either built through PngTestFiles from a Picture description
 * or assembled here chunk by chunk (signature, IHDR, chosen chunks, zlib-compressed IDAT, IEND),
 * then read through a QImageReader over a QBuffer. The program's reader is reached either by the
 * format key QHeifPlugin::pngKey() or by letting QHeifPlugin::claim() pick the handler for a
 * reader. QPngHandler::peakHeld() is a shared high-water mark, so each test's init() resets it
 * before it is checked. PngRoadsTest writes one hostile and one normal file once, then runs the
 * viewer's read thread and the thumbnail task on each.
 */
#include "support/testregistry.h"

#include "support/pngtestfiles.h"

#include "common/imagemetadata.h"
#include "imageio/iqiconreadthread.h"
#include "imageio/iqimagefile.h"
#include "imageio/iqimagereadthread.h"
#include "imageio/qheifplugin.h"
#include "imageio/qpnghandler.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QTemporaryDir>
#include <QThreadPool>

#include <png.h>
#include <zlib.h>

// Lets Picture be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(PngTestFiles::Picture)

namespace {

using PngTestFiles::Picture;
using PngTestFiles::Text;

// Auto-detection is off so the handler named by format reads the bytes even where another handler
// would claim them; an invalid scaledSize, the default, leaves the full size.
QImage readWith(const QByteArray &bytes, const QByteArray &format, const QSize &scaledSize = QSize())
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    if (scaledSize.isValid())
        reader.setScaledSize(scaledSize);
    return reader.read();
}

// Qt's own PNG reader, built into QtGui.
QImage qtRead(const QByteArray &bytes, const QSize &scaledSize = QSize())
{
    // Named by "png", Qt's built-in handler is the reference every comparison is made against.
    return readWith(bytes, "png", scaledSize);
}

QImage ownRead(const QByteArray &bytes, const QSize &scaledSize = QSize())
{
    // The key from QHeifPlugin::pngKey() selects the program's PNG handler rather than Qt's "png".
    return readWith(bytes, QHeifPlugin::pngKey(), scaledSize);
}

// For palette types the palette is filled to as many entries as the depth can index, e.g. depth 4
// gives 1 << 4 = 16; rows narrow it afterwards with with().
Picture picture(int colorType, int bitDepth)
{
    Picture s;
    s.colorType = colorType;
    s.bitDepth = bitDepth;
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        s.paletteSize = 1 << bitDepth;
    return s;
}

// Applies the change to a copy and returns it, so each data row is built in one expression.
template<typename Change>
Picture with(Picture s, Change change)
{
    change(s);
    return s;
}

QByteArray zlibCompressed(const QByteArray &data)
{
    // compressBound gives the worst-case output size; compress2 at level 9 then sets size to the
    // bytes written, and the array is trimmed to that.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(int(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size,
              reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()), 9);
    out.resize(int(size));
    return out;
}

// Big-endian, as PNG lengths and IHDR fields are stored: the shifts run 24, 16, 8, 0, so
// 0x01020304 gives the bytes 01 02 03 04.
QByteArray be32(quint32 value)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char(value >> (24 - 8 * i));
    return out;
}

QByteArray ihdr(quint32 width, quint32 height, int depth, int colorType)
{
    // The 13-byte IHDR body ends with three zero bytes for compression, filter and interlace
    // method; nothing checks the dimensions, so rows can declare sizes beyond the reader's limits.
    return PngTestFiles::chunk("IHDR", be32(width) + be32(height) + char(depth) + char(colorType)
                                               + QByteArray(3, '\0'));
}

const QByteArray signature("\x89PNG\r\n\x1a\n", 8);

// A 2x2 RGB picture with the given chunks between its header and its pixels.
QByteArray smallPng(const QByteArray &chunks)
{
    // Each row is filter byte 0 then two 3-byte pixels: the first row is grey 0x40, the second
    // grey 0x80, which is why hostileFiles expects pixel (1, 1) to be 0x808080.
    const QByteArray rows = QByteArray("\0", 1) + QByteArray(6, '\x40') + QByteArray("\0", 1)
                            + QByteArray(6, '\x80');
    // Extra chunks go after IHDR and before IDAT, where text and colour chunks are placed ahead of
    // the pixels.
    return signature + ihdr(2, 2, 8, PNG_COLOR_TYPE_RGB) + chunks
           + PngTestFiles::chunk("IDAT", zlibCompressed(rows)) + PngTestFiles::chunk("IEND", {});
}

// Whether a PNG's chunks before its pixels hold a pHYs chunk in pixels per metre.
bool statesResolution(const QByteArray &png)
{
    // Starts past the 8-byte signature; each chunk is a 4-byte length, 4-byte type, its data and a
    // 4-byte CRC, hence the step of 12 + length.
    int at = 8;
    while (at + 8 <= png.size()) {
        const quint32 length = (quint32(uchar(png[at])) << 24) | (quint32(uchar(png[at + 1])) << 16)
                               | (quint32(uchar(png[at + 2])) << 8) | quint32(uchar(png[at + 3]));
        const QByteArray type = png.mid(at + 4, 4);
        // Only chunks before the pixels count, and a length larger than the whole file ends the
        // scan rather than running past the data.
        if (type == "IDAT" || length > quint32(png.size()))
            return false;
        // A pHYs body is 4 bytes X, 4 bytes Y, then the unit byte at at + 8 + 8; unit 1 is the
        // metre, 0 leaves the resolution unstated.
        if (type == "pHYs" && length == 9 && at + 16 < png.size())
            return png[at + 16] == 1;
        at += 12 + int(length);
    }
    return false;
}

QByteArray ztxt(const QByteArray &key, const QByteArray &text)
{
    // The two zero bytes are the keyword's terminator and compression method 0 (deflate) that
    // precede the zlib stream.
    return PngTestFiles::chunk("zTXt", key + QByteArray(2, '\0') + zlibCompressed(text));
}

} // namespace

// Compares the program's PNG handler with Qt's on generated and on-disk files, checks one
// hand-built 16-bit keyed-colour case, and bounds the memory held on hostile files.
class QPngHandlerTest : public QObject
{
    Q_OBJECT

    // Our reader gives what Qt's gives, and tells what Qt's tells before it reads.
    static void verifySameAsQt(const QByteArray &bytes, const QSize &scaledSize)
    {
        const QImage expected = qtRead(bytes, scaledSize);
        // A row Qt's reader cannot read gives no reference to compare with.
        QVERIFY(!expected.isNull());
        const QImage actual = ownRead(bytes, scaledSize);
        QVERIFY(!actual.isNull());
        // A peak above zero shows the program's handler did the reading, not some other handler.
        QVERIFY(QPngHandler::peakHeld() > 0);

        QCOMPARE(actual.format(), expected.format());
        QCOMPARE(actual.size(), expected.size());
        QCOMPARE(actual.colorTable(), expected.colorTable());
        // Format, size and colour table are compared first so a mismatch is reported more
        // precisely than by the pixel comparison.
        QVERIFY(actual == expected);
        QCOMPARE(actual.colorSpace(), expected.colorSpace());
        QCOMPARE(actual.colorSpace().isValid(), expected.colorSpace().isValid());
        QCOMPARE(actual.textKeys(), expected.textKeys());
        for (const QString &key : expected.textKeys())
            QCOMPARE(actual.text(key), expected.text(key));
        // The resolution Qt's reader gives where the file states one; where it states none,
        // and Qt's reader leaves its default (the screen's), ours gives 72 dpi.
        const bool stated = statesResolution(bytes);
        // Compared with Qt only where the file states a pHYs in metres, found by statesResolution.
        QCOMPARE(actual.dotsPerMeterX(), stated ? expected.dotsPerMeterX() : ImageMetadata::DefaultDotsPerMeter);
        QCOMPARE(actual.dotsPerMeterY(), stated ? expected.dotsPerMeterY() : ImageMetadata::DefaultDotsPerMeter);
        QCOMPARE(actual.offset(), expected.offset());

        // What a reader tells before it reads.
        QBuffer qtBuffer, ownBuffer;
        qtBuffer.setData(bytes);
        ownBuffer.setData(bytes);
        qtBuffer.open(QIODevice::ReadOnly);
        ownBuffer.open(QIODevice::ReadOnly);
        QImageReader qtReader(&qtBuffer, "png");
        // No format is given here: claim() must attach the program's handler and report that it
        // did.
        QImageReader ownReader(&ownBuffer);
        QVERIFY(QHeifPlugin::claim(&ownReader));
        QVERIFY(ownReader.canRead());
        // Size, format and text keys are asked before read(), so they come from the header and the
        // chunks ahead of the pixels.
        QCOMPARE(ownReader.size(), qtReader.size());
        QCOMPARE(ownReader.imageFormat(), qtReader.imageFormat());
        QCOMPARE(ownReader.textKeys(), qtReader.textKeys());
    }

private slots:
    void init()
    {
        // Resets the high-water mark so the checks on peakHeld() in each row see only that row's
        // reads.
        QPngHandler::resetPeakHeld();
    }

    // Our reader gives what Qt's gives: format, colour table, pixels, colour space, texts,
    // resolution and offset, also when a reduced size is asked for.
    void sameAsQt_data()
    {
        QTest::addColumn<Picture>("file");
        QTest::addColumn<QSize>("scaledSize");
        // An invalid QSize: no scaled size is set and the full picture is read.
        const QSize whole;
        const int palette = PNG_COLOR_TYPE_PALETTE;
        const int gray = PNG_COLOR_TYPE_GRAY;
        const int grayAlpha = PNG_COLOR_TYPE_GRAY_ALPHA;
        const int rgb = PNG_COLOR_TYPE_RGB;
        const int rgba = PNG_COLOR_TYPE_RGB_ALPHA;

        // 200 entries, fewer than the 256 that depth 8 can index.
        QTest::newRow("palette 8") << with(picture(palette, 8), [](Picture &s) { s.paletteSize = 200; }) << whole;
        QTest::newRow("palette 4") << picture(palette, 4) << whole;
        QTest::newRow("palette 2, 3 entries") << with(picture(palette, 2), [](Picture &s) { s.paletteSize = 3; }) << whole;
        QTest::newRow("palette 1") << picture(palette, 1) << whole;
        QTest::newRow("palette 1, 1 entry") << with(picture(palette, 1), [](Picture &s) { s.paletteSize = 1; }) << whole;
        QTest::newRow("palette + tRNS") << with(picture(palette, 8), [](Picture &s) { s.paletteSize = 40; s.transparent = 25; }) << whole;
        QTest::newRow("palette 1 + tRNS") << with(picture(palette, 1), [](Picture &s) { s.transparent = 1; }) << whole;
        // Every depth PNG allows for grey.
        for (int depth : {1, 2, 4, 8, 16})
            QTest::addRow("gray %d", depth) << picture(gray, depth) << whole;
        QTest::newRow("gray 1 + tRNS black") << with(picture(gray, 1), [](Picture &s) { s.transparent = 0; }) << whole;
        QTest::newRow("gray 1 + tRNS white") << with(picture(gray, 1), [](Picture &s) { s.transparent = 1; }) << whole;
        QTest::newRow("gray 4 + tRNS") << with(picture(gray, 4), [](Picture &s) { s.transparent = 9; }) << whole;
        QTest::newRow("gray 8 + tRNS") << with(picture(gray, 8), [](Picture &s) { s.transparent = 77; }) << whole;
        QTest::newRow("gray 16 + tRNS") << with(picture(gray, 16), [](Picture &s) { s.transparent = 4000; }) << whole;
        QTest::newRow("gray+alpha 8") << picture(grayAlpha, 8) << whole;
        QTest::newRow("gray+alpha 16") << picture(grayAlpha, 16) << whole;
        QTest::newRow("rgb 8") << picture(rgb, 8) << whole;
        QTest::newRow("rgb 8 + tRNS") << with(picture(rgb, 8), [](Picture &s) { s.transparent = 200; }) << whole;
        QTest::newRow("rgb 16") << picture(rgb, 16) << whole;
        QTest::newRow("rgba 8") << picture(rgba, 8) << whole;
        QTest::newRow("rgba 16") << picture(rgba, 16) << whole;
        // 13 x 11 is not a multiple of Adam7's 8 x 8 blocks, so the interlace passes end on
        // partial blocks.
        for (const Picture &s : {picture(rgb, 8), picture(rgba, 8), picture(palette, 4), picture(gray, 2),
                              picture(gray, 16), picture(rgba, 16)})
            QTest::addRow("interlaced, type %d depth %d", s.colorType, s.bitDepth)
                    << with(s, [](Picture &i) { i.interlaced = true; i.width = 13; i.height = 11; })
                    << whole;

        QTest::newRow("iCCP") << with(picture(rgb, 8), [](Picture &s) {
            s.iccProfile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
        }) << whole;
        QTest::newRow("iCCP + sRGB chunk") << with(picture(rgb, 8), [](Picture &s) {
            s.iccProfile = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
            // An iCCP chunk and an sRGB chunk in the same file.
            s.srgbIntent = 0;
        }) << whole;
        QTest::newRow("sRGB") << with(picture(rgba, 8), [](Picture &s) { s.srgbIntent = 1; }) << whole;
        QTest::newRow("sRGB + gAMA") << with(picture(rgb, 8), [](Picture &s) { s.srgbIntent = 0; s.gamma = 0.45455; }) << whole;
        QTest::newRow("gAMA") << with(picture(rgb, 8), [](Picture &s) { s.gamma = 0.5; }) << whole;
        QTest::newRow("gAMA + cHRM") << with(picture(rgb, 16), [](Picture &s) { s.gamma = 0.45455; s.chromaticities = true; }) << whole;
        QTest::newRow("cHRM alone") << with(picture(rgb, 8), [](Picture &s) { s.chromaticities = true; }) << whole;
        QTest::newRow("texts") << with(picture(rgb, 8), [](Picture &s) {
            s.texts = {{Text::Plain, "Title", "A plain title", false},
                       {Text::Compressed, "Comment",
                        QString(300, QLatin1Char('z')) + "\n  spaced   out ", false},
                       {Text::International, "Description", QString::fromUtf8("Grüße, 東京 ✓"), false},
                       {Text::Plain, "Author", "After the image", true},
                       {Text::International, "Software", QString::fromUtf8("späť"), true}};
        }) << whole;
        QTest::newRow("pHYs + oFFs") << with(picture(palette, 8), [](Picture &s) {
            s.dotsPerMeterX = 3780;
            s.dotsPerMeterY = 2835;
            s.offsetX = 12;
            s.offsetY = 40;
        }) << whole;

        // Thumbnails ask for a reduced size: 4-byte pictures are reduced as they are read,
        // the others scaled after.
        const auto large = [](Picture s) {
            s.width = 61;
            s.height = 47;
            s.dotsPerMeterX = 3780;
            s.dotsPerMeterY = 3000;
            s.offsetX = 30;
            s.offsetY = 7;
            return s;
        };
        QTest::newRow("reduced rgb") << large(picture(rgb, 8)) << QSize(16, 12);
        QTest::newRow("reduced rgba, odd ratio") << large(picture(rgba, 8)) << QSize(23, 40);
        // Reduced to a single row at the full width.
        QTest::newRow("reduced gray+alpha, one row") << large(picture(grayAlpha, 8)) << QSize(61, 1);
        QTest::newRow("reduced rgb, one column") << large(picture(rgb, 8)) << QSize(1, 47);
        QTest::newRow("reduced to a pixel") << large(picture(rgb, 8)) << QSize(1, 1);
        QTest::newRow("reduced interlaced rgb") << with(large(picture(rgb, 8)), [](Picture &s) { s.interlaced = true; }) << QSize(16, 12);
        QTest::newRow("reduced palette") << large(picture(palette, 8)) << QSize(16, 12);
        QTest::newRow("reduced gray 16") << large(picture(gray, 16)) << QSize(16, 12);
        QTest::newRow("enlarged rgb") << picture(rgb, 8) << QSize(20, 9);
        // Widened and lowered at once.
        QTest::newRow("wider, lower rgb") << large(picture(rgb, 8)) << QSize(80, 12);
    }

    void sameAsQt()
    {
        QFETCH(Picture, file);
        QFETCH(QSize, scaledSize);
        // An empty result means PngTestFiles could not build the described file.
        const QByteArray bytes = PngTestFiles::make(file);
        QVERIFY(!bytes.isEmpty());
        verifySameAsQt(bytes, scaledSize);
    }

    // The same on the program's own icons and on a PNG from elsewhere, where present.
    void sameAsQtOnFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("scaledSize");
        QStringList paths;
        // The program's own icons under the resources directory next to the test data.
        QDirIterator icons(QStringLiteral(LUMORA_TEST_DATA "/../../resources"), {"*.png"},
                           QDir::Files, QDirIterator::Subdirectories);
        while (icons.hasNext())
            paths << icons.next();
        // Sorted so the data rows come in the same order on every run.
        paths.sort();
        if (!LumoraTest::realFixture("rgb.png").isEmpty())
            paths << LumoraTest::realFixture("rgb.png");
        if (paths.isEmpty())
            QSKIP("no PNG files found");
        for (const QString &path : qAsConst(paths)) {
            const QString name = QFileInfo(path).fileName();
            // Qt's reader supplies the size the reduced row is derived from: a third of the width
            // and half the height, at least 1, e.g. 64 x 64 gives 21 x 32.
            const QSize size = QImageReader(path, "png").size();
            QTest::addRow("%s", qPrintable(name)) << path << QSize();
            QTest::addRow("%s reduced", qPrintable(name))
                    << path << QSize(qMax(1, size.width() / 3), qMax(1, size.height() / 2));
        }
    }

    void sameAsQtOnFiles()
    {
        QFETCH(QString, path);
        QFETCH(QSize, scaledSize);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        verifySameAsQt(file.readAll(), scaledSize);
    }

    // Qt's reader writes 16-bit RGB with a transparent colour into RGBA64 as if it were 6 bytes
    // a pixel (the rows come out shifted, the end of each row unwritten): here the keyed colour
    // becomes transparent and the others stay as they are.
    void keyedDeepColour()
    {
        // Filter byte 0, then four pixels of three big-endian 16-bit samples i*1000, i*2000,
        // i*3000; pixel 1 therefore equals the key.
        QByteArray row("\0", 1);
        for (quint16 i = 0; i < 4; ++i)
            for (quint16 sample : {quint16(1000 * i), quint16(2000 * i), quint16(3000 * i)})
                row += char(sample >> 8), row += char(sample & 0xff);
        // A tRNS chunk for RGB holds one 16-bit value per channel.
        const QByteArray key = QByteArray::fromHex("03e807d00bb8"); // 1000, 2000, 3000
        const QByteArray bytes = signature + ihdr(4, 1, 16, PNG_COLOR_TYPE_RGB)
                                 + PngTestFiles::chunk("tRNS", key)
                                 + PngTestFiles::chunk("IDAT", zlibCompressed(row))
                                 + PngTestFiles::chunk("IEND", {});
        const QImage image = ownRead(bytes);
        QCOMPARE(image.format(), QImage::Format_RGBA64);
        for (int x = 0; x < 4; ++x) {
            const QRgba64 pixel = image.pixelColor(x, 0).rgba64();
            QCOMPARE(int(pixel.red()), 1000 * x);
            QCOMPARE(int(pixel.green()), 2000 * x);
            QCOMPARE(int(pixel.blue()), 3000 * x);
            // Only pixel 1 matches the key; pixel 0 is black, not the keyed colour, and stays
            // opaque.
            QCOMPARE(int(pixel.alpha()), x == 1 ? 0 : 65535);
        }
    }

    // Files that declare more than they hold, or more than is reasonable, are read without the
    // offending part or fail like damaged files; libpng never holds more than a little memory
    // for them (Qt's reader allocates and clears 2 GiB for the first rows).
    void hostileFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<qint64>("mostHeld");
        QTest::addColumn<bool>("askQt"); // Qt's reader reads the file without harm
        // 1 MiB, the bound most rows must keep to.
        const qint64 little = qint64(1) << 20;
        // A keyword, its zero terminator and a short value; the explicit length keeps the embedded
        // zero byte.
        const QByteArray tail("key\0value", 9);
        // For each chunk type, one row declares a length just under 2^31 and one a length one past
        // QPngHandler::MaxChunk; neither file can be read and Qt's reader is not asked.
        for (const char *type : {"tEXt", "zTXt", "iTXt", "sPLT", "eXIf", "iCCP", "pCAL", "sCAL", "prVt"}) {
            QTest::addRow("%s of 2 GiB", type)
                    << PngTestFiles::withChunkHeader(type, 0x7ffffff0u, tail) << false << little << false;
            QTest::addRow("%s beyond the largest chunk", type)
                    << PngTestFiles::withChunkHeader(type, quint32(QPngHandler::MaxChunk + 1), tail)
                    << false << little << false;
        }
        // 0xfffffff0 is above the 2^31 - 1 that PNG allows for a chunk length.
        QTest::newRow("length beyond 2^31")
                << PngTestFiles::withChunkHeader("tEXt", 0xfffffff0u, tail) << false << little << false;
        QTest::newRow("IDAT of 2 GiB")
                << PngTestFiles::withChunkHeader("IDAT", 0x7ffffff0u, tail) << false << little << false;

        // Text that inflates beyond the largest chunk is left out; 12 texts of 12 MiB each are
        // kept only as far as the file's allowance goes.
        const QByteArray bomb = ztxt("Comment", QByteArray(int(QPngHandler::MaxChunk) + (1 << 20), 'a'));
        // Readable, and held within 1 MiB: the picture is read while the text that inflates too
        // far is left out.
        QTest::newRow("zTXt inflating to 17 MiB") << smallPng(bomb) << true << little << true;
        QByteArray many;
        // Each chunk inflates to 12 << 20 bytes; the bound for this row is QPngHandler::MaxHeld
        // itself, so the texts kept altogether stay within it.
        const QByteArray twelve = ztxt("Comment", QByteArray(12 << 20, 'b'));
        for (int i = 0; i < 12; ++i)
            many += twelve;
        QTest::newRow("12 zTXt of 12 MiB") << smallPng(many) << true << QPngHandler::MaxHeld << true;

        const QByteArray good = smallPng({});
        // IEND is the last 12 bytes, so removing 20 also takes IDAT's CRC and its last 4 data
        // bytes.
        QTest::newRow("cut in IDAT") << good.left(good.size() - 20) << false << little << true;
        // 20 bytes: the signature, IHDR's length and type, and the first 4 bytes of its width.
        QTest::newRow("cut in the header") << good.left(20) << false << little << true;
        // Losing only IEND's CRC still reads, as it does with Qt's reader.
        QTest::newRow("without IEND's CRC") << good.left(good.size() - 4) << true << little << true;
        QByteArray badIdat = good;
        // size - 13 is the last byte of IDAT's CRC, just before the 12-byte IEND; one flipped bit
        // makes that CRC wrong.
        badIdat[badIdat.size() - 13] = char(badIdat.at(badIdat.size() - 13) ^ 1);
        QTest::newRow("IDAT CRC wrong") << badIdat << false << little << true;
        QByteArray badText = smallPng(PngTestFiles::chunk("tEXt", tail));
        // The signature and IHDR chunk end at 8 + 25 = 33; past tEXt's 8-byte header and 9-byte
        // body lies its CRC, whose first byte is flipped, yet the picture is still read.
        badText[33 + 8 + tail.size()] = char(badText.at(33 + 8 + tail.size()) ^ 1);
        QTest::newRow("tEXt CRC wrong") << badText << true << little << true;

        // 100000 x 100000 is 10^10 pixels; the file ends after its header.
        QTest::newRow("IHDR beyond the pixel limit")
                << signature + ihdr(100000, 100000, 8, PNG_COLOR_TYPE_RGB) << false << little << false;
        // One pixel wider than the widest the handler accepts.
        QTest::newRow("IHDR wider than read")
                << signature + ihdr(QPngHandler::MaxWidth + 1, 1, 8, PNG_COLOR_TYPE_RGB) << false << little << false;
        // 2^31 - 1 is the largest dimension PNG allows.
        QTest::newRow("IHDR of 2^31 - 1")
                << signature + ihdr(0x7fffffffu, 0x7fffffffu, 16, PNG_COLOR_TYPE_RGB_ALPHA) << false << little << false;
    }

    // The widest picture read still fits libpng's row buffers within the bounds, also at
    // 16-bit RGBA.
    void widestPicture()
    {
        // Filter byte plus MaxWidth pixels of four 16-bit samples, 8 bytes each.
        const QByteArray row(1 + int(QPngHandler::MaxWidth) * 8, '\0');
        const QByteArray bytes = signature + ihdr(QPngHandler::MaxWidth, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA)
                                 + PngTestFiles::chunk("IDAT", zlibCompressed(row))
                                 + PngTestFiles::chunk("IEND", {});
        const QImage image = ownRead(bytes);
        QCOMPARE(image.size(), QSize(int(QPngHandler::MaxWidth), 1));
        QCOMPARE(image.format(), QImage::Format_RGBA64);
        // The row buffers for that width at 16-bit RGBA must stay under the handler's allowance.
        QVERIFY(QPngHandler::peakHeld() <= QPngHandler::MaxHeld);
    }

    void hostileFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        QFETCH(qint64, mostHeld);
        QFETCH(bool, askQt);
        const QImage image = ownRead(bytes);
        QCOMPARE(!image.isNull(), readable);
        // Only rows Qt's reader can read without harm check that both readers fail or succeed
        // alike.
        if (askQt)
            QCOMPARE(qtRead(bytes).isNull(), image.isNull());
        // A peak above zero shows the program's handler was the one that read.
        QVERIFY(QPngHandler::peakHeld() > 0);
        QVERIFY2(QPngHandler::peakHeld() <= mostHeld, QByteArray::number(QPngHandler::peakHeld()).constData());
        if (readable)
            QCOMPARE(image.pixel(1, 1), qRgb(0x80, 0x80, 0x80));

        // The size and format are asked before anything is read: the header alone.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QVERIFY(QHeifPlugin::claim(&reader));
        // The answers are not checked here; what matters is that asking them stays within
        // mostHeld.
        reader.size();
        reader.imageFormat();
        QVERIFY(QPngHandler::peakHeld() <= mostHeld);
    }
};

// Registers the test class with the test runner.
LUMORA_TEST(QPngHandlerTest)

// The program's roads that read a picture in its own process read PNG files through its PNG
// reader: a file that declares a 2 GiB text chunk fails there without a large allocation.
class PngRoadsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Written by initTestCase into the temporary directory and read by both road tests.
    QString hostile;
    QString normal;

    // A peak above zero shows the file went through the program's PNG reader; the upper bound
    // comes from PngTestFiles for the huge-text file.
    static void verifyReadWithinBounds()
    {
        QVERIFY2(QPngHandler::peakHeld() > 0, "not read by the program's PNG reader");
        QVERIFY2(QPngHandler::peakHeld() <= PngTestFiles::HugeTextMostHeld,
                 QByteArray::number(QPngHandler::peakHeld()).constData());
    }

    static void viewerStill(const QString &path, QImage *still)
    {
        IQImageFile record(path);
        // The thread is created on the heap because deleteLater destroys it once it finishes.
        auto *worker = new IQImageReadThread(&record, 0, false);
        // A non-null starting value, so a null image afterwards can only come from the signal.
        QImage image(1, 1, QImage::Format_RGB32);
        int stills = 0;
        // A local receiver, so the connection ends when this function returns.
        QObject receiver;
        connect(worker, &IQImageReadThread::readStaticFinished, &receiver,
                [&](IQImageFile *, QImage i, QImage, bool) {
                    ++stills;
                    image = i;
                });
        connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        // The guard goes null once the thread is deleted; QTRY_VERIFY_WITH_TIMEOUT spins the event
        // loop, so queued signals and the deferred deletion are processed while waiting.
        QPointer<QObject> guard(worker);
        worker->start();
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), LumoraTest::Patience);
        // Exactly one still must be reported per read.
        QCOMPARE(stills, 1);
        *still = image;
    }

    static void thumbnail(const QString &path, QIcon *tile, QSize *originalSize)
    {
        IQIconReadThread task(path, 3);
        // The task lives on the stack, so the pool must not delete it after running it.
        task.setAutoDelete(false);
        QIcon icon;
        int emitted = 0;
        QObject receiver;
        connect(&task, &IQIconReadThread::readFinished, &receiver, [&](QIcon i, int, QSize size) {
            ++emitted;
            icon = i;
            *originalSize = size;
        });
        QThreadPool pool;
        pool.start(&task);
        // Waiting for the pool alone is not enough; the QTRY below spins the event loop so a
        // queued readFinished is delivered.
        pool.waitForDone(LumoraTest::Patience);
        QTRY_COMPARE_WITH_TIMEOUT(emitted, 1, LumoraTest::Patience);
        *tile = icon;
    }

private slots:
    void initTestCase()
    {
        // The files live in a temporary directory that is removed with the test object.
        QVERIFY(dir.isValid());
        hostile = dir.filePath("hostile.png");
        normal = dir.filePath("normal.png");
        QFile file(hostile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written from PngTestFiles::hugeText(), the file that declares a 2 GiB text chunk.
        file.write(PngTestFiles::hugeText());
        file.close();
        // A 40 x 30 RGBA picture read correctly by both roads.
        Picture picture;
        picture.width = 40;
        picture.height = 30;
        picture.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        QFile normalFile(normal);
        QVERIFY(normalFile.open(QIODevice::WriteOnly));
        normalFile.write(PngTestFiles::make(picture));
    }

    void init()
    {
        // Resets the high-water mark so each road's check sees only its own read.
        QPngHandler::resetPeakHeld();
    }

    void viewer()
    {
        QImage image;
        viewerStill(hostile, &image);
        // A failed check inside a helper only returns from the helper, so the caller stops here
        // before going on.
        QVERIFY(!QTest::currentTestFailed());
        // The hostile file must give no picture in the viewer.
        QVERIFY(image.isNull());
        verifyReadWithinBounds();

        QImage expected(normal, "png");
        // The viewer delivers ARGB32, so Qt's reading is converted to match before the comparison.
        expected = expected.convertToFormat(QImage::Format_ARGB32);
        viewerStill(normal, &image);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QVERIFY(image == expected);
    }

    void thumbnails()
    {
        QSize originalSize;
        QIcon icon;
        thumbnail(hostile, &icon, &originalSize);
        // As in viewer(), a failure inside the helper stops the test here.
        QVERIFY(!QTest::currentTestFailed());
        // The centre of a 240 x 240 pixmap of the hostile file's icon is fully transparent: no
        // picture was drawn.
        QVERIFY(icon.pixmap(240, 240).toImage().pixelColor(120, 120).alpha() == 0);
        verifyReadWithinBounds();

        // Reset between the two reads so the peak checked below belongs to the normal file alone.
        QPngHandler::resetPeakHeld();
        thumbnail(normal, &icon, &originalSize);
        QVERIFY(!QTest::currentTestFailed());
        // The thumbnail task reports the file's own size alongside the icon.
        QCOMPARE(originalSize, QSize(40, 30));
        QVERIFY(QPngHandler::peakHeld() > 0);
    }
};

// Registers the road tests with the test runner.
LUMORA_TEST(PngRoadsTest)

#include "tst_qpnghandler.moc"
