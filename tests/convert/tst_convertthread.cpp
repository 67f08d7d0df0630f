#include "support/foldersynccount.h"
#include "support/heiffaults.h"
#include "support/logcatcher.h"
#include "support/pngtestfiles.h"
#include "support/testregistry.h"

#include "common/imagemetadata.h"
#include "convert/batchoptions.h"
#include "convert/iqconvertengine.h"
#include "convert/iqconvertthread.h"
#include "convert/iqgifsavinghelper.h"
#include "convert/iqsavingheler.h"
#include "convert/outputfile.h"
#include "imageio/heifdecoderpool.h"
#include "imageio/heifpixelbuffers.h"
#include "imageio/heifpointers.h"
#include "imageio/qpnghandler.h"

#include "exiftools.h"
#include "testtools.h"
#include "writerdebuglines.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QMutex>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTransform>

#include <QScopeGuard>

#include <cerrno>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sources are given as "<name in the source folder>=<fixture>"; "corrupt" stands for a file
// that parses but does not decode.
QStringList makeSources(const QString &folder, const QStringList &entries)
{
    QStringList paths;
    for (const QString &entry : entries) {
        const int eq = entry.indexOf(QLatin1Char('='));
        const QString name = entry.left(eq);
        QString fixture = entry.mid(eq + 1);
        if (fixture == QLatin1String("corrupt"))
            fixture = QStringLiteral("bad-payload.heic");
        const QString path = folder + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!QFile::copy(LumoraTest::dataPath(fixture), path))
            qWarning("could not copy %s", qPrintable(fixture));
        paths << path;
    }
    return paths;
}

// Anything at path, a dangling link included.
bool OutputFileExists(const QString &path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file under folder, relative and sorted.
QStringList listing(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext())
        names << root.relativeFilePath(it.next());
    names.sort();
    return names;
}

// Runs a batch in its own thread to the end; log gets one line per signal, in order.
// threads 0 leaves the worker's own choice (every core).
// The lines of a batch's log that report a file as failed.
QStringList failureLines(const QStringList &log)
{
    QStringList failed;
    for (const QString &line : log)
        if (line.startsWith(QLatin1String("failed ")))
            failed << line;
    return failed;
}

void runBatch(const QStringList &files, BatchOptions *options, QStringList *log = nullptr,
              int threads = 0, qint64 budget = 0, qint64 *peak = nullptr)
{
    auto *thread = new IQConvertThread(files, options, new IQConvertEngine(options));
    thread->setWorkerThreads(threads);
    thread->setMemoryBudget(budget);
    if (log) {
        QObject::connect(
            thread, &IQConvertThread::convertStart, thread,
            [log](int count) { log->append(QStringLiteral("start %1").arg(count)); },
            Qt::DirectConnection);
        QObject::connect(
            thread, &IQConvertThread::converting, thread,
            [log](int index, const QString &file) {
                log->append(QStringLiteral("converting %1 ").arg(index) + file);
            },
            Qt::DirectConnection);
        QObject::connect(
            thread, &IQConvertThread::convertFailed, thread,
            [log](int index, const QString &file, int shortfall) {
                // A shortfall is named; a plain failure keeps the plain line.
                log->append(QStringLiteral("failed %1 ").arg(index) + file
                            + (shortfall != IQConvertThread::NotWritten
                                   ? QStringLiteral(" shortfall %1").arg(shortfall)
                                   : QString()));
            },
            Qt::DirectConnection);
        QObject::connect(
            thread, &IQConvertThread::convertEnd, thread,
            [log](const QStringList &files) {
                log->append(QStringLiteral("end ") + files.join(QLatin1Char('|')));
            },
            Qt::DirectConnection);
    }
    thread->start();
    QVERIFY(thread->wait(120000));
    if (peak)
        *peak = thread->peakMemoryReserved();
    delete thread;
}

// A record with every edit off its effect, writing into folder.
void plainOptions(BatchOptions *options, const QString &folder)
{
    options->outputDir = folder;
    options->renameEnabled = false;
    options->overwrite = false;
    options->format = FormatJpeg;
}

// The mean colour of an RGB32 image's pixels in rect.
QColor averageColour(const QImage &image, const QRect &rect)
{
    qint64 red = 0, green = 0, blue = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
        }
    const qint64 count = qMax<qint64>(1, qint64(rect.width()) * rect.height());
    return QColor(int(red / count), int(green / count), int(blue / count));
}

quint64 readBig(const QByteArray &data, int at, int bytes)
{
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | quint8(data.at(at + i));
    return value;
}

// The extents (offset, length) of the coded data of image `index` of a HEIF file: the coded
// items are those whose data lies in the file (construction method 0), one per image and in the
// images' order; the derived items that wrap them keep their few bytes in the meta box.
QVector<QPair<qint64, qint64>> imageExtents(const QByteArray &data, int index)
{
    QVector<QPair<qint64, qint64>> found;
    // Top-level boxes up to 'meta', then its children (after the full-box header) up to 'iloc'.
    auto findBox = [&](int from, int end, const char *type) -> int {
        for (int at = from; at + 8 <= end;) {
            const int size = int(readBig(data, at, 4));
            if (size < 8)
                return -1;
            if (data.mid(at + 4, 4) == type)
                return at;
            at += size;
        }
        return -1;
    };
    const int meta = findBox(0, data.size(), "meta");
    if (meta < 0)
        return found;
    const int iloc = findBox(meta + 12, meta + int(readBig(data, meta, 4)), "iloc");
    if (iloc < 0)
        return found;
    int at = iloc + 8;
    const int version = quint8(data.at(at));
    at += 4;
    const int offsetSize = quint8(data.at(at)) >> 4, lengthSize = quint8(data.at(at)) & 15;
    const int baseSize = quint8(data.at(at + 1)) >> 4;
    const int indexSize = version >= 1 ? quint8(data.at(at + 1)) & 15 : 0;
    at += 2;
    const int idBytes = version < 2 ? 2 : 4;
    const quint64 items = readBig(data, at, idBytes);
    at += idBytes;
    int coded = 0;
    for (quint64 item = 0; item < items; ++item) {
        at += idBytes;
        const int method = version >= 1 ? int(readBig(data, at, 2) & 15) : 0;
        at += (version >= 1 ? 2 : 0) + 2; // construction method, data reference
        const bool wanted = method == 0 && coded++ == index;
        const quint64 base = readBig(data, at, baseSize);
        at += baseSize;
        const int extents = int(readBig(data, at, 2));
        at += 2;
        for (int e = 0; e < extents; ++e) {
            at += indexSize;
            const quint64 offset = readBig(data, at, offsetSize);
            at += offsetSize;
            const quint64 length = readBig(data, at, lengthSize);
            at += lengthSize;
            if (wanted)
                found.append({qint64(base + offset), qint64(length)});
        }
    }
    return found;
}

// Overwrites the coded data of image `index` of a HEIF file with 0xFF bytes, so that the file
// still parses and only that image fails to decode.
bool breakImage(const QString &path, int index)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray data = file.readAll();
    const auto extents = imageExtents(data, index);
    for (const auto &extent : extents)
        data.replace(int(extent.first), int(extent.second), QByteArray(int(extent.second), '\xff'));
    return !extents.isEmpty() && file.seek(0) && file.write(data) == data.size();
}

// Cuts a HEIF file off in the middle of the coded data of image `index`, as a copy or a
// download broken off there leaves it.
bool cutIntoImage(const QString &path, int index)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const auto extents = imageExtents(file.readAll(), index);
    return !extents.isEmpty() && file.resize(extents.first().first + extents.first().second / 2);
}

bool near(QRgb a, QRgb b, int tolerance = 40)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString describe(QRgb c)
{
    return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// The colour of frame i of manyFrameGif().
QRgb frameColour(int i)
{
    return qRgb((i * 37 + 20) % 256, (i * 91 + 40) % 256, (i * 13 + 60) % 256);
}

// An animated GIF of count 16x16 frames, each of one colour of its own, made by the program's
// own GIF encoder.
bool manyFrameGif(const QString &path, int count)
{
    IQGifSavingHelper gif;
    if (!gif.open(16, 16, path, 10))
        return false;
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        QImage frame(16, 16, QImage::Format_RGBA8888);
        frame.fill(QColor(frameColour(i)));
        ok = gif.writeFrame(frame, 10) && ok;
    }
    return gif.close() && ok;
}

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 200, 0);
const QRgb kBlue = qRgb(0, 0, 255);

} // namespace

class ConvertThreadTest : public QObject
{
    Q_OBJECT
private slots:
    void uniqueFilePathNumbers();
    void naming_data();
    void naming();
    void overwriteOffKeepsExistingBytes_data();
    void overwriteOffKeepsExistingBytes();
    void overwriteReplaces();
    void ownFilesNeverReplaced_data();
    void ownFilesNeverReplaced();
    void sourceUnderAnotherNameKept_data();
    void sourceUnderAnotherNameKept();
    void linksAndFolders();
    void onlyRegularFilesRead();
    void sizeLimit_data();
    void sizeLimit();
    void decoderHelperFault_data();
    void decoderHelperFault();
    void overflowingGrid();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void twoGifsCountOn();
    void stopWhileRunning_data();
    void stopWhileRunning();
    void stoppedBatchLeavesOneHelper();
    void parallelMatchesSequential_data();
    void parallelMatchesSequential();
    void lastFilesEncodeOnFreeCores();
    void helpersStartForHeifOnly();
    void pngMatchesLibheif_data();
    void pngMatchesLibheif();
    void memoryBudgetHonoured();
    void memoryBudgetCountsLargestImage();
    void tallAndWideToGif();
    void photoMetadataEndToEnd_data();
    void photoMetadataEndToEnd();
    void largeExifEndToEnd();
    void statedResolutionEndToEnd_data();
    void statedResolutionEndToEnd();
    void unstatedResolutionEndToEnd_data();
    void unstatedResolutionEndToEnd();
    void marksShowAsPickedEndToEnd_data();
    void marksShowAsPickedEndToEnd();
    void turnedPhotoKeepsColoursEndToEnd_data();
    void turnedPhotoKeepsColoursEndToEnd();
    void marksKeepTheirColoursInGif_data();
    void marksKeepTheirColoursInGif();
    void unmarkedGifAsBefore();
    void signalOrder_data();
    void signalOrder();
    void failuresReported_data();
    void failuresReported();
    void stopBeforeStart();
    void shortfallsReported_data();
    void shortfallsReported();
    void realCollectionCutOff_data();
    void realCollectionCutOff();
    void namesReachTheDiskOncePerFolder_data();
    void namesReachTheDiskOncePerFolder();
    void contentChoosesTheReader_data();
    void contentChoosesTheReader();
    void framesInFileOrder_data();
    void framesInFileOrder();
    void animatedGifInFileOrder();
    void manyImagesFewDescriptors_data();
    void manyImagesFewDescriptors();
    void stillGifLoops();
    void editsAndWriterSettingsApplied_data();
    void editsAndWriterSettingsApplied();
    void brokenImage_data();
    void brokenImage();
    void suffixTable();
    void helperNames();
    void outputPathLogsItsPath();
    void nameTakenMeanwhile_data();
    void nameTakenMeanwhile();
    void twoBatchesSameNames();
    void folderMovedBeforeNaming_data();
    void folderMovedBeforeNaming();
    void pngSourcesReadWithinBounds();
};

void ConvertThreadTest::naming_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("rename");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<int>("startNumber");
    QTest::addColumn<QString>("folder");       // output folder below the temporary folder
    QTest::addColumn<QStringList>("existing"); // files in the output folder before the batch
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QStringList>("written");  // new files afterwards

    const QString still = QStringLiteral("still-101x61.heic");
    const QString seq = QStringLiteral("collection-primary-first.heic");
    const QStringList none;

    QTest::newRow("numbered past a.jpg and a_1.jpg")
        << int(FormatJpeg) << false << "p" << "s" << "" << 1 << "out"
        << QStringList{"a.jpg", "a_1.jpg"} << QStringList{"a.heic=" + still}
        << QStringList{"a_2.jpg"};
    QTest::newRow("base name keeps inner dots")
        << int(FormatJpeg) << false << "" << "" << "" << 1 << "out" << none
        << QStringList{"IMG_1.2.heic=" + still} << QStringList{"IMG_1.2.jpg"};
    QTest::newRow("new name counts good files only")
        << int(FormatJpeg) << true << "x-" << "-y" << "trip" << 5 << "out" << none
        << QStringList{"a.heic=" + still, "b.heic=corrupt", "c.heic=" + still}
        << QStringList{"x-trip-y_5.jpg", "x-trip-y_6.jpg"};
    QTest::newRow("new name numbered when taken")
        << int(FormatBmp) << true << "" << "" << "n" << 1 << "out"
        << QStringList{"n_1.bmp"} << QStringList{"a.heic=" + still}
        << QStringList{"n_1_1.bmp"};
    QTest::newRow("empty new name keeps source name")
        << int(FormatJpeg) << true << "p" << "" << "" << 7 << "out" << none
        << QStringList{"a.heic=" + still} << QStringList{"pa.jpg"};
    QTest::newRow("sequence frames numbered again")
        << int(FormatPng) << false << "" << "" << "" << 1 << "out" << QStringList{"s_1.png"}
        << QStringList{"s.heic=" + seq} << QStringList{"s_1_1.png", "s_2.png", "s_3.png"};
    QTest::newRow("sequence frames with new name")
        << int(FormatPng) << true << "" << "" << "t" << 3 << "out" << none
        << QStringList{"s.heic=" + seq, "a.heic=" + still}
        << QStringList{"t_3_1.png", "t_3_2.png", "t_3_3.png", "t_4.png"};
    QTest::newRow("percent signs stay literal")
        << int(FormatJpeg) << true << "%2" << "%1" << "n%3" << 4 << "out" << none
        << QStringList{"a.heic=" + still} << QStringList{"%2n%3%1_4.jpg"};
    QTest::newRow("percent signs in source name and folder")
        << int(FormatJpeg) << true << "%1" << "" << "" << 1 << "o%1%2"
        << QStringList{"%1x%2.jpg"} << QStringList{"x%2.heic=" + still}
        << QStringList{"%1x%2_1.jpg"};
    QTest::newRow("non-ASCII name")
        << int(FormatGif) << false << "" << "" << "" << 1 << "out" << none
        << QStringList{QStringLiteral("café_中.heic=") + still}
        << QStringList{QStringLiteral("café_中.gif")};
    // Names of 255 bytes: a number, prefix or suffix would make the name too long for the file
    // system, so the base gives way and everything else stays.
    const QString longBase(250, QLatin1Char('L'));
    const QString longWide = QStringLiteral("a") + QString(83, QChar(0x65E5)); // 250 bytes
    QTest::newRow("long name numbered past its earlier output")
        << int(FormatJpeg) << false << "" << "" << "" << 1 << "out"
        << QStringList{longBase + ".jpg"} << QStringList{longBase + ".heic=" + still}
        << QStringList{longBase.left(249) + "_1.jpg"};
    QTest::newRow("long name keeps prefix and suffix")
        << int(FormatJpeg) << true << "p-" << "-s" << "" << 1 << "out" << none
        << QStringList{longBase + ".heic=" + still}
        << QStringList{"p-" + longBase.left(247) + "-s.jpg"};
    QTest::newRow("long name cut between characters")
        << int(FormatJpeg) << false << "" << "" << "" << 1 << "out"
        << QStringList{longWide + ".jpg"} << QStringList{longWide + ".heic=" + still}
        << QStringList{longWide.chopped(1) + "_1.jpg"};
    QTest::newRow("long name's frames numbered again")
        << int(FormatPng) << false << "" << "" << "" << 1 << "out"
        << QStringList{longBase.left(248) + "_1.png"}
        << QStringList{longBase.left(248) + ".heic=" + seq}
        << QStringList{longBase.left(247) + "_1_1.png", longBase.left(248) + "_2.png",
                       longBase.left(248) + "_3.png"};
    // A source with nothing but dots before its suffix has no name to give: its output is
    // numbered as a new name is, rather than written as the hidden file ".jpg".
    QTest::newRow("no name before the suffix")
        << int(FormatJpeg) << false << "" << "" << "" << 1 << "out" << none
        << QStringList{".heic=" + still, "a.heic=" + still, "..heic=" + still}
        << QStringList{"_1.jpg", "a.jpg", "_3.jpg"};
    QTest::newRow("no name, with prefix, suffix and start number")
        << int(FormatPng) << true << "p" << "s" << "" << 4 << "out" << QStringList{"ps_4.png"}
        << QStringList{".heic=" + still, "..heic=" + seq}
        << QStringList{"ps_4_1.png", "ps_5_1.png", "ps_5_2.png", "ps_5_3.png"};
    QTest::newRow("no name, new name given")
        << int(FormatJpeg) << true << "" << "" << "n" << 1 << "out" << none
        << QStringList{".heic=" + still} << QStringList{"n_1.jpg"};
    QTest::newRow("WebP writes nothing")
        << int(FormatWebp) << true << "" << "" << "w" << 1 << "out" << none
        << QStringList{"a.heic=" + still, "s.heic=" + seq} << none;
}

