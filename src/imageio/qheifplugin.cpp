#include "imageio/heiflibrary.h"
#include "imageio/qheifplugin.h"

#include "imageio/qheifhandler.h"

QHeifPlugin::QHeifPlugin(QObject *parent)
    : QImageIOPlugin(parent)
{
    // Qt creates the plug-in before it asks it about any file, so libheif is ready before
    // the first handler runs.
    HeifLibrary::init();
}

QImageIOPlugin::Capabilities QHeifPlugin::capabilities(QIODevice *device, const QByteArray &format) const
{
    const bool ours = format == "heic" || format == "heics" || format == "heif" || format == "heifs";
    if (ours && !device)
        return CanRead | CanWrite;
    if (!ours && !format.isEmpty())
        return {};
    if (!device)
        return {};

    Capabilities caps;
    if (device->isReadable() && QHeifHandler::sniffBrand(device) != 0)
        caps |= CanRead;
    if (device->isWritable())
        caps |= CanWrite;
    return caps;
}

QImageIOHandler *QHeifPlugin::create(QIODevice *device, const QByteArray &format) const
{
    QHeifHandler *handler = new QHeifHandler;
    handler->setDevice(device);
    handler->setFormat(format);
    return handler;
}
