#include "support/jpegtestfiles.h"
#include "support/testregistry.h"

#include "common/imagemetadata.h"
#include "convert/exiftools.h"

#include <QColorSpace>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QSize>

#include <climits>

class ImageMetadataTest : public QObject
{
    Q_OBJECT

private slots:
    void readUprightKeepsColourSpace_data();
    void readUprightKeepsColourSpace();
    void exifTravelsAsText()
    {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(ImageMetadata::exif(image).isEmpty());
        const QByteArray block("MM\0*\0\0\0\x08\xff\x00", 10);
        ImageMetadata::setExif(image, block);
        QCOMPARE(ImageMetadata::exif(image), block);
        // A null image or an empty block sets nothing.
        QImage null;
        ImageMetadata::setExif(null, block);
        QVERIFY(ImageMetadata::exif(null).isEmpty());
    }

    // A block that only needs its orientation turned upright keeps every other byte; one that
    // cannot be read, or of which nothing fits, gives nothing.
    void uprightExif_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QByteArray>("expected");
        // IFD0 with one entry, Orientation 6 (SHORT, held in the entry), in either byte order.
        const QByteArray intel("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 26);
        const QByteArray motorola("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
        QByteArray intelUpright = intel;
        intelUpright[18] = 1;
        QByteArray motorolaUpright = motorola;
        motorolaUpright[19] = 1;
        QTest::newRow("Intel order") << intel << INT_MAX << intelUpright;
        QTest::newRow("Motorola order") << motorola << INT_MAX << motorolaUpright;
        QTest::newRow("already upright") << intelUpright << 26 << intelUpright;
        // A damaged block that states the orientation twice: readers differ in which they
        // believe, so both say upright.
        const auto twice = [](char first, char second) {
            return QByteArray("II*\0\x08\0\0\0\x02\0", 10)
                   + QByteArray("\x12\x01\x03\0\x01\0\0\0", 8) + first + QByteArray(3, '\0')
                   + QByteArray("\x12\x01\x03\0\x01\0\0\0", 8) + second + QByteArray(3, '\0')
                   + QByteArray(4, '\0');
        };
        QTest::newRow("stated twice") << twice(6, 6) << INT_MAX << twice(1, 1);
        QTest::newRow("stated twice, upright first") << twice(1, 8) << INT_MAX << twice(1, 1);
        QTest::newRow("nothing fits") << intel << 20 << QByteArray();
        QTest::newRow("not a TIFF block") << QByteArray(64, 'x') << INT_MAX << QByteArray();
        QTest::newRow("empty") << QByteArray() << INT_MAX << QByteArray();
    }

    // Blocks whose entries have bytes of their own read within bounds; one whose many entries
    // all point at one area is refused, for every reader of it would hold that area once an
    // entry.
    void exifReadsWithinBounds_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<bool>("within");
        QTest::newRow("phone block") << ExifTools::phoneBlock(true, 4000, 6000) << true;
        QTest::newRow("phone block, Motorola order, plain") << ExifTools::phoneBlock(false, 0, 0) << true;
        QTest::newRow("one entry on a large area") << ExifTools::sharedAreaBlock(1, 60000) << true;
        QTest::newRow("a few entries on one area") << ExifTools::sharedAreaBlock(4, 60000) << true;
        QTest::newRow("200 entries on one area") << ExifTools::sharedAreaBlock(200, 60000) << false;
        QTest::newRow("not a TIFF block") << QByteArray(64, 'x') << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void exifReadsWithinBounds()
    {
        QFETCH(QByteArray, block);
        QFETCH(bool, within);
        QCOMPARE(ImageMetadata::exifReadsWithinBounds(block), within);
    }

    void uprightExif()
    {
        QFETCH(QByteArray, block);
        QFETCH(int, maxBytes);
        QFETCH(QByteArray, expected);
        QCOMPARE(ImageMetadata::uprightExif(block, maxBytes), expected);
    }

    void thumbnailOfATurnedPhoto_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("little");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<bool>("thumbnailKept");
        for (int orientation = 0; orientation <= 9; ++orientation) {
            const bool turned = orientation >= 2 && orientation <= 8;
            for (const bool little : {true, false}) {
                const QString name = QStringLiteral("orientation %1, %2").arg(orientation).arg(little ? "Intel" : "Motorola");
                QTest::newRow(qPrintable(name)) << orientation << little << INT_MAX << !turned;
            }
            QTest::newRow(qPrintable(QStringLiteral("orientation %1, JPEG segment").arg(orientation)))
                << orientation << true << ImageMetadata::JpegExifMaxBytes << !turned;
        }
    }

