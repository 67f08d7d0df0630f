#include "convert/iqconvertthread.h"

#include "common/imagelimits.h"
#include "convert/batchoptions.h"
#include "convert/convertlogging.h"
#include "convert/iqconvertengine.h"
#include "convert/iqgifsavinghelper.h"
#include "convert/iqimagesavinghelper.h"
#include "convert/outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names are joined in one pass, so a "%" in any part reaches the file name as it stands.
QString outputName(const QString &base, bool baseIsSourceName, int counter,
                   const BatchOptions *options)
{
    const QString prefix = options->renameEnabled ? options->prefix : QString();
    const QString suffix = options->renameEnabled ? options->suffix : QString();
    QString name = prefix + base + suffix;
    if (!baseIsSourceName)
        name += QLatin1Char('_') + QString::number(counter);
    return name;
}

bool pathTaken(const QString &path, const BatchOptions *options, const QSet<QString> *reserved)
{
    if (!OutputFile::exists(path))
        return false;
    return !options->overwrite
           || (reserved && reserved->contains(IQConvertThread::entryKey(path)));
}

// Opens path for reading only when it is a regular file (after links): a pipe, device or
// folder is never opened in a way that could block or read without end.
bool openRegularFile(const QString &path, QFile *file)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

void discard(const IQConvertThread::Prepared &prepared)
{
    for (const QString &temporary : prepared.outputs)
        if (!temporary.isEmpty())
            QFile::remove(temporary);
}

} // namespace

QString outputSuffix(const BatchOptions *options)
{
    switch (options->format) {
    case FormatPng:
        return QStringLiteral("png");
    case FormatBmp:
        return QStringLiteral("bmp");
    case FormatGif:
        return QStringLiteral("gif");
    case FormatWebp:
        return QStringLiteral("webp");
    default:
        return QStringLiteral("jpg");
    }
}

QString numberedFileName(const QString &a, const QString &b, const QString &c, int number,
                         const QString &d)
{
    return a + b + c + QLatin1Char('_') + QString::number(number) + QLatin1Char('.') + d;
}

QString uniqueFilePath(const QString &folder, const QString &fileName)
{
    QString path = folder + QLatin1Char('/') + fileName;
    const QFileInfo info(fileName);
    for (int n = 1; OutputFile::exists(path); ++n)
        path = folder + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('_')
               + QString::number(n) + QLatin1Char('.') + info.suffix();
    return path;
}

IQConvertThread::IQConvertThread(const QStringList &files, BatchOptions *options,
                                 IQConvertEngine *engine)
    : QThread(nullptr), files(files), options(options), engine(engine)
{
    // Started only as a thread; the pool must never delete it.
    setAutoDelete(false);
}

IQConvertThread::~IQConvertThread()
{
    delete engine;
}

void IQConvertThread::stop()
{
    stopRequested = true;
}

QString IQConvertThread::entryKey(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QDir::cleanPath(info.absoluteFilePath());
    return folder + QLatin1Char('/') + info.fileName();
}

QString IQConvertThread::outputPath(const QString &base, const QString &extension,
                                    bool baseIsSourceName, int counter,
                                    const BatchOptions *options, const QSet<QString> *reserved)
{
    const QString folder = options->outputDir;
    const QString name = outputName(base, baseIsSourceName, counter, options);
    QString path = folder + QLatin1Char('/') + name + QLatin1Char('.') + extension;
    for (int n = 1; pathTaken(path, options, reserved); ++n)
        path = folder + QLatin1Char('/') + name + QLatin1Char('_') + QString::number(n)
               + QLatin1Char('.') + extension;
    qCDebug(lcConvert).noquote() << "File:" << path;
    return path;
}

QString IQConvertThread::framePath(const QString &base, const QString &extension,
                                   bool baseIsSourceName, int counter, int frame,
                                   const BatchOptions *options, const QSet<QString> *reserved)
{
    const QString folder = options->outputDir;
    const QString stem = folder + QLatin1Char('/')
                         + outputName(base, baseIsSourceName, counter, options)
                         + QLatin1Char('_') + QString::number(frame);
    QString path = stem + QLatin1Char('.') + extension;
    for (int n = 1; pathTaken(path, options, reserved); ++n)
        path = stem + QLatin1Char('_') + QString::number(n) + QLatin1Char('.') + extension;
    return path;
}

