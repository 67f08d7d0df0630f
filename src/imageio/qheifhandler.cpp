#include "imageio/qheifhandler.h"

#include "common/imagelimits.h"
#include "common/imagemetadata.h"
#include "imageio/heifdecodingthreads.h"
#include "imageio/heifhevcdecoder.h"
#include "imageio/heifpointers.h"
#include "imageio/heifrgbadecoder.h"
#include "imageio/imageiologging.h"

#include <QColorSpace>
#include <QDebug>
#include <QImage>
#include <QIODevice>
#include <QSize>
#include <QVariant>

#include <algorithm>
#include <cstring>

namespace {

// The codecs are plug-ins of libheif, found in its plug-in folder (or the folders named by
// LIBHEIF_PLUGIN_PATH). When that finds no HEVC decoder, the folder of the libheif we were built
// against is tried as well. HEVC is decoded by our own plug-in, registered ahead of those.
struct HeifLibrary
{
    HeifLibrary()
    {
        const heif_error err = heif_init(nullptr);
        if (err.code != heif_error_Ok)
            qCWarning(lcHeif, "heif_init() failed: %s", err.message);
#ifdef LUMORA_HEIF_PLUGIN_DIR
        if (!heif_have_decoder_for_format(heif_compression_HEVC)) {
            const heif_error loaded = heif_load_plugins(LUMORA_HEIF_PLUGIN_DIR, nullptr, nullptr, 0);
            if (loaded.code != heif_error_Ok)
                qCWarning(lcHeif, "failed to load libheif plug-ins from %s: %s", LUMORA_HEIF_PLUGIN_DIR,
                          loaded.message);
        }
#endif
        HeifHevcDecoder::registerWithLibheif();
        if (!heif_have_decoder_for_format(heif_compression_HEVC))
            qCWarning(lcHeif, "libheif has no HEVC decoder: HEIC images cannot be decoded");
    }
    ~HeifLibrary() { heif_deinit(); }
};

// Upper bounds of what is taken from a file's metadata.
constexpr size_t MaxColourProfileBytes = 4 << 20;
constexpr size_t MaxExifBytes = 4 << 20;

// The colour space of an nclx description, for the transfer curves that have an SDR meaning.
// Video transfer codes (BT.709 and its relatives) are shown with the sRGB curve, as displays
// do with photos; PQ, HLG and the like get no colour space at all.
QColorSpace nclxColourSpace(const heif_color_profile_nclx &nclx)
{
    QColorSpace::TransferFunction transfer;
    float gamma = 0.0f;
    switch (int(nclx.transfer_characteristics)) {
    case 1: // BT.709
    case 2: // unspecified
    case 6: // BT.601
    case 13: // sRGB
    case 14: // BT.2020, 10 bit
    case 15: // BT.2020, 12 bit
        transfer = QColorSpace::TransferFunction::SRgb;
        break;
    case 4:
        transfer = QColorSpace::TransferFunction::Gamma;
        gamma = 2.2f;
        break;
    case 5:
        transfer = QColorSpace::TransferFunction::Gamma;
        gamma = 2.8f;
        break;
    case 8:
        transfer = QColorSpace::TransferFunction::Linear;
        break;
    default:
        return QColorSpace();
    }

    switch (int(nclx.color_primaries)) {
    case 1: // BT.709, the sRGB primaries
    case 2: // unspecified
        return QColorSpace(QColorSpace::Primaries::SRgb, transfer, gamma);
    case 12: // SMPTE EG 432-1, Display P3
        return QColorSpace(QColorSpace::Primaries::DciP3D65, transfer, gamma);
    default:
        break;
    }
    // Other primaries as libheif decoded them from their code.
    const auto sane = [](float v) { return v > 0.0f && v < 1.0f; };
    const float values[] = {nclx.color_primary_white_x, nclx.color_primary_white_y,
                            nclx.color_primary_red_x,   nclx.color_primary_red_y,
                            nclx.color_primary_green_x, nclx.color_primary_green_y,
                            nclx.color_primary_blue_x,  nclx.color_primary_blue_y};
    for (float v : values)
        if (!sane(v))
            return QColorSpace();
    const QColorSpace space(QPointF(values[0], values[1]), QPointF(values[2], values[3]),
                            QPointF(values[4], values[5]), QPointF(values[6], values[7]), transfer, gamma);
    return space.isValid() ? space : QColorSpace();
}

// The image's colour space: its ICC profile when it has one Qt understands, else its nclx
// description; invalid when it has neither.
QColorSpace colourSpaceOf(const heif_image_handle *handle)
{
    const size_t iccSize = heif_image_handle_get_raw_color_profile_size(handle);
    if (iccSize > 0 && iccSize <= MaxColourProfileBytes) {
        QByteArray icc(int(iccSize), Qt::Uninitialized);
        if (!heifFailed(heif_image_handle_get_raw_color_profile(handle, icc.data()))) {
            const QColorSpace space = QColorSpace::fromIccProfile(icc);
            if (space.isValid())
                return space;
            qCDebug(lcHeif, "QHeifHandler::read() colour profile not understood");
        }
    }
    heif_color_profile_nclx *nclx = nullptr;
    if (heifFailed(heif_image_handle_get_nclx_color_profile(handle, &nclx)) || !nclx)
        return QColorSpace();
    const QColorSpace space = nclxColourSpace(*nclx);
    heif_nclx_color_profile_free(nclx);
    return space;
}

// The image's first EXIF block as a TIFF structure (from its byte-order mark on), or empty.
// libheif's block starts with a 4-byte big-endian offset from its end to the TIFF header.
QByteArray exifOf(const heif_image_handle *handle)
{
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1)
        return {};
    const size_t size = heif_image_handle_get_metadata_size(handle, id);
    if (size < 4 + 8 || size > MaxExifBytes)
        return {};
    QByteArray block(int(size), Qt::Uninitialized);
    if (heifFailed(heif_image_handle_get_metadata(handle, id, block.data())))
        return {};

