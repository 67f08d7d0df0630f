#pragma once

#include <QFileDialog>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QFile;
class QImageReader;
class QValidator;
class QWidget;

// File-name tests, the modal file dialogs of the program and size-fitting arithmetic.

// "heic", "heif", "heics", "heifs", in this order.
QStringList heifSuffixes();

// The path names a regular file, directly or through symbolic links. Folders, pipes, sockets
// and devices are not; nothing is opened to find out. Every reader of a file asks this first: a
// pipe would block the reader, a device could feed it without end.
bool isRegularFile(const QString &path);

// Opens path for reading into file only when it is a regular file (after links): a pipe, device
// or folder is never opened at all (opening a device can have effects of its own), and what is
// opened is checked again in case the name changed hands in between. The file is opened from
// its descriptor and so has no name: nothing that reads it can open the path again.
bool openRegularFile(const QString &path, QFile *file);

// The file a path reaches, after links, as its device and inode: the same for every name of
// one file, whether another link, a hard link, or another spelling on a file system that
// ignores letter case. Empty when nothing is there.
QString fileIdentity(const QString &path);

// Opens path as openRegularFile() does and points reader at the opened file. HEIF content is
// read by the program's own decoder (QHeifPlugin::claim); anything else chooses its format as a
// reader given the name would (the suffix as a hint, then the content). The file must outlive
// the reader's use of it. False, and the reader left without a device, when nothing was opened.
bool openImageReader(const QString &path, QFile *file, QImageReader *reader);

// For tests: called with the path each time isRegularFile() has found a regular file, which is
// the moment another kind of file can take its place. Null unless a test sets it.
using RegularFileCheckedHook = void (*)(const QString &path);
void setRegularFileCheckedHook(RegularFileCheckedHook hook);

// Puts a folder's entries on the disk (fsync() of the folder), so that a name just given in it
// (the last step of writing a file: renaming it into place) survives a power cut as its bytes
// do. folder is a native path. False only for an I/O error, with errno telling it; a file system
// that cannot sync a folder (EINVAL, EROFS, ...), or a folder that cannot be opened for reading
// or is gone, is no error: the name is then as safe as the system makes it.
bool syncFolder(const QByteArray &folder);

// For tests: called with the folder each time syncFolder() is about to sync one. A result other
// than 0 is taken as the errno of a failed fsync(), which is then not made. Null unless a test
// sets it.
using FolderSyncHook = int (*)(const QByteArray &folder);
void setFolderSyncHook(FolderSyncHook hook);

// Puts a file's bytes on the disk (fdatasync()) before it is given its final name; false, with
// errno set, when the file cannot be opened or the sync fails. Only a regular file is opened.
bool syncFileData(const QByteArray &path);

// For tests: called with the path each time syncFileData() is about to sync a file. A result
// other than 0 is taken as the errno of a failed fdatasync(), which is then not made.
using FileDataSyncHook = int (*)(const QByteArray &path);
void setFileDataSyncHook(FileDataSyncHook hook);

// The suffix after the last dot of the file name is a HEIF suffix, in any case.
bool isHeifFile(const QString &path);
// Qt's MIME database (name and, for an existing file, content) names a HEIF type, or
// isHeifFile() holds. Something that exists but is not a regular file is never supported; a
// missing file is judged by its name.
bool isSupportedFile(const QString &path);
// Camera RAW suffix (arw, sr2, srf, nef, dng, orf, crw, cr2, cr3), in any case.
bool isRawFile(const QString &path);
// "image/jpeg", "image/png" or "image/bmp", in any case.
bool isWriterMimeType(const QString &mimeName);

// Qt's file and colour dialogs keep their state in a settings file of Qt's own, QtProject.conf in
// the user's configuration folder: a dialog reads it when it is made and writes it when it goes.
// A pipe there (or as its lock file) would hold the program up for good, and be replaced by a
// file. While either is there as anything but a regular file (after links), the dialogs neither
// read nor write their state; once both are usable again, they do again. Every file dialog of
// the program asks this first. False while the file is set aside.
bool guardDialogSettings();

// The dialogs run modally and return 1 when accepted, 0 otherwise. The output is written only
// on acceptance. An empty start folder leaves the dialog where Qt opens it.
int openHeifFiles(QWidget *parent, QStringList &files, const QString &startDir,
                  QFileDialog::FileMode mode = QFileDialog::ExistingFiles);
int selectFolder(QWidget *parent, QString &folder, const QString &startDir);
int selectDirectory(QWidget *parent, QString &folder, const QString &startDir);
int openImageFiles(QWidget *parent, QStringList &files, const QString &startDir,
                   QFileDialog::FileMode mode = QFileDialog::ExistingFiles);
int saveGifFileName(QWidget *parent, QString &path, const QString &startDir);
int saveImageFileName(QWidget *parent, QString &path, const QString &startDir,
                      const QString &selectedFilter = QString());

// "<folder>/<base>.<suffix>", or the first "<folder>/<base>_<n>.<suffix>" (n = 1, 2, ...)
// that does not exist yet.
QString uniqueOutputPath(const QString &fileName, const QString &folder);

// What a source's outputs are named after: its file name up to the last dot ("IMG_1.2.heic"
// gives "IMG_1.2"), or nothing when only dots stand there (".heic", "..heic"): such a name would
// make every output a hidden file.
QString sourceBaseName(const QString &path);

// The longest name, in bytes, that a file in folder may have: 255 on the usual file systems.
int maxFileNameBytes(const QString &folder);

// head + middle + tail, with middle shortened from its end by whole characters (a letter with
// its accents, an emoji made of several code points) until the name,
// in the bytes the file system receives, fits within maxBytes: a long photo name still leaves
// room for the number and suffix added to it. A name that does not fit even without middle is
// returned whole.
QString fittedFileName(const QString &head, const QString &middle, const QString &tail,
                       int maxBytes);

// A validator for the names the user gives outputs: anything but what a file name may not hold,
// the nine signs \ / : * ? " < > | and control characters (a tab or line break pasted along with
// a name copied from a table or a text).
QValidator *newFileNameValidator(QObject *parent);

// A tool tip that shows text as it stands. Qt takes a tip whose first line looks like markup
// ("<b>", "&lt;") for rich text, so a file named "<h1>trip.heic" would show as a large
// "trip.heic": such a text is given as escaped rich text, keeping its line breaks and spaces.
// Any other text is returned unchanged.
QString plainToolTip(const QString &text);

// Scales width and height to fit inside the box, enlarging as well as shrinking, and returns
// the ratio. A zero side leaves both alone and returns 0.
double fitSize(int &width, int &height, int boxWidth, int boxHeight);
// Scales width and height to cover the box and returns the ratio. Without enlarge, a size that
// would have to grow stays as it is and the result is 1.
double coverSize(int &width, int &height, int boxWidth, int boxHeight, bool enlarge);
// Shrinks size into box (never enlarges); the outputs receive the fitted width and height,
// not rounded.
void fitScale(const QSize &size, const QRect &box, double *fittedWidth = nullptr,
              double *fittedHeight = nullptr);
