#include "support/testregistry.h"

#include "common/imagemetadata.h"
#include "convert/iqimagesavinghelper.h"
#include "convert/jpegwriter.h"
#include "testtools.h"
#include "writerdebuglines.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QMutex>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QtEndian>

namespace {

// A gradient with noise over it, so that every colour channel and the colour conversion's
// rounding are exercised; alpha, when asked for, is noise too (fully transparent included).
QImage picture(int width, int height, QImage::Format format, quint32 seed = 1, bool noisyAlpha = false)
{
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 n = random.generate();
            const int r = (x * 255 / qMax(1, width - 1) + int(n & 63) - 32) & 0xFF;
            const int g = (y * 255 / qMax(1, height - 1) + int((n >> 6) & 63) - 32) & 0xFF;
            const int b = ((x + y) * 7 + int((n >> 12) & 127)) & 0xFF;
            const int a = noisyAlpha ? int(n >> 24) : 255;
            line[x] = qRgba(r, g, b, a);
        }
    }
    return format == QImage::Format_ARGB32 ? image : image.convertToFormat(format);
}

// What the saver wrote until it took JPEG into its own hands: Qt's writer with the quality and
// the author as text.
QByteArray qtJpeg(const QImage &image, int quality, const QString &author)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(quality);
    if (writer.supportsOption(QImageIOHandler::Description))
        writer.setText(QStringLiteral("Author"), author);
    if (!writer.write(image))
        return QByteArray();
    return buffer.data();
}

// Where two byte strings first differ, for a message that says more than Qt Test's dump.
QString difference(const QByteArray &actual, const QByteArray &expected)
{
    int at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return QStringLiteral("%1 bytes, expected %2; first difference at byte %3")
        .arg(actual.size())
        .arg(expected.size())
        .arg(at);
}

// The markers before the scan, in order ("E0 FE E2 ..."), to show what a difference is about.
QString markers(const QByteArray &jpeg)
{
    QStringList names;
    int at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const int marker = uchar(jpeg[at + 1]);
        names << QString::number(marker, 16).toUpper();
        if (marker == 0xDA)
            break;
        at += 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
    }
    return names.join(QLatin1Char(' '));
}

// A Display P3 profile of the given size, grown by a private tag as some cameras' profiles are:
// Qt keeps the bytes of a profile it reads, so its writer needs several APP2 segments for it.
QByteArray largeIccProfile(int total)
{
    const QByteArray base = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    const quint32 count = qFromBigEndian<quint32>(base.constData() + 128);
    const int tableEnd = 132 + 12 * int(count);
    QByteArray out = base.left(128);
    auto append32 = [&out](quint32 value) {
        char bytes[4];
        qToBigEndian(value, bytes);
        out.append(bytes, 4);
    };
    append32(count + 1);
    for (quint32 i = 0; i < count; ++i) {
        const char *entry = base.constData() + 132 + 12 * i;
        out.append(entry, 4);
        append32(qFromBigEndian<quint32>(entry + 4) + 12);
        out.append(entry + 8, 4);
    }
    QByteArray data = base.mid(tableEnd);
    while ((out.size() + 12 + data.size()) % 4)
        data.append('\0');
    const int extra = total - (out.size() + 12 + data.size());
    out.append("zzzz", 4);
    append32(quint32(out.size() + 8 + data.size()));
    append32(quint32(extra));
    out.append(data);
    QByteArray tag("data\0\0\0\0", 8);
    for (int i = 8; i < extra; ++i)
        tag.append(char(quint32(i) * 131u % 251u));
    out.append(tag);
    qToBigEndian(quint32(out.size()), out.data());
    return out;
}

// A rectangle of a larger image, sharing (and keeping) its pixels: its rows lie further apart
// than its width.
QImage cutOut(const QImage &whole, const QRect &rect)
{
    auto *kept = new QImage(whole);
    const uchar *first = kept->constBits() + rect.y() * kept->bytesPerLine() + rect.x() * 4;
    return QImage(first, rect.width(), rect.height(), kept->bytesPerLine(), whole.format(),
                  [](void *image) { delete static_cast<QImage *>(image); }, kept);
}

