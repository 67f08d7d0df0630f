/*
 * Tests the helpers from common/fileutils.h: how files are judged by name, content and kind, file
 * identity, folder syncing, which image formats get read, how output names are numbered and
 * shortened, tool-tip text, size fitting, and the modal file and folder dialogs. Several data
 * functions name fixtures that initTestCase creates in the shared temporary folder `dir`: a
 * folder, a named pipe and a symbolic link, each with a HEIF name. Each dialog test creates a
 * DialogDriver before the call that shows the dialog. Its timer only fires inside that dialog's
 * event loop, where it records the dialog and then accepts or rejects it. PipeReleaser frees a
 * read that is stuck on a named pipe, so that test can fail instead of hanging.
 */
#include "support/testregistry.h"

#include "common/fileutils.h"
#include "support/foldersynccount.h"

#include <QApplication>
#include <QBuffer>
#include <QtEndian>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates or truncates the file and writes the content. On failure QVERIFY records the failure and
// returns from this helper only, so the caller carries on.
void touch(const QString &path, const QByteArray &content = QByteArray("x"))
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// What a modal file dialog looked like while it was up.
struct SeenDialog
{
    // Set only when poll found a dialog. Tests check it to prove that the call under test really
    // showed one.
    bool seen = false;
    QString title;
    QStringList nameFilters;
    QString selectedNameFilter;
    QString directory;
    QString defaultSuffix;
    // The defaults below stand until poll overwrites them, so they are meaningful only when `seen`
    // is true.
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    // Read through testOption, because folder dialogs are expected to list folders only.
    bool showDirsOnly = false;
};

// Waits for the next modal QFileDialog, records it, then types `typed` into its name field and
// accepts, or rejects it when `typed` is empty.
class DialogDriver : public QObject
{
public:
    // The 10 ms timer has no work until an event loop runs, which here is the nested loop of the
    // dialog being shown. So the driver must exist before the blocking call, and one driver
    // handles one dialog.
    explicit DialogDriver(const QString &typed)
        : typed(typed)
    {
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, &DialogDriver::poll);
        timer.start();
    }

    // Public so the test can read it once the call under test has returned.
    SeenDialog dialog;

private:
    // Called every 10 ms until a modal QFileDialog is active. Other modal widgets, and the time
    // before the dialog appears, pass through the early return.
    void poll()
    {
        // qobject_cast gives null for any modal widget that is not a QFileDialog, so such widgets
        // are left alone.
        auto *fileDialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!fileDialog)
            return;
        // Stopping first means a later dialog is never touched by this driver.
        // saveGifDefaultSuffix creates a second driver for its second dialog.
        timer.stop();
        dialog.seen = true;
        dialog.title = fileDialog->windowTitle();
        dialog.nameFilters = fileDialog->nameFilters();
        dialog.selectedNameFilter = fileDialog->selectedNameFilter();
        // Kept as an absolute path so it can be compared directly with folders built from
        // dir.filePath.
        dialog.directory = fileDialog->directory().absolutePath();
        dialog.defaultSuffix = fileDialog->defaultSuffix();
        dialog.fileMode = fileDialog->fileMode();
        dialog.acceptMode = fileDialog->acceptMode();
        dialog.showDirsOnly = fileDialog->testOption(QFileDialog::ShowDirsOnly);
        // An empty text stands for a cancel. The cancel tests expect the helpers to return 0 and
        // to leave their output arguments alone.
        if (typed.isEmpty()) {
            fileDialog->reject();
            return;
        }
        // When the dialog has a line edit with this object name, the text goes where a user would
        // type it, so the dialog parses it as typed input. An example is the quoted list
        // "\"one.heic\" \"two.HEIF\"" for two files. Without that field, selectFile is used
        // instead.
        auto *edit = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (edit)
            edit->setText(typed);
        else
            fileDialog->selectFile(typed);
        // Accepting ends the nested event loop of the call under test, which then reads the
        // selection.
        static_cast<QDialog *>(fileDialog)->accept();
        // A dialog that refused the input stays up; do not leave the test hanging.
        if (fileDialog->isVisible())
            fileDialog->reject();
    }

    // The text to type; empty means reject.
    QString typed;
    // A member, so it stops and is destroyed with the driver.
    QTimer timer;
};

// After a grace time, opens the writing end of a pipe as soon as anything waits to read it and
// then removes the pipe, so that a reader held up by it goes on (and one that would try again
// finds nothing there) and a test can fail instead of hanging.
class PipeReleaser
{
public:
    // The path is encoded once for the POSIX calls. The worker thread starts in the initializer
    // list, and worker is declared last, so path and both flags are initialized before run() reads
    // them.
    explicit PipeReleaser(const QString &pipe)
        : path(QFile::encodeName(pipe))
        , worker([this] { run(); })
    {
    }
    // Joining here means the thread never outlives the members it reads.
    ~PipeReleaser() { stop(); }

    // Whether anything had to be released.
    bool stop()
    {
        // Setting the flag before the join makes run() leave within one 20 ms sleep. A second call
        // finds the thread no longer joinable and returns the same result.
        stopping = true;
        if (worker.joinable())
            worker.join();
        return released;
    }

private:
    // Sleeps in 20 ms steps and does nothing for the first 3 seconds. A reader that gets through
    // on its own is therefore never counted as released.
    void run()
    {
        const auto start = std::chrono::steady_clock::now();
        while (!stopping) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::chrono::steady_clock::now() - start < std::chrono::seconds(3))
                continue;
            // Succeeds only while a reader waits at the other end.
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            // The open succeeded, so a reader was waiting. The name is unlinked before the close,
            // so the reader that sees end of file and tries the name again finds no pipe. Only one
            // release happens per releaser.
            if (fd >= 0) {
                released = true;
                ::unlink(path.constData());
                ::close(fd);
                return;
            }
        }
    }

    // Encoded with QFile::encodeName for open and unlink.
    QByteArray path;
    // Atomic because the test's thread writes it while the worker reads it.
    std::atomic<bool> stopping{false};
    // Written by the worker and read by stop() after the join.
    std::atomic<bool> released{false};
    // Must stay the last member; see the constructor.
    std::thread worker;
};

