#include "imageio/qheifhandler.h"

#include <QDebug>
#include <QImage>
#include <QIODevice>
#include <QSize>
#include <QVariant>

#include <algorithm>
#include <cstring>

namespace {

struct HeifLibrary
{
    HeifLibrary() { heif_init(nullptr); }
    ~HeifLibrary() { heif_deinit(); }
};

struct HandleRelease
{
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease
{
    void operator()(heif_image *image) const { heif_image_release(image); }
};
struct EncoderRelease
{
    void operator()(heif_encoder *encoder) const { heif_encoder_release(encoder); }
};
struct ContextFree
{
    void operator()(heif_context *ctx) const { heif_context_free(ctx); }
};

using HandlePtr = std::unique_ptr<heif_image_handle, HandleRelease>;
using ImagePtr = std::unique_ptr<heif_image, ImageRelease>;
using EncoderPtr = std::unique_ptr<heif_encoder, EncoderRelease>;
using ContextPtr = std::unique_ptr<heif_context, ContextFree>;

bool failed(const heif_error &err)
{
    return err.code != heif_error_Ok;
}

} // namespace

void heifLibraryInit()
{
    static HeifLibrary library;
}

heif_error heifWriteToDevice(heif_context *, const void *data, size_t size, void *userdata)
{
    auto *device = static_cast<QIODevice *>(userdata);
    if (static_cast<qint64>(size) < 0)
        return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "size too big"};
    const qint64 written = device ? device->write(static_cast<const char *>(data), static_cast<qint64>(size)) : -1;
    if (written != static_cast<qint64>(size))
        return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "not all data written"};
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

void heifImageCleanup(void *info)
{
    heif_image_release(static_cast<heif_image *>(info));
}

QHeifHandler::QHeifHandler()
{
    heifLibraryInit();
}

QHeifHandler::~QHeifHandler() = default;

int QHeifHandler::sniffBrand(QIODevice *device)
{
    if (!device)
        return 0;
    const QByteArray head = device->peek(12);
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return 0;
    const QByteArray brand = head.mid(8, 4);
    if (brand == "mif1")
        return 1;
    if (brand == "msf1")
        return 2;
    if (brand == "heic" || brand == "heix")
        return 3;
    if (brand == "hevc" || brand == "hevx")
        return 4;
    return 0;
}

bool QHeifHandler::canRead() const
{
    switch (sniffBrand(device())) {
    case 1:
        setFormat("heif");
        return true;
    case 2:
        setFormat("heifs");
        return true;
    case 3:
        setFormat("heic");
        return true;
    case 4:
        setFormat("heics");
        return true;
    default:
        return false;
    }
}

void QHeifHandler::loadContext() const
{
    QIODevice *dev = device();
    if (!dev)
        return;
    if (context) {
        qDebug("QHeifHandler::loadContext() fcontext already loaded");
        return;
    }

    QByteArray data = dev->readAll();
    if (data.isEmpty()) {
        qDebug("QHeifHandler::loadContext() failed to read file data");
        return;
    }

    std::shared_ptr<heif_context> ctx(heif_context_alloc(), heif_context_free);
    if (!ctx) {
        qDebug("QHeifHandler::loadContext() failed to alloc context");
        return;
    }

    heif_error err = heif_context_read_from_memory_without_copy(ctx.get(), data.constData(),
                                                                static_cast<size_t>(data.size()), nullptr);
    if (failed(err)) {
        qDebug("QHeifHandler::loadContext() failed to read context: %s", err.message);
        return;
    }

    const int count = heif_context_get_number_of_top_level_images(ctx.get());
    QVector<heif_item_id> ids(std::max(count, 0), 0);
    if (!ids.isEmpty())
        heif_context_get_list_of_top_level_image_IDs(ctx.get(), ids.data(), ids.size());

    heif_item_id primary = 0;
    err = heif_context_get_primary_image_ID(ctx.get(), &primary);
    if (failed(err)) {
        qDebug("QHeifHandler::loadContext() failed to get primary ID: %s", err.message);
        return;
    }

    const int index = ids.indexOf(primary);
    if (index < 0) {
        qDebug("QHeifHandler::loadContext() primary image not found in id list");
        return;
    }

    auto loaded = std::make_unique<QHeifContext>();
    loaded->fileData = std::move(data);
    loaded->heifContext = std::move(ctx);
    loaded->imageIds = std::move(ids);
    loaded->currentIndex = index;
    context = std::move(loaded);
}

