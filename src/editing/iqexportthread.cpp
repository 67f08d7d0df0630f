#include "editing/iqexportthread.h"

#include "common/fileutils.h"
#include "common/imagemetadata.h"
#include "convert/batchoptions.h"
#include "convert/iqconvertengine.h"
#include "convert/iqgifsavinghelper.h"
#include "convert/iqimagesavinghelper.h"
#include "convert/outputfile.h"
#include "imageio/iqimagefile.h"

#include <QFile>
#include <QImageReader>
#include <QStringList>

namespace {

// Image i of the file in the file's own order. Readers that cannot jump (GIF) read one image
// after the other, so reading them in order needs no jump.
QImage readImageAt(QImageReader &reader, int i)
{
    if (reader.currentImageNumber() != i)
        reader.jumpToImage(i);
    return ImageMetadata::readUpright(reader);
}

} // namespace

IQExportThread::IQExportThread(IQImageFile *file, const QImage &image, const ExportOptions &options)
    : file(file)
    , options(options)
    , image(image)
{
}

IQExportThread::~IQExportThread() = default;

QString IQExportThread::exportExtension(int format)
{
    static const QStringList extensions = {QStringLiteral("jpg"), QStringLiteral("png"),
                                           QStringLiteral("bmp"), QStringLiteral("gif"),
                                           QStringLiteral("webp")};
    return format >= 0 && format < extensions.size() ? extensions.at(format) : QString();
}

bool IQExportThread::replacesFile(const QString &path, const QString &source)
{
    const QString identity = fileIdentity(source);
    return !identity.isEmpty() && fileIdentity(path) == identity;
}

bool IQExportThread::replacesSource(const QString &path) const
{
    return replacesFile(path, file->filePath());
}

void IQExportThread::run()
{
    // Without a format or a name there is no file to write: never a bare ".jpg".
    if (exportExtension(options.format).isEmpty() || options.name.isEmpty() || !file) {
        emit saveFinished(file, QString(), false);
        return;
    }
    switch (options.option) {
    case ExportOptions::ExportCurrentFrame:
        exportCurrentFrame();
        break;
    case ExportOptions::ExportAllFrames:
        exportAllFrames();
        break;
    case ExportOptions::ExportAnimation:
        exportAnimation();
        break;
    default:
        emit saveFinished(file, QString(), false);
        break;
    }
}

QImage IQExportThread::edit(const QImage &source, QVector<QRgb> *markColours) const
{
    if (markColours)
        markColours->clear();
    if (!options.applySettings || source.isNull())
        return source;
    IQConvertEngine engine(batchOptions());
    return engine.process(source, markColours);
}

bool IQExportThread::saveStill(const QImage &still, const QString &path,
                               const QVector<QRgb> &markColours) const
{
    if (options.format == FormatGif)
        return saveStillGif(still, path, 0, markColours);
    IQImageSavingHelper saver;
    saver.quality = options.format == FormatWebp ? options.webpQuality : options.quality;
    return saver.save(still, path);
}

QString IQExportThread::outputPath(const ExportOptions &options, int image)
{
    const QString extension = exportExtension(options.format);
    // Plain concatenation: a "%" in the folder or the name stays as it is. A name too long for
    // the folder's file system is shortened, keeping the image number and the suffix.
    const QString tail = (image <= 0 ? QString() : QLatin1Char('_') + QString::number(image))
                         + QLatin1Char('.') + extension;
    return exportFolder + QLatin1Char('/')
           + fittedFileName(QString(), options.name, tail, maxFileNameBytes(exportFolder));
}

void IQExportThread::exportCurrentFrame()
{
    const QString path = outputPath(options);
    // Only a GIF keeps the marks' colours apart; other formats take every colour as it is.
    QVector<QRgb> marks;
    QVector<QRgb> *noted = options.format == FormatGif ? &marks : nullptr;
    const bool success = !replacesSource(path) && saveStill(edit(image, noted), path, marks);
    emit saving(1);
    emit saveFinished(file, path, success);
}

void IQExportThread::exportAllFrames()
{
    // Only a regular file is read, through one opening: a pipe in its place would block.
    QFile source;
    QImageReader reader;
    openImageReader(file->filePath(), &source, &reader);
    reader.setAutoTransform(true);
    int count = reader.imageCount();
    if (count < 0) {
        emit saveFinished(file, QString(), false);
        return;
    }
    if (count == 0)
        count = 1;

    QString path;
    bool success = true;
    {
        // The images' names are put on the disk together, once they all have them.
        OutputFile::FolderSyncs folderSyncs;
        for (int i = 0; i < count; ++i) {
            path = outputPath(options, i + 1);
            // Every image is read, in order, so that readers that cannot jump stay in step.
            const QImage frame = readImageAt(reader, i);
            QVector<QRgb> marks;
            QVector<QRgb> *noted = options.format == FormatGif ? &marks : nullptr;
            if (replacesSource(path) || !saveStill(edit(frame, noted), path, marks))
                success = false;
            emit saving(i + 1);
        }
        if (!folderSyncs.finish().isEmpty())
            success = false;
    }
    emit saveFinished(file, path, success);
}

void IQExportThread::exportAnimation()
{
    const QString path = outputPath(options);
    QFile source;
    QImageReader reader;
    openImageReader(file->filePath(), &source, &reader);
    reader.setAutoTransform(true);
    const int count = reader.imageCount();
    QImage first = readImageAt(reader, 0);
    if (first.isNull() || options.format != FormatGif || replacesSource(path)) {
        emit saveFinished(file, path, false);
        return;
    }
    QVector<QRgb> marks;
    first = edit(first, &marks);

    const int delay = options.duration / 10;
    IQGifSavingHelper gif;
    bool success = gif.open(first.width(), first.height(), path, 10)
                   && gif.writeFrame(first, delay, marks);
    first = QImage();
    if (success)
        emit saving(1);
    for (int i = 1; success && i < count; ++i) {
        const QImage frame = readImageAt(reader, i);
        success = !frame.isNull();
        if (success) {
            const QImage edited = edit(frame, &marks);
            success = gif.writeFrame(edited, delay, marks);
        }
        if (success)
            emit saving(i + 1);
    }
    // A GIF that lost a frame is never published: an earlier file of that name stays.
    if (!success)
        gif.discard();
    const bool closed = success && gif.close();
    emit saveFinished(file, path, closed);
}