QString realPhoto()
{
    return QStringLiteral(LUMORA_REAL_FIXTURES "/pug.heic");
}

} // namespace

class JpegWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void sameBytesAsQt_data();
    void sameBytesAsQt();
    void realPhotoSameBytesAsQt();
    void threadsSameBytes_data();
    void threadsSameBytes();
    void realPhotoOnThreads();
    void threadsUnderMemoryLimit();
    void threadsFromFullPool();
    void saverOutputUnchanged_data();
    void saverOutputUnchanged();
    void refusedCleanly_data();
    void refusedCleanly();
};

void JpegWriterTest::sameBytesAsQt_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("author");
    QTest::addColumn<bool>("taken");

    const QString author = QStringLiteral("Ann Example");

    // Formats: the ones libjpeg reads in place, and some left to Qt's writer.
    struct FormatRow { const char *name; QImage::Format format; bool alpha; bool taken; };
    const FormatRow formats[] = {
        {"RGBA8888 opaque", QImage::Format_RGBA8888, false, true},
        {"RGBA8888 with transparent pixels", QImage::Format_RGBA8888, true, true},
        {"RGBX8888", QImage::Format_RGBX8888, false, true},
        {"RGB32", QImage::Format_RGB32, false, true},
        {"ARGB32 with transparent pixels", QImage::Format_ARGB32, true, true},
        {"ARGB32_Premultiplied with transparent pixels", QImage::Format_ARGB32_Premultiplied, true, true},
        {"RGB888", QImage::Format_RGB888, false, true},
        {"left to Qt: RGBA8888_Premultiplied", QImage::Format_RGBA8888_Premultiplied, true, false},
        {"left to Qt: BGR888", QImage::Format_BGR888, false, false},
        {"left to Qt: RGB16", QImage::Format_RGB16, false, false},
        {"left to Qt: Grayscale8", QImage::Format_Grayscale8, false, false},
        {"left to Qt: RGBA64", QImage::Format_RGBA64, true, false},
    };
    for (const FormatRow &row : formats)
        QTest::newRow(row.name) << picture(61, 37, row.format, 2, row.alpha) << 90 << author << row.taken;
    QImage indexed = picture(61, 37, QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8);
    QTest::newRow("left to Qt: Indexed8") << indexed << 90 << author << false;

    // RGB32's fourth byte is not alpha, and Qt's writer never looks at it.
    QImage stray = picture(45, 20, QImage::Format_RGB32, 3);
    for (int y = 0; y < stray.height(); ++y)
        for (int x = 0; x < stray.width(); ++x)
            stray.scanLine(y)[4 * x + (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 3 : 0)] = uchar(x * 37 + y);
    QTest::newRow("RGB32 with stray fourth bytes") << stray << 90 << author << true;

    // A row stride larger than the pixels, as a cut from a larger image has.
    for (QImage::Format format : {QImage::Format_RGBA8888, QImage::Format_ARGB32}) {
        const QImage cut = cutOut(picture(80, 30, format, 4), QRect(7, 2, 41, 25));
        QVERIFY(cut.bytesPerLine() > 4 * cut.width());
        QTest::newRow(qPrintable(QStringLiteral("cut from a wider image, format %1").arg(int(format))))
            << cut << 90 << author << true;
    }

    // Sizes: single pixel, odd, not a multiple of the 8 and 16 pixel blocks, a few thousand wide,
    // tall and thin.
    const QSize sizes[] = {{1, 1}, {3, 5}, {17, 9}, {33, 40}, {4099, 3}, {2, 301}};
    for (const QSize &size : sizes)
        for (QImage::Format format : {QImage::Format_RGBA8888, QImage::Format_RGB32, QImage::Format_RGB888})
            QTest::newRow(qPrintable(QStringLiteral("%1x%2, format %3")
                                         .arg(size.width()).arg(size.height()).arg(int(format))))
                << picture(size.width(), size.height(), format, 5) << 90 << author << true;

    // Qualities, also outside 0..100.
    for (int quality : {0, 1, 50, 90, 100, -1, -7, 101, 250})
        QTest::newRow(qPrintable(QStringLiteral("quality %1").arg(quality)))
            << picture(64, 48, QImage::Format_RGBA8888, 6) << quality << author << true;

    // Densities: Qt states the resolution in inches or centimetres, whichever rounds closer.
    struct DensityRow { const char *name; int x; int y; };
    const DensityRow densities[] = {
        {"density 72 dpi", 2835, 2835},
        {"density 300 dpi", 11811, 11811},
        {"density 100 per cm", 10000, 10000},
        {"density 72 by 150 dpi", 2835, 5906},
        {"density rounding to 0", 1, 1},
        {"density 1 per cm by 1 dpi", 100, 39},
        {"density beyond 16 bits", 9000000, 9000000},
        {"negative density", -2835, -11811},
    };
    for (const DensityRow &row : densities) {
        QImage image = picture(40, 30, QImage::Format_RGBA8888, 7);
        image.setDotsPerMeterX(row.x);
        image.setDotsPerMeterY(row.y);
        QTest::newRow(row.name) << image << 90 << author << true;
    }

    // Text: the author and the image's own entries become comments in key order.
    const QImage plain = picture(40, 30, QImage::Format_RGBA8888, 8);
    QTest::newRow("author empty") << plain << 90 << QString() << true;
    QTest::newRow("author with spaces and lines") << plain << 90 << QStringLiteral("  Ann \n\n Example\t ") << true;
    QTest::newRow("author in UTF-8") << plain << 90 << QStringLiteral("Zo\u00eb \u4e2d\u6587 \U0001F600") << true;
    QTest::newRow("author with a colon") << plain << 90 << QStringLiteral("Studio: Ann") << true;
    QImage titled = plain;
    titled.setText(QStringLiteral("Title"), QStringLiteral("Holiday \u00e9t\u00e9"));
    titled.setText(QStringLiteral("Copyright"), QStringLiteral("2026 Ann"));
    titled.setText(QStringLiteral("\u00c9dition"), QStringLiteral("first\nsecond"));
    QTest::newRow("image text keys around Author") << titled << 90 << author << true;
    QImage ownAuthor = plain;
    ownAuthor.setText(QStringLiteral("Author"), QStringLiteral("The image's own"));
    QTest::newRow("image's own Author, writer's wins") << ownAuthor << 90 << author << true;
    QTest::newRow("image's own Author, writer's empty") << ownAuthor << 90 << QString() << true;
    QImage longText = plain;
    longText.setText(QStringLiteral("Notes"), QString(40000, QChar(0x00e9)));
    QTest::newRow("comment over a segment, cut") << longText << 90 << author << true;

    // Colour spaces.
    struct SpaceRow { const char *name; QColorSpace space; };
    const SpaceRow spaces[] = {
        {"sRGB", QColorSpace(QColorSpace::SRgb)},
        {"linear sRGB", QColorSpace(QColorSpace::SRgbLinear)},
        {"Display P3", QColorSpace(QColorSpace::DisplayP3)},
        {"Adobe RGB", QColorSpace(QColorSpace::AdobeRgb)},
        {"ProPhoto RGB", QColorSpace(QColorSpace::ProPhotoRgb)},
        {"profile of two segments", QColorSpace::fromIccProfile(largeIccProfile(70000))},
        {"profile of four segments", QColorSpace::fromIccProfile(largeIccProfile(200000))},
        {"profile filling a segment exactly", QColorSpace::fromIccProfile(largeIccProfile(65519))},
        {"profile one byte over a segment", QColorSpace::fromIccProfile(largeIccProfile(65520))},
    };
    // Qt's writer numbers the segments in one byte: a profile needing more than 255 is left to it.
    for (int chunks : {255, 256}) {
        QImage image = picture(8, 8, QImage::Format_RGBA8888, 10);
        image.setColorSpace(QColorSpace::fromIccProfile(largeIccProfile(65519 * 255 + (chunks - 255))));
        QVERIFY(image.colorSpace().isValid());
        QTest::newRow(qPrintable(QStringLiteral("profile of %1 segments").arg(chunks)))
            << image << 90 << author << (chunks <= 255);
    }
    for (const SpaceRow &row : spaces) {
        QVERIFY(row.space.isValid());
        for (QImage::Format format : {QImage::Format_RGBA8888, QImage::Format_RGB32}) {
            QImage image = picture(50, 40, format, 9);
            image.setColorSpace(row.space);
            QTest::newRow(qPrintable(QStringLiteral("%1, format %2").arg(QLatin1String(row.name)).arg(int(format))))
                << image << 90 << author << true;
        }
    }
}

