#pragma once

#include <QtGlobal>

#include <memory>
#include <mutex>
#include <vector>

#include <sys/types.h>

// The pixel memfds one decoder helper has answered with, kept mapped once their images are gone
// so that its next decodes write into pages that already exist: a fresh memfd costs a page fault
// and a zeroed page for every 4 KiB on the helper's side, and a mapping and an unmapping here.
//
// A buffer only ever goes back to the helper that made it, which could write into it anyway. A
// buffer is lent out while an image shows its pixels and is only offered again once that image
// (and every copy of it) is gone. What is kept is bounded: a few buffers a helper, none larger
// than maxKeptBytes(), all helpers together at most that; the rest is unmapped and closed.
class HeifPixelBuffers
{
public:
    struct Buffer
    {
        int fd = -1;
        uchar *address = nullptr;
        size_t length = 0; // the whole memfd, mapped
        dev_t device = 0;
        ino_t inode = 0;

        bool isNull() const { return fd < 0; }
    };

    static std::shared_ptr<HeifPixelBuffers> create();
    ~HeifPixelBuffers();

    // The kept buffer that suits an image of about `bytes` best (the smallest that holds it,
    // else the largest), taken out of the store; a null buffer when none is kept.
    // bytes <= 0 when the size is not known.
    Buffer take(qint64 bytes);
    // Maps a memfd the helper answered with; a null buffer when it cannot be mapped. The
    // descriptor is the buffer's from then on, mapped or not.
    static Buffer map(int fd, size_t length);
    // Keeps a buffer for the next decodes, or frees it when the store is closed or full.
    void keep(Buffer buffer);
    // Frees every kept buffer; buffers given back later are freed at once. For a helper that ends.
    void close();
    // Frees every kept buffer; later ones are kept again.
    void drop();
    static void free(Buffer *buffer);

    // Whether buffer is the memfd descriptor fd refers to.
    static bool same(const Buffer &buffer, int fd);

    // Whether stores keep what is given back (the default); without, kept buffers are freed as
    // their stores are next used, and what is given back is freed at once.
    static void setKeeping(bool keeping);

    // Bytes kept by every store together, and the most they may keep; a test may lower it
    // (0 keeps nothing; negative restores the default).
    static qint64 keptBytes();
    static qint64 maxKeptBytes();
    static void setMaxKeptBytes(qint64 bytes);

    // How many buffers one helper keeps at most.
    static constexpr int MaxKeptPerHelper = 2;

    // An image's hold on a lent buffer: gives it back to its store when the image's last copy
    // goes (QImage's cleanup function).
    struct Loan
    {
        std::shared_ptr<HeifPixelBuffers> home;
        Buffer buffer;
    };
    static void giveBack(void *loan);

private:
    HeifPixelBuffers() = default;
    HeifPixelBuffers(const HeifPixelBuffers &) = delete;
    HeifPixelBuffers &operator=(const HeifPixelBuffers &) = delete;

    std::mutex mutex;
    std::vector<Buffer> kept;
    bool closed = false;
};