    const auto isTiffStart = [&block](qsizetype at) {
        if (at < 0 || at + 4 > block.size())
            return false;
        const char *p = block.constData() + at;
        return std::memcmp(p, "II*\0", 4) == 0 || std::memcmp(p, "MM\0*", 4) == 0;
    };
    const auto *u = reinterpret_cast<const uchar *>(block.constData());
    const quint32 offset = (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
    qsizetype start = -1;
    if (offset <= quint32(block.size() - 4) && isTiffStart(4 + qsizetype(offset))) {
        start = 4 + qsizetype(offset);
    } else {
        // Some writers get the offset wrong; the header is then usually right behind it, or
        // behind an "Exif\0\0" marker.
        for (qsizetype at : {qsizetype(4), qsizetype(10)})
            if (isTiffStart(at)) {
                start = at;
                break;
            }
    }
    if (start < 0) {
        qCDebug(lcHeif, "QHeifHandler::read() EXIF block without a TIFF header");
        return {};
    }
    return block.mid(int(start));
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
        qCDebug(lcHeif, "QHeifHandler::loadContext() fcontext already loaded");
        return;
    }

    QByteArray data = dev->readAll();
    if (data.isEmpty()) {
        qCDebug(lcHeif, "QHeifHandler::loadContext() failed to read file data");
        return;
    }

    std::shared_ptr<heif_context> ctx(heif_context_alloc(), heif_context_free);
    if (!ctx) {
        qCDebug(lcHeif, "QHeifHandler::loadContext() failed to alloc context");
        return;
    }
    if (HeifDecodingThreads::current() >= 0)
        heif_context_set_max_decoding_threads(ctx.get(), HeifDecodingThreads::current());

    // libheif refuses anything beyond the program's pixel limit while it parses and decodes, so
    // no buffer is sized by a file's claim past that.
    if (heif_security_limits *limits = heif_context_get_security_limits(ctx.get())) {
        if (limits->max_image_size_pixels == 0 || limits->max_image_size_pixels > quint64(MaxImagePixels))
            limits->max_image_size_pixels = quint64(MaxImagePixels);
    }

    heif_error err = heif_context_read_from_memory_without_copy(ctx.get(), data.constData(),
                                                                static_cast<size_t>(data.size()), nullptr);
    if (heifFailed(err)) {
        qCDebug(lcHeif, "QHeifHandler::loadContext() failed to read context: %s", err.message);
        return;
    }

    const int count = heif_context_get_number_of_top_level_images(ctx.get());
    QVector<heif_item_id> ids(std::max(count, 0), 0);
    if (!ids.isEmpty())
        heif_context_get_list_of_top_level_image_IDs(ctx.get(), ids.data(), ids.size());

    heif_item_id primary = 0;
    err = heif_context_get_primary_image_ID(ctx.get(), &primary);
    if (heifFailed(err)) {
        qCDebug(lcHeif, "QHeifHandler::loadContext() failed to get primary ID: %s", err.message);
        return;
    }

