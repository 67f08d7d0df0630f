/*
 * Runs the process-wide batch options' edit chain on an image the page already holds, off the GUI
 * thread, then emits the edited image with its screen copy.
 */
#include "imageio/iqimageconvertthread.h"

#include "common/screencolour.h"
#include "convert/batchoptions.h"
#include "convert/iqconvertengine.h"

IQImageConvertThread::IQImageConvertThread(IQImageFile *imageFile, const QImage &image)
    : imageFile(imageFile)
    , image(image)
{
}

IQImageConvertThread::~IQImageConvertThread() = default;

void IQImageConvertThread::run()
{
    if (image.isNull())
        return;
    IQConvertEngine engine(batchOptions());
    const QImage converted = engine.process(image);
    emit convertFinished(converted, ScreenColour::forScreen(converted));
}
