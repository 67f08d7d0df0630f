/*
 * Tests IQConvertEngine and the free functions outputSize and watermarkRect against hand-worked
 * results. Sizes come from each resize mode, quarter turns and mirrors are checked pixel by pixel,
 * and smooth scaling is compared with Qt's own. Metadata (EXIF thumbnail, resolution and pixel
 * size, colour space, image text) must reach the result. Other cases draw a border, a text mark
 * and a watermark image and check their place, colour, opacity and colour space. Each test takes a
 * record from quietOptions(), sets the fields it needs, passes its address to an engine and calls
 * process(). Engines read the record on each call, but keep the watermark they prepared first.
 */
#include "support/testregistry.h"

#include "exiftools.h"
#include "testtools.h"

#include "common/imagemetadata.h"
#include "convert/batchoptions.h"
#include "convert/iqconvertengine.h"
#include "convert/iqimagesavinghelper.h"

#include <QColorSpace>
#include <QFontMetrics>
#include <QPainter>

#include <cstring>
#include <limits>

namespace {

// A record with every edit at its default and nothing loaded that could differ between runs.
BatchOptions quietOptions()
{
    // A default-constructed record loads values from settings. Clearing outputDir leaves only edit
    // fields that the tests set or rely on at their defaults.
    BatchOptions o;
    o.outputDir.clear();
    return o;
}

// Callers that need alpha pass a format with an alpha channel such as ARGB32; the default RGB32
// has none.
QImage filled(int width, int height, const QColor &colour,
              QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

// Bounding rectangle of every pixel that differs from background.
QRect paintedRect(const QImage &image, QRgb background)
{
    // Uniting a null QRect with a pixel's rectangle gives that rectangle. The result is therefore
    // empty when every pixel equals the background; painted pixels at (2, 3) and (5, 4) give
    // QRect(2, 3, 4, 2).
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// A 3 x 2 image whose pixels carry the numbers 1 2 3 / 4 5 6.
QImage numbered(QImage::Format format)
{
    // Pixel number n + 1 sits at column n % 3, row n / 3: number 5 (n = 4) is at (1, 1). Red is 40
    // times the number, 40 to 240, and green and blue also change with n, so every pixel's colour
    // is different.
    QImage image(3, 2, format);
    for (int n = 0; n < 6; ++n)
        image.setPixelColor(n % 3, n / 3, QColor(40 * (n + 1), 255 - 40 * n, 7 * n));
    return image;
}

// Rows of pixel numbers joined by commas: "123,456" for numbered() itself.
QString layout(const QImage &image)
{
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x)
            row += QString::number(image.pixelColor(x, y).red() / 40);
        rows << row;
    }
    return rows.join(QLatin1Char(','));
}

// True when every pixel of the outer rows and columns has alpha 255. The sizes test fills an
// opaque ARGB32 image, so any lower alpha on an edge comes from the turn or scale.
bool edgesOpaque(const QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    for (int x = 0; x < w; ++x)
        if (qAlpha(image.pixel(x, 0)) != 255 || qAlpha(image.pixel(x, h - 1)) != 255)
            return false;
    for (int y = 0; y < h; ++y)
        if (qAlpha(image.pixel(0, y)) != 255 || qAlpha(image.pixel(w - 1, y)) != 255)
            return false;
    return true;
}

// A colour within tolerance of another, channel by channel.
bool nearColour(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

QString describeColour(const QColor &c)
{
    // Red, green, blue and alpha as text, for failure messages.
    return QStringLiteral("(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace

// Each slot with a _data partner runs once for each row added there, and QFETCH reads that row's
// columns by name.
class ConvertEngineTest : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void rotationAndFlips_data();
    void rotationAndFlips();
    void rotationWithResizeKeepsOrientation_data();
    void rotationWithResizeKeepsOrientation();
    void turnsMoveEveryPixel_data();
    void turnsMoveEveryPixel();

    void scalingMatchesQt_data();
    void scalingMatchesQt();

    void defaultsKeepPixels();
    void nullSource();
    void beyondPixelLimitRefused();
    void metadataKept_data();
    void metadataKept();
    void thumbnailFollowsThePicture_data();
    void thumbnailFollowsThePicture();
    void thumbnailOfAStretchedPicture_data();
    void thumbnailOfAStretchedPicture();
    void resolution_data();
    void resolution();
    void exifResolutionFollows_data();
    void exifResolutionFollows();
    void exifPixelSizeFollows_data();
    void exifPixelSizeFollows();

    void border_data();
    void border();
    void paletteImageIsPainted();
    void paintsInPixelsWhateverThePixelRatio();

    void stampPlacement_data();
    void stampPlacement();
    void stampRotatesAboutItsCentre();
    void stampOpacityAndScale_data();
    void stampOpacityAndScale();
    void stampFadedInAnyPixelFormat_data();
    void stampFadedInAnyPixelFormat();
    void stampCachedPerEngine();
    void marksKeepTheirColours_data();
    void marksKeepTheirColours();
    void stampFollowsEachPhotosColourSpace();
    void markColoursNoted_data();
    void markColoursNoted();

    void textPlacement_data();
    void textPlacement();
    void textNeedsNonBlankText_data();
    void textNeedsNonBlankText();
    void textKeepsItsSpaces();
    void fittedTextSize();
};

void ConvertEngineTest::sizes_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<bool>("rotateEnabled");
    QTest::addColumn<int>("rotateMode");
    QTest::addColumn<bool>("resizeEnabled");
    QTest::addColumn<int>("resizeMode");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("enlarge");
    QTest::addColumn<QSize>("expected");

    const QSize big(4000, 3000);
    // Resize mode 0 is by width; a width of 0 leaves the size as it is.
    QTest::newRow("defaults") << QSize(400, 300) << true << 0 << true << 0 << 0 << 0 << 100 << false
                              << QSize(400, 300);
    QTest::newRow("resize disabled") << QSize(400, 300) << true << 0 << false << 0 << 100 << 0
                                     << 100 << false << QSize(400, 300);
    // 4000 x 3000 by width 800 keeps the shape: height 3000 * 800 / 4000 = 600.
    QTest::newRow("by width 800") << big << true << 0 << true << 0 << 800 << 0 << 100 << false
                                  << QSize(800, 600);
    QTest::newRow("by width 5000, no enlarge")
        << big << true << 0 << true << 0 << 5000 << 0 << 100 << false << big;
    QTest::newRow("by width 5000, enlarge")
        << big << true << 0 << true << 0 << 5000 << 0 << 100 << true << QSize(5000, 3750);
    // By height 150 from 400 x 300 gives width 400 * 150 / 300 = 200; the width field, 999, is
    // ignored in this mode.
    QTest::newRow("by height 150") << QSize(400, 300) << true << 0 << true << 1 << 999 << 150 << 100
                                   << false << QSize(200, 150);
    QTest::newRow("by height unset") << QSize(400, 300) << true << 0 << true << 1 << 100 << 0 << 100
                                     << false << QSize(400, 300);
    // Percent sizes are truncated: 333 * 50 / 100 = 166.5 gives 166, and 201 * 50 / 100 = 100.5
    // gives 100.
    QTest::newRow("percent 50 truncates") << QSize(333, 201) << true << 0 << true << 2 << 0 << 0
                                          << 50 << false << QSize(166, 100);
    QTest::newRow("percent 0") << QSize(333, 201) << true << 0 << true << 2 << 0 << 0 << 0 << false
                               << QSize(333, 201);
    // 150 percent of 333 x 201 is 499.5 x 301.5, truncated to 499 x 301; enlarge must be on for a
    // size above the source.
    QTest::newRow("percent 150, enlarge") << QSize(333, 201) << true << 0 << true << 2 << 0 << 0
                                          << 150 << true << QSize(499, 301);
    // In free mode the width and height are taken as set once a side shrinks, so 2000 x 100 from
    // 1000 x 1000 is stretched even without enlarge.
    QTest::newRow("free, height shrinks") << QSize(1000, 1000) << true << 0 << true << 3 << 2000
                                          << 100 << 100 << false << QSize(2000, 100);
    // A free target larger on both sides needs enlarge; without it the source size stays.
    QTest::newRow("free, both larger") << QSize(100, 100) << true << 0 << true << 3 << 200 << 300
                                       << 100 << false << QSize(100, 100);
    QTest::newRow("free, height unset") << QSize(400, 300) << true << 0 << true << 3 << 200 << 0
                                        << 100 << false << QSize(400, 300);
    // Mode 7 matches no resize mode, so the size stays even with enlarge on.
    QTest::newRow("unknown mode") << QSize(400, 300) << true << 0 << true << 7 << 10 << 10 << 10
                                  << true << QSize(400, 300);
    // Turned right, 4000 x 3000 becomes 3000 x 4000 before the width applies. Height 4000 * 800 /
    // 3000 = 1066.7 comes out as 1067, rounded, where the percent mode truncates.
    QTest::newRow("rotate right, by width 800")
        << big << true << 2 << true << 0 << 800 << 0 << 100 << false << QSize(800, 1067);
    // Turned left, 120 x 60 becomes 60 x 120, and height 90 gives width 60 * 90 / 120 = 45.
    QTest::newRow("rotate left, by height 90")
        << QSize(120, 60) << true << 1 << true << 1 << 0 << 90 << 100 << false << QSize(45, 90);
    // 30 x 40 turned right is 40 x 30, and width 60 with enlarge gives 60 x 45.
    QTest::newRow("rotate right, enlarged")
        << QSize(30, 40) << true << 2 << true << 0 << 60 << 0 << 100 << true << QSize(60, 45);
    QTest::newRow("rotate 180") << QSize(30, 40) << true << 3 << true << 0 << 0 << 0 << 100 << false
                                << QSize(30, 40);
    QTest::newRow("rotation disabled") << QSize(30, 40) << false << 2 << true << 0 << 0 << 0 << 100
                                       << false << QSize(30, 40);
    // 3 * 1 / 4000 is far below one pixel, yet the height stays at least 1.
    QTest::newRow("by width 1 on a sliver")
        << QSize(4000, 3) << true << 0 << true << 0 << 1 << 0 << 100 << false << QSize(1, 1);
    // The largest int percent must not wrap to a small or negative size; without enlarge the
    // source size stays.
    QTest::newRow("percent beyond any image, no enlarge")
        << QSize(400, 300) << true << 0 << true << 2 << 0 << 0 << std::numeric_limits<int>::max()
        << false << QSize(400, 300);
    // 1 percent of 50 is 0.5 pixels, kept at the 1-pixel minimum on both sides.
    QTest::newRow("percent 1 on 50 pixels")
        << QSize(50, 50) << true << 0 << true << 2 << 0 << 0 << 1 << false << QSize(1, 1);
}

void ConvertEngineTest::sizes()
{
    QFETCH(QSize, source);
    QFETCH(bool, rotateEnabled);
    QFETCH(int, rotateMode);
    QFETCH(bool, resizeEnabled);
    QFETCH(int, resizeMode);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, percent);
    QFETCH(bool, enlarge);
    QFETCH(QSize, expected);

    BatchOptions o = quietOptions();
    o.rotateEnabled = rotateEnabled;
    o.rotateMode = rotateMode;
    o.resizeEnabled = resizeEnabled;
    o.resizeMode = resizeMode;
    o.width = width;
    o.height = height;
    o.percent = percent;
    o.enlarge = enlarge;

    // outputSize computes the size without drawing. The engine's result is held to the same
    // expectation, so the two must agree on every row.
    QCOMPARE(outputSize(source.width(), source.height(), &o), expected);

    // An opaque ARGB32 fill gives edgesOpaque an alpha channel in which lost opacity would show.
    const QImage image = filled(source.width(), source.height(), QColor(30, 60, 90),
                                QImage::Format_ARGB32);
    IQConvertEngine engine(&o);
    const QImage result = engine.process(image);
    QCOMPARE(result.size(), expected);
    // Turning and scaling leave no see-through seams along the edges.
    QVERIFY(edgesOpaque(result));
    // The centre keeps the fill colour exactly, whatever the scale.
    QCOMPARE(result.pixelColor(result.width() / 2, result.height() / 2), QColor(30, 60, 90));
}

void ConvertEngineTest::rotationAndFlips_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("rotateEnabled");
    QTest::addColumn<int>("rotateMode");
    QTest::addColumn<bool>("flipHorizontal");
    QTest::addColumn<bool>("flipVertical");
    QTest::addColumn<QString>("expected");

