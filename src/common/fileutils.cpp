/*
 * Gathers file helpers: path type and suffix checks, opening of regular files and image readers,
 * durable syncs, Qt file dialogs, output naming within the file system's name limit, and size
 * fitting. Three process-wide hooks, atomic and null by default, let a caller watch regular-file
 * checks or supply an error number in place of a real sync. Every dialog helper first calls
 * guardDialogSettings. It points QSettings at /dev/null while Qt's dialog state file or its lock
 * exists as something other than a regular file, and back once neither does. The dialogs are built
 * without a directory and run with exec.
 */
#include "common/fileutils.h"

#include "imageio/qheifplugin.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each hook is null until set and is read once per call, so one set from another thread applies
// from the next call on.
std::atomic<RegularFileCheckedHook> regularFileChecked{nullptr};
std::atomic<FolderSyncHook> folderSyncHook{nullptr};
std::atomic<FileDataSyncHook> fileDataSyncHook{nullptr};

QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// saveImageFileName compares the dialog's filter with these strings exactly, so a selectedFilter
// passed in must match one of them to get its default suffix.
const QString jpegFilter = QStringLiteral("JPEG Image (*.jpeg *.jpg)");
const QString pngFilter = QStringLiteral("PNG image (*.png)");
const QString bmpFilter = QStringLiteral("Windows BMP image (*.bmp)");
const QString gifFilter = QStringLiteral("GIF image (*.gif)");
const QString imageFileFilter = QStringLiteral("(*.jpg *.jpeg *.png *.bmp )");

bool suffixIn(const QString &path, const QStringList &suffixes)
{
    // Compares only what follows the last dot, ignoring case: "a.HEIC" matches heic, "a.heic.bak"
    // does not.
    return suffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

// Common set-up of every dialog: created without a directory, the start folder applied only
// when there is one.
void prepare(QFileDialog &dialog, const QString &caption, const QString &startDir,
             QFileDialog::AcceptMode acceptMode)
{
    dialog.setWindowTitle(caption);
    dialog.setAcceptMode(acceptMode);
    if (!startDir.isEmpty())
        dialog.setDirectory(startDir);
}

int runForFiles(QFileDialog &dialog, QStringList &files)
{
    const int result = dialog.exec();
    if (result == QDialog::Accepted)
        files = dialog.selectedFiles();
    return result;
}

int runForFirst(QFileDialog &dialog, QString &path)
{
    const int result = dialog.exec();
    if (result == QDialog::Accepted) {
        const QStringList chosen = dialog.selectedFiles();
        // Only the first chosen path is returned, and only when the dialog was accepted with one;
        // otherwise the caller's string is left as it was.
        if (!chosen.isEmpty())
            path = chosen.first();
    }
    return result;
}

int runFolderDialog(QWidget *parent, QString &folder, const QString &caption,
                    const QString &startDir)
{
    guardDialogSettings();
    QFileDialog dialog(parent, caption, QString());
    prepare(dialog, caption, startDir, QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    return runForFirst(dialog, folder);
}

} // namespace

QStringList heifSuffixes()
{
    // Shared by isHeifFile and the open dialog's filter, so a suffix added here appears in both.
    return {QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("heics"),
            QStringLiteral("heifs")};
}

bool isHeifFile(const QString &path)
{
    return suffixIn(path, heifSuffixes());
}

bool isRegularFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    // QFileInfo follows symbolic links and only stats the target.
    if (!QFileInfo(path).isFile())
        return false;
    // The hook only observes paths that passed; it cannot change the result.
    if (const RegularFileCheckedHook hook = regularFileChecked.load())
        hook(path);
    return true;
}

void setRegularFileCheckedHook(RegularFileCheckedHook hook)
{
    regularFileChecked.store(hook);
}

bool guardDialogSettings()
{
    // Set while the dialogs' state is kept nowhere.
    static bool setAside = false;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString file = folder + QLatin1String("/QtProject.conf");
    bool usable = true;
    for (const QString &name : {file, file + QLatin1String(".lock")}) {
        if (QFileInfo::exists(name) && !isRegularFile(name))
            usable = false;
    }
    // Nothing moves while the state already matches: usable and in place, or unusable and set
    // aside. A change either way redirects both formats once.
    if (usable != setAside)
        return usable;
    // Nothing can ever be read or made below /dev/null. Back in the folder, the file is found
    // where Qt looks for it by itself.
    const QString path = usable ? folder : QStringLiteral("/dev/null");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
    setAside = !usable;
    return usable;
}

