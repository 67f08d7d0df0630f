/*
 * Reads and writes HEIF images for Qt's image I/O. Reading goes through a HeifDecoderClient:
 * loadContext() hands it the device's bytes once, keeps the image count and primary index from its
 * answer, and read(), option(Size) and imageCount() then ask it about the image at currentIndex,
 * which jumpToImage() moves without decoding anything. The context is built lazily by whichever of
 * these calls comes first, and it keeps per index the sizes already asked for and the images whose
 * decode call failed outright. Writing encodes in this process with libheif's HEVC encoder and
 * streams the file out through heifWriteToDevice().
 */
#include "imageio/qheifhandler.h"

#include "common/imagelimits.h"
#include "common/imagemetadata.h"
#include "imageio/heifdecoderanswer.h"
#include "imageio/heifdecoderclient.h"
#include "imageio/heifdecoderpool.h"
#include "imageio/heifdecodingthreads.h"
#include "imageio/heiflibrary.h"
#include "imageio/heifpointers.h"
#include "imageio/imageiologging.h"

#include <QColorSpace>
#include <QDebug>
#include <QImage>
#include <QIODevice>
#include <QSize>
#include <QSysInfo>
#include <QVariant>

#include <algorithm>
#include <cstring>

// libheif's writer callback: write() passes the target device as userdata to heif_context_write(),
// so each chunk libheif produces lands on that device in order.
heif_error heifWriteToDevice(heif_context *, const void *data, size_t size, void *userdata)
{
    auto *device = static_cast<QIODevice *>(userdata);
    // A size_t above the largest qint64 would turn negative in the cast below and be passed as a
    // negative length, so it is refused instead.
    if (static_cast<qint64>(size) < 0)
        return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "size too big"};
    // A null device counts as -1 bytes written, which the check below turns into an error.
    const qint64 written = device ? device->write(static_cast<const char *>(data), static_cast<qint64>(size)) : -1;
    // A short write fails the whole heif_context_write() call rather than leaving a truncated file
    // reported as written.
    if (written != static_cast<qint64>(size))
        return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "not all data written"};
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// Releases a heif_image handed over as an opaque pointer, for a callback that only receives void
// *.
void heifImageCleanup(void *info)
{
    heif_image_release(static_cast<heif_image *>(info));
}

QHeifHandler::QHeifHandler()
{
    // Every handler readies the library before it can read or write.
    HeifLibrary::init();
}

QHeifHandler::~QHeifHandler() = default;

// peek() leaves the device position alone, so the reader still starts at byte 0. In an ISO BMFF
// file, bytes 4–7 hold the box type "ftyp" and bytes 8–11 the major brand; only that brand is
// checked, not the compatible brands after it. For example, a head of four size bytes then
// "ftypheic" gives 3. A file shorter than 12 bytes, or with any other brand, gives 0.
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

void QHeifHandler::setArgb32Output(bool on)
{
    argb32Output = on;
}

// Besides answering, this records the format name that matches the brand code, so a successful
// check also sets format().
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

QHeifContext::QHeifContext() = default;
QHeifContext::~QHeifContext() = default;

// On any failure this returns with context still null and logs at most a debug line. Every later
// call that needs the context therefore tries the whole load again, including reading the file
// data.
void QHeifHandler::loadContext() const
{
    QIODevice *dev = device();
    if (!dev)
        return;
    if (context) {
        qCDebug(lcHeif, "QHeifHandler::loadContext() fcontext already loaded");
        return;
    }

    auto decoder = std::make_unique<HeifDecoderClient>();
    if (!decoder->load(dev)) {
        qCDebug(lcHeif, "QHeifHandler::loadContext() failed to read file data");
        return;
    }

    HeifDecoderProtocol::Answer answer;
    // A false return means no answer was received at all, so there is no status to report.
    if (!decoder->open(&answer))
        return;
    switch (answer.status) {
    case HeifDecoderProtocol::Ok:
        break;
    case HeifDecoderProtocol::AllocContext:
        qCDebug(lcHeif, "QHeifHandler::loadContext() failed to alloc context");
        return;
    case HeifDecoderProtocol::PrimaryId:
        qCDebug(lcHeif, "QHeifHandler::loadContext() failed to get primary ID: %s",
                HeifDecoderClient::message(answer).constData());
        return;
    case HeifDecoderProtocol::PrimaryNotFound:
        qCDebug(lcHeif, "QHeifHandler::loadContext() primary image not found in id list");
        return;
    default:
        qCDebug(lcHeif, "QHeifHandler::loadContext() failed to read context: %s",
                HeifDecoderClient::message(answer).constData());
        return;
    }

    auto loaded = std::make_unique<QHeifContext>();
    loaded->decoder = std::move(decoder);
    loaded->imageCount = answer.imageCount;
    // The first image addressed is the primary one, which need not be index 0;
    // currentImageNumber() reports it.
    loaded->currentIndex = answer.primaryIndex;
    context = std::move(loaded);
}