// lstat looks at the entry itself, not at a link target. It tells whether the pipe still stands,
// or whether something replaced it with another kind of file.
bool isPipe(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

} // namespace

// QTest runs the private slots in declaration order. Each slot with a _data partner runs once per
// row of that table. All of them share `dir`, which is removed with its contents when the object
// is destroyed.
class FileUtilsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before any data function, so the fixtures that those tables name already exist when the
    // rows are built.
    void initTestCase();

    void heifFileByName_data();
    void heifFileByName();
    void supportedFile_data();
    void supportedFile();
    void regularFile_data();
    void regularFile();
    void identity();
    void folderSync_data();
    void folderSync();
    void imageReaderFormats_data();
    void imageReaderFormats();
    void rawFile_data();
    void rawFile();
    void writerMimeType();
    void heifSuffixOrder();

    void uniqueOutputPathNumbers();
    void fittedFileNames_data();
    void fittedFileNames();
    void fittedNameIsAccepted();
    void sourceBaseNames_data();
    void sourceBaseNames();
    void toolTipsShowNamesAsTheyStand_data();
    void toolTipsShowNamesAsTheyStand();

    void geometry_data();
    void geometry();

    void openHeifFilesDialog();
    void cancelledDialogLeavesOutput();
    void folderDialogs_data();
    void folderDialogs();
    void openImageFilesDialog();
    void saveImageDefaultSuffix_data();
    void saveImageDefaultSuffix();
    void saveGifDefaultSuffix();
    void dialogSettingsNeverHoldADialogUp_data();
    void dialogSettingsNeverHoldADialogUp();

private:
    QTemporaryDir dir;
};

void FileUtilsTest::initTestCase()
{
    // A folder with a HEIF name, which every name-only check would accept.
    QVERIFY(QDir().mkpath(dir.filePath("folder.heic")));
    // mkfifo returns 0 on success. The fresh temporary folder means the name is free.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe.heic")).constData(), 0600), 0);
    // A symbolic link whose target is real HEIF data, to show that links are followed.
    QVERIFY(QFile::link(LumoraTest::dataPath("still-101x61.heic"), dir.filePath("link.heic")));
    QVERIFY(dir.isValid());
}

// The rows give the rule: only the suffix after the last dot of the last path part counts. It must
// be one of heic, heif, heics or heifs, in any case.
void FileUtilsTest::heifFileByName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("heif");
    QTest::newRow("lower heic") << "/a/b/photo.heic" << true;
    QTest::newRow("capital HEIC") << "IMG_0001.HEIC" << true;
    QTest::newRow("mixed Heif") << "x.Heif" << true;
    QTest::newRow("heics") << "burst.heics" << true;
    QTest::newRow("heifs") << "seq.heifs" << true;
    QTest::newRow("heic.jpg") << "photo.heic.jpg" << false;
    QTest::newRow("bare heic, no dot") << "heic" << false;
    // The suffix belongs to a folder in the path, not to the file name, so the answer is false.
    QTest::newRow("folder named .heic") << "/a/b.heic/photo" << false;
    QTest::newRow("heic2") << "photo.heic2" << false;
    QTest::newRow("avif") << "photo.avif" << false;
    // An empty path is never a HEIF file.
    QTest::newRow("empty") << "" << false;
}

void FileUtilsTest::heifFileByName()
{
    QFETCH(QString, path);
    QFETCH(bool, heif);
    QCOMPARE(isHeifFile(path), heif);
}

// Three kinds of verdict. An existing regular file is judged by its content. A missing file is
// judged by its name. Anything that is not a regular file is refused.
void FileUtilsTest::supportedFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("supported");

    // Content decides for an existing file whose name says nothing.
    QTest::newRow("HEIF content named .dat") << LumoraTest::dataPath("heif-named.dat") << true;
    // The rows show that readable content is enough even when it is not HEIF. JPEG and GIF data
    // are refused, however.
    QTest::newRow("PNG content named .heic") << LumoraTest::dataPath("png-named.heic") << true;
    QTest::newRow("HEIF still") << LumoraTest::dataPath("still-101x61.heic") << true;
    QTest::newRow("JPEG") << LumoraTest::dataPath("exif-orientation6-40x20.jpg") << false;
    QTest::newRow("GIF") << LumoraTest::dataPath("one-frame.gif") << false;
    // Missing files are judged by name.
    QTest::newRow("missing .HEIC") << dir.filePath("missing.HEIC") << true;
    QTest::newRow("missing .heifs") << dir.filePath("missing.heifs") << true;
    QTest::newRow("missing .dat") << dir.filePath("missing.dat") << false;
    // Only the last suffix counts, so ".heic.png" is refused.
    QTest::newRow("missing .heic.png") << dir.filePath("missing.heic.png") << false;
    // Only regular files: a folder, pipe or device is refused whatever its name, and nothing is
    // opened to find out (opening the pipe would block).
    QTest::newRow("folder named .heic") << dir.filePath("folder.heic") << false;
    QTest::newRow("named pipe .heic") << dir.filePath("pipe.heic") << false;
    QTest::newRow("device") << "/dev/zero" << false;
    // The link is followed to a HEIF file, so the answer is true.
    QTest::newRow("symbolic link to a HEIF file") << dir.filePath("link.heic") << true;
}

// Links count as what they reach. A missing file or an empty path counts as not regular.
void FileUtilsTest::regularFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("regular");
    QTest::newRow("file") << LumoraTest::dataPath("still-101x61.heic") << true;
    QTest::newRow("symbolic link to a file") << dir.filePath("link.heic") << true;
    QTest::newRow("folder") << dir.filePath("folder.heic") << false;
    QTest::newRow("named pipe") << dir.filePath("pipe.heic") << false;
    QTest::newRow("device") << "/dev/null" << false;
    QTest::newRow("missing") << dir.filePath("missing.heic") << false;
    QTest::newRow("empty path") << QString() << false;
}