    // Every row runs once on an RGB32 source and once on an RGBA8888 one, their names prefixed
    // with the format.
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGBA8888}) {
        const QByteArray f = format == QImage::Format_RGB32 ? "RGB32 " : "RGBA8888 ";
        auto row = [&](const char *name) -> QTestData & { return QTest::newRow((f + name).constData()) << int(format); };
        row("none") << true << 0 << false << false << "123,456";
        // Turned clockwise, the bottom-left pixel 4 comes to the top left, so the 3 x 2 grid
        // becomes the 2 x 3 rows 41, 52, 63.
        row("right") << true << 2 << false << false << "41,52,63";
        // Turned counter-clockwise, the top-right pixel 3 comes to the top left: 36, 25, 14.
        row("left") << true << 1 << false << false << "36,25,14";
        row("180") << true << 3 << false << false << "654,321";
        // Mode 5 matches no turn, so the pixels stay as they were.
        row("unknown mode") << true << 5 << false << false << "123,456";
        row("flip horizontal") << true << 0 << true << false << "321,654";
        row("flip vertical") << true << 0 << false << true << "456,123";
        row("flip both") << true << 0 << true << true << "654,321";
        // The mirror acts after the turn: turned right the rows are 41, 52, 63, and mirrored left
        // to right they become 14, 25, 36.
        row("right, flip horizontal") << true << 2 << true << false << "14,25,36";
        row("right, flip vertical") << true << 2 << false << true << "63,52,41";
        // With rotation disabled the flips are skipped too, so the mirror fields only act while
        // rotateEnabled is set.
        row("disabled with flips") << false << 2 << true << true << "123,456";
    }
}

void ConvertEngineTest::rotationAndFlips()
{
    QFETCH(int, format);
    QFETCH(bool, rotateEnabled);
    QFETCH(int, rotateMode);
    QFETCH(bool, flipHorizontal);
    QFETCH(bool, flipVertical);
    QFETCH(QString, expected);

    BatchOptions o = quietOptions();
    o.rotateEnabled = rotateEnabled;
    o.rotateMode = rotateMode;
    o.flipHorizontal = flipHorizontal;
    o.flipVertical = flipVertical;

    const QImage source = numbered(QImage::Format(format));
    IQConvertEngine engine(&o);
    const QImage result = engine.process(source);
    QCOMPARE(layout(result), expected);
    // Exact moves: every pixel keeps its colour.
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) {
            // n is the pixel's number minus one, which gives its source position (n % 3, n / 3).
            const int n = result.pixelColor(x, y).red() / 40 - 1;
            QCOMPARE(result.pixelColor(x, y), source.pixelColor(n % 3, n / 3));
        }
    // process() leaves its input as it was.
    QCOMPARE(layout(source), QStringLiteral("123,456"));
}

// Every combination of quarter turn and mirrors on images of several depths, on images large
// enough to be turned in bands by several threads, and on rows with padding at their ends:
// each result pixel must be the source pixel that the turn and then the mirrors bring there.
void ConvertEngineTest::turnsMoveEveryPixel_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("padding"); // bytes after each row of a 32-bit source

    const QList<QPair<const char *, QImage::Format>> small = {
        {"RGB32", QImage::Format_RGB32},       {"ARGB32", QImage::Format_ARGB32},
        {"RGBA8888", QImage::Format_RGBA8888}, {"RGB888", QImage::Format_RGB888},
        {"Grayscale8", QImage::Format_Grayscale8}, {"Indexed8", QImage::Format_Indexed8},
        {"RGB16", QImage::Format_RGB16}};
    // Each depth at 7 x 4. For formats with fewer bits than RGB32, the expected pixels come from
    // the converted source, so a depth's own losses do not count against the engine.
    for (const auto &f : small)
        QTest::addRow("%s 7x4", f.first) << int(f.second) << QSize(7, 4) << 0;
    // Sizes whose rows do not split evenly into bands or tiles.
    QTest::newRow("RGB32 1031x1019") << int(QImage::Format_RGB32) << QSize(1031, 1019) << 0;
    QTest::newRow("RGBA8888 1019x1031") << int(QImage::Format_RGBA8888) << QSize(1019, 1031) << 0;
    // 1031 pixels of 4 bytes make 4124 bytes, and each row is followed by 20 more.
    QTest::newRow("ARGB32 1031x1019 padded") << int(QImage::Format_ARGB32) << QSize(1031, 1019)
                                             << 20;
    // A 9-pixel row takes 36 bytes, and the stride is 48 with 12 bytes of padding.
    QTest::newRow("RGB32 9x5 padded") << int(QImage::Format_RGB32) << QSize(9, 5) << 12;
}

void ConvertEngineTest::turnsMoveEveryPixel()
{
    QFETCH(int, format);
    QFETCH(QSize, size);
    QFETCH(int, padding);
    const int w = size.width();
    const int h = size.height();

    // Every pixel distinct (as far as the depth allows) and recognisable by its colour.
    auto code = [](int x, int y) { return qRgb(x & 0xff, y & 0xff, ((x >> 8) << 4) | (y >> 8)); };
    QImage source;
    QByteArray buffer;
    if (padding > 0) {
        // The stride is 4 bytes a pixel plus the padding, so padded cases only make sense for
        // 32-bit formats. The QImage wraps the buffer without owning it, and the buffer is
        // declared in the same scope so that it outlives every use of the source.
        const int stride = w * 4 + padding;
        buffer.fill('\x5a', stride * h);
        source = QImage(reinterpret_cast<uchar *>(buffer.data()), w, h, stride,
                        QImage::Format(format));
    } else {
        source = QImage(w, h, QImage::Format_RGB32);
    }
    // code() puts the low 8 bits of x and y in red and green and the high bits of both in blue:
    // pixel (1030, 1018) gives red 6, green 250 and blue (4 << 4) | 3 = 0x43. A padded source with
    // alpha also gets its own alpha per pixel, (x + y) % 255 + 1, from 1 to 255, so alpha must
    // move with the pixel too.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            source.setPixel(x, y, padding > 0 && source.hasAlphaChannel()
                                      ? (code(x, y) & 0x00ffffffu) | (quint32(x + y) % 255 + 1) << 24
                                      : code(x, y));
    // Unpadded sources are drawn in RGB32 and converted. Threshold dithering maps each colour on
    // its own, so neighbouring pixels do not influence one another.
    if (padding == 0)
        source = source.convertToFormat(QImage::Format(format), Qt::ThresholdDither);
    QVERIFY(!source.isNull());

    BatchOptions o = quietOptions();
    o.resizeEnabled = false;
    // Four turns times four mirror settings. Bit 0 of flips mirrors left to right and bit 1 top to
    // bottom, so flips 3 mirrors both ways.
    for (int mode : {RotateNone, RotateRight, Rotate180, RotateLeft}) {
        for (int flips = 0; flips < 4; ++flips) {
            o.rotateMode = mode;
            o.flipHorizontal = flips & 1;
            o.flipVertical = flips & 2;
            // A new engine for every combination, so nothing prepared for one setting carries
            // over.
            IQConvertEngine engine(&o);
            const QImage result = engine.process(source);
            const bool sideways = mode == RotateRight || mode == RotateLeft;
            const int dw = sideways ? h : w;
            const int dh = sideways ? w : h;
            QCOMPARE(result.size(), QSize(dw, dh));
            const QString what = QStringLiteral("mode %1 flips %2").arg(mode).arg(flips);
            for (int Y = 0; Y < dh; ++Y) {
                for (int X = 0; X < dw; ++X) {
                    // The mirrors act on the turned image.
                    const int tx = o.flipHorizontal ? dw - 1 - X : X;
                    const int ty = o.flipVertical ? dh - 1 - Y : Y;
                    // (tx, ty) is the position before the mirrors, and the turn is undone from it.
                    // Turned right, destination (X, Y) comes from source (Y, h - 1 - X); in a 7 x
                    // 4 image destination (0, 0) is source (0, 3), the bottom-left pixel.
                    int x = tx, y = ty;
                    if (mode == RotateRight) {
                        x = ty;
                        y = h - 1 - tx;
                    } else if (mode == Rotate180) {
                        x = w - 1 - tx;
                        y = h - 1 - ty;
                    } else if (mode == RotateLeft) {
                        x = w - 1 - ty;
                        y = tx;
                    }
                    // Pixels must be equal exactly; a quarter turn and a mirror only move pixels.
                    if (result.pixel(X, Y) != source.pixel(x, y))
                        QFAIL(qPrintable(what + QStringLiteral(": pixel %1,%2 is %3, not source %4,%5 (%6)")
                                                    .arg(X).arg(Y)
                                                    .arg(result.pixel(X, Y), 8, 16)
                                                    .arg(x).arg(y)
                                                    .arg(source.pixel(x, y), 8, 16)));
                }
            }
        }
    }
}

