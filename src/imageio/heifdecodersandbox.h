#pragma once

#include <cstdint>

// The locks on the HEIF decoder helper: resource limits and a seccomp filter.
//
// The filter lets the helper read and write the descriptors it has, map and unmap memory, make
// memfds for its answers, start threads (clone with CLONE_THREAD only) and wait on them, and
// end. Everything else kills it: no file can be opened, no socket made, nothing executed, no
// process forked.
class HeifDecoderSandbox
{
public:
    // Whether the address-space limit is applied: not in sanitizer builds, whose runtime
    // reserves terabytes of address space for its shadow memory.
    static bool limitsAddressSpace();

    // The address space the helper may use: enough for the largest image the program decodes
    // (MaxImagePixels as RGBA), its YCbCr planes and libheif's working copies.
    static uint64_t addressSpaceLimit();

    // CPU seconds one request may use (threads add up).
    static constexpr int CpuSecondsPerRequest = 120;

    // Address space, core dumps and open descriptors; false when a limit could not be set.
    static bool limitResources();

    // Gives the coming request its CPU time.
    static void startRequest();

    // Installs the filter; false when it could not be installed (the helper must not serve then).
    static bool lockDown();
};