void ConvertThreadTest::naming()
{
    QFETCH(int, format);
    QFETCH(bool, rename);
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(QString, newName);
    QFETCH(int, startNumber);
    QFETCH(QString, folder);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, sources);
    QFETCH(QStringList, written);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString out = tmp.path() + QLatin1Char('/') + folder;
    QVERIFY(QDir().mkpath(out));
    for (const QString &name : existing)
        writeFile(out + QLatin1Char('/') + name, "taken");
    const QStringList files = makeSources(tmp.path() + QStringLiteral("/src"), sources);

    BatchOptions options;
    plainOptions(&options, out);
    options.format = format;
    options.renameEnabled = rename;
    options.prefix = prefix;
    options.suffix = suffix;
    options.newName = newName;
    options.startNumber = startNumber;
    runBatch(files, &options);

    QStringList expected = existing + written;
    expected.sort();
    QCOMPARE(listing(out), expected);
    // Nothing is written as a hidden file, which the listing above would not show.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QDir(out).entryList(QDir::Files, QDir::Name));
    for (const QString &name : written) {
        QImageReader reader(out + QLatin1Char('/') + name);
        QVERIFY2(reader.canRead(), qPrintable(name));
    }
}

void ConvertThreadTest::overwriteOffKeepsExistingBytes_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("extension");
    QTest::newRow("JPEG") << int(FormatJpeg) << "jpg";
    QTest::newRow("PNG") << int(FormatPng) << "png";
    QTest::newRow("BMP") << int(FormatBmp) << "bmp";
    QTest::newRow("GIF") << int(FormatGif) << "gif";
}

void ConvertThreadTest::overwriteOffKeepsExistingBytes()
{
    QFETCH(int, format);
    QFETCH(QString, extension);

    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    // Every name the batch could reach first, including numbered ones.
    const QStringList taken{"a", "a_1", "s", "s_1", "s_2", "s_2_1", "s_3"};
    QHash<QString, QByteArray> before;
    for (const QString &stem : taken) {
        const QString path = out + QLatin1Char('/') + stem + QLatin1Char('.') + extension;
        const QByteArray bytes = "keep " + stem.toUtf8();
        writeFile(path, bytes);
        before.insert(path, bytes);
    }
    // Two sources with the same name: the second must not replace the first one's output.
    const QStringList files = makeSources(
        tmp.path(), {"src1/a.heic=still-101x61.heic", "src2/a.heic=still-101x61.heic",
                     "src1/s.heic=collection-primary-first.heic"});

    BatchOptions options;
    plainOptions(&options, out);
    options.format = format;
    runBatch(files, &options);

    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(readFile(it.key()), it.value());
    const QStringList after = listing(out);
    QCOMPARE(after.size() - before.size(), format == FormatGif ? 3 : 5);
    QVERIFY(after.contains("a_2." + extension));
    QVERIFY(after.contains("a_3." + extension));
}

void ConvertThreadTest::overwriteReplaces()
{
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    writeFile(out + QStringLiteral("/a.jpg"), "old bytes");
    writeFile(out + QStringLiteral("/s_2.png"), "old frame");
    writeFile(out + QStringLiteral("/s_2_1.png"), "kept frame");
    const QStringList files = makeSources(
        tmp.path(), {"src1/a.heic=still-101x61.heic", "src2/a.heic=still-101x61.heic",
                     "src1/s.heic=collection-primary-first.heic"});

    BatchOptions options;
    plainOptions(&options, out);
    options.overwrite = true;
    runBatch(files, &options);
    options.format = FormatPng;
    runBatch({files.at(2)}, &options);

    // Files that were there before the batch are replaced; the batch's own first output is not:
    // the second a.heic is numbered past it.
    QCOMPARE(listing(out), (QStringList{"a.jpg", "a_1.jpg", "s_1.jpg", "s_1.png", "s_2.jpg",
                                        "s_2.png", "s_2_1.png", "s_3.jpg", "s_3.png"}));
    QCOMPARE(QImage(out + QStringLiteral("/a.jpg")).size(), QSize(101, 61));
    QCOMPARE(QImage(out + QStringLiteral("/a_1.jpg")).size(), QSize(101, 61));
    // Overwriting a multi-image source replaces its frame files in place.
    QCOMPARE(QImage(out + QStringLiteral("/s_2.png")).size(), QSize(80, 40));
    QCOMPARE(readFile(out + QStringLiteral("/s_2_1.png")), QByteArray("kept frame"));
}

void ConvertThreadTest::ownFilesNeverReplaced_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("overwrite off") << false;
    QTest::newRow("overwrite on") << true;
}

// A batch never replaces one of its sources, nor a file it wrote itself.
void ConvertThreadTest::ownFilesNeverReplaced()
{
    QFETCH(bool, overwrite);
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    // A GIF converted to GIF into its own folder, and two sources with the same base name.
    const QStringList files = makeSources(
        tmp.path(), {"out/anim.gif=animated-3frames.gif", "src1/x.heic=still-101x61.heic",
                     "src2/x.heic=still-101x61.heic"});
    const QByteArray gifBefore = readFile(files.first());

    BatchOptions options;
    plainOptions(&options, out);
    options.format = FormatGif;
    options.overwrite = overwrite;
    QStringList log;
    runBatch(files, &options, &log);

    QCOMPARE(readFile(files.first()), gifBefore);
    QCOMPARE(listing(out), (QStringList{"anim.gif", "anim_1.gif", "x.gif", "x_1.gif"}));
    QCOMPARE(QImageReader(out + QStringLiteral("/anim_1.gif")).imageCount(), 3);
    for (const QString &line : log)
        QVERIFY2(!line.startsWith(QLatin1String("failed")), qPrintable(line));

    // Reached through another spelling of the same folder, the source is still recognised.
    options.outputDir = tmp.path() + QStringLiteral("/src1/../out");
    options.overwrite = true;
    runBatch({files.first()}, &options);
    QCOMPARE(readFile(files.first()), gifBefore);
}

void ConvertThreadTest::sourceUnderAnotherNameKept_data()
{
    QTest::addColumn<bool>("symbolic");
    QTest::addColumn<int>("threads");
    QTest::newRow("symbolic link, one thread") << true << 1;
    QTest::newRow("symbolic link, four threads") << true << 4;
    QTest::newRow("hard link, one thread") << false << 1;
    QTest::newRow("hard link, four threads") << false << 4;
}

// A source given by a link to a file in the output folder: the file it reaches is the user's,
// and an output of the same name never replaces it, overwriting on or not.
void ConvertThreadTest::sourceUnderAnotherNameKept()
{
    QFETCH(bool, symbolic);
    QFETCH(int, threads);
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    const QStringList real = makeSources(tmp.path(), {"out/anim.gif=animated-3frames.gif"});
    const QByteArray before = readFile(real.first());
    const QString link = tmp.path() + QStringLiteral("/src/anim.gif");
    QDir().mkpath(tmp.path() + QStringLiteral("/src"));
    if (symbolic)
        QVERIFY(QFile::link(real.first(), link));
    else
        QCOMPARE(::link(QFile::encodeName(real.first()).constData(), QFile::encodeName(link).constData()), 0);

    BatchOptions options;
    plainOptions(&options, out);
    options.format = FormatGif;
    options.overwrite = true;
    QStringList log;
    runBatch({link, tmp.path() + QStringLiteral("/src/../src/anim.gif")}, &options, &log, threads);

    QCOMPARE(readFile(real.first()), before);
    QCOMPARE(listing(out), (QStringList{"anim.gif", "anim_1.gif", "anim_2.gif"}));
    QCOMPARE(QImageReader(out + QStringLiteral("/anim_2.gif")).imageCount(), 3);
    for (const QString &line : log)
        QVERIFY2(!line.startsWith(QLatin1String("failed")), qPrintable(line));
}

void ConvertThreadTest::linksAndFolders()
{
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QStringList files = makeSources(tmp.path(), {"src/a.heic=still-101x61.heic"});
    const QString target = tmp.path() + QStringLiteral("/elsewhere.jpg");
    const QString dangling = tmp.path() + QStringLiteral("/nothing-here.jpg");
    QVERIFY(QFile::link(dangling, out + QStringLiteral("/a.jpg")));

    // Overwriting off: a dangling link takes the name and is never written through.
    BatchOptions options;
    plainOptions(&options, out);
    runBatch(files, &options);
    QVERIFY(!OutputFileExists(dangling));
    QCOMPARE(QFileInfo(out + QStringLiteral("/a.jpg")).symLinkTarget(), dangling);
    QCOMPARE(QImage(out + QStringLiteral("/a_1.jpg")).size(), QSize(101, 61));

    // Overwriting on: the link is replaced as a link, its target stays as it was.
    writeFile(target, "target bytes");
    QVERIFY(QFile::remove(out + QStringLiteral("/a_1.jpg")));
    QVERIFY(QFile::remove(out + QStringLiteral("/a.jpg")));
    QVERIFY(QFile::link(target, out + QStringLiteral("/a.jpg")));
    options.overwrite = true;
    runBatch(files, &options);
    QCOMPARE(readFile(target), QByteArray("target bytes"));
    QVERIFY(!QFileInfo(out + QStringLiteral("/a.jpg")).isSymLink());
    QCOMPARE(QImage(out + QStringLiteral("/a.jpg")).size(), QSize(101, 61));
    QCOMPARE(listing(out), QStringList{"a.jpg"});

    // Overwriting on, a folder and a pipe in the way: neither can be replaced by a file, so the
    // output takes the next free number and nothing fails.
    QVERIFY(QFile::remove(out + QStringLiteral("/a.jpg")));
    QVERIFY(QDir().mkpath(out + QStringLiteral("/a.jpg")));
    QCOMPARE(::mkfifo(QFile::encodeName(out + QStringLiteral("/a_1.jpg")).constData(), 0600), 0);
    QStringList inTheWay;
    runBatch(files, &options, &inTheWay);
    for (const QString &line : inTheWay)
        QVERIFY2(!line.startsWith(QLatin1String("failed")), qPrintable(line));
    QVERIFY(QFileInfo(out + QStringLiteral("/a.jpg")).isDir());
    QCOMPARE(QImage(out + QStringLiteral("/a_2.jpg")).size(), QSize(101, 61));
    QVERIFY(QDir(out + QStringLiteral("/a.jpg")).isEmpty());

    // No output folder: refused, never a file at the root.
    const QStringList odd = makeSources(tmp.path(), {"src/lumora-rootless-7f3a.heic=still-101x61.heic"});
    options.outputDir.clear();
    QStringList log;
    runBatch(odd, &options, &log);
    QVERIFY(log.contains(QStringLiteral("failed 0 ") + odd.first()));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/lumora-rootless-7f3a.jpg")));
}

void ConvertThreadTest::onlyRegularFilesRead()
{
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QString fifo = tmp.path() + QStringLiteral("/pipe.heic");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString folder = tmp.path() + QStringLiteral("/folder.heic");
    QVERIFY(QDir().mkpath(folder));
    const QString device = tmp.path() + QStringLiteral("/zero.heic");
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), device));
    const QStringList good = makeSources(tmp.path(), {"src/a.heic=still-101x61.heic"});
    const QStringList files{fifo, folder, device, good.first()};
    // Not even opened: the pipe reports every open to a watch on it.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(fifo).constData(), IN_OPEN) >= 0);

    BatchOptions options;
    plainOptions(&options, out);
    QStringList log;
    runBatch(files, &options, &log);
    char events[4096];
    QCOMPARE(::read(watch, events, sizeof events), ssize_t(-1));
    QCOMPARE(errno, EAGAIN);

    QStringList failed;
    for (const QString &line : log)
        if (line.startsWith(QLatin1String("failed")))
            failed << line;
    QCOMPARE(failed, (QStringList{"failed 0 " + fifo, "failed 1 " + folder, "failed 2 " + device}));
    QCOMPARE(listing(out), QStringList{"a.jpg"});
}

void ConvertThreadTest::sizeLimit_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("JPEG") << int(FormatJpeg);
    QTest::newRow("PNG frames") << int(FormatPng);
    QTest::newRow("GIF") << int(FormatGif);
}

// A resize past the pixel limit fails the file cleanly; the next file still converts.
void ConvertThreadTest::sizeLimit()
{
    QFETCH(int, format);
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QStringList files = makeSources(
        tmp.path(), {"a.heic=still-101x61.heic", "s.heic=collection-primary-first.heic"});

    BatchOptions options;
    plainOptions(&options, out);
    options.format = format;
    options.resizeMode = ResizeByPercent;
    options.percent = 60000; // 600 times each side
    options.enlarge = true;
    QStringList log;
    runBatch(files, &options, &log);
    QVERIFY2(log.contains(QStringLiteral("failed 0 ") + files.at(0)), qPrintable(log.join("\n")));
    QVERIFY(log.contains(QStringLiteral("failed 1 ") + files.at(1)));
    QVERIFY(listing(out).isEmpty());
    QVERIFY(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());

    options.percent = 200;
    runBatch(files, &options);
    QVERIFY(!listing(out).isEmpty());
}

