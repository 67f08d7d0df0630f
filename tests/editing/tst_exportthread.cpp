/*
 * Exercises IQExportThread end to end by running one export per check on its own thread and
 * inspecting what it reported and what it left on disk. runExport starts the thread, records its
 * saving and saveFinished signals through spies, waits for it to end, and condenses them into an
 * Outcome. Each test sets ExportOptions and, where edits matter, the global batchOptions(). It
 * then compares file names, decoded sizes, pixels or raw bytes in a fresh temporary export folder.
 * init and cleanup save and restore the global options and folder around every test, so tests can
 * change them freely. Helpers from the support headers cap file sizes and open files and count
 * folder syncs to drive the failure paths.
 */
#include "support/foldersynccount.h"
#include "support/pngtestfiles.h"
#include "support/testregistry.h"
#include "convert/gifreader.h"
#include "convert/testtools.h"

#include "convert/batchoptions.h"
#include "convert/iqconvertengine.h"
#include "convert/iqgifsavinghelper.h"
#include "editing/exportoptions.h"
#include "editing/iqexportthread.h"
#include "imageio/iqimagefile.h"
#include "imageio/qpnghandler.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>
#include <climits>
#include <memory>

#include <unistd.h>

// Registers ExportOptions with Qt's meta-type system so a value of it can be held in a QVariant.
Q_DECLARE_METATYPE(ExportOptions)

namespace {

// Everything one export reported, reduced to what the tests compare.
struct Outcome
{
    // First argument of each saving emission, in the order they arrived; the tests expect 1-based
    // image numbers such as {1, 2, 3}.
    QList<int> saving;
    // Count of saveFinished emissions; every test that checks it expects exactly one, including
    // for failed exports.
    int reports = 0;
    // Taken from the last saveFinished only; they stay empty and false when none arrived, so a
    // missing report reads as a failure.
    QString path;
    bool success = false;
};

// Runs one export on its own thread, as the page does, and collects what it reported.
Outcome runExport(IQImageFile *file, const QImage &image, const ExportOptions &options)
{
    // Registers the pointer type by name so that signal arguments of that type can be recorded in
    // a QVariant by the spies.
    qRegisterMetaType<IQImageFile *>("IQImageFile*");
    // Allocated here and deleted only after wait() has returned, so a QThread is never destroyed
    // while still running.
    auto *thread = new IQExportThread(file, image, options);
    // The spies are connected before start() so that no emission from the new thread can be
    // missed.
    QSignalSpy saving(thread, &IQExportThread::saving);
    QSignalSpy finished(thread, &IQExportThread::saveFinished);
    QSignalSpy ended(thread, &QThread::finished);
    thread->start();
    // QSignalSpy::wait only counts emissions made during the wait, so a thread that ended before
    // the wait began times out with the spy already filled; the isEmpty check keeps that case from
    // being reported.
    if (!ended.wait(LumoraTest::Patience) && ended.isEmpty())
        qWarning("export did not finish");
    // Runs events still posted to this thread before the spies are read.
    QCoreApplication::processEvents();
    // Blocks until run() has returned, even when the finished signal was seen, so the delete below
    // happens on a stopped thread.
    thread->wait();
    Outcome outcome;
    for (const auto &args : saving)
        outcome.saving << args.at(0).toInt();
    outcome.reports = finished.size();
    // Index 1 of saveFinished carries the written path and index 2 the success flag; only the last
    // report is kept.
    if (!finished.isEmpty()) {
        outcome.path = finished.last().at(1).toString();
        outcome.success = finished.last().at(2).toBool();
    }
    delete thread;
    return outcome;
}

// A one-colour ARGB32 image, handed to exports as the current frame so that its size can be
// recognised in the output.
QImage solid(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Decodes the file with Qt's own reader; an unreadable or missing file yields a null image whose
// size matches none of the expected sizes.
QSize fileSize(const QString &path)
{
    QImageReader reader(path);
    return reader.read().size();
}

// Files and folders sorted by name without "." and ".."; hidden entries are not listed, so tests
// that must see leftover hidden files call entryList themselves.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Edits from batchOptions() are off by default; tests that want them applied set applySettings
// afterwards.
ExportOptions baseOptions(int option, int format, const QString &name)
{
    ExportOptions options;
    options.option = option;
    options.format = format;
    options.name = name;
    options.applySettings = false;
    return options;
}

} // namespace

// Each slot runs between init and cleanup, so every test starts with the saved batch options and
// an empty export folder of its own.
class TestExportThread : public QObject
{
    Q_OBJECT

private:
    // Copy of the global batch options; tests change batchOptions() directly and those changes
    // would otherwise outlive the test.
    BatchOptions saved;
    // Deleted with its contents in cleanup, which empties the export folder for the next test.
    std::unique_ptr<QTemporaryDir> folder;

private slots:
    void init()
    {
        // Taken before any test can change the options, so cleanup can write back the state from
        // before the test.
        saved = *batchOptions();
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        // The export thread writes into exportFolder, so every output of the test lands in this
        // temporary folder.
        exportFolder = folder->path();
    }
    void cleanup()
    {
        *batchOptions() = saved;
        // The global path is cleared before the folder it names is removed.
        exportFolder.clear();
        folder.reset();
    }