// For every image it takes, the writer's file is Qt's, byte for byte; for every other one the
// saver still gives Qt's file.
void JpegWriterTest::sameBytesAsQt()
{
    QFETCH(QImage, image);
    QFETCH(int, quality);
    QFETCH(QString, author);
    QFETCH(bool, taken);

    const QByteArray expected = qtJpeg(image, quality, author);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(JpegWriter::takes(image), taken);
    if (taken) {
        const QByteArray ours = JpegWriter::write(image, quality, author);
        QVERIFY2(ours == expected, qPrintable(difference(ours, expected) + QStringLiteral("; markers ")
                                              + markers(ours) + QStringLiteral(" / ") + markers(expected)));
        // These are all too small to be cut into bands.
        QCOMPARE(JpegWriter::bands(image, 8), 1);
        const QByteArray threaded = JpegWriter::write(image, quality, author, 8);
        QVERIFY2(threaded == expected, qPrintable(difference(threaded, expected)));
    } else {
        QVERIFY(JpegWriter::write(image, quality, author).isEmpty());
        QVERIFY(JpegWriter::write(image, quality, author, 8).isEmpty());
    }

    IQImageSavingHelper saver;
    saver.quality = quality;
    saver.author = author;
    const QByteArray saved = saver.encode(image, QStringLiteral("jpg"));
    QVERIFY2(saved == expected, qPrintable(difference(saved, expected)));
}

