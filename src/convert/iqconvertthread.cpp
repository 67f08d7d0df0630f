#include "convert/iqconvertthread.h"

#include "convert/batchoptions.h"
#include "convert/iqconvertengine.h"
#include "convert/iqgifsavinghelper.h"
#include "convert/iqimagesavinghelper.h"

#include <QDebug>
#include <QFileInfo>
#include <QImageReader>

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

bool pathTaken(const QString &path)
{
    return QFileInfo::exists(path);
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
    for (int n = 1; pathTaken(path); ++n)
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

QString IQConvertThread::outputPath(const QString &base, const QString &extension,
                                    bool baseIsSourceName, int counter,
                                    const BatchOptions *options)
{
    const QString folder = options->outputDir;
    const QString name = outputName(base, baseIsSourceName, counter, options);
    QString path = folder + QLatin1Char('/') + name + QLatin1Char('.') + extension;
    if (!options->overwrite) {
        for (int n = 1; pathTaken(path); ++n)
            path = folder + QLatin1Char('/') + name + QLatin1Char('_') + QString::number(n)
                   + QLatin1Char('.') + extension;
    }
    qDebug().noquote() << "File:" << path;
    return path;
}

QString IQConvertThread::framePath(const QString &base, const QString &extension,
                                   bool baseIsSourceName, int counter, int frame,
                                   const BatchOptions *options)
{
    const QString folder = options->outputDir;
    const QString stem = folder + QLatin1Char('/')
                         + outputName(base, baseIsSourceName, counter, options)
                         + QLatin1Char('_') + QString::number(frame);
    QString path = stem + QLatin1Char('.') + extension;
    if (!options->overwrite) {
        for (int n = 1; pathTaken(path); ++n)
            path = stem + QLatin1Char('_') + QString::number(n) + QLatin1Char('.') + extension;
    }
    return path;
}

void IQConvertThread::run()
{
    emit convertStart(files.size());

    int counter = options->renameEnabled ? options->startNumber : 1;
    const QString extension = outputSuffix(options);

    for (int index = 0; index < files.size() && !stopRequested; ++index) {
        const QString &file = files.at(index);
        emit converting(index, file);

        const bool baseIsSourceName = !(options->renameEnabled && !options->newName.isEmpty());
        const QString base =
            baseIsSourceName ? QFileInfo(file).completeBaseName() : options->newName;

        QImageReader reader(file);
        QImage image;
        if (reader.canRead())
            image = reader.read();
        if (image.isNull()) {
            emit convertFailed(index, file);
            continue;
        }
        if (stopRequested)
            break;

        const int frames = reader.imageCount();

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
            const QString path = outputPath(base, extension, baseIsSourceName, counter, options);
            const int delay = options->duration / 10;
            QImage first = firstImage();
            QImage edited;
            if (first.isNull()) {
                // Image 0 did not decode: a black frame of the size the edits would give.
                const QSize size = outputSize(image.width(), image.height(), options);
                edited = QImage(size, QImage::Format_RGBA8888);
                edited.fill(Qt::black);
            } else {
                edited = engine->process(first);
            }
            first = QImage();
            image = QImage();

            IQGifSavingHelper gif;
            bool written = gif.open(edited.width(), edited.height(), path, 10);
            if (written) {
                written = gif.writeFrame(edited, delay);
                for (int i = 1; i < frames && !stopRequested; ++i) {
                    QImage frame = engine->process(imageAt(i));
                    // A frame that fails to decode shows as black.
                    if (frame.isNull())
                        frame = gif.letterbox(gif.width, gif.height, QImage());
                    written = gif.writeFrame(frame, delay) && written;
                }
            }
            written = gif.close() && written;
            if (!written)
                emit convertFailed(index, file);
            ++counter;
        } else if (options->format == FormatWebp) {
            // No WebP writer is offered for a batch: nothing is written.
        } else if (frames >= 2) {
            IQImageSavingHelper saver;
            saver.author = options->author;
            saver.quality = options->quality;
            bool written = true;
            for (int i = 0; i < frames && !stopRequested; ++i) {
                QImage source = i == 0 ? firstImage() : imageAt(i);
                image = QImage();
                const QString path =
                    framePath(base, extension, baseIsSourceName, counter, i + 1, options);
                const QImage edited = engine->process(source);
                source = QImage();
                written = saver.save(edited, path) && written;
            }
            if (!written)
                emit convertFailed(index, file);
            ++counter;
        } else {
            const QImage edited = engine->process(image);
            image = QImage();
            const QString path = outputPath(base, extension, baseIsSourceName, counter, options);
            IQImageSavingHelper saver;
            saver.author = options->author;
            saver.quality = options->quality;
            if (!saver.save(edited, path))
                emit convertFailed(index, file);
            ++counter;
        }
    }

    emit convertEnd(files);
}
