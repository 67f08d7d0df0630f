#pragma once

#include "editing/exportoptions.h"

#include <QImage>
#include <QRunnable>
#include <QString>
#include <QThread>
#include <QVector>

class IQImageFile;
class QImageReader;

// Writes one export of the viewing page into exportFolder: the frame handed in, every image of
// the file as its own file, or all images as one animated GIF, optionally through the edit
// chain of the batch options. Reports progress with saving and the outcome with exactly one
// saveFinished, emitted last.
class IQExportThread : public QThread, public QRunnable
{
    Q_OBJECT

public:
    IQExportThread(IQImageFile *file, const QImage &image, const ExportOptions &options);
    ~IQExportThread() override;

    void run() override;

    // The file extension of an OutputFormat code; empty for a code that is not one.
    static QString exportExtension(int format);
    // Where the export writes, in exportFolder: "<name>.<extension>" for the current frame and
    // the animation (image 0), "<name>_<image>.<extension>" for each image (from 1) of all
    // frames.
    static QString outputPath(const ExportOptions &options, int image = 0);
    // Writing path would replace the file at source, under this name or another one (a link,
    // a hard link, another letter case): both reach the same device and inode.
    static bool replacesFile(const QString &path, const QString &source);

signals:
    void saving(int index);
    void saveFinished(IQImageFile *imageFile, QString file, bool successed);

private:
    void exportCurrentFrame();
    void exportAllFrames();
    void exportAnimation();
    // markColours receives the colours the edits' marks drew (see IQConvertEngine::process()).
    QImage edit(const QImage &image, QVector<QRgb> *markColours = nullptr) const;
    bool saveStill(const QImage &image, const QString &path,
                   const QVector<QRgb> &markColours) const;
    // An export never replaces the file it is made from.
    bool replacesSource(const QString &path) const;

    IQImageFile *file; // borrowed from the page
    ExportOptions options;
    QImage image;
};
