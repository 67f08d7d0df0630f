#include "imageio/heifdecoderclient.h"

#include "common/imagelimits.h"
#include "imageio/heifdecoderpool.h"
#include "imageio/heifdecoderprocess.h"
#include "imageio/imageiologging.h"

#include <QIODevice>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

using Protocol = HeifDecoderProtocol;

namespace {

struct Mapping
{
    void *address;
    size_t size;
};

void unmapPixels(void *info)
{
    auto *mapping = static_cast<Mapping *>(info);
    ::munmap(mapping->address, mapping->size);
    delete mapping;
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// The QImage format of the pixels the helper answered, when they are ones the request allows
// (three-byte RGB whatever was asked); Format_Invalid otherwise.
QImage::Format formatOf(uint32_t answered, uint32_t asked)
{
    switch (answered) {
    case Protocol::Rgb888:
        return QImage::Format_RGB888;
    case Protocol::Rgba8888:
        return asked == Protocol::Rgba8888 ? QImage::Format_RGBA8888 : QImage::Format_Invalid;
    case Protocol::Bgra8888:
        return asked == Protocol::Bgra8888 ? QImage::Format_ARGB32 : QImage::Format_Invalid;
    case Protocol::Bgrx8888:
        return asked == Protocol::Bgra8888 ? QImage::Format_RGB32 : QImage::Format_Invalid;
    default:
        return QImage::Format_Invalid;
    }
}

// The pixels and metadata of a Decode answer, checked against the memfd they came in. False
// when any number does not fit: the answer is then malformed.
bool takePixels(const Protocol::Answer &answer, uint32_t askedFormat, int fd, QImage *image, QByteArray *icc,
                QByteArray *exif)
{
    const qint64 width = answer.decodedWidth;
    const qint64 height = answer.decodedHeight;
    if (!withinPixelLimit(width, height) || width != answer.width || height != answer.height)
        return false;
    const QImage::Format format = formatOf(answer.pixelFormat, askedFormat);
    if (format == QImage::Format_Invalid)
        return false;
    const qint64 rowBytes = width * (format == QImage::Format_RGB888 ? 3 : 4);
    const qint64 stride = answer.stride;
    if (stride < rowBytes || stride > rowBytes + 64 || stride % 4 != 0)
        return false;
    if (answer.iccBytes > Protocol::MaxIccBytes || answer.exifBytes > Protocol::MaxExifBytes)
        return false;
    if (answer.colourKind > Protocol::Nclx || (answer.colourKind == Protocol::IccProfile) != (answer.iccBytes > 0))
        return false;
    const qint64 pixelBytes = stride * height;
    const qint64 total = pixelBytes + qint64(answer.iccBytes) + qint64(answer.exifBytes);

    struct stat info{};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || qint64(info.st_size) != total)
        return false;
    // Sealed against shrinking, so the mapping cannot lose pages under the image.
    const int seals = ::fcntl(fd, F_GET_SEALS);
    if (seals < 0 || !(seals & F_SEAL_SHRINK))
        return false;
    // Shared and mapped in one go: an edit in place (a colour-space or format conversion) then
    // writes the memfd's own pages, where a private mapping would copy each page on its first
    // write (four times the cost for a 12-megapixel picture, measured).
    void *mapped = ::mmap(nullptr, size_t(total), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (mapped == MAP_FAILED)
        return false;
    const auto *bytes = static_cast<const char *>(mapped);
    *icc = QByteArray(bytes + pixelBytes, int(answer.iccBytes));
    *exif = QByteArray(bytes + pixelBytes + answer.iccBytes, int(answer.exifBytes));

    auto *mapping = new Mapping{mapped, size_t(total)};
    QImage result(static_cast<uchar *>(mapped), int(width), int(height), int(stride), format, unmapPixels, mapping);
    if (result.isNull()) {
        // Qt did not take the buffer: ours to unmap. A null image with an Ok answer is the
        // handler's to report.
        unmapPixels(mapping);
    }
    *image = result;
    return true;
}

} // namespace

HeifDecoderClient::HeifDecoderClient()
    : token(HeifDecoderPool::instance().newToken())
{
}

HeifDecoderClient::~HeifDecoderClient()
{
    HeifDecoderPool::instance().forget(token);
    if (file >= 0)
        ::close(file);
}

bool HeifDecoderClient::load(QIODevice *device)
{
    if (!device || file >= 0)
        return false;
    const int fd = ::memfd_create("lumora-heif-file", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        qCWarning(lcHeif, "QHeifHandler: cannot make a memfd for the file: %s", std::strerror(errno));
        return false;
    }
    qint64 total = 0;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = device->read(chunk.data(), chunk.size());
        if (got <= 0)
            break;
        if (!writeAll(fd, chunk.constData(), got)) {
            ::close(fd);
            return false;
        }
        total += got;
    }
    // The helper parses it in place: nothing about it may change any more.
    if (total == 0 || ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        ::close(fd);
        return false;
    }
    file = fd;
    return true;
}