// A write that fails half-way leaves nothing under the output's name and keeps the file it
// would have replaced. The file-size limit also keeps the sources from reaching the decoder
// helper, so both workers first ask for the whole budget at once: neither may wait for ever.
void ConvertThreadTest::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("JPEG") << int(FormatJpeg) << "a.jpg";
    QTest::newRow("PNG") << int(FormatPng) << "a.png";
    QTest::newRow("BMP") << int(FormatBmp) << "a.bmp";
    QTest::newRow("GIF") << int(FormatGif) << "a.gif";
}

void ConvertThreadTest::fullDiskKeepsOldFile()
{
    QFETCH(int, format);
    QFETCH(QString, name);
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    writeFile(out + QLatin1Char('/') + name, "old bytes");
    const QStringList files = makeSources(tmp.path(), {"a.heic=still-101x61.heic",
                                                       "b.heic=still-101x61.heic"});
    BatchOptions options;
    plainOptions(&options, out);
    options.format = format;
    options.overwrite = true;
    QStringList log;
    // A helper started under the limit would carry it and fail to decode instead: the ones the
    // batch needs run before.
    HeifDecoderPool::instance().prestart(files.size());
    {
        TestTools::FileSizeLimit limit(200);
        QVERIFY(limit.active());
        runBatch(files, &options, &log);
    }
    QCOMPARE(readFile(out + QLatin1Char('/') + name), QByteArray("old bytes"));
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    QVERIFY(log.contains(QStringLiteral("failed 0 ") + files.at(0)));
    QVERIFY(log.contains(QStringLiteral("failed 1 ") + files.at(1)));
}

void ConvertThreadTest::twoGifsCountOn()
{
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QStringList files = makeSources(
        tmp.path(), {"a.heic=still-101x61.heic", "s.heic=collection-primary-first.heic"});
    BatchOptions options;
    plainOptions(&options, out);
    options.format = FormatGif;
    options.renameEnabled = true;
    options.newName = QStringLiteral("g");
    options.startNumber = 8;
    runBatch(files, &options);
    QCOMPARE(listing(out), (QStringList{"g_8.gif", "g_9.gif"}));
    QCOMPARE(QImageReader(out + QStringLiteral("/g_8.gif")).imageCount(), 1);
    QCOMPARE(QImageReader(out + QStringLiteral("/g_9.gif")).imageCount(), 3);
}

// A stop while the batch runs ends it before the next file; nothing of that file or later ones
// is written, and no temporary file is left.
void ConvertThreadTest::stopWhileRunning_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("one thread") << 1;
    QTest::newRow("four threads") << 4;
}

void ConvertThreadTest::stopWhileRunning()
{
    QFETCH(int, threads);
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QStringList files = makeSources(
        tmp.path(), {"a.heic=still-101x61.heic", "b.heic=still-101x61.heic",
                     "c.heic=still-101x61.heic", "d.heic=still-101x61.heic"});
    BatchOptions options;
    plainOptions(&options, out);

    auto *thread = new IQConvertThread(files, &options, new IQConvertEngine(&options));
    thread->setWorkerThreads(threads);
    QStringList seen;
    QObject::connect(
        thread, &IQConvertThread::converting, thread,
        [&seen, thread](int index, const QString &) {
            seen << QString::number(index);
            if (index == 1)
                thread->stop();
        },
        Qt::DirectConnection);
    QSignalSpy ends(thread, &IQConvertThread::convertEnd);
    thread->start();
    QVERIFY(thread->wait(120000));
    QCOMPARE(seen, (QStringList{"0", "1"}));
    QCOMPARE(ends.count(), 1);
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"a.jpg"});
    delete thread;
}

// A batch stopped long before its last file started leaves no more decoder helpers idle than
// one that ran to its end: the one the viewer finds ready.
void ConvertThreadTest::stoppedBatchLeavesOneHelper()
{
    HeifDecoderPool &pool = HeifDecoderPool::instance();
    pool.shutDownIdle();
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    QStringList entries;
    for (int i = 0; i < 16; ++i)
        entries << QStringLiteral("%1.heic=still-101x61.heic").arg(i);
    const QStringList files = makeSources(tmp.path(), entries);
    BatchOptions options;
    plainOptions(&options, out);

    IQConvertThread thread(files, &options, new IQConvertEngine(&options));
    thread.setWorkerThreads(4);
    int mostRunning = 0;
    QObject::connect(
        &thread, &IQConvertThread::converting, &thread,
        [&](int index, const QString &) {
            mostRunning = qMax(mostRunning, pool.running());
            if (index == 1)
                thread.stop();
        },
        Qt::DirectConnection);
    thread.start();
    QVERIFY(thread.wait(120000));
    QVERIFY(QDir(out).entryList(QDir::Files).size() < files.size());
    // It did start a helper for each of its threads.
    QVERIFY(mostRunning > 1);
    QCOMPARE(pool.running(), 1);
    pool.shutDownIdle();
}

// Two images of very different shapes in one GIF: the second is fitted onto the first one's
// wide canvas without ever being scaled whole.
void ConvertThreadTest::tallAndWideToGif()
{
    const QString fixture = LumoraTest::dataPath(QStringLiteral("tall-and-wide.heic"));
    QVERIFY(QFileInfo::exists(fixture));
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QStringList files = makeSources(tmp.path(), {"tw.heic=tall-and-wide.heic"});
    BatchOptions options;
    plainOptions(&options, out);
    options.format = FormatGif;
    QStringList log;
    runBatch(files, &options, &log);
    for (const QString &line : log)
        QVERIFY2(!line.startsWith(QLatin1String("failed")), qPrintable(line));
    QImageReader reader(out + QStringLiteral("/tw.gif"));
    QCOMPARE(reader.imageCount(), 2);
    QCOMPARE(reader.read().size(), QSize(8192, 256));
    QCOMPARE(reader.read().size(), QSize(8192, 256));
}

void ConvertThreadTest::photoMetadataEndToEnd_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("JPEG") << int(FormatJpeg) << "p.jpg";
    QTest::newRow("PNG") << int(FormatPng) << "p.png";
}

// A photo's colour profile and EXIF block reach the batch's JPEG and PNG files, turned upright.
void ConvertThreadTest::photoMetadataEndToEnd()
{
    QFETCH(int, format);
    QFETCH(QString, name);
    const QString fixture = LumoraTest::dataPath(QStringLiteral("p3-exif-64x48.heic"));
    QVERIFY(QFileInfo::exists(fixture));
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QStringList files = makeSources(tmp.path(), {"p.heic=p3-exif-64x48.heic"});
    BatchOptions options;
    plainOptions(&options, out);
    options.format = format;
    options.rotateMode = RotateRight;
    runBatch(files, &options);
    const QString path = out + QLatin1Char('/') + name;
    const QImage image(path);
    QCOMPARE(image.size(), QSize(48, 64));
    QVERIFY(image.colorSpace().isValid());
    QCOMPARE(image.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    QVERIFY(!image.textKeys().contains(ImageMetadata::exifTextKey()));
    const QByteArray bytes = readFile(path);
    QVERIFY(bytes.contains(format == FormatJpeg ? QByteArray("Exif\0\0", 6) : QByteArray("eXIf")));
}

void ConvertThreadTest::marksShowAsPickedEndToEnd_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tolerance");
    // YCbCr rounding, grown by the conversion out of Display P3.
    QTest::newRow("JPEG") << int(FormatJpeg) << "p.jpg" << 4;
    QTest::newRow("PNG") << int(FormatPng) << "p.png" << 2;
    QTest::newRow("BMP") << int(FormatBmp) << "p.bmp" << 2;
    QTest::newRow("GIF") << int(FormatGif) << "p.gif" << 2;
}

// A border and a watermark drawn on a Display P3 photo show the colours picked on an sRGB
// screen in every format: read with its profile in JPEG and PNG, as sRGB in BMP and GIF.
void ConvertThreadTest::marksShowAsPickedEndToEnd()
{
    QFETCH(int, format);
    QFETCH(QString, name);
    QFETCH(int, tolerance);
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QStringList files = makeSources(tmp.path(), {"p.heic=p3-exif-64x48.heic"});

    const QColor borderColour(200, 60, 40);
    const QColor stampColour(30, 150, 90);
    BatchOptions options;
    plainOptions(&options, out);
    options.format = format;
    options.quality = 100;
    // Both marks cover whole 16 x 16 blocks of the 64 x 48 photo, where a JPEG keeps a flat
    // colour flat.
    options.borderWidth = 16;
    options.borderColor = borderColour;
    options.stampImage = QImage(32, 16, QImage::Format_ARGB32);
    options.stampImage.fill(stampColour);
    options.stampPosition = PositionCenter;
    runBatch(files, &options);

    QImage image(out + QLatin1Char('/') + name);
    QCOMPARE(image.size(), QSize(64, 48));
    if (format == FormatJpeg || format == FormatPng)
        QCOMPARE(image.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    else
        QVERIFY(!image.colorSpace().isValid());
    if (image.colorSpace().isValid())
        image = image.convertedToColorSpace(QColorSpace(QColorSpace::SRgb));
    const struct { QPoint at; QColor colour; } probes[] = {
        {{8, 8}, borderColour}, {{56, 24}, borderColour}, {{24, 40}, borderColour},
        {{24, 24}, stampColour}, {{40, 20}, stampColour}};
    for (const auto &probe : probes) {
        const QColor shown = image.pixelColor(probe.at);
        QVERIFY2(qAbs(shown.red() - probe.colour.red()) <= tolerance
                     && qAbs(shown.green() - probe.colour.green()) <= tolerance
                     && qAbs(shown.blue() - probe.colour.blue()) <= tolerance,
                 qPrintable(QStringLiteral("%1,%2 shows %3,%4,%5 for %6,%7,%8")
                                .arg(probe.at.x()).arg(probe.at.y())
                                .arg(shown.red()).arg(shown.green()).arg(shown.blue())
                                .arg(probe.colour.red()).arg(probe.colour.green())
                                .arg(probe.colour.blue())));
    }
}

void ConvertThreadTest::marksKeepTheirColoursInGif_data()
{
    QTest::addColumn<QString>("marks");
    QTest::addColumn<QString>("source");
    QTest::newRow("logo") << "logo" << "photo";
    QTest::newRow("text") << "text" << "photo";
    QTest::newRow("border") << "border" << "photo";
    QTest::newRow("all three") << "all" << "photo";
    QTest::newRow("all three, Display P3 photo") << "all" << "p3";
    QTest::newRow("logo on every image of an animation") << "logo" << "animation";
}

// Small marks on a large photo-like picture come out of a batch's GIF in the colours the same
// edits give a PNG, not in the photo's nearest ones, on every frame of an animation too.
void ConvertThreadTest::marksKeepTheirColoursInGif()
{
    QFETCH(QString, marks);
    QFETCH(QString, source);
    QTemporaryDir tmp;
    const QString sourcePath =
        tmp.filePath(source == QLatin1String("animation") ? "src/p.gif" : "src/p.png");
    QDir().mkpath(tmp.filePath("src"));
    QVector<QImage> unmarked;
    if (source == QLatin1String("animation")) {
        unmarked = TestTools::writeThreeFrameGif(sourcePath);
        QCOMPARE(unmarked.size(), 3);
    } else {
        QImage picture = TestTools::photoLike(2048, 1536, 3);
        if (source == QLatin1String("p3"))
            picture.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        QVERIFY(picture.save(sourcePath));
        unmarked << IQSavingHeler::inSrgb(QImageReader(sourcePath).read());
    }

    BatchOptions options;
    plainOptions(&options, QString());
    const QVector<QRgb> picked = TestTools::addMarks(&options, marks);
    options.outputDir = tmp.filePath("gif");
    options.format = FormatGif;
    QDir().mkpath(options.outputDir);
    runBatch({sourcePath}, &options);
    options.outputDir = tmp.filePath("png");
    options.format = FormatPng;
    QDir().mkpath(options.outputDir);
    runBatch({sourcePath}, &options);

    QImageReader gif(tmp.filePath("gif/p.gif"));
    QCOMPARE(gif.imageCount(), unmarked.size());
    for (int i = 0; i < unmarked.size(); ++i) {
        const QString png = unmarked.size() == 1 ? tmp.filePath("png/p.png")
                                                 : tmp.filePath(QStringLiteral("png/p_%1.png").arg(i + 1));
        const QImage marked = IQSavingHeler::inSrgb(QImageReader(png).read());
        const TestTools::MarkError error =
            TestTools::markError(unmarked[i], marked, gif.read(), picked);
        const QString what = QStringLiteral("image %1: mean %2, worst %3, worst of the picked colours %4 over %5 pixels")
                                 .arg(i).arg(error.mean).arg(error.worst).arg(error.pickedWorst)
                                 .arg(error.pickedPixels);
        QVERIFY2(error.pixels > 0, qPrintable(what));
        // Over every pixel the marks changed, the letters' soft edges included (blends of the
        // text's colour and the photo's, which a few entries can only come near), a few levels
        // a channel at most; their solid parts exactly as picked where they stay exact (the
        // Display P3 photo's edits round them by a level or two).
        QVERIFY2(error.mean <= 10, qPrintable(what));
        QVERIFY2(error.worst <= 40, qPrintable(what));
        if (source != QLatin1String("p3")) {
            QVERIFY2(error.pickedPixels > 0, qPrintable(what));
            QVERIFY2(error.pickedWorst == 0, qPrintable(what));
        }
    }
}

// A photo's GIF without marks is byte for byte the file the batch wrote before marks kept
// their colours. The digest was taken with main at f73aa8f, before that change: the PNG this
// test saves, converted by that build's batch without edits to GIF
// (benchmarks/bench_gifmarks digests <file>, which runs the batch as here).
void ConvertThreadTest::unmarkedGifAsBefore()
{
    QTemporaryDir tmp;
    const QString sourcePath = tmp.filePath("p.png");
    QVERIFY(TestTools::photoLike(1600, 1200, 21).save(sourcePath));
    BatchOptions options;
    plainOptions(&options, tmp.filePath("out"));
    options.format = FormatGif;
    QDir().mkpath(options.outputDir);
    runBatch({sourcePath}, &options);
    const QByteArray bytes = readFile(tmp.filePath("out/p.gif"));
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
             QByteArray("897fc98c896f38a399f8f314955b6feab87cd2c8def42ffeb3e1ed63888de385"));
}

void ConvertThreadTest::turnedPhotoKeepsColoursEndToEnd_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rotateMode");
    for (const char *source : {"heic", "png16"}) {
        const QString from = QLatin1String(source);
        QTest::addRow("%s, JPEG, left", source) << from << int(FormatJpeg) << "p.jpg" << int(RotateLeft);
        QTest::addRow("%s, JPEG, half turn", source) << from << int(FormatJpeg) << "p.jpg" << int(Rotate180);
        QTest::addRow("%s, PNG, right", source) << from << int(FormatPng) << "p.png" << int(RotateRight);
        QTest::addRow("%s, BMP, left", source) << from << int(FormatBmp) << "p.bmp" << int(RotateLeft);
        QTest::addRow("%s, BMP, half turn", source) << from << int(FormatBmp) << "p.bmp" << int(Rotate180);
    }
}