void ConvertEngineTest::rotationWithResizeKeepsOrientation_data()
{
    QTest::addColumn<int>("rotateMode");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("enlarge");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<QString>("top");   // colour at the top centre: "red" or "blue"
    QTest::addColumn<QString>("left");  // colour at the left middle
    // 40 x 20 turned right is 20 x 40, and width 10 gives 10 x 20. The left half, red, ends on top
    // and blue at the bottom.
    QTest::newRow("right, shrink") << 2 << 10 << false << QSize(10, 20) << "red" << "";
    QTest::newRow("right, enlarge") << 2 << 40 << true << QSize(40, 80) << "red" << "";
    // A left turn brings the right half, blue, to the top.
    QTest::newRow("left, shrink") << 1 << 10 << false << QSize(10, 20) << "blue" << "";
    // After a half turn the right half, blue, is on the left, and width 20 halves 40 x 20 to 20 x
    // 10. An empty name skips that check.
    QTest::newRow("180, shrink") << 3 << 20 << false << QSize(20, 10) << "" << "blue";
}

void ConvertEngineTest::rotationWithResizeKeepsOrientation()
{
    QFETCH(int, rotateMode);
    QFETCH(int, width);
    QFETCH(bool, enlarge);
    QFETCH(QSize, expected);
    QFETCH(QString, top);
    QFETCH(QString, left);

    // Left half red, right half blue.
    QImage source = filled(40, 20, Qt::blue);
    QPainter(&source).fillRect(0, 0, 20, 20, Qt::red);

    BatchOptions o = quietOptions();
    o.rotateMode = rotateMode;
    o.width = width;
    o.enlarge = enlarge;
    IQConvertEngine engine(&o);
    const QImage result = engine.process(source);
    QCOMPARE(result.size(), expected);

    // Scaling can blend pixels along the seam between the halves, and those are named mixed. The
    // checks read the middle of the top and bottom rows or the left column, away from the seam.
    auto name = [](const QColor &c) {
        return c.red() > 200 && c.blue() < 50 ? QStringLiteral("red")
               : c.blue() > 200 && c.red() < 50 ? QStringLiteral("blue")
                                                 : QStringLiteral("mixed");
    };
    // The bottom edge must show the other half, so a result that is wholly red or wholly blue
    // fails.
    if (!top.isEmpty()) {
        QCOMPARE(name(result.pixelColor(result.width() / 2, 0)), top);
        QCOMPARE(name(result.pixelColor(result.width() / 2, result.height() - 1)),
                 top == QLatin1String("red") ? QStringLiteral("blue") : QStringLiteral("red"));
    }
    if (!left.isEmpty())
        QCOMPARE(name(result.pixelColor(0, result.height() / 2)), left);
}

void ConvertEngineTest::scalingMatchesQt_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("alpha"); // "opaque", "translucent" or "one hole"
    QTest::addColumn<int>("rotateMode");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("enlarge");

    const QList<QPair<const char *, QImage::Format>> formats = {
        {"ARGB32", QImage::Format_ARGB32},
        {"RGBA8888", QImage::Format_RGBA8888},
        {"RGB32", QImage::Format_RGB32},
        {"ARGB32 premultiplied", QImage::Format_ARGB32_Premultiplied}};
    for (const auto &format : formats) {
        for (const char *alpha : {"opaque", "translucent", "one hole"}) {
            // RGB32 has no alpha channel, so it only gets the opaque rows.
            if (format.second == QImage::Format_RGB32 && qstrcmp(alpha, "opaque") != 0)
                continue;
            // Turn 0 or 2 (right), each shrunk to width 37 without enlarge and enlarged to width
            // 130 with it.
            for (int rotateMode : {0, 2}) {
                QTest::addRow("%s %s rotate %d shrink", format.first, alpha, rotateMode)
                    << int(format.second) << alpha << rotateMode << 37 << false;
                QTest::addRow("%s %s rotate %d enlarge", format.first, alpha, rotateMode)
                    << int(format.second) << alpha << rotateMode << 130 << true;
            }
        }
    }
}

// The chain scales opaque images with straight alpha without Qt's premultiplying pass; the
// pixels must come out as Qt's own smooth scale gives them, translucent images included.
void ConvertEngineTest::scalingMatchesQt()
{
    QFETCH(int, format);
    QFETCH(QString, alpha);
    QFETCH(int, rotateMode);
    QFETCH(int, width);
    QFETCH(bool, enlarge);

    QImage source(90, 60, QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            // Translucent sources get alpha from 40 to 239 ((x * 3 + y) % 200 + 40), so
            // neighbouring pixels have different alpha and colour.
            const int a = alpha == QLatin1String("translucent") ? 40 + (x * 3 + y) % 200 : 255;
            source.setPixel(x, y, qRgba((x * 37) % 256, (y * 53) % 256, (x * y) % 256, a));
        }
    if (alpha == QLatin1String("one hole"))
        source.setPixel(45, 30, qRgba(255, 255, 255, 0));
    source = source.convertToFormat(QImage::Format(format));

    BatchOptions o = quietOptions();
    o.rotateMode = rotateMode;
    o.width = width;
    o.enlarge = enlarge;
    IQConvertEngine engine(&o);
    const QImage result = engine.process(source).convertToFormat(QImage::Format_ARGB32);

    // Qt's scale with Qt's exact quarter turn, the turn on the smaller of the two sizes.
    const QSize target = outputSize(source.width(), source.height(), &o);
    // Only RotateRight occurs here, so the turn is either 90 degrees or none.
    const QTransform turn = QTransform().rotate(rotateMode == RotateRight ? 90 : 0);
    QImage expected;
    // Enlarging turns first and then scales. Turned right, 90 x 60 becomes 60 x 90, and width 130
    // gives 130 x 195.
    if (enlarge) {
        expected = source.transformed(turn).scaled(target, Qt::IgnoreAspectRatio,
                                                   Qt::SmoothTransformation);
    } else {
        // A shrink scales first, so the target is transposed back to the unturned shape before
        // scaling.
        const QSize unturned = rotateMode == RotateRight ? target.transposed() : target;
        expected = source.scaled(unturned, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .transformed(turn);
    }
    expected = expected.convertToFormat(QImage::Format_ARGB32);

    // The comparison is exact, with no tolerance per channel.
    QCOMPARE(result.size(), expected.size());
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x)
            if (result.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                                     .arg(x).arg(y)
                                     .arg(result.pixel(x, y), 8, 16)
                                     .arg(expected.pixel(x, y), 8, 16)));
}

void ConvertEngineTest::defaultsKeepPixels()
{
    QImage source = numbered(QImage::Format_ARGB32);
    // 1000 dots per metre differs from the record's default resolution, so the replacement can be
    // seen.
    source.setDotsPerMeterX(1000);
    source.setDotsPerMeterY(1000);

    BatchOptions o = quietOptions();
    IQConvertEngine engine(&o);
    const QImage result = engine.process(source);
    QCOMPARE(result.size(), source.size());
    QCOMPARE(result.convertToFormat(QImage::Format_ARGB32), source);
    // The default 96 dpi replaces the source's resolution: 96 / 0.0254 = 3779.5 dots per metre,
    // stored as 3779.
    QCOMPARE(result.dotsPerMeterX(), 3779);
    QCOMPARE(result.dotsPerMeterY(), 3779);
    // The source keeps its own resolution.
    QCOMPARE(source.dotsPerMeterX(), 1000);

    // With nothing to change the pixels are not even copied.
    o.resizeEnabled = false;
    const QImage untouched = engine.process(source);
    // Equal constBits means the result shares the source's pixel buffer. With resizing off and
    // every other edit at its default, nothing detaches it.
    QCOMPARE(untouched.constBits(), source.constBits());
}

void ConvertEngineTest::nullSource()
{
    BatchOptions o = quietOptions();
    // Every kind of edit is set, so each step meets the null image. In the last check 20 x 40
    // turned right is 40 x 20, and width 10 gives 10 x 5.
    o.rotateMode = RotateRight;
    o.width = 10;
    o.borderWidth = 3;
    o.text = QStringLiteral("text");
    o.stampImage = filled(4, 4, Qt::red);
    IQConvertEngine engine(&o);
    QVERIFY(engine.process(QImage()).isNull());
    // A zero-width image counts as null and gives a null result too.
    QVERIFY(engine.process(QImage(0, 5, QImage::Format_RGB32)).isNull());
    // The engine still works for a real image afterwards.
    QCOMPARE(engine.process(filled(20, 40, Qt::white)).size(), QSize(10, 5));
}

// An edit that would make an image beyond the pixel limit gives a null image instead of trying.
void ConvertEngineTest::beyondPixelLimitRefused()
{
    BatchOptions o = quietOptions();
    o.resizeMode = ResizeByPercent;
    // 60000 percent of 101 x 61 is 60600 x 36600, about 2218 megapixels.
    o.percent = 60000;
    o.enlarge = true;
    IQConvertEngine engine(&o);
    QVERIFY(engine.process(filled(101, 61, Qt::white)).isNull());
    o.resizeMode = ResizeFree;
    o.width = 20000;
    o.height = 20000; // 400 megapixels
    // The limit therefore lies somewhere between the 260 megapixels accepted below and these 400.
    QVERIFY(engine.process(filled(10, 10, Qt::white)).isNull());
    o.height = 13000; // 260 megapixels: within the limit; not drawn here, only measured
    // At 4 bytes a pixel such an image would take about 1 GB.
    QCOMPARE(outputSize(10, 10, &o), QSize(20000, 13000));
    o.percent = 200;
    o.resizeMode = ResizeByPercent;
    // The engine reads the changed record: 200 percent of 101 x 61 is 202 x 122, and a refusal
    // does not leave the engine unusable.
    QCOMPARE(engine.process(filled(101, 61, Qt::white)).size(), QSize(202, 122));
}

void ConvertEngineTest::metadataKept_data()
{
    QTest::addColumn<int>("rotateMode");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("marks"); // border, text and image watermark drawn too
    QTest::newRow("scale only") << 0 << 40 << false;
    QTest::newRow("turn only") << 2 << 0 << false;
    QTest::newRow("scale and turn") << 2 << 20 << false;
    // Turned left, 120 x 80 is 80 x 120, and width 300 with enlarge gives 300 x 450.
    QTest::newRow("turn and enlarge") << 1 << 300 << false;
    // Marks alone keep the size, which is why the size check below lets rows with marks through.
    QTest::newRow("marks only") << 0 << 0 << true;
    QTest::newRow("turn, scale and marks") << 3 << 60 << true;
}