bool syncFolder(const QByteArray &folder)
{
    if (folder.isEmpty())
        return true;
    // Read-only: a descriptor opened with O_PATH cannot be synced.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // An open that fails reports failure only for EIO, with errno left as open set it.
    if (fd < 0)
        return errno != EIO;
    int error = 0;
    if (const FolderSyncHook hook = folderSyncHook.load())
        error = hook(folder);
    // A nonzero error from the hook takes the place of fsync, which is then skipped.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    // Only an error in writing counts; the rest says the folder cannot be synced at all.
    const bool failed = error == EIO || error == ENOSPC || error == EDQUOT;
    // Set after close so the caller reads the sync's error rather than close's, and 0 after a
    // clean sync; EINVAL, for instance, returns true with errno set.
    errno = error;
    return !failed;
}

void setFolderSyncHook(FolderSyncHook hook)
{
    folderSyncHook.store(hook);
}

bool syncFileData(const QByteArray &path)
{
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open of a FIFO from waiting for
    // a writer; fstat then rejects anything not regular with EINVAL.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info{};
    int error = ::fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EINVAL;
    if (error == 0)
        if (const FileDataSyncHook hook = fileDataSyncHook.load())
            error = hook(path);
    if (error == 0 && ::fdatasync(fd) != 0)
        error = errno;
    ::close(fd);
    errno = error;
    return error == 0;
}

void setFileDataSyncHook(FileDataSyncHook hook)
{
    fileDataSyncHook.store(hook);
}

QString fileIdentity(const QString &path)
{
    struct stat info;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString();
    // Device and inode after following links, so two paths give the same string exactly when they
    // reach the same file; an empty path or a failed stat gives an empty string.
    return QStringLiteral("file:%1:%2").arg(quint64(info.st_dev)).arg(quint64(info.st_ino));
}