IQConvertThread::Prepared IQConvertThread::prepare(int index, IQConvertEngine *engine)
{
    Prepared prepared;
    if (stopRequested) {
        prepared.stopped = true;
        return prepared;
    }
    prepared.failed = true; // until something is made
    const QString &file = files.at(index);
    const QString folder = options->outputDir;
    // Never a file at the file-system root for want of a folder.
    if (folder.isEmpty())
        return prepared;

    QFile source;
    if (!openRegularFile(file, &source))
        return prepared;
    QImageReader reader(&source, QFileInfo(file).suffix().toLower().toLatin1());
    // Asked before the size: a handler may read the whole device to learn the size.
    const bool readable = reader.canRead();
    // Refused before decoding when the header tells a size beyond the limit, or a size the
    // edits would take beyond it.
    const QSize declared = reader.size();
    if (declared.isValid()
        && (!withinPixelLimit(declared)
            || !withinPixelLimit(outputSize(declared.width(), declared.height(), options))))
        return prepared;

    QImage image;
    if (readable)
        image = reader.read();
    if (image.isNull())
        return prepared;

    const int frames = reader.imageCount();
    const QString extension = outputSuffix(options);

    // A fresh reader starts at the primary image, which need not be the first one. Every
    // image of a multi-image file is written in the file's own order, so the first one
    // written is image 0; the primary already in hand serves when it is image 0.
    auto firstImage = [&]() -> QImage {
        if (frames < 2 || reader.currentImageNumber() == 0)
            return image;
        QImage first;
        if (reader.jumpToImage(0))
            first = reader.read();
        return first;
    };
    auto imageAt = [&](int i) -> QImage {
        QImage frame;
        if (reader.jumpToImage(i))
            frame = reader.read();
        return frame;
    };

    if (options->format == FormatGif) {
        const int delay = options->duration / 10;
        QImage first = firstImage();
        QImage edited;
        if (first.isNull()) {
            // Image 0 did not decode: a black frame of the size the edits would give.
            const QSize size = outputSize(image.width(), image.height(), options);
            if (withinPixelLimit(size)) {
                edited = QImage(size, QImage::Format_RGBA8888);
                edited.fill(Qt::black);
            }
        } else {
            edited = engine->process(first);
        }
        first = QImage();
        image = QImage();
        if (edited.isNull())
            return prepared;
        prepared.converted = true;

        // The encoder writes a temporary file of its own and gives it this name when complete.
        QString temporary = OutputFile::createTemporary(folder);
        IQGifSavingHelper gif;
        bool written = !temporary.isEmpty() && gif.open(edited.width(), edited.height(), temporary, 10);
        if (written) {
            written = gif.writeFrame(edited, delay);
            edited = QImage();
            for (int i = 1; i < frames; ++i) {
                QImage frame = engine->process(imageAt(i));
                // A frame that fails to decode shows as black.
                if (frame.isNull())
                    frame = gif.letterbox(gif.width, gif.height, QImage());
                written = gif.writeFrame(frame, delay) && written;
            }
        }
        written = gif.close() && written;
        if (!written && !temporary.isEmpty()) {
            QFile::remove(temporary);
            temporary.clear();
        }
        prepared.outputs.append(temporary);
        prepared.failed = !written;
    } else if (options->format == FormatWebp) {
        // No WebP writer is offered for a batch: nothing is written.
        prepared.failed = false;
    } else {
        IQImageSavingHelper saver;
        saver.author = options->author;
        saver.quality = options->quality;
        auto encodeInto = [&](const QImage &edited) -> QString {
            const QByteArray bytes = saver.encode(edited, extension);
            return bytes.isEmpty() ? QString() : OutputFile::writeTemporary(folder, bytes);
        };
        if (frames >= 2) {
            prepared.frames = true;
            prepared.converted = true;
            bool written = true;
            for (int i = 0; i < frames; ++i) {
                QImage source = i == 0 ? firstImage() : imageAt(i);
                image = QImage();
                const QImage edited = engine->process(source);
                source = QImage();
                const QString temporary = encodeInto(edited);
                written = written && !temporary.isEmpty();
                prepared.outputs.append(temporary);
            }
            prepared.failed = !written;
        } else {
            const QImage edited = engine->process(image);
            image = QImage();
            if (edited.isNull())
                return prepared;
            prepared.converted = true;
            const QString temporary = encodeInto(edited);
            prepared.outputs.append(temporary);
            prepared.failed = temporary.isEmpty();
        }
    }
    return prepared;
}

bool IQConvertThread::commit(int index, Prepared &prepared, int *counter,
                             QSet<QString> *reserved)
{
    const QString &file = files.at(index);
    const bool baseIsSourceName = !(options->renameEnabled && !options->newName.isEmpty());
    const QString base = baseIsSourceName ? QFileInfo(file).completeBaseName() : options->newName;
    const QString extension = outputSuffix(options);

    bool ok = !prepared.failed;
    if (prepared.converted) {
        for (int i = 0; i < prepared.outputs.size(); ++i) {
            const QString path =
                prepared.frames
                    ? framePath(base, extension, baseIsSourceName, *counter, i + 1, options, reserved)
                    : outputPath(base, extension, baseIsSourceName, *counter, options, reserved);
            QString &temporary = prepared.outputs[i];
            if (temporary.isEmpty())
                continue;
            if (OutputFile::publish(temporary, path, options->overwrite))
                reserved->insert(entryKey(path));
            else
                ok = false;
            temporary.clear();
        }
        ++*counter;
    }
    if (!ok)
        emit convertFailed(index, file);
    return ok;
}

void IQConvertThread::run()
{
    emit convertStart(files.size());

    int counter = options->renameEnabled ? options->startNumber : 1;
    // The batch's own sources are never replaced by its outputs.
    QSet<QString> reserved;
    for (const QString &file : files)
        reserved.insert(entryKey(file));

    for (int index = 0; index < files.size() && !stopRequested; ++index) {
        emit converting(index, files.at(index));
        Prepared prepared = prepare(index, engine);
        if (prepared.stopped) {
            discard(prepared);
            break;
        }
        commit(index, prepared, &counter, &reserved);
    }

    emit convertEnd(files);
}