    void currentFrame_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("fileName");
        // The expected file name is the given name plus the format's suffix, e.g. "jpg" for JPEG.
        QTest::newRow("JPEG") << int(FormatJpeg) << "IMG_1.jpg";
        QTest::newRow("PNG") << int(FormatPng) << "IMG_1.png";
        QTest::newRow("BMP") << int(FormatBmp) << "IMG_1.bmp";
        QTest::newRow("GIF") << int(FormatGif) << "IMG_1.gif";
    }
    // Option 0 writes the image handed in; the 64 x 40 size check shows the frame comes from that
    // image and not from the source file.
    void currentFrame()
    {
        QFETCH(int, format);
        QFETCH(QString, fileName);
        IQImageFile file(LumoraTest::dataPath("still-101x61.heic"));
        const Outcome outcome = runExport(&file, solid(QSize(64, 40), QColor(200, 40, 40)),
                                          baseOptions(0, format, "IMG_1"));
        const QString expected = folder->path() + "/" + fileName;
        // A single saving emission numbered 1, and a single report naming the file.
        QCOMPARE(outcome.saving, QList<int>{1});
        QCOMPARE(outcome.reports, 1);
        QCOMPARE(outcome.path, expected);
        QVERIFY(outcome.success);
        QCOMPARE(filesIn(folder->path()), QStringList{fileName});
        QCOMPARE(fileSize(expected), QSize(64, 40));
        // A still GIF: one frame with no delay and a loopOffset of -1, unlike the animation test,
        // which expects an offset of zero or more.
        if (format == FormatGif) {
            const GifReader::File gif = GifReader::parseFile(expected);
            QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
            QCOMPARE(gif.frames.size(), 1);
            QCOMPARE(gif.loopOffset, -1);
            QCOMPARE(gif.frames.first().delay(), 0);
        }
    }

    // The current frame is written as handed in, or edited once.
    void currentFrameEditedOnce()
    {
        // Rotating right turns the handed-in 64 x 40 frame into 40 x 64; a second rotation would
        // bring it back to 64 x 40, so the size proves the edit ran exactly once.
        batchOptions()->rotateEnabled = true;
        batchOptions()->rotateMode = RotateRight;
        IQImageFile file(LumoraTest::dataPath("still-101x61.heic"));
        ExportOptions options = baseOptions(0, FormatPng, "turned");
        options.applySettings = true;
        QVERIFY(runExport(&file, solid(QSize(64, 40), Qt::red), options).success);
        QCOMPARE(fileSize(folder->path() + "/turned.png"), QSize(40, 64));
    }