// A Display P3 photo turned in a batch shows the colours it shows unturned: JPEG and PNG keep
// its profile, BMP holds its pixels brought into sRGB.
void ConvertThreadTest::turnedPhotoKeepsColoursEndToEnd()
{
    QFETCH(QString, source);
    QFETCH(int, format);
    QFETCH(QString, name);
    QFETCH(int, rotateMode);
    QTemporaryDir tmp;
    QStringList files;
    if (source == QLatin1String("heic")) {
        files = makeSources(tmp.path(), {"p.heic=p3-exif-64x48.heic"});
    } else {
        // Sixteen bits a channel: Qt reads it into a 64-bit format.
        QImage picture(64, 48, QImage::Format_RGBA64);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixelColor(x, y, QColor(x * 4, 255 - y * 5, (x * y) % 256));
        picture.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        files << tmp.path() + QStringLiteral("/p.png");
        QVERIFY(picture.save(files.first(), "PNG"));
        QCOMPARE(QImage(files.first()).format(), QImage::Format_RGBA64);
    }
    auto convert = [&](int mode) {
        const QString out = tmp.path() + QStringLiteral("/out%1").arg(mode);
        QDir().mkpath(out);
        BatchOptions options;
        plainOptions(&options, out);
        options.format = format;
        options.quality = 100;
        options.rotateMode = mode;
        runBatch(files, &options);
        QImage image(out + QLatin1Char('/') + name);
        if (image.colorSpace().isValid())
            image = image.convertedToColorSpace(QColorSpace(QColorSpace::SRgb));
        return image.convertToFormat(QImage::Format_RGB32);
    };
    const QImage upright = convert(RotateNone);
    QVERIFY(!upright.isNull());
    const QImage turned = convert(rotateMode);
    const int angle = rotateMode == RotateLeft ? 270 : rotateMode == RotateRight ? 90 : 180;
    const QImage expected = upright.transformed(QTransform().rotate(angle));
    QCOMPARE(turned.size(), expected.size());
    // A JPEG's blocks lie elsewhere on the turned picture: its colours are compared on average
    // over squares of 16 x 16 pixels.
    const int tolerance = format == FormatJpeg ? 6 : 1;
    for (int y = 0; y + 16 <= turned.height(); y += 16) {
        for (int x = 0; x + 16 <= turned.width(); x += 16) {
            const QRect square(x, y, 16, 16);
            const QColor shown = averageColour(turned, square);
            const QColor wanted = averageColour(expected, square);
            QVERIFY2(qAbs(shown.red() - wanted.red()) <= tolerance
                         && qAbs(shown.green() - wanted.green()) <= tolerance
                         && qAbs(shown.blue() - wanted.blue()) <= tolerance,
                     qPrintable(QStringLiteral("%1,%2 shows %3,%4,%5 for %6,%7,%8")
                                    .arg(x).arg(y).arg(shown.red()).arg(shown.green())
                                    .arg(shown.blue()).arg(wanted.red()).arg(wanted.green())
                                    .arg(wanted.blue())));
        }
    }
}

// The one output of a batch over a source file of the given name and bytes, converted with
// options (format and edits; the folder is a temporary one); empty when anything failed.
QByteArray convertedFile(const QString &name, const QByteArray &bytes, BatchOptions *options)
{
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QFile source(tmp.path() + QLatin1Char('/') + name);
    if (bytes.isEmpty() || !QDir().mkpath(out) || !source.open(QIODevice::WriteOnly)
        || source.write(bytes) != bytes.size())
        return QByteArray();
    source.close();
    const int format = options->format;
    plainOptions(options, out);
    options->format = format;
    runBatch({source.fileName()}, options);
    const QStringList written = listing(out);
    return written.size() == 1 ? readFile(out + QLatin1Char('/') + written.first()) : QByteArray();
}

// The one output of a batch over a HEIF still that carries tiff as its EXIF block.
QByteArray convertedHeifWithExif(const QByteArray &tiff, BatchOptions *options)
{
    return convertedFile(QStringLiteral("photo.heic"), ExifTools::heifWithExif(tiff), options);
}

// A phone photo whose EXIF block (maker note, thumbnail) is far larger than a JPEG segment:
// its JPEG still says when, with what and where it was taken, upright.
void ConvertThreadTest::largeExifEndToEnd()
{
    const QByteArray block = ExifTools::phoneBlock(false, 120000, 70000);
    QVERIFY(block.size() > 190000);
    BatchOptions options;
    options.format = FormatJpeg;
    const QByteArray jpeg = convertedHeifWithExif(block, &options);
    QVERIFY(!jpeg.isEmpty());
    const QByteArray exif = ExifTools::jpegExifSegment(jpeg);
    QVERIFY(!exif.isEmpty());
    QVERIFY(exif.size() <= 65535 - 2 - 6);
    const QMap<QString, QString> read = ExifTools::entries(exif);
    QCOMPARE(read.value(QStringLiteral("Exif.Image.Orientation")), QStringLiteral("1"));
    QCOMPARE(read.value(QStringLiteral("Exif.Image.Model")), ExifTools::model());
    QCOMPARE(read.value(QStringLiteral("Exif.Photo.DateTimeOriginal")), ExifTools::dateTaken());
    QCOMPARE(read.value(QStringLiteral("Exif.GPSInfo.GPSLatitude")), ExifTools::latitude());
    QCOMPARE(read.value(QStringLiteral("Exif.GPSInfo.GPSLongitude")), ExifTools::longitude());
    QVERIFY(!read.contains(QStringLiteral("Exif.Photo.MakerNote")));
}

void ConvertThreadTest::statedResolutionEndToEnd_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("resizeEnabled");
    QTest::addColumn<int>("dpi");    // chosen in the batch
    QTest::addColumn<int>("header"); // what the file's own header says, dots per inch
    QTest::addColumn<QString>("exif"); // what its EXIF block says
    QTest::newRow("JPEG, resizing off") << int(FormatJpeg) << false << 96 << 300 << "300/1";
    QTest::newRow("JPEG, no resolution chosen") << int(FormatJpeg) << true << 0 << 300 << "300/1";
    QTest::newRow("JPEG, 96 chosen") << int(FormatJpeg) << true << 96 << 96 << "96/1";
    QTest::newRow("PNG, resizing off") << int(FormatPng) << false << 96 << 300 << "300/1";
    // EXIF's default, whatever the screen the program runs on.
    QTest::newRow("JPEG, none stated, resizing off") << int(FormatJpeg) << false << 96 << 72 << "";
    QTest::newRow("PNG, none stated, no resolution chosen") << int(FormatPng) << true << 0 << 72 << "";
}

// A camera's HEIF photo states 300 dpi in its EXIF block only. Written without a chosen
// resolution, its JPEG or PNG says 300 in its own header too, not the screen's beside an EXIF
// 300; a photo that states none is written at 72, EXIF's default, not at the screen's.
void ConvertThreadTest::statedResolutionEndToEnd()
{
    QFETCH(int, format);
    QFETCH(bool, resizeEnabled);
    QFETCH(int, dpi);
    QFETCH(int, header);
    QFETCH(QString, exif);

    ExifTools::TiffBuilder b(true);
    QVector<ExifTools::TiffBuilder::Entry> ifd0 = {b.ascii(0x010F, ExifTools::make())};
    if (!exif.isEmpty())
        ifd0 << b.rationals(0x011A, {{300, 1}}) << b.rationals(0x011B, {{300, 1}}) << b.shortValue(0x0128, 2);
    ifd0 << b.pointer(0x8769, 1);
    const QByteArray block = b.build({ifd0, {b.ascii(0x9003, ExifTools::dateTaken())}}, -1, {});
    BatchOptions options;
    options.format = format;
    options.resizeEnabled = resizeEnabled;
    options.dpi = dpi;
    const QByteArray bytes = convertedHeifWithExif(block, &options);
    QVERIFY(!bytes.isEmpty());
    const QImage read = QImage::fromData(bytes);
    QVERIFY(!read.isNull());
    QCOMPARE(qRound(read.dotsPerMeterX() * 0.0254), header);
    QCOMPARE(qRound(read.dotsPerMeterY() * 0.0254), header);
    QByteArray inFile;
    if (format == FormatJpeg) {
        inFile = ExifTools::jpegExifSegment(bytes);
        const int jfif = bytes.indexOf("JFIF");
        QVERIFY(jfif > 0);
        QCOMPARE(int(uchar(bytes[jfif + 7])), 1); // dots per inch
        QCOMPARE((uchar(bytes[jfif + 8]) << 8) | uchar(bytes[jfif + 9]), header);
    } else {
        const int chunk = bytes.indexOf("eXIf");
        QVERIFY(chunk > 4);
        const int length = int((uchar(bytes[chunk - 4]) << 24) | (uchar(bytes[chunk - 3]) << 16)
                               | (uchar(bytes[chunk - 2]) << 8) | uchar(bytes[chunk - 1]));
        inFile = bytes.mid(chunk + 4, length);
    }
    QVERIFY(!inFile.isEmpty());
    QCOMPARE(ExifTools::entries(inFile).value(QStringLiteral("Exif.Image.Make")), ExifTools::make());
    QCOMPARE(ExifTools::entries(inFile).value(QStringLiteral("Exif.Image.XResolution")), exif);
    QCOMPARE(ExifTools::entries(inFile).value(QStringLiteral("Exif.Image.YResolution")), exif);
}

void ConvertThreadTest::unstatedResolutionEndToEnd_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("resizeEnabled");
    QTest::addColumn<int>("dpi"); // chosen in the batch

    PngTestFiles::Picture picture;
    picture.width = 12;
    picture.height = 9;
    const QByteArray png = PngTestFiles::make(picture);
    QImage pixels(12, 9, QImage::Format_RGB32);
    pixels.fill(Qt::darkYellow);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "bmp").write(pixels);
    // Qt's writer states 72 dpi for a picture of none: the BMP's pixels per metre are made 0.
    QByteArray bmp = buffer.data();
    bmp.replace(38, 8, QByteArray(8, '\0'));

    QTest::newRow("PNG to JPEG, resizing off") << "a.png" << png << int(FormatJpeg) << false << 96;
    QTest::newRow("PNG to PNG, resizing off") << "a.png" << png << int(FormatPng) << false << 96;
    QTest::newRow("PNG to PNG, no resolution chosen") << "a.png" << png << int(FormatPng) << true << 0;
    QTest::newRow("BMP named .jpg to JPEG, resizing off") << "b.jpg" << bmp << int(FormatJpeg) << false << 96;
}

// A PNG (or a BMP, misnamed as a batch meets it) that states no resolution is written at 72 dpi
// when the batch chooses none, not at the resolution of the screen the program runs on (100 dpi
// offscreen).
void ConvertThreadTest::unstatedResolutionEndToEnd()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, source);
    QFETCH(int, format);
    QFETCH(bool, resizeEnabled);
    QFETCH(int, dpi);

    BatchOptions options;
    options.format = format;
    options.resizeEnabled = resizeEnabled;
    options.dpi = dpi;
    const QByteArray bytes = convertedFile(name, source, &options);
    QVERIFY(!bytes.isEmpty());
    if (format == FormatJpeg) {
        const int jfif = bytes.indexOf("JFIF");
        QVERIFY(jfif > 0);
        QCOMPARE(int(uchar(bytes[jfif + 7])), 1); // dots per inch
        QCOMPARE((uchar(bytes[jfif + 8]) << 8) | uchar(bytes[jfif + 9]), 72);
        QCOMPARE((uchar(bytes[jfif + 10]) << 8) | uchar(bytes[jfif + 11]), 72);
    } else {
        const int chunk = bytes.indexOf("pHYs");
        QVERIFY(chunk > 0);
        QCOMPARE(readBig(bytes, chunk + 4, 4), quint64(ImageMetadata::DefaultDotsPerMeter));
        QCOMPARE(readBig(bytes, chunk + 8, 4), quint64(ImageMetadata::DefaultDotsPerMeter));
        QCOMPARE(int(bytes[chunk + 12]), 1); // metres
    }
}

// Everything below compares a batch prepared on several threads with the same batch on one.
QHash<QString, QByteArray> contents(const QString &folder)
{
    QHash<QString, QByteArray> all;
    for (const QString &name : listing(folder))
        all.insert(name, readFile(folder + QLatin1Char('/') + name));
    return all;
}

void ConvertThreadTest::parallelMatchesSequential_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("sources");

    const QString still = QStringLiteral("=still-101x61.heic");
    const QString seq = QStringLiteral("=collection-primary-first.heic");
    const QString seq2 = QStringLiteral("=collection-primary-second.heic");
    QStringList many;
    for (int i = 0; i < 9; ++i)
        many << QStringLiteral("m%1.heic").arg(i) + (i % 3 == 2 ? seq : still);

    QTest::newRow("renaming with a counter")
        << int(FormatJpeg) << false << "trip" << QStringList{"trip_3.jpg"}
        << (QStringList{"a.heic" + still, "b.heic=corrupt", "c.heic" + seq} + many);
    QTest::newRow("undecodable between good ones")
        << int(FormatPng) << false << "" << QStringList()
        << QStringList{"a.heic" + still, "b.heic=corrupt", "c.heic=truncated.heic", "d.heic" + still};
    QTest::newRow("overwrite off, names taken")
        << int(FormatJpeg) << false << "" << QStringList{"a.jpg", "a_1.jpg", "c_2.jpg", "m0.jpg"}
        << (QStringList{"a.heic" + still, "c.heic" + seq} + many);
    QTest::newRow("multi-image files as frames")
        << int(FormatPng) << false << "" << QStringList{"s_2.png"}
        << QStringList{"s.heic" + seq, "t.heic" + seq2, "u.heic" + still, "s2/s.heic" + seq};
    QTest::newRow("multi-image files as GIF")
        << int(FormatGif) << false << "g" << QStringList()
        << QStringList{"s.heic" + seq, "t.heic" + seq2, "u.heic" + still, "v.heic=corrupt"};
    QTest::newRow("same base name, overwriting")
        << int(FormatBmp) << true << "" << QStringList{"x.bmp"}
        << QStringList{"1/x.heic" + still, "2/x.heic" + still, "3/x.heic" + seq, "4/x.heic" + still};

    // Grid images of every kind among stills, a collection, very wide and tall pictures and
    // files that do not convert. On four threads the grids, the largest files, start by turns
    // with the smallest ones, and each decodes its tiles on threads of its own; on one, one
    // after the other.
    const QStringList grids{"g420.heic=grid-420-170x90.heic", "gfull.heic=grid-420-full-128x96.heic",
                            "g422.heic=grid-10bit-422-128x96.heic", "gicc.heic=grid-420-icc-128x96.heic"};
    QTest::newRow("mixed folder")
        << int(FormatJpeg) << false << "" << QStringList()
        << QStringList{grids.at(0), "deep.heic=still-10bit-48x32.heic", "cut.heic=cut-in-meta.heic", grids.at(1),
                       "q.heic" + still, "tw.heic=tall-and-wide.heic", grids.at(2), "c.heic" + seq2,
                       "b.heic=corrupt", grids.at(3), "t.heic=truncated.heic", "q2.heic" + still};
    // PNG is lossless: any pixel that moves shows.
    QStringList twice = grids;
    for (const QString &grid : grids)
        twice << QStringLiteral("again/") + grid;
    QTest::newRow("grids to PNG") << int(FormatPng) << false << "" << QStringList() << twice;
    // A file alone on four threads has every one of them for its tiles.
    for (const QString &grid : grids)
        QTest::addRow("%s alone", qPrintable(grid.mid(grid.indexOf(QLatin1Char('=')) + 1)))
            << int(FormatJpeg) << false << "" << QStringList() << QStringList{grid};
}

