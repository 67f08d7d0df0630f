#pragma once

#include <QImageIOPlugin>

class QImageReader;

// Image-format plug-in that lets QImageReader and QImageWriter handle HEIF files through
// libheif, and under a key of its own reads PNG files with libpng's memory held within bounds
// (QPngHandler), JPEG files with a limit of scans (QScreenedJpegHandler), and BMP, GIF, WebP and
// TIFF files through Qt's own readers with a resolution of 72 dpi where they state none
// (QOtherFormatHandler). It is linked in statically and imported with
// Q_IMPORT_PLUGIN(QHeifPlugin).
class QHeifPlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE "qheifplugin.json")

public:
    explicit QHeifPlugin(QObject *parent = nullptr);

    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override;
    QImageIOHandler *create(QIODevice *device, const QByteArray &format = QByteArray()) const override;

    // The format key only this plug-in answers to. Qt asks the plug-ins installed on the system
    // before the ones linked in, so a reader told "heif" or "heic", or left to pick by the
    // suffix, takes another HEIF plug-in of the system where there is one, and that one would
    // decode inside the program.
    static QByteArray ownKey();
    // The key of the plug-in's PNG reader, which only it answers to. Qt's own PNG reader lets
    // a chunk's declared length decide how much libpng allocates.
    static QByteArray pngKey();
    // The key of the plug-in's JPEG reader (QScreenedJpegHandler): Qt's own, behind a limit of
    // scans that it does not have.
    static QByteArray jpegKey();
    // The key of a handler that reads nothing: content of a format the program has no use
    // for goes there instead of to Qt's reader of it.
    static QByteArray declinedKey();
    // The formats, as Qt's readers name them, that the program reads through Qt's own readers
    // (photos misnamed, watermarks, animations): BMP, GIF, WebP and TIFF.
    static bool isReadByQt(const QByteArray &format);
    // The key under which a format that isReadByQt() is read: this plug-in's, whose handler
    // (QOtherFormatHandler) reads through Qt's reader of the format and gives a picture that
    // states no resolution 72 dpi, not the screen's. Any other format is returned as it is.
    static QByteArray readerKey(const QByteArray &format);
    // When the reader's device holds HEIF content (by its brand), PNG or JPEG content (by its
    // signature), or content of a format that isReadByQt() (as Qt's readers tell it), read from
    // where the device stands, makes the reader use this plug-in's handler for it and no other,
    // and returns true. Content that one of Qt's other readers owns up to but that is not of
    // such a format (an icon, an X11 bitmap, an MNG...), and a TIFF of more than 1,000 pages,
    // goes to a handler that reads nothing, and true is returned too: the reader then fails on
    // it, without trying another. Content no reader owns up to is left to the reader as it was
    // set up.
    static bool claim(QImageReader *reader);

private:
    // The format whose readerKey() key is; empty for any other key.
    static QByteArray qtFormatOf(const QByteArray &key);
};