bool QHeifHandler::read(QImage *image)
{
    if (!image) {
        qWarning("QHeifHandler::read() QImage to read into is null");
        return false;
    }
    loadContext();
    if (!context) {
        qWarning("QHeifHandler::read() failed to create context");
        return false;
    }

    heif_image_handle *rawHandle = nullptr;
    heif_error err = heif_context_get_image_handle(context->heifContext.get(),
                                                   context->imageIds.at(context->currentIndex), &rawHandle);
    HandlePtr handle(rawHandle);
    if (failed(err) || !handle) {
        qDebug("QHeifHandler::read() failed to get image handle: %s", err.message);
        return false;
    }

    heif_image *rawImage = nullptr;
    err = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    ImagePtr decoded(rawImage);
    if (failed(err) || !decoded) {
        qDebug("QHeifHandler::read() failed to decode image: %s", err.message);
        return false;
    }

    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    if (width <= 0 || height <= 0) {
        qWarning("QHeifHandler::read() invalid image size: %d x %d", width, height);
        return false;
    }

    int stride = 0;
    // The decoded image belongs to the QImage alone, so its plane is handed over writable: edits
    // (a new resolution, an in-place conversion) then work on libheif's buffer instead of
    // copying 48 MB of a 12-megapixel photo first.
    uint8_t *plane = heif_image_get_plane(decoded.get(), heif_channel_interleaved, &stride);
    if (!plane) {
        qWarning("QHeifHandler::read() pixel data not found");
        return false;
    }
    if (stride <= 0) {
        qWarning("QHeifHandler::read() invalid stride: %d", stride);
        return false;
    }

    const QImage::Format format = heif_image_get_chroma_format(decoded.get()) == heif_chroma_interleaved_RGB
                                      ? QImage::Format_RGB888
                                      : QImage::Format_RGBA8888;
    // The QImage takes over the decoded image and releases it with its last copy.
    QImage result(plane, width, height, stride, format, heifImageCleanup, decoded.get());
    if (result.isNull()) {
        // Qt did not take the buffer (for example beyond its size limit); ours to release.
        qWarning("QHeifHandler::read() failed to create QImage of %d x %d", width, height);
        return false;
    }
    decoded.release();
    *image = result;
    return true;
}