void ConvertEngineTest::metadataKept()
{
    QFETCH(int, rotateMode);
    QFETCH(int, width);
    QFETCH(bool, marks);

    QImage source = filled(120, 80, QColor(10, 20, 30), QImage::Format_RGBA8888);
    source.setColorSpace(QColorSpace::DisplayP3);
    source.setText(QStringLiteral("Author"), QStringLiteral("someone"));
    // A minimal big-endian TIFF block: the 'MM' order mark, the value 42, the offset 8 to IFD0, an
    // entry count of 0 and a next-IFD offset of 0, 14 bytes in all.
    const QByteArray exif("MM\0*\0\0\0\x08\0\0\0\0\0\0", 14);
    ImageMetadata::setExif(source, exif);
    source.setDotsPerMeterX(2000);
    source.setDotsPerMeterY(2000);

    BatchOptions o = quietOptions();
    o.rotateMode = rotateMode;
    o.width = width;
    o.enlarge = true;
    o.dpi = 0; // keep the resolution the image had
    if (marks) {
        o.borderWidth = 2;
        o.text = QStringLiteral("mark");
        o.stampImage = filled(8, 8, Qt::red);
    }
    IQConvertEngine engine(&o);
    const QImage result = engine.process(source);
    // Every row without marks changes the size, so the metadata must survive a resize or a turn,
    // not just an untouched image.
    QVERIFY(marks || result.size() != source.size());
    QCOMPARE(ImageMetadata::exif(result), exif);
    if (marks)
        QVERIFY(result.pixel(0, 0) != source.pixel(0, 0));
    QCOMPARE(result.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    QCOMPARE(result.text(QStringLiteral("Author")), QStringLiteral("someone"));
    QCOMPARE(result.dotsPerMeterX(), 2000);
    QCOMPARE(result.dotsPerMeterY(), 2000);
}

void ConvertEngineTest::thumbnailFollowsThePicture_data()
{
    QTest::addColumn<int>("rotateMode");
    QTest::addColumn<bool>("flip");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("thumbnailKept");
    QTest::newRow("no edit") << 0 << false << 0 << QString() << true;
    QTest::newRow("scaled down") << 0 << false << 40 << QString() << true;
    QTest::newRow("turned left") << 1 << false << 0 << QString() << false;
    QTest::newRow("turned half way") << 3 << false << 0 << QString() << false;
    QTest::newRow("mirrored") << 0 << true << 0 << QString() << false;
    QTest::newRow("turned and scaled") << 2 << false << 30 << QString() << false;
    QTest::newRow("text watermark") << 0 << false << 0 << QStringLiteral("mine") << false;
    // A blank text draws nothing, so the picture is unchanged and its thumbnail stays.
    QTest::newRow("blank text draws nothing") << 0 << false << 0 << QStringLiteral("  ") << true;
}

// A phone's EXIF block may carry a small copy of the photo (IFD1), which file browsers show in
// place of the picture. Once the picture is turned or drawn on, that copy shows something else
// (the photo sideways, or without its watermark): it is left out, and everything else stays.
void ConvertEngineTest::thumbnailFollowsThePicture()
{
    QFETCH(int, rotateMode);
    QFETCH(bool, flip);
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(bool, thumbnailKept);

    for (const bool little : {true, false}) {
        // Both byte orders are tried: 'II' little-endian and 'MM' big-endian.
        const QByteArray block = ExifTools::phoneBlock(little, 300, 2000, 1);
        const QMap<QString, QString> before = ExifTools::entries(block);
        // The starting block has a thumbnail entry, so its removal can be seen.
        QCOMPARE(before.value(QStringLiteral("thumbnail")), QStringLiteral("2000"));

        QImage source = filled(120, 80, QColor(10, 20, 30));
        ImageMetadata::setExif(source, block);
        BatchOptions o = quietOptions();
        o.rotateMode = rotateMode;
        o.flipHorizontal = flip;
        o.width = width;
        o.text = text;
        IQConvertEngine engine(&o);
        const QImage result = engine.process(source);
        QVERIFY(!result.isNull());

        const QByteArray written = ImageMetadata::exif(result);
        if (thumbnailKept) {
            // A kept thumbnail means the whole block is kept byte for byte.
            QCOMPARE(written, block);
            continue;
        }
        // A rewritten block keeps the source's byte order.
        QCOMPARE(written.startsWith("II"), little);
        QMap<QString, QString> after = ExifTools::entries(written);
        QVERIFY(!after.contains(QStringLiteral("thumbnail")));
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            QVERIFY2(!it.key().startsWith(QLatin1String("Exif.Thumbnail.")), qPrintable(it.key()));
        // Everything the photo says about itself is still there, as it was (the pointers to
        // the IFDs move with the layout).
        const QStringList pointers = {QStringLiteral("Exif.Image.ExifTag"), QStringLiteral("Exif.Image.GPSTag"),
                                      QStringLiteral("Exif.Photo.InteroperabilityTag")};
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key() == QLatin1String("thumbnail") || it.key().startsWith(QLatin1String("Exif.Thumbnail.")))
                continue;
            QVERIFY2(after.contains(it.key()), qPrintable(it.key()));
            // The IFD pointers must exist but may hold new offsets, so only their presence is
            // checked.
            if (!pointers.contains(it.key()))
                QCOMPARE(after.value(it.key()), it.value());
        }
    }
}

void ConvertEngineTest::thumbnailOfAStretchedPicture_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("resizeMode");
    QTest::addColumn<QSize>("size");   // width and height set in the resize panel
    QTest::addColumn<bool>("thumbnailKept");
    QTest::newRow("free, same shape") << QSize(120, 80) << int(ResizeFree) << QSize(60, 40) << true;
    // 61 x 40 is a pixel off the 60 x 40 that keeps the shape of 120 x 80, and the thumbnail
    // stays.
    QTest::newRow("free, a pixel off the shape") << QSize(120, 80) << int(ResizeFree) << QSize(61, 40) << true;
    QTest::newRow("free, stretched") << QSize(120, 80) << int(ResizeFree) << QSize(60, 60) << false;
    QTest::newRow("free, squeezed") << QSize(120, 80) << int(ResizeFree) << QSize(120, 40) << false;
    // Height 79 * 37 / 121 = 24.2 becomes a whole number, so the shape changes only by rounding.
    QTest::newRow("by width, rounded") << QSize(121, 79) << int(ResizeByWidth) << QSize(37, 0) << true;
    // Width 121 * 13 / 79 = 19.9 becomes a whole number, so the shape changes only by rounding.
    QTest::newRow("by height, rounded") << QSize(121, 79) << int(ResizeByHeight) << QSize(0, 13) << true;
    // 3 * 100 / 4000 is far below a pixel and becomes 1. The shape moves only because no picture
    // is thinner than one line, and the thumbnail stays.
    QTest::newRow("by width, a line left") << QSize(4000, 3) << int(ResizeByWidth) << QSize(100, 0) << true;
}

// Resized to another shape, the picture is stretched, and its EXIF thumbnail shows it as it
// was: it is left out. A resize that keeps the shape keeps the thumbnail.
void ConvertEngineTest::thumbnailOfAStretchedPicture()
{
    QFETCH(QSize, source);
    QFETCH(int, resizeMode);
    QFETCH(QSize, size);
    QFETCH(bool, thumbnailKept);
    const QByteArray block = ExifTools::phoneBlock(true, 300, 2000, 1);
    QImage image = filled(source.width(), source.height(), QColor(10, 20, 30));
    ImageMetadata::setExif(image, block);
    BatchOptions o = quietOptions();
    o.resizeMode = resizeMode;
    o.width = size.width();
    o.height = size.height();
    IQConvertEngine engine(&o);
    const QImage result = engine.process(image);
    QVERIFY(!result.isNull());
    // Every row changes the size, so a kept thumbnail is never just the untouched case.
    QVERIFY(result.size() != source);
    if (resizeMode == ResizeFree)
        QCOMPARE(result.size(), size);
    const QMap<QString, QString> after = ExifTools::entries(ImageMetadata::exif(result));
    // The rest of the block stays whether or not the thumbnail goes.
    QCOMPARE(after.value(QStringLiteral("Exif.Image.Make")), ExifTools::make());
    QCOMPARE(after.contains(QStringLiteral("thumbnail")), thumbnailKept);
}

void ConvertEngineTest::resolution_data()
{
    QTest::addColumn<bool>("resizeEnabled");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("dotsPerMeter");
    QTest::newRow("96 dpi") << true << 96 << 3779;
    // 72 / 0.0254 = 2834.6 dots per metre, truncated to 2834.
    QTest::newRow("72 dpi") << true << 72 << 2834;
    // 300 / 0.0254 = 11811.02, truncated to 11811.
    QTest::newRow("300 dpi") << true << 300 << 11811;
    // The resolution is only replaced while resizing is enabled and dpi is positive; otherwise the
    // source's 1234 stays.
    QTest::newRow("resize disabled") << false << 96 << 1234;
    QTest::newRow("dpi 0") << true << 0 << 1234;
    QTest::newRow("dpi negative") << true << -72 << 1234;
}

void ConvertEngineTest::resolution()
{
    QFETCH(bool, resizeEnabled);
    QFETCH(int, dpi);
    QFETCH(int, dotsPerMeter);

    QImage source = filled(8, 6, Qt::gray);
    source.setDotsPerMeterX(1234);
    source.setDotsPerMeterY(1234);
    BatchOptions o = quietOptions();
    o.resizeEnabled = resizeEnabled;
    o.dpi = dpi;
    o.width = 4; // ignored while resizing is disabled
    IQConvertEngine engine(&o);
    const QImage result = engine.process(source);
    // 8 x 6 at width 4 is 4 x 3, and the full 8 when resizing is disabled.
    QCOMPARE(result.width(), resizeEnabled ? 4 : 8);
    QCOMPARE(result.dotsPerMeterX(), dotsPerMeter);
    QCOMPARE(result.dotsPerMeterY(), dotsPerMeter);
}

void ConvertEngineTest::exifResolutionFollows_data()
{
    QTest::addColumn<bool>("stated");     // the block has a resolution at all
    QTest::addColumn<int>("statedValue");
    QTest::addColumn<int>("statedUnit");  // 2 inches, 3 centimetres
    QTest::addColumn<bool>("resizeEnabled");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("changed");
    QTest::newRow("phone's 72 dpi, 300 chosen") << true << 72 << 2 << true << 300 << true;
    QTest::newRow("phone's 72 dpi, 96 chosen") << true << 72 << 2 << true << 96 << true;
    // 118 per centimetre is about 300 dpi (118 * 2.54 = 299.7), but in another unit, so the block
    // is rewritten as 300 per inch.
    QTest::newRow("centimetres, 300 chosen") << true << 118 << 3 << true << 300 << true;
    // Already 300 per inch, the block stays byte for byte.
    QTest::newRow("already 300 dpi") << true << 300 << 2 << true << 300 << false;
    QTest::newRow("resize disabled") << true << 72 << 2 << false << 300 << false;
    QTest::newRow("no resolution chosen") << true << 72 << 2 << true << 0 << false;
    QTest::newRow("block states none") << false << 0 << 0 << true << 300 << false;
}