void ConvertThreadTest::parallelMatchesSequential()
{
    QFETCH(int, format);
    QFETCH(bool, overwrite);
    QFETCH(QString, newName);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, sources);

    QTemporaryDir tmp;
    const QStringList files = makeSources(tmp.path() + QStringLiteral("/src"), sources);
    QHash<QString, QByteArray> results[2];
    QStringList logs[2];
    const int threads[2] = {1, 4};
    for (int run = 0; run < 2; ++run) {
        const QString out = tmp.path() + QStringLiteral("/out%1").arg(run);
        QDir().mkpath(out);
        for (const QString &name : existing)
            writeFile(out + QLatin1Char('/') + name, "was here");
        BatchOptions options;
        plainOptions(&options, out);
        options.format = format;
        options.overwrite = overwrite;
        options.renameEnabled = !newName.isEmpty();
        options.newName = newName;
        options.startNumber = 2;
        options.text = QStringLiteral("mark"); // the edit chain draws on every image
        options.stampImage = QImage(6, 6, QImage::Format_ARGB32);
        options.stampImage.fill(QColor(0, 0, 255, 128));
        runBatch(files, &options, &logs[run], threads[run]);
        results[run] = contents(out);
        QVERIFY(QDir(out).entryList(QDir::Files | QDir::Hidden).size() == results[run].size());
        // Of the helpers the batch started, one is left for the viewer.
        QVERIFY(HeifDecoderPool::instance().running() <= 1);
        // The decoder helpers' pixel memfds served the batch and are not kept after it, but
        // the viewer's decodes keep theirs again.
        QCOMPARE(HeifPixelBuffers::keptBytes(), 0);
        QVERIFY(!QImageReader(LumoraTest::dataPath(QStringLiteral("still-101x61.heic"))).read().isNull());
        QVERIFY(HeifPixelBuffers::keptBytes() > 0);
        HeifDecoderPool::instance().dropKeptBuffers();
    }
    QCOMPARE(logs[1], logs[0]);
    QCOMPARE(results[1].keys().size(), results[0].keys().size());
    for (auto it = results[0].cbegin(); it != results[0].cend(); ++it) {
        QVERIFY2(results[1].contains(it.key()), qPrintable(it.key()));
        QVERIFY2(results[1].value(it.key()) == it.value(), qPrintable(it.key()));
    }
    QVERIFY(results[0].size() > existing.size());
}

// Once every file has started, a large JPEG is encoded on the cores the others leave, and a
// batch of one file encodes on all of them: the bytes are those of one thread.
void ConvertThreadTest::lastFilesEncodeOnFreeCores()
{
    if (QThread::idealThreadCount() < 2)
        QSKIP("one core: there is no other core to share");
    QTemporaryDir tmp;
    const QString src = tmp.path() + QStringLiteral("/src");
    QStringList files = makeSources(src, {"a.heic=still-101x61.heic", "b.heic=grid-mirrored-960x640.heic"});
    // Large enough for the writer to cut into bands: a gradient with noise, so that any band
    // coded apart from the others would show.
    QImage large(1500, 1100, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < large.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(large.scanLine(y));
        for (int x = 0; x < large.width(); ++x) {
            const quint32 n = random.generate();
            line[x] = qRgb((x / 6 + int(n & 31)) & 0xFF, (y / 5 + int((n >> 5) & 31)) & 0xFF, int(n >> 24));
        }
    }
    const QString largePath = src + QStringLiteral("/c.png");
    QVERIFY(large.save(largePath));
    files << largePath;

    const QList<QStringList> batches{files, QStringList{largePath}};
    for (const QStringList &batch : batches) {
        QHash<QString, QByteArray> results[2];
        int splits[2] = {0, 0};
        const int threads[2] = {1, 4};
        for (int run = 0; run < 2; ++run) {
            const QString out = tmp.path() + QStringLiteral("/out-%1-%2").arg(batch.size()).arg(run);
            QDir().mkpath(out);
            BatchOptions options;
            plainOptions(&options, out);
            options.format = FormatJpeg;
            TestTools::WriterDebugLines debug;
            runBatch(batch, &options, nullptr, threads[run]);
            splits[run] = debug.lines().filter(QStringLiteral(" bands on ")).size();
            results[run] = contents(out);
        }
        QCOMPARE(results[0].size(), batch.size());
        QCOMPARE(results[1], results[0]);
        QCOMPARE(splits[0], 0);
        QCOMPARE(splits[1], 1);
    }
}

// A batch starts decoder helpers ahead only for HEIF files: none for a folder of PNGs, one for a
// single photo, and what a batch started is ended as it finishes but for one.
void ConvertThreadTest::helpersStartForHeifOnly()
{
    QTemporaryDir tmp;
    const QString src = tmp.path() + QStringLiteral("/src");
    QDir().mkpath(src);
    QStringList pngs;
    for (int i = 0; i < 3; ++i) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(10 * i, 100, 200));
        pngs << src + QStringLiteral("/p%1.png").arg(i);
        QVERIFY(image.save(pngs.last()));
    }
    HeifDecoderPool &pool = HeifDecoderPool::instance();
    // Each batch into a folder of its own; how many helpers run after it, and how many files it
    // wrote.
    int run = 0;
    const auto convert = [&](const QStringList &files) {
        const QString out = tmp.path() + QStringLiteral("/out%1").arg(++run);
        QDir().mkpath(out);
        BatchOptions options;
        plainOptions(&options, out);
        options.format = FormatJpeg;
        runBatch(files, &options, nullptr, 4);
        return qMakePair(pool.running(), QDir(out).entryList(QDir::Files).size());
    };

    pool.shutDownIdle();
    QCOMPARE(convert(pngs), qMakePair(0, 3));
    QCOMPARE(convert(makeSources(src, {"a.heic=still-101x61.heic"})), qMakePair(1, 1));
    pool.shutDownIdle();
    QCOMPARE(convert(pngs + makeSources(src, {"b.heic=still-101x61.heic", "c.heic=alpha-64x64.heic"})),
             qMakePair(1, 5));
}

// libheif's own decode of a file's primary image to 8-bit RGBA, or a null image.
static QImage libheifRgba(const QString &path)
{
    const QByteArray bytes = readFile(path);
    HeifContextPtr ctx(heif_context_alloc());
    heif_image_handle *rawHandle = nullptr;
    if (!ctx || heifFailed(heif_context_read_from_memory_without_copy(ctx.get(), bytes.constData(), size_t(bytes.size()),
                                                                      nullptr))
        || heifFailed(heif_context_get_primary_image_handle(ctx.get(), &rawHandle)))
        return {};
    HeifHandlePtr handle(rawHandle);
    heif_image *rawImage = nullptr;
    if (heifFailed(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                                     nullptr)))
        return {};
    HeifImagePtr image(rawImage);
    const int width = heif_image_get_width(rawImage, heif_channel_interleaved);
    const int height = heif_image_get_height(rawImage, heif_channel_interleaved);
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(rawImage, heif_channel_interleaved, &stride);
    if (!plane)
        return {};
    return QImage(plane, width, height, stride, QImage::Format_RGBA8888).copy();
}

// Where two opaque images first differ, or empty when they hold the same pixels.
static QString firstDifference(const QImage &ours, const QImage &reference)
{
    if (ours.size() != reference.size())
        return QStringLiteral("size %1x%2 against %3x%4")
            .arg(ours.width())
            .arg(ours.height())
            .arg(reference.width())
            .arg(reference.height());
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x)
            if (ours.pixel(x, y) != reference.pixel(x, y))
                return QStringLiteral("pixel %1,%2: %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(describe(ours.pixel(x, y)), describe(reference.pixel(x, y)));
    }
    return {};
}

// A batch without edits writes to PNG the very pixels of libheif's own decode, whether a file
// is converted alone on one thread, alone with every core for its tiles, or among others that
// keep the cores busy (each decoded on its own thread, the last ones sharing the idle cores).
void ConvertThreadTest::pngMatchesLibheif_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("threads"); // 0: every core
    QTest::addColumn<int>("copies");

    const int many = qMax(8, 2 * QThread::idealThreadCount());
    for (const char *fixture : {"grid-420-170x90.heic", "grid-420-full-128x96.heic", "grid-10bit-422-128x96.heic",
                                "grid-420-icc-128x96.heic", "still-101x61.heic", "still-10bit-48x32.heic"}) {
        QTest::addRow("%s, one worker thread", fixture) << QString::fromLatin1(fixture) << 1 << 1;
        QTest::addRow("%s alone on four", fixture) << QString::fromLatin1(fixture) << 4 << 1;
        QTest::addRow("%s among others on every core", fixture) << QString::fromLatin1(fixture) << 0 << many;
    }
}

void ConvertThreadTest::pngMatchesLibheif()
{
    QFETCH(QString, fixture);
    QFETCH(int, threads);
    QFETCH(int, copies);

    const QImage reference = libheifRgba(LumoraTest::dataPath(fixture));
    QVERIFY(!reference.isNull());
    QTemporaryDir tmp;
    QStringList sources;
    for (int i = 0; i < copies; ++i)
        sources << QStringLiteral("c%1.heic=").arg(i) + fixture;
    const QStringList files = makeSources(tmp.path() + QStringLiteral("/src"), sources);
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    BatchOptions options;
    plainOptions(&options, out);
    options.format = FormatPng;
    QStringList log;
    runBatch(files, &options, &log, threads);
    QCOMPARE(failureLines(log), QStringList());
    for (int i = 0; i < copies; ++i) {
        const QString name = QStringLiteral("c%1.png").arg(i);
        QImageReader reader(out + QLatin1Char('/') + name);
        const QImage png = reader.read().convertToFormat(QImage::Format_RGBA8888);
        QVERIFY2(!png.isNull(), qPrintable(name + QStringLiteral(": ") + reader.errorString()));
        const QString difference = firstDifference(png, reference);
        QVERIFY2(difference.isEmpty(), qPrintable(name + QStringLiteral(": ") + difference));
    }
}

// Files are admitted while their estimated sizes fit the budget together; one larger than the
// whole budget still converts, alone.
void ConvertThreadTest::memoryBudgetHonoured()
{
    QTemporaryDir tmp;
    QStringList files;
    QImage large(1200, 900, QImage::Format_RGB32);
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x)
            large.setPixel(x, y, qRgb(x % 256, y % 256, 90));
    QDir().mkpath(tmp.path() + QStringLiteral("/src"));
    for (int i = 0; i < 6; ++i) {
        const QString path = tmp.path() + QStringLiteral("/src/p%1.png").arg(i);
        QVERIFY(large.save(path));
        files << path;
    }

    BatchOptions options;
    options.format = FormatJpeg;
    options.renameEnabled = false;
    qint64 peaks[3] = {};
    QHash<QString, QByteArray> results[3];
    // A budget below one file's share: one at a time, each still converted.
    const qint64 budgets[3] = {1, 0, 0};
    for (int run = 0; run < 3; ++run) {
        const QString out = tmp.path() + QStringLiteral("/out%1").arg(run);
        QDir().mkpath(out);
        options.outputDir = out;
        qint64 budget = budgets[run];
        // Room for one file and a half: never two decoded at once; beside the one in flight
        // only the other threads' next files' bytes, counted before they are read.
        if (run == 1)
            budget = peaks[0] + peaks[0] / 2;
        // Room for exactly three.
        if (run == 2)
            budget = 3 * peaks[0];
        runBatch(files, &options, nullptr, 4, budget, &peaks[run]);
        results[run] = contents(out);
        QCOMPARE(results[run].size(), files.size());
    }
    QVERIFY(peaks[0] > qint64(1200) * 900 * 4);
    qint64 largestFile = 0;
    for (const QString &file : qAsConst(files))
        largestFile = qMax(largestFile, QFileInfo(file).size());
    QVERIFY(peaks[1] >= peaks[0]);
    QVERIFY2(peaks[1] <= peaks[0] + 3 * largestFile, qPrintable(QString::number(peaks[1] - peaks[0])));
    QVERIFY(peaks[2] <= 3 * peaks[0]);
    QCOMPARE(results[1], results[0]);
    QCOMPARE(results[2], results[0]);
}

// The images of a multi-image file are decoded in turn; the budget holds room for the largest,
// not only for the primary one.
void ConvertThreadTest::memoryBudgetCountsLargestImage()
{
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QStringList files = makeSources(tmp.path(), {"src/pair.heic=small-primary-large-second.heic"});
    BatchOptions options;
    plainOptions(&options, out);
    qint64 peak = 0;
    runBatch(files, &options, nullptr, 1, 0, &peak);
    QCOMPARE(listing(out), (QStringList{"pair_1.jpg", "pair_2.jpg"}));
    QCOMPARE(QImage(out + QStringLiteral("/pair_1.jpg")).size(), QSize(64, 48));
    QCOMPARE(QImage(out + QStringLiteral("/pair_2.jpg")).size(), QSize(2048, 1536));
    QVERIFY2(peak >= qint64(2048) * 1536 * 4, qPrintable(QString::number(peak)));
}

void ConvertThreadTest::signalOrder_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<int>("written");
    QTest::addColumn<QList<int>>("failed"); // the appended missing file fails as well
    QTest::newRow("empty list") << int(FormatJpeg) << QStringList() << 0 << QList<int>{};
    QTest::newRow("corrupt and missing files reported too")
        << int(FormatJpeg)
        << QStringList{"a.heic=still-101x61.heic", "b.heic=corrupt", "c.heic=truncated.heic"}
        << 1 << QList<int>{1, 2, 3};
    QTest::newRow("WebP") << int(FormatWebp)
                          << QStringList{"a.heic=still-101x61.heic", "b.heic=still-101x61.heic"}
                          << 0 << QList<int>{2};
}

void ConvertThreadTest::signalOrder()
{
    QFETCH(int, format);
    QFETCH(QStringList, sources);
    QFETCH(int, written);
    QFETCH(QList<int>, failed);

    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    QStringList files = makeSources(tmp.path(), sources);
    if (!files.isEmpty())
        files << tmp.path() + QStringLiteral("/gone.heic"); // never existed

    BatchOptions options;
    plainOptions(&options, out);
    options.format = format;
    QStringList log;
    runBatch(files, &options, &log);

    QStringList expected{QStringLiteral("start %1").arg(files.size())};
    for (int i = 0; i < files.size(); ++i) {
        expected << QStringLiteral("converting %1 ").arg(i) + files.at(i);
        if (failed.contains(i))
            expected << QStringLiteral("failed %1 ").arg(i) + files.at(i);
    }
    expected << QStringLiteral("end ") + files.join(QLatin1Char('|'));
    QCOMPARE(log, expected);
    QCOMPARE(listing(out).size(), written);
}

