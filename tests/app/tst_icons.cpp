#include "support/scaledtestrun.h"
#include "support/testregistry.h"

#include "batch/iqbatchmoduleframe.h"
#include "common/embeddedresources.h"
#include "services/downloader.h"

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QStyle>
#include <QStyleOptionButton>

#include <cstdlib>

namespace {

// The folders whose pictures tools/mkicons paints, each at its size and at twice its size.
const char *const paintedFolders[] = {":/wc/icon", ":/qss/psblack", ":/icons"};

QStringList iconsAtTheirSize()
{
    QStringList icons;
    for (const char *folder : paintedFolders) {
        QDirIterator it(QString::fromLatin1(folder), {QStringLiteral("*.png")}, QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(QLatin1String("@2x.png")))
                icons << path;
        }
    }
    icons.sort();
    return icons;
}

QString atTwice(const QString &path)
{
    return path.left(path.size() - 4) + QStringLiteral("@2x.png");
}

QImage premultiplied(const QImage &image)
{
    QImage converted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    converted.setDevicePixelRatio(1);
    return converted;
}

// The mean difference of two pictures of one size, per channel of premultiplied ARGB (0..255).
double meanDifference(const QImage &a, const QImage &b)
{
    const QImage x = premultiplied(a), y = premultiplied(b);
    if (x.size() != y.size() || x.isNull())
        return 255;
    qint64 sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            sum += std::abs(qAlpha(p[column]) - qAlpha(q[column]))
                   + std::abs(qRed(p[column]) - qRed(q[column]))
                   + std::abs(qGreen(p[column]) - qGreen(q[column]))
                   + std::abs(qBlue(p[column]) - qBlue(q[column]));
        }
    }
    return double(sum) / (4.0 * x.width() * x.height());
}

// The mean difference of a picture of twice the size from another of that size, per channel of
// premultiplied ARGB, over the pixels drawn from an edge of the small picture (a pixel of it
// that differs from one of its neighbours): flat areas are the same whichever way the large
// picture was made, and would hide how its edges differ in a picture mostly flat.
double edgeDifference(const QImage &large, const QImage &other, const QImage &small)
{
    const QImage x = premultiplied(large), y = premultiplied(other), s = premultiplied(small);
    if (x.size() != y.size() || x.size() != s.size() * 2 || x.isNull())
        return 0;
    qint64 sum = 0;
    qint64 pixels = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QPoint at(column / 2, row / 2);
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx) {
                    const QPoint next = at + QPoint(dx, dy);
                    edge = s.rect().contains(next) && s.pixel(next) != s.pixel(at);
                }
            if (!edge)
                continue;
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            sum += std::abs(qAlpha(p) - qAlpha(q)) + std::abs(qRed(p) - qRed(q))
                   + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            ++pixels;
        }
    }
    return pixels ? double(sum) / (4.0 * pixels) : 0;
}