void JpegWriterTest::realPhotoSameBytesAsQt()
{
    if (!QFileInfo::exists(realPhoto()))
        QSKIP("../shared/fixtures/real/pug.heic is absent");
    QImageReader reader(realPhoto());
    const QImage photo = reader.read();
    QVERIFY2(!photo.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(photo.format(), QImage::Format_RGBA8888);
    QCOMPARE(photo.size(), QSize(4032, 3024));
    QVERIFY(photo.colorSpace().isValid());

    const QImage plain = ImageMetadata::forWriter(photo);
    QVERIFY(JpegWriter::takes(plain));
    const QByteArray expected = qtJpeg(plain, 90, QStringLiteral("Ann Example"));
    const QByteArray ours = JpegWriter::write(plain, 90, QStringLiteral("Ann Example"));
    QVERIFY2(ours == expected, qPrintable(difference(ours, expected)));

    // Also the same photo as 32-bit words, as the viewing page's export may hand it over.
    const QImage words = plain.convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(JpegWriter::write(words, 90, QString()) == qtJpeg(words, 90, QString()), "ARGB32");
}

void JpegWriterTest::threadsSameBytes_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("author");
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("split");

    const QString author = QStringLiteral("Ann Example");

    // Heights on and off the 16-row MCU grid, widths off it, and band counts that leave bands of
    // different heights; the last band always takes what is left.
    struct SizeRow { int width; int height; };
    const SizeRow sizes[] = {
        {1280, 1024}, // bands on the grid, the image too
        {1280, 1001}, // the last band ends in a partial MCU row
        {1208, 1009}, // one row into a further MCU row, width off the grid
        {1025, 1040},
        {1031, 1023}, // odd width: chroma blocks of their own at the right edge
        {4099, 257},  // wide and short: few MCU rows to share out
        {600, 2050},  // tall and narrow
    };
    for (const SizeRow &size : sizes)
        for (int threads : {2, 3, 7, 16})
            QTest::newRow(qPrintable(QStringLiteral("%1x%2, %3 threads").arg(size.width).arg(size.height).arg(threads)))
                << picture(size.width, size.height, QImage::Format_RGBA8888, 20) << 90 << author << threads << true;

    QTest::newRow("65500x130, as wide as libjpeg takes")
        << picture(65500, 130, QImage::Format_RGB888, 30) << 90 << author << 4 << true;

    // Every format taken, and rows lying further apart than the pixels.
    struct FormatRow { const char *name; QImage::Format format; bool alpha; };
    const FormatRow formats[] = {
        {"RGBA8888 with transparent pixels", QImage::Format_RGBA8888, true},
        {"RGBX8888", QImage::Format_RGBX8888, false},
        {"RGB32", QImage::Format_RGB32, false},
        {"ARGB32 with transparent pixels", QImage::Format_ARGB32, true},
        {"ARGB32_Premultiplied with transparent pixels", QImage::Format_ARGB32_Premultiplied, true},
        {"RGB888", QImage::Format_RGB888, false},
    };
    for (const FormatRow &row : formats)
        QTest::newRow(row.name) << picture(1203, 997, row.format, 21, row.alpha) << 90 << author << 5 << true;
    for (QImage::Format format : {QImage::Format_RGBA8888, QImage::Format_ARGB32}) {
        const QImage cut = cutOut(picture(1300, 1100, format, 22), QRect(13, 7, 1211, 1059));
        QTest::newRow(qPrintable(QStringLiteral("cut from a wider image, format %1").arg(int(format))))
            << cut << 90 << author << 4 << true;
    }

    for (int quality : {1, 50, 100})
        QTest::newRow(qPrintable(QStringLiteral("quality %1").arg(quality)))
            << picture(1100, 1000, QImage::Format_RGBA8888, 23) << quality << author << 6 << true;

    // Comments and a profile of several segments after the JFIF header, density in it.
    QImage marked = picture(1100, 1000, QImage::Format_RGBA8888, 24);
    marked.setColorSpace(QColorSpace::fromIccProfile(largeIccProfile(200000)));
    QVERIFY(marked.colorSpace().isValid());
    marked.setText(QStringLiteral("Title"), QStringLiteral("Holiday \u00e9t\u00e9"));
    marked.setText(QStringLiteral("Copyright"), QStringLiteral("2026 Ann"));
    marked.setDotsPerMeterX(11811);
    marked.setDotsPerMeterY(5906);
    QTest::newRow("profile of four segments, texts, density") << marked << 90 << author << 8 << true;
    QTest::newRow("profile, texts, no author") << marked << 75 << QString() << 3 << true;

    // Too small to gain from threads: written on one thread.
    QTest::newRow("tiny") << picture(64, 48, QImage::Format_RGBA8888, 25) << 90 << author << 8 << false;
    QTest::newRow("one pixel") << picture(1, 1, QImage::Format_RGB32, 25) << 90 << author << 16 << false;
    QTest::newRow("wide, one MCU row") << picture(65500, 16, QImage::Format_RGB888, 26) << 90 << author << 8 << false;
    QTest::newRow("large, one thread") << picture(1024, 1024, QImage::Format_RGBA8888, 27) << 90 << author << 1 << false;
    // So large that the whole image's coefficients would add most of its own size again: one
    // thread too.
    QImage huge(5200, 5000, QImage::Format_RGB888);
    huge.fill(QColor(40, 120, 200));
    QTest::newRow("over 24 megapixels") << huge << 90 << author << 8 << false;
}