void ConvertThreadTest::failuresReported_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QList<int>>("failed");
    QTest::addColumn<int>("written");

    const QString still = QStringLiteral("=still-101x61.heic");
    const QString seq = QStringLiteral("=collection-primary-first.heic");
    // 128 CJK characters are 384 bytes in UTF-8, beyond the 255 a file name may hold.
    const QString tooLong(128, QChar(0x4E2D));
    for (int format : {int(FormatJpeg), int(FormatPng), int(FormatGif)}) {
        const QByteArray tag = QByteArray::number(format);
        QTest::newRow(("undecodable between good ones " + tag).constData())
            << format << QString() << QStringList{"a.heic" + still, "b.heic=corrupt", "c.heic" + still}
            << QList<int>{1} << 2;
        QTest::newRow(("name too long " + tag).constData())
            << format << tooLong << QStringList{"a.heic" + still, "s.heic" + seq}
            << QList<int>{0, 1} << 0;
    }
}

// Every source that lost output is reported, between its converting and the end.
void ConvertThreadTest::failuresReported()
{
    QFETCH(int, format);
    QFETCH(QString, prefix);
    QFETCH(QStringList, sources);
    QFETCH(QList<int>, failed);
    QFETCH(int, written);

    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QStringList files = makeSources(tmp.path() + QStringLiteral("/src"), sources);
    BatchOptions options;
    plainOptions(&options, out);
    options.format = format;
    options.renameEnabled = !prefix.isEmpty();
    options.prefix = prefix;

    QStringList log;
    runBatch(files, &options, &log);
    const QStringList reported = failureLines(log);
    QStringList expected;
    for (int i : failed)
        expected << QStringLiteral("failed %1 ").arg(i) + files.at(i);
    QCOMPARE(reported, expected);
    QVERIFY(log.last().startsWith(QLatin1String("end ")));
    QCOMPARE(listing(out).size(), written);
}

void ConvertThreadTest::shortfallsReported_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QList<int>>("broken"); // images whose coded data is spoilt
    QTest::addColumn<int>("cutInto");       // the file ends inside this image's data; -1: whole
    QTest::addColumn<int>("shortfall");     // -1: not reported
    QTest::addColumn<QStringList>("written");

    const int none = -1;
    const int notWritten = IQConvertThread::NotWritten;
    const int frameUnreadable = IQConvertThread::FrameUnreadable;
    QTest::newRow("track sequence to JPEG")
        << int(FormatJpeg) << "sequence-track-msf1.heic" << QList<int>{} << none
        << int(IQConvertThread::OnlyCoverImage) << QStringList{"s.jpg"};
    QTest::newRow("track sequence to GIF")
        << int(FormatGif) << "sequence-track-msf1.heic" << QList<int>{} << none
        << int(IQConvertThread::OnlyCoverImage) << QStringList{"s.gif"};
    QTest::newRow("msf1 still without a track")
        << int(FormatGif) << "brand-msf1.heic" << QList<int>{} << none << none << QStringList{"s.gif"};
    QTest::newRow("GIF, middle frame lost") << int(FormatGif) << "collection-primary-first.heic" << QList<int>{1}
                                            << none << frameUnreadable << QStringList{"s.gif"};
    QTest::newRow("GIF, first frame lost") << int(FormatGif) << "collection-primary-second.heic" << QList<int>{0}
                                           << none << frameUnreadable << QStringList{"s.gif"};
    QTest::newRow("GIF, every frame read")
        << int(FormatGif) << "collection-primary-first.heic" << QList<int>{} << none << none << QStringList{"s.gif"};
    // GIF and WebP decoders read frames only in order.
    QTest::newRow("animated GIF to GIF")
        << int(FormatGif) << "animated-3frames.gif" << QList<int>{} << none << none << QStringList{"s.gif"};
    QTest::newRow("animated WebP to GIF")
        << int(FormatGif) << "animated-3frames.webp" << QList<int>{} << none << none << QStringList{"s.gif"};

    // The images of the collections lie in the file in their own order, so a file cut off inside
    // one image loses that one and every one after it.
    QTest::newRow("GIF, last frame cut off") << int(FormatGif) << "collection-primary-first.heic" << QList<int>{}
                                             << 2 << frameUnreadable << QStringList{"s.gif"};
    QTest::newRow("GIF, cut off in the second frame")
        << int(FormatGif) << "collection-primary-first.heic" << QList<int>{} << 1 << frameUnreadable
        << QStringList{"s.gif"};

    // A file none of whose images can be written is not converted, as a file that cannot be
    // read at all: nothing of it is written. So is a file whose primary image is lost, which is
    // read first.
    const QPair<int, QString> formats[] = {
        {FormatJpeg, "jpg"}, {FormatPng, "png"}, {FormatBmp, "bmp"}, {FormatGif, "gif"}};
    for (const auto &format : formats) {
        const QByteArray tag = format.second.toUpper().toLatin1();
        QTest::newRow((tag + ", every image lost").constData())
            << format.first << "collection-primary-first.heic" << QList<int>{0, 1, 2} << none << notWritten
            << QStringList{};
        QTest::newRow((tag + ", primary image lost").constData())
            << format.first << "collection-primary-second.heic" << QList<int>{1} << none << notWritten
            << QStringList{};
        QTest::newRow((tag + ", one-image file spoilt").constData())
            << format.first << "still-101x61.heic" << QList<int>{0} << none << notWritten << QStringList{};
        QTest::newRow((tag + ", one-image file cut off").constData())
            << format.first << "still-101x61.heic" << QList<int>{} << 0 << notWritten << QStringList{};
        if (format.first == FormatGif)
            continue;

        // As separate files a lost image has no file; the others are written whole, and the
        // file is reported as written short, as an animation with a lost frame is.
        auto frames = [&](std::initializer_list<int> numbers) {
            QStringList names;
            for (int n : numbers)
                names << QStringLiteral("s_%1.").arg(n) + format.second;
            return names;
        };
        QTest::newRow((tag + " frames, middle image lost").constData())
            << format.first << "collection-primary-first.heic" << QList<int>{1} << none << frameUnreadable
            << frames({1, 3});
        QTest::newRow((tag + " frames, first image lost").constData())
            << format.first << "collection-primary-second.heic" << QList<int>{0} << none << frameUnreadable
            << frames({2, 3});
        QTest::newRow((tag + " frames, two images lost").constData())
            << format.first << "collection-primary-first.heic" << QList<int>{1, 2} << none << frameUnreadable
            << frames({1});
        QTest::newRow((tag + " frames, last image cut off").constData())
            << format.first << "collection-primary-first.heic" << QList<int>{} << 2 << frameUnreadable
            << frames({1, 2});
        QTest::newRow((tag + " frames, cut off in the second image").constData())
            << format.first << "collection-primary-first.heic" << QList<int>{} << 1 << frameUnreadable
            << frames({1});
        QTest::newRow((tag + " frames, every image read").constData())
            << format.first << "collection-primary-first.heic" << QList<int>{} << none << none
            << frames({1, 2, 3});
    }
}

// A file written short of what it holds is reported, with what is missing, between its
// converting and the end; what could be written is written.
void ConvertThreadTest::shortfallsReported()
{
    QFETCH(int, format);
    QFETCH(QString, fixture);
    QFETCH(QList<int>, broken);
    QFETCH(int, cutInto);
    QFETCH(int, shortfall);
    QFETCH(QStringList, written);

    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QStringList files =
        makeSources(tmp.path() + QStringLiteral("/src"), {"s.heic=" + fixture, "t.heic=still-101x61.heic"});
    QList<int> lost = broken;
    for (int image : broken)
        QVERIFY(breakImage(files.first(), image));
    if (cutInto >= 0) {
        QVERIFY(cutIntoImage(files.first(), cutInto));
        for (int image = cutInto; image < 3; ++image)
            lost << image;
    }
    BatchOptions options;
    plainOptions(&options, out);
    options.format = format;

    QStringList log;
    runBatch(files, &options, &log);
    const QStringList reported = failureLines(log);
    QStringList expected;
    if (shortfall == IQConvertThread::NotWritten)
        expected << QStringLiteral("failed 0 ") + files.first();
    else if (shortfall > 0)
        expected << QStringLiteral("failed 0 %1 shortfall %2").arg(files.first()).arg(shortfall);
    QCOMPARE(reported, expected);
    if (!reported.isEmpty())
        QVERIFY(log.indexOf(reported.first()) < log.indexOf(QStringLiteral("converting 1 ") + files.at(1)));
    const QString tExtension = QString::fromLatin1(
        format == FormatGif ? "gif" : format == FormatPng ? "png" : format == FormatBmp ? "bmp" : "jpg");
    written << QStringLiteral("t.") + tExtension;
    written.sort();
    QCOMPARE(listing(out), written);
    // What is written is whole: every file reads, and each image of a collection written as
    // separate files shows its own colour under its own number.
    const QRgb collectionColours[] = {qRgb(255, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 255)};
    for (const QString &name : qAsConst(written)) {
        const QImage image = QImageReader(out + QLatin1Char('/') + name).read();
        QVERIFY2(!image.isNull(), qPrintable(name));
        if (!fixture.startsWith(QLatin1String("collection")) || !name.startsWith(QLatin1String("s_")))
            continue;
        const int number = name.mid(2, 1).toInt();
        QVERIFY2(number >= 1 && number <= 3, qPrintable(name));
        const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
        QVERIFY2(near(centre, collectionColours[number - 1]), qPrintable(name + QLatin1Char(' ') + describe(centre)));
    }
    if (format == FormatGif && !lost.isEmpty() && written.contains(QStringLiteral("s.gif")))
        QCOMPARE(QImageReader(out + QStringLiteral("/s.gif")).imageCount(), 3);
    // Only a lost frame is black.
    if (format == FormatGif) {
        QImageReader gif(out + QStringLiteral("/s.gif"));
        for (int i = 0; i < gif.imageCount(); ++i) {
            const QImage frame = gif.read();
            const QRgb centre = frame.pixel(frame.width() / 2, frame.height() / 2);
            QCOMPARE(near(centre, qRgb(0, 0, 0), 8), lost.contains(i));
        }
    }
}

void ConvertThreadTest::realCollectionCutOff_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("percent"); // of the file's bytes that are left
    QTest::addColumn<int>("format");

    const QPair<int, const char *> formats[] = {{FormatJpeg, "JPEG"}, {FormatPng, "PNG"}, {FormatGif, "GIF"}};
    for (const char *name : {"zPug_3.heic", "example.heic"})
        for (int percent : {50, 70, 90, 99})
            for (const auto &format : formats)
                QTest::addRow("%s cut to %d%% to %s", name, percent, format.second)
                    << QString::fromLatin1(name) << percent << format.first;
}

// A real collection broken off anywhere: whatever its outputs turn out to be, the report says
// the same: all of its images written and nothing reported, some of them written and the file
// reported as written short, or nothing written and the file not converted.
void ConvertThreadTest::realCollectionCutOff()
{
    QFETCH(QString, name);
    QFETCH(int, percent);
    QFETCH(int, format);
    LUMORA_REAL_FIXTURE(real, name);

    const QByteArray whole = readFile(real);
    const int images = QImageReader(real).imageCount();
    QVERIFY(images >= 2);
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QString source = tmp.path() + QStringLiteral("/s.heic");
    writeFile(source, whole.left(int(qint64(whole.size()) * percent / 100)));
    BatchOptions options;
    plainOptions(&options, out);
    options.format = format;

    QStringList log;
    runBatch({source}, &options, &log);
    const QStringList reported = failureLines(log);
    QVERIFY(log.last().startsWith(QLatin1String("end ")));

    // Every file made reads whole.
    const QStringList made = listing(out);
    for (const QString &file : made) {
        QImageReader reader(out + QLatin1Char('/') + file);
        const int count = reader.imageCount();
        for (int i = 0; i < count; ++i)
            QVERIFY2(!reader.read().isNull(), qPrintable(file));
    }
    // An animation holds every image, a lost one black; whether one was lost is not told by
    // the GIF, so the report only has to agree with its being there.
    if (format == FormatGif) {
        QVERIFY(made.size() <= 1);
        if (made.isEmpty()) {
            QCOMPARE(reported, QStringList{QStringLiteral("failed 0 ") + source});
        } else {
            QCOMPARE(QImageReader(out + QLatin1Char('/') + made.first()).imageCount(), images);
            QVERIFY2(reported.isEmpty()
                         || reported == QStringList{QStringLiteral("failed 0 %1 shortfall %2")
                                                        .arg(source)
                                                        .arg(int(IQConvertThread::FrameUnreadable))},
                     qPrintable(reported.join(QLatin1Char('\n'))));
        }
        return;
    }
    // As separate files, one file per image written.
    const int written = made.size();
    if (written == images)
        QCOMPARE(reported, QStringList());
    else if (written == 0)
        QCOMPARE(reported, QStringList{QStringLiteral("failed 0 ") + source});
    else
        QCOMPARE(reported, QStringList{QStringLiteral("failed 0 %1 shortfall %2")
                                           .arg(source)
                                           .arg(int(IQConvertThread::FrameUnreadable))});
}

void ConvertThreadTest::contentChoosesTheReader_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("frames");

    QTest::newRow("HEIF named .jpg to PNG")
        << int(FormatPng) << "x.jpg=still-101x61.heic" << QStringList{"x.png"} << QSize(101, 61) << 1;
    QTest::newRow("HEIF named .JPG to JPEG")
        << int(FormatJpeg) << "x.JPG=heif-named.dat" << QStringList{"x.jpg"} << QSize(101, 61) << 1;
    QTest::newRow("three-image HEIF named .jpg to GIF") << int(FormatGif) << "c.jpg=collection-primary-first.heic"
                                                         << QStringList{"c.gif"} << QSize(64, 48) << 3;
    QTest::newRow("three-image HEIF named .png to PNG")
        << int(FormatPng) << "c.png=collection-primary-first.heic"
        << QStringList{"c_1.png", "c_2.png", "c_3.png"} << QSize(64, 48) << 1;
    QTest::newRow("PNG named .heic") << int(FormatJpeg) << "p.heic=png-named.heic" << QStringList{"p.jpg"}
                                     << QSize(101, 61) << 1;
    QTest::newRow("GIF as named") << int(FormatPng) << "g.gif=one-frame.gif" << QStringList{"g.png"}
                                  << QSize(40, 30) << 1;
    // A photo kept as JPEG under a HEIF name is turned upright as its tile and the viewer show it.
    QTest::newRow("turned JPEG named .heic to PNG")
        << int(FormatPng) << "o.heic=exif-orientation6-40x20.jpg" << QStringList{"o.png"}
        << QSize(20, 40) << 1;
    QTest::newRow("turned JPEG named .heic to JPEG")
        << int(FormatJpeg) << "o.heic=exif-orientation6-40x20.jpg" << QStringList{"o.jpg"}
        << QSize(20, 40) << 1;
    QTest::newRow("turned JPEG named .heic to GIF")
        << int(FormatGif) << "o.heic=exif-orientation6-40x20.jpg" << QStringList{"o.gif"}
        << QSize(20, 40) << 1;
}