// isRegularFile and openRegularFile must agree on every row. The second one leaves the QFile open
// exactly when it returns true.
void FileUtilsTest::regularFile()
{
    QFETCH(QString, path);
    QFETCH(bool, regular);
    QCOMPARE(isRegularFile(path), regular);

    // Starts without a name; openRegularFile opens it.
    QFile file;
    QCOMPARE(openRegularFile(path, &file), regular);
    QCOMPARE(file.isOpen(), regular);
    if (regular) {
        // The bytes of the file the path reaches, through a file without a name.
        QFile byName(path);
        QVERIFY(byName.open(QIODevice::ReadOnly));
        // The same bytes as opening the path by name, so the open handle reaches the file that the
        // path reaches.
        QCOMPARE(file.readAll(), byName.readAll());
        QVERIFY(file.fileName().isEmpty());
    }
}

// Each row gives a path, the error injected into the folder's fsync, the expected result, and
// whether a sync was tried at all.
void FileUtilsTest::folderSync_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("error"); // what the folder's fsync() meets
    QTest::addColumn<bool>("synced");
    QTest::addColumn<bool>("tried");

    const QString folder = dir.path();
    QTest::newRow("folder") << folder << 0 << true << true;
    // A file system that cannot sync a folder: the name is as safe as it makes it.
    QTest::newRow("not supported") << folder << EINVAL << true << true;
    QTest::newRow("read-only file system") << folder << EROFS << true << true;
    // Errors in writing.
    QTest::newRow("I/O error") << folder << EIO << false << true;
    QTest::newRow("no space") << folder << ENOSPC << false << true;
    // Nothing there to sync.
    QTest::newRow("missing") << dir.filePath("missing") << 0 << true << false;
    QTest::newRow("a file") << LumoraTest::dataPath("still-101x61.heic") << 0 << true << false;
}

// FolderSyncCount is built with the error to inject. After the call, its folders() list shows
// which folders were synced.
void FileUtilsTest::folderSync()
{
    QFETCH(QString, path);
    QFETCH(int, error);
    QFETCH(bool, synced);
    QFETCH(bool, tried);

    FolderSyncCount syncs(error);
    QCOMPARE(syncFolder(QFile::encodeName(path)), synced);
    // syncFolder must leave errno as the failed fsync set it, so callers can report the cause.
    if (!synced)
        QCOMPARE(errno, error);
    // A tried sync must be recorded exactly once, under the folder's canonical path.
    QCOMPARE(syncs.folders(), tried ? QStringList{QDir(path).canonicalPath()} : QStringList());
}

namespace {

// Returns an empty array when the format cannot be written. A missing image plugin then fails the
// emptiness check in imageReaderFormats, instead of showing up as a confusing read result.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format) ? bytes : QByteArray();
}

// An icon file of one entry holding the PNG: its header and directory entry, then the PNG.
QByteArray icoWithPng(const QByteArray &png, int side)
{
    // ICO layout: a 6-byte header of reserved, type and count, then one 16-byte directory entry,
    // 22 bytes in all. Bytes 6 and 7 hold the width and height, and bytes 8 and 9 stay zero.
    QByteArray ico(22, '\0');
    qToLittleEndian<quint16>(1, ico.data() + 2); // an icon
    qToLittleEndian<quint16>(1, ico.data() + 4); // one entry
    ico[6] = char(side);
    ico[7] = char(side);
    qToLittleEndian<quint16>(1, ico.data() + 10); // planes
    qToLittleEndian<quint16>(32, ico.data() + 12); // bits
    // The PNG's length, then its offset, both little-endian.
    qToLittleEndian<quint32>(quint32(png.size()), ico.data() + 14);
    // An offset of 22 points just past the entry, so the PNG bytes follow at once.
    qToLittleEndian<quint32>(22, ico.data() + 18); // where the PNG starts
    return ico + png;
}

// An Apple icon file of one 'ic08' (256 x 256) element holding the PNG.
QByteArray icnsWithPng(const QByteArray &png)
{
    // An ICNS element is a 4-byte type and a 4-byte big-endian length that counts its own 8 header
    // bytes. For a 1000-byte PNG the element length is 1008.
    QByteArray element("ic08", 4);
    element += QByteArray(4, '\0');
    qToBigEndian<quint32>(quint32(8 + png.size()), element.data() + 4);
    element += png;
    QByteArray icns("icns", 4);
    icns += QByteArray(4, '\0');
    // The file length also counts its own 8 bytes; for that PNG it is 8 + 1008 = 1016.
    qToBigEndian<quint32>(quint32(8 + element.size()), icns.data() + 4);
    return icns + element;
}

} // namespace

// Content that is not HEIF under a HEIF name, or a watermark, is read by Qt's readers only for
// the formats the program has a use for. Icons are not read: their readers hand the PNG they
// hold to Qt's own PNG reader, which allocates the 2 GiB a text chunk of a 70-byte file
// declares. Every row is a file Qt's reader of that format reads.
void FileUtilsTest::imageReaderFormats_data()
{
    // An invalid size marks a refused format. The reader still opens, but read() gives a null
    // image.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size"); // invalid: refused

    // One 16 x 16 picture feeds every encoder. Each allowed format must read back at that size.
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(QColor(200, 40, 90));
    const QByteArray png = encoded(picture, "PNG");
    QVERIFY(!png.isEmpty());

    QTest::newRow("BMP") << encoded(picture, "BMP") << QSize(16, 16);
    QTest::newRow("TIFF") << encoded(picture, "TIFF") << QSize(16, 16);
    QTest::newRow("WebP") << encoded(picture, "WEBP") << QSize(16, 16);
    QFile gif(LumoraTest::dataPath("one-frame.gif"));
    QVERIFY(gif.open(QIODevice::ReadOnly));
    const QByteArray gifBytes = gif.readAll();
    // The GIF's size comes from Qt decoding the file itself, not from a constant.
    QTest::newRow("GIF") << gifBytes << QImage::fromData(gifBytes).size();
    QTest::newRow("PNG") << png << QSize(16, 16);
    QTest::newRow("JPEG") << encoded(picture, "JPEG") << QSize(16, 16);

    QTest::newRow("ICO holding a PNG") << icoWithPng(png, 16) << QSize();
    // Scaled to 256 x 256, the size that an 'ic08' element holds.
    QTest::newRow("ICNS holding a PNG") << icnsWithPng(encoded(picture.scaled(256, 256), "PNG"))
                                        << QSize();
    // Qt can read these formats, as the first check in imageReaderFormats shows, yet the rows
    // expect them to be refused.
    QTest::newRow("XPM") << encoded(picture, "XPM") << QSize();
    QTest::newRow("XBM") << encoded(picture, "XBM") << QSize();
    QTest::newRow("PPM") << encoded(picture, "PPM") << QSize();
    QTest::newRow("PBM") << encoded(picture, "PBM") << QSize();
}