bool QHeifHandler::write(const QImage &image)
{
    QIODevice *dev = device();
    if (!dev) {
        qWarning("QHeifHandler::write() device null before write");
        return false;
    }
    if (image.isNull()) {
        qWarning("QHeifHandler::write() source image is null");
        return false;
    }

    const QImage source = image.convertToFormat(QImage::Format_RGBA8888);
    const int width = source.width();
    const int height = source.height();
    if (source.isNull() || width <= 0 || height <= 0) {
        qWarning("QHeifHandler::write() source image format conversion failed");
        return false;
    }

    heif_image *rawImage = nullptr;
    heif_error err = heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, &rawImage);
    ImagePtr heifImage(rawImage);
    if (failed(err) || !heifImage) {
        qWarning("QHeifHandler::write() dest image creation failed: %s", err.message);
        return false;
    }

    // libheif counts the bit depth of an interleaved plane per component.
    err = heif_image_add_plane(heifImage.get(), heif_channel_interleaved, width, height, 8);
    if (failed(err)) {
        qDebug("QHeifHandler::write() failed to add image plane: %s", err.message);
        return false;
    }

    int destStride = 0;
    uint8_t *dest = heif_image_get_plane(heifImage.get(), heif_channel_interleaved, &destStride);
    if (!dest) {
        qWarning("QHeifHandler::write() could not get libheif image plane");
        return false;
    }
    if (destStride < 1) {
        qWarning("QHeifHandler::write() invalid destination stride: %d", destStride);
        return false;
    }

    const uchar *bits = source.constBits();
    const int lineBytes = source.bytesPerLine();
    if (!bits) {
        qWarning("QHeifHandler::write() source image data is null");
        return false;
    }
    if (lineBytes < 1) {
        qWarning("QHeifHandler::write() invalid source image stride: %d", lineBytes);
        return false;
    }
    if (destStride < lineBytes) {
        qWarning("QHeifHandler::write() source line larger than destination");
        return false;
    }
    for (int y = 0; y < height; ++y)
        std::memcpy(dest + static_cast<size_t>(y) * destStride, source.constScanLine(y), static_cast<size_t>(lineBytes));

    heif_encoder *rawEncoder = nullptr;
    err = heif_context_get_encoder_for_format(nullptr, heif_compression_HEVC, &rawEncoder);
    EncoderPtr encoder(rawEncoder);
    if (failed(err) || !encoder) {
        qWarning("QHeifHandler::write() failed to get encoder: %s", err.message);
        return false;
    }

    err = heif_encoder_set_lossy_quality(encoder.get(), quality);
    if (failed(err)) {
        qWarning("QHeifHandler::write() failed to set quality: %s", err.message);
        return false;
    }

    ContextPtr ctx(heif_context_alloc());
    if (!ctx) {
        qWarning("QHeifHandler::write() failed to alloc context");
        return false;
    }

    heif_image_handle *rawHandle = nullptr;
    err = heif_context_encode_image(ctx.get(), heifImage.get(), encoder.get(), nullptr, &rawHandle);
    HandlePtr handle(rawHandle);
    if (failed(err) || !handle) {
        qWarning("QHeifHandler::write() failed to encode image: %s", err.message);
        return false;
    }

    heif_writer writer;
    writer.writer_api_version = 1;
    writer.write = heifWriteToDevice;
    err = heif_context_write(ctx.get(), &writer, dev);
    if (failed(err)) {
        qWarning("QHeifHandler::write() failed to write image: %s", err.message);
        return false;
    }
    return true;
}

QVariant QHeifHandler::option(ImageOption option) const
{
    if (!supportsOption(option))
        return QVariant();
    loadContext();
    if (!context) {
        qDebug("QHeifHandler::option() failed to create context");
        return QVariant();
    }
    if (option != Size)
        return QVariant();

    heif_image_handle *rawHandle = nullptr;
    const heif_error err = heif_context_get_image_handle(context->heifContext.get(),
                                                         context->imageIds.at(context->currentIndex), &rawHandle);
    HandlePtr handle(rawHandle);
    if (failed(err) || !handle) {
        qDebug("QHeifHandler::option() failed to get image handle: %s", err.message);
        return QVariant();
    }
    return QSize(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
}

void QHeifHandler::setOption(ImageOption option, const QVariant &value)
{
    if (option != Quality)
        return;
    bool ok = false;
    const int q = value.toInt(&ok);
    if (ok && q >= 0 && q <= 100)
        quality = q;
}

bool QHeifHandler::supportsOption(ImageOption option) const
{
    QIODevice *dev = device();
    if (dev && !dev->isSequential())
        return option == Size || option == Quality || option == Animation;
    return option == Animation;
}

bool QHeifHandler::jumpToNextImage()
{
    if (!context) {
        qDebug("QHeifHandler::jumpToNextImage() failed to create context");
        return false;
    }
    return jumpToImage(context->currentIndex + 1);
}

bool QHeifHandler::jumpToImage(int imageNumber)
{
    loadContext();
    if (!context) {
        qDebug("QHeifHandler::jumpToImage() failed to create context");
        return false;
    }
    if (imageNumber < 0 || imageNumber >= context->imageIds.size()) {
        qDebug() << "QHeifHandler::jumpToImage() error" << imageNumber;
        return false;
    }
    context->currentIndex = imageNumber;
    return true;
}

int QHeifHandler::loopCount() const
{
    return -1;
}

int QHeifHandler::imageCount() const
{
    loadContext();
    if (!context) {
        qDebug("QHeifHandler::imageCount() error");
        return 0;
    }
    return context->imageIds.size();
}

int QHeifHandler::nextImageDelay() const
{
    return 100;
}

int QHeifHandler::currentImageNumber() const
{
    if (!context) {
        qDebug("QHeifHandler::currentImageNumber() error");
        return -1;
    }
    return context->currentIndex;
}
