#include "support/testregistry.h"

#include "common/screencolour.h"

#include <QColorSpace>
#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <vector>

namespace {

// Every pixel different, alpha too where the format has it.
QImage noise(QSize size, QImage::Format format, const QColorSpace &space)
{
    QImage image(size, QImage::Format_ARGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random.generate();
    }
    image = image.convertToFormat(format);
    image.setColorSpace(space);
    return image;
}

// Where reduced pixel i of reduced ones starts among whole ones.
int blockStart(int i, int reduced, int whole)
{
    return int(qint64(i) * whole / reduced);
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

class ScreenColourTest : public QObject
{
    Q_OBJECT

private slots:
    // Converted in bands, the pixels are those of Qt's own conversion of the whole image, in
    // the image's format (inSrgb) or the one a pixmap keeps (forScreen), with the metadata kept.
    void convertsAsQtDoes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("screenFormat");
        const QSize large(1500, 901); // over a megapixel: several bands
        QTest::newRow("RGB32 small") << QSize(7, 5) << int(QImage::Format_RGB32) << int(QImage::Format_RGB32);
        QTest::newRow("RGB32 large") << large << int(QImage::Format_RGB32) << int(QImage::Format_RGB32);
        QTest::newRow("ARGB32 large") << large << int(QImage::Format_ARGB32)
                                      << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("premultiplied") << QSize(33, 17) << int(QImage::Format_ARGB32_Premultiplied)
                                       << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("RGB888, converted whole") << QSize(33, 17) << int(QImage::Format_RGB888)
                                                 << int(QImage::Format_RGB888);
        QTest::newRow("RGBA8888, converted whole") << QSize(33, 17) << int(QImage::Format_RGBA8888)
                                                   << int(QImage::Format_RGBA8888);
    }
    void convertsAsQtDoes()
    {
        QFETCH(QSize, size);
        QFETCH(int, format);
        QFETCH(int, screenFormat);
        QImage image = noise(size, QImage::Format(format), QColorSpace(QColorSpace::DisplayP3));
        image.setText(QStringLiteral("Comment"), QStringLiteral("kept"));
        image.setDotsPerMeterX(5000);
        const QImage untouched = image.copy();
        const QImage expected = image.convertedToColorSpace(QColorSpace::SRgb);
        QVERIFY(ScreenColour::needsConversion(image));

        const QImage same = ScreenColour::inSrgb(image);
        QCOMPARE(same.format(), image.format());
        QCOMPARE(same.colorSpace(), QColorSpace(QColorSpace::SRgb));
        QCOMPARE(same.text(QStringLiteral("Comment")), QStringLiteral("kept"));
        QCOMPARE(same.dotsPerMeterX(), 5000);
        QVERIFY(same == expected);

        const QImage screen = ScreenColour::forScreen(image);
        QCOMPARE(int(screen.format()), screenFormat);
        QCOMPARE(screen.colorSpace(), QColorSpace(QColorSpace::SRgb));
        QVERIFY(screen == expected.convertToFormat(QImage::Format(screenFormat)));
        QVERIFY(!ScreenColour::needsConversion(screen));
        // The image itself is left as it was.
        QVERIFY(image == untouched);
        QCOMPARE(image.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    }

    // An sRGB image, or one without a colour space, comes back as it is: its own pixels, no copy.
    void srgbTakesNoWork_data()
    {
        QTest::addColumn<bool>("withSpace");
        QTest::newRow("sRGB") << true;
        QTest::newRow("no colour space") << false;
    }
    void srgbTakesNoWork()
    {
        QFETCH(bool, withSpace);
        const QImage image = noise(QSize(20, 10), QImage::Format_ARGB32,
                                   withSpace ? QColorSpace(QColorSpace::SRgb) : QColorSpace());
        QVERIFY(!ScreenColour::needsConversion(image));
        QCOMPARE(ScreenColour::inSrgb(image).constBits(), image.constBits());
        QCOMPARE(ScreenColour::forScreen(image).constBits(), image.constBits());
        QVERIFY(ScreenColour::forScreen(QImage()).isNull());
        QVERIFY(!ScreenColour::needsConversion(QImage()));
    }

    // A stand-in has a pixel for every device pixel of the fitted picture, and is only made
    // for a picture at least twice the area's width or height.
    void standInSize_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("12 MP photo, wide view") << QSize(4032, 3024) << QSize(1280, 800) << QSize(1067, 800);
        QTest::newRow("portrait, wide view") << QSize(3024, 4032) << QSize(1280, 800) << QSize(600, 800);
        QTest::newRow("rounded up") << QSize(1001, 1001) << QSize(300, 400) << QSize(300, 300);
        QTest::newRow("panorama, by width") << QSize(20000, 1000) << QSize(1000, 800) << QSize(1000, 50);
        QTest::newRow("exactly twice") << QSize(2000, 1000) << QSize(1000, 500) << QSize(1000, 500);
        QTest::newRow("less than twice") << QSize(1999, 999) << QSize(1000, 500) << QSize();
        QTest::newRow("smaller than the area") << QSize(64, 48) << QSize(1280, 800) << QSize();
        QTest::newRow("no area") << QSize(4032, 3024) << QSize() << QSize();
        QTest::newRow("no picture") << QSize() << QSize(1280, 800) << QSize();
    }
    void standInSize()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, area);
        QFETCH(QSize, expected);
        QCOMPARE(ScreenColour::standInSize(picture, area), expected);
    }

    // Each stand-in pixel samples only the block of the picture that it covers: a picture of
    // solid blocks laid out as the reduction divides it comes back as those blocks' colours,
    // in sRGB, also at the right and bottom edges and with blocks of unequal sizes.
    void standInSamplesItsOwnBlock_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("reduced");
        QTest::newRow("even") << QSize(400, 300) << QSize(100, 75);
        QTest::newRow("uneven blocks") << QSize(1503, 1001) << QSize(401, 300);
        QTest::newRow("one row high blocks") << QSize(2000, 30) << QSize(500, 30);
        QTest::newRow("two by two") << QSize(202, 102) << QSize(101, 51);
        QTest::newRow("one pixel") << QSize(7, 5) << QSize(1, 1);
    }
    void standInSamplesItsOwnBlock()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, reduced);
        QImage image(picture, QImage::Format_RGB32);
        QRandomGenerator random(5);
        std::vector<QRgb> colours(size_t(reduced.width()) * size_t(reduced.height()));
        for (QRgb &colour : colours)
            colour = 0xff000000u | random.generate();
        for (int by = 0; by < reduced.height(); ++by)
            for (int bx = 0; bx < reduced.width(); ++bx) {
                const QRect block(QPoint(blockStart(bx, reduced.width(), picture.width()),
                                         blockStart(by, reduced.height(), picture.height())),
                                  QPoint(blockStart(bx + 1, reduced.width(), picture.width()) - 1,
                                         blockStart(by + 1, reduced.height(), picture.height()) - 1));
                const QRgb colour = colours[size_t(by) * size_t(reduced.width()) + size_t(bx)];
                for (int y = block.top(); y <= block.bottom(); ++y)
                    for (int x = block.left(); x <= block.right(); ++x)
                        image.setPixel(x, y, colour);
            }
        image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        const QImage expected = image.convertedToColorSpace(QColorSpace::SRgb);

        const QImage standIn = ScreenColour::reducedForScreen(image, reduced);
        QCOMPARE(standIn.size(), reduced);
        QCOMPARE(standIn.format(), QImage::Format_RGB32);
        QCOMPARE(standIn.colorSpace(), QColorSpace(QColorSpace::SRgb));
        for (int by = 0; by < reduced.height(); ++by)
            for (int bx = 0; bx < reduced.width(); ++bx) {
                const QRgb want = expected.pixel(blockStart(bx, reduced.width(), picture.width()),
                                                 blockStart(by, reduced.height(), picture.height()));
                const QRgb got = standIn.pixel(bx, by);
                if (!near(got, want, 1))
                    QFAIL(qPrintable(QStringLiteral("block %1,%2: %3 against %4").arg(bx).arg(by)
                                         .arg(QColor(got).name(), QColor(want).name())));
            }
    }

    // Over a smooth picture (made in sRGB, so that nothing is clipped on the way back) the
    // stand-in is the picture in sRGB, fitted: each of its pixels near the average of its block.
    void standInFollowsAGradient()
    {
        const QSize picture(1600, 1200);
        const QSize reduced(400, 300);
        QImage srgb(picture, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(srgb.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = qRgb(x * 255 / picture.width(), y * 255 / picture.height(),
                               255 - (x + y) * 255 / (picture.width() + picture.height()));
        }
        srgb.setColorSpace(QColorSpace(QColorSpace::SRgb));
        const QImage image = srgb.convertedToColorSpace(QColorSpace::DisplayP3);
        const QImage expected = image.convertedToColorSpace(QColorSpace::SRgb)
                                    .scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage standIn = ScreenColour::reducedForScreen(image, reduced);
        QCOMPARE(standIn.size(), reduced);
        // Averaged before the conversion rather than after, the darkest reds differ by a few
        // levels (sRGB's curve is steep there); everywhere else the two agree.
        int worst = 0;
        int off = 0;
        for (int y = 0; y < reduced.height(); ++y)
            for (int x = 0; x < reduced.width(); ++x) {
                const QRgb a = standIn.pixel(x, y), b = expected.pixel(x, y);
                const int difference = std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                                 qAbs(qBlue(a) - qBlue(b))});
                worst = std::max(worst, difference);
                off += difference > 2 ? 1 : 0;
            }
        QVERIFY2(worst <= 8, qPrintable(QString::number(worst)));
        QVERIFY2(off <= reduced.width() * reduced.height() / 100, qPrintable(QString::number(off)));
    }

    // No stand-in where the whole picture must be shown as it is: sRGB or no colour space, a
    // format with alpha, a size not at least halved or larger than the picture's.
    void noStandIn_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("wideGamut");
        QTest::addColumn<QSize>("reduced");
        QTest::newRow("sRGB") << int(QImage::Format_RGB32) << false << QSize(50, 40);
        QTest::newRow("with alpha") << int(QImage::Format_ARGB32) << true << QSize(50, 40);
        QTest::newRow("premultiplied") << int(QImage::Format_ARGB32_Premultiplied) << true << QSize(50, 40);
        QTest::newRow("not halved") << int(QImage::Format_RGB32) << true << QSize(101, 81);
        QTest::newRow("wider than the picture") << int(QImage::Format_RGB32) << true << QSize(250, 40);
        QTest::newRow("empty") << int(QImage::Format_RGB32) << true << QSize();
    }
    void noStandIn()
    {
        QFETCH(int, format);
        QFETCH(bool, wideGamut);
        QFETCH(QSize, reduced);
        const QImage image = noise(QSize(200, 160), QImage::Format(format),
                                   wideGamut ? QColorSpace(QColorSpace::DisplayP3) : QColorSpace(QColorSpace::SRgb));
        QVERIFY(ScreenColour::reducedForScreen(image, reduced).isNull());
        QVERIFY(ScreenColour::reducedForScreen(QImage(), QSize(1, 1)).isNull());
    }
};

LUMORA_TEST(ScreenColourTest)
#include "tst_screencolour.moc"
