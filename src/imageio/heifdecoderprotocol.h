#pragma once

#include <cstddef>
#include <cstdint>

// The messages between the HEIF handler and its decoder helper (orvalen-lumora-heif-decoder),
// over a Unix sequenced-packet socket: one request or answer per packet, each of a fixed size,
// with at most one file descriptor attached (the file's bytes in a sealed memfd with an Open
// request, the decoded pixels in a memfd with a Decode answer, and with a Decode request a pixel
// memfd of an earlier answer that the handler offers for reuse).
//
// The parent never trusts an answer: every packet must have exactly the size of an Answer, the
// right magic number and echo the request; every number in it is checked before it is used
// (see HeifDecoderClient).
class HeifDecoderProtocol
{
public:
    static constexpr uint32_t RequestMagic = 0x4c4d5251; // "LMRQ"
    static constexpr uint32_t AnswerMagic = 0x4c4d414e; // "LMAN"
    static constexpr int MessageBytes = 240;

    enum Kind : uint32_t {
        Open = 1, // parse the attached file; answers the image count and primary index
        Size = 2, // the declared size of image `index`
        Decode = 3, // decode image `index`; the answer carries the pixel memfd: the one the request
                    // offered when the picture fits in it, else a new one
        Close = 4, // forget the file of `token` (no answer)
    };

    // Why a request failed, each with the log line the handler writes for it.
    enum Status : uint32_t {
        Ok = 0,
        AllocContext, // "failed to alloc context"
        ReadContext, // "failed to read context: <message>"
        PrimaryId, // "failed to get primary ID: <message>"
        PrimaryNotFound, // "primary image not found in id list"
        ImageHandle, // "failed to get image handle: <message>"
        SizeRefused, // "image size refused: <width> x <height>"
        DecodeFailed, // "failed to decode image: <message>"
        InvalidSize, // "invalid image size: <decodedWidth> x <decodedHeight>"
        SizeDiffers, // "decoded size ... differs from the declared ..."
        NoPixels, // "pixel data not found"
        InvalidStride, // "invalid stride: <stride>"
        NoMemory, // the pixel memfd could not be made
        NotLoaded, // a Size or Decode request for a file the helper does not hold
        BadRequest, // a request the helper does not understand
        StatusCount
    };

    // Rgba8888 and Rgb888 are bytes in that order. Bgra8888 and Bgrx8888 (the same with every
    // alpha byte 255) are what QImage calls Format_ARGB32 and Format_RGB32 on a little-endian
    // machine: the viewer's format, asked for only there.
    enum PixelFormat : uint32_t { Rgba8888 = 0, Rgb888 = 1, Bgra8888 = 2, Bgrx8888 = 3 };
    enum ColourKind : uint32_t { NoColour = 0, IccProfile = 1, Nclx = 2 };

    struct Request
    {
        uint32_t magic = RequestMagic;
        uint32_t kind = 0;
        uint64_t token = 0; // the handler's file
        int32_t index = 0; // image index for Size and Decode
        int32_t threads = -1; // decoding threads, -1 for libheif's choice
        uint32_t pixelFormat = Rgba8888; // Decode: Rgba8888, or Bgra8888 for BGRA / BGRX pixels
    };

    struct Answer
    {
        uint32_t magic = AnswerMagic;
        uint32_t kind = 0; // the request's kind
        uint64_t token = 0; // the request's token
        uint32_t status = Ok;
        int32_t imageCount = 0; // Open
        int32_t primaryIndex = 0; // Open
        int32_t width = 0; // declared size (Size, Decode)
        int32_t height = 0;
        int32_t decodedWidth = 0; // Decode
        int32_t decodedHeight = 0;
        int32_t stride = 0;
        uint32_t pixelFormat = Rgba8888;
        // The memfd holds stride * decodedHeight pixel bytes, then iccBytes of ICC profile,
        // then exifBytes of EXIF (a TIFF structure).
        uint32_t iccBytes = 0;
        uint32_t exifBytes = 0;
        uint32_t colourKind = NoColour;
        int32_t nclxTransfer = 0;
        int32_t nclxPrimaries = 0;
        float nclxChromaticities[8] = {}; // white x, y, red x, y, green x, y, blue x, y
        // Decode: the resolution the EXIF block states, in dots per metre; 0 when it states none.
        int32_t dotsPerMeterX = 0;
        int32_t dotsPerMeterY = 0;
        // 1: the helper ends once this answer is sent, and takes no further request. A helper
        // does so after any failure on the file it was given: the damage that made libheif (or
        // the helper's own checks of what libheif made) fail may have left its memory in a state
        // the next file should not meet.
        uint32_t ending = 0;
        uint32_t messageBytes = 0; // libheif's message for the failure, not terminated
        char message[MessageBytes] = {};
    };

    // A new pixel memfd may be this much larger than what the answer puts in it, so that it can
    // be offered again for an image with a little more metadata.
    static constexpr uint32_t MaxPixelFileSlack = 2u << 20;

    // Upper bounds of what an answer may carry besides pixels.
    static constexpr uint32_t MaxIccBytes = 4u << 20;
    static constexpr uint32_t MaxExifBytes = 4u << 20;
    static constexpr int32_t MaxImageCount = 1 << 20;

    // Sends one packet, with fd attached when it is not negative. Never raises SIGPIPE.
    static bool send(int socket, const void *data, size_t size, int fd = -1);

    enum class Received { Packet, Closed, TimedOut, Malformed };
    // Receives one packet of exactly `size` bytes, waiting at most timeoutMs (negative: for
    // ever). A descriptor that came with it goes to *fd (otherwise -1; with fd null, any is
    // closed). A packet of another size, or with more than one descriptor, is Malformed.
    static Received receive(int socket, void *data, size_t size, int *fd, int timeoutMs);

    // Copies text into the answer's message, cut to fit.
    static void setMessage(Answer *answer, const char *text);
};