// Decodes the image at currentIndex; the index does not advance, so reading twice gives the same
// image.
bool QHeifHandler::read(QImage *image)
{
    if (!image) {
        qCWarning(lcHeif, "QHeifHandler::read() QImage to read into is null");
        return false;
    }
    loadContext();
    if (!context) {
        // A read given up (the program quits, or nobody waits for it) says nothing about the file.
        if (HeifDecoderPool::instance().abandoned())
            qCDebug(lcHeif, "QHeifHandler::read() given up, its image is not wanted any more");
        else
            qCWarning(lcHeif, "QHeifHandler::read() failed to create context");
        return false;
    }
    const int index = context->currentIndex;
    // An index whose decode call failed before is refused at once, without asking the decoder
    // again.
    if (context->fatalImages.contains(index)) {
        qCDebug(lcHeif, "QHeifHandler::read() image %d took the decoder down before, not decoded again", index);
        return false;
    }

    HeifDecoderProtocol::Answer answer;
    QImage result;
    QByteArray icc;
    QByteArray exif;
    // On a little-endian machine, bytes stored as B, G, R, A read as the 32-bit word 0xAARRGGBB,
    // which is the layout of QImage's ARGB32; elsewhere RGBA bytes are asked for.
    const HeifDecoderProtocol::PixelFormat format =
        argb32Output && QSysInfo::ByteOrder == QSysInfo::LittleEndian ? HeifDecoderProtocol::Bgra8888
                                                                      : HeifDecoderProtocol::Rgba8888;
    // Only a failed call marks the index as fatal. A call that returns with an error status below
    // leaves it unmarked, so that image is tried again on the next read.
    if (!context->decoder->decode(index, HeifDecodingThreads::current(), format, &answer, &result, &icc, &exif)) {
        context->fatalImages.insert(index);
        return false;
    }
    const QByteArray message = HeifDecoderClient::message(answer);
    switch (answer.status) {
    case HeifDecoderProtocol::Ok:
        break;
    case HeifDecoderProtocol::ImageHandle:
        qCDebug(lcHeif, "QHeifHandler::read() failed to get image handle: %s", message.constData());
        return false;
    case HeifDecoderProtocol::SizeRefused:
        qCWarning(lcHeif, "QHeifHandler::read() image size refused: %d x %d", answer.width, answer.height);
        return false;
    case HeifDecoderProtocol::DecodeFailed:
        qCDebug(lcHeif, "QHeifHandler::read() failed to decode image: %s", message.constData());
        return false;
    case HeifDecoderProtocol::InvalidSize:
        qCWarning(lcHeif, "QHeifHandler::read() invalid image size: %d x %d", answer.decodedWidth,
                  answer.decodedHeight);
        return false;
    case HeifDecoderProtocol::SizeDiffers:
        // libheif does not hold the coded picture to the size the file declares; a picture of
        // another size is not the image the file describes.
        qCWarning(lcHeif, "QHeifHandler::read() decoded size %d x %d differs from the declared %d x %d",
                  answer.decodedWidth, answer.decodedHeight, answer.width, answer.height);
        return false;
    case HeifDecoderProtocol::NoPixels:
        qCWarning(lcHeif, "QHeifHandler::read() pixel data not found");
        return false;
    case HeifDecoderProtocol::InvalidStride:
        qCWarning(lcHeif, "QHeifHandler::read() invalid stride: %d", answer.stride);
        return false;
    default:
        qCDebug(lcHeif, "QHeifHandler::read() failed to decode image: status %u %s", answer.status,
                message.constData());
        return false;
    }

    if (result.isNull()) {
        // Qt did not take the buffer (for example beyond its size limit).
        qCWarning(lcHeif, "QHeifHandler::read() failed to create QImage of %d x %d", answer.decodedWidth,
                  answer.decodedHeight);
        return false;
    }
    // The pixels are the helper's memfd, mapped into this process and unmapped with the image's
    // last copy; both only touch the image's own header.
    const QColorSpace space = HeifDecoderAnswer::colourSpace(answer, icc);
    // A colour space is set only when the answer and ICC data yield a valid one; otherwise the
    // image keeps Qt's default.
    if (space.isValid())
        result.setColorSpace(space);
    ImageMetadata::setExif(result, exif);
    // A HEIF file states a resolution in its EXIF block or nowhere (the decoder helper reads
    // it), and EXIF's own default is 72 dpi; Qt's default would be that of the screen the
    // program runs on.
    ImageMetadata::setStatedResolution(result, exif.isEmpty() ? 0 : answer.dotsPerMeterX,
                                       exif.isEmpty() ? 0 : answer.dotsPerMeterY);
    *image = result;
    return true;
}

