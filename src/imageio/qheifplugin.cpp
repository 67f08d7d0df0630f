#include "imageio/heiflibrary.h"
#include "imageio/qheifplugin.h"

#include "imageio/qheifhandler.h"
#include "imageio/jpegscanlimit.h"
#include "imageio/qdeclinedformathandler.h"
#include "imageio/qotherformathandler.h"
#include "imageio/qpnghandler.h"
#include "imageio/qscreenedjpeghandler.h"

#include <QImageReader>

#include <algorithm>
#include <iterator>

QHeifPlugin::QHeifPlugin(QObject *parent)
    : QImageIOPlugin(parent)
{
    // Qt creates the plug-in before it asks it about any file, so libheif is ready before
    // the first handler runs.
    HeifLibrary::init();
}

QImageIOPlugin::Capabilities QHeifPlugin::capabilities(QIODevice *device, const QByteArray &format) const
{
    if (format == ownKey())
        return device ? capabilities(device, QByteArray()) & CanRead : CanRead;
    if (format == pngKey())
        return !device || (device->isReadable() && QPngHandler::isPng(device)) ? CanRead
                                                                             : Capabilities();
    if (format == jpegKey())
        return !device || (device->isReadable() && JpegScanLimit::isJpeg(device)) ? CanRead
                                                                                 : Capabilities();
    if (format == declinedKey())
        return CanRead;
    // Qt's reader of the format judges the content once the handler is made: a reader cannot
    // be made while Qt is making this one's handler.
    if (!qtFormatOf(format).isEmpty())
        return CanRead;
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
    if (format == pngKey()) {
        auto *handler = new QPngHandler;
        handler->setDevice(device);
        handler->setFormat(QByteArrayLiteral("png"));
        return handler;
    }
    if (format == jpegKey()) {
        auto *handler = new QScreenedJpegHandler;
        handler->setDevice(device);
        handler->setFormat(QByteArrayLiteral("jpeg"));
        return handler;
    }
    const QByteArray qtFormat = qtFormatOf(format);
    if (!qtFormat.isEmpty()) {
        auto *handler = new QOtherFormatHandler(qtFormat);
        handler->setDevice(device);
        handler->setFormat(qtFormat);
        return handler;
    }
    if (format == declinedKey()) {
        auto *handler = new QDeclinedFormatHandler;
        handler->setDevice(device);
        handler->setFormat(format);
        return handler;
    }
    QHeifHandler *handler = new QHeifHandler;
    handler->setDevice(device);
    // The private key is how a reader was pointed here; the handler tells the real format
    // once it has read the brand.
    handler->setFormat(format == ownKey() ? QByteArrayLiteral("heif") : format);
    return handler;
}

QByteArray QHeifPlugin::ownKey()
{
    return QByteArrayLiteral("lumora-heif");
}

QByteArray QHeifPlugin::pngKey()
{
    return QByteArrayLiteral("lumora-png");
}

QByteArray QHeifPlugin::jpegKey()
{
    return QByteArrayLiteral("lumora-jpeg");
}

QByteArray QHeifPlugin::declinedKey()
{
    return QByteArrayLiteral("lumora-declined");
}

bool QHeifPlugin::isReadByQt(const QByteArray &format)
{
    static const QByteArray formats[] = {"bmp", "gif", "webp", "tiff", "tif"};
    return std::find(std::begin(formats), std::end(formats), format.toLower()) != std::end(formats);
}

QByteArray QHeifPlugin::readerKey(const QByteArray &format)
{
    if (!isReadByQt(format))
        return format;
    const QByteArray name = format.toLower();
    return QByteArrayLiteral("lumora-") + (name == "tif" ? QByteArrayLiteral("tiff") : name);
}

QByteArray QHeifPlugin::qtFormatOf(const QByteArray &key)
{
    static const QByteArray formats[] = {"bmp", "gif", "webp", "tiff"};
    for (const QByteArray &format : formats) {
        if (key == QByteArrayLiteral("lumora-") + format)
            return format;
    }
    return QByteArray();
}

namespace {

// Readers of a TIFF go back to the file's first page for every page they jump to, so going
// over the pages, as a batch does to learn the largest, takes time that grows with the square
// of their number: 50,000 pages of one pixel (5.7 MB) kept it busy for 45 s.
constexpr int MaxTiffPages = 1000;

// The number of pages Qt's TIFF reader counts from where the device stands; the device is
// left there.
int tiffPages(QIODevice *device)
{
    const qint64 start = device->pos();
    int pages = 0;
    {
        QImageReader reader(device, QByteArrayLiteral("tiff"));
        reader.setAutoDetectImageFormat(false);
        pages = reader.imageCount();
    }
    device->seek(start);
    return pages;
}

} // namespace

bool QHeifPlugin::claim(QImageReader *reader)
{
    QByteArray key;
    QIODevice *device = reader->device();
    if (QHeifHandler::sniffBrand(device) != 0) {
        key = ownKey();
    } else if (QPngHandler::isPng(device)) {
        key = pngKey();
    } else if (JpegScanLimit::isJpeg(device)) {
        key = jpegKey();
    } else {
        // What Qt's readers tell by content, as the reader would ask them after the suffix's.
        // Content none of them owns up to is left as it was: the reader fails on it.
        const QByteArray format = device ? QImageReader::imageFormat(device) : QByteArray();
        if (format.isEmpty())
            return false;
        const bool tiff = format == "tiff" || format == "tif";
        key = isReadByQt(format) && !(tiff && tiffPages(device) > MaxTiffPages) ? readerKey(format)
                                                                                : declinedKey();
    }
    reader->setFormat(key);
    reader->setAutoDetectImageFormat(false);
    return true;
}
