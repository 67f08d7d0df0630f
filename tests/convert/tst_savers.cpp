#include "support/testregistry.h"

#include "convert/gifencoder.h"
#include "convert/iqgifsavinghelper.h"
#include "convert/iqimagesavinghelper.h"
#include "gifreader.h"
#include "testtools.h"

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
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(20 + 30 * x, 20 + 30 * y, 200));
    return image;
}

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

QImage noise(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    return image;
}

QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

bool close(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first value of the first quantisation table of a baseline JPEG (its DC step).
bool isCharacterDevice(const char *path)
{
    struct stat info;
    return ::stat(path, &info) == 0 && S_ISCHR(info.st_mode);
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

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void SaversTest::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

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

    QImage source = numbered(image);
    source.setDevicePixelRatio(pixelRatio);
    IQSavingHeler helper;
    const QImage result = helper.letterbox(canvas.width(), canvas.height(), source);
    QCOMPARE(result.format(), QImage::Format_RGBA8888);
    QCOMPARE(result.size(), canvas);
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const QPoint p(x - at.x(), y - at.y());
            const QRgb expected = source.rect().contains(p) ? source.pixel(p) : qRgb(0, 0, 0);
            QCOMPARE(result.pixel(x, y), expected);
        }
}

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
    for (const QString &file : {first, second}) {
        const GifReader::File parsed = GifReader::parseFile(file);
        QVERIFY2(parsed.error.isEmpty(), qPrintable(file + QLatin1String(": ") + parsed.error));
        QVERIFY(parsed.trailerLast);
    }
    QCOMPARE(GifReader::parseFile(second).frames.size(), 2);
}

void SaversTest::stillGif()
{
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
    QVERIFY(!saveStillGif(gradient(15, 16), small, 0));
    QVERIFY(!saveStillGif(QImage(), small, 0));
    QVERIFY(!QFile::exists(small));
}

void SaversTest::gifNonAsciiName()
{
    const QString name = QStringLiteral("caf\u00e9_\u4e2d.gif");
    QVERIFY(saveStillGif(gradient(32, 32), path(name), 0));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{name});
    QCOMPARE(QImageReader(path(name)).read().size(), QSize(32, 32));
}

void SaversTest::gifFailuresLeaveNothing()
{
    const QImage big = noise(300, 300, 9);

    QVERIFY(!saveStillGif(big, QStringLiteral("/dev/full"), 0));
    QVERIFY(isCharacterDevice("/dev/full"));

    const QString missing = path(QStringLiteral("no/such/folder/x.gif"));
    QVERIFY(!saveStillGif(big, missing, 0));
    IQGifSavingHelper refused;
    QVERIFY(!refused.open(300, 300, missing, 10));
    QVERIFY(!refused.writeFrame(big, 10));
    QVERIFY(!refused.close());
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("no"))));

    const QString still = path(QStringLiteral("still.gif"));
    const QString animation = path(QStringLiteral("animation.gif"));
    {
        TestTools::FileSizeLimit limit(8192);
        QVERIFY(limit.active());
        QVERIFY(!saveStillGif(big, still, 0));

        IQGifSavingHelper gif;
        QVERIFY(gif.open(300, 300, animation, 10));
        gif.writeFrame(big, 10);
        gif.writeFrame(noise(300, 300, 10), 10);
        QVERIFY(!gif.close());
    }
    QVERIFY(!QFile::exists(still));
    QVERIFY(!QFile::exists(animation));
    // No temporary file is left either.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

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
    QCOMPARE(saver.quality, 90);
    QVERIFY(saver.author.isEmpty());
    saver.quality = quality;
    QVERIFY(saver.save(gradient(64, 48), file));
    QCOMPARE(TestTools::firstQuantisationStep(readAll(file)), step);
}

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

void SaversTest::imageFailuresLeaveNothing()
{
    IQImageSavingHelper saver;
    const QImage big = noise(400, 400, 3);

    for (const char *suffix : {"jpg", "png", "bmp"}) {
        const QString name = QStringLiteral("big.") + QLatin1String(suffix);
        // A link to a device is replaced as a link; the device is never written.
        const QString full = path(QStringLiteral("full.") + QLatin1String(suffix));
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), full));
        QVERIFY2(saver.save(big, full), suffix);
        QVERIFY(isCharacterDevice("/dev/full"));
        QVERIFY(!QFileInfo(full).isSymLink());
        QCOMPARE(QImage(full).size(), big.size());
        QVERIFY(QFile::remove(full));
        QVERIFY(!saver.save(big, QStringLiteral("/dev/full")));
        QVERIFY(isCharacterDevice("/dev/full"));
        QVERIFY(!saver.save(big, path(QStringLiteral("no/such/") + name)));
        {
            TestTools::FileSizeLimit limit(8192);
            QVERIFY(limit.active());
            QVERIFY2(!saver.save(big, path(name)), suffix);
        }
        QVERIFY2(!QFile::exists(path(name)), suffix);
    }
    QVERIFY(!saver.save(QImage(), path(QStringLiteral("null.png"))));
    QVERIFY(!saver.save(big, path(QStringLiteral("unknown.xyz"))));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

LUMORA_TEST(SaversTest)
#include "tst_savers.moc"