// Encodes the image as a single HEVC still and writes it to the device; nothing is written unless
// every step up to heif_context_write() succeeds.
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

    // RGBA8888 has the same byte order as libheif's interleaved RGBA plane, so rows can be copied
    // byte for byte.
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
    // Each row copies lineBytes bytes into a destination row of destStride bytes. For example, a
    // 100-pixel-wide RGBA8888 image has 400-byte lines, so the plane's stride must be at least
    // 400.
    if (destStride < lineBytes) {
        qCWarning(lcHeif, "QHeifHandler::write() source line larger than destination");
        return false;
    }
    // Rows are copied one at a time because the two strides may differ.
    for (int y = 0; y < height; ++y)
        std::memcpy(dest + static_cast<size_t>(y) * destStride, source.constScanLine(y), static_cast<size_t>(lineBytes));

    heif_encoder *rawEncoder = nullptr;
    err = heif_context_get_encoder_for_format(nullptr, heif_compression_HEVC, &rawEncoder);
    HeifEncoderPtr encoder(rawEncoder);
    if (heifFailed(err) || !encoder) {
        qCWarning(lcHeif, "QHeifHandler::write() failed to get encoder: %s", err.message);
        return false;
    }

    // quality is whatever setOption() last accepted in the range 0 to 100.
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

    // Writer API version 1 is filled in here, and the device goes as userdata to
    // heifWriteToDevice().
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

// Only Size gets a value. Quality and Animation pass supportsOption() yet return an empty QVariant
// here, after the context has been loaded.
QVariant QHeifHandler::option(ImageOption option) const
{
    // On a sequential device Size is unsupported, so no context is loaded for it and an empty
    // QVariant is returned.
    if (!supportsOption(option))
        return QVariant();
    loadContext();
    if (!context) {
        qCDebug(lcHeif, "QHeifHandler::option() failed to create context");
        return QVariant();
    }
    if (option != Size)
        return QVariant();

    const int index = context->currentIndex;
    const auto known = context->sizes.constFind(index);
    // A size asked for before is returned from the per-index cache, so repeated queries for a
    // frame cost one decoder request.
    if (known != context->sizes.constEnd())
        return *known;
    HeifDecoderProtocol::Answer answer;
    if (!context->decoder->size(index, &answer))
        return QVariant();
    if (answer.status != HeifDecoderProtocol::Ok) {
        qCDebug(lcHeif, "QHeifHandler::option() failed to get image handle: %s",
                HeifDecoderClient::message(answer).constData());
        return QVariant();
    }
    const QSize size(answer.width, answer.height);
    context->sizes.insert(index, size);
    return size;
}

// A value that is not an integer or lies outside 0 to 100 is ignored, and the earlier quality
// stays.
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

// Unlike jumpToImage(), this does not load the context, so it fails until some other call has
// loaded it. Past the last image it fails too, since there is no wrap-around.
bool QHeifHandler::jumpToNextImage()
{
    if (!context) {
        qCDebug(lcHeif, "QHeifHandler::jumpToNextImage() failed to create context");
        return false;
    }
    return jumpToImage(context->currentIndex + 1);
}

// Only the index changes; decoding waits for read().
bool QHeifHandler::jumpToImage(int imageNumber)
{
    loadContext();
    if (!context) {
        qCDebug(lcHeif, "QHeifHandler::jumpToImage() failed to create context");
        return false;
    }
    // An out-of-range number leaves currentIndex where it was.
    if (imageNumber < 0 || imageNumber >= context->imageCount) {
        qCDebug(lcHeif, ) << "QHeifHandler::jumpToImage() error" << imageNumber;
        return false;
    }
    context->currentIndex = imageNumber;
    return true;
}

// The loop count and delay are fixed values, not read from the file.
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
    return context->imageCount;
}

int QHeifHandler::nextImageDelay() const
{
    return 100;
}

// This does not load the context: before any call that does, it returns -1. After imageCount() it
// returns the primary index or the last jump target.
int QHeifHandler::currentImageNumber() const
{
    if (!context) {
        qCDebug(lcHeif, "QHeifHandler::currentImageNumber() error");
        return -1;
    }
    return context->currentIndex;
}