    // Readers show the EXIF thumbnail turned by the block's orientation, as they show the photo.
    // Once the pixels are turned upright and the orientation says 1, a thumbnail kept from a
    // turned photo shows sideways or mirrored: it is left out, and everything else stays. An
    // upright photo's thumbnail still shows the picture, and its block is kept byte for byte.
    void thumbnailOfATurnedPhoto()
    {
        QFETCH(int, orientation);
        QFETCH(bool, little);
        QFETCH(int, maxBytes);
        QFETCH(bool, thumbnailKept);
        const QByteArray block = ExifTools::phoneBlock(little, 300, 2000, quint16(orientation));
        const QMap<QString, QString> before = ExifTools::entries(block);
        QCOMPARE(before.value(QStringLiteral("thumbnail")), QStringLiteral("2000"));
        QCOMPARE(before.value(QStringLiteral("Exif.Image.Orientation")), QString::number(orientation));

        const QByteArray written = ImageMetadata::uprightExif(block, maxBytes);
        QVERIFY(!written.isEmpty());
        QCOMPARE(written.startsWith("II"), little);
        const QMap<QString, QString> after = ExifTools::entries(written);
        QCOMPARE(after.value(QStringLiteral("Exif.Image.Orientation")), QStringLiteral("1"));
        if (thumbnailKept) {
            // The same block but for the orientation's value.
            QCOMPARE(written, ExifTools::phoneBlock(little, 300, 2000, 1));
            QCOMPARE(after.value(QStringLiteral("thumbnail")), QStringLiteral("2000"));
            return;
        }
        QVERIFY(!after.contains(QStringLiteral("thumbnail")));
        const QStringList pointers = {QStringLiteral("Exif.Image.ExifTag"), QStringLiteral("Exif.Image.GPSTag"),
                                      QStringLiteral("Exif.Photo.InteroperabilityTag")};
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            QVERIFY2(!it.key().startsWith(QLatin1String("Exif.Thumbnail.")), qPrintable(it.key()));
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key() == QLatin1String("thumbnail") || it.key().startsWith(QLatin1String("Exif.Thumbnail."))
                || it.key() == QLatin1String("Exif.Image.Orientation"))
                continue;
            QVERIFY2(after.contains(it.key()), qPrintable(it.key()));
            if (!pointers.contains(it.key()))
                QCOMPARE(after.value(it.key()), it.value());
        }
        // A turned photo without a thumbnail keeps its block as it came, but for the orientation.
        const QByteArray bare = ExifTools::phoneBlock(little, 300, 0, quint16(orientation));
        const QByteArray bareUpright = ImageMetadata::uprightExif(bare, maxBytes);
        QCOMPARE(bareUpright, ExifTools::phoneBlock(little, 300, 0, 1));
    }

    void pixelSizeFollowsThePicture_data()
    {
        QTest::addColumn<bool>("inIfd0");     // IFD0's ImageWidth and ImageLength
        QTest::addColumn<bool>("inExifIfd");  // the Exif IFD's PixelXDimension and PixelYDimension
        QTest::addColumn<bool>("longs");
        QTest::addColumn<QSize>("picture");
        QTest::newRow("IFD0 only, turned") << true << false << false << QSize(1944, 2592);
        QTest::newRow("IFD0 only, resized, longs") << true << false << true << QSize(1000, 750);
        QTest::newRow("both, turned") << true << true << false << QSize(1944, 2592);
        QTest::newRow("both, resized, longs") << true << true << true << QSize(500, 667);
        QTest::newRow("Exif IFD only, resized") << false << true << false << QSize(1000, 750);
        QTest::newRow("both, unchanged") << true << true << false << QSize(2592, 1944);
    }

    // Phones state the picture's size in the Exif IFD, and some also in IFD0 (ImageWidth and
    // ImageLength): after a turn or a resize both say the output's own size, changed in place,
    // and nothing else of the block changes.
    void pixelSizeFollowsThePicture()
    {
        QFETCH(bool, inIfd0);
        QFETCH(bool, inExifIfd);
        QFETCH(bool, longs);
        QFETCH(QSize, picture);
        const QSize stated(2592, 1944);
        for (const bool little : {true, false}) {
            ExifTools::TiffBuilder b(little);
            const auto value = [&](quint16 tag, int v) {
                return longs ? b.longValue(tag, quint32(v)) : b.shortValue(tag, quint16(v));
            };
            QVector<ExifTools::TiffBuilder::Entry> ifd0;
            if (inIfd0)
                ifd0 << value(0x0100, stated.width()) << value(0x0101, stated.height());
            ifd0 << b.ascii(0x010F, ExifTools::make()) << b.shortValue(0x0112, 1) << b.pointer(0x8769, 1);
            QVector<ExifTools::TiffBuilder::Entry> exifIfd = {b.ascii(0x9003, ExifTools::dateTaken())};
            if (inExifIfd)
                exifIfd << value(0xA002, stated.width()) << value(0xA003, stated.height());
            const QByteArray block = b.build({ifd0, exifIfd}, -1, {});

            QImage image(picture, QImage::Format_RGB32);
            image.fill(Qt::gray);
            ImageMetadata::setExif(image, block);
            ImageMetadata::setPixelSize(image);
            const QByteArray written = ImageMetadata::exif(image);
            if (picture == stated) {
                QCOMPARE(written, block);
                continue;
            }
            QCOMPARE(written.size(), block.size());
            QMap<QString, QString> before = ExifTools::entries(block);
            QMap<QString, QString> after = ExifTools::entries(written);
            const QStringList keys = {QStringLiteral("Exif.Image.ImageWidth"), QStringLiteral("Exif.Image.ImageLength"),
                                      QStringLiteral("Exif.Photo.PixelXDimension"),
                                      QStringLiteral("Exif.Photo.PixelYDimension")};
            for (int i = 0; i < keys.size(); ++i) {
                const bool states = i < 2 ? inIfd0 : inExifIfd;
                QCOMPARE(after.contains(keys.at(i)), states);
                if (states)
                    QCOMPARE(after.value(keys.at(i)), QString::number(i % 2 ? picture.height() : picture.width()));
                before.remove(keys.at(i));
                after.remove(keys.at(i));
            }
            QCOMPARE(after, before);
        }
    }

    void statedResolutionTaken_data()
    {
        QTest::addColumn<QVector<quint32>>("x"); // numerator, denominator; empty: not stated
        QTest::addColumn<QVector<quint32>>("y");
        QTest::addColumn<int>("unit");           // 0: not stated
        QTest::addColumn<QSize>("perMetre");     // invalid: none stated
        using R = QVector<quint32>;
        QTest::newRow("phone's 72 dpi") << R{72, 1} << R{72, 1} << 2 << QSize(2834, 2834);
        QTest::newRow("camera's 300 dpi") << R{300, 1} << R{300, 1} << 2 << QSize(11811, 11811);
        QTest::newRow("inches when no unit is stated") << R{350, 1} << R{350, 1} << 0 << QSize(13779, 13779);
        QTest::newRow("centimetres") << R{118, 1} << R{118, 1} << 3 << QSize(11800, 11800);
        QTest::newRow("a fraction, each axis its own") << R{145, 2} << R{150, 1} << 2 << QSize(2854, 5905);
        QTest::newRow("no unit of length") << R{72, 1} << R{72, 1} << 1 << QSize();
        QTest::newRow("an unknown unit") << R{72, 1} << R{72, 1} << 7 << QSize();
        QTest::newRow("one axis only") << R{300, 1} << R{} << 2 << QSize();
        QTest::newRow("none stated") << R{} << R{} << 0 << QSize();
        QTest::newRow("zero") << R{0, 1} << R{0, 1} << 2 << QSize();
        QTest::newRow("zero denominator") << R{72, 0} << R{72, 0} << 2 << QSize();
        QTest::newRow("beyond any screen or printer") << R{100000, 1} << R{100000, 1} << 2 << QSize();
        QTest::newRow("beyond a signed rational") << R{4000000000u, 1} << R{4000000000u, 1} << 2 << QSize();
    }

    // A HEIF photo's file states its resolution only in its EXIF block: the decoder helper reads
    // it there with the block's bounds check. What no sound block would state is no resolution.
    void statedResolutionTaken()
    {
        QFETCH(QVector<quint32>, x);
        QFETCH(QVector<quint32>, y);
        QFETCH(int, unit);
        QFETCH(QSize, perMetre);
        for (const bool little : {true, false}) {
            ExifTools::TiffBuilder b(little);
            QVector<ExifTools::TiffBuilder::Entry> ifd0 = {b.ascii(0x010F, ExifTools::make())};
            if (!x.isEmpty())
                ifd0 << b.rationals(0x011A, {{x.at(0), x.at(1)}});
            if (!y.isEmpty())
                ifd0 << b.rationals(0x011B, {{y.at(0), y.at(1)}});
            if (unit)
                ifd0 << b.shortValue(0x0128, quint16(unit));
            ifd0 << b.pointer(0x8769, 1);
            const QByteArray block = b.build({ifd0, {b.ascii(0x9003, ExifTools::dateTaken())}}, -1, {});

            QSize stated(1, 1);
            QVERIFY(ImageMetadata::exifReadsWithinBounds(block, &stated));
            QCOMPARE(stated, perMetre);
        }
        // No block, or one Exiv2 cannot read, states none.
        for (const QByteArray &block : {QByteArray(), QByteArray("II*\0\xff\xff\xff\x7f", 8)}) {
            QSize stated(1, 1);
            QVERIFY(!ImageMetadata::exifReadsWithinBounds(block, &stated));
            QVERIFY(!stated.isValid());
        }
    }

    void statedResolutionGiven_data()
    {
        QTest::addColumn<QSize>("stated"); // dots per metre, as a reader found them; 0: none
        QTest::addColumn<QSize>("given");
        const QSize none(ImageMetadata::DefaultDotsPerMeter, ImageMetadata::DefaultDotsPerMeter);
        QTest::newRow("each axis its own") << QSize(3780, 2835) << QSize(3780, 2835);
        QTest::newRow("1 and 10,000 dpi") << QSize(39, 393701) << QSize(39, 393701);
        QTest::newRow("below 1 dpi") << QSize(38, 3780) << none;
        QTest::newRow("beyond 10,000 dpi") << QSize(3780, 393702) << none;
        QTest::newRow("none") << QSize(0, 0) << none;
        QTest::newRow("one axis only") << QSize(3780, 0) << none;
        QTest::newRow("negative") << QSize(-3780, -3780) << none;
    }

    // What a reader gives a picture: what its file states when a photo could state it, else
    // 72 dpi, whatever the picture had (Qt's default, the screen's).
    void statedResolutionGiven()
    {
        QFETCH(QSize, stated);
        QFETCH(QSize, given);
        QImage image(4, 3, QImage::Format_RGB32);
        image.setDotsPerMeterX(5000);
        image.setDotsPerMeterY(5000);
        ImageMetadata::setStatedResolution(image, stated.width(), stated.height());
        QCOMPARE(QSize(image.dotsPerMeterX(), image.dotsPerMeterY()), given);
    }

    void uprightExifStatesThePicturesSize_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("longs");
        QTest::addColumn<bool>("thumbnail");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QSize>("expected");
        // A phone's portrait: stored landscape and turned by the file, its block stating the
        // stored size.
        QTest::newRow("turned by the file") << 6 << true << false << QSize(48, 64) << QSize(48, 64);
        QTest::newRow("turned by the file, shorts") << 8 << false << false << QSize(48, 64) << QSize(48, 64);
        QTest::newRow("turned by the file, with a thumbnail") << 6 << true << true << QSize(48, 64) << QSize(48, 64);
        QTest::newRow("upright, already stated") << 1 << true << true << QSize(64, 48) << QSize(64, 48);
        QTest::newRow("no size given") << 6 << true << false << QSize() << QSize(64, 48);
    }

    // The size the block states is the written picture's own also when nothing edited it (an
    // export of the picture as it shows): a photo that the file's own rotation turned would
    // otherwise state its stored, sideways size beside an upright orientation.
    void uprightExifStatesThePicturesSize()
    {
        QFETCH(int, orientation);
        QFETCH(bool, longs);
        QFETCH(bool, thumbnail);
        QFETCH(QSize, pixels);
        QFETCH(QSize, expected);
        for (const bool little : {true, false}) {
            ExifTools::TiffBuilder b(little);
            const auto value = [&](quint16 tag, int v) {
                return longs ? b.longValue(tag, quint32(v)) : b.shortValue(tag, quint16(v));
            };
            const QByteArray thumb = QByteArray("\xFF\xD8\xFF\xDB", 4) + QByteArray(200, '\x55')
                                     + QByteArray("\xFF\xD9", 2);
            QVector<QVector<ExifTools::TiffBuilder::Entry>> ifds = {
                {b.ascii(0x010F, ExifTools::make()), b.shortValue(0x0112, quint16(orientation)), b.pointer(0x8769, 1)},
                {b.ascii(0x9003, ExifTools::dateTaken()), value(0xA002, 64), value(0xA003, 48)}};
            if (thumbnail)
                ifds.append({b.shortValue(0x0103, 6), b.thumbnailPointer(), b.longValue(0x0202, quint32(thumb.size()))});
            const QByteArray block = b.build(ifds, thumbnail ? 2 : -1, thumbnail ? thumb : QByteArray());

            for (const int maxBytes : {INT_MAX, ImageMetadata::JpegExifMaxBytes}) {
                const QByteArray written = ImageMetadata::uprightExif(block, maxBytes, pixels);
                const QMap<QString, QString> after = ExifTools::entries(written);
                QCOMPARE(after.value(QStringLiteral("Exif.Image.Orientation")), QStringLiteral("1"));
                QCOMPARE(after.value(QStringLiteral("Exif.Photo.PixelXDimension")), QString::number(expected.width()));
                QCOMPARE(after.value(QStringLiteral("Exif.Photo.PixelYDimension")), QString::number(expected.height()));
                QCOMPARE(after.value(QStringLiteral("Exif.Photo.DateTimeOriginal")), ExifTools::dateTaken());
                // Changed in place unless the thumbnail had to go.
                if (!thumbnail || orientation == 1)
                    QCOMPARE(written.size(), block.size());
                if (orientation == 1 && expected == QSize(64, 48))
                    QCOMPARE(written, block);
            }
        }
    }

    void forWriter_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("RGB32") << int(QImage::Format_RGB32);
        QTest::newRow("RGBA8888") << int(QImage::Format_RGBA8888);
        QTest::newRow("Indexed8") << int(QImage::Format_Indexed8);
    }

    // The writer's view keeps everything but the private entry, and shares the pixels: a 12-MP
    // photo must not be copied on its way to the writer.
    void forWriter()
    {
        QFETCH(int, format);
        QImage image(64, 48, QImage::Format(format));
        if (image.format() == QImage::Format_Indexed8)
            image.setColorTable({qRgb(1, 2, 3), qRgb(200, 100, 50)});
        image.fill(1);
        image.setDotsPerMeterX(5905);
        image.setDotsPerMeterY(2953);
        image.setOffset(QPoint(3, 4));
        image.setColorSpace(QColorSpace::DisplayP3);
        image.setText(QStringLiteral("Author"), QStringLiteral("someone"));
        ImageMetadata::setExif(image, QByteArray("II*\0\x08\0\0\0", 8));

        const QImage &source = image;
        const QImage out = ImageMetadata::forWriter(source);
        QCOMPARE(out.constBits(), source.constBits());
        QCOMPARE(out.size(), source.size());
        QCOMPARE(out.format(), source.format());
        QCOMPARE(out.colorTable(), source.colorTable());
        QCOMPARE(out.dotsPerMeterX(), 5905);
        QCOMPARE(out.dotsPerMeterY(), 2953);
        QCOMPARE(out.offset(), QPoint(3, 4));
        QCOMPARE(out.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
        QCOMPARE(out.textKeys(), QStringList{QStringLiteral("Author")});
        QCOMPARE(out.text(QStringLiteral("Author")), QStringLiteral("someone"));
        QVERIFY(ImageMetadata::exif(out).isEmpty());
        // The source keeps its block.
        QVERIFY(!ImageMetadata::exif(source).isEmpty());
    }

    void forWriterWithoutPrivateTextIsTheImage()
    {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        const QImage &source = image;
        QCOMPARE(ImageMetadata::forWriter(source).constBits(), source.constBits());
    }
};