// Each row is written under a HEIF name and under a name of its own kind. openImageReader must
// open both. The picture comes back only for the allowed formats.
void FileUtilsTest::imageReaderFormats()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QVERIFY(!bytes.isEmpty());
    // Each is read by Qt's reader of its format when given the bytes alone.
    QVERIFY(!QImage::fromData(bytes).isNull());

    // Under a phone's name, and under a name of its own kind as a watermark may have.
    for (const char *name : {"misnamed.heic", "stamp.png"}) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile out(path);
        // Truncate, together with the remove at the end of each pass, keeps bytes from an earlier
        // row out of this one.
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(bytes), qint64(bytes.size()));
        out.close();

        QFile file;
        QImageReader reader;
        QVERIFY(openImageReader(path, &file, &reader));
        const QImage image = reader.read();
        // A null image is expected exactly when the row's size is invalid.
        QCOMPARE(image.isNull(), !size.isValid());
        if (size.isValid())
            QCOMPARE(image.size(), size);
        QVERIFY(QFile::remove(path));
    }
}

// Every name of one file has its identity; another file, even with the same bytes, has
// another one, and nothing at all has none.
void FileUtilsTest::identity()
{
    // Both touches write the same "x", so the two files are told apart by something other than
    // their bytes.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString original = folder.filePath("a.heic");
    touch(original);
    touch(folder.filePath("copy.heic"));
    // A hard link: a second name for the same file.
    QCOMPARE(::link(QFile::encodeName(original).constData(),
                    QFile::encodeName(folder.filePath("hard.heic")).constData()),
             0);
    QVERIFY(QFile::link(original, folder.filePath("soft.heic")));
    // "sub/../a.heic" resolves only if sub exists, hence this folder.
    QVERIFY(QDir().mkdir(folder.filePath("sub")));

    const QString id = fileIdentity(original);
    QVERIFY(!id.isEmpty());
    QCOMPARE(fileIdentity(folder.filePath("hard.heic")), id);
    QCOMPARE(fileIdentity(folder.filePath("soft.heic")), id);
    QCOMPARE(fileIdentity(folder.filePath("sub/../a.heic")), id);
    // The same bytes in another file give another identity.
    QVERIFY(fileIdentity(folder.filePath("copy.heic")) != id);
    QVERIFY(!fileIdentity(folder.filePath("copy.heic")).isEmpty());
    // A missing file gets an empty identity, as does an empty path.
    QVERIFY(fileIdentity(folder.filePath("missing.heic")).isEmpty());
    QVERIFY(fileIdentity(QString()).isEmpty());
}

void FileUtilsTest::supportedFile()
{
    QFETCH(QString, path);
    QFETCH(bool, supported);
    QCOMPARE(isSupportedFile(path), supported);
}

// Nine raw suffixes in lower case, plus two mixed-case rows, so the match ignores case. ".raw" is
// not among them, and only the last suffix counts.
void FileUtilsTest::rawFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("raw");
    for (const char *suffix : {"arw", "sr2", "srf", "nef", "dng", "orf", "crw", "cr2", "cr3"})
        QTest::newRow(suffix) << QStringLiteral("shot.%1").arg(QLatin1String(suffix)) << true;
    QTest::newRow("ARW") << "DSC0001.ARW" << true;
    QTest::newRow("Nef") << "x.Nef" << true;
    QTest::newRow("raw") << "x.raw" << false;
    QTest::newRow("nef.jpg") << "x.nef.jpg" << false;
    QTest::newRow("heic") << "x.heic" << false;
}

void FileUtilsTest::rawFile()
{
    QFETCH(QString, path);
    QFETCH(bool, raw);
    QCOMPARE(isRawFile(path), raw);
}

// Case is ignored, but nothing is trimmed: a trailing space makes the type unknown. GIF is not a
// writer type.
void FileUtilsTest::writerMimeType()
{
    QVERIFY(isWriterMimeType(QStringLiteral("image/jpeg")));
    QVERIFY(isWriterMimeType(QStringLiteral("IMAGE/PNG")));
    QVERIFY(isWriterMimeType(QStringLiteral("image/bmp")));
    QVERIFY(!isWriterMimeType(QStringLiteral("image/gif")));
    QVERIFY(!isWriterMimeType(QStringLiteral("image/jpeg ")));
    QVERIFY(!isWriterMimeType(QString()));
}

// The order is fixed. The HEIF dialog filter in openHeifFilesDialog lists the patterns in this
// same order.
void FileUtilsTest::heifSuffixOrder()
{
    QCOMPARE(heifSuffixes(), QStringList({"heic", "heif", "heics", "heifs"}));
}

