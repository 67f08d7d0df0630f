#include "imageio/heifdecoderservice.h"

#include "common/imagelimits.h"
#include "common/imagemetadata.h"
#include "imageio/heifdecoderprotocol.h"
#include "imageio/heifdecodersandbox.h"
#include "imageio/heifdecodingthreads.h"
#include "imageio/heifhevcdecoder.h"
#include "imageio/heiflibrary.h"
#include "imageio/heifrgbadecoder.h"
#include "imageio/imageiologging.h"

#include <QByteArray>
#include <QColorSpace>

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

using Protocol = HeifDecoderProtocol;

namespace {

// Upper bounds of what is taken from a file's metadata.
constexpr size_t MaxColourProfileBytes = Protocol::MaxIccBytes;
constexpr size_t MaxExifBytes = Protocol::MaxExifBytes;

// The image's colour description: its ICC profile when it has one Qt understands, else its
// nclx description (turned into a colour space by the handler); none when it has neither.
void describeColour(const heif_image_handle *handle, Protocol::Answer *answer, QByteArray *icc)
{
    const size_t iccSize = heif_image_handle_get_raw_color_profile_size(handle);
    if (iccSize > 0 && iccSize <= MaxColourProfileBytes) {
        QByteArray profile(int(iccSize), Qt::Uninitialized);
        if (!heifFailed(heif_image_handle_get_raw_color_profile(handle, profile.data()))) {
            if (QColorSpace::fromIccProfile(profile).isValid()) {
                answer->colourKind = Protocol::IccProfile;
                *icc = profile;
                return;
            }
            qCDebug(lcHeif, "QHeifHandler::read() colour profile not understood");
        }
    }
    heif_color_profile_nclx *nclx = nullptr;
    if (heifFailed(heif_image_handle_get_nclx_color_profile(handle, &nclx)) || !nclx)
        return;
    answer->colourKind = Protocol::Nclx;
    answer->nclxTransfer = int32_t(nclx->transfer_characteristics);
    answer->nclxPrimaries = int32_t(nclx->color_primaries);
    const float values[] = {nclx->color_primary_white_x, nclx->color_primary_white_y,
                            nclx->color_primary_red_x,   nclx->color_primary_red_y,
                            nclx->color_primary_green_x, nclx->color_primary_green_y,
                            nclx->color_primary_blue_x,  nclx->color_primary_blue_y};
    std::copy(std::begin(values), std::end(values), answer->nclxChromaticities);
    heif_nclx_color_profile_free(nclx);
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

// The C library's allocator reads /proc/sys/vm/overcommit_memory the first time it gives memory
// of a thread's own arena back; a thread that does so now has it read before the filter.
void warmUpAllocator()
{
    std::thread([] {
        std::vector<char *> blocks;
        for (int i = 0; i < 256; ++i) {
            blocks.push_back(new char[64 << 10]);
            blocks.back()[0] = char(i);
        }
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
            delete[] *it;
        ::malloc_trim(0);
    }).join();
}

// The memfd a decoded picture goes back in: its lines (each starting on four bytes, as QImage
// wants), then the ICC profile and the EXIF block. The memfd the handler offered is used when
// all of it fits there: its pages exist already, so writing the pixels costs no page faults.
// Otherwise a new one is made, a little larger than needed so that the handler can offer it
// again for a picture with a little more metadata.
class PixelFile : public HeifRgbaDecoder::Target
{
public:
    PixelFile(size_t trailer, HeifRgbaDecoder::Order order, int offered)
        : trailer(trailer)
        , pixelOrder(order)
        , offered(offered)
    {
        // Only a memfd that cannot shrink under the mapping is written.
        struct stat info{};
        const int seals = offered >= 0 ? ::fcntl(offered, F_GET_SEALS) : -1;
        if (offered >= 0 && ::fstat(offered, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 && seals >= 0
            && (seals & F_SEAL_SHRINK))
            offeredBytes = size_t(info.st_size);
    }
    ~PixelFile() override
    {
        release();
        if (offered >= 0)
            ::close(offered);
    }

    void release()
    {
        if (mapped)
            ::munmap(mapped, mappedBytes);
        if (fd >= 0 && fd != offered)
            ::close(fd);
        mapped = nullptr;
        fd = -1;
        width = height = stride = 0;
    }

    uint8_t *pixels(int w, int h, int *lineBytes) override { return make(w, h, 4, lineBytes); }
    HeifRgbaDecoder::Order order() const override { return pixelOrder; }

    // The buffer for a picture of w x h; asked again for the same size (the tile road handing
    // over to the whole image), the same buffer.
    uint8_t *make(int w, int h, int bytesPerPixel, int *lineBytes)
    {
        if (mapped && w == width && h == height && bytesPerPixel * w <= stride) {
            *lineBytes = stride;
            return mapped;
        }
        release();
        if (!withinPixelLimit(w, h))
            return nullptr;
        stride = int((size_t(w) * size_t(bytesPerPixel) + 3) & ~size_t(3));
        pixelBytes = size_t(stride) * size_t(h);
        const size_t total = pixelBytes + trailer;
        void *at = MAP_FAILED;
        if (offered >= 0 && total <= offeredBytes) {
            at = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, offered, 0);
            if (at != MAP_FAILED) {
                fd = offered;
                mappedBytes = total;
            }
        }
        if (at == MAP_FAILED) {
            const size_t slack = std::min<size_t>(Protocol::MaxPixelFileSlack, 1u << 20);
            const size_t rounded = (total + (64u << 10) + slack - 1) / slack * slack;
            fd = ::memfd_create("lumora-heif-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING);
            if (fd < 0 || ::ftruncate(fd, off_t(rounded)) != 0)
                return nullptr;
            at = ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (at == MAP_FAILED)
                return nullptr;
            mappedBytes = rounded;
        }
        mapped = static_cast<uint8_t *>(at);
        width = w;
        height = h;
        *lineBytes = stride;
        return mapped;
    }

    // Writes the metadata behind the pixels, seals a new memfd against resizing (the handler maps
    // it as it is) and hands it over, with the mapping to unmap once the answer is sent
    // (unmapping takes milliseconds the handler need not wait for); -1 on failure.
    int finish(const QByteArray &icc, const QByteArray &exif, void **mapping, size_t *mappingBytes)
    {
        if (!mapped || size_t(icc.size()) + size_t(exif.size()) != trailer)
            return -1;
        if (!icc.isEmpty())
            std::memcpy(mapped + pixelBytes, icc.constData(), size_t(icc.size()));
        if (!exif.isEmpty())
            std::memcpy(mapped + pixelBytes + size_t(icc.size()), exif.constData(), size_t(exif.size()));
        if (fd != offered && ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)
            return -1;
        *mapping = mapped;
        *mappingBytes = mappedBytes;
        mapped = nullptr;
        const int handed = fd;
        if (fd == offered)
            offered = -1;
        fd = -1;
        return handed;
    }

    int width = 0;
    int height = 0;
    int stride = 0;

private:
    size_t trailer;
    HeifRgbaDecoder::Order pixelOrder;
    int offered;
    size_t offeredBytes = 0;
    size_t pixelBytes = 0;
    size_t mappedBytes = 0;
    int fd = -1;
    uint8_t *mapped = nullptr;
};

void fail(Protocol::Answer *answer, Protocol::Status status, const char *message = nullptr)
{
    answer->status = status;
    Protocol::setMessage(answer, message);
}

} // namespace

int HeifDecoderService::main(int argc, char **argv, FaultHook hook)
{
    if (argc != 2 || std::strcmp(argv[1], "--serve") != 0) {
        std::fprintf(stderr, "%s: the HEIF decoder of Orvalen Lumora, started by the program itself\n",
                     argc > 0 ? argv[0] : "orvalen-lumora-heif-decoder");
        return 2;
    }
    // Nothing but the socket and the standard streams stays open.
    ::close_range(SocketDescriptor + 1, ~0U, 0);
    ::signal(SIGPIPE, SIG_IGN);
    if (::fcntl(SocketDescriptor, F_GETFD) < 0)
        return 2;

    // Everything that reads files or sets itself up lazily happens before the filter: libheif
    // loads its plug-ins, Qt's logging reads its rules.
    HeifLibrary::init();
    (void)lcHeif().isDebugEnabled();
    (void)lcImageIo().isDebugEnabled();
    // Exiv2 sets itself up on its first block.
    (void)ImageMetadata::exifReadsWithinBounds(QByteArray("II*\0\x08\0\0\0\0\0\0\0\0\0", 14));
    // The number of cores, read while files may still be opened. The C library's allocator
    // would read it too, from a file, the first time more threads than its first guess want
    // arenas of their own; given its usual limit now, it never has to.
    const int cores = std::max(1, int(std::thread::hardware_concurrency()));
    ::mallopt(M_ARENA_MAX, 8 * cores);
    // Every tile is decoded into buffers of its own, freed once it is converted. Blocks of up to
    // 32 MiB come from the threads' arenas, and an arena keeps up to 128 MiB it freed, so the
    // next tile takes pages that exist instead of mapping and faulting in new ones; the helper
    // gives them back once idle (IdleTrimMs).
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 128 << 20);
    warmUpAllocator();

    if (!HeifDecoderSandbox::limitResources() || !HeifDecoderSandbox::lockDown()) {
        std::fprintf(stderr, "orvalen-lumora-heif-decoder: cannot lock itself down\n");
        ::_exit(3);
    }
    {
        HeifDecoderService service(SocketDescriptor, hook, cores);
        service.serve();
    }
    // Straight out: no destructors of libraries and no exit handlers, which could ask for more
    // than the filter allows.
    ::_exit(0);
}

HeifDecoderService::HeifDecoderService(int socket, FaultHook hook, int cores)
    : socket(socket)
    , faultHook(hook)
    , cores(std::max(1, cores))
{
}

HeifDecoderService::~HeifDecoderService()
{
    forget();
}

void HeifDecoderService::forget()
{
    ids.clear();
    context.reset();
    threadsSet = false;
    if (file)
        ::munmap(const_cast<uint8_t *>(file), fileSize);
    file = nullptr;
    fileSize = 0;
    token = 0;
}

bool HeifDecoderService::holds(const Protocol::Request &request) const
{
    return context && token == request.token;
}

void HeifDecoderService::serve()
{
    // Memory that libheif freed stays with the helper while requests keep coming (the next file
    // or frame reuses it) and goes back to the system once the helper has been idle a moment.
    bool holdingFreedMemory = false;
    for (;;) {
        Protocol::Request request;
        int fd = -1;
        Protocol::Received got =
            Protocol::receive(socket, &request, sizeof(request), &fd, holdingFreedMemory ? IdleTrimMs : -1);
        if (got == Protocol::Received::TimedOut) {
            ::malloc_trim(0);
            holdingFreedMemory = false;
            continue;
        }
        if (got == Protocol::Received::Closed)
            return;
        holdingFreedMemory = true;
        Protocol::Answer answer;
        answer.kind = request.kind;
        answer.token = request.token;
        if (got != Protocol::Received::Packet || request.magic != Protocol::RequestMagic) {
            if (fd >= 0)
                ::close(fd);
            fail(&answer, Protocol::BadRequest);
            if (!Protocol::send(socket, &answer, sizeof(answer)))
                return;
            continue;
        }

        HeifDecoderSandbox::startRequest();
        int pixels = -1;
        switch (request.kind) {
        case Protocol::Open:
            open(request, fd, &answer);
            fd = -1;
            break;
        case Protocol::Size:
            size(request, &answer);
            break;
        case Protocol::Decode:
            pixels = decode(request, fd, &answer);
            fd = -1;
            break;
        case Protocol::Close:
            if (token == request.token)
                forget();
            break;
        default:
            fail(&answer, Protocol::BadRequest);
            break;
        }
        if (fd >= 0)
            ::close(fd);
        if (answer.kind == Protocol::Close || answer.magic == 0) // no answer, or already answered
            continue;
        // A file that failed here may have been crafted to, and libheif's failure roads are where
        // its faults lie (two tiles of one grid failing at once race on one message), so after
        // any failure on a file (not a request the helper could not take) the next file gets a
        // fresh helper.
        const bool ending = answer.status != Protocol::Ok && answer.status != Protocol::NotLoaded
                            && answer.status != Protocol::BadRequest;
        answer.ending = ending ? 1 : 0;
        const bool sent = Protocol::send(socket, &answer, sizeof(answer), pixels);
        if (pixels >= 0)
            ::close(pixels);
        if (sentPixels)
            ::munmap(sentPixels, sentBytes);
        sentPixels = nullptr;
        if (!sent || ending)
            return;
    }
}

void HeifDecoderService::open(const Protocol::Request &request, int fd, Protocol::Answer *answer)
{
    forget();
    struct stat info{};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        if (fd >= 0)
            ::close(fd);
        fail(answer, Protocol::BadRequest);
        return;
    }
    void *mapped = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED) {
        fail(answer, Protocol::ReadContext, "cannot map the file");
        return;
    }
    file = static_cast<const uint8_t *>(mapped);
    fileSize = size_t(info.st_size);
    token = request.token;

    if (faultHook && faultHook(request, file, fileSize, socket, -1)) {
        answer->magic = 0;
        return;
    }

    HeifContextPtr ctx(heif_context_alloc());
    if (!ctx) {
        fail(answer, Protocol::AllocContext);
        return;
    }
    // libheif refuses anything beyond the program's pixel limit while it parses and decodes, so
    // no buffer is sized by a file's claim past that.
    if (heif_security_limits *limits = heif_context_get_security_limits(ctx.get())) {
        if (limits->max_image_size_pixels == 0 || limits->max_image_size_pixels > quint64(MaxImagePixels))
            limits->max_image_size_pixels = quint64(MaxImagePixels);
    }
    heif_error err = heif_context_read_from_memory_without_copy(ctx.get(), file, fileSize, nullptr);
    if (heifFailed(err)) {
        fail(answer, Protocol::ReadContext, err.message);
        return;
    }

    const int count = heif_context_get_number_of_top_level_images(ctx.get());
    std::vector<heif_item_id> list(size_t(std::max(count, 0)), 0);
    if (!list.empty())
        heif_context_get_list_of_top_level_image_IDs(ctx.get(), list.data(), int(list.size()));

    heif_item_id primary = 0;
    err = heif_context_get_primary_image_ID(ctx.get(), &primary);
    if (heifFailed(err)) {
        fail(answer, Protocol::PrimaryId, err.message);
        return;
    }
    const auto found = std::find(list.begin(), list.end(), primary);
    if (found == list.end()) {
        fail(answer, Protocol::PrimaryNotFound);
        return;
    }
    answer->imageCount = int32_t(list.size());
    answer->primaryIndex = int32_t(found - list.begin());
    context = std::move(ctx);
    ids = std::move(list);
}

