/*
 * Tests the GIF encoder by writing frames through gifOpenStream, gifAddFrame and gifCloseStream,
 * then taking the file apart byte by byte with GifReader, whose parsed blocks, colour tables, LZW
 * codes and pixel indexes the tests check against the GIF format. GifReader::composite rebuilds
 * what a viewer shows, and the results are compared with the sources, with Qt's own GIF reader
 * and, when installed, ImageMagick. A stream must be opened before frames are added and closed
 * once. Every frame must have the size given at open. The palette functions gifBuildPalette,
 * gifFindClosestColor and gifClosestColour are also checked directly against a brute-force search.
 * init gives each test function and each data row a fresh temporary folder.
 */
#include "support/testregistry.h"

#include "convert/gifencoder.h"
#include "gifreader.h"
#include "testtools.h"

#include <QImageReader>
#include <QSet>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The encoder takes a bare pointer plus a width and height, with no stride. Four bytes per pixel
// keeps every QImage row already 32-bit aligned, so constBits() is a packed R, G, B, A buffer with
// no padding between rows.
QImage toRgba(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGBA8888);
}

// Writes frames through the encoder, each with the mark colours given; false when any step
// fails.
bool writeGif(const QString &path, const QVector<QImage> &frames, int openDelay, int frameDelay,
              const QVector<QRgb> &marks = {})
{
    // The stream size is taken from the first frame. A later frame of another size is refused, as
    // streamMisuse shows.
    GifEncoderState state;
    const QImage first = toRgba(frames.first());
    if (!gifOpenStream(&state, QFile::encodeName(path).constData(), first.width(), first.height(),
                       openDelay))
        return false;
    // Mark colours go to the encoder as packed R, G, B triplets with alpha dropped, and
    // marks.size() gives the count.
    QByteArray markBytes;
    for (QRgb mark : marks)
        markBytes.append(char(qRed(mark))).append(char(qGreen(mark))).append(char(qBlue(mark)));
    // The call sits before "&& ok" so every frame still reaches the encoder after an earlier one
    // failed, and any failure is kept.
    bool ok = true;
    for (const QImage &frame : frames) {
        const QImage pixels = toRgba(frame);
        ok = gifAddFrame(&state, pixels.constBits(), pixels.width(), pixels.height(), frameDelay,
                         8, false, reinterpret_cast<const uint8_t *>(markBytes.constData()),
                         marks.size())
             && ok;
    }
    // Close runs even after a failed frame, so the file is always finished or dropped, and its
    // result joins the frames'.
    return gifCloseStream(&state) && ok;
}

// An empty array when the file can't be opened.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Paints a small logo of two saturated colours at (x, y): 8 x 8 pixels of each side by side.
void paintLogo(QImage *image, int x, int y, QRgb left, QRgb right)
{
    // Writes 16 x 8 pixels with no bounds check; callers keep the logo inside the image.
    for (int dy = 0; dy < 8; ++dy)
        for (int dx = 0; dx < 16; ++dx)
            image->setPixel(x + dx, y + dy, dx < 8 ? left : right);
}

// Pixels drawn at random from a few fixed colours: the encoder can reproduce them exactly.
QImage fewColourNoise(int width, int height, int colours, quint32 seed)
{
    // A fixed seed makes each run draw the same table and pixels, so expected counts and bytes
    // hold between runs. The table may repeat a colour by chance, so at most "colours" distinct
    // values appear.
    QRandomGenerator random(seed);
    QVector<QRgb> table;
    for (int i = 0; i < colours; ++i)
        table.append(qRgb(int(random.bounded(256)), int(random.bounded(256)),
                          int(random.bounded(256))));
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, table[int(random.bounded(colours))]);
    return image;
}

// A smooth picture of far more than 256 colours with a box that moves with t.
QImage movingPicture(int width, int height, int t)
{
    // Red ramps across x and green down y, so width and height must both exceed 1 or the division
    // fails. Blue is a repeating pattern, which gives far more than 256 colours.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1),
                                      (x * 7 + y * 3) % 256));
    // Box side is a quarter of the shorter side. For 64 x 48 and t = 0 that is 12, covering x
    // 0..11 and y 16..27. Each step of t moves it 6 pixels right and adds 8 to its green. Columns
    // past the right edge are clamped onto the last column.
    const int side = std::min(width, height) / 4;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(std::min(width - 1, x + t * side / 2), y + height / 3,
                           qRgb(250, 20 + 8 * t, 30));
    return image;
}

QImage solid(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Qt's reader returns composited frames one by one; a null image ends the list early. Converting
// to RGB32 lets them compare directly with GifReader's frames and the sources.
QVector<QImage> qtFrames(const QString &path)
{
    QVector<QImage> frames;
    QImageReader reader(path);
    for (int i = 0; i < reader.imageCount(); ++i) {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        frames.append(image.convertToFormat(QImage::Format_RGB32));
    }
    return frames;
}

} // namespace

class GifEncoderTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so files never carry over between rows.
    void init();
    void smallHelpers();

    void layout_data();
    void layout();
    void frameDelay_data();
    void frameDelay();
    void singleColourFrame();
    void unchangedPixelsAreTransparent();
    void identicalFrameCarriesNothing();
    void matchesOtherDecoders();
    void lzwCodes_data();
    void lzwCodes();
    void sameFramesSameBytes();
    void closestColourIsNearest();
    void reservedEntries_data();
    void reservedEntries();
    void markColoursKeepTheirEntries_data();
    void markColoursKeepTheirEntries();
    void servedMarkColoursChangeNothing_data();
    void servedMarkColoursChangeNothing();
    void ditheredFrames();
    void streamMisuse();
    void failedWritesAreReported();

private:
    // Replaced in init; resetting the pointer destroys the previous QTemporaryDir, which removes
    // its folder by default.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Valid only after init has run.
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void GifEncoderTest::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void GifEncoderTest::layout_data()
{
    QTest::addColumn<int>("openDelay");
    QTest::addColumn<bool>("loops");
    // Only a zero opening delay leaves out the looping extension; any other value, even -1, adds
    // it.
    QTest::newRow("still, no delay") << 0 << false;
    QTest::newRow("animation delay") << 10 << true;
    QTest::newRow("any non-zero delay") << -1 << true;
}

void GifEncoderTest::layout()
{
    QFETCH(int, openDelay);
    QFETCH(bool, loops);

    const QString file = path(QStringLiteral("layout.gif"));
    // One 300 x 20 frame of at most seven colours with a frame delay of 7.
    QVERIFY(writeGif(file, {fewColourNoise(300, 20, 7, 1)}, openDelay, 7));
    const GifReader::File gif = GifReader::parseFile(file);
    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    const QByteArray &b = gif.bytes;

    // Screen descriptor and the two-entry black global table.
    QCOMPARE(b.left(13), QByteArray("GIF89a\x2C\x01\x14\x00\xF0\x00\x00", 13));
    // The global table has two entries of three bytes, all zero. The header before it gives width
    // 0x012C = 300 and height 0x14 = 20, little-endian. Packed byte 0xF0 sets the global-table
    // flag and 8-bit colour resolution, and its size field 0 means 2^(0+1) = 2 entries.
    QCOMPARE(b.mid(13, 6), QByteArray(6, '\0'));

    // Six-byte header plus seven-byte screen descriptor plus six-byte table puts the first block
    // at 19.
    int frameAt = 19;
    if (loops) {
        QCOMPARE(gif.loopOffset, 19);
        // The NETSCAPE2.0 application extension with loop count 0, meaning forever. It is 19 bytes
        // long, so the frame starts at 19 + 19 = 38.
        QCOMPARE(b.mid(19, 19),
                 QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19));
        frameAt = 38;
    } else {
        QCOMPARE(gif.loopOffset, -1);
    }

    QCOMPARE(gif.frames.size(), 1);
    const GifReader::Frame &frame = gif.frames[0];
    QCOMPARE(frame.gceOffset, frameAt);
    // Graphic control extension. Packed 0x05 means disposal method 1 (leave in place) with the
    // transparency flag set. The delay is 7 little-endian, and transparent index 0 follows.
    QCOMPARE(frame.gce, QByteArray("\x21\xF9\x04\x05\x07\x00\x00\x00", 8));
    // Image descriptor at 0,0 sized 300 x 20. Packed 0x87 sets the local-table flag with size
    // field 7, so 2^(7+1) = 256 entries, which is the 768 bytes checked next.
    QCOMPARE(frame.descriptor, QByteArray("\x2C\x00\x00\x00\x00\x2C\x01\x14\x00\x87", 10));
    QCOMPARE(frame.colourTable.size(), 768);
    // Entry 0 is the transparent index and stays black.
    QCOMPARE(frame.colourTable.left(3), QByteArray(3, '\0'));
    QCOMPARE(frame.minCodeSize, 8);
    QVERIFY(!frame.subBlockLengths.isEmpty());
    // Each sub-block costs its length byte plus its data.
    int dataBytes = 0;
    for (int length : frame.subBlockLengths) {
        QVERIFY(length >= 1 && length <= 255);
        dataBytes += 1 + length;
    }
    // All sub-blocks but the last are full.
    for (int i = 0; i + 1 < frame.subBlockLengths.size(); ++i)
        QCOMPARE(frame.subBlockLengths[i], 255);

    // Nothing between the blocks: frame, terminator, trailer.
    QCOMPARE(b.size(), frameAt + 8 + 10 + 768 + 1 + dataBytes + 1 + 1);
    // The file ends with 8 + 10 + 768 bytes of blocks, the code-size byte, the data, a zero block
    // terminator and the trailer. So the byte before the last is that terminator.
    QCOMPARE(b.at(b.size() - 2), '\0');
    QVERIFY(gif.trailerLast);

    // What other readers make of it.
    QImageReader reader(file);
    QCOMPARE(reader.imageCount(), 1);
    QCOMPARE(reader.read().size(), QSize(300, 20));
    // Qt reports -1 for an endless loop and 0 when the file has no looping extension.
    QCOMPARE(reader.loopCount(), loops ? -1 : 0);
    // An empty report means ImageMagick is missing; the skip comes after the Qt checks, so those
    // have already run.
    const QString report = TestTools::imageMagickReport(file);
    if (report.isEmpty())
        QSKIP("ImageMagick is not installed");
    QVERIFY2(report.contains(QLatin1String("Geometry: 300x20+0+0")), qPrintable(report));
    QVERIFY(report.contains(QLatin1String("Colors: 7")));
    QVERIFY(report.contains(QLatin1String("Dispose: None"))); // left in place
    QVERIFY(report.contains(QLatin1String("Delay: 7x100")));
    QCOMPARE(report.contains(QLatin1String("Iterations: 0")), loops); // 0: forever
}