// A free name is used as it stands. Otherwise _N goes before the last suffix, with N counting up
// from 1 to the first free name. Taking a.b.jpg, a.b_1.jpg and a.b_2.jpg leads to a.b_3.jpg.
void FileUtilsTest::uniqueOutputPathNumbers()
{
    const QString folder = dir.filePath(QStringLiteral("unique"));
    QVERIFY(QDir().mkpath(folder));

    QCOMPARE(uniqueOutputPath(QStringLiteral("a.b.jpg"), folder), folder + "/a.b.jpg");
    touch(folder + "/a.b.jpg");
    QCOMPARE(uniqueOutputPath(QStringLiteral("a.b.jpg"), folder), folder + "/a.b_1.jpg");
    touch(folder + "/a.b_1.jpg");
    touch(folder + "/a.b_2.jpg");
    QCOMPARE(uniqueOutputPath(QStringLiteral("a.b.jpg"), folder), folder + "/a.b_3.jpg");
    // A numbered name taken without the plain one does not matter.
    touch(folder + "/c_1.png");
    QCOMPARE(uniqueOutputPath(QStringLiteral("c.png"), folder), folder + "/c.png");

    // Percent signs in the folder or the name reach the path as they stand.
    const QString percent = dir.filePath(QStringLiteral("u%1%2"));
    QVERIFY(QDir().mkpath(percent));
    touch(percent + "/x%1%3.%2");
    QCOMPARE(uniqueOutputPath(QStringLiteral("x%1%3.%2"), percent), percent + "/x%1%3_1.%2");
}

// Only the middle is shortened, by whole visible characters, so that the encoded name fits
// maxBytes. If head and tail alone leave no room, nothing is cut.
void FileUtilsTest::fittedFileNames_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("middle");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("expected");

    const QString sun = QString(QChar(0x65E5)); // three bytes in UTF-8
    const QString face = QString::fromUcs4(U"\U0001F600"); // four bytes, two QChars
    QTest::newRow("fits") << "p-" << "photo" << "_1.jpg" << 255 << "p-photo_1.jpg";
    QTest::newRow("exactly the limit") << "" << QString(251, 'a') << ".jpg" << 255
                                       << QString(251, 'a') + ".jpg";
    // 250 + 6 = 256 bytes, one over the limit, so the middle drops one 'a'.
    QTest::newRow("one byte over") << "" << QString(250, 'a') << "_1.jpg" << 255
                                   << QString(249, 'a') + "_1.jpg";
    // "pre-" is 4 bytes and the tail is 14, which leaves 255 - 18 = 237 bytes for the middle.
    QTest::newRow("head and tail kept") << "pre-" << QString(250, 'b') << "-post_12_3.png" << 255
                                        << "pre-" + QString(237, 'b') + "-post_12_3.png";
    // 84 characters of three bytes: 252 bytes, then 6 more.
    QTest::newRow("whole characters only") << "" << QString(84, sun[0]) << "_1.jpg" << 255
                                            << QString(83, sun[0]) + "_1.jpg";
    // 63 faces of 4 bytes plus 6 is 258. Dropping one gives 254, because a face cannot be split to
    // reach 255.
    QTest::newRow("surrogate pairs stay whole") << "" << QString(face).repeated(63) << "_1.jpg" << 255
                                                << QString(face).repeated(62) + "_1.jpg";
    // A letter with its accent as two code points (as names written on some systems come),
    // three bytes: 83 take 249 of the 250 bytes left, and the letter of the 84th does not stay
    // without its accent.
    const QString accented = QStringLiteral("e\u0301");
    QTest::newRow("accents stay on their letters") << "" << accented.repeated(84) << "_1.jp" << 255
                                                   << accented.repeated(83) + "_1.jp";
    // Man, woman, girl joined by zero-width joiners: 18 bytes, never cut inside.
    const QString family = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467");
    // 15 families are 270 bytes and 249 are free. 13 families take 234, and a 14th would need 252.
    QTest::newRow("joined emoji stay whole") << "" << family.repeated(15) << "_1.jpg" << 255
                                             << family.repeated(13) + "_1.jpg";
    // An empty middle leaves nothing to cut, so the 300-byte tail comes back over the limit.
    QTest::newRow("nothing left to cut") << "" << "" << QString(300, 'x') << 255 << QString(300, 'x');
    // Head and tail make 300 bytes, already too long, and the whole name is returned untouched,
    // middle included.
    QTest::newRow("too long without the middle")
        << QString(200, 'h') << "middle" << QString(100, 't') << 255
        << QString(200, 'h') + "middle" + QString(100, 't');
    // 100 + 155 = 255 exactly, so the 3-byte middle is dropped entirely.
    QTest::newRow("middle cut away entirely") << QString(100, 'h') << "abc" << QString(155, 't')
                                              << 255 << QString(100, 'h') + QString(155, 't');
}

void FileUtilsTest::fittedFileNames()
{
    QFETCH(QString, head);
    QFETCH(QString, middle);
    QFETCH(QString, tail);
    QFETCH(int, maxBytes);
    QFETCH(QString, expected);
    QCOMPARE(fittedFileName(head, middle, tail, maxBytes), expected);
}

// Only the last suffix is removed, and a hidden file's leading dot stays. When only dots remain
// before the suffix, the result is empty.
void FileUtilsTest::sourceBaseNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "/p/IMG_1.heic" << "IMG_1";
    QTest::newRow("inner dots kept") << "/p/IMG_1.2.heic" << "IMG_1.2";
    QTest::newRow("no suffix") << "/p/photo" << "photo";
    QTest::newRow("hidden source keeps its name") << "/p/.trip.heic" << ".trip";
    QTest::newRow("dot folder") << "/p.d/a.heic" << "a";
    QTest::newRow("nothing before the dot") << "/p/.heic" << "";
    QTest::newRow("only dots before the dot") << "/p/..heic" << "";
    QTest::newRow("three dots") << "/p/...heic" << "";
    QTest::newRow("relative") << ".heic" << "";
}

void FileUtilsTest::sourceBaseNames()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const QString base = sourceBaseName(path);
    QCOMPARE(base, expected);
    // An empty result must also be a null QString, so callers can test isNull.
    QCOMPARE(base.isNull(), expected.isEmpty());
}

