// An image plug-in for HEIF as another package of the system could install one: it answers to
// the keys "heic" and "heif" and takes any ISO media file by its content. Its pictures are 8 x 8
// and magenta, and it says they are to be turned by 90 degrees, so that a test sees at once
// whether a reader went to it instead of the program's own decoder. It is loaded from a plug-in
// folder of its own (QT_PLUGIN_PATH), as Qt loads the system's plug-ins.
#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QVariant>

namespace {

bool isoMedia(QIODevice *device)
{
    return device && device->peek(12).mid(4, 4) == "ftyp";
}

class ForeignHeifHandler : public QImageIOHandler
{
public:
    bool canRead() const override { return isoMedia(device()); }
    bool read(QImage *image) override
    {
        device()->readAll();
        *image = QImage(8, 8, QImage::Format_RGB32);
        image->fill(Qt::magenta);
        return true;
    }
    bool supportsOption(ImageOption option) const override
    {
        return option == Size || option == ImageTransformation;
    }
    QVariant option(ImageOption option) const override
    {
        if (option == Size)
            return QSize(8, 8);
        if (option == ImageTransformation)
            return int(TransformationRotate90);
        return QVariant();
    }
};

} // namespace

class ForeignHeifPlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "foreignheifplugin.json")

public:
    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override
    {
        if (format == "heic" || format == "heif" || format == "heics" || format == "heifs")
            return CanRead;
        if (!format.isEmpty())
            return {};
        return isoMedia(device) ? CanRead : Capabilities();
    }
    QImageIOHandler *create(QIODevice *device, const QByteArray &format) const override
    {
        auto *handler = new ForeignHeifHandler;
        handler->setDevice(device);
        handler->setFormat(format);
        return handler;
    }
};

#include "foreignheifplugin.moc"