bool openRegularFile(const QString &path, QFile *file)
{
    if (!isRegularFile(path))
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    // Checked again on the open descriptor, since by now the name may refer to another file than
    // it did at the check above.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    // With AutoCloseHandle the QFile owns the descriptor from here on; on every failure before
    // that it is closed here.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool openImageReader(const QString &path, QFile *file, QImageReader *reader)
{
    // Dropped first, so a failed call leaves the reader with no device instead of the one it had.
    reader->setDevice(nullptr);
    if (!openRegularFile(path, file))
        return false;
    // HEIF content goes to the program's own decoder, whatever else the system has installed.
    // For anything else no format is set: the reader takes the suffix from the QFile's name as
    // a hint, exactly as when it is given the name, and still judges by content where the
    // suffix's reader refuses.
    reader->setDevice(file);
    QHeifPlugin::claim(reader);
    return true;
}

bool isSupportedFile(const QString &path)
{
    const QFileInfo info(path);
    // A path that exists but is not a file is refused; a missing path is judged by its name.
    if (info.exists() && !info.isFile())
        return false;
    static const QStringList heifTypes = {QStringLiteral("image/heic"), QStringLiteral("image/heif"),
                                          QStringLiteral("image/heic-sequence"),
                                          QStringLiteral("image/heif-sequence")};
    // Only HEIF is accepted: a HEIF content type or a HEIF suffix is enough, so a file named .heic
    // passes whatever it holds.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchDefault);
    if (heifTypes.contains(type.name(), Qt::CaseInsensitive))
        return true;
    return isHeifFile(path);
}

bool isRawFile(const QString &path)
{
    static const QStringList rawSuffixes = {
        QStringLiteral("arw"), QStringLiteral("sr2"), QStringLiteral("srf"),
        QStringLiteral("nef"), QStringLiteral("dng"), QStringLiteral("orf"),
        QStringLiteral("crw"), QStringLiteral("cr2"), QStringLiteral("cr3")};
    // Judged by suffix alone; the content is never read.
    return suffixIn(path, rawSuffixes);
}

bool isWriterMimeType(const QString &mimeName)
{
    static const QStringList writerMimeTypes = {QStringLiteral("image/jpeg"),
                                                QStringLiteral("image/png"),
                                                QStringLiteral("image/bmp")};
    return writerMimeTypes.contains(mimeName, Qt::CaseInsensitive);
}

int openHeifFiles(QWidget *parent, QStringList &files, const QString &startDir,
                  QFileDialog::FileMode mode)
{
    QString filter = QStringLiteral("All Images (");
    for (const QString &suffix : heifSuffixes())
        filter += QStringLiteral("*.%1 ").arg(suffix);
    filter += QLatin1Char(')');

    const QString caption = tr("Open File");
    guardDialogSettings();
    QFileDialog dialog(parent, caption, QString());
    prepare(dialog, caption, startDir, QFileDialog::AcceptOpen);
    dialog.setFileMode(mode);
    dialog.setNameFilter(filter);
    return runForFiles(dialog, files);
}

int selectFolder(QWidget *parent, QString &folder, const QString &startDir)
{
    return runFolderDialog(parent, folder, tr("IDS_SELECT_FOLDER"), startDir);
}

int selectDirectory(QWidget *parent, QString &folder, const QString &startDir)
{
    return runFolderDialog(parent, folder, QString(), startDir);
}

int openImageFiles(QWidget *parent, QStringList &files, const QString &startDir,
                   QFileDialog::FileMode mode)
{
    const QString caption = tr("Open File");
    guardDialogSettings();
    QFileDialog dialog(parent, caption, QString());
    prepare(dialog, caption, startDir, QFileDialog::AcceptOpen);
    dialog.setFileMode(mode);
    dialog.setNameFilter(imageFileFilter);
    dialog.selectNameFilter(imageFileFilter);
    return runForFiles(dialog, files);
}

int saveGifFileName(QWidget *parent, QString &path, const QString &startDir)
{
    const QString caption = tr("IDS_SAVE_FILE");
    guardDialogSettings();
    QFileDialog dialog(parent, caption, QString());
    prepare(dialog, caption, startDir, QFileDialog::AcceptSave);
    dialog.setNameFilter(gifFilter);
    dialog.selectNameFilter(gifFilter);
    dialog.setDefaultSuffix(QStringLiteral("gif"));
    return runForFirst(dialog, path);
}

int saveImageFileName(QWidget *parent, QString &path, const QString &startDir,
                      const QString &selectedFilter)
{
    const QString caption = tr("IDS_SAVE_FILE");
    guardDialogSettings();
    QFileDialog dialog(parent, caption, QString());
    prepare(dialog, caption, startDir, QFileDialog::AcceptSave);
    dialog.setNameFilters({jpegFilter, pngFilter, bmpFilter, gifFilter});
    const QString filter = selectedFilter.isEmpty() ? jpegFilter : selectedFilter;
    dialog.selectNameFilter(filter);

    // Read back from the dialog, so the default suffix follows the filter it actually shows; it is
    // chosen once, before the dialog opens.
    const QString chosen = dialog.selectedNameFilter();
    if (chosen == bmpFilter)
        dialog.setDefaultSuffix(QStringLiteral("bmp"));
    else if (chosen == pngFilter)
        dialog.setDefaultSuffix(QStringLiteral("png"));
    else if (chosen == jpegFilter)
        dialog.setDefaultSuffix(QStringLiteral("jpg"));
    else if (chosen == gifFilter)
        dialog.setDefaultSuffix(QStringLiteral("gif"));
    return runForFirst(dialog, path);
}

QString uniqueOutputPath(const QString &fileName, const QString &folder)
{
    // Split at the last dot, so numbering goes before the final suffix: "photo.tar.gz" becomes
    // photo.tar_1.gz.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? fileName : fileName.left(dot);
    const QString suffix = dot < 0 ? QString() : fileName.mid(dot + 1);

    QString path = folder + QLatin1Char('/') + base + QLatin1Char('.') + suffix;
    // Counts up from 1 until a free name turns up: with a.jpg and a_1.jpg present the result is
    // a_2.jpg.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = folder + QLatin1Char('/') + base + QLatin1Char('_') + QString::number(n)
               + QLatin1Char('.') + suffix;
    return path;
}

QString sourceBaseName(const QString &path)
{
    const QString base = QFileInfo(path).completeBaseName();
    // A name made only of dots, such as "..png" with base ".", yields an empty string.
    for (const QChar c : base) {
        if (c != QLatin1Char('.'))
            return base;
    }
    return QString();
}

int maxFileNameBytes(const QString &folder)
{
    const long limit = ::pathconf(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder)
                                      .constData(),
                                  _PC_NAME_MAX);
    // pathconf gives -1 on failure or when there is no limit; 255 is used then and for values that
    // do not fit an int.
    return limit > 0 && limit < INT_MAX ? int(limit) : 255;
}

