#include "support/testregistry.h"

#include "support/giftestfiles.h"
#include "support/jpegtestfiles.h"
#include "support/pngtestfiles.h"

#include "common/fileutils.h"
#include "common/imagemetadata.h"
#include "imageio/qheifplugin.h"
#include "imageio/qstdmovie.h"
#include "imageio/tiffpages.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>


namespace {

// A small JPEG written by libjpeg, with a JFIF segment stating unit and densities, or none.
QByteArray jfifJpeg(bool jfif, int unit = 0, int x = 1, int y = 1)
{
    JpegTestFiles::Picture picture;
    picture.jfif = jfif;
    picture.densityUnit = unit;
    picture.densityX = x;
    picture.densityY = y;
    return JpegTestFiles::make(picture);
}

QByteArray pngStating(int x, int y, bool inMetres = true)
{
    PngTestFiles::Picture picture;
    picture.dotsPerMeterX = x;
    picture.dotsPerMeterY = y;
    picture.inMetres = inMetres;
    return PngTestFiles::make(picture);
}

// A BMP of Qt's writer (a BITMAPINFOHEADER), its pixels per metre then set to x and y.
QByteArray bmpStating(qint32 x, qint32 y)
{
    QImage picture(9, 7, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "bmp").write(picture))
        return QByteArray();
    QByteArray bmp = buffer.data();
    // File header (14 bytes), then biSize, biWidth, biHeight, biPlanes, biBitCount,
    // biCompression, biSizeImage (24), then biXPelsPerMeter and biYPelsPerMeter, little-endian.
    for (int i = 0; i < 4; ++i) {
        bmp[38 + i] = char(quint32(x) >> (8 * i));
        bmp[42 + i] = char(quint32(y) >> (8 * i));
    }
    return bmp;
}

QByteArray written(const char *format, int dotsPerMeterX, int dotsPerMeterY)
{
    QImage picture(9, 7, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    picture.setDotsPerMeterX(dotsPerMeterX);
    picture.setDotsPerMeterY(dotsPerMeterY);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return QImageWriter(&buffer, format).write(picture) ? buffer.data() : QByteArray();
}

QByteArray oneFrameGif()
{
    GifTestFiles::Frame frame;
    frame.rect = QRect(0, 0, 4, 3);
    frame.pixels.assign(12, 5);
    return GifTestFiles::gif(QSize(4, 3), {frame});
}

} // namespace

