#pragma once

#include <QImageIOPlugin>

// Image-format plug-in that lets QImageReader and QImageWriter handle HEIF files through
// libheif. It is linked in statically and imported with Q_IMPORT_PLUGIN(QHeifPlugin).
class QHeifPlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE "qheifplugin.json")

public:
    explicit QHeifPlugin(QObject *parent = nullptr);

    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override;
    QImageIOHandler *create(QIODevice *device, const QByteArray &format = QByteArray()) const override;
};
