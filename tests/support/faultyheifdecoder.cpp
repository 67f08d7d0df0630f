// The tests' HEIF decoder helper: the program's own, with a fault switch. A file whose bytes hold
// "lumora-fault:<fault>@<when>;" (in a 'free' box the tests append) makes the helper misbehave
// when it is asked to open the file (<when> "open") or to decode image <when>:
//   crash    dereferences a null pointer
//   hang     sleeps for ever
//   memory   reserves address space without end (the address-space limit stops it)
//   garbage  answers with a packet of the wrong size
//   lie      answers "decoded" with a size its pixel memfd does not hold
//   order    answers a well-formed decode of 101 x 61 pixels in the byte order not asked for
//   spill    answers a decode of 4000 x 3000 pixels in the memfd the request offered (a new one
//            of 4096 bytes when none was offered)
//   roomy    answers a well-formed decode of 101 x 61 pixels in a memfd 64 MiB larger
//   nclx<t>,<p>  answers a well-formed decode of 101 x 61 pixels described by nclx transfer code
//            <t> and primaries code <p>, whatever numbers they are
//   dpm<x>,<y>  answers a well-formed decode of 101 x 61 pixels with a small EXIF block, stating
//            a resolution of <x> by <y> dots per metre, whatever numbers they are
//   open     opens a file        (the seccomp filter kills it)
//   socket   makes a socket      (the seccomp filter kills it)
//   exec     runs a program      (the seccomp filter kills it)
// A fault that did not stop the helper lets the request go on as usual, so a test sees it.
#include "imageio/heifdecoderservice.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// A decode answer of width x height four-byte pixels in the given format, with a sealed memfd of
// memfdBytes, or with the memfd `in` when it is not negative; its colour description is colour's.
void answerPixels(const HeifDecoderProtocol::Request &request, int socket, int width, int height, uint32_t format,
                  off_t memfdBytes, int in = -1, const HeifDecoderProtocol::Answer &colour = {})
{
    HeifDecoderProtocol::Answer answer = colour;
    answer.kind = request.kind;
    answer.token = request.token;
    answer.width = answer.decodedWidth = width;
    answer.height = answer.decodedHeight = height;
    answer.stride = width * 4;
    answer.pixelFormat = format;
    if (in >= 0) {
        HeifDecoderProtocol::send(socket, &answer, sizeof(answer), in);
        return;
    }
    const int fd = ::memfd_create("pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd >= 0 && ::ftruncate(fd, memfdBytes + off_t(answer.exifBytes)) == 0) {
        // The smallest EXIF block: a little-endian TIFF header and an empty IFD0.
        static const char exif[14] = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        if (answer.exifBytes == sizeof(exif) && ::lseek(fd, memfdBytes, SEEK_SET) == memfdBytes)
            (void)!::write(fd, exif, sizeof(exif));
        ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW);
    }
    HeifDecoderProtocol::send(socket, &answer, sizeof(answer), fd);
    ::close(fd);
}

bool fault(const HeifDecoderProtocol::Request &request, const uint8_t *file, size_t size, int socket, int offered)
{
    static const char marker[] = "lumora-fault:";
    const void *found = ::memmem(file, size, marker, sizeof(marker) - 1);
    if (!found)
        return false;
    const char *start = static_cast<const char *>(found) + sizeof(marker) - 1;
    const char *end = static_cast<const char *>(std::memchr(start, ';', size_t(reinterpret_cast<const char *>(file) + size - start)));
    if (!end)
        return false;
    const std::string fault(start, end);
    const size_t at = fault.find('@');
    if (at == std::string::npos)
        return false;
    const std::string what = fault.substr(0, at);
    const std::string when = fault.substr(at + 1);
    const bool now = when == "open" ? request.kind == HeifDecoderProtocol::Open
                                    : request.kind == HeifDecoderProtocol::Decode && std::to_string(request.index) == when;
    if (!now)
        return false;

    if (what == "crash") {
        volatile int *nowhere = nullptr;
        *nowhere = 1;
    } else if (what == "hang") {
        for (;;)
            ::sleep(1000);
    } else if (what == "memory") {
        // Address space only: nothing is touched, so no memory is really used.
        static std::vector<char *> kept;
        for (int i = 0; i < 256; ++i)
            kept.push_back(new char[size_t(256) << 20]);
    } else if (what == "garbage") {
        const char junk[37] = "not an answer of the decoder helper";
        return HeifDecoderProtocol::send(socket, junk, sizeof(junk)) || true;
    } else if (what == "lie") {
        answerPixels(request, socket, 4000, 3000, request.pixelFormat, 4096);
        return true;
    } else if (what == "order") {
        const uint32_t other = request.pixelFormat == HeifDecoderProtocol::Rgba8888 ? HeifDecoderProtocol::Bgrx8888
                                                                                    : HeifDecoderProtocol::Rgba8888;
        answerPixels(request, socket, 101, 61, other, 101 * 4 * 61);
        return true;
    } else if (what == "spill") {
        answerPixels(request, socket, 4000, 3000, request.pixelFormat, 4096, offered);
        return true;
    } else if (what == "roomy") {
        answerPixels(request, socket, 101, 61, request.pixelFormat, 101 * 4 * 61 + (off_t(64) << 20));
        return true;
    } else if (what.compare(0, 4, "nclx") == 0) {
        HeifDecoderProtocol::Answer colour;
        colour.colourKind = HeifDecoderProtocol::Nclx;
        if (std::sscanf(what.c_str() + 4, "%d,%d", &colour.nclxTransfer, &colour.nclxPrimaries) != 2)
            return false;
        answerPixels(request, socket, 101, 61, request.pixelFormat, 101 * 4 * 61, -1, colour);
        return true;
    } else if (what.compare(0, 3, "dpm") == 0) {
        HeifDecoderProtocol::Answer stated;
        stated.exifBytes = 14;
        if (std::sscanf(what.c_str() + 3, "%d,%d", &stated.dotsPerMeterX, &stated.dotsPerMeterY) != 2)
            return false;
        answerPixels(request, socket, 101, 61, request.pixelFormat, 101 * 4 * 61, -1, stated);
        return true;
    } else if (what == "open") {
        const int fd = ::open("/etc/hostname", O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    } else if (what == "socket") {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0)
            ::close(fd);
    } else if (what == "exec") {
        char *const argv[] = {const_cast<char *>("true"), nullptr};
        ::execv("/bin/true", argv);
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    return HeifDecoderService::main(argc, argv, fault);
}
