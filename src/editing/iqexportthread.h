#pragma once

#include "editing/exportoptions.h"

#include <QImage>
#include <QRunnable>
#include <QString>
#include <QThread>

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

signals:
    void saving(int index);
    void saveFinished(IQImageFile *imageFile, QString file, bool successed);

private:
    void exportCurrentFrame();
    void exportAllFrames();
    void exportAnimation();
    QImage edit(const QImage &image) const;
    bool saveStill(const QImage &image, const QString &path) const;
    QString singlePath() const;

    IQImageFile *file; // borrowed from the page
    ExportOptions options;
    QImage image;
};