// The batch reads a file by its content, as the screen judged it, not by its suffix.
void ConvertThreadTest::contentChoosesTheReader()
{
    QFETCH(int, format);
    QFETCH(QString, source);
    QFETCH(QStringList, written);
    QFETCH(QSize, size);
    QFETCH(int, frames);

    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QStringList files = makeSources(tmp.path() + QStringLiteral("/src"), {source});
    BatchOptions options;
    plainOptions(&options, out);
    options.format = format;
    QStringList log;
    runBatch(files, &options, &log);
    for (const QString &line : log)
        QVERIFY2(!line.startsWith(QLatin1String("failed ")), qPrintable(line));
    QCOMPARE(listing(out), written);
    QImageReader reader(out + QLatin1Char('/') + written.first());
    QCOMPARE(reader.imageCount() > 0 ? reader.imageCount() : 1, frames);
    const QImage output = reader.read();
    QCOMPARE(output.size(), size);
    // A lossless still holds the pixels a viewer shows of its source, the right way round.
    if (format == FormatPng && written.size() == 1) {
        QImageReader upright(files.first());
        upright.setAutoTransform(true);
        QCOMPARE(output.convertToFormat(QImage::Format_ARGB32),
                 upright.read().convertToFormat(QImage::Format_ARGB32));
    }
}

void ConvertThreadTest::stopBeforeStart()
{
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QStringList files = makeSources(tmp.path(), {"a.heic=still-101x61.heic"});
    BatchOptions options;
    plainOptions(&options, out);

    IQConvertThread thread(files, &options, new IQConvertEngine(&options));
    QSignalSpy starts(&thread, &IQConvertThread::convertStart);
    QSignalSpy each(&thread, &IQConvertThread::converting);
    QSignalSpy ends(&thread, &IQConvertThread::convertEnd);
    thread.stop();
    thread.start();
    QVERIFY(thread.wait(LumoraTest::Patience));
    QCOMPARE(starts.count(), 1);
    QCOMPARE(each.count(), 0);
    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends.first().first().toStringList(), files);
    QVERIFY(listing(out).isEmpty());
}

void ConvertThreadTest::framesInFileOrder_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("primary first") << "collection-primary-first.heic";
    QTest::newRow("primary second") << "collection-primary-second.heic";
}

void ConvertThreadTest::framesInFileOrder()
{
    QFETCH(QString, fixture);
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QStringList files = makeSources(tmp.path(), {"s.heic=" + fixture});

    BatchOptions options;
    plainOptions(&options, out);
    options.format = FormatPng;
    runBatch(files, &options);

    QCOMPARE(listing(out), (QStringList{"s_1.png", "s_2.png", "s_3.png"}));
    const QSize sizes[] = {{64, 48}, {80, 40}, {96, 32}};
    const QRgb colours[] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 3; ++i) {
        const QImage image(out + QStringLiteral("/s_%1.png").arg(i + 1));
        QCOMPARE(image.size(), sizes[i]);
        const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
        QVERIFY2(near(centre, colours[i]), qPrintable(describe(centre)));
    }
}

void ConvertThreadTest::animatedGifInFileOrder()
{
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QStringList files =
        makeSources(tmp.path(), {"s.heic=collection-primary-second.heic"});

    BatchOptions options;
    plainOptions(&options, out);
    options.format = FormatGif;
    options.duration = 250;
    runBatch(files, &options);

    QCOMPARE(listing(out), QStringList{"s.gif"});
    const QString path = out + QStringLiteral("/s.gif");
    QVERIFY(readFile(path).contains("NETSCAPE2.0"));

    // Every frame is fitted to the first one's 64x48 canvas, in the file's order.
    QImageReader reader(path);
    QCOMPARE(reader.imageCount(), 3);
    const QRgb colours[] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 3; ++i) {
        const QImage frame = reader.read();
        QCOMPARE(frame.size(), QSize(64, 48));
        QCOMPARE(reader.nextImageDelay(), 250);
        const QRgb centre = frame.pixel(32, 24);
        QVERIFY2(near(centre, colours[i]), qPrintable(describe(centre)));
        if (i > 0) // narrower frames are letterboxed
            QVERIFY(near(frame.pixel(32, 1), qRgb(0, 0, 0), 8));
    }
}

void ConvertThreadTest::manyImagesFewDescriptors_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<int>("threads");
    for (bool unnamed : {true, false})
        for (int threads : {1, 4})
            QTest::addRow("%s files, %d thread(s)", unnamed ? "unnamed" : "named", threads)
                << unnamed << threads;
}

// Sources of more images than the process may hold files open, each image written as a file of
// its own: every image gets its file, in order, and the batch holds no more files open
// afterwards than before. A batch stopped while the second source is prepared leaves nothing of
// it, and no temporary file either.
void ConvertThreadTest::manyImagesFewDescriptors()
{
    QFETCH(bool, unnamed);
    QFETCH(int, threads);
    const int frames = 80;
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    QStringList files;
    for (const char *name : {"a.gif", "b.gif"}) {
        files << tmp.path() + QLatin1Char('/') + QLatin1String(name);
        QVERIFY(manyFrameGif(files.last(), frames));
    }
    BatchOptions options;
    plainOptions(&options, out);
    options.format = FormatPng;
    OutputFile::setUnnamedFilesAllowed(unnamed);
    const auto road = qScopeGuard([] { OutputFile::setUnnamedFilesAllowed(true); });

    auto expected = [&](const QStringList &bases) {
        QStringList names;
        for (const QString &base : bases)
            for (int i = 1; i <= frames; ++i)
                names << base + QStringLiteral("_%1.png").arg(i);
        names.sort();
        return names;
    };
    const int before = TestTools::settledDescriptors();
    QStringList log;
    {
        TestTools::OpenFileLimit limit(32);
        QVERIFY(limit.active());
        runBatch(files, &options, &log, threads);
    }
    QCOMPARE(failureLines(log), QStringList());
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             expected({QStringLiteral("a"), QStringLiteral("b")}));
    for (int i : {0, 1, frames / 2, frames - 1}) {
        const QRgb pixel = QImage(out + QStringLiteral("/b_%1.png").arg(i + 1)).pixel(8, 8);
        QVERIFY2(near(pixel, frameColour(i), 8), qPrintable(describe(pixel)));
    }
    QVERIFY2(TestTools::descriptorsLeftOpen(before).isEmpty(), TestTools::descriptorsLeftOpen(before).constData());

    // Stopped when the second source comes to be named.
    QVERIFY(QDir(out).removeRecursively());
    QVERIFY(QDir().mkpath(out));
    auto *thread = new IQConvertThread(files, &options, new IQConvertEngine(&options));
    thread->setWorkerThreads(threads);
    QObject::connect(
        thread, &IQConvertThread::converting, thread,
        [thread](int index, const QString &) {
            if (index == 1)
                thread->stop();
        },
        Qt::DirectConnection);
    {
        TestTools::OpenFileLimit limit(32);
        QVERIFY(limit.active());
        thread->start();
        QVERIFY(thread->wait(120000));
    }
    delete thread;
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             expected({QStringLiteral("a")}));
    QVERIFY2(TestTools::descriptorsLeftOpen(before).isEmpty(), TestTools::descriptorsLeftOpen(before).constData());
}

void ConvertThreadTest::stillGifLoops()
{
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QStringList files = makeSources(tmp.path(), {"a.heic=still-101x61.heic"});

    BatchOptions options;
    plainOptions(&options, out);
    options.format = FormatGif;
    runBatch(files, &options);

    const QString path = out + QStringLiteral("/a.gif");
    QVERIFY(readFile(path).contains("NETSCAPE2.0"));
    QImageReader reader(path);
    QCOMPARE(reader.imageCount(), 1);
    const QImage frame = reader.read();
    QCOMPARE(frame.size(), QSize(101, 61));
    QVERIFY(near(frame.pixel(10, 10), kRed));
    QVERIFY(near(frame.pixel(90, 50), qRgb(255, 255, 0)));
}

void ConvertThreadTest::editsAndWriterSettingsApplied_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QList<QSize>>("sizes");

    // Turned right, then fitted to a width of 30.
    QTest::newRow("JPEG still") << int(FormatJpeg) << "still-101x61.heic"
                                << QStringList{"s.jpg"} << QList<QSize>{{30, 50}};
    QTest::newRow("PNG frames") << int(FormatPng) << "collection-primary-second.heic"
                                << QStringList{"s_1.png", "s_2.png", "s_3.png"}
                                << QList<QSize>{{30, 40}, {30, 60}, {30, 90}};
    QTest::newRow("BMP still") << int(FormatBmp) << "still-101x61.heic" << QStringList{"s.bmp"}
                               << QList<QSize>{{30, 50}};
    QTest::newRow("GIF") << int(FormatGif) << "collection-primary-second.heic"
                         << QStringList{"s.gif"} << QList<QSize>{{30, 40}};
}

// The worker runs every image through the record's edit chain and hands the record's quality
// and author to the writers.
void ConvertThreadTest::editsAndWriterSettingsApplied()
{
    QFETCH(int, format);
    QFETCH(QString, fixture);
    QFETCH(QStringList, written);
    QFETCH(QList<QSize>, sizes);

    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QStringList files = makeSources(tmp.path(), {"s.heic=" + fixture});

    BatchOptions options;
    plainOptions(&options, out);
    options.format = format;
    options.rotateMode = RotateRight;
    options.width = 30;
    options.dpi = 72;
    options.quality = 30;
    options.author = QStringLiteral("Batch Author");
    runBatch(files, &options);

    QCOMPARE(listing(out), written);
    for (int i = 0; i < written.size(); ++i) {
        const QString path = out + QLatin1Char('/') + written.at(i);
        QImageReader reader(path);
        if (format == FormatJpeg || format == FormatPng)
            QCOMPARE(reader.text(QStringLiteral("Author")), options.author);
        const QImage image = reader.read();
        QCOMPARE(image.size(), sizes.at(i));
        if (format != FormatGif)
            QCOMPARE(image.dotsPerMeterX(), 2834);
    }
    if (format == FormatJpeg)
        QCOMPARE(TestTools::firstQuantisationStep(readFile(out + QStringLiteral("/s.jpg"))), 27);
    if (format == FormatGif)
        QCOMPARE(QImageReader(out + QStringLiteral("/s.gif")).imageCount(), 3);
}

void ConvertThreadTest::brokenImage_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("broken");
    QTest::newRow("second of three") << "collection-primary-first.heic" << 1;
    QTest::newRow("first, primary second") << "collection-primary-second.heic" << 0;
}

void ConvertThreadTest::brokenImage()
{
    QFETCH(QString, fixture);
    QFETCH(int, broken);
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QStringList files = makeSources(tmp.path(), {"s.heic=" + fixture});
    QVERIFY(breakImage(files.first(), broken));
    {
        QImageReader check(files.first());
        QVERIFY(check.jumpToImage(broken));
        QVERIFY(check.read().isNull());
    }

    BatchOptions options;
    plainOptions(&options, out);

    // As separate files: the broken image's file is missing, the others keep their numbers.
    options.format = FormatPng;
    runBatch(files, &options);
    QStringList expected{"s_1.png", "s_2.png", "s_3.png"};
    expected.removeAt(broken);
    QCOMPARE(listing(out), expected);

    // As a GIF: the broken image is a black frame in its place.
    options.format = FormatGif;
    runBatch(files, &options);
    QImageReader reader(out + QStringLiteral("/s.gif"));
    QCOMPARE(reader.imageCount(), 3);
    const QSize sizes[] = {{64, 48}, {80, 40}, {96, 32}};
    const QRgb colours[] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 3; ++i) {
        const QImage frame = reader.read();
        QCOMPARE(frame.size(), sizes[broken == 0 ? 1 : 0]);
        const QRgb centre = frame.pixel(frame.width() / 2, frame.height() / 2);
        const QRgb wanted = i == broken ? qRgb(0, 0, 0) : colours[i];
        QVERIFY2(near(centre, wanted, i == broken ? 8 : 40), qPrintable(describe(centre)));
    }
}

void ConvertThreadTest::suffixTable()
{
    BatchOptions options;
    const QPair<int, QString> table[] = {{0, "jpg"}, {1, "png"}, {2, "bmp"}, {3, "gif"},
                                         {4, "webp"}, {5, "jpg"}, {-1, "jpg"}};
    for (const auto &row : table) {
        options.format = row.first;
        QCOMPARE(outputSuffix(&options), row.second);
    }
}

void ConvertThreadTest::helperNames()
{
    QCOMPARE(numberedFileName("%2", "b%1", "c", 7, "png"), QStringLiteral("%2b%1c_7.png"));

    QTemporaryDir tmp;
    QCOMPARE(uniqueFilePath(tmp.path(), "x%1.jpg"), tmp.path() + QStringLiteral("/x%1.jpg"));
    writeFile(tmp.path() + QStringLiteral("/x%1.jpg"), "1");
    writeFile(tmp.path() + QStringLiteral("/x%1_1.jpg"), "2");
    QCOMPARE(uniqueFilePath(tmp.path(), "x%1.jpg"), tmp.path() + QStringLiteral("/x%1_2.jpg"));
}

void ConvertThreadTest::outputPathLogsItsPath()
{
    QTemporaryDir tmp;
    BatchOptions options;
    plainOptions(&options, tmp.path());
    writeFile(tmp.path() + QStringLiteral("/a.png"), "taken");

    const LogCatcher everything(QByteArray(), LogCatcher::Quiet);
    // Quiet unless switched on.
    IQConvertThread::outputPath("a", "png", true, 1, &options);
    QVERIFY(everything.texts().isEmpty());
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.convert.debug=true"));
    const QString still = IQConvertThread::outputPath("a", "png", true, 1, &options);
    const QString frame = IQConvertThread::framePath("a", "png", true, 1, 2, &options);
    QLoggingCategory::setFilterRules(QString());

    QCOMPARE(still, tmp.path() + QStringLiteral("/a_1.png"));
    QCOMPARE(frame, tmp.path() + QStringLiteral("/a_2.png"));
    // Only the still's path is logged, once it is final.
    QCOMPARE(everything.texts(), QStringList{QStringLiteral("File: ") + still});
}

// Another program takes a name at the moment the batch has chosen it for an output (the debug
// line that names the output's path comes between the choice and the rename).
namespace NameThief {
QString wanted;      // the path to take
QString what;        // "file", "folder", or "move folder": the output folder is renamed instead
bool done = false;

void take(const LogCatcher::Line &line)
{
    if (done || line.text != QStringLiteral("File: ") + wanted)
        return;
    done = true;
    if (what == QLatin1String("folder"))
        QDir().mkdir(wanted);
    else if (what == QLatin1String("move folder"))
        QDir().rename(QFileInfo(wanted).path(), QFileInfo(wanted).path() + QStringLiteral("-moved"));
    else
        writeFile(wanted, "another program's bytes");
}

// Runs the batch on one thread, taking (as what says) the output name wanted at the debug line
// that announces it.
void runBatchTaking(const QStringList &files, BatchOptions *options, const QString &name,
                    const QString &intruder, QStringList *log)
{
    wanted = name;
    what = intruder;
    done = false;
    // Debug lines of every category go no further; the others go on.
    LogCatcher debugLines(QByteArray(), LogCatcher::Quiet, {QtDebugMsg});
    debugLines.onLine(take);
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.convert.debug=true"));
    runBatch(files, options, log, 1);
    QLoggingCategory::setFilterRules(QString());
}
} // namespace NameThief