    const int index = ids.indexOf(primary);
    if (index < 0) {
        qCDebug(lcHeif, "QHeifHandler::loadContext() primary image not found in id list");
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
        qCWarning(lcHeif, "QHeifHandler::read() QImage to read into is null");
        return false;
    }
    loadContext();
    if (!context) {
        qCWarning(lcHeif, "QHeifHandler::read() failed to create context");
        return false;
    }

    heif_image_handle *rawHandle = nullptr;
    heif_error err = heif_context_get_image_handle(context->heifContext.get(),
                                                   context->imageIds.at(context->currentIndex), &rawHandle);
    HeifHandlePtr handle(rawHandle);
    if (heifFailed(err) || !handle) {
        qCDebug(lcHeif, "QHeifHandler::read() failed to get image handle: %s", err.message);
        return false;
    }

    // The declared size (after rotation and cropping) and the stored one must both lie within
    // the pixel limit before anything is decoded.
    const int declaredWidth = heif_image_handle_get_width(handle.get());
    const int declaredHeight = heif_image_handle_get_height(handle.get());
    const int storedWidth = heif_image_handle_get_ispe_width(handle.get());
    const int storedHeight = heif_image_handle_get_ispe_height(handle.get());
    if (!withinPixelLimit(declaredWidth, declaredHeight)
        || (storedWidth > 0 && storedHeight > 0 && !withinPixelLimit(storedWidth, storedHeight))) {
        qCWarning(lcHeif, "QHeifHandler::read() image size refused: %d x %d", declaredWidth, declaredHeight);
        return false;
    }

    HeifImagePtr decoded;
    {
        // A coded picture larger than the image it belongs to is refused before it is decoded.
        HeifHevcDecoder::ExpectedPictures expected(handle.get());
        decoded.reset(HeifRgbaDecoder::decode(handle.get(), &err));
    }
    if (heifFailed(err) || !decoded) {
        qCDebug(lcHeif, "QHeifHandler::read() failed to decode image: %s", err.message);
        return false;
    }

    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    if (width <= 0 || height <= 0) {
        qCWarning(lcHeif, "QHeifHandler::read() invalid image size: %d x %d", width, height);
        return false;
    }
    // libheif does not hold the coded picture to the size the file declares; a picture of
    // another size is not the image the file describes.
    if (width != declaredWidth || height != declaredHeight) {
        qCWarning(lcHeif, "QHeifHandler::read() decoded size %d x %d differs from the declared %d x %d", width,
                  height, declaredWidth, declaredHeight);
        return false;
    }

    int stride = 0;
    // The decoded image belongs to the QImage alone, so its plane is handed over writable: edits
    // (a new resolution, an in-place conversion) then work on libheif's buffer instead of
    // copying 48 MB of a 12-megapixel photo first.
    uint8_t *plane = heif_image_get_plane(decoded.get(), heif_channel_interleaved, &stride);
    if (!plane) {
        qCWarning(lcHeif, "QHeifHandler::read() pixel data not found");
        return false;
    }
    if (stride <= 0) {
        qCWarning(lcHeif, "QHeifHandler::read() invalid stride: %d", stride);
        return false;
    }

    const QImage::Format format = heif_image_get_chroma_format(decoded.get()) == heif_chroma_interleaved_RGB
                                      ? QImage::Format_RGB888
                                      : QImage::Format_RGBA8888;
    // The QImage takes over the decoded image and releases it with its last copy.
    QImage result(plane, width, height, stride, format, heifImageCleanup, decoded.get());
    if (result.isNull()) {
        // Qt did not take the buffer (for example beyond its size limit); ours to release.
        qCWarning(lcHeif, "QHeifHandler::read() failed to create QImage of %d x %d", width, height);
        return false;
    }
    decoded.release();
    // Both only touch the image's own header: the pixels stay libheif's.
    const QColorSpace space = colourSpaceOf(handle.get());
    if (space.isValid())
        result.setColorSpace(space);
    ImageMetadata::setExif(result, exifOf(handle.get()));
    *image = result;
    return true;
}

