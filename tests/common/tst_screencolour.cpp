#include "support/testregistry.h"

#include "common/screencolour.h"

#include <QColorSpace>
#include <QImage>
#include <QRandomGenerator>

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
};

LUMORA_TEST(ScreenColourTest)
#include "tst_screencolour.moc"