void GifEncoderTest::frameDelay_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("written");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("10") << 10 << 10;
    QTest::newRow("65535") << 65535 << 65535;
    // 70000 keeps only its low 16 bits in the two-byte delay field: 70000 - 65536 = 4464.
    QTest::newRow("70000 keeps its low 16 bits") << 70000 << 70000 - 65536;
}

void GifEncoderTest::frameDelay()
{
    QFETCH(int, delay);
    QFETCH(int, written);
    const QString file = path(QStringLiteral("delay.gif"));
    // The opening delay only picks animation; the frame delay argument is what each frame's
    // control extension carries.
    QVERIFY(writeGif(file, {solid(16, 16, Qt::red), solid(16, 16, Qt::blue)}, 10, delay));
    const GifReader::File gif = GifReader::parseFile(file);
    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    QCOMPARE(gif.frames.size(), 2);
    for (const GifReader::Frame &frame : gif.frames)
        QCOMPARE(frame.delay(), written);
}

void GifEncoderTest::singleColourFrame()
{
    const QColor colour(200, 100, 50);
    const QString file = path(QStringLiteral("solid.gif"));
    QVERIFY(writeGif(file, {solid(40, 30, colour)}, 0, 0));
    const GifReader::File gif = GifReader::parseFile(file);
    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    const GifReader::Frame &frame = gif.frames[0];
    // Index 0 is kept for transparency, so a visible colour never uses it. With one colour, every
    // pixel must share one other index whose entry is the exact colour.
    const int index = frame.indexes[0];
    QVERIFY(index != 0);
    for (int i : frame.indexes)
        QCOMPARE(i, index);
    QCOMPARE(QColor(frame.colour(index)), colour);
}

void GifEncoderTest::unchangedPixelsAreTransparent()
{
    // Frame 1 has far more colours than the palette, so what it shows differs from its source.
    const QImage source1 = movingPicture(64, 48, 0);
    const QString first = path(QStringLiteral("first.gif"));
    QVERIFY(writeGif(first, {source1}, 10, 10));
    const GifReader::File one = GifReader::parseFile(first);
    QVERIFY2(one.error.isEmpty(), qPrintable(one.error));
    // The first composited frame, which differs from its source because the palette can't hold all
    // its colours.
    const QImage shown1 = GifReader::composite(one).first();
    QVERIFY(TestTools::firstDifference(shown1, source1) >= 0);

    // Frame 2: what frame 1 shows, with a box of a new colour.
    const QRect box(10, 12, 10, 8);
    const QColor boxColour(12, 240, 77);
    // Frame 2 starts from what frame 1 showed, so outside the box it matches the previous shown
    // frame exactly. Those pixels then count as unchanged.
    QImage source2 = shown1.copy();
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            source2.setPixel(x, y, boxColour.rgb());
    // Frame 3: frame 1's source again; only pixels that frame 1 showed exactly are unchanged.
    const QString file = path(QStringLiteral("three.gif"));
    // Frame 3 goes back to frame 1's source, not what frame 1 showed, so only pixels shown exactly
    // right stay unchanged.
    QVERIFY(writeGif(file, {source1, source2, source1}, 10, 10));
    const GifReader::File gif = GifReader::parseFile(file);
    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    QCOMPARE(gif.frames.size(), 3);

    const GifReader::Frame &second = gif.frames[1];
    int boxIndex = -1;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const int index = second.indexes[y * 64 + x];
            if (!box.contains(x, y)) {
                // Every pixel outside the box is written as transparent index 0, leaving frame 1's
                // pixel in place.
                QVERIFY2(index == 0, qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            } else {
                QVERIFY(index != 0);
                if (boxIndex < 0)
                    boxIndex = index;
                // The palette is built from the changed pixels only: one exact colour.
                QCOMPARE(index, boxIndex);
            }
        }
    // The box gets its own exact colour.
    QCOMPARE(QColor(second.colour(boxIndex)), boxColour);

    const QVector<QImage> shown = GifReader::composite(gif);
    // Compositing frame 2 over frame 1 gives source2 exactly.
    QCOMPARE(TestTools::firstDifference(shown[1], source2), -1);
    const GifReader::Frame &third = gif.frames[2];
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // Alpha is masked off, so pixels compare by RGB only. A pixel is transparent in frame
            // 3 exactly when the shown frame 2 already has frame 1's source colour there.
            const bool same = (shown[1].pixel(x, y) & 0xFFFFFF) == (source1.pixel(x, y) & 0xFFFFFF);
            QCOMPARE(third.indexes[y * 64 + x] == 0, same);
        }
}