bool QHeifHandler::write(const QImage &image)
{
    QIODevice *dev = device();
    if (!dev) {
        qCWarning(lcHeif, "QHeifHandler::write() device null before write");
        return false;
    }
    if (image.isNull()) {
        qCWarning(lcHeif, "QHeifHandler::write() source image is null");
        return false;
    }

    const QImage source = image.convertToFormat(QImage::Format_RGBA8888);
    const int width = source.width();
    const int height = source.height();
    if (source.isNull() || width <= 0 || height <= 0) {
        qCWarning(lcHeif, "QHeifHandler::write() source image format conversion failed");
        return false;
    }

    heif_image *rawImage = nullptr;
    heif_error err = heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, &rawImage);
    HeifImagePtr heifImage(rawImage);
    if (heifFailed(err) || !heifImage) {
        qCWarning(lcHeif, "QHeifHandler::write() dest image creation failed: %s", err.message);
        return false;
    }

    // libheif counts the bit depth of an interleaved plane per component.
    err = heif_image_add_plane(heifImage.get(), heif_channel_interleaved, width, height, 8);
    if (heifFailed(err)) {
        qCDebug(lcHeif, "QHeifHandler::write() failed to add image plane: %s", err.message);
        return false;
    }

    int destStride = 0;
    uint8_t *dest = heif_image_get_plane(heifImage.get(), heif_channel_interleaved, &destStride);
    if (!dest) {
        qCWarning(lcHeif, "QHeifHandler::write() could not get libheif image plane");
        return false;
    }
    if (destStride < 1) {
        qCWarning(lcHeif, "QHeifHandler::write() invalid destination stride: %d", destStride);
        return false;
    }

    const uchar *bits = source.constBits();
    const int lineBytes = source.bytesPerLine();
    if (!bits) {
        qCWarning(lcHeif, "QHeifHandler::write() source image data is null");
        return false;
    }
    if (lineBytes < 1) {
        qCWarning(lcHeif, "QHeifHandler::write() invalid source image stride: %d", lineBytes);
        return false;
    }
    if (destStride < lineBytes) {
        qCWarning(lcHeif, "QHeifHandler::write() source line larger than destination");
        return false;
    }
    for (int y = 0; y < height; ++y)
        std::memcpy(dest + static_cast<size_t>(y) * destStride, source.constScanLine(y), static_cast<size_t>(lineBytes));

    heif_encoder *rawEncoder = nullptr;
    err = heif_context_get_encoder_for_format(nullptr, heif_compression_HEVC, &rawEncoder);
    HeifEncoderPtr encoder(rawEncoder);
    if (heifFailed(err) || !encoder) {
        qCWarning(lcHeif, "QHeifHandler::write() failed to get encoder: %s", err.message);
        return false;
    }

    err = heif_encoder_set_lossy_quality(encoder.get(), quality);
    if (heifFailed(err)) {
        qCWarning(lcHeif, "QHeifHandler::write() failed to set quality: %s", err.message);
        return false;
    }

    HeifContextPtr ctx(heif_context_alloc());
    if (!ctx) {
        qCWarning(lcHeif, "QHeifHandler::write() failed to alloc context");
        return false;
    }

    heif_image_handle *rawHandle = nullptr;
    err = heif_context_encode_image(ctx.get(), heifImage.get(), encoder.get(), nullptr, &rawHandle);
    HeifHandlePtr handle(rawHandle);
    if (heifFailed(err) || !handle) {
        qCWarning(lcHeif, "QHeifHandler::write() failed to encode image: %s", err.message);
        return false;
    }

    heif_writer writer;
    writer.writer_api_version = 1;
    writer.write = heifWriteToDevice;
    err = heif_context_write(ctx.get(), &writer, dev);
    if (heifFailed(err)) {
        qCWarning(lcHeif, "QHeifHandler::write() failed to write image: %s", err.message);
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
        qCDebug(lcHeif, "QHeifHandler::option() failed to create context");
        return QVariant();
    }
    if (option != Size)
        return QVariant();

    heif_image_handle *rawHandle = nullptr;
    const heif_error err = heif_context_get_image_handle(context->heifContext.get(),
                                                         context->imageIds.at(context->currentIndex), &rawHandle);
    HeifHandlePtr handle(rawHandle);
    if (heifFailed(err) || !handle) {
        qCDebug(lcHeif, "QHeifHandler::option() failed to get image handle: %s", err.message);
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
        qCDebug(lcHeif, "QHeifHandler::jumpToNextImage() failed to create context");
        return false;
    }
    return jumpToImage(context->currentIndex + 1);
}

bool QHeifHandler::jumpToImage(int imageNumber)
{
    loadContext();
    if (!context) {
        qCDebug(lcHeif, "QHeifHandler::jumpToImage() failed to create context");
        return false;
    }
    if (imageNumber < 0 || imageNumber >= context->imageIds.size()) {
        qCDebug(lcHeif, ) << "QHeifHandler::jumpToImage() error" << imageNumber;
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
        qCDebug(lcHeif, "QHeifHandler::imageCount() error");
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
        qCDebug(lcHeif, "QHeifHandler::currentImageNumber() error");
        return -1;
    }
    return context->currentIndex;
}
