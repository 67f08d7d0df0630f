#include "support/testregistry.h"

#include "imageio/qheifplugin.h"
#include "imageio/tiffpages.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>

// What QHeifPlugin::claim() leaves to Qt's own readers.
class HeifPluginClaimTest : public QObject
{
    Q_OBJECT

private slots:
    void tiffPages_data();
    void tiffPages();
};

// A TIFF's pages are all gone over by a batch before it decodes one (to learn the largest), and
// a TIFF reader walks from the first page for each: a file of many small pages is refused
// before that, one of a reasonable number is read as before.
void HeifPluginClaimTest::tiffPages_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("read");

    QTest::newRow("2 pages") << 2 << true;
    QTest::newRow("1,000 pages") << 1000 << true;
    QTest::newRow("1,001 pages") << 1001 << false;
    QTest::newRow("20,000 pages") << 20000 << false;
}

void HeifPluginClaimTest::tiffPages()
{
    QFETCH(int, pages);
    QFETCH(bool, read);

    QList<QSize> sizes;
    sizes.append(QSize(40, 30));
    for (int i = 1; i < pages; ++i)
        sizes.append(QSize(1, 1));
    QByteArray bytes = blankTiffPages(sizes);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));

    QElapsedTimer timer;
    timer.start();
    QImageReader reader(&buffer);
    QHeifPlugin::claim(&reader);
    QCOMPARE(buffer.pos(), qint64(0));
    // As the batch asks before it decodes.
    const int count = reader.imageCount();
    for (int i = 0; i < count && reader.jumpToImage(i); ++i)
        reader.size();
    QVERIFY(reader.jumpToImage(0) || !read);
    const QImage image = reader.read();
    QCOMPARE(!image.isNull(), read);
    if (read) {
        QCOMPARE(count, pages);
        QCOMPARE(image.size(), QSize(40, 30));
    }
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
}

LUMORA_TEST(HeifPluginClaimTest)
#include "tst_qheifplugin.moc"
