/*
 * Each object sets the calling thread's count and restores the earlier one when destroyed, so
 * nested objects stack; -1 means none set.
 */
#include "imageio/heifdecodingthreads.h"

#include <algorithm>

namespace {
thread_local int threadsOfThisThread = -1;
}

HeifDecodingThreads::HeifDecodingThreads(int threads)
    : previous(threadsOfThisThread)
{
    // A negative request is stored as 0, so current() returns -1 only on a thread where no object
    // lives.
    threadsOfThisThread = std::max(threads, 0);
}

HeifDecodingThreads::~HeifDecodingThreads()
{
    threadsOfThisThread = previous;
}

int HeifDecodingThreads::current()
{
    return threadsOfThisThread;
}