QString fittedFileName(const QString &head, const QString &middle, const QString &tail,
                       int maxBytes)
{
    auto bytes = [](const QString &name) { return int(QFile::encodeName(name).size()); };
    // Left as it is when it fits, and also when even head and tail alone are too long, since
    // cutting the middle cannot help then.
    if (bytes(head + middle + tail) <= maxBytes || bytes(head + tail) > maxBytes)
        return head + middle + tail;
    // Cut only where one character as the reader sees it ends and the next begins: a letter
    // keeps its accents, a pair of surrogates, a syllable of jamo or an emoji joined from several
    // stays whole or goes as a whole.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, middle);
    graphemes.toEnd();
    int length = middle.size();
    // Bytes count in the local file name encoding. With an empty head, middle "abcdef", tail
    // ".jpg" and 8 bytes, the middle shrinks to "abcd", giving "abcd.jpg".
    while (length > 0 && bytes(head + middle.left(length) + tail) > maxBytes)
        length = qMax(0, graphemes.toPreviousBoundary());
    return head + middle.left(length) + tail;
}

QValidator *newFileNameValidator(QObject *parent)
{
    // The validator must match the whole text: it refuses backslash, slash, colon, *, ?, ", <, >,
    // | and control characters, and accepts an empty name.
    return new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(R"([^\\/:*?"<>|\x{0}-\x{1f}\x{7f}]*)")), parent);
}

QString plainToolTip(const QString &text)
{
    // Text that cannot be rich text is returned as it is, since Qt shows it as plain.
    if (!Qt::mightBeRichText(text))
        return text;
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    escaped.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    // Escaped markup shows literally, and white-space:pre keeps runs of spaces and stops the lines
    // from wrapping: "a<b>c" appears as typed.
    return QStringLiteral("<p style=\"white-space:pre\">") + escaped + QStringLiteral("</p>");
}

double fitSize(int &width, int &height, int boxWidth, int boxHeight)
{
    if (width == 0 || height == 0)
        return 0;
    // The smaller ratio keeps the whole image inside the box and enlarges small ones too:
    // 4000x3000 into 800x800 gives 0.2 and 800x600.
    const double ratio = std::min(double(boxHeight) / height, double(boxWidth) / width);
    width = int(width * ratio + 0.5);
    height = int(height * ratio + 0.5);
    return ratio;
}

double coverSize(int &width, int &height, int boxWidth, int boxHeight, bool enlarge)
{
    if (width == 0 || height == 0)
        return 0;
    const double ratio = std::max(double(boxHeight) / height, double(boxWidth) / width);
    // The larger ratio makes the image cover the box. 400x300 into 800x800 gives 2.67; without
    // enlarge the size stays and 1 is returned, and with it the result is 1067x800.
    if (ratio >= 1 && !enlarge)
        return 1;
    width = int(width * ratio + 0.5);
    height = int(height * ratio + 0.5);
    return ratio;
}

void fitScale(const QSize &size, const QRect &box, double *fittedWidth, double *fittedHeight)
{
    const int boxWidth = box.width();
    const int boxHeight = box.height();
    double w = size.width();
    double h = size.height();
    // Only shrinks, and keeps fractions: 1000x500 in a 400x400 box becomes 400.0x200.0, while
    // 300x200 stays as it is.
    if (size.width() > boxWidth || size.height() > boxHeight) {
        const double ratio = std::min(double(boxWidth) / size.width(),
                                      double(boxHeight) / size.height());
        w = size.width() * ratio;
        h = size.height() * ratio;
    }
    if (fittedWidth)
        *fittedWidth = w;
    if (fittedHeight)
        *fittedHeight = h;
}
