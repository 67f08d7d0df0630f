#include "support/testregistry.h"

#include "convert/preparedstamp.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// A prepared watermark as the engine makes one: premultiplied, of the given colour and opacity,
// its pixels chosen to show colour (an sRGB colour) in space.
QImage stampPicture(const QColor &colour, int alpha, const QColorSpace &space)
{
    QColor pixel = colour;
    if (space.isValid())
        pixel = QColorSpace(QColorSpace::SRgb).transformationToColorSpace(space).map(pixel);
    pixel.setAlpha(alpha);
    QImage image(12, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(pixel);
    image.setColorSpace(space);
    return image;
}

// The colour a pixel of image shows in sRGB, alpha left as it is.
QColor shownInSrgb(const QImage &image, const QColorSpace &space)
{
    QImage pixel = image.copy(0, 0, 1, 1).convertToFormat(QImage::Format_ARGB32);
    pixel.setColorSpace(space.isValid() ? space : QColorSpace(QColorSpace::SRgb));
    return pixel.convertedToColorSpace(QColorSpace(QColorSpace::SRgb)).pixelColor(0, 0);
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace

class PreparedStampTest : public QObject
{
    Q_OBJECT

private slots:
    void inEachSpace_data();
    void inEachSpace();
    void convertedOncePerSpace();
    void nullStaysNull();
    void sharedBetweenThreads();
};

void PreparedStampTest::inEachSpace_data()
{
    QTest::addColumn<QColorSpace>("own");
    QTest::addColumn<QColorSpace>("target");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<bool>("same"); // the prepared picture itself, no work done

    const QColorSpace none;
    const QColorSpace srgb(QColorSpace::SRgb);
    const QColorSpace p3(QColorSpace::DisplayP3);
    const QColorSpace adobe(QColorSpace::AdobeRgb);
    QTest::newRow("none on none") << none << none << 255 << true;
    QTest::newRow("none on sRGB") << none << srgb << 255 << true;
    QTest::newRow("sRGB on none") << srgb << none << 255 << true;
    QTest::newRow("P3 on P3") << p3 << p3 << 255 << true;
    QTest::newRow("none on P3") << none << p3 << 255 << false;
    QTest::newRow("sRGB on P3") << srgb << p3 << 255 << false;
    QTest::newRow("none on P3, faded") << none << p3 << 128 << false;
    QTest::newRow("P3 on sRGB") << p3 << srgb << 255 << false;
    QTest::newRow("P3 on none") << p3 << none << 255 << false;
    QTest::newRow("Adobe RGB on P3, faded") << adobe << p3 << 160 << false;
}

// The watermark brought into a photo's space shows the same colour as before, at the same
// opacity and in the same premultiplied format.
void PreparedStampTest::inEachSpace()
{
    QFETCH(QColorSpace, own);
    QFETCH(QColorSpace, target);
    QFETCH(int, alpha);
    QFETCH(bool, same);

    const QColor colour(30, 150, 90);
    const PreparedStamp stamp(stampPicture(colour, alpha, own));
    const QImage drawn = stamp.in(target);
    QCOMPARE(drawn.size(), stamp.picture().size());
    QCOMPARE(drawn.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(drawn.cacheKey() == stamp.picture().cacheKey(), same);
    QColor expected = colour;
    expected.setAlpha(alpha);
    const QColor shown = shownInSrgb(drawn, target);
    // Premultiplied pixels of a faded watermark keep fewer steps of colour.
    const int tolerance = alpha == 255 ? 2 : 4;
    QVERIFY2(near(shown, expected, tolerance),
             qPrintable(QStringLiteral("%1,%2,%3,%4").arg(shown.red()).arg(shown.green())
                            .arg(shown.blue()).arg(shown.alpha())));
}

// A batch of photos of one space converts the watermark once; another space takes the place of
// the first.
void PreparedStampTest::convertedOncePerSpace()
{
    const PreparedStamp stamp(stampPicture(QColor(30, 150, 90), 255, QColorSpace()));
    const QColorSpace p3(QColorSpace::DisplayP3);
    const QImage first = stamp.in(p3);
    QVERIFY(first.cacheKey() != stamp.picture().cacheKey());
    QCOMPARE(stamp.in(p3).cacheKey(), first.cacheKey());
    QCOMPARE(stamp.in(QColorSpace(QColorSpace::SRgb)).cacheKey(), stamp.picture().cacheKey());
    QCOMPARE(stamp.in(p3).cacheKey(), first.cacheKey());

    const QImage adobe = stamp.in(QColorSpace(QColorSpace::AdobeRgb));
    QVERIFY(adobe.cacheKey() != first.cacheKey());
    QVERIFY(adobe.pixel(0, 0) != first.pixel(0, 0));
    // The copy handed out earlier is left as it was.
    QCOMPARE(first.pixel(0, 0), stamp.in(p3).pixel(0, 0));
    QCOMPARE(stamp.reservedBytes(), 2 * qint64(stamp.picture().sizeInBytes()));
}

void PreparedStampTest::nullStaysNull()
{
    const PreparedStamp stamp{QImage()};
    QVERIFY(stamp.in(QColorSpace(QColorSpace::DisplayP3)).isNull());
    QVERIFY(stamp.in(QColorSpace()).isNull());
    QCOMPARE(stamp.reservedBytes(), 0);
}

// The engines of a batch ask for the watermark from several threads at once, for photos of
// different spaces.
void PreparedStampTest::sharedBetweenThreads()
{
    const PreparedStamp stamp(stampPicture(QColor(30, 150, 90), 255, QColorSpace()));
    const QList<QColorSpace> spaces = {QColorSpace(QColorSpace::DisplayP3),
                                       QColorSpace(QColorSpace::AdobeRgb), QColorSpace()};
    QVector<QRgb> expected;
    for (const QColorSpace &space : spaces)
        expected << PreparedStamp(stamp.picture()).in(space).pixel(0, 0);

    std::atomic<int> wrong{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(QThread::create([&, t] {
            for (int i = 0; i < 200; ++i) {
                const int which = (i + t) % spaces.size();
                if (stamp.in(spaces.at(which)).pixel(0, 0) != expected.at(which))
                    ++wrong;
            }
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        QVERIFY(thread->wait(LumoraTest::Patience));
    QCOMPARE(wrong.load(), 0);
}

LUMORA_TEST(PreparedStampTest)
#include "tst_preparedstamp.moc"