// However many threads it runs on, the writer makes the file it makes on one.
void JpegWriterTest::threadsSameBytes()
{
    QFETCH(QImage, image);
    QFETCH(int, quality);
    QFETCH(QString, author);
    QFETCH(int, threads);
    QFETCH(bool, split);

    QVERIFY(JpegWriter::takes(image));
    const int bands = JpegWriter::bands(image, threads);
    if (split)
        QVERIFY2(bands > 1, qPrintable(QString::number(bands)));
    else
        QCOMPARE(bands, 1);
    const QByteArray expected = JpegWriter::write(image, quality, author);
    QVERIFY(!expected.isEmpty());
    TestTools::WriterDebugLines debug;
    const QByteArray threaded = JpegWriter::write(image, quality, author, threads);
    QVERIFY2(threaded == expected, qPrintable(difference(threaded, expected) + QStringLiteral("; markers ")
                                              + markers(threaded) + QStringLiteral(" / ") + markers(expected)));
    // The bands made the file, rather than the one thread after they failed; no thread is
    // started that would find no band to work.
    const QStringList expectedLines{QStringLiteral("%1 bands on %2 threads").arg(bands).arg(qMin(bands, threads))};
    QCOMPARE(debug.lines(), split ? expectedLines : QStringList());
}

void JpegWriterTest::realPhotoOnThreads()
{
    if (!QFileInfo::exists(realPhoto()))
        QSKIP("../shared/fixtures/real/pug.heic is absent");
    QImageReader reader(realPhoto());
    const QImage plain = ImageMetadata::forWriter(reader.read());
    QVERIFY2(!plain.isNull(), qPrintable(reader.errorString()));
    const int bands = JpegWriter::bands(plain, 8);
    QVERIFY(bands > 1);
    const QByteArray expected = JpegWriter::write(plain, 90, QStringLiteral("Ann Example"));
    QVERIFY(!expected.isEmpty());
    TestTools::WriterDebugLines debug;
    const QByteArray threaded = JpegWriter::write(plain, 90, QStringLiteral("Ann Example"), 8);
    QVERIFY2(threaded == expected, qPrintable(difference(threaded, expected)));
    QCOMPARE(debug.lines(), QStringList{QStringLiteral("%1 bands on 8 threads").arg(bands)});
}

