/*
 * Carries one file's requests to the decoder helpers of the shared pool. load() copies the
 * device's bytes into a sealed memfd. open(), size() and decode() each build a request with the
 * client's token and hand it to request(). request() borrows a helper, making it parse the file
 * first when it does not hold it, sends the file or a pixel buffer offer, checks the answer, and
 * then returns, retires or discards the helper. Sizes learned from Size answers decide which kept
 * buffer a later Decode is offered, so calling size() before decode() for an index lets the offer
 * fit. The destructor has idle helpers close the file.
 */
#include "imageio/heifdecoderclient.h"

#include "common/imagelimits.h"
#include "imageio/heifdecoderanswer.h"
#include "imageio/heifdecoderpool.h"
#include "imageio/heifdecoderprocess.h"
#include "imageio/heifpixelbuffers.h"
#include "imageio/heifrequestdeadline.h"
#include "imageio/imageiologging.h"

#include <QIODevice>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

using Protocol = HeifDecoderProtocol;

namespace {

// Shared by every client and read atomically, so a test can change it while other threads load
// files.
std::atomic<qint64> fileLimit{MaxHeifFileBytes};

// Writes all of size bytes even when write() takes them piecemeal: an interrupted write is
// retried, while an error or a write of nothing gives false.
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

// A helper that answered goes back to the pool, or ends when it said it would.
void returnHelper(std::unique_ptr<HeifDecoderProcess> helper, const Protocol::Answer &answer)
{
    // An answer flagged ending means the helper exits after it, so it is retired (its buffers
    // closed, the process reaped) instead of going back to the idle helpers.
    if (answer.ending)
        HeifDecoderPool::instance().retire(std::move(helper));
    else
        HeifDecoderPool::instance().release(std::move(helper));
}

} // namespace

// Each client takes a fresh token from the pool, and helpers remember the file they parsed by it.
HeifDecoderClient::HeifDecoderClient()
    : token(HeifDecoderPool::instance().newToken())
{
}

// Idle helpers that parsed this file are told to close it before the memfd goes.
HeifDecoderClient::~HeifDecoderClient()
{
    HeifDecoderPool::instance().forget(token);
    if (file >= 0)
        ::close(file);
}

bool HeifDecoderClient::load(QIODevice *device)
{
    // A second load on the same client is refused, since the memfd is sealed once loaded.
    if (!device || file >= 0)
        return false;
    // What is left of a file that says it is larger than a HEIF file may be is not read at all; a
    // device that tells no size (or a file that grows while it is read) is read up to one byte
    // past the limit.
    const qint64 limit = maxFileBytes();
    // Example: with a 100 MB limit and a 150 MB device positioned at 20 MB, 130 MB remain, so the
    // file is refused before anything is read.
    if (!device->isSequential() && device->size() - device->pos() > limit) {
        qCWarning(lcHeif, "QHeifHandler: a file of %lld bytes is larger than the %lld a HEIF file may have",
                  static_cast<long long>(device->size()), static_cast<long long>(limit));
        return false;
    }
    // Sealing must be allowed when the memfd is made, or the F_ADD_SEALS below fails.
    const int fd = ::memfd_create("lumora-heif-file", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        qCWarning(lcHeif, "QHeifHandler: cannot make a memfd for the file: %s", std::strerror(errno));
        return false;
    }
    qint64 total = 0;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        // Each read asks for at most one byte past the limit. With a 10 MiB limit and 1 MiB
        // chunks, after 10 MiB the next read asks for 1 byte, and getting it means the file is too
        // large. A read error (-1) ends the loop like the end of data.
        const qint64 got = device->read(chunk.data(), qMin(qint64(chunk.size()), limit + 1 - total));
        if (got <= 0)
            break;
        total += got;
        if (total > limit) {
            qCWarning(lcHeif, "QHeifHandler: the file holds more than the %lld bytes a HEIF file may have",
                      static_cast<long long>(limit));
            ::close(fd);
            return false;
        }
        if (!writeAll(fd, chunk.constData(), got)) {
            ::close(fd);
            return false;
        }
    }
    // The helper parses it in place: nothing about it may change any more.
    if (total == 0 || ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        ::close(fd);
        return false;
    }
    // Only a sealed, non-empty memfd is kept; file >= 0 is what load() and request() take to mean
    // loaded.
    file = fd;
    return true;
}