// The resolution written with the picture (JFIF, pHYs) and the one its EXIF block states must
// agree: readers that take the EXIF one first would show the photo's 72 dpi whatever was chosen.
void ConvertEngineTest::exifResolutionFollows()
{
    QFETCH(bool, stated);
    QFETCH(int, statedValue);
    QFETCH(int, statedUnit);
    QFETCH(bool, resizeEnabled);
    QFETCH(int, dpi);
    QFETCH(bool, changed);

    for (const bool little : {true, false}) {
        ExifTools::TiffBuilder b(little);
        QVector<ExifTools::TiffBuilder::Entry> ifd0 = {b.ascii(0x010F, ExifTools::make()),
                                            b.shortValue(0x0112, 1)};
        // XResolution (0x011A) and YResolution (0x011B) as whole-number rationals, and
        // ResolutionUnit (0x0128), all in IFD0.
        if (stated)
            ifd0 << b.rationals(0x011A, {{quint32(statedValue), 1}})
                 << b.rationals(0x011B, {{quint32(statedValue), 1}})
                 << b.shortValue(0x0128, quint16(statedUnit));
        // 0x8769 is the pointer to the Exif IFD, here holding only DateTimeOriginal (0x9003).
        ifd0 << b.pointer(0x8769, 1);
        const QByteArray block = b.build({ifd0, {b.ascii(0x9003, ExifTools::dateTaken())}}, -1, {});
        // The built block reads back, so a block that fails to parse is not mistaken for one the
        // engine changed.
        QCOMPARE(ExifTools::entries(block).value(QStringLiteral("Exif.Image.Make")), ExifTools::make());

        QImage source = filled(40, 30, QColor(10, 20, 30));
        ImageMetadata::setExif(source, block);
        BatchOptions o = quietOptions();
        o.resizeEnabled = resizeEnabled;
        o.dpi = dpi;
        IQConvertEngine engine(&o);
        const QImage result = engine.process(source);
        const QByteArray written = ImageMetadata::exif(result);
        if (!changed) {
            QCOMPARE(written, block);
            continue;
        }
        // The resolution is written as the rational dpi/1, for example 300/1, with unit 2
        // (inches).
        const QString value = QString::number(dpi) + QStringLiteral("/1");
        QMap<QString, QString> after = ExifTools::entries(written);
        QCOMPARE(after.value(QStringLiteral("Exif.Image.XResolution")), value);
        QCOMPARE(after.value(QStringLiteral("Exif.Image.YResolution")), value);
        QCOMPARE(after.value(QStringLiteral("Exif.Image.ResolutionUnit")), QStringLiteral("2"));
        // Nothing else of the block changes.
        QMap<QString, QString> before = ExifTools::entries(block);
        // The pointer to the Exif IFD may move when the block is rewritten, so it is left out of
        // the comparison with the resolution tags.
        for (const char *key : {"Exif.Image.XResolution", "Exif.Image.YResolution",
                                "Exif.Image.ResolutionUnit", "Exif.Image.ExifTag"}) {
            before.remove(QLatin1String(key));
            after.remove(QLatin1String(key));
        }
        QCOMPARE(after, before);

        // And the JPEG a batch writes says it in both places.
        IQImageSavingHelper saver;
        // Saving as JPEG must carry the changed block into the file's EXIF segment.
        const QByteArray jpeg = saver.encode(result, QStringLiteral("jpg"));
        const QByteArray inJpeg = ExifTools::jpegExifSegment(jpeg);
        QCOMPARE(ExifTools::entries(inJpeg).value(QStringLiteral("Exif.Image.XResolution")), value);
        // In the JFIF APP0 segment the units byte follows the five identifier bytes and the two
        // version bytes, at jfif + 7. The big-endian X density follows at jfif + 8.
        const int jfif = jpeg.indexOf("JFIF");
        QVERIFY(jfif > 0);
        QCOMPARE(int(uchar(jpeg[jfif + 7])), 1); // dots per inch
        QCOMPARE((uchar(jpeg[jfif + 8]) << 8) | uchar(jpeg[jfif + 9]), dpi);
    }
}

void ConvertEngineTest::exifPixelSizeFollows_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("stated");   // what the block says; empty: it says nothing
    QTest::addColumn<bool>("longs");     // stated as LONG rather than SHORT
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("percent");    // resize by percent; 0: none
    QTest::addColumn<QSize>("expected"); // empty: the block stays byte for byte

    QTest::newRow("halved") << QSize(40, 30) << QSize(40, 30) << false << 0 << 50 << QSize(20, 15);
    QTest::newRow("turned") << QSize(40, 30) << QSize(40, 30) << false << 90 << 0 << QSize(30, 40);
    QTest::newRow("halved, longs") << QSize(40, 30) << QSize(40, 30) << true << 0 << 50 << QSize(20, 15);
    QTest::newRow("no edit, already right") << QSize(40, 30) << QSize(40, 30) << false << 0 << 0 << QSize();
    // The file's own 30 x 40 against a stated 40 x 30: the block is corrected even without an
    // edit.
    QTest::newRow("no edit, the file's own turn") << QSize(30, 40) << QSize(40, 30) << false << 0 << 0
                                                  << QSize(30, 40);
    // A block that states no pixel size gets none added and stays byte for byte.
    QTest::newRow("states none") << QSize(40, 30) << QSize() << false << 0 << 50 << QSize();
    // Not cut to 16 bits: stated as a LONG instead.
    QTest::newRow("wider than a short") << QSize(70000, 2) << QSize(700, 2) << false << 0 << 0
                                        << QSize(70000, 2);
}

// Readers that show the EXIF size would show the photo's old one after a resize or a turn.
void ConvertEngineTest::exifPixelSizeFollows()
{
    QFETCH(QSize, source);
    QFETCH(QSize, stated);
    QFETCH(bool, longs);
    QFETCH(int, angle);
    QFETCH(int, percent);
    QFETCH(QSize, expected);

    for (const bool little : {true, false}) {
        ExifTools::TiffBuilder b(little);
        QVector<ExifTools::TiffBuilder::Entry> exifIfd = {b.ascii(0x9003, ExifTools::dateTaken())};
        if (stated.isValid()) {
            const auto value = [&](quint16 tag, int v) {
                // The stated size is written either as LONG or as SHORT; the SHORT case cuts the
                // value to 16 bits.
                return longs ? b.longValue(tag, quint32(v)) : b.shortValue(tag, quint16(v));
            };
            // 0xA002 and 0xA003 are PixelXDimension and PixelYDimension in the Exif IFD.
            exifIfd << value(0xA002, stated.width()) << value(0xA003, stated.height());
        }
        const QByteArray block = b.build({{b.ascii(0x010F, ExifTools::make()), b.shortValue(0x0112, 1),
                                           b.pointer(0x8769, 1)},
                                          exifIfd},
                                         -1, {});
        QImage image = filled(source.width(), source.height(), QColor(10, 20, 30));
        ImageMetadata::setExif(image, block);
        BatchOptions o = quietOptions();
        // Only angles 0 and 90 occur in the rows.
        o.rotateMode = angle == 90 ? RotateRight : RotateNone;
        // Percent 0 turns resizing off rather than asking for a size of 0.
        o.resizeEnabled = percent > 0;
        o.resizeMode = ResizeByPercent;
        o.percent = percent;
        IQConvertEngine engine(&o);
        const QImage result = engine.process(image);
        const QByteArray written = ImageMetadata::exif(result);
        if (!expected.isValid()) {
            QCOMPARE(written, block);
            continue;
        }
        // The 70000-pixel-wide source is above 65535, so its stated width only fits as a LONG.
        QCOMPARE(result.size(), expected);
        QMap<QString, QString> after = ExifTools::entries(written);
        QCOMPARE(after.value(QStringLiteral("Exif.Photo.PixelXDimension")), QString::number(expected.width()));
        QCOMPARE(after.value(QStringLiteral("Exif.Photo.PixelYDimension")), QString::number(expected.height()));
        // Nothing else of the block changes.
        QMap<QString, QString> before = ExifTools::entries(block);
        for (const char *key : {"Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension", "Exif.Image.ExifTag"}) {
            before.remove(QLatin1String(key));
            after.remove(QLatin1String(key));
        }
        QCOMPARE(after, before);
    }
}

void ConvertEngineTest::border_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("width");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("band"); // expected band width; -1: the whole image

    const QColor red(255, 0, 0);
    QTest::newRow("2 pixels") << true << 2 << red << 2;
    QTest::newRow("translucent") << true << 2 << QColor(255, 0, 0, 128) << 2;
    // A 3-pixel band on a 10 x 8 image leaves a 4 x 2 centre white.
    QTest::newRow("one short of half") << true << 3 << red << 3;
    // 4 is half the height 8, so the bands meet and the whole image is border.
    QTest::newRow("half the height") << true << 4 << red << -1;
    QTest::newRow("wider than the image") << true << 99 << red << -1;
    // Width 0 draws nothing, and neither does a disabled border.
    QTest::newRow("width 0") << true << 0 << red << 0;
    QTest::newRow("disabled") << false << 2 << red << 0;
}

void ConvertEngineTest::border()
{
    QFETCH(bool, enabled);
    QFETCH(int, width);
    QFETCH(QColor, colour);
    QFETCH(int, band);

    const QImage source = filled(10, 8, Qt::white);
    BatchOptions o = quietOptions();
    o.borderEnabled = enabled;
    o.borderWidth = width;
    o.borderColor = colour;
    IQConvertEngine engine(&o);
    const QImage result = engine.process(source);
    QCOMPARE(result.size(), source.size());

    // Every border pixel is blended once: corners look like the edges.
    QImage expectedBorder = filled(1, 1, Qt::white);
    // Painting the colour once over a white pixel with QPainter gives the exact value every border
    // pixel must have, translucent colours included.
    QPainter(&expectedBorder).fillRect(0, 0, 1, 1, colour);
    const QRgb borderPixel = expectedBorder.pixel(0, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            // band < 0 covers the whole image, and band 0 makes inBand false everywhere.
            const bool inBand = band < 0 || x < band || y < band || x >= 10 - band || y >= 8 - band;
            QCOMPARE(result.pixel(x, y), inBand ? borderPixel : QColor(Qt::white).rgb());
        }
    // The source keeps its own pixels.
    QCOMPARE(source.pixel(0, 0), QColor(Qt::white).rgb());
}