// libjpeg's memory manager, given a limit (in thousands of bytes, from JPEGMEM), would keep the
// coefficients in files of its own or fail: the whole image's are kept in memory regardless,
// and the bands' are the whole image's.
void JpegWriterTest::threadsUnderMemoryLimit()
{
    const QImage image = picture(1200, 1100, QImage::Format_RGBA8888, 28);
    const int bands = JpegWriter::bands(image, 4);
    QVERIFY(bands > 1);
    const QByteArray expected = JpegWriter::write(image, 90, QString());
    QVERIFY(!expected.isEmpty());

    const QByteArray saved = qgetenv("JPEGMEM");
    const bool hadLimit = qEnvironmentVariableIsSet("JPEGMEM");
    qputenv("JPEGMEM", "1");
    QByteArray threaded;
    QStringList lines;
    {
        TestTools::WriterDebugLines debug;
        threaded = JpegWriter::write(image, 90, QString(), 4);
        lines = debug.lines();
    }
    if (hadLimit)
        qputenv("JPEGMEM", saved);
    else
        qunsetenv("JPEGMEM");
    QVERIFY2(threaded == expected, qPrintable(difference(threaded, expected)));
    QCOMPARE(lines, QStringList{QStringLiteral("%1 bands on 4 threads").arg(bands)});
}

// A batch calls the writer from its worker threads, with every thread of the global pool busy:
// the writer starts threads of its own rather than waiting for the pool.
void JpegWriterTest::threadsFromFullPool()
{
    const QImage image = picture(1300, 1000, QImage::Format_RGBA8888, 29);
    const int bands = JpegWriter::bands(image, 4);
    QVERIFY(bands >= 4);
    const QByteArray expected = JpegWriter::write(image, 90, QString());
    QVERIFY(!expected.isEmpty());

    QThreadPool *pool = QThreadPool::globalInstance();
    const int poolThreads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QByteArray threaded;
    QStringList lines;
    {
        TestTools::WriterDebugLines debug;
        pool->start([&] { threaded = JpegWriter::write(image, 90, QString(), 4); });
        const bool done = pool->waitForDone(20000);
        lines = debug.lines();
        pool->setMaxThreadCount(poolThreads);
        QVERIFY(done);
    }
    QVERIFY2(threaded == expected, qPrintable(difference(threaded, expected)));
    QCOMPARE(lines, QStringList{QStringLiteral("%1 bands on 4 threads").arg(bands)});
}

