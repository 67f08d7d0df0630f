#include "imageio/pixelheap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

bool PixelHeap::configure()
{
#if defined(__GLIBC__)
    // Setting it also stops glibc from moving the size (and the trim threshold) on its own.
    return ::mallopt(M_MMAP_THRESHOLD, int(MappedBytes)) == 1;
#else
    return false;
#endif
}