void ConvertEngineTest::paletteImageIsPainted()
{
    // QPainter does not paint on Indexed8 images, yet the blue corner below must show that the
    // border reached the pixels.
    QImage source(10, 10, QImage::Format_Indexed8);
    source.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    source.fill(0);
    BatchOptions o = quietOptions();
    o.borderWidth = 1;
    o.borderColor = QColor(0, 0, 255);
    IQConvertEngine engine(&o);
    const QImage result = engine.process(source);
    // (0, 0) lies under the 1-pixel border.
    QCOMPARE(result.pixelColor(0, 0), QColor(0, 0, 255));
    // The inside keeps the palette's white.
    QCOMPARE(result.pixelColor(5, 5), QColor(255, 255, 255));
}

// Qt's reader gives a file named "name@2x.heic" a device pixel ratio of 2; border, text and
// watermark are still measured and placed in the image's own pixels.
void ConvertEngineTest::paintsInPixelsWhateverThePixelRatio()
{
    BatchOptions o = quietOptions();
    o.borderWidth = 2;
    o.borderColor = QColor(0, 0, 255);
    o.text = QStringLiteral("Ab");
    o.textColor = QColor(0, 160, 0);
    o.textSize = 12;
    o.textPosition = PositionCenter;
    o.stampImage = filled(6, 4, Qt::red);
    o.stampPosition = PositionBottomRight;

    const QImage plain = filled(60, 40, Qt::white);
    QImage doubled = plain.copy();
    // A device pixel ratio of 2 on the same pixels, as Qt gives a file named with @2x.
    doubled.setDevicePixelRatio(2);

    IQConvertEngine plainEngine(&o);
    // Two engines, so that each prepares its own watermark from the same record.
    IQConvertEngine doubledEngine(&o);
    const QImage expected = plainEngine.process(plain);
    const QImage result = doubledEngine.process(doubled);
    QCOMPARE(result.size(), expected.size());
    QCOMPARE(result.devicePixelRatio(), 2.0);
    // The watermark sits against the border's outer edge, the border is 2 pixels wide.
    QCOMPARE(result.pixelColor(54, 36), QColor(Qt::red));
    // (2, 2) lies just inside the 2-pixel border and away from the watermark and the centred text,
    // so it keeps the photo's white.
    QCOMPARE(result.pixelColor(2, 2), QColor(Qt::white));
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x)
            if (result.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs").arg(x).arg(y)));

    // The same for a watermark image read from such a file.
    o.stampImage.setDevicePixelRatio(2);
    // A new engine, because an engine keeps the watermark it prepared first (see
    // stampCachedPerEngine).
    IQConvertEngine stampEngine(&o);
    const QImage stamped = stampEngine.process(plain);
    for (int y = 0; y < stamped.height(); ++y)
        for (int x = 0; x < stamped.width(); ++x)
            if (stamped.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("watermark: pixel %1,%2 differs").arg(x).arg(y)));
}

void ConvertEngineTest::stampPlacement_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QRect>("expected");
    // A 20 x 10 mark on a 101 x 81 image; halves truncate.
    QTest::newRow("0 top left") << 0 << QRect(0, 0, 20, 10);
    // 81 - 10 = 71 puts the mark against the bottom edge.
    QTest::newRow("1 bottom left") << 1 << QRect(0, 71, 20, 10);
    // Centred: (101 - 20) / 2 = 40.5 truncated to 40, and (81 - 10) / 2 = 35.5 truncated to 35.
    QTest::newRow("2 centre") << 2 << QRect(40, 35, 20, 10);
    // 101 - 20 = 81 puts the mark against the right edge.
    QTest::newRow("3 top right") << 3 << QRect(81, 0, 20, 10);
    QTest::newRow("4 bottom right") << 4 << QRect(81, 71, 20, 10);
    QTest::newRow("5 top centre") << 5 << QRect(40, 0, 20, 10);
    QTest::newRow("6 bottom centre") << 6 << QRect(40, 71, 20, 10);
    // Position 7 places the mark at stampX and stampY, here 13 and 17.
    QTest::newRow("7 custom") << 7 << QRect(13, 17, 20, 10);
    // Any position outside 0 to 7 falls back to the top left.
    QTest::newRow("9 unknown") << 9 << QRect(0, 0, 20, 10);
    QTest::newRow("-1 unknown") << -1 << QRect(0, 0, 20, 10);
}

void ConvertEngineTest::stampPlacement()
{
    QFETCH(int, position);
    QFETCH(QRect, expected);

    // watermarkRect gives the placement alone, and the drawn mark must cover exactly that
    // rectangle.
    QCOMPARE(watermarkRect(QSize(101, 81), QSize(20, 10), position, 13, 17), expected);

    BatchOptions o = quietOptions();
    o.stampImage = filled(20, 10, Qt::red, QImage::Format_ARGB32);
    o.stampPosition = position;
    o.stampX = 13;
    o.stampY = 17;
    IQConvertEngine engine(&o);
    const QImage result = engine.process(filled(101, 81, Qt::white));
    QCOMPARE(paintedRect(result, QColor(Qt::white).rgb()), expected);
    // An opaque mark at full opacity leaves its colour unblended.
    QCOMPARE(result.pixelColor(expected.center()), QColor(Qt::red));
}

void ConvertEngineTest::stampRotatesAboutItsCentre()
{
    // Left half red, right half blue; turned clockwise the red half ends on top.
    QImage mark = filled(20, 10, Qt::blue, QImage::Format_ARGB32);
    QPainter(&mark).fillRect(0, 0, 10, 10, Qt::red);

    BatchOptions o = quietOptions();
    o.stampImage = mark;
    o.stampPosition = PositionCenter;
    o.stampAngle = 90;
    IQConvertEngine engine(&o);
    const QImage result = engine.process(filled(101, 81, Qt::white));
    // Placed at (40, 35, 20, 10), centre (49, 39); turned it covers x 44..53, y 30..49.
    const QRect painted = paintedRect(result, QColor(Qt::white).rgb());
    // One pixel of tolerance on each edge allows for rounding where the turned mark is drawn.
    QVERIFY2(qAbs(painted.left() - 44) <= 1 && qAbs(painted.top() - 30) <= 1
                 && qAbs(painted.width() - 10) <= 1 && qAbs(painted.height() - 20) <= 1,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(painted.x()).arg(painted.y())
                            .arg(painted.width()).arg(painted.height())));
    // (48, 33) lies in the upper half of the turned mark and (48, 46) in the lower.
    QCOMPARE(result.pixelColor(48, 33), QColor(Qt::red));
    QCOMPARE(result.pixelColor(48, 46), QColor(Qt::blue));
}

void ConvertEngineTest::stampOpacityAndScale_data()
{
    QTest::addColumn<int>("opacity");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("alpha");
    // 400 x 200 at 50 percent is 200 x 100, and opacity 128 gives alpha 128 on a transparent
    // background.
    QTest::newRow("half opacity, half size") << 128 << 50 << QSize(200, 100) << 128;
    QTest::newRow("opaque, full size") << 255 << 100 << QSize(400, 200) << 255;
    // 400 * 33 / 100 = 132 and 200 * 33 / 100 = 66.
    QTest::newRow("odd scale truncates") << 255 << 33 << QSize(132, 66) << 255;
    // Opacity above 255 acts as 255.
    QTest::newRow("opacity above range") << 300 << 100 << QSize(400, 200) << 255;
    // Opacity below 0 draws nothing.
    QTest::newRow("opacity below range") << -5 << 100 << QSize(0, 0) << 0;
    // Scale 0, and a scale far beyond any image, draw nothing at all.
    QTest::newRow("scale 0") << 255 << 0 << QSize(0, 0) << 0;
    QTest::newRow("scale beyond any image") << 255 << 2000000000 << QSize(0, 0) << 0;
}

void ConvertEngineTest::stampOpacityAndScale()
{
    QFETCH(int, opacity);
    QFETCH(int, scale);
    QFETCH(QSize, size);
    QFETCH(int, alpha);

    BatchOptions o = quietOptions();
    o.stampImage = filled(400, 200, QColor(0, 128, 255), QImage::Format_ARGB32);
    o.stampOpacity = opacity;
    o.stampScale = scale;
    IQConvertEngine engine(&o);
    // On a fully transparent ARGB32 background the result's alpha is the mark's own.
    const QImage result = engine.process(filled(500, 300, Qt::transparent, QImage::Format_ARGB32));
    // Qt::transparent fills with qRgba(0, 0, 0, 0), which is the background compared here.
    const QRect painted = paintedRect(result, qRgba(0, 0, 0, 0));
    QCOMPARE(painted.size(), size);
    if (!size.isEmpty()) {
        QCOMPARE(painted.topLeft(), QPoint(0, 0));
        // One unit of tolerance allows for the rounding of opacity into alpha.
        QVERIFY2(qAbs(qAlpha(result.pixel(size.width() / 2, size.height() / 2)) - alpha) <= 1,
                 qPrintable(QString::number(qAlpha(result.pixel(1, 1)))));
    }
}

void ConvertEngineTest::stampFadedInAnyPixelFormat_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("scale");
    // A watermark picture as its file gives it: 8 bits a channel with or without alpha, or 16
    // (a 16-bit PNG), scaled or at its own size.
    const struct
    {
        const char *name;
        QImage::Format format;
    } formats[] = {{"ARGB32", QImage::Format_ARGB32},
                   {"RGBA8888", QImage::Format_RGBA8888},
                   {"RGBA64", QImage::Format_RGBA64},
                   {"RGB32", QImage::Format_RGB32}};
    // Four pixel formats, each at its own size, enlarged and shrunk.
    for (const auto &f : formats)
        for (const int scale : {100, 150, 50})
            QTest::addRow("%s at %d%%", f.name, scale) << int(f.format) << scale;
}

void ConvertEngineTest::stampFadedInAnyPixelFormat()
{
    QFETCH(int, format);
    QFETCH(int, scale);

    const QColor colour(0, 128, 255, 200);
    BatchOptions o = quietOptions();
    o.stampImage = filled(40, 20, colour, QImage::Format(format));
    o.stampOpacity = 128;
    o.stampScale = scale;
    IQConvertEngine engine(&o);
    const QImage result = engine.process(filled(100, 100, Qt::white));

    // 40 x 20 at 150 percent is 60 x 30, and at 50 percent 20 x 10.
    const QSize size(40 * scale / 100, 20 * scale / 100);
    QCOMPARE(paintedRect(result, QColor(Qt::white).rgb()), QRect(QPoint(0, 0), size));
    // The picture's own alpha times the opacity, over white.
    const double alpha = (o.stampImage.hasAlphaChannel() ? colour.alphaF() : 1.0) * 128 / 255;
    // Each channel is blended over white and rounded. Red 0 at alpha 0.394 gives 255 * 0.606 +
    // 0.5, so 155.
    const auto over = [&](int c) { return int(c * alpha + 255 * (1 - alpha) + 0.5); };
    const QColor expected(over(colour.red()), over(colour.green()), over(colour.blue()));
    const QColor painted = result.pixelColor(size.width() / 2, size.height() / 2);
    // Two units of tolerance, since the formats round on different paths.
    QVERIFY2(nearColour(painted, expected, 2),
             qPrintable(describeColour(painted) + QLatin1String(" instead of ")
                        + describeColour(expected)));
}