void GifEncoderTest::identicalFrameCarriesNothing()
{
    // Few colours: the first frame shows exactly its source.
    const QImage picture = fewColourNoise(40, 40, 6, 2);
    const QString file = path(QStringLiteral("same.gif"));
    QVERIFY(writeGif(file, {picture, picture}, 10, 10));
    const GifReader::File gif = GifReader::parseFile(file);
    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    // With six colours the first frame is exact, so the identical second frame has nothing to
    // change.
    QCOMPARE(TestTools::firstDifference(GifReader::composite(gif).first(), picture), -1);
    const GifReader::Frame &second = gif.frames[1];
    // Every pixel of the second frame is transparent.
    for (int index : second.indexes)
        QCOMPARE(index, 0);
    // No palette was built: every entry is black.
    QCOMPARE(second.colourTable, QByteArray(768, '\0'));
}

void GifEncoderTest::matchesOtherDecoders()
{
    QVector<QImage> sources;
    for (int t = 0; t < 3; ++t)
        sources.append(movingPicture(96, 64, t));
    const QString file = path(QStringLiteral("anim.gif"));
    QVERIFY(writeGif(file, sources, 10, 10));

    const GifReader::File gif = GifReader::parseFile(file);
    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    const QVector<QImage> ours = GifReader::composite(gif);
    QCOMPARE(ours.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Three smooth frames of thousands of colours each must still come out above 30 dB.
        const double psnr = TestTools::psnr(ours[i], sources[i]);
        QVERIFY2(psnr > 30, qPrintable(QStringLiteral("frame %1: %2 dB").arg(i).arg(psnr)));
    }

    const QVector<QImage> qt = qtFrames(file);
    QCOMPARE(qt.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(TestTools::firstDifference(qt[i], ours[i]), -1);

    QString error;
    // A non-empty error means ImageMagick ran and failed; no frames with no error means it is not
    // installed.
    const QVector<QImage> magick = TestTools::imageMagickFrames(file, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    if (magick.isEmpty())
        QSKIP("ImageMagick is not installed");
    QCOMPARE(magick.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(TestTools::firstDifference(magick[i], ours[i]), -1);
}

void GifEncoderTest::lzwCodes_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("widest");
    QTest::addColumn<bool>("fills");

    // Noise gives short strings: the dictionary fills up several times.
    QTest::newRow("noise 200x200") << fewColourNoise(200, 200, 16, 7) << 12 << true;
    // 256 pixels of one colour never grow the table past 511 entries, so every code stays 9 bits.
    QTest::newRow("one colour 16x16") << solid(16, 16, Qt::green) << 9 << false;
    // One colour gives runs of growing length; these sizes end just as the decoder's next code
    // reaches 512 and 1024, so the closing clear code must be read one bit wider.
    QTest::newRow("one colour 180x180") << solid(180, 180, Qt::green) << 9 << false;
    QTest::newRow("one colour 542x542") << solid(542, 542, Qt::green) << 10 << false;
}

void GifEncoderTest::lzwCodes()
{
    QFETCH(QImage, image);
    QFETCH(int, widest);
    QFETCH(bool, fills);

    const QString file = path(QStringLiteral("lzw.gif"));
    QVERIFY(writeGif(file, {image}, 0, 0));
    const GifReader::File gif = GifReader::parseFile(file);
    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    const GifReader::Frame &frame = gif.frames[0];
    const QVector<GifReader::Code> &codes = frame.codes;

    // Clear code 256 (2^8 for a minimum code size of 8) opens the data, 9 bits wide.
    QCOMPARE(codes.first().code, 256);
    QCOMPARE(codes.first().width, 9);
    // The end: last code, clear code, end code of 9 bits.
    QVERIFY(codes.size() >= 4);
    // The data ends with a clear and then the end code 257. The clear resets the width, so the end
    // code is read at 9 bits.
    QCOMPARE(codes[codes.size() - 2].code, 256);
    QCOMPARE(codes.last().code, 257);
    QCOMPARE(codes.last().width, 9);

    int clears = 0;
    int maxWidth = 0;
    // Skips the opening clear and the closing clear and end code, checking only clears inside the
    // data.
    for (int i = 1; i < codes.size() - 2; ++i) {
        maxWidth = std::max(maxWidth, codes[i].width);
        if (codes[i].code != 256)
            continue;
        // A clear inside the data comes only when the encoder has given out code 4095 (the
        // decoder, one step behind, has 4094), is 12 bits wide, and the next code is 9 bits.
        ++clears;
        // A mid-data clear is written at 12 bits, once the decoder has 4094 codes assigned. The
        // next code then starts over at 9 bits.
        QCOMPARE(codes[i].width, 12);
        QCOMPARE(codes[i].assignedBefore, 4094);
        QCOMPARE(codes[i + 1].width, 9);
    }
    // Mid-data clears appear exactly in the rows marked as filling, and the widest code matches
    // the row.
    QCOMPARE(clears > 0, fills);
    QCOMPARE(maxWidth, widest);
    if (fills) {
        // A filling run must also pass through 10- and 11-bit codes on its way to 12.
        QVERIFY(std::count_if(codes.begin(), codes.end(),
                              [](const GifReader::Code &c) { return c.width == 10; }) > 0);
        QVERIFY(std::count_if(codes.begin(), codes.end(),
                              [](const GifReader::Code &c) { return c.width == 11; }) > 0);
    }

    // What the codes say is the picture, and the other decoders agree.
    const QImage decoded = GifReader::composite(gif).first();
    // Sixteen colours or one fit the palette, so decoding gives the source exactly, here and in
    // both other readers.
    QCOMPARE(TestTools::firstDifference(decoded, image), -1);
    const QVector<QImage> qt = qtFrames(file);
    QCOMPARE(qt.size(), 1);
    QCOMPARE(TestTools::firstDifference(qt.first(), image), -1);
    QString error;
    const QVector<QImage> magick = TestTools::imageMagickFrames(file, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    if (!magick.isEmpty())
        QCOMPARE(TestTools::firstDifference(magick.first(), image), -1);
}

void GifEncoderTest::sameFramesSameBytes()
{
    // A second frame that changes fewer pixels than the palette has entries leaves most
    // entries and tree nodes without pixels.
    const QImage first = fewColourNoise(50, 40, 5, 3);
    // Only a 5 x 4 patch of 20 new colours changes in frame 2.
    QImage second = first.copy();
    for (int y = 10; y < 14; ++y)
        for (int x = 20; x < 25; ++x)
            second.setPixel(x, y, qRgb(x * 10, y * 10, 99));
    const QVector<QImage> frames = {first, second, movingPicture(50, 40, 2)};
    const QString a = path(QStringLiteral("a.gif"));
    const QString b = path(QStringLiteral("b.gif"));
    // Two writes of the same frames must give the same bytes; the output depends only on the
    // frames.
    QVERIFY(writeGif(a, frames, 10, 10));
    QVERIFY(writeGif(b, frames, 10, 10));
    QFile fa(a), fb(b);
    QVERIFY(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
    QCOMPARE(fa.readAll(), fb.readAll());

    const GifReader::File gif = GifReader::parseFile(a);
    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    // Entries that no pixel filled are black.
    const GifReader::Frame &changes = gif.frames[1];
    // Frame 2's palette is built from its 20 changed pixels. So at most 20 of entries 1..255 hold
    // colour, and at least 235 stay black.
    int black = 0;
    for (int i = 1; i < 256; ++i)
        black += changes.colour(i) == qRgb(0, 0, 0);
    QVERIFY2(black >= 255 - 20, qPrintable(QString::number(black)));
}

void GifEncoderTest::closestColourIsNearest()
{
    QRandomGenerator random(11);
    QImage picture(64, 64, QImage::Format_RGBA8888);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(int(random.bounded(256)), int(random.bounded(256)),
                                        int(random.bounded(256))));
    GifPaletteTree palette;
    // An 8-bit palette from 4096 random pixels, without dithering.
    QVERIFY(gifBuildPalette(nullptr, picture.constBits(), 64, 64, 8, false, &palette));
    QCOMPARE(palette.bitDepth, 8);
    // Entry 0, the transparent index, is black.
    QCOMPARE(int(palette.r[0]) + palette.g[0] + palette.b[0], 0);

    for (int n = 0; n < 3000; ++n) {
        const int r = int(random.bounded(256)), g = int(random.bounded(256)),
                  b = int(random.bounded(256));
        // Starting values for the search: entry 1 and a distance larger than any real one, which
        // is at most 3 x 255 = 765.
        int bestIndex = 1, bestDiff = 1000000;
        gifFindClosestColor(&palette, r, g, b, &bestIndex, &bestDiff, 1);
        int bruteDiff = 1000000;
        // Brute force over entries 1..255 by summed absolute channel difference; entry 0 is
        // skipped as the transparent index.
        for (int i = 1; i < 256; ++i)
            bruteDiff = std::min(bruteDiff, std::abs(r - palette.r[i]) + std::abs(g - palette.g[i])
                                                + std::abs(b - palette.b[i]));
        QVERIFY(bestIndex >= 1 && bestIndex <= 255);
        // Ties can pick a different index than brute force would. So the test checks the distance
        // of the chosen entry, not which index it is.
        QCOMPARE(bestDiff, bruteDiff);
        QCOMPARE(std::abs(r - palette.r[bestIndex]) + std::abs(g - palette.g[bestIndex])
                     + std::abs(b - palette.b[bestIndex]),
                 bestDiff);
    }
}

void GifEncoderTest::reservedEntries_data()
{
    QTest::addColumn<int>("bitDepth");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("reserved");
    // Each row gives bit depth, colours asked for and colours the palette reserves. The most kept
    // depends on depth: 32 at 8 bits, 1 at 3 bits, none at 2 bits.
    QTest::newRow("8 bits, one") << 8 << 1 << 1;
    QTest::newRow("8 bits, seven") << 8 << 7 << 7;
    QTest::newRow("8 bits, sixteen: a whole subtree") << 8 << 16 << 16;
    QTest::newRow("8 bits, 23: a leaf left alone high in the tree") << 8 << 23 << 23;
    QTest::newRow("8 bits, 32") << 8 << 32 << 32;
    QTest::newRow("8 bits, 40: the most is 32") << 8 << 40 << 32;
    QTest::newRow("6 bits, 5") << 6 << 5 << 5;
    QTest::newRow("4 bits, 2") << 4 << 2 << 2;
    QTest::newRow("3 bits, 3: the most is 1") << 3 << 3 << 1;
    QTest::newRow("2 bits: none") << 2 << 1 << 0;
}

// Reserved colours take the last entries as given; median cut fills the others, and a search
// still finds the nearest entry of all of them.
void GifEncoderTest::reservedEntries()
{
    QFETCH(int, bitDepth);
    QFETCH(int, asked);
    QFETCH(int, reserved);
    // The seed changes with the row, so each row has its own picture and colours.
    QRandomGenerator random(quint32(17 + asked));
    QImage picture(64, 64, QImage::Format_RGBA8888);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(int(random.bounded(256)), int(random.bounded(256)),
                                        int(random.bounded(256))));
    QByteArray colours;
    for (int i = 0; i < asked; ++i)
        colours.append(char(random.bounded(256))).append(char(random.bounded(256)))
            .append(char(random.bounded(256)));
    GifPaletteTree palette;
    QVERIFY(gifBuildPalette(nullptr, picture.constBits(), 64, 64, bitDepth, false, &palette,
                            reinterpret_cast<const uint8_t *>(colours.constData()), asked));
    QCOMPARE(palette.reserved, reserved);
    const int entries = 1 << bitDepth;
    // Reserved colours fill the last entries in the order given. At 8 bits with 7 asked, they land
    // on entries 249..255.
    for (int i = 0; i < reserved; ++i) {
        const int index = entries - reserved + i;
        QCOMPARE(qRgb(palette.r[index], palette.g[index], palette.b[index]),
                 qRgb(uchar(colours[3 * i]), uchar(colours[3 * i + 1]), uchar(colours[3 * i + 2])));
    }
    // Median cut gave every other entry a colour of its own: the picture has thousands.
    QSet<QRgb> cut;
    // Median cut fills entries 1 up to before the reserved ones with distinct colours. At 8 bits
    // with 7 reserved, that is 248 different colours.
    for (int i = 1; i < entries - reserved; ++i)
        cut.insert(qRgb(palette.r[i], palette.g[i], palette.b[i]));
    QCOMPARE(cut.size(), entries - 1 - reserved);

    for (int n = 0; n < 3000; ++n) {
        const int r = int(random.bounded(256)), g = int(random.bounded(256)),
                  b = int(random.bounded(256));
        int bestIndex = 1, bestDiff = 1000000;
        // gifClosestColour searches every entry from 1 up, reserved ones included, and must match
        // brute force over the same range.
        gifClosestColour(&palette, r, g, b, &bestIndex, &bestDiff);
        int bruteDiff = 1000000;
        for (int i = 1; i < entries; ++i)
            bruteDiff = std::min(bruteDiff, std::abs(r - palette.r[i]) + std::abs(g - palette.g[i])
                                                + std::abs(b - palette.b[i]));
        QVERIFY(bestIndex >= 1 && bestIndex < entries);
        QCOMPARE(bestDiff, bruteDiff);
        QCOMPARE(std::abs(r - palette.r[bestIndex]) + std::abs(g - palette.g[bestIndex])
                     + std::abs(b - palette.b[bestIndex]),
                 bestDiff);
    }
}

void GifEncoderTest::markColoursKeepTheirEntries_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("moves");
    QTest::newRow("one frame") << QSize(800, 600) << false;
    QTest::newRow("a small frame, judged from every pixel") << QSize(300, 200) << false;
    // The second frame changes every pixel, the logo's included.
    QTest::newRow("two frames, the logo moves") << QSize(800, 600) << true;
}

// A logo of two saturated colours, far too small for median cut to give it entries, shows
// its own colours when the encoder is told them.
void GifEncoderTest::markColoursKeepTheirEntries()
{
    QFETCH(QSize, size);
    QFETCH(bool, moves);
    const QRgb red = qRgb(230, 20, 30), green = qRgb(20, 200, 40);
    // A photo-like frame with the logo painted at (40, 30). When moving, a second, different photo
    // has it at (200, 150).
    QVector<QImage> frames = {TestTools::photoLike(size.width(), size.height(), 5)};
    paintLogo(&frames[0], 40, 30, red, green);
    if (moves) {
        frames.append(TestTools::photoLike(size.width(), size.height(), 6));
        paintLogo(&frames[1], 200, 150, red, green);
    }
    const QPoint logos[2] = {QPoint(40, 30), QPoint(200, 150)};

    const QString plain = path(QStringLiteral("plain.gif"));
    const QString marked = path(QStringLiteral("marked.gif"));
    QVERIFY(writeGif(plain, frames, 10, 10));
    QVERIFY(writeGif(marked, frames, 10, 10, {red, green}));
    // Both files are judged by what Qt decodes from them.
    const QVector<QImage> plainFrames = qtFrames(plain);
    const QVector<QImage> markedFrames = qtFrames(marked);
    QCOMPARE(markedFrames.size(), frames.size());
    for (int i = 0; i < frames.size(); ++i) {
        const QPoint at = logos[i];
        // The worst per-pixel distance inside the 16 x 8 logo, and the summed distance over the
        // rest of the frame.
        int plainWorst = 0, markedWorst = 0, photoPlain = 0, photoMarked = 0;
        for (int y = 0; y < frames[i].height(); ++y)
            for (int x = 0; x < frames[i].width(); ++x) {
                const QRgb want = frames[i].pixel(x, y);
                const int p = TestTools::colourDistance(plainFrames[i].pixel(x, y), want);
                const int m = TestTools::colourDistance(markedFrames[i].pixel(x, y), want);
                if (QRect(at, QSize(16, 8)).contains(x, y)) {
                    plainWorst = std::max(plainWorst, p);
                    markedWorst = std::max(markedWorst, m);
                } else {
                    photoPlain += p;
                    photoMarked += m;
                }
            }
        // Without the colours the logo comes out far off (what the fixture is for).
        QVERIFY2(plainWorst > 60, qPrintable(QString::number(plainWorst)));
        // With the mark colours given, every logo pixel comes back exact.
        QCOMPARE(markedWorst, 0);
        // The photo around it pays no more than a trace for the entries.
        QVERIFY2(photoMarked < photoPlain * 1.05,
                 qPrintable(QStringLiteral("%1 %2").arg(photoMarked).arg(photoPlain)));
    }
}

void GifEncoderTest::servedMarkColoursChangeNothing_data()
{
    QTest::addColumn<QSize>("size");
    // Two sizes: the smaller is judged from every pixel, the larger from a sample.
    QTest::newRow("judged from every pixel") << QSize(400, 300);
    QTest::newRow("judged from a sample") << QSize(1200, 900);
}

// Mark colours the frame's palette has already (here: entries it got without them) leave the
// file as it is without them, byte for byte.
void GifEncoderTest::servedMarkColoursChangeNothing()
{
    QFETCH(QSize, size);
    QImage picture = TestTools::photoLike(size.width(), size.height(), 9);
    // A 100 x 100 block of one colour, large enough that the plain palette holds that colour
    // already.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            picture.setPixel(x, y, qRgb(200, 60, 50));
    const QString plain = path(QStringLiteral("plain.gif"));
    QVERIFY(writeGif(plain, {picture}, 0, 0));
    const GifReader::File gif = GifReader::parseFile(plain);
    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    QVector<QRgb> marks = {qRgb(200, 60, 50)};
    // Entries 1, 38, 75, 112, 149, 186 and 223 of the plain file's palette. With the block's
    // colour, that makes eight marks, all present without being asked.
    for (int i = 1; i < 256; i += 37)
        marks.append(gif.frames.first().colour(i));

    const QString marked = path(QStringLiteral("marked.gif"));
    QVERIFY(writeGif(marked, {picture}, 0, 0, marks));
    // Marks already in the palette change nothing, down to the last byte.
    QCOMPARE(fileBytes(marked), fileBytes(plain));
}

void GifEncoderTest::ditheredFrames()
{
    // No saver asks for dithering, but the road must still give a correct file.
    const QVector<QImage> sources = {movingPicture(61, 37, 0), movingPicture(61, 37, 1)};
    const QString file = path(QStringLiteral("dither.gif"));
    GifEncoderState state;
    QVERIFY(gifOpenStream(&state, QFile::encodeName(file).constData(), 61, 37, 10));
    for (const QImage &source : sources) {
        const QImage pixels = toRgba(source);
        // The last argument turns dithering on.
        QVERIFY(gifAddFrame(&state, pixels.constBits(), 61, 37, 10, 8, true));
    }
    QVERIFY(gifCloseStream(&state));

    const GifReader::File gif = GifReader::parseFile(file);
    QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
    const QVector<QImage> ours = GifReader::composite(gif);
    const QVector<QImage> qt = qtFrames(file);
    QCOMPARE(qt.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(TestTools::firstDifference(qt[i], ours[i]), -1);
        const double psnr = TestTools::psnr(ours[i], sources[i]);
        // Dithering adds noise, so the bar is 25 dB rather than 30.
        QVERIFY2(psnr > 25, qPrintable(QString::number(psnr)));
    }
}

void GifEncoderTest::streamMisuse()
{
    const QImage pixels = toRgba(solid(16, 16, Qt::red));
    GifEncoderState state;
    // Adding to or closing a stream that was never opened fails.
    QVERIFY(!gifAddFrame(&state, pixels.constBits(), 16, 16, 0));
    QVERIFY(!gifCloseStream(&state));
    // Opening into a folder that does not exist fails and leaves no file handle in the state.
    QVERIFY(!gifOpenStream(&state, QFile::encodeName(path(QStringLiteral("no/such/dir.gif"))).constData(), 16,
                           16, 0));
    QVERIFY(state.file == nullptr);

    const QString file = path(QStringLiteral("misuse.gif"));
    QVERIFY(gifOpenStream(&state, QFile::encodeName(file).constData(), 16, 16, 0));
    // A second open on an open stream is refused.
    QVERIFY(!gifOpenStream(&state, QFile::encodeName(file).constData(), 16, 16, 0));
    const QImage other = toRgba(solid(17, 16, Qt::red));
    // A frame of another width is refused, and the stream stays usable for the next one.
    QVERIFY(!gifAddFrame(&state, other.constBits(), 17, 16, 0));
    QVERIFY(gifAddFrame(&state, pixels.constBits(), 16, 16, 0));
    QVERIFY(gifCloseStream(&state));
    // After close, a second close and further frames fail. The file still holds one readable
    // frame.
    QVERIFY(!gifCloseStream(&state));
    QVERIFY(!gifAddFrame(&state, pixels.constBits(), 16, 16, 0));
    QCOMPARE(qtFrames(file).size(), 1);
}

void GifEncoderTest::failedWritesAreReported()
{
    // 200 colours of noise compress poorly, so one 256 x 256 frame is far larger than 4096 bytes.
    const QImage noise = toRgba(fewColourNoise(256, 256, 200, 5));

    // A device that is always full: the failure shows at the latest when the file is closed,
    // and the device itself is left alone. Without the right to write in /dev (any user but
    // root) the stream cannot even be opened.
    {
        GifEncoderState state;
        const bool opened = gifOpenStream(&state, "/dev/full", 256, 256, 10);
        // /dev/full can be opened only where /dev itself is writable.
        QCOMPARE(opened, ::access("/dev", W_OK) == 0);
        if (opened)
            gifAddFrame(&state, noise.constBits(), 256, 256, 10);
        QVERIFY(!gifCloseStream(&state));
        struct stat info;
        // The device is still there and still a character device, not removed or replaced.
        QCOMPARE(::stat("/dev/full", &info), 0);
        QVERIFY(S_ISCHR(info.st_mode));
    }

    // A disk that fills up part way: no truncated file is left behind.
    const QString file = path(QStringLiteral("full.gif"));
    {
        TestTools::FileSizeLimit limit(4096);
        QVERIFY(limit.active());
        GifEncoderState state;
        QVERIFY(gifOpenStream(&state, QFile::encodeName(file).constData(), 256, 256, 10));
        // The first frame may or may not fail here; by the second the limit is surely passed.
        gifAddFrame(&state, noise.constBits(), 256, 256, 10);
        QVERIFY(!gifAddFrame(&state, noise.constBits(), 256, 256, 10));
        QVERIFY(!gifCloseStream(&state));
    }
    // A failed close removes what was written.
    QVERIFY(!QFile::exists(file));

    // A stream dropped without closing leaves no file either.
    {
        // The state goes out of scope without close, and the next check shows no file is left.
        GifEncoderState state;
        QVERIFY(gifOpenStream(&state, QFile::encodeName(file).constData(), 256, 256, 10));
        QVERIFY(gifAddFrame(&state, noise.constBits(), 256, 256, 10));
    }
    QVERIFY(!QFile::exists(file));
}

void GifEncoderTest::smallHelpers()
{
    // Argument order, negatives and equal values all give the expected max, min and absolute
    // value.
    QCOMPARE(gifMax(3, -7), 3);
    QCOMPARE(gifMax(-7, 3), 3);
    QCOMPARE(gifMin(3, -7), -7);
    QCOMPARE(gifMin(-7, 3), -7);
    QCOMPARE(gifMax(5, 5), 5);
    QCOMPARE(gifAbs(-255), 255);
    QCOMPARE(gifAbs(255), 255);
    QCOMPARE(gifAbs(0), 0);
}

LUMORA_TEST(GifEncoderTest)
#include "tst_gifencoder.moc"