void HeifDecoderService::size(const Protocol::Request &request, Protocol::Answer *answer)
{
    if (!holds(request) || request.index < 0 || size_t(request.index) >= ids.size()) {
        fail(answer, Protocol::NotLoaded);
        return;
    }
    heif_image_handle *rawHandle = nullptr;
    const heif_error err = heif_context_get_image_handle(context.get(), ids[size_t(request.index)], &rawHandle);
    HeifHandlePtr handle(rawHandle);
    if (heifFailed(err) || !handle) {
        fail(answer, Protocol::ImageHandle, err.message);
        return;
    }
    answer->width = heif_image_handle_get_width(handle.get());
    answer->height = heif_image_handle_get_height(handle.get());
}

int HeifDecoderService::decode(const Protocol::Request &request, int offeredFd, Protocol::Answer *answer)
{
    // The offered pixel memfd is closed here unless it goes back with the answer.
    struct Offered
    {
        int fd;
        ~Offered()
        {
            if (fd >= 0)
                ::close(fd);
        }
        int take() { return std::exchange(fd, -1); }
    } offered{offeredFd};

    if (!holds(request) || request.index < 0 || size_t(request.index) >= ids.size()) {
        fail(answer, Protocol::NotLoaded);
        return -1;
    }
    if (faultHook && faultHook(request, file, fileSize, socket, offered.fd)) {
        answer->magic = 0;
        return -1;
    }
    if (request.pixelFormat != Protocol::Rgba8888 && request.pixelFormat != Protocol::Bgra8888) {
        fail(answer, Protocol::BadRequest);
        return -1;
    }

    heif_image_handle *rawHandle = nullptr;
    heif_error err = heif_context_get_image_handle(context.get(), ids[size_t(request.index)], &rawHandle);
    HeifHandlePtr handle(rawHandle);
    if (heifFailed(err) || !handle) {
        fail(answer, Protocol::ImageHandle, err.message);
        return -1;
    }

    // The declared size (after rotation and cropping) and the stored one must both lie within
    // the pixel limit before anything is decoded.
    const int declaredWidth = heif_image_handle_get_width(handle.get());
    const int declaredHeight = heif_image_handle_get_height(handle.get());
    const int storedWidth = heif_image_handle_get_ispe_width(handle.get());
    const int storedHeight = heif_image_handle_get_ispe_height(handle.get());
    answer->width = declaredWidth;
    answer->height = declaredHeight;
    if (!withinPixelLimit(declaredWidth, declaredHeight)
        || (storedWidth > 0 && storedHeight > 0 && !withinPixelLimit(storedWidth, storedHeight))) {
        fail(answer, Protocol::SizeRefused);
        return -1;
    }

    QByteArray icc;
    describeColour(handle.get(), answer, &icc);
    QByteArray exif = exifOf(handle.get());
    QSize resolution;
    if (!exif.isEmpty() && !ImageMetadata::exifReadsWithinBounds(exif, &resolution))
        exif.clear();
    if (resolution.isValid()) {
        answer->dotsPerMeterX = resolution.width();
        answer->dotsPerMeterY = resolution.height();
    }
    const bool bgra = request.pixelFormat == Protocol::Bgra8888;
    PixelFile out(size_t(icc.size()) + size_t(exif.size()),
                  bgra ? HeifRgbaDecoder::Order::Bgra : HeifRgbaDecoder::Order::Rgba, offered.take());

    // libheif decodes tiles on threads of its own as it sees fit, unless the handler's thread
    // asked for a number (a context keeps what it was given last). A grid that is decoded tile
    // by tile here uses as many threads, or every core when the handler left it open.
    if (request.threads >= 0 || threadsSet) {
        heif_context_set_max_decoding_threads(context.get(), request.threads >= 0 ? request.threads : 4);
        threadsSet = request.threads >= 0;
    }
    const HeifDecodingThreads threads(request.threads);
    const int tileThreads = request.threads < 0 ? cores : std::max(1, request.threads);
    // A phone photo is converted straight into the memfd; anything else is copied there.
    bool inTarget = false;
    HeifImagePtr decoded;
    {
        // A coded picture larger than the image it belongs to is refused before it is decoded.
        const HeifHevcDecoder::ExpectedPictures expected(handle.get());
        decoded.reset(HeifRgbaDecoder::decode(handle.get(), &err, nullptr, &out, &inTarget, tileThreads));
    }
    if (heifFailed(err) || (!decoded && !inTarget)) {
        fail(answer, Protocol::DecodeFailed, err.message);
        return -1;
    }

    const int width = inTarget ? out.width : heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = inTarget ? out.height : heif_image_get_height(decoded.get(), heif_channel_interleaved);
    answer->decodedWidth = width;
    answer->decodedHeight = height;
    if (width <= 0 || height <= 0) {
        fail(answer, Protocol::InvalidSize);
        return -1;
    }
    // libheif does not hold the coded picture to the size the file declares; a picture of
    // another size is not the image the file describes.
    if (width != declaredWidth || height != declaredHeight) {
        fail(answer, Protocol::SizeDiffers);
        return -1;
    }
    bool rgb = false;
    if (!inTarget) {
        int stride = 0;
        const uint8_t *plane = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
        if (!plane) {
            fail(answer, Protocol::NoPixels);
            return -1;
        }
        rgb = heif_image_get_chroma_format(decoded.get()) == heif_chroma_interleaved_RGB;
        const size_t rowBytes = size_t(width) * (rgb ? 3 : 4);
        if (stride <= 0 || size_t(stride) < rowBytes) {
            answer->stride = stride;
            fail(answer, Protocol::InvalidStride);
            return -1;
        }
        int outStride = 0;
        uint8_t *pixels = out.make(width, height, rgb ? 3 : 4, &outStride);
        if (!pixels) {
            fail(answer, Protocol::NoMemory);
            return -1;
        }
        for (int y = 0; y < height; ++y) {
            const uint8_t *from = plane + size_t(y) * size_t(stride);
            uint8_t *to = pixels + size_t(y) * size_t(outStride);
            if (rgb)
                std::memcpy(to, from, rowBytes);
            else
                HeifRgbaDecoder::copyRow(from, width, out.order(), to);
        }
        decoded.reset();
    }
    const int fd = out.finish(icc, exif, &sentPixels, &sentBytes);
    if (fd < 0) {
        fail(answer, Protocol::NoMemory);
        return -1;
    }
    answer->stride = int32_t(out.stride);
    // Every pixel of an image without alpha is opaque, whichever road decoded it.
    if (rgb)
        answer->pixelFormat = Protocol::Rgb888;
    else if (bgra)
        answer->pixelFormat =
            heif_image_handle_has_alpha_channel(handle.get()) ? Protocol::Bgra8888 : Protocol::Bgrx8888;
    else
        answer->pixelFormat = Protocol::Rgba8888;
    answer->iccBytes = uint32_t(icc.size());
    answer->exifBytes = uint32_t(exif.size());
    return fd;
}