void ConvertEngineTest::stampCachedPerEngine()
{
    BatchOptions o = quietOptions();
    o.stampImage = filled(10, 10, Qt::red, QImage::Format_ARGB32);
    IQConvertEngine batchEngine(&o);
    const QImage first = batchEngine.process(filled(50, 50, Qt::white));
    QCOMPARE(first.pixelColor(5, 5), QColor(Qt::red));

    // Later images of the same engine keep the prepared mark, whatever the record says now;
    // the placement still follows the record.
    o.stampImage = filled(10, 10, Qt::green, QImage::Format_ARGB32);
    // The scale is part of the prepared mark too, so the red mark stays 10 x 10 and only moves, to
    // (40, 40) at the bottom right.
    o.stampScale = 50;
    o.stampPosition = PositionBottomRight;
    const QImage second = batchEngine.process(filled(50, 50, Qt::white));
    QCOMPARE(paintedRect(second, QColor(Qt::white).rgb()), QRect(40, 40, 10, 10));
    QCOMPARE(second.pixelColor(45, 45), QColor(Qt::red));

    // A new engine prepares the mark afresh.
    IQConvertEngine nextEngine(&o);
    const QImage third = nextEngine.process(filled(50, 50, Qt::white));
    // The fresh engine scales the green mark to 50 percent, 5 x 5, against the corner at (45, 45).
    QCOMPARE(paintedRect(third, QColor(Qt::white).rgb()), QRect(45, 45, 5, 5));
    QCOMPARE(third.pixelColor(47, 47), QColor(Qt::green));
}

namespace {

// The colours of the marks as picked on an sRGB screen: none of them a primary, so that the
// same numbers read in a wider space fall inside sRGB and show the difference.
const QColor borderPick(200, 60, 40);
const QColor textPick(40, 90, 200);
const QColor stampPick(30, 150, 90);

// A record drawing one mark ("border", "text" or "stamp") in its picked colour; the watermark
// image is in stampSpace, its pixels chosen to show stampPick there.
BatchOptions markOptions(const QString &mark, const QColorSpace &stampSpace)
{
    BatchOptions o = quietOptions();
    if (mark == QLatin1String("border")) {
        // A 6-pixel border.
        o.borderWidth = 6;
        o.borderColor = borderPick;
    } else if (mark == QLatin1String("text")) {
        o.text = QStringLiteral("HH");
        o.textColor = textPick;
        o.textSize = 40;
        o.textStyle = TextBold;
        o.textPosition = PositionCenter;
    } else {
        QColor pixel = stampPick;
        // The sRGB pick is mapped into stampSpace, so the watermark pixels mean stampPick when
        // read in that space. Without a space the pick is used as it stands.
        if (stampSpace.isValid())
            pixel = QColorSpace(QColorSpace::SRgb).transformationToColorSpace(stampSpace).map(pixel);
        o.stampImage = filled(24, 12, pixel, QImage::Format_ARGB32);
        // An invalid QColorSpace leaves the watermark image without a space.
        o.stampImage.setColorSpace(stampSpace);
        o.stampPosition = PositionCenter;
    }
    return o;
}

QColor pickFor(const QString &mark)
{
    if (mark == QLatin1String("border"))
        return borderPick;
    // Any mark other than border or text is the watermark image.
    return mark == QLatin1String("text") ? textPick : stampPick;
}

} // namespace

void ConvertEngineTest::marksKeepTheirColours_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<int>("format");
    QTest::addColumn<QColorSpace>("photoSpace");
    QTest::addColumn<QColorSpace>("stampSpace");

    const QColorSpace none;
    const QColorSpace srgb(QColorSpace::SRgb);
    const QColorSpace p3(QColorSpace::DisplayP3);
    const QColorSpace adobe(QColorSpace::AdobeRgb);
    const int rgba = int(QImage::Format_RGBA8888);
    const int rgb32 = int(QImage::Format_RGB32);
    for (const char *mark : {"border", "text"}) {
        const QString m = QLatin1String(mark);
        QTest::addRow("%s, Display P3 RGBA8888", mark) << m << rgba << p3 << none;
        QTest::addRow("%s, Display P3 RGB32", mark) << m << rgb32 << p3 << none;
        QTest::addRow("%s, Adobe RGB", mark) << m << rgba << adobe << none;
        QTest::addRow("%s, sRGB", mark) << m << rgba << srgb << none;
        // Each photo space is tried in RGBA8888, and some also in RGB32, so both a format with
        // alpha and one without are drawn on.
        QTest::addRow("%s, no colour space", mark) << m << rgb32 << none << none;
    }
    const QString stamp = QStringLiteral("stamp");
    QTest::newRow("stamp without space, Display P3") << stamp << rgba << p3 << none;
    QTest::newRow("stamp in sRGB, Display P3") << stamp << rgb32 << p3 << srgb;
    QTest::newRow("stamp in Display P3, Display P3") << stamp << rgba << p3 << p3;
    QTest::newRow("stamp in Adobe RGB, Display P3") << stamp << rgba << p3 << adobe;
    QTest::newRow("stamp in Display P3, sRGB") << stamp << rgba << srgb << p3;
    QTest::newRow("stamp in Display P3, no colour space") << stamp << rgb32 << none << p3;
    QTest::newRow("stamp without space, sRGB") << stamp << rgba << srgb << none;
    QTest::newRow("stamp in sRGB, sRGB") << stamp << rgba << srgb << srgb;
    QTest::newRow("stamp without space, no colour space") << stamp << rgb32 << none << none;
}

// Colours are picked, and watermark images mostly made, in sRGB; drawn on a photo of a wider
// space (a phone's Display P3) they are brought into it first, so that the output read with its
// profile shows them as picked. An sRGB photo, or one without a colour space, is drawn on
// exactly as before.
void ConvertEngineTest::marksKeepTheirColours()
{
    QFETCH(QString, mark);
    QFETCH(int, format);
    QFETCH(QColorSpace, photoSpace);
    QFETCH(QColorSpace, stampSpace);

    const QColor picked = pickFor(mark);
    BatchOptions o = markOptions(mark, stampSpace);
    QImage photo = filled(96, 64, QColor(128, 128, 128), QImage::Format(format));
    photo.setColorSpace(photoSpace);
    IQConvertEngine engine(&o);
    const QImage result = engine.process(photo);
    // The result stays tagged with the photo's own space.
    QCOMPARE(result.colorSpace(), photoSpace);

    // The same marks drawn with the numbers as they stand: the photo without a colour space and
    // a watermark image of sRGB pixels.
    BatchOptions plainRecord = markOptions(mark, QColorSpace());
    // The plain run has the same pixels without a space, so its marks carry their numbers
    // unchanged.
    QImage plainPhoto = photo.copy();
    plainPhoto.setColorSpace(QColorSpace());
    IQConvertEngine plainEngine(&plainRecord);
    const QImage plain = plainEngine.process(plainPhoto);
    QCOMPARE(plain.size(), result.size());

    // Pixels the mark covers fully, where the plain drawing has the picked numbers.
    QVector<QPoint> covered;
    // Covered pixels are those that equal the pick exactly in the plain drawing. Anti-aliased text
    // edges blend with the grey and are left out.
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixelColor(x, y) == picked)
                covered << QPoint(x, y);
    // At least 20 covered pixels, so the loop below cannot pass on an empty set.
    QVERIFY2(covered.size() >= 20, qPrintable(QString::number(covered.size())));

    // A tagged result is converted to sRGB, the way it is shown when read with its profile; an
    // untagged one is read as it stands.
    const QImage seen = photoSpace.isValid()
                            ? result.convertedToColorSpace(QColorSpace(QColorSpace::SRgb))
                            : result;
    for (const QPoint &p : covered) {
        const QColor shown = seen.pixelColor(p);
        // Two units of tolerance per channel, for the rounding of converting into the photo's
        // space and back to sRGB.
        QVERIFY2(nearColour(shown, picked, 2),
                 qPrintable(QStringLiteral("pixel %1,%2 shows %3 for %4").arg(p.x()).arg(p.y())
                                .arg(describeColour(shown), describeColour(picked))));
    }

    const bool sRgbPhoto = !photoSpace.isValid() || photoSpace == QColorSpace(QColorSpace::SRgb);
    const bool sRgbStamp = !stampSpace.isValid() || stampSpace == QColorSpace(QColorSpace::SRgb);
    // When neither photo nor watermark needs converting, the result must equal the plain drawing
    // byte for byte. Both formats here take 4 bytes a pixel, so each row is compared over width *
    // 4 bytes.
    if (sRgbPhoto && sRgbStamp) {
        QCOMPARE(result.format(), plain.format());
        for (int y = 0; y < result.height(); ++y)
            QVERIFY2(std::memcmp(result.constScanLine(y), plain.constScanLine(y),
                                 size_t(result.width()) * 4) == 0,
                     qPrintable(QStringLiteral("row %1 differs").arg(y)));
    }
}

// One engine draws its watermark on photos of several colour spaces in turn, as a batch of
// mixed files does: each gets the watermark in its own space, and an sRGB photo after a P3 one
// gets the very pixels it got first.
void ConvertEngineTest::stampFollowsEachPhotosColourSpace()
{
    BatchOptions o = markOptions(QStringLiteral("stamp"), QColorSpace());
    IQConvertEngine engine(&o);
    const QColorSpace srgb(QColorSpace::SRgb);
    // sRGB comes first and last, and Display P3 twice, so the engine must go back and forth
    // between spaces.
    const QList<QColorSpace> spaces = {srgb, QColorSpace(QColorSpace::DisplayP3),
                                       QColorSpace(QColorSpace::AdobeRgb), QColorSpace(),
                                       QColorSpace(QColorSpace::DisplayP3), srgb};
    QImage firstSrgb;
    for (int i = 0; i < spaces.size(); ++i) {
        const QColorSpace &space = spaces.at(i);
        QImage photo = filled(60, 40, Qt::white, QImage::Format_RGBA8888);
        photo.setColorSpace(space);
        const QImage result = engine.process(photo);
        const QImage seen = space.isValid() ? result.convertedToColorSpace(srgb) : result;
        // (30, 20) is the centre of the 60 x 40 photo and lies inside the centred 24 x 12
        // watermark.
        const QColor shown = seen.pixelColor(30, 20);
        QVERIFY2(nearColour(shown, stampPick, 2),
                 qPrintable(QStringLiteral("photo %1: %2").arg(i).arg(describeColour(shown))));
        // The later sRGB result must equal the first exactly, so nothing prepared for P3 or Adobe
        // RGB carries over to it.
        if (space == srgb) {
            if (firstSrgb.isNull())
                firstSrgb = result;
            else
                QCOMPARE(result, firstSrgb);
        }
    }
}