qint64 HeifDecoderClient::maxFileBytes()
{
    return fileLimit.load();
}

void HeifDecoderClient::setMaxFileBytes(qint64 bytes)
{
    fileLimit = bytes > 0 ? bytes : MaxHeifFileBytes;
}

// When an Open answer is Ok, request() checks its image counts before accepting it.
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
    // There is nothing to parse until load() has succeeded.
    if (file < 0)
        return false;
    HeifDecoderPool &pool = HeifDecoderPool::instance();
    // Null when this thread was given up, no helper came free before the thread's deadline, or
    // none could be started.
    std::unique_ptr<HeifDecoderProcess> helper = pool.acquire(token);
    if (!helper)
        return false;
    // Each exchange waits what is left of this thread's deadline at most.
    const auto timeout = [] { return HeifRequestDeadline::limit(HeifDecoderPool::requestTimeout()); };

    // A failed exchange, or an answer whose numbers do not fit, costs the helper: the pool stops
    // it, logs why and frees its slot.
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
        // Cleared before the exchange, so a helper whose reopen does not succeed never claims this
        // file.
        helper->loadedToken = 0;
        // timeout() is computed again for each exchange, so this reopen and the request below are
        // each bounded by whatever is left at that moment.
        const auto result = helper->exchange(open, file, answer, &answerFd, timeout());
        if (result != HeifDecoderProcess::Result::Answered)
            return failed(result);
        // A file the helper cannot parse ends the request here, with the failed Open answer in
        // *answer. The call still returns true because the helper itself worked.
        if (answer->status != Protocol::Ok) {
            returnHelper(std::move(helper), *answer);
            return true;
        }
        helper->loadedToken = token;
    }

    // A decode is offered a pixel memfd of this helper's earlier answers, whose pages exist.
    const std::shared_ptr<HeifPixelBuffers> buffers = helper->buffers;
    HeifPixelBuffers::Buffer offer;
    // The index's size from an earlier Size answer, or 0 when none was recorded, picks the kept
    // buffer that is offered.
    if (request.kind == Protocol::Decode)
        offer = buffers->take(expectedBytes.value(request.index, 0));
    // Open carries the file's memfd; Size and Decode carry the offer's descriptor.
    const int sent = request.kind == Protocol::Open ? file : offer.fd;
    const auto result = helper->exchange(request, sent, answer, &answerFd, timeout());
    if (result != HeifDecoderProcess::Result::Answered) {
        // The offer is freed, not kept, because its helper is going away.
        HeifPixelBuffers::free(&offer);
        return failed(result);
    }
    if (request.kind == Protocol::Size && answer->status == Protocol::Ok) {
        // Sizes beyond the pixel limit give 0 and are not recorded.
        const qint64 bytes = HeifDecoderAnswer::expectedPixelBytes(*answer);
        if (bytes > 0)
            expectedBytes.insert(request.index, bytes);
    }
    if (request.kind == Protocol::Open) {
        // A failed Open leaves the helper holding no file.
        helper->loadedToken = answer->status == Protocol::Ok ? token : 0;
        if (answer->status == Protocol::Ok && !HeifDecoderAnswer::hasSoundCounts(*answer))
            return failed(HeifDecoderProcess::Result::Malformed);
    }
    if (request.kind == Protocol::Decode && answer->status == Protocol::Ok) {
        // takePixels() uses or gives back the offer and closes answerFd itself, whichever way it
        // ends.
        if (!HeifDecoderAnswer::takePixels(*answer, request.pixelFormat, answerFd, offer, buffers, image, icc, exif))
            return failed(HeifDecoderProcess::Result::Malformed);
    } else {
        // Any other answer leaves the offer unused, so it goes back to the store, and any
        // descriptor that came is closed.
        buffers->keep(offer);
        if (answerFd >= 0)
            ::close(answerFd);
    }
    returnHelper(std::move(helper), *answer);
    return true;
}


QByteArray HeifDecoderClient::message(const Protocol::Answer &answer)
{
    // The copy is cut at the field's size whatever messageBytes claims. Where char is signed,
    // bytes from 0x80 up are negative, so c < 0x20 catches them too.
    QByteArray text(answer.message, int(qMin<uint32_t>(answer.messageBytes, Protocol::MessageBytes)));
    // Only printable ASCII reaches a log line.
    for (char &c : text)
        if (c < 0x20 || c > 0x7e)
            c = '?';
    return text;
}