void ConvertThreadTest::nameTakenMeanwhile_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("intruder");
    QTest::newRow("JPEG, a file appears") << int(FormatJpeg) << false << "file";
    QTest::newRow("GIF, a file appears") << int(FormatGif) << false << "file";
    QTest::newRow("PNG, overwriting, a folder appears") << int(FormatPng) << true << "folder";
}

// The output takes the next free name, as it would have had the name been taken before; the
// file is not reported as failed and nothing of it is lost.
void ConvertThreadTest::nameTakenMeanwhile()
{
    QFETCH(int, format);
    QFETCH(bool, overwrite);
    QFETCH(QString, intruder);
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QStringList files =
        makeSources(tmp.path(), {"src/a.heic=still-101x61.heic", "src/b.heic=still-101x61.heic"});
    BatchOptions options;
    plainOptions(&options, out);
    options.format = format;
    options.overwrite = overwrite;
    const QString suffix = outputSuffix(&options);

    QStringList log;
    NameThief::runBatchTaking(files, &options, out + QStringLiteral("/a.") + suffix, intruder, &log);

    QVERIFY(NameThief::done);
    QCOMPARE(failureLines(log), QStringList());
    const QString a = out + QStringLiteral("/a.") + suffix;
    if (intruder == QLatin1String("folder"))
        QVERIFY(QFileInfo(a).isDir());
    else
        QCOMPARE(readFile(a), QByteArray("another program's bytes"));
    QCOMPARE(QImage(out + QStringLiteral("/a_1.") + suffix).size(), QSize(101, 61));
    QCOMPARE(QImage(out + QStringLiteral("/b.") + suffix).size(), QSize(101, 61));
    QStringList expected{"a_1." + suffix, "b." + suffix};
    if (intruder != QLatin1String("folder"))
        expected.prepend("a." + suffix);
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

void ConvertThreadTest::folderMovedBeforeNaming_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("unnamed");
    QTest::newRow("JPEG, unnamed files") << int(FormatJpeg) << true;
    QTest::newRow("JPEG, named files") << int(FormatJpeg) << false;
    QTest::newRow("GIF, unnamed files") << int(FormatGif) << true;
    QTest::newRow("GIF, named files") << int(FormatGif) << false;
}

// The output folder is renamed while an output waits for its name: the output cannot be named
// and is reported, and nothing of it stays in the folder, under its new name either.
void ConvertThreadTest::folderMovedBeforeNaming()
{
    QFETCH(int, format);
    QFETCH(bool, unnamed);
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QStringList files =
        makeSources(tmp.path(), {"src/a.heic=still-101x61.heic", "src/b.heic=still-101x61.heic"});
    BatchOptions options;
    plainOptions(&options, out);
    options.format = format;

    OutputFile::setUnnamedFilesAllowed(unnamed);
    QStringList log;
    NameThief::runBatchTaking(files, &options, out + QStringLiteral("/a.") + outputSuffix(&options),
                              QStringLiteral("move folder"), &log);
    OutputFile::setUnnamedFilesAllowed(true);

    QVERIFY(NameThief::done);
    QCOMPARE(failureLines(log), (QStringList{"failed 0 " + files.at(0), "failed 1 " + files.at(1)}));
    QVERIFY(!QFileInfo::exists(out));
    QCOMPARE(QDir(out + QStringLiteral("-moved"))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

// Two batches of the same files into one folder at the same time, overwriting off: each output
// gets a name of its own and none is lost, whichever batch reaches a name first.
void ConvertThreadTest::twoBatchesSameNames()
{
    for (int round = 0; round < 5; ++round) {
        QTemporaryDir tmp;
        const QString src = tmp.path() + QStringLiteral("/src");
        QDir().mkpath(src);
        QStringList files;
        for (int i = 0; i < 6; ++i) {
            QImage image(24, 16, QImage::Format_RGB32);
            image.fill(QColor(40 * i, 0, 255 - 40 * i));
            const QString path = src + QStringLiteral("/f%1.png").arg(i);
            QVERIFY(image.save(path));
            files << path;
        }
        BatchOptions options;
        plainOptions(&options, tmp.path() + QStringLiteral("/out"));
        QDir().mkpath(options.outputDir);
        options.format = FormatBmp;
        QStringList failed;
        QMutex mutex;
        std::vector<std::unique_ptr<IQConvertThread>> batches;
        for (int b = 0; b < 2; ++b) {
            batches.push_back(std::make_unique<IQConvertThread>(files, &options,
                                                                new IQConvertEngine(&options)));
            batches.back()->setWorkerThreads(1);
            QObject::connect(
                batches.back().get(), &IQConvertThread::convertFailed, batches.back().get(),
                [&failed, &mutex, b](int index, const QString &, int) {
                    const QMutexLocker locker(&mutex);
                    failed << QStringLiteral("batch %1 file %2").arg(b).arg(index);
                },
                Qt::DirectConnection);
        }
        for (auto &batch : batches)
            batch->start();
        for (auto &batch : batches)
            QVERIFY(batch->wait(120000));
        QCOMPARE(failed, QStringList());
        const QStringList names = QDir(options.outputDir).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(names.size(), 2 * files.size());
        for (const QString &name : names)
            QCOMPARE(QImage(options.outputDir + QLatin1Char('/') + name).size(), QSize(24, 16));
    }
}

void ConvertThreadTest::decoderHelperFault_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::newRow("helper crashes") << QByteArray("crash@0");
    QTest::newRow("helper hangs") << QByteArray("hang@0");
    QTest::newRow("helper answers nonsense") << QByteArray("garbage@0");
    QTest::newRow("helper breaks its filter") << QByteArray("open@0");
    QTest::newRow("helper fails on the file itself") << QByteArray("crash@open");
}

// A file whose decoding takes its helper down is named among the failures; the files before and
// after it, on the same and on other workers, convert.
void ConvertThreadTest::decoderHelperFault()
{
    QFETCH(QByteArray, fault);
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    QStringList files = makeSources(tmp.path(), {"a.heic=still-101x61.heic", "b.heic=collection-primary-first.heic"});
    const QString bad = tmp.path() + QStringLiteral("/c.heic");
    QVERIFY(LumoraTest::writeWithFault(LumoraTest::dataPath("still-101x61.heic"), bad, fault));
    files << bad << makeSources(tmp.path(), {"d.heic=still-101x61.heic", "e.heic=alpha-64x64.heic"});

    HeifDecoderPool::setRequestTimeout(1500);
    const auto restore = qScopeGuard([] { HeifDecoderPool::setRequestTimeout(0); });
    const LogCatcher silenced(QByteArray(), LogCatcher::Quiet);
    BatchOptions options;
    plainOptions(&options, out);
    QStringList log;
    for (int threads : {1, 0}) {
        log.clear();
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        runBatch(files, &options, &log, threads);
        QStringList failed;
        for (const QString &line : qAsConst(log))
            if (line.startsWith(QLatin1String("failed")))
                failed << line;
        QCOMPARE(failed, QStringList{QStringLiteral("failed 2 ") + bad});
        const QStringList written = listing(out);
        for (const char *name : {"a", "d", "e"})
            QVERIFY2(written.contains(QString::fromLatin1(name) + QStringLiteral(".jpg")), qPrintable(written.join(' ')));
        QVERIFY(!written.contains(QStringLiteral("c.jpg")));
    }
}

// A grid whose tiles make libheif overflow a heap buffer takes down its decoder helper, not the
// batch: that file is named among the failures and the others convert.
void ConvertThreadTest::overflowingGrid()
{
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QStringList files =
        makeSources(tmp.path(), {"a.heic=still-101x61.heic", "b.heic=unsafe/grid-mirrored-tiles-one-row-short.heic",
                                 "c.heic=grid-mirrored-960x640.heic", "d.heic=alpha-64x64.heic"});
    BatchOptions options;
    plainOptions(&options, out);
    QStringList log;
    {
        const LogCatcher silenced(QByteArray(), LogCatcher::Quiet);
        runBatch(files, &options, &log);
    }
    QStringList failed;
    for (const QString &line : qAsConst(log))
        if (line.startsWith(QLatin1String("failed")))
            failed << line;
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer's allocator checks nothing: libheif's write past a tile's buffer lands in
    // the slack of its size class and goes unnoticed, so the helper answers. The other files
    // still convert whatever it answered.
    QCOMPARE(QImageReader(out + QStringLiteral("/c.jpg")).size(), QSize(960, 640));
    QSKIP("ThreadSanitizer's allocator does not notice libheif's write past a heap buffer");
#endif
    QCOMPARE(failed, QStringList{QStringLiteral("failed 1 ") + files.at(1)});
    QCOMPARE(listing(out), (QStringList{"a.jpg", "c.jpg", "d.jpg"}));
    QCOMPARE(QImageReader(out + QStringLiteral("/c.jpg")).size(), QSize(960, 640));
}

// PNG sources are read by the program's own PNG reader: one that declares a 2 GiB text chunk
// fails without a large allocation, and an ordinary one converts to the same picture, colour
// space and texts as Qt's reader gives.
void ConvertThreadTest::pngSourcesReadWithinBounds()
{
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QString hostile = tmp.path() + QStringLiteral("/hostile.png");
    writeFile(hostile, PngTestFiles::hugeText());
    PngTestFiles::Picture picture;
    picture.width = 33;
    picture.height = 21;
    picture.colorType = 3; // palette
    picture.bitDepth = 8;
    picture.paletteSize = 90;
    picture.transparent = 30;
    picture.iccProfile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    picture.texts = {{PngTestFiles::Text::Plain, QStringLiteral("Title"), QStringLiteral("Harbour"), false}};
    const QString normal = tmp.path() + QStringLiteral("/normal.png");
    writeFile(normal, PngTestFiles::make(picture));

    BatchOptions options;
    plainOptions(&options, out);
    options.format = FormatPng;
    QStringList log;
    QPngHandler::resetPeakHeld();
    runBatch({hostile}, &options, &log);
    QVERIFY2(log.contains(QStringLiteral("failed 0 ") + hostile), qPrintable(log.join("\n")));
    QVERIFY(listing(out).isEmpty());
    QVERIFY2(QPngHandler::peakHeld() > 0, "not read by the program's PNG reader");
    QVERIFY(QPngHandler::peakHeld() <= PngTestFiles::HugeTextMostHeld);

    log.clear();
    runBatch({normal}, &options, &log);
    QVERIFY2(failureLines(log).isEmpty(), qPrintable(log.join("\n")));
    QCOMPARE(listing(out), QStringList{QStringLiteral("normal.png")});
    QImageReader qtReader(normal, "png");
    const QImage expected = qtReader.read();
    const QImage written(out + QStringLiteral("/normal.png"));
    QVERIFY(!expected.isNull());
    QCOMPARE(written.size(), expected.size());
    QVERIFY(written.convertToFormat(QImage::Format_ARGB32)
            == expected.convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(written.colorSpace(), expected.colorSpace());
    QCOMPARE(written.text(QStringLiteral("Title")), QStringLiteral("Harbour"));
}

void ConvertThreadTest::namesReachTheDiskOncePerFolder_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("error"); // what the output folder's fsync() meets
    QTest::addColumn<QStringList>("sources");

    const QStringList mixed{"a.heic=still-101x61.heic", "b.heic=corrupt",
                            "s.heic=collection-primary-first.heic", "c.heic=still-101x61.heic"};
    for (int threads : {1, 0}) {
        const char *on = threads == 1 ? "one thread" : "every core";
        QTest::addRow("%s", on) << threads << 0 << mixed;
        QTest::addRow("%s, folder cannot be synced", on) << threads << EINVAL << mixed;
        QTest::addRow("%s, I/O error", on) << threads << EIO << mixed;
        QTest::addRow("%s, nothing written", on) << threads << 0 << QStringList{"b.heic=corrupt"};
    }
}

// The outputs' folder is synced once the batch's last output has its name, before the batch
// ends: once for the batch, not once per file. A file system that cannot sync a folder fails
// nothing; an I/O error there reports every file written into it, each once.
void ConvertThreadTest::namesReachTheDiskOncePerFolder()
{
    QFETCH(int, threads);
    QFETCH(int, error);
    QFETCH(QStringList, sources);

    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QStringList files = makeSources(tmp.path() + QStringLiteral("/src"), sources);
    BatchOptions options;
    plainOptions(&options, out);

    FolderSyncCount syncs(error);
    QStringList log;
    auto *thread = new IQConvertThread(files, &options, new IQConvertEngine(&options));
    const auto cleanup = qScopeGuard([thread] { delete thread; });
    thread->setWorkerThreads(threads);
    QList<int> syncsSeen; // at each converting signal, then at the end
    QObject::connect(
        thread, &IQConvertThread::converting, thread,
        [&](int index) {
            syncsSeen << syncs.count();
            log << QStringLiteral("converting %1").arg(index);
        },
        Qt::DirectConnection);
    QObject::connect(
        thread, &IQConvertThread::convertFailed, thread,
        [&](int index) { log << QStringLiteral("failed %1").arg(index); }, Qt::DirectConnection);
    QObject::connect(
        thread, &IQConvertThread::convertEnd, thread, [&] { syncsSeen << syncs.count(); },
        Qt::DirectConnection);
    thread->start();
    QVERIFY(thread->wait(120000));

    const bool written = sources.size() > 1;
    QList<int> expectedSyncs;
    for (int i = 0; i < files.size(); ++i)
        expectedSyncs << 0;
    expectedSyncs << (written ? 1 : 0);
    QCOMPARE(syncsSeen, expectedSyncs);
    QCOMPARE(syncs.folders(), written ? QStringList{QDir(out).canonicalPath()} : QStringList());
    QCOMPARE(listing(out).size(), written ? 5 : 0);

    QStringList expected;
    for (int i = 0; i < files.size(); ++i) {
        expected << QStringLiteral("converting %1").arg(i);
        if (sources.at(i).endsWith(QLatin1String("=corrupt")))
            expected << QStringLiteral("failed %1").arg(i);
    }
    if (written && error == EIO)
        expected << QStringLiteral("failed 0") << QStringLiteral("failed 2") << QStringLiteral("failed 3");
    QCOMPARE(log, expected);
}

LUMORA_TEST(ConvertThreadTest)
// The free-name helper numbers by the name's complete base name, and anything at a path, a
// dangling link included, takes it.
void ConvertThreadTest::uniqueFilePathNumbers()
{
    QTemporaryDir tmp;
    const QString folder = tmp.path();
    QCOMPARE(uniqueFilePath(folder, QStringLiteral("a.b.jpg")), folder + "/a.b.jpg");
    QFile(folder + "/a.b.jpg").open(QIODevice::WriteOnly);
    QCOMPARE(uniqueFilePath(folder, QStringLiteral("a.b.jpg")), folder + "/a.b_1.jpg");
    QVERIFY(QFile::link(folder + "/nowhere", folder + "/a.b_1.jpg"));
    QCOMPARE(uniqueFilePath(folder, QStringLiteral("a.b.jpg")), folder + "/a.b_2.jpg");
    QVERIFY(QDir(folder).mkdir(QStringLiteral("a.b_2.jpg")));
    QCOMPARE(uniqueFilePath(folder, QStringLiteral("a.b.jpg")), folder + "/a.b_3.jpg");
}

#include "tst_convertthread.moc"