void JpegWriterTest::saverOutputUnchanged_data()
{
    QTest::addColumn<QImage>("image");

    // What a batch hands the saver: the decoded RGBA8888 photo with its profile and EXIF block.
    QImage made = picture(640, 480, QImage::Format_RGBA8888, 10);
    made.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    QByteArray exif("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    ImageMetadata::setExif(made, exif);
    QTest::newRow("made photo with EXIF and profile") << made;
    QImage bare = picture(640, 480, QImage::Format_RGBA8888, 11);
    QTest::newRow("made photo without metadata") << bare;

    if (QFileInfo::exists(realPhoto())) {
        QImageReader reader(realPhoto());
        QTest::newRow("pug.heic as a batch reads it") << reader.read();
    }
}

// What the user gets from a batch, EXIF included, is what Qt's writer made before: its file with
// the EXIF segment after the JFIF segment.
void JpegWriterTest::saverOutputUnchanged()
{
    QFETCH(QImage, image);
    QVERIFY(!image.isNull());

    IQImageSavingHelper saver;
    saver.quality = 90;
    saver.author = QStringLiteral("Ann Example");
    const QByteArray saved = saver.encode(image, QStringLiteral("jpg"));

    QByteArray expected = qtJpeg(ImageMetadata::forWriter(image), 90, saver.author);
    QVERIFY(expected.size() > 20);
    QCOMPARE(expected.mid(2, 2), QByteArray("\xFF\xE0", 2));
    const QByteArray exif = ImageMetadata::uprightExif(ImageMetadata::exif(image),
                                                       ImageMetadata::JpegExifMaxBytes);
    if (!exif.isEmpty()) {
        const int afterJfif = 4 + qFromBigEndian<quint16>(expected.constData() + 4);
        const int length = 2 + 6 + exif.size();
        QByteArray segment("\xFF\xE1", 2);
        segment.append(char(length >> 8)).append(char(length & 0xFF));
        segment.append(QByteArray("Exif\0\0", 6)).append(exif);
        expected.insert(afterJfif, segment);
    }
    QVERIFY2(saved == expected, qPrintable(difference(saved, expected)));
    QCOMPARE(saver.encode(image, QStringLiteral("JPEG")), expected);
}

void JpegWriterTest::refusedCleanly_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("format");
    QTest::newRow("70000x1 RGBA8888") << QSize(70000, 1) << int(QImage::Format_RGBA8888);
    QTest::newRow("70000x1 RGB32") << QSize(70000, 1) << int(QImage::Format_RGB32);
    QTest::newRow("1x70000 RGB888") << QSize(1, 70000) << int(QImage::Format_RGB888);
    QTest::newRow("65501x2 RGBA8888") << QSize(65501, 2) << int(QImage::Format_RGBA8888);
}

// libjpeg's own refusals come back as a failure, as Qt's writer gives one, and the writer
// goes on working afterwards.
void JpegWriterTest::refusedCleanly()
{
    QFETCH(QSize, size);
    QFETCH(int, format);
    const QImage image = picture(size.width(), size.height(), QImage::Format(format), 12);
    QVERIFY(JpegWriter::takes(image));
    const QString refusal = QStringLiteral("JPEG writer: Maximum supported image dimension is 65500 pixels");
    QTest::ignoreMessage(QtWarningMsg, qPrintable(refusal));
    QVERIFY(JpegWriter::write(image, 90, QString()).isEmpty());
    QVERIFY(qtJpeg(image, 90, QString()).isEmpty());
    // Asked for threads, it refuses once, the same.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(refusal));
    QVERIFY(JpegWriter::write(image, 90, QString(), 8).isEmpty());

    IQImageSavingHelper saver;
    QTest::ignoreMessage(QtWarningMsg, qPrintable(refusal));
    QVERIFY(saver.encode(image, QStringLiteral("jpg")).isEmpty());

    QVERIFY(!JpegWriter::takes(QImage()));
    QVERIFY(JpegWriter::write(QImage(), 90, QString()).isEmpty());
    QVERIFY(saver.encode(QImage(), QStringLiteral("jpg")).isEmpty());

    const QImage small = picture(9, 7, QImage::Format(format), 13);
    QCOMPARE(JpegWriter::write(small, 90, QString()), qtJpeg(small, 90, QString()));
}

LUMORA_TEST(JpegWriterTest)
#include "tst_jpegwriter.moc"
