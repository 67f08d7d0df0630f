#include "support/testregistry.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

constexpr qint64 MiB = 1 << 20;

// A copy of a committed still, 101 x 61, followed by a top-level 'free' box that makes the file
// bytes long; the box is a hole in the file, so making it costs nothing.
bool makePaddedStill(const QString &path, qint64 bytes)
{
    QFile source(LumoraTest::dataPath(QStringLiteral("still-101x61.heic")));
    QFile file(path);
    if (!source.open(QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray still = source.readAll();
    const qint64 box = bytes - still.size();
    QByteArray header(8, '\0');
    header[0] = char(box >> 24);
    header[1] = char(box >> 16);
    header[2] = char(box >> 8);
    header[3] = char(box);
    header.replace(4, 4, "free");
    return box > 8 && box < (qint64(1) << 32) && file.write(still) == still.size()
           && file.write(header) == 8 && file.resize(bytes);
}

// A HEIC file that declares a 64 x 64 image whose coded picture is side x side: its 'ispe'
// box patched after encoding.
QByteArray codedLargerThanDeclared(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "heic");
    if (!writer.write(image))
        return QByteArray();
    const int ispe = bytes.indexOf("ispe");
    if (ispe < 0 || ispe + 16 > bytes.size())
        return QByteArray();
    const char size[8] = {0, 0, 0, 64, 0, 0, 0, 64};
    bytes.replace(ispe + 8, 8, QByteArray(size, 8));
    return bytes;
}

} // namespace

// A batch's real memory, measured in a process of its own, stays within its budget and one
// file beyond it, for the batches that once went far beyond.
class BatchMemoryTest : public QObject
{
    Q_OBJECT

private slots:
    void peakWithinBudget_data();
    void peakWithinBudget();
};

void BatchMemoryTest::peakWithinBudget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<qint64>("oneFile");

    // Four 48 MiB files at four threads: each file's bytes were read before the budget took
    // them. One file is its bytes and a small still.
    QTest::newRow("long files") << QStringLiteral("long") << 64 * MiB << 48 * MiB + MiB;
    // A 64 MiB watermark over small files at four threads: every worker held a copy of its own.
    QTest::newRow("large watermark") << QStringLiteral("watermark") << 96 * MiB << MiB;
    // Small files whose coded picture is 2048 x 2048 while they declare 64 x 64: decoded before
    // their size was refused.
    QTest::newRow("coded larger than declared") << QStringLiteral("coded") << 16 * MiB << MiB;
}

void BatchMemoryTest::peakWithinBudget()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("a sanitizer's own bookkeeping and quarantine of freed memory make the peak meaningless");
#endif
    QFETCH(QString, kind);
    QFETCH(qint64, budget);
    QFETCH(qint64, oneFile);

    QTemporaryDir dir;
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("out"))));
    const QString warmUp = dir.filePath(QStringLiteral("warm-up.heic"));
    QVERIFY(QFile::copy(LumoraTest::dataPath(QStringLiteral("still-101x61.heic")), warmUp));

    QStringList files;
    int watermark = 0;
    if (kind == QLatin1String("long")) {
        for (int i = 0; i < 4; ++i) {
            files << dir.filePath(QStringLiteral("long-%1.heic").arg(i));
            QVERIFY(makePaddedStill(files.last(), 48 * MiB));
        }
    } else if (kind == QLatin1String("watermark")) {
        watermark = 4096;
        for (int i = 0; i < 8; ++i) {
            files << dir.filePath(QStringLiteral("small-%1.heic").arg(i));
            QVERIFY(QFile::copy(warmUp, files.last()));
        }
    } else {
        const QByteArray crafted = codedLargerThanDeclared(2048);
        QVERIFY(!crafted.isEmpty());
        for (int i = 0; i < 4; ++i) {
            files << dir.filePath(QStringLiteral("crafted-%1.heic").arg(i));
            QFile file(files.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(crafted), crafted.size());
        }
    }

    QProcess helper;
    helper.setProcessChannelMode(QProcess::SeparateChannels);
    helper.start(QStringLiteral(LUMORA_CONVERT_HELPER),
                 QStringList{QStringLiteral("batch"), QString::number(budget), QStringLiteral("4"),
                             dir.filePath(QStringLiteral("out")), QString::number(watermark), warmUp}
                     + files);
    QVERIFY(helper.waitForFinished(120000));
    const QByteArray errors = helper.readAllStandardError();
    QVERIFY2(helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0, errors.constData());
    const QByteArray said = helper.readAllStandardOutput().trimmed();
    if (said == "unmeasurable")
        QSKIP("the peak memory of a process cannot be reset here");
    const QList<QByteArray> words = said.split(' ');
    QCOMPARE(words.size(), 4);
    const qint64 growth = words.at(1).toLongLong();
    const qint64 reserved = words.at(3).toLongLong();
    qInfo("%s: grew %lld MiB at the peak, reserved %lld MiB, budget %lld MiB", qPrintable(kind),
          growth / MiB, reserved / MiB, budget / MiB);
    // Threads' stacks and the allocator's own spare memory come on top: a few MiB.
    const qint64 allowed = budget + oneFile + 8 * MiB;
    QVERIFY2(growth <= allowed, qPrintable(QStringLiteral("%1 MiB beyond the budget and one file")
                                               .arg((growth - budget - oneFile) / MiB)));
}

LUMORA_TEST(BatchMemoryTest)
#include "tst_batchmemory.moc"
