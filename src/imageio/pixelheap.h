#pragma once

#include <cstddef>

// How the C library's heap serves the program's pixel buffers. glibc serves a large block from
// a mapping of its own and unmaps it when it is freed, but it raises that size to the largest
// such block freed so far (up to 32 MiB): after the first photo, every decoded picture, scaled
// thumbnail and converted frame comes from the heaps of the threads that made them, which keep
// the pages once the picture is gone. A long session then grows by tens of megabytes with each
// round of thumbnails or batches, none of it in use. A fixed size keeps large blocks mapped
// apart, so that they go back to the system as they are freed.
class PixelHeap
{
public:
    // Blocks of at least this many bytes are mapped apart.
    static constexpr std::size_t MappedBytes = std::size_t(1) << 20;

    // Fixes the size; called once at start, before any picture is decoded. False when the
    // C library does not take it (another libc, or a sanitizer's allocator).
    static bool configure();
};