// The shortened name is one the folder's file system takes.
void FileUtilsTest::fittedNameIsAccepted()
{
    // A folder of its own, so this file does not affect the other tests' fixtures.
    const QString folder = dir.filePath(QStringLiteral("long"));
    QVERIFY(QDir().mkpath(folder));
    // The folder's real limit for name bytes. The checks below hold for any limit of at least 255.
    const int limit = maxFileNameBytes(folder);
    QVERIFY2(limit >= 255, qPrintable(QString::number(limit)));
    // U+00E9 takes two bytes. With a limit of 255, 249 bytes remain after "_1.jpg". Then 124
    // characters give 248 bytes, and the name is 254 bytes. With an even limit such as 256, 125
    // characters fill the limit exactly.
    const QString name = fittedFileName(QString(), QString(limit, QChar(0xE9)), "_1.jpg", limit);
    // Two-byte characters: the name ends one byte short of the limit rather than cut one in two.
    QCOMPARE(QFile::encodeName(name).size(), limit - (limit % 2 == 0 ? 0 : 1));
    QVERIFY(name.endsWith(QString(QChar(0xE9)) + "_1.jpg"));
    touch(folder + QLatin1Char('/') + name);
    QVERIFY(QFileInfo::exists(folder + QLatin1Char('/') + name));
    // A name of limit + 6 bytes is refused by the file system, so the limit measured above is the
    // real one.
    QVERIFY(!QFile(folder + QLatin1Char('/') + QString(limit, 'x') + "_1.jpg").open(QIODevice::WriteOnly));
}

// The rows show that only the first line decides. Markup or an entity in the first line changes
// the tip, while markup after the line break, a lone '<' and percent signs leave it as it is.
void FileUtilsTest::toolTipsShowNamesAsTheyStand_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("unchanged");
    QTest::newRow("plain name") << "IMG_1.heic\r\n101 x 61" << true;
    QTest::newRow("percent signs") << "a%2b%1.heic\r\n101 x 61" << true;
    QTest::newRow("a lone angle bracket") << "a<b.heic\r\n1 x 1" << true;
    QTest::newRow("markup later in the text") << "trip.heic\r\n<b>1 x 1" << true;
    QTest::newRow("heading tag") << "<h1>trip.heic\r\n101 x 61" << false;
    QTest::newRow("tag inside the name") << "day <b>two  x.heic\r\n4 x 3" << false;
    QTest::newRow("entity") << "x&lt;y &amp; z.heic\r\n4 x 3" << false;
    QTest::newRow("folder path") << "/photos/<i>2024\nmore" << false;
}

// A name that looks like markup is shown as it stands, line breaks and runs of spaces included.
void FileUtilsTest::toolTipsShowNamesAsTheyStand()
{
    // Whether the tip is changed or not, the shown text must equal the input, so escaping must not
    // alter what appears.
    QFETCH(QString, text);
    QFETCH(bool, unchanged);
    const QString tip = plainToolTip(text);
    if (unchanged)
        QCOMPARE(tip, text);
    QString expected = text;
    // Carriage returns are dropped from the expected text, so a CRLF must show as a single line
    // break.
    expected.remove(QLatin1Char('\r'));
    QCOMPARE(LumoraTest::shownText(tip), expected);
}

// One table serves three functions. The ratio column is left at 0 for the fitScale rows because no
// ratio is compared for them.
void FileUtilsTest::geometry_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<bool>("enlarge");
    QTest::addColumn<double>("outWidth");
    QTest::addColumn<double>("outHeight");
    QTest::addColumn<double>("ratio");

    // fitSize scales the sizes in place and returns the ratio. For 4000 x 3000 in a 1000-wide box
    // the ratio is 0.25, which gives 1000 x 750.
    QTest::newRow("fitSize shrinks to width")
        << "fitSize" << QSize(4000, 3000) << QSize(1000, 65535) << false << 1000.0 << 750.0 << 0.25;
    QTest::newRow("fitSize rounds 3x3 into 2x2")
        << "fitSize" << QSize(3, 3) << QSize(2, 2) << false << 2.0 << 2.0 << 2.0 / 3;
    // fitSize also enlarges, ignoring the enlarge column: 100 x 50 in 400 x 400 scales by 4.
    QTest::newRow("fitSize enlarges")
        << "fitSize" << QSize(100, 50) << QSize(400, 400) << false << 400.0 << 200.0 << 4.0;
    // The ratio is 1067 / 3000, about 0.35567, so the width is 4000 times that, about 1422.67,
    // which rounds to 1423.
    QTest::newRow("fitSize rounds half up")
        << "fitSize" << QSize(4000, 3000) << QSize(65535, 1067) << false << 1423.0 << 1067.0
        << 1067.0 / 3000;
    // A zero side leaves the sizes unchanged and returns a ratio of 0.
    QTest::newRow("fitSize zero width") << "fitSize" << QSize(0, 50) << QSize(400, 400) << false
                                        << 0.0 << 50.0 << 0.0;
    // Covering would need a ratio of 8. Without enlarge the size stays as it is and the ratio is
    // 1.
    QTest::newRow("coverSize no enlarge")
        << "coverSize" << QSize(100, 50) << QSize(400, 400) << false << 100.0 << 50.0 << 1.0;
    QTest::newRow("coverSize enlarge")
        << "coverSize" << QSize(100, 50) << QSize(400, 400) << true << 800.0 << 400.0 << 8.0;
    // max(400/1000, 400/500) = 0.8, so even without enlarge the result shrinks to 800 x 400 and
    // covers the box.
    QTest::newRow("coverSize shrinks to cover")
        << "coverSize" << QSize(1000, 500) << QSize(400, 400) << false << 800.0 << 400.0 << 0.8;
    QTest::newRow("coverSize zero height")
        << "coverSize" << QSize(100, 0) << QSize(400, 400) << true << 100.0 << 0.0 << 0.0;
    // fitScale only shrinks, and keeps unrounded doubles. 241 x 10 scaled by 240/241 gives a
    // height of 2400/241, about 9.96.
    QTest::newRow("fitScale small stays")
        << "fitScale" << QSize(100, 50) << QSize(240, 240) << false << 100.0 << 50.0 << 0.0;
    QTest::newRow("fitScale shrinks")
        << "fitScale" << QSize(480, 240) << QSize(240, 240) << false << 240.0 << 120.0 << 0.0;
    QTest::newRow("fitScale keeps fractions")
        << "fitScale" << QSize(241, 10) << QSize(240, 240) << false << 240.0 << 2400.0 / 241
        << 0.0;
    QTest::newRow("fitScale too tall")
        << "fitScale" << QSize(100, 480) << QSize(240, 240) << false << 50.0 << 240.0 << 0.0;
}