    void allFrames_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("JPEG") << int(FormatJpeg) << "jpg";
        QTest::newRow("PNG") << int(FormatPng) << "png";
        QTest::newRow("GIF") << int(FormatGif) << "gif";
    }
    void allFrames()
    {
        QFETCH(int, format);
        QFETCH(QString, suffix);
        // The second image is the primary one: the export still goes in the file's order.
        IQImageFile file(LumoraTest::dataPath("collection-primary-second.heic"));
        // A null image is handed in: option 1 reads every image from the file itself.
        const Outcome outcome = runExport(&file, QImage(), baseOptions(1, format, "IMG_1"));
        QCOMPARE(outcome.saving, (QList<int>{1, 2, 3}));
        QCOMPARE(outcome.reports, 1);
        QVERIFY(outcome.success);
        // Outputs are named after the image's 1-based position: name, underscore, number, suffix.
        const QStringList names = {"IMG_1_1." + suffix, "IMG_1_2." + suffix, "IMG_1_3." + suffix};
        QCOMPARE(filesIn(folder->path()), names);
        // The report names the last file written.
        QCOMPARE(outcome.path, folder->path() + "/" + names.last());
        // The three images differ in size, so matching sizes prove each file holds the image of
        // its own position.
        const QList<QSize> sizes = {QSize(64, 48), QSize(80, 40), QSize(96, 32)};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(fileSize(folder->path() + "/" + names.at(i)), sizes.at(i));
        if (format == FormatGif) {
            for (const QString &name : names) {
                const GifReader::File gif = GifReader::parseFile(folder->path() + "/" + name);
                QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
                QCOMPARE(gif.frames.size(), 1);
                QCOMPARE(gif.loopOffset, -1);
                QCOMPARE(gif.frames.first().delay(), 0);
            }
        }
    }

    // Every image of a long animation gets its file, however few files the process may hold
    // open, and the export holds none open afterwards.
    void allFramesOfALongAnimation()
    {
        // The source has 80 frames, far more than the 32 descriptors allowed below.
        const int frames = 80;
        const QString source = folder->path() + "/long.gif";
        {
            IQGifSavingHelper gif;
            QVERIFY(gif.open(16, 16, source, 10));
            for (int i = 0; i < frames; ++i)
                QVERIFY(gif.writeFrame(solid(QSize(16, 16), QColor(i * 3, 255 - i * 3, 0)), 10));
            QVERIFY(gif.close());
        }
        IQImageFile file(source);
        // Descriptor count before the export, the baseline for the leak check below.
        const int before = TestTools::settledDescriptors();
        Outcome outcome;
        {
            // With at most 32 open files and 80 outputs, the export must close each output before
            // opening many more; the limit ends with this scope, before the checks.
            TestTools::OpenFileLimit limit(32);
            QVERIFY(limit.active());
            outcome = runExport(&file, QImage(), baseOptions(1, FormatPng, "frame"));
        }
        QVERIFY(outcome.success);
        QCOMPARE(outcome.saving.size(), frames);
        // The export may leave no descriptor open that was not open before it.
        QVERIFY2(TestTools::descriptorsLeftOpen(before).isEmpty(), TestTools::descriptorsLeftOpen(before).constData());
        QStringList names{"long.gif"};
        for (int i = 1; i <= frames; ++i)
            names << QStringLiteral("frame_%1.png").arg(i);
        // Sorting matches QDir::Name order, in which "frame_10.png" comes before "frame_2.png".
        names.sort();
        // Hidden files are listed too, so a leftover temporary file would break the comparison.
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
        const QImage last(folder->path() + QStringLiteral("/frame_%1.png").arg(frames));
        // The last file holds the last frame: i = 79 gives the colour (237, 18, 0).
        QCOMPARE(last.pixelColor(8, 8), QColor((frames - 1) * 3, 255 - (frames - 1) * 3, 0));
    }

    void allFramesApplyOrientationAndEdits_data()
    {
        QTest::addColumn<bool>("apply");
        QTest::addColumn<QSize>("expected");
        // Stored 40x20 with orientation 6: shown 20x40, then turned once more with the edits.
        QTest::newRow("decoded") << false << QSize(20, 40);
        QTest::newRow("rotated") << true << QSize(40, 20);
    }
    // The file's stored orientation is applied in both rows; the rotation from the batch options
    // only when applySettings is true.
    void allFramesApplyOrientationAndEdits()
    {
        QFETCH(bool, apply);
        QFETCH(QSize, expected);
        batchOptions()->rotateEnabled = true;
        batchOptions()->rotateMode = RotateRight;
        IQImageFile file(LumoraTest::dataPath("exif-orientation6-40x20.jpg"));
        ExportOptions options = baseOptions(1, FormatPng, "photo");
        options.applySettings = apply;
        const Outcome outcome = runExport(&file, QImage(), options);
        QVERIFY(outcome.success);
        QCOMPARE(outcome.saving, QList<int>{1});
        QCOMPARE(filesIn(folder->path()), QStringList{"photo_1.png"});
        QCOMPARE(fileSize(folder->path() + "/photo_1.png"), expected);
    }

    // One file that cannot be written makes the whole export a failure, even when the last
    // one succeeds; the other files are written all the same.
    void allFramesReportsAnEarlierFailure()
    {
        // A folder named like the second output keeps that file from being written.
        QVERIFY(QDir(folder->path()).mkdir("IMG_1_2.png"));
        IQImageFile file(LumoraTest::dataPath("collection-primary-first.heic"));
        const Outcome outcome = runExport(&file, QImage(), baseOptions(1, FormatPng, "IMG_1"));
        QCOMPARE(outcome.saving, (QList<int>{1, 2, 3}));
        QVERIFY(!outcome.success);
        // The report still names the last file, even though the export as a whole failed.
        QCOMPARE(outcome.path, folder->path() + "/IMG_1_3.png");
        QVERIFY(QFileInfo(folder->path() + "/IMG_1_1.png").isFile());
        QVERIFY(QFileInfo(folder->path() + "/IMG_1_3.png").isFile());
    }

    // The images of a PNG file are read by the program's own PNG reader: one that declares a
    // 2 GiB text chunk fails without a large allocation; an ordinary one is exported as Qt's
    // reader reads it.
    void allFramesOfPng()
    {
        // Inputs go in a folder of their own so that the export folder holds only outputs.
        QTemporaryDir sources;
        QVERIFY(sources.isValid());
        const QString hostile = sources.filePath("hostile.png");
        QFile hostileFile(hostile);
        QVERIFY(hostileFile.open(QIODevice::WriteOnly));
        hostileFile.write(PngTestFiles::hugeText());
        hostileFile.close();
        IQImageFile bad(hostile);
        // The peak is reset so that the measurement covers only this export.
        QPngHandler::resetPeakHeld();
        Outcome outcome = runExport(&bad, QImage(), baseOptions(1, FormatPng, "bad"));
        QVERIFY(!outcome.success);
        // A peak above zero shows the program's handler read the file; the second check bounds how
        // much it held.
        QVERIFY2(QPngHandler::peakHeld() > 0, "not read by the program's PNG reader");
        QVERIFY(QPngHandler::peakHeld() <= PngTestFiles::HugeTextMostHeld);

        PngTestFiles::Picture picture;
        picture.width = 25;
        picture.height = 17;
        picture.colorType = 4; // grey and alpha
        // An interlaced picture is decoded in passes, so its pixels come out right only if the
        // reader assembles every pass.
        picture.interlaced = true;
        const QString normal = sources.filePath("normal.png");
        QFile normalFile(normal);
        QVERIFY(normalFile.open(QIODevice::WriteOnly));
        normalFile.write(PngTestFiles::make(picture));
        normalFile.close();
        IQImageFile good(normal);
        outcome = runExport(&good, QImage(), baseOptions(1, FormatPng, "good"));
        QVERIFY(outcome.success);
        QCOMPARE(filesIn(folder->path()), QStringList{"good_1.png"});
        QImageReader qtReader(normal, "png");
        // Both images are compared as ARGB32, so differences in stored format do not count, only
        // pixel values.
        const QImage expected = qtReader.read().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!expected.isNull());
        QVERIFY(QImage(folder->path() + "/good_1.png").convertToFormat(QImage::Format_ARGB32) == expected);
    }

    void animation_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QSize>("size");
        // Each row pairs a source with a duration in milliseconds and the size the GIF must have.
        QTest::newRow("HEIF collection") << "collection-primary-second.heic" << 150 << QSize(64, 48);
        QTest::newRow("GIF") << "animated-3frames.gif" << 80 << QSize(40, 30);
        QTest::newRow("WebP") << "animated-3frames.webp" << 1000 << QSize(40, 30);
    }
    void animation()
    {
        QFETCH(QString, source);
        QFETCH(int, duration);
        QFETCH(QSize, size);
        IQImageFile file(LumoraTest::dataPath(source));
        // Option 2 writes every image of the file into one GIF, with the duration applied to each
        // frame.
        ExportOptions options = baseOptions(2, FormatGif, "IMG_1");
        options.duration = duration;
        const Outcome outcome = runExport(&file, QImage(), options);
        const QString path = folder->path() + "/IMG_1.gif";
        QCOMPARE(outcome.saving, (QList<int>{1, 2, 3}));
        QCOMPARE(outcome.reports, 1);
        QCOMPARE(outcome.path, path);
        QVERIFY(outcome.success);
        const GifReader::File gif = GifReader::parseFile(path);
        QVERIFY2(gif.error.isEmpty(), qPrintable(gif.error));
        QCOMPARE(QSize(gif.width, gif.height), size);
        QCOMPARE(gif.frames.size(), 3);
        // The animation carries a loop offset, where the still GIFs above reported -1.
        QVERIFY(gif.loopOffset >= 0);
        for (const GifReader::Frame &frame : gif.frames)
            QCOMPARE(frame.delay(), duration / 10);
        // The frames are the file's, in order: red, then green, then blue at the centre.
        QImageReader reader(path);
        const QList<QRgb> colours = {qRgb(255, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 255)};
        for (int i = 0; i < 3; ++i) {
            const QImage frame = reader.read();
            QVERIFY(!frame.isNull());
            const QColor c = frame.pixelColor(frame.width() / 2, frame.height() / 2);
            const QColor want(colours.at(i));
            // Each channel may be up to 59 off, since the GIF's palette need not keep the exact
            // colours.
            QVERIFY2(qAbs(c.red() - want.red()) < 60 && qAbs(c.green() - want.green()) < 60
                         && qAbs(c.blue() - want.blue()) < 60,
                     qPrintable(QStringLiteral("frame %1: %2").arg(i).arg(c.name())));
        }
    }

    // Frames the GIF cannot hold (edited down to 10 x 10 pixels) write nothing.
    void animationOfTinyFramesFails()
    {
        BatchOptions *options = batchOptions();
        // Resizing every frame to 10 x 10 is what makes the frames unfit for the GIF.
        options->resizeEnabled = true;
        options->resizeMode = ResizeFree;
        options->width = 10;
        options->height = 10;
        IQImageFile file(LumoraTest::dataPath("animated-3frames.gif"));
        ExportOptions exportOptions = baseOptions(2, FormatGif, "tiny");
        exportOptions.applySettings = true;
        const Outcome outcome = runExport(&file, QImage(), exportOptions);
        QCOMPARE(outcome.reports, 1);
        QVERIFY(!outcome.success);
        // The folder stays empty: the failure leaves no partial GIF behind.
        QCOMPARE(filesIn(folder->path()), QStringList());
    }

    // A sequence whose last image cannot be decoded: the animation fails, and an earlier file
    // of the same name keeps its bytes instead of being replaced by a GIF short of a frame.
    void animationMissingAFrameKeepsEarlierFile()
    {
        QFile whole(LumoraTest::dataPath("collection-primary-first.heic"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        const QString source = folder->path() + "/cut.heic";
        {
            QFile cut(source);
            QVERIFY(cut.open(QIODevice::WriteOnly));
            // The last 20 bytes are cut off; the probe below shows this leaves three images listed
            // but the third undecodable.
            cut.write(bytes.left(bytes.size() - 20));
        }
        QImageReader probe(source);
        QCOMPARE(probe.imageCount(), 3);
        QVERIFY(!probe.read().isNull());
        QVERIFY(probe.jumpToImage(2));
        QVERIFY(probe.read().isNull());

        const QString target = folder->path() + "/anim.gif";
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // Marker content; if the failed export replaced the file, these bytes would change.
            old.write("the user's earlier file");
        }
        IQImageFile file(source);
        const Outcome outcome = runExport(&file, QImage(), baseOptions(2, FormatGif, "anim"));
        QCOMPARE(outcome.reports, 1);
        QVERIFY(!outcome.success);
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the user's earlier file"));
        // Only the untouched earlier GIF and the cut source remain; no other file is left behind.
        QCOMPARE(filesIn(folder->path()), (QStringList{"anim.gif", "cut.heic"}));
    }

    void existingFileIsReplaced()
    {
        const QString path = folder->path() + "/IMG_1.png";
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("not a picture");
        }
        IQImageFile file(LumoraTest::dataPath("still-101x61.heic"));
        // The existing file holds bytes that are not an image; a 30 x 20 result shows the export
        // wrote over it.
        const Outcome outcome = runExport(&file, solid(QSize(30, 20), Qt::blue),
                                          baseOptions(0, FormatPng, "IMG_1"));
        QVERIFY(outcome.success);
        QCOMPARE(filesIn(folder->path()), QStringList{"IMG_1.png"});
        QCOMPARE(fileSize(path), QSize(30, 20));
    }

    // A disk too full for any of the outputs: the export is reported as failed, the files
    // that had those names stay as they were, and nothing else is left in the folder.
    void fullDiskKeepsEarlierFiles_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("format");
        QTest::newRow("current frame, JPEG") << 0 << int(FormatJpeg);
        QTest::newRow("current frame, PNG") << 0 << int(FormatPng);
        QTest::newRow("current frame, BMP") << 0 << int(FormatBmp);
        QTest::newRow("current frame, GIF") << 0 << int(FormatGif);
        QTest::newRow("all frames, JPEG") << 1 << int(FormatJpeg);
        QTest::newRow("all frames, GIF") << 1 << int(FormatGif);
        QTest::newRow("animation") << 2 << int(FormatGif);
    }
    void fullDiskKeepsEarlierFiles()
    {
        QFETCH(int, option);
        QFETCH(int, format);
        // A GIF source: nothing of it goes through the HEIF decoder helper, which the file-size
        // limit would hinder.
        IQImageFile file(LumoraTest::dataPath("animated-3frames.gif"));
        const QImage frame = solid(QSize(64, 40), QColor(200, 40, 40));
        const ExportOptions options = baseOptions(option, format, "IMG_1");

        // What the export writes where it has room, and the smallest file of it.
        const Outcome free = runExport(&file, frame, options);
        QVERIFY(free.success);
        const QStringList names = filesIn(folder->path());
        QVERIFY(!names.isEmpty());
        qint64 smallest = LLONG_MAX;
        // Each output is then overwritten with the 23-byte marker, standing for a file the user
        // already had.
        for (const QString &name : names) {
            smallest = qMin(smallest, QFileInfo(folder->path() + "/" + name).size());
            QFile earlier(folder->path() + "/" + name);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("the user's earlier file");
        }
        // With the smallest output above 24 bytes, the limit set below stays above the marker's 23
        // bytes.
        QVERIFY(smallest > 24);

        Outcome full;
        {
            // A file-size limit one byte under the smallest output makes every output too large to
            // write: a smallest output of 500 bytes gives a limit of 499. The limit ends with this
            // scope.
            TestTools::FileSizeLimit limit(rlim_t(smallest - 1));
            QVERIFY(limit.active());
            full = runExport(&file, frame, options);
        }
        QCOMPARE(full.reports, 1);
        QVERIFY(!full.success);
        // Hidden and system entries are listed too, so any temporary file left by the failed
        // export would show up.
        QCOMPARE(QDir(folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                    | QDir::NoDotAndDotDot,
                                                QDir::Name),
                 names);
        for (const QString &name : names) {
            QFile kept(folder->path() + "/" + name);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("the user's earlier file"));
        }
    }

    void vanishedFolderFails_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("format");
        QTest::newRow("current frame") << 0 << int(FormatJpeg);
        QTest::newRow("all frames") << 1 << int(FormatPng);
        QTest::newRow("animation") << 2 << int(FormatGif);
    }
    void vanishedFolderFails()
    {
        QFETCH(int, option);
        QFETCH(int, format);
        // A folder that does not exist; each option must fail on it.
        exportFolder = folder->path() + "/gone";
        IQImageFile file(LumoraTest::dataPath("collection-primary-first.heic"));
        const Outcome outcome = runExport(&file, solid(QSize(30, 20), Qt::blue),
                                          baseOptions(option, format, "IMG_1"));
        QCOMPARE(outcome.reports, 1);
        QVERIFY(!outcome.success);
        // The failed export does not create the missing folder.
        QVERIFY(!QFileInfo::exists(exportFolder));
    }

    // Nothing is written for what cannot name a file: a format outside the table, an empty
    // name, an unknown option.
    void unusableOptionsWriteNothing_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("format -1") << 0 << -1 << "IMG_1";
        // Rows cover a negative format, formats past the supported ones, an empty name, an
        // animation in a format other than GIF and an option past 2.
        QTest::newRow("format 5") << 0 << 5 << "IMG_1";
        QTest::newRow("format 7, all frames") << 1 << 7 << "IMG_1";
        QTest::newRow("empty name") << 0 << int(FormatJpeg) << "";
        QTest::newRow("empty name, all frames") << 1 << int(FormatJpeg) << "";
        QTest::newRow("animation as JPEG") << 2 << int(FormatJpeg) << "IMG_1";
        QTest::newRow("option 3") << 3 << int(FormatJpeg) << "IMG_1";
    }
    void unusableOptionsWriteNothing()
    {
        QFETCH(int, option);
        QFETCH(int, format);
        QFETCH(QString, name);
        IQImageFile file(LumoraTest::dataPath("collection-primary-first.heic"));
        const Outcome outcome =
            runExport(&file, solid(QSize(30, 20), Qt::blue), baseOptions(option, format, name));
        QCOMPARE(outcome.reports, 1);
        QVERIFY(!outcome.success);
        // Every row leaves the folder empty.
        QCOMPARE(filesIn(folder->path()), QStringList());
    }

    // "%" signs in the folder or the name are taken literally.
    void percentSignsStayLiteral()
    {
        // QString::arg would replace markers such as %1, so folder and names built with them show
        // whether any substitution happens on the way to disk.
        const QString odd = folder->path() + "/100%1 %2";
        QVERIFY(QDir().mkpath(odd));
        exportFolder = odd;
        IQImageFile file(LumoraTest::dataPath("collection-primary-first.heic"));
        Outcome outcome = runExport(&file, QImage(), baseOptions(1, FormatPng, "a%3b%4"));
        QVERIFY(outcome.success);
        QCOMPARE(filesIn(odd), (QStringList{"a%3b%4_1.png", "a%3b%4_2.png", "a%3b%4_3.png"}));
        // A second export into the same folder with a name that is only a marker, written as a
        // BMP.
        outcome = runExport(&file, solid(QSize(20, 20), Qt::red), baseOptions(0, FormatBmp, "%1"));
        QVERIFY(outcome.success);
        QCOMPARE(outcome.path, odd + "/%1.bmp");
        QVERIFY(QFileInfo(odd + "/%1.bmp").isFile());
    }

    // A name of 252 bytes leaves no room for an image number: the name gives way, the number
    // and the suffix stay.
    void longNameKeepsItsNumbers()
    {
        // With the suffix and an image number added, 252 bytes would exceed the 255-byte file name
        // limit common on Linux file systems.
        const QString name(252, QLatin1Char('n'));
        IQImageFile file(LumoraTest::dataPath("collection-primary-first.heic"));
        Outcome outcome = runExport(&file, QImage(), baseOptions(1, FormatPng, name));
        QVERIFY(outcome.success);
        // The name is cut to 249 bytes so that "_1.png" fits: 249 + 6 = 255.
        QCOMPARE(filesIn(folder->path()), (QStringList{name.left(249) + "_1.png",
                                                       name.left(249) + "_2.png",
                                                       name.left(249) + "_3.png"}));
        // The second file holds the second image, 80 x 40, so the cut name still keeps the numbers
        // apart.
        QCOMPARE(fileSize(folder->path() + "/" + name.left(249) + "_2.png"), QSize(80, 40));
        outcome = runExport(&file, solid(QSize(20, 20), Qt::red), baseOptions(0, FormatJpeg, name));
        QVERIFY(outcome.success);
        // Without a number only the suffix needs room: 251 + 4 = 255.
        QCOMPARE(outcome.path, folder->path() + "/" + name.left(251) + ".jpg");
        QVERIFY(QFileInfo(outcome.path).isFile());
    }

    // The file an export is made from is never replaced, whatever name reaches it; the other
    // outputs are written and the export reports the loss.
    void neverReplacesItsSource_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("sourceName");
        QTest::addColumn<QString>("reach"); // how the output name reaches the source
        QTest::addColumn<QStringList>("written");
        QTest::newRow("current frame, the source's name")
            << 0 << int(FormatJpeg) << "x.jpg" << "name" << QStringList();
        QTest::newRow("current frame, a hard link")
            << 0 << int(FormatPng) << "x.heic" << "hard" << QStringList();
        QTest::newRow("current frame, a symbolic link")
            << 0 << int(FormatJpeg) << "x.heic" << "symbolic" << QStringList();
        QTest::newRow("animation") << 2 << int(FormatGif) << "x.gif" << "name" << QStringList();
        QTest::newRow("all frames")
            << 1 << int(FormatJpeg) << "x_2.jpg" << "name" << QStringList{"x_1.jpg", "x_3.jpg"};
    }
    void neverReplacesItsSource()
    {
        QFETCH(int, option);
        QFETCH(int, format);
        QFETCH(QString, sourceName);
        QFETCH(QString, reach);
        QFETCH(QStringList, written);

        // A three-image HEIF file under a name of the output's kind.
        const QString sources = reach == "name" ? folder->path() : folder->filePath("sources");
        QVERIFY(QDir().mkpath(sources));
        const QString source = sources + "/" + sourceName;
        QVERIFY(QFile::copy(LumoraTest::dataPath("collection-primary-first.heic"), source));
        QFile original(source);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        original.close();
        const QString target = folder->filePath(
            "x." + IQExportThread::exportExtension(format));
        if (reach == "hard")
            QCOMPARE(::link(QFile::encodeName(source).constData(),
                            QFile::encodeName(target).constData()),
                     0);
        else if (reach == "symbolic")
            QVERIFY(QFile::link(source, target));

        IQImageFile file(source);
        const Outcome outcome = runExport(&file, solid(QSize(20, 20), Qt::red),
                                          baseOptions(option, format, "x"));
        QCOMPARE(outcome.reports, 1);
        QVERIFY(!outcome.success);
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The source's bytes are unchanged after the export.
        QCOMPARE(original.readAll(), bytes);
        if (reach == "symbolic")
            QCOMPARE(QFileInfo(target).symLinkTarget(), source);
        // The expected listing is the outputs that could be written, plus the source or the link
        // to it, plus the "sources" folder when one was made.
        QStringList expected = written;
        expected << (reach == "name" ? sourceName : QFileInfo(target).fileName());
        if (reach != "name")
            expected << "sources";
        expected.sort();
        QCOMPARE(filesIn(folder->path()), expected);
        if (!written.isEmpty()) {
            // In the all-frames row the source takes the name of image 2, so only images 1 and 3
            // are written, at 64 x 48 and 96 x 32.
            QCOMPARE(fileSize(folder->filePath(written.first())), QSize(64, 48));
            QCOMPARE(fileSize(folder->filePath(written.last())), QSize(96, 32));
        }
    }

    void marksKeepTheirColoursInGif_data()
    {
        QTest::addColumn<QString>("marks");
        QTest::addColumn<int>("option");
        QTest::newRow("logo, current frame") << "logo" << int(ExportOptions::ExportCurrentFrame);
        QTest::newRow("text, current frame") << "text" << int(ExportOptions::ExportCurrentFrame);
        QTest::newRow("border, current frame") << "border" << int(ExportOptions::ExportCurrentFrame);
        QTest::newRow("logo, every image") << "logo" << int(ExportOptions::ExportAllFrames);
        QTest::newRow("all three, animation") << "all" << int(ExportOptions::ExportAnimation);
    }
    // Small marks on a large photo-like picture come out of an exported GIF in the colours
    // the same edits give without a GIF's palette.
    void marksKeepTheirColoursInGif()
    {
        QFETCH(QString, marks);
        QFETCH(int, option);
        QTemporaryDir sources;
        // The images as the export receives them before any edits; the reference output is made
        // from these.
        QVector<QImage> unmarked;
        QString sourcePath;
        if (option == ExportOptions::ExportCurrentFrame) {
            sourcePath = LumoraTest::dataPath("still-101x61.heic");
            // For the current frame the 2048 x 1536 picture is handed in directly; the source file
            // only stands behind it.
            unmarked << TestTools::photoLike(2048, 1536, 3);
        } else {
            sourcePath = sources.filePath("p.gif");
            // For the other options a three-frame GIF is written and its frames returned, since
            // the export reads them from the file.
            unmarked = TestTools::writeThreeFrameGif(sourcePath);
            QCOMPARE(unmarked.size(), 3);
        }
        // The marks are set in the global batch options, and the colours they use are returned for
        // the exact check below.
        const QVector<QRgb> picked = TestTools::addMarks(batchOptions(), marks);
        IQImageFile file(sourcePath);
        ExportOptions options = baseOptions(option, FormatGif, "IMG_1");
        options.applySettings = true;
        // Only the first image is handed in; options 1 and 2 take their frames from the file.
        const Outcome outcome = runExport(&file, unmarked.first(), options);
        QVERIFY(outcome.success);

        QVector<QImage> written;
        // Option 1 writes one numbered GIF per image; the other options write a single IMG_1.gif
        // whose frames are read in order.
        if (option == ExportOptions::ExportAllFrames) {
            for (int i = 1; i <= unmarked.size(); ++i)
                written << QImage(folder->filePath(QStringLiteral("IMG_1_%1.gif").arg(i)));
        } else {
            QImageReader reader(folder->filePath("IMG_1.gif"));
            for (int i = 0; i < reader.imageCount(); ++i)
                written << reader.read();
        }
        QCOMPARE(written.size(), unmarked.size());
        for (int i = 0; i < unmarked.size(); ++i) {
            // A fresh engine applies the same batch options to the unmarked image, giving the
            // edited result without a GIF's palette to compare against.
            IQConvertEngine engine(batchOptions());
            const TestTools::MarkError error = TestTools::markError(
                unmarked[i], engine.process(unmarked[i]), written[i], picked);
            const QString what =
                QStringLiteral("image %1: mean %2, worst %3, worst of the picked colours %4")
                    .arg(i).arg(error.mean).arg(error.worst).arg(error.pickedWorst);
            // Both counts must be above zero, so that the error figures below are measured over
            // something.
            QVERIFY2(error.pixels > 0 && error.pickedPixels > 0, qPrintable(what));
            // As in the batch's GIF: the letters' soft edges come near, the rest is exact.
            QVERIFY2(error.mean <= 10 && error.worst <= 40, qPrintable(what));
            // Pixels in the marks' own colours must come out exact.
            QVERIFY2(error.pickedWorst == 0, qPrintable(what));
        }
    }

    // Another file of the output's name is replaced without a question.
    void replacesAnotherFile()
    {
        QFile other(folder->filePath("x.png"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        // The file must have content, so that its replacement can be seen.
        QVERIFY(other.write("not a picture") > 0);
        other.close();
        IQImageFile file(LumoraTest::dataPath("still-101x61.heic"));
        const Outcome outcome =
            runExport(&file, solid(QSize(30, 20), Qt::red), baseOptions(0, FormatPng, "x"));
        QVERIFY(outcome.success);
        // The 30 x 20 size shows the export wrote over the other file.
        QCOMPARE(fileSize(folder->filePath("x.png")), QSize(30, 20));
    }

    void namesReachTheDiskOnce_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("error"); // what the folder's fsync() meets
        // Each kind of export with the number of files it writes; each is run with a working sync,
        // a folder that cannot be synced (EINVAL) and an I/O error (EIO).
        const struct { const char *name; int option; int format; int files; } kinds[] = {
            {"current frame, JPEG", 0, FormatJpeg, 1},
            {"current frame, GIF", 0, FormatGif, 1},
            {"all frames, PNG", 1, FormatPng, 3},
            {"all frames, GIF", 1, FormatGif, 3},
            {"animation", 2, FormatGif, 1},
        };
        for (const auto &kind : kinds) {
            // An error of 0 means the folder sync succeeds.
            QTest::addRow("%s", kind.name) << kind.option << kind.format << kind.files << 0;
            QTest::addRow("%s, folder cannot be synced", kind.name)
                << kind.option << kind.format << kind.files << EINVAL;
            QTest::addRow("%s, I/O error", kind.name)
                << kind.option << kind.format << kind.files << EIO;
        }
    }
    // The export's folder is synced once its files have their names, however many they are,
    // before the export reports; an I/O error there makes the export a failure, a file system
    // that cannot sync a folder does not.
    void namesReachTheDiskOnce()
    {
        QFETCH(int, option);
        QFETCH(int, format);
        QFETCH(int, files);
        QFETCH(int, error);
        // Records each folder synced during its lifetime and makes that sync meet the given error.
        FolderSyncCount syncs(error);
        IQImageFile file(LumoraTest::dataPath("collection-primary-second.heic"));
        const Outcome outcome =
            runExport(&file, solid(QSize(64, 40), Qt::red), baseOptions(option, format, "IMG_1"));
        QCOMPARE(outcome.reports, 1);
        // Only EIO fails the export; EINVAL, as from a file system that cannot sync a folder,
        // still counts as success.
        QCOMPARE(outcome.success, error != EIO);
        // Exactly one sync, of the export folder's canonical path, whether the export wrote one
        // file or three.
        QCOMPARE(syncs.folders(), QStringList{QDir(folder->path()).canonicalPath()});
        // The files are written in every row, including the one where the sync fails with EIO.
        QCOMPARE(filesIn(folder->path()).size(), files);
    }
};

LUMORA_TEST(TestExportThread)
#include "tst_exportthread.moc"