void ConvertEngineTest::textPlacement_data()
{
    QTest::addColumn<int>("position");
    // Positions 0 to 7, plus 9, which matches none of them.
    for (int position = 0; position <= 7; ++position)
        QTest::newRow(qPrintable(QString::number(position))) << position;
    QTest::newRow("9 unknown") << 9;
}

void ConvertEngineTest::textPlacement()
{
    QFETCH(int, position);

    BatchOptions o = quietOptions();
    o.text = QStringLiteral("Mark");
    o.textColor = Qt::black;
    o.textSize = 40;
    o.textPosition = position;
    o.textX = 300;
    o.textY = 200;
    const QSize imageSize(1000, 800);
    IQConvertEngine engine(&o);
    const QImage result = engine.process(filled(imageSize.width(), imageSize.height(), Qt::white));

    // The expected box is measured with the record's font at pixel size 40, under the same
    // word-wrap flags within the image. watermarkRect then places it as it would a watermark
    // image.
    QFont font = o.textFont;
    font.setPixelSize(40);
    const QSize textSize = QFontMetrics(font)
                               .boundingRect(QRect(QPoint(0, 0), imageSize),
                                             Qt::TextWordWrap | Qt::TextDontClip, o.text)
                               .size();
    const QRect expected = watermarkRect(imageSize, textSize, position, 300, 200);
    const QRect painted = paintedRect(result, QColor(Qt::white).rgb());
    QVERIFY(!painted.isEmpty());
    // The glyphs must lie within the measured box, which includes the line's full height and the
    // side bearings around them.
    QVERIFY2(expected.contains(painted),
             qPrintable(QStringLiteral("painted %1,%2 %3x%4 outside %5,%6 %7x%8")
                            .arg(painted.x()).arg(painted.y()).arg(painted.width())
                            .arg(painted.height()).arg(expected.x()).arg(expected.y())
                            .arg(expected.width()).arg(expected.height())));
    // The glyphs fill most of the measured rectangle.
    QVERIFY(painted.width() * 2 > expected.width());
    // A looser bound for height, since the line box also has room for descenders that "Mark" does
    // not use.
    QVERIFY(painted.height() * 3 > expected.height());
}

void ConvertEngineTest::textNeedsNonBlankText_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("empty") << true << "" << false;
    QTest::newRow("spaces") << true << "   " << false;
    // Tabs and newlines count as blank just as spaces do.
    QTest::newRow("white space") << true << "\t\n " << false;
    QTest::newRow("letter") << true << "A" << true;
    QTest::newRow("disabled") << false << "A" << false;
}

void ConvertEngineTest::textNeedsNonBlankText()
{
    QFETCH(bool, enabled);
    QFETCH(QString, text);
    QFETCH(bool, drawn);

    BatchOptions o = quietOptions();
    // Resizing is off, so any difference from the source comes from the text alone.
    o.resizeEnabled = false;
    o.textEnabled = enabled;
    o.text = text;
    o.textPosition = PositionCenter;
    IQConvertEngine engine(&o);
    const QImage source = filled(200, 100, Qt::white);
    const QImage result = engine.process(source);
    // Any changed pixel counts as drawn.
    QCOMPARE(result != source, drawn);
}

void ConvertEngineTest::textKeepsItsSpaces()
{
    BatchOptions o = quietOptions();
    // One engine serves both runs, and the text is read from the record at each call.
    o.textSize = 40;
    o.text = QStringLiteral("A");
    IQConvertEngine engine(&o);
    const QImage bare = engine.process(filled(400, 200, Qt::white));
    o.text = QStringLiteral(" A ");
    const QImage spaced = engine.process(filled(400, 200, Qt::white));

    // Bottom right: the trailing blank keeps the glyph away from the right edge.
    const QRect a = paintedRect(bare, QColor(Qt::white).rgb());
    const QRect b = paintedRect(spaced, QColor(Qt::white).rgb());
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    QVERIFY2(b.right() < a.right(), qPrintable(QStringLiteral("%1 %2").arg(a.right()).arg(b.right())));
    // The same glyph, give or take the pixel that sub-pixel placement may add.
    QVERIFY(qAbs(b.width() - a.width()) <= 1 && qAbs(b.height() - a.height()) <= 1);
}

void ConvertEngineTest::fittedTextSize()
{
    QImage canvas(600, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    const QRect area = canvas.rect();
    const QString text = QStringLiteral("Wide");
    const int flags = Qt::TextWordWrap | Qt::TextDontClip;

    QFont font; // sized in points
    // fitTextSize tries pixel sizes 3, 7, 11 and so on, in steps of 4, until the text's bounding
    // width within the area reaches the target. It sets that size on the font and on the painter.
    IQConvertEngine::fitTextSize(painter, area, 300, text, font);
    QVERIFY(font.pixelSize() >= 3);
    QCOMPARE((font.pixelSize() - 3) % 4, 0);
    QCOMPARE(painter.font().pixelSize(), font.pixelSize());
    QVERIFY(painter.fontMetrics().boundingRect(area, flags, text).width() >= 300);
    // It stops at the first size that reaches the target.
    if (font.pixelSize() > 3) {
        QFont smaller = font;
        smaller.setPixelSize(font.pixelSize() - 4);
        QVERIFY(QFontMetrics(smaller).boundingRect(area, flags, text).width() < 300);
    }

    // A text already wide enough is left alone.
    QFont big;
    big.setPixelSize(80);
    // 80 is not of the form 3 + 4k, so an unchanged 80 shows that no stepping took place.
    IQConvertEngine::fitTextSize(painter, area, 10, text, big);
    QCOMPARE(big.pixelSize(), 80);

    // The fitted mode of the chain reaches its share of the image width.
    BatchOptions o = quietOptions();
    o.resizeEnabled = false;
    o.text = text;
    // Mode 0 is the fitted size, its target textSizeRatio times the image width: 0.5 * 600 = 300
    // pixels.
    o.textSizeMode = 0;
    o.textSizeRatio = 0.5;
    o.textPosition = PositionTopLeft;
    IQConvertEngine engine(&o);
    const QImage result = engine.process(filled(600, 300, Qt::white));
    const QRect painted = paintedRect(result, QColor(Qt::white).rgb());
    // The painted glyphs are narrower than the measured box, so the range is loose, 240 to 400,
    // around the 300 target.
    QVERIFY2(painted.width() >= 240 && painted.width() <= 400,
             qPrintable(QString::number(painted.width())));
}

void ConvertEngineTest::markColoursNoted_data()
{
    QTest::addColumn<QString>("marks");
    QTest::addColumn<bool>("p3");
    QTest::addColumn<bool>("translucent");
    QTest::newRow("none") << "none" << false << false;
    QTest::newRow("logo") << "logo" << false << false;
    QTest::newRow("text") << "text" << false << false;
    QTest::newRow("border") << "border" << false << false;
    QTest::newRow("all three") << "all" << false << false;
    QTest::newRow("all three, Display P3 photo") << "all" << true << false;
    QTest::newRow("translucent border, faded logo") << "all" << false << true;
}

// The colours noted for a GIF are those the marks left on the picture, in its own numbers:
// the solid ones exactly, the others near pixels the marks changed; the picture is the same
// whether they are noted or not.
void ConvertEngineTest::markColoursNoted()
{
    QFETCH(QString, marks);
    QFETCH(bool, p3);
    QFETCH(bool, translucent);
    QImage photo = TestTools::photoLike(400, 300, 4);
    if (p3)
        photo.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    BatchOptions o = quietOptions();
    o.resizeEnabled = false;
    TestTools::addMarks(&o, marks);
    if (translucent) {
        o.borderWidth = 4;
        o.borderColor = QColor(40, 70, 230, 128);
        o.stampOpacity = 128;
    }
    IQConvertEngine engine(&o);
    QVector<QRgb> noted = {qRgb(1, 2, 3)}; // what was there goes
    const QImage result = engine.process(photo, &noted);
    QCOMPARE(engine.process(photo), result);
    if (marks == QLatin1String("none")) {
        QVERIFY(noted.isEmpty());
        return;
    }
    QVERIFY(!noted.isEmpty());
    // The list stays short: at most 1 + 4 + 1 + 6 + 12 = 24 entries.
    QVERIFY(noted.size() <= 1 + 4 + 1 + 6 + 12);

    const QImage before = photo.convertToFormat(QImage::Format_ARGB32);
    // Both images are compared in ARGB32, so the photo's own format does not matter.
    const QImage after = result.convertToFormat(QImage::Format_ARGB32);
    QVector<QRgb> changed;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y))
                changed << after.pixel(x, y);
    // Each noted colour must lie within 15 of some changed pixel in red, green and blue; alpha is
    // not compared.
    for (QRgb colour : noted) {
        bool near = false;
        for (int i = 0; i < changed.size() && !near; ++i)
            near = qAbs(qRed(colour) - qRed(changed[i])) <= 15
                   && qAbs(qGreen(colour) - qGreen(changed[i])) <= 15
                   && qAbs(qBlue(colour) - qBlue(changed[i])) <= 15;
        QVERIFY2(near, qPrintable(describeColour(QColor(colour))));
    }
    // The solid parts: the logo's two halves, the border's corner, the text's own colour.
    QVector<QPoint> solid;
    if (!translucent && (marks == QLatin1String("logo") || marks == QLatin1String("all")))
        solid << QPoint(104, 84) << QPoint(124, 84);
    if (!translucent && (marks == QLatin1String("border") || marks == QLatin1String("all")))
        solid << QPoint(0, 0);
    // The noted colours are compared as opaque values, so the result pixel's alpha byte is forced
    // to 255 first.
    for (const QPoint &at : solid)
        QVERIFY2(noted.contains(after.pixel(at) | 0xff000000u),
                 qPrintable(describeColour(after.pixelColor(at))));
    // The text's colour is checked only on an sRGB photo. On a Display P3 photo the marks are
    // brought into that space, and the numbers change.
    if (!p3 && (marks == QLatin1String("text") || marks == QLatin1String("all")))
        QVERIFY(noted.contains(qRgb(255, 120, 0)));
}

LUMORA_TEST(ConvertEngineTest)
#include "tst_convertengine.moc"