void FileUtilsTest::geometry()
{
    QFETCH(QString, function);
    QFETCH(QSize, size);
    QFETCH(QSize, box);
    QFETCH(bool, enlarge);
    QFETCH(double, outWidth);
    QFETCH(double, outHeight);
    QFETCH(double, ratio);

    // fitScale writes through optional double pointers. The -1 starting values make sure both
    // outputs were really written.
    if (function == QLatin1String("fitScale")) {
        // The box is a rectangle anywhere; only its extent counts.
        double w = -1;
        double h = -1;
        fitScale(size, QRect(QPoint(7, 9), box), &w, &h);
        QVERIFY2(qAbs(w - outWidth) < 1e-9, qPrintable(QString::number(w)));
        QVERIFY2(qAbs(h - outHeight) < 1e-9, qPrintable(QString::number(h)));
        // Null outputs must be accepted. Only the absence of a crash is checked.
        fitScale(size, QRect(QPoint(0, 0), box)); // both outputs are optional
        return;
    }

    // fitSize and coverSize change w and h in place and return the ratio.
    int w = size.width();
    int h = size.height();
    const double result = function == QLatin1String("fitSize")
                              ? fitSize(w, h, box.width(), box.height())
                              : coverSize(w, h, box.width(), box.height(), enlarge);
    // The expected values are whole numbers, so the int conversion loses nothing.
    QCOMPARE(w, int(outWidth));
    QCOMPARE(h, int(outHeight));
    QVERIFY2(qAbs(result - ratio) < 1e-12, qPrintable(QString::number(result)));
}

// The quoted list selects both files at once. A return of 1 means the dialog was accepted, and the
// filter is built from heifSuffixes, with a space before the closing parenthesis.
void FileUtilsTest::openHeifFilesDialog()
{
    const QString folder = dir.filePath(QStringLiteral("open"));
    QVERIFY(QDir().mkpath(folder));
    touch(folder + "/one.heic");
    touch(folder + "/two.HEIF");

    QStringList files;
    DialogDriver driver(QStringLiteral("\"one.heic\" \"two.HEIF\""));
    const int result = openHeifFiles(nullptr, files, folder);

    QVERIFY(driver.dialog.seen);
    QCOMPARE(result, 1);
    QCOMPARE(driver.dialog.title, QStringLiteral("Open File"));
    QCOMPARE(driver.dialog.nameFilters,
             QStringList({QStringLiteral("All Images (*.heic *.heif *.heics *.heifs )")}));
    QCOMPARE(driver.dialog.directory, folder);
    QCOMPARE(driver.dialog.fileMode, QFileDialog::ExistingFiles);
    QCOMPARE(driver.dialog.acceptMode, QFileDialog::AcceptOpen);
    // Sorted, because the order in which the dialog returns the selection is not compared.
    files.sort();
    QCOMPARE(files, QStringList({folder + "/one.heic", folder + "/two.HEIF"}));
}

// For each of the three helpers a cancel returns 0 and leaves the output argument as it was. Each
// driver sits in its own scope, so its timer is gone before the next dialog comes up.
void FileUtilsTest::cancelledDialogLeavesOutput()
{
    QStringList files{QStringLiteral("keep")};
    {
        DialogDriver driver{QString()};
        QCOMPARE(openHeifFiles(nullptr, files, dir.path()), 0);
        QVERIFY(driver.dialog.seen);
    }
    QCOMPARE(files, QStringList{QStringLiteral("keep")});

    QString folder = QStringLiteral("keep");
    {
        DialogDriver driver{QString()};
        QCOMPARE(selectFolder(nullptr, folder, QString()), 0);
        QVERIFY(driver.dialog.seen);
    }
    QCOMPARE(folder, QStringLiteral("keep"));

    QString path = QStringLiteral("keep");
    {
        DialogDriver driver{QString()};
        QCOMPARE(saveImageFileName(nullptr, path, dir.path()), 0);
        QVERIFY(driver.dialog.seen);
    }
    QCOMPARE(path, QStringLiteral("keep"));
}

void FileUtilsTest::folderDialogs_data()
{
    QTest::addColumn<bool>("titled");
    QTest::newRow("selectFolder") << true;
    QTest::newRow("selectDirectory") << false;
}

// The two helpers show the same folder-only dialog. They differ only in title: selectFolder uses
// the key "IDS_SELECT_FOLDER" as it stands, while selectDirectory uses none.
void FileUtilsTest::folderDialogs()
{
    QFETCH(bool, titled);
    const QString start = dir.filePath(QStringLiteral("folders"));
    // A name with a space checks that typed folder names reach the output whole.
    const QString chosen = start + QStringLiteral("/chosen one");
    QVERIFY(QDir().mkpath(chosen));
    touch(start + "/file.heic");

    QString folder;
    DialogDriver driver(chosen);
    const int result = titled ? selectFolder(nullptr, folder, start)
                              : selectDirectory(nullptr, folder, start);
    QVERIFY(driver.dialog.seen);
    QCOMPARE(result, 1);
    QCOMPARE(folder, chosen);
    QCOMPARE(driver.dialog.title, titled ? QStringLiteral("IDS_SELECT_FOLDER") : QString());
    QCOMPARE(driver.dialog.directory, start);
    QCOMPARE(driver.dialog.fileMode, QFileDialog::Directory);
    QVERIFY(driver.dialog.showDirsOnly);
}

// With ExistingFile the dialog takes one file. The single filter has an empty description and is
// also the selected filter.
void FileUtilsTest::openImageFilesDialog()
{
    const QString folder = dir.filePath(QStringLiteral("images"));
    QVERIFY(QDir().mkpath(folder));
    touch(folder + "/a.png");

    QStringList files;
    DialogDriver driver(QStringLiteral("a.png"));
    QCOMPARE(openImageFiles(nullptr, files, folder, QFileDialog::ExistingFile), 1);
    QCOMPARE(files, QStringList{folder + "/a.png"});
    QCOMPARE(driver.dialog.title, QStringLiteral("Open File"));
    QCOMPARE(driver.dialog.nameFilters, QStringList{QStringLiteral("(*.jpg *.jpeg *.png *.bmp )")});
    QCOMPARE(driver.dialog.selectedNameFilter, QStringLiteral("(*.jpg *.jpeg *.png *.bmp )"));
    QCOMPARE(driver.dialog.fileMode, QFileDialog::ExistingFile);
}

