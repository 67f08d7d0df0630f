#include "imageio/iqimagereadthread.h"

#include "common/fileutils.h"
#include "convert/batchoptions.h"
#include "convert/iqconvertengine.h"
#include "imageio/iqimagefile.h"
#include "imageio/qheicmovie.h"
#include "imageio/qstdmovie.h"

#include <QImageReader>
#include <QMetaType>

IQImageReadThread::IQImageReadThread(IQImageFile *imageFile, int index, bool applySettings)
    : imageFile(imageFile)
    , index(index)
    , applySettings(applySettings)
{
    // Both pointer types cross to the GUI thread in queued signals; registering them here means
    // no receiver can forget it (registering twice is harmless).
    qRegisterMetaType<IQImageFile *>("IQImageFile*");
    qRegisterMetaType<QMovieProxy *>("QMovieProxy*");
}

IQImageReadThread::~IQImageReadThread() = default;

void IQImageReadThread::run()
{
    const QString path = imageFile->absoluteFilePath();
    const bool isHeif = isHeifFile(path);

    if (!isAnimated(isHeif)) {
        readStill();
        return;
    }

    if (isHeif) {
        auto *movie = new QHEICMovie;
        if (movie->open(path) && movie->frameCount() > 1) {
            imageFile->setKind(2);
            movie->jumpToFrame(0);
            emit readAnimationFinished(imageFile, movie);
            return;
        }
        delete movie;
        readStill();
        return;
    }

    auto *movie = new QStdMovie;
    movie->open(path, imageFile->format().toUtf8());
    emit readAnimationFinished(imageFile, movie);
}

bool IQImageReadThread::isAnimated(bool isHeif)
{
    if (imageFile->kind() == 2)
        return true;
    if (isHeif) {
        QImageReader reader(imageFile->absoluteFilePath());
        return reader.imageCount() > 1;
    }
    return false;
}

void IQImageReadThread::readStill()
{
    QImageReader reader(imageFile->absoluteFilePath());
    reader.setAutoTransform(true);
    const QImage decoded = reader.read();
    if (decoded.isNull()) {
        emit readStaticFinished(imageFile, QImage(), QImage(), false);
        return;
    }

    // Handed on at its own size: ARGB32 rows are 4-byte aligned whatever the width, and a
    // stretched copy would end up in exported files.
    const QImage image = decoded.convertToFormat(QImage::Format_ARGB32);

    QImage converted;
    if (applySettings) {
        IQConvertEngine engine(batchOptions());
        converted = engine.process(image);
    }
    emit readStaticFinished(imageFile, image, converted, update);
}