// Every reader of the program gives a picture the resolution its file states, and 72 dpi (what
// EXIF means when it states none) where the file states none, never the resolution of the
// screen the program runs on: that one would land in the JPEG or PNG a batch or an export
// writes without a resolution chosen.
class StatedResolutionTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString save(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Offscreen, Qt's default is 100 dpi: a reader that leaves it would show here.
        QVERIFY(QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX() != ImageMetadata::DefaultDotsPerMeter);
    }

    void readerRoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("resolution"); // dots per metre

        const QSize none(ImageMetadata::DefaultDotsPerMeter, ImageMetadata::DefaultDotsPerMeter);

        QTest::newRow("PNG, pHYs in metres") << "a.png" << pngStating(3780, 2835) << QSize(3780, 2835);
        QTest::newRow("PNG, pHYs of no unit") << "a.png" << pngStating(3780, 3780, false) << none;
        QTest::newRow("PNG, no pHYs") << "a.png" << pngStating(0, 0) << none;
        QTest::newRow("PNG, pHYs of 1 dot a metre") << "a.png" << pngStating(1, 1) << none;

        // Qt's reader: int(100 * density / 2.54) for inches, 100 * density for centimetres.
        QTest::newRow("JPEG, JFIF in inches") << "a.jpg" << jfifJpeg(true, 1, 300, 150) << QSize(11811, 5905);
        QTest::newRow("JPEG, JFIF in centimetres") << "a.jpg" << jfifJpeg(true, 2, 50, 40) << QSize(5000, 4000);
        QTest::newRow("JPEG, JFIF aspect ratio only") << "a.jpg" << jfifJpeg(true, 0, 2, 1) << none;
        QTest::newRow("JPEG, JFIF in inches, density 0") << "a.jpg" << jfifJpeg(true, 1, 0, 0) << none;
        QTest::newRow("JPEG, no JFIF") << "a.jpg" << jfifJpeg(false) << none;

        QTest::newRow("GIF") << "a.gif" << oneFrameGif() << none;
        QTest::newRow("BMP, pixels per metre") << "a.bmp" << bmpStating(3780, 3000) << QSize(3780, 3000);
        QTest::newRow("BMP, none") << "a.bmp" << bmpStating(0, 0) << none;
        QTest::newRow("BMP, one axis only") << "a.bmp" << bmpStating(3780, 0) << none;
        QTest::newRow("BMP, negative") << "a.bmp" << bmpStating(-3780, -3780) << none;
        // Qt's default is the screen's: a file may state exactly that one (96 dpi, Qt's 3780,
        // is what most BMPs state, and most desktops have).
        const QImage blank(1, 1, QImage::Format_RGB32);
        const QSize qtDefault(blank.dotsPerMeterX(), blank.dotsPerMeterY());
        QTest::newRow("BMP, Qt's default") << "a.bmp" << bmpStating(qtDefault.width(), qtDefault.height()) << qtDefault;
        QTest::newRow("TIFF, resolution tags") << "a.tif" << written("tiff", 5000, 4000) << QSize(5000, 4000);
        QTest::newRow("TIFF, Qt's default") << "a.tif" << written("tiff", qtDefault.width(), qtDefault.height()) << qtDefault;
        QTest::newRow("TIFF, none") << "a.tif" << blankTiffPages({QSize(5, 4)}) << none;
        if (QImageWriter::supportedImageFormats().contains("webp"))
            QTest::newRow("WebP") << "a.webp" << written("webp", 5000, 5000) << none;

        // Misnamed, as a batch meets them: the content chooses the reader.
        QTest::newRow("BMP named .jpg") << "b.jpg" << bmpStating(0, 0) << none;
        QTest::newRow("GIF named .png") << "b.png" << oneFrameGif() << none;
        QTest::newRow("PNG named .bmp, stating") << "b.bmp" << pngStating(5000, 5000) << QSize(5000, 5000);
    }

    // As the viewer, its export, watermarks and a batch read a file.
    void readerRoad()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, resolution);
        QVERIFY(!bytes.isEmpty());
        const QString path = save(name, bytes);
        QVERIFY(!path.isEmpty());

        QFile file;
        QImageReader reader;
        QVERIFY(openImageReader(path, &file, &reader));
        reader.setAutoTransform(true);
        const QImage image = ImageMetadata::readUpright(reader);
        QVERIFY(!image.isNull());
        QCOMPARE(QSize(image.dotsPerMeterX(), image.dotsPerMeterY()), resolution);

        // A thumbnail asks for a reduced size.
        QFile again;
        QImageReader reduced;
        QVERIFY(openImageReader(path, &again, &reduced));
        reduced.setScaledSize(QSize(2, 2));
        const QImage small = reduced.read();
        QCOMPARE(small.size(), QSize(2, 2));
        if (resolution == QSize(ImageMetadata::DefaultDotsPerMeter, ImageMetadata::DefaultDotsPerMeter))
            QCOMPARE(QSize(small.dotsPerMeterX(), small.dotsPerMeterY()), resolution);
    }

    // Every frame of an animation, read by a batch or played by the viewer, whose current frame
    // its export writes.
    void animationFrames()
    {
        const QString path = save(QStringLiteral("anim.gif"), GifTestFiles::animation(3, 1, false));
        QVERIFY(!path.isEmpty());
        const QSize none(ImageMetadata::DefaultDotsPerMeter, ImageMetadata::DefaultDotsPerMeter);

        QFile file;
        QImageReader reader;
        QVERIFY(openImageReader(path, &file, &reader));
        QCOMPARE(reader.imageCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const QImage frame = reader.read();
            QVERIFY2(!frame.isNull(), qPrintable(QString::number(i)));
            QCOMPARE(QSize(frame.dotsPerMeterX(), frame.dotsPerMeterY()), none);
        }

        QStdMovie movie;
        QVERIFY(movie.open(path, "gif"));
        QCOMPARE(movie.frameCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(movie.jumpToFrame(i));
            const QImage frame = movie.currentImage();
            QVERIFY2(!frame.isNull(), qPrintable(QString::number(i)));
            QCOMPARE(QSize(frame.dotsPerMeterX(), frame.dotsPerMeterY()), none);
        }
    }
};

LUMORA_TEST(StatedResolutionTest)
#include "tst_statedresolution.moc"
