#include "support/jpegtestfiles.h"
#include "support/testregistry.h"

#include "common/fileutils.h"
#include "imageio/jpegscanlimit.h"
#include "imageio/qheifplugin.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>


namespace {

// A progressive JPEG of a small noisy picture, written by libjpeg with its standard scans.
QByteArray progressiveJpeg(int width, int height, int components)
{
    JpegTestFiles::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.components = components;
    picture.progressive = true;
    picture.noise = true;
    return JpegTestFiles::make(picture);
}

// Where each start-of-scan marker of a JPEG written by libjpeg begins, and where its scan's
// entropy-coded data ends (the next marker).
QVector<QPair<int, int>> scansOf(const QByteArray &jpeg)
{
    QVector<QPair<int, int>> scans;
    int at = 2;
    while (at + 4 <= jpeg.size()) {
        const uchar marker = uchar(jpeg[at + 1]);
        if (marker == 0xD9)
            break;
        const int length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
        int end = at + 2 + length;
        if (marker == 0xDA) {
            while (end + 1 < jpeg.size()
                   && !(uchar(jpeg[end]) == 0xFF && jpeg[end + 1] != 0 && (uchar(jpeg[end + 1]) < 0xD0 || uchar(jpeg[end + 1]) > 0xD7)))
                ++end;
            scans.append({at, end});
        }
        at = end;
    }
    return scans;
}

// A progressive JPEG of scans in all: the first two scans of a small grey picture, its second
// one repeated, and no more. Whatever size it states, each scan holds a few bytes only, as in
// a crafted file; with stated, the frame header states that size instead of the real one.
QByteArray scanCount(int scans, const QSize &stated = QSize())
{
    QByteArray jpeg = progressiveJpeg(8, 8, 1);
    const QVector<QPair<int, int>> all = scansOf(jpeg);
    Q_ASSERT(all.size() >= 2 && scans >= 2);
    if (stated.isValid()) {
        const int frame = jpeg.indexOf("\xFF\xC2");
        jpeg[frame + 5] = char(stated.height() >> 8);
        jpeg[frame + 6] = char(stated.height() & 0xFF);
        jpeg[frame + 7] = char(stated.width() >> 8);
        jpeg[frame + 8] = char(stated.width() & 0xFF);
    }
    const QByteArray second = jpeg.mid(all[1].first, all[1].second - all[1].first);
    QByteArray out = jpeg.left(all[1].second);
    for (int i = 2; i < scans; ++i)
        out += second;
    return out + QByteArray("\xFF\xD9", 2);
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

} // namespace

class ScreenedJpegTest : public QObject
{
    Q_OBJECT

private slots:
    // JPEG content, whatever its name, reads through the program's reader exactly as through
    // Qt's own: the same pixels, size, format and turn, whole and scaled.
    void readsAsQtDoes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("scaledSize");
        QImage colour(96, 64, QImage::Format_RGB32);
        for (int y = 0; y < colour.height(); ++y)
            for (int x = 0; x < colour.width(); ++x)
                colour.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) & 0xFF));
        QByteArray baseline;
        QBuffer buffer(&baseline);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "jpeg").write(colour);
        QFile turned(LumoraTest::dataPath(QStringLiteral("exif-orientation6-40x20.jpg")));
        QVERIFY(turned.open(QIODevice::ReadOnly));
        const QByteArray turnedBytes = turned.readAll();
        for (const QSize &scaled : {QSize(), QSize(30, 20)}) {
            const QString suffix = scaled.isValid() ? QStringLiteral(", scaled") : QString();
            QTest::newRow(qPrintable("baseline" + suffix)) << baseline << scaled;
            QTest::newRow(qPrintable("progressive colour" + suffix)) << progressiveJpeg(300, 200, 3) << scaled;
            QTest::newRow(qPrintable("progressive grey" + suffix)) << progressiveJpeg(300, 200, 1) << scaled;
            QTest::newRow(qPrintable("EXIF orientation 6" + suffix)) << turnedBytes << scaled;
            QTest::newRow(qPrintable("100 scans" + suffix)) << scanCount(JpegScanLimit::MaxScans) << scaled;
        }
    }

    void readsAsQtDoes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, scaledSize);
        QTemporaryDir dir;
        // Named as a HEIF file, as phones sometimes name their JPEGs.
        const QString path = writeFile(dir, QStringLiteral("photo.heic"), bytes);
        QVERIFY(!path.isEmpty());

        QFile file;
        QImageReader ours;
        QVERIFY(openImageReader(path, &file, &ours));
        QCOMPARE(ours.format(), QHeifPlugin::jpegKey());
        QImageReader qts(path, "jpeg");
        for (QImageReader *reader : {&ours, &qts}) {
            reader->setAutoTransform(true);
            if (scaledSize.isValid())
                reader->setScaledSize(scaledSize);
        }
        QCOMPARE(ours.size(), qts.size());
        QCOMPARE(ours.imageFormat(), qts.imageFormat());
        QCOMPARE(int(ours.transformation()), int(qts.transformation()));
        const QImage expected = qts.read();
        QVERIFY(!expected.isNull());
        const QImage image = ours.read();
        QCOMPARE(image.size(), expected.size());
        QCOMPARE(image.format(), expected.format());
        QVERIFY(image == expected);
    }

    // A file of more scans than the limit fails as a damaged one does, on every road that
    // opens a file; at the limit it reads.
    void manyScansRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        QTest::newRow("at the limit") << scanCount(JpegScanLimit::MaxScans, QSize(512, 512)) << true;
        QTest::newRow("one more") << scanCount(JpegScanLimit::MaxScans + 1, QSize(512, 512)) << false;
        QTest::newRow("2,000") << scanCount(2000, QSize(512, 512)) << false;
        QTest::newRow("beyond the pixel limit") << scanCount(3, QSize(65000, 65000)) << false;
    }

    void manyScansRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(JpegScanLimit::allows(&buffer), read);
        QCOMPARE(buffer.pos(), qint64(0));

        QTemporaryDir dir;
        const QString path = writeFile(dir, QStringLiteral("crafted.jpg"), bytes);
        QFile file;
        QImageReader reader;
        QVERIFY(openImageReader(path, &file, &reader));
        // The header reads either way: the scans are what is refused.
        QVERIFY(reader.canRead());
        QCOMPARE(reader.read().isNull(), !read);
    }
};

LUMORA_TEST(ScreenedJpegTest)
#include "tst_screenedjpeg.moc"
