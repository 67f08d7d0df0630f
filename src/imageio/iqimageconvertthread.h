#pragma once

#include <QImage>
#include <QRunnable>
#include <QThread>

class IQImageFile;

// Applies the edit chain of the process-wide batch options to an image the page already holds.
// Emits convertFinished once, or nothing for a null image, with the edited image and what the
// screen shows of it (in sRGB, sharing its pixels when those are sRGB already).
class IQImageConvertThread : public QThread, public QRunnable
{
    Q_OBJECT

public:
    IQImageConvertThread(IQImageFile *imageFile, const QImage &image);
    ~IQImageConvertThread() override;

    void run() override;

signals:
    void convertFinished(QImage convertedImage, QImage shownImage);

private:
    IQImageFile *imageFile;
    QImage image;
};