bool HeifDecoderClient::open(Protocol::Answer *answer)
{
    Protocol::Request request;
    request.kind = Protocol::Open;
    request.token = token;
    return this->request(request, answer, nullptr, nullptr, nullptr);
}

bool HeifDecoderClient::size(int index, Protocol::Answer *answer)
{
    Protocol::Request request;
    request.kind = Protocol::Size;
    request.token = token;
    request.index = index;
    return this->request(request, answer, nullptr, nullptr, nullptr);
}

bool HeifDecoderClient::decode(int index, int threads, Protocol::PixelFormat format, Protocol::Answer *answer,
                               QImage *image, QByteArray *icc, QByteArray *exif)
{
    Protocol::Request request;
    request.kind = Protocol::Decode;
    request.token = token;
    request.index = index;
    request.threads = threads;
    request.pixelFormat = format;
    return this->request(request, answer, image, icc, exif);
}

bool HeifDecoderClient::request(const Protocol::Request &request, Protocol::Answer *answer, QImage *image,
                                QByteArray *icc, QByteArray *exif)
{
    if (file < 0)
        return false;
    HeifDecoderPool &pool = HeifDecoderPool::instance();
    std::unique_ptr<HeifDecoderProcess> helper = pool.acquire(token);
    if (!helper)
        return false;
    const int timeout = HeifDecoderPool::requestTimeout();

    const auto failed = [&](HeifDecoderProcess::Result result) {
        const char *what = result == HeifDecoderProcess::Result::TimedOut    ? "did not answer in time"
                           : result == HeifDecoderProcess::Result::Malformed ? "sent a malformed answer"
                                                                             : "ended during a request";
        pool.discard(std::move(helper), what);
        return false;
    };

    int answerFd = -1;
    // A helper that does not hold this file parses it first (it did before, for another helper).
    if (request.kind != Protocol::Open && helper->loadedToken != token) {
        Protocol::Request open;
        open.kind = Protocol::Open;
        open.token = token;
        helper->loadedToken = 0;
        const auto result = helper->exchange(open, file, answer, &answerFd, timeout);
        if (result != HeifDecoderProcess::Result::Answered)
            return failed(result);
        if (answer->status != Protocol::Ok) {
            pool.release(std::move(helper));
            return true;
        }
        helper->loadedToken = token;
    }

    const auto result = helper->exchange(request, request.kind == Protocol::Open ? file : -1, answer, &answerFd,
                                         timeout);
    if (result != HeifDecoderProcess::Result::Answered)
        return failed(result);
    if (request.kind == Protocol::Open) {
        helper->loadedToken = answer->status == Protocol::Ok ? token : 0;
        if (answer->status == Protocol::Ok
            && (answer->imageCount < 1 || answer->imageCount > Protocol::MaxImageCount || answer->primaryIndex < 0
                || answer->primaryIndex >= answer->imageCount))
            return failed(HeifDecoderProcess::Result::Malformed);
    }
    if (request.kind == Protocol::Decode && answer->status == Protocol::Ok) {
        const bool taken = takePixels(*answer, request.pixelFormat, answerFd, image, icc, exif);
        if (answerFd >= 0)
            ::close(answerFd);
        if (!taken)
            return failed(HeifDecoderProcess::Result::Malformed);
    } else if (answerFd >= 0) {
        ::close(answerFd);
    }
    pool.release(std::move(helper));
    return true;
}

QByteArray HeifDecoderClient::message(const Protocol::Answer &answer)
{
    QByteArray text(answer.message, int(qMin<uint32_t>(answer.messageBytes, Protocol::MessageBytes)));
    // Only printable ASCII reaches a log line.
    for (char &c : text)
        if (c < 0x20 || c > 0x7e)
            c = '?';
    return text;
}