// An empty filter falls back to the JPEG entry. The default suffix for JPEG is "jpg", not the
// first pattern of that filter.
void FileUtilsTest::saveImageDefaultSuffix_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("no filter means JPEG") << "" << "JPEG Image (*.jpeg *.jpg)" << "jpg";
    QTest::newRow("JPEG") << "JPEG Image (*.jpeg *.jpg)" << "JPEG Image (*.jpeg *.jpg)" << "jpg";
    QTest::newRow("PNG") << "PNG image (*.png)" << "PNG image (*.png)" << "png";
    QTest::newRow("BMP") << "Windows BMP image (*.bmp)" << "Windows BMP image (*.bmp)" << "bmp";
    QTest::newRow("GIF") << "GIF image (*.gif)" << "GIF image (*.gif)" << "gif";
}

// The typed name has no suffix, so the returned path must end in the selected filter's default
// suffix.
void FileUtilsTest::saveImageDefaultSuffix()
{
    QFETCH(QString, filter);
    QFETCH(QString, selected);
    QFETCH(QString, suffix);

    QString path;
    DialogDriver driver(dir.filePath(QStringLiteral("picture")));
    QCOMPARE(saveImageFileName(nullptr, path, dir.path(), filter), 1);
    QCOMPARE(driver.dialog.title, QStringLiteral("IDS_SAVE_FILE"));
    QCOMPARE(driver.dialog.acceptMode, QFileDialog::AcceptSave);
    QCOMPARE(driver.dialog.nameFilters,
             QStringList({"JPEG Image (*.jpeg *.jpg)", "PNG image (*.png)",
                          "Windows BMP image (*.bmp)", "GIF image (*.gif)"}));
    QCOMPARE(driver.dialog.selectedNameFilter, selected);
    QCOMPARE(driver.dialog.defaultSuffix, suffix);
    QCOMPARE(path, dir.filePath(QStringLiteral("picture.") + suffix));
}

// Only the GIF filter is offered, and a bare name gets ".gif". The second driver is created only
// after the first has handled its dialog, since each driver handles just one.
void FileUtilsTest::saveGifDefaultSuffix()
{
    QString path;
    DialogDriver driver(dir.filePath(QStringLiteral("anim")));
    QCOMPARE(saveGifFileName(nullptr, path, dir.path()), 1);
    QCOMPARE(driver.dialog.title, QStringLiteral("IDS_SAVE_FILE"));
    QCOMPARE(driver.dialog.nameFilters, QStringList{QStringLiteral("GIF image (*.gif)")});
    QCOMPARE(driver.dialog.acceptMode, QFileDialog::AcceptSave);
    QCOMPARE(path, dir.filePath(QStringLiteral("anim.gif")));

    // A name typed with its suffix keeps it.
    DialogDriver again(dir.filePath(QStringLiteral("typed.gif")));
    // The typed ".gif" is kept as it is, not doubled to "typed.gif.gif".
    QCOMPARE(saveGifFileName(nullptr, path, dir.path()), 1);
    QCOMPARE(path, dir.filePath(QStringLiteral("typed.gif")));
}

// The rows put a named pipe either where the dialogs keep their settings or where that file's lock
// goes.
void FileUtilsTest::dialogSettingsNeverHoldADialogUp_data()
{
    QTest::addColumn<QString>("pipeName");
    QTest::newRow("pipe as the settings file") << "QtProject.conf";
    QTest::newRow("pipe as its lock file") << "QtProject.conf.lock";
}

// Reading from or writing to a pipe that nobody writes to would block the dialog. PipeReleaser
// frees such a block after 3 seconds, and stop() reports whether it had to.
void FileUtilsTest::dialogSettingsNeverHoldADialogUp()
{
    QFETCH(QString, pipeName);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QVERIFY(QDir().mkpath(config));
    const QString settingsFile = config + QStringLiteral("/QtProject.conf");
    // mkfifo fails when the name exists, so a settings file left from an earlier run is removed
    // first.
    QFile::remove(settingsFile);
    const QString pipe = config + QLatin1Char('/') + pipeName;
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    bool heldUp = false;
    {
        PipeReleaser releaser(pipe);
        QString folder = QStringLiteral("keep");
        {
            // Made, shown and gone: the dialog reads its state first and writes it last.
            DialogDriver driver{QString()};
            QCOMPARE(selectFolder(nullptr, folder, dir.path()), 0);
            QVERIFY(driver.dialog.seen);
        }
        // Called once the dialog has returned. True means something stayed blocked on the pipe for
        // the whole grace time.
        heldUp = releaser.stop();
    }
    // Checked before the removal. If the pipe was replaced by a regular file, the settings code
    // wrote over it.
    const bool stillPipe = isPipe(pipe);
    QFile::remove(pipe);
    QVERIFY2(!heldUp, "the dialog waited on a pipe in place of its settings");
    QVERIFY2(stillPipe, "the pipe was replaced");

    // With the pipe gone, the dialogs keep their state in the file again.
    QFile::remove(settingsFile);
    QString folder;
    {
        DialogDriver driver{QString()};
        QCOMPARE(selectFolder(nullptr, folder, dir.path()), 0);
        QVERIFY(driver.dialog.seen);
    }
    QVERIFY(QFileInfo(settingsFile).isFile());
    // Read back with the INI format, the settings file must hold a "FileDialog" group.
    QVERIFY(QSettings(settingsFile, QSettings::IniFormat).childGroups().contains(
        QStringLiteral("FileDialog")));
}

LUMORA_TEST(FileUtilsTest)
#include "tst_fileutils.moc"
