/*
 * Keeps mapped memfd buffers in per-store lists, each guarded by its store's mutex, while one
 * atomic byte count, limit and keeping switch are shared by every store in the process. A buffer
 * enters through map, leaves through take, and returns through keep, usually via giveBack when a
 * Loan ends. keep reserves the buffer's bytes on the shared count before storing it, and take and
 * drop subtract them, so keptTotal stays the sum of all kept lengths.
 */
#include "imageio/heifpixelbuffers.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace {

// Enough for two 12-megapixel photos on each of a few helpers, and never more than a
// thirty-second of the memory: a batch's own budget is a quarter. A 200-megapixel picture is
// never kept.
qint64 defaultMaxKeptBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    // With 8 GiB of memory the limit is min(256 MiB, 256 MiB); with 4 GiB it is 128 MiB, which is
    // also what a failed sysconf gives.
    const qint64 physical = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : qint64(4) << 30;
    return std::min(qint64(256) << 20, physical / 32);
}

std::atomic<qint64> keptTotal{0};
std::atomic<qint64> keptLimit{defaultMaxKeptBytes()};
std::atomic<bool> keepingOn{true};

} // namespace

std::shared_ptr<HeifPixelBuffers> HeifPixelBuffers::create()
{
    return std::shared_ptr<HeifPixelBuffers>(new HeifPixelBuffers);
}

HeifPixelBuffers::~HeifPixelBuffers()
{
    close();
}

HeifPixelBuffers::Buffer HeifPixelBuffers::take(qint64 bytes)
{
    std::lock_guard<std::mutex> lock(mutex);
    // With keeping off nothing is handed out; the store's buffers stay until keep next runs here
    // and drops them.
    if (kept.empty() || !keepingOn.load())
        return Buffer();
    auto best = kept.end();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        // Example: kept 8, 12 and 16 MB; for 10 MB the 12 MB buffer wins (smallest that holds),
        // for 20 MB the 16 MB one (largest). With bytes <= 0 no buffer holds, so the largest wins.
        const bool holds = bytes > 0 && qint64(it->length) >= bytes;
        if (best == kept.end()) {
            best = it;
            continue;
        }
        const bool bestHolds = bytes > 0 && qint64(best->length) >= bytes;
        if ((holds && (!bestHolds || it->length < best->length)) || (!holds && !bestHolds && it->length > best->length))
            best = it;
    }
    // Copied before erase, which invalidates best.
    const Buffer buffer = *best;
    kept.erase(best);
    keptTotal -= qint64(buffer.length);
    return buffer;
}

HeifPixelBuffers::Buffer HeifPixelBuffers::map(int fd, size_t length)
{
    Buffer buffer;
    struct stat info{};
    // The descriptor is closed on every failure, since it belongs to the buffer from here on.
    if (fd < 0 || length == 0 || ::fstat(fd, &info) != 0) {
        if (fd >= 0)
            ::close(fd);
        return buffer;
    }
    // Shared and mapped in one go: an edit in place (a colour-space or format conversion) then
    // writes the memfd's own pages, where a private mapping would copy each page on its first
    // write.
    void *mapped = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (mapped == MAP_FAILED) {
        ::close(fd);
        return buffer;
    }
    buffer.fd = fd;
    buffer.address = static_cast<uchar *>(mapped);
    buffer.length = length;
    // Device and inode let same() recognise this memfd through any descriptor the helper sends
    // back.
    buffer.device = info.st_dev;
    buffer.inode = info.st_ino;
    return buffer;
}

void HeifPixelBuffers::keep(Buffer buffer)
{
    if (buffer.isNull())
        return;
    if (!keepingOn.load()) {
        free(&buffer);
        drop();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        const qint64 bytes = qint64(buffer.length);
        if (!closed && int(kept.size()) < MaxKeptPerHelper) {
            // Stores of other helpers count against the same limit.
            qint64 total = keptTotal.load();
            // On failure compare_exchange_weak reloads total and the limit is checked again, so
            // racing stores cannot together exceed it. Example: limit 256 MiB, total 200 MiB, a 48
            // MiB buffer fits; a second 48 MiB one is refused.
            while (total + bytes <= keptLimit.load()) {
                if (keptTotal.compare_exchange_weak(total, total + bytes)) {
                    kept.push_back(buffer);
                    return;
                }
            }
        }
    }
    // Reached when the store is closed, holds MaxKeptPerHelper buffers, or the shared limit would
    // be passed.
    free(&buffer);
}

void HeifPixelBuffers::close()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the lock before drop, so a concurrent keep frees its buffer instead of storing
        // it.
        closed = true;
    }
    drop();
}

void HeifPixelBuffers::drop()
{
    std::vector<Buffer> freed;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Unmapping and closing happen after the lock is released, so take and keep on other
        // threads do not wait for them.
        freed.swap(kept);
        for (const Buffer &buffer : freed)
            keptTotal -= qint64(buffer.length);
    }
    for (Buffer &buffer : freed)
        free(&buffer);
}

void HeifPixelBuffers::free(Buffer *buffer)
{
    if (buffer->address)
        ::munmap(buffer->address, buffer->length);
    if (buffer->fd >= 0)
        ::close(buffer->fd);
    *buffer = Buffer();
}

bool HeifPixelBuffers::same(const Buffer &buffer, int fd)
{
    struct stat info{};
    return !buffer.isNull() && fd >= 0 && ::fstat(fd, &info) == 0 && info.st_dev == buffer.device
           && info.st_ino == buffer.inode;
}

void HeifPixelBuffers::setKeeping(bool keeping)
{
    keepingOn = keeping;
}

qint64 HeifPixelBuffers::keptBytes()
{
    return keptTotal.load();
}

qint64 HeifPixelBuffers::maxKeptBytes()
{
    return keptLimit.load();
}

void HeifPixelBuffers::setMaxKeptBytes(qint64 bytes)
{
    // Zero refuses every buffer, since map only makes buffers of nonzero length.
    keptLimit = bytes < 0 ? defaultMaxKeptBytes() : bytes;
}

void HeifPixelBuffers::giveBack(void *info)
{
    auto *loan = static_cast<Loan *>(info);
    if (loan->home)
        loan->home->keep(loan->buffer);
    else
        free(&loan->buffer);
    // The Loan is deleted here, so this cleanup may run only once per loan.
    delete loan;
}