// The 1x picture enlarged smoothly, as Qt enlarges it when no larger one is there.
QImage smoothlyEnlarged(const QImage &image)
{
    return image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Whether every 2x2 block of the picture is one colour: a 1x picture enlarged pixel by pixel.
bool madeOfBlocks(const QImage &image)
{
    const QImage x = premultiplied(image);
    for (int row = 0; row + 1 < x.height(); row += 2) {
        for (int column = 0; column + 1 < x.width(); column += 2) {
            const QRgb pixel = x.pixel(column, row);
            if (x.pixel(column + 1, row) != pixel || x.pixel(column, row + 1) != pixel
                || x.pixel(column + 1, row + 1) != pixel)
                return false;
        }
    }
    return true;
}

// The picture drawn pixel for pixel over a plain background, as a widget shows it.
QImage over(const QColor &background, const QImage &image)
{
    QImage canvas(image.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(background);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, premultiplied(image));
    return canvas;
}

QString darkStyleSheet()
{
    QFile file(QStringLiteral(":/qss/psblack.css"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

} // namespace

class IconResourcesTest : public QObject
{
    Q_OBJECT

    bool highDpiPixmaps = false;

private slots:
    void initTestCase()
    {
        initEmbeddedResources();
        // As the program sets it: icons give pixmaps for the screen's pixel ratio.
        highDpiPixmaps = QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps);
        QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    }

    void cleanupTestCase()
    {
        QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, highDpiPixmaps);
    }

    // Screens scaled above 100 % take "name@2x.png" beside "name.png" (the style sheet's
    // images, icons made from a file): each is the same picture, painted at twice the size
    // rather than enlarged from the small one.
    void everyIconHasOneOfTwiceItsSize_data()
    {
        QTest::addColumn<QString>("path");
        const QStringList icons = iconsAtTheirSize();
        QVERIFY(icons.size() >= 30);
        for (const QString &path : icons)
            QTest::newRow(qPrintable(path)) << path;
    }

    void everyIconHasOneOfTwiceItsSize()
    {
        QFETCH(QString, path);
        const QImage one(path), two(atTwice(path));
        QVERIFY(!one.isNull());
        QVERIFY2(!two.isNull(), qPrintable(atTwice(path)));
        QCOMPARE(two.size(), one.size() * 2);
        // The same picture: brought down to the small size, it is (nearly) the small one.
        const double same = meanDifference(
            two.scaled(one.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation), one);
        QVERIFY2(same < 8, qPrintable(QString::number(same)));
        // Painted, not enlarged: neither the small one enlarged smoothly nor pixel by pixel.
        const double enlarged = edgeDifference(two, smoothlyEnlarged(one), one);
        QVERIFY2(enlarged > 3, qPrintable(QString::number(enlarged)));
        QVERIFY(!madeOfBlocks(two));
    }

    // At a device pixel ratio of 2 (run by atRatio2 below), an icon made from a file shows the
    // picture of twice the size, pixel for pixel.
    void iconsAtRatio2_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString &path : iconsAtTheirSize())
            QTest::newRow(qPrintable(path)) << path;
    }

    void iconsAtRatio2()
    {
        if (qApp->devicePixelRatio() != 2)
            QSKIP("runs at a device pixel ratio of 2");
        QFETCH(QString, path);
        const QSize size = QImage(path).size();
        const QPixmap shown = QIcon(path).pixmap(size);
        QCOMPARE(shown.devicePixelRatio(), 2.0);
        QCOMPARE(shown.size(), size * 2);
        QCOMPARE(premultiplied(shown.toImage()), premultiplied(QImage(atTwice(path))));
    }

    // The style sheets' indicators, drawn at a device pixel ratio of 2, show the pictures of
    // twice the size rather than the small ones enlarged.
    void styleSheetImagesAtRatio2_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("image");
        QTest::newRow("panel switch on")
            << IQBatchModuleFrame::headerCheckStyleSheet(Qt::LeftToRight) << true
            << QStringLiteral(":/wc/icon/check_on.png");
        QTest::newRow("panel switch off")
            << IQBatchModuleFrame::headerCheckStyleSheet(Qt::LeftToRight) << false
            << QStringLiteral(":/wc/icon/check_off.png");
        QTest::newRow("check box of the dark sheet")
            << darkStyleSheet() << true << QStringLiteral(":/qss/psblack/checkbox_checked.png");
    }

    void styleSheetImagesAtRatio2()
    {
        if (qApp->devicePixelRatio() != 2)
            QSKIP("runs at a device pixel ratio of 2");
        QFETCH(QString, sheet);
        QFETCH(bool, checked);
        QFETCH(QString, image);
        QVERIFY(!sheet.isEmpty());

        QCheckBox box(QStringLiteral("Resize"));
        box.setStyleSheet(sheet);
        box.setChecked(checked);
        box.ensurePolished();
        box.resize(box.sizeHint());
        QStyleOptionButton option;
        option.initFrom(&box);
        const QRect indicator =
            box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
        const QImage small(image);
        QCOMPARE(indicator.size(), small.size());

        const QImage grab = box.grab().toImage();
        QCOMPARE(grab.devicePixelRatio(), 2.0);
        const QImage shown =
            premultiplied(grab).copy(QRect(indicator.topLeft() * 2, indicator.size() * 2));
        // The picture's corners are clear: the background shows there.
        const QColor background = shown.pixelColor(0, 0);
        const double fromLarge = meanDifference(shown, over(background, QImage(atTwice(image))));
        const double fromSmall = meanDifference(shown, over(background, smoothlyEnlarged(small)));
        QVERIFY2(fromLarge < 1 && fromSmall > 3,
                 qPrintable(QStringLiteral("%1 from the large picture, %2 from the small one")
                                .arg(fromLarge)
                                .arg(fromSmall)));
    }

    // The download window shows its picture at the screen's pixel ratio: the large one at 2,
    // the small one at 1, each pixel for pixel at 96 x 96 points.
    void downloadWindowIcon()
    {
        const qreal ratio = qApp->devicePixelRatio();
        const QString path = QStringLiteral(":/icons/update.png");
        Downloader window;
        const auto *label = window.findChild<QLabel *>(QStringLiteral("updater_icon"));
        QVERIFY(label);
        const QPixmap shown = label->pixmap(Qt::ReturnByValue);
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.devicePixelRatio(), ratio);
        QCOMPARE(shown.size(), QSize(96, 96) * ratio);
        QCOMPARE(premultiplied(shown.toImage()),
                 premultiplied(QImage(ratio == 2 ? atTwice(path) : path)));
    }

    void atRatio2()
    {
        const ScaledTestRun child = ScaledTestRun::run(
            QStringLiteral("2"), {QStringLiteral("IconResourcesTest"), QStringLiteral("iconsAtRatio2"),
                                  QStringLiteral("styleSheetImagesAtRatio2"),
                                  QStringLiteral("downloadWindowIcon")});
        QVERIFY2(child.passed, qPrintable(child.output));
        // The ratio-2 cases really ran there.
        QCOMPARE(child.passes(QStringLiteral("IconResourcesTest::iconsAtRatio2")),
                 iconsAtTheirSize().size());
        QCOMPARE(child.passes(QStringLiteral("IconResourcesTest::styleSheetImagesAtRatio2")), 3);
        QCOMPARE(child.passes(QStringLiteral("IconResourcesTest::downloadWindowIcon")), 1);
    }
};

LUMORA_TEST(IconResourcesTest)
#include "tst_icons.moc"
