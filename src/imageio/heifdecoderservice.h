#pragma once

#include "imageio/heifdecoderprotocol.h"
#include "imageio/heifpointers.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The decoding side of the HEIF decoder helper (orvalen-lumora-heif-decoder): holds one parsed
// file at a time, from the sealed memfd the handler sends, and answers Open, Size and Decode
// requests on its socket with libheif, the project's HEVC plug-in and its RGBA road. The decoded
// pixels go back in the memfd the request offered when they fit there, else in a new one sealed
// against resizing.
class HeifDecoderService
{
public:
    // A test build's fault switch: called with every Open and Decode request once the file is
    // mapped, with the pixel memfd a Decode request offered (-1 for none). True when it has dealt
    // with the request itself (and answered, if at all).
    using FaultHook = bool (*)(const HeifDecoderProtocol::Request &request, const uint8_t *file, size_t size,
                               int socket, int offered);

    // The helper program: serves the socket on descriptor 3 when started as "<program> --serve",
    // under the sandbox (HeifDecoderSandbox), until the socket closes. Never returns when serving.
    static int main(int argc, char **argv, FaultHook hook = nullptr);

    // The descriptor the helper finds its socket on.
    static constexpr int SocketDescriptor = 3;
    // How long the helper waits for the next request before it gives freed memory back.
    static constexpr int IdleTrimMs = 1000;

    // cores: the threads a grid's tiles may be decoded on when a request leaves it open.
    explicit HeifDecoderService(int socket, FaultHook hook = nullptr, int cores = 1);
    ~HeifDecoderService();

    // Answers requests until the socket closes or a request cannot be read.
    void serve();

private:
    HeifDecoderService(const HeifDecoderService &) = delete;
    HeifDecoderService &operator=(const HeifDecoderService &) = delete;

    void open(const HeifDecoderProtocol::Request &request, int fd, HeifDecoderProtocol::Answer *answer);
    void size(const HeifDecoderProtocol::Request &request, HeifDecoderProtocol::Answer *answer);
    // Takes offered, the pixel memfd the request came with (-1 for none).
    int decode(const HeifDecoderProtocol::Request &request, int offered, HeifDecoderProtocol::Answer *answer);
    bool holds(const HeifDecoderProtocol::Request &request) const;
    void forget();

    int socket;
    FaultHook faultHook;
    int cores;
    uint64_t token = 0;
    const uint8_t *file = nullptr;
    size_t fileSize = 0;
    HeifContextPtr context;
    std::vector<heif_item_id> ids;
    bool threadsSet = false;
    // The helper's mapping of the pixels it is sending.
    void *sentPixels = nullptr;
    size_t sentBytes = 0;
};