namespace {

// A Display P3 JPEG of an uneven picture whose EXIF block gives the orientation.
QByteArray orientedP3Jpeg(int orientation)
{
    QImage picture(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 10, y * 15, x < 4 && y < 4 ? 255 : 40));
    picture.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    return JpegTestFiles::oriented(picture, orientation);
}

} // namespace

void ImageMetadataTest::readUprightKeepsColourSpace_data()
{
    QTest::addColumn<int>("orientation");
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::addRow("orientation %d", orientation) << orientation;
}

// Turned upright as Qt's reader turns it, pixel for pixel, and still in Display P3.
void ImageMetadataTest::readUprightKeepsColourSpace()
{
    QFETCH(int, orientation);
    QByteArray jpeg = orientedP3Jpeg(orientation);
    QBuffer qtBuffer(&jpeg);
    QImageReader qtReader(&qtBuffer, "jpeg");
    qtReader.setAutoTransform(true);
    const QImage expected = qtReader.read().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!expected.isNull());
    QCOMPARE(expected.size(), orientation >= 5 ? QSize(16, 24) : QSize(24, 16));

    QBuffer buffer(&jpeg);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(true);
    const QImage upright = ImageMetadata::readUpright(reader);
    QCOMPARE(upright.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    QVERIFY(upright.convertToFormat(QImage::Format_RGB32) == expected);
    QVERIFY(reader.autoTransform());

    // Without autoTransform, the picture as stored.
    QBuffer storedBuffer(&jpeg);
    QImageReader stored(&storedBuffer, "jpeg");
    stored.setAutoTransform(false);
    QCOMPARE(ImageMetadata::readUpright(stored).size(), QSize(24, 16));
}

LUMORA_TEST(ImageMetadataTest)
#include "tst_imagemetadata.moc"
