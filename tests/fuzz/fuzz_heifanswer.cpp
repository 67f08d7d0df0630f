// libFuzzer target for what the program takes from its HEIF decoder helper. The helper runs
// untrusted: a crafted file may take it over, and then every answer is the attacker's. Here the
// fuzzer is the helper: its bytes are the answer packet, sent over a sequenced-packet socket with
// a memfd of its chosen length and seals (or the pixel buffer the request offered, or none, or
// two), and the program's side receives and checks it as HeifDecoderProcess::exchange and
// HeifDecoderClient do, then reads the pixels, profile and metadata as QHeifHandler does.
//
//   CXX=clang++ cmake -S . -B build-fuzz -DLUMORA_FUZZ=ON -DLUMORA_SANITIZE=ON -DLUMORA_BUILD_TESTS=OFF
//   cmake --build build-fuzz --target fuzz_heifanswer
//   mkdir -p corpus-answer && build-fuzz/tests/fuzz/fuzz_heifanswer --make-seeds=corpus-answer
//   build-fuzz/tests/fuzz/fuzz_heifanswer -rss_limit_mb=4096 -max_len=512 -max_total_time=1200 corpus-answer
//
// An input is a Control block followed by the answer packet (cut or padded to the length the
// control asks for). An answer that is taken must fit the memory it came in, byte for byte; the
// descriptors of every exchange are closed or kept by the buffer store, never leaked.
#include "common/imagemetadata.h"
#include "imageio/heifdecoderanswer.h"
#include "imageio/heifdecoderclient.h"
#include "imageio/heifdecoderprotocol.h"
#include "imageio/heifpixelbuffers.h"

#include <QByteArray>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImage>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using Protocol = HeifDecoderProtocol;

namespace {

// Memfds beyond this are not made: an answer that needs more is refused for its size anyway,
// and the mapping's pages would slow every run.
constexpr qint64 MaxMemfdBytes = qint64(4) << 20;
constexpr uint64_t Token = 0x1122334455667788ull;

#pragma pack(push, 1)
struct Control
{
    uint8_t kind; // bits 0-1: Open, Size, Decode (2 and 3); bit 2: Bgra8888 asked for; bit 3: echo
                  // magic, kind and token; bit 6: a buffer is offered; bit 7: packet of odd length
    uint8_t descriptors; // 0: none, 1: a new memfd, 2: the offered buffer, 3: two (new, offered)
    int8_t packetDelta; // with kind bit 7: the packet is sizeof(Answer) + this long
    uint8_t seals; // bit 0 shrink, 1 grow, 2 write, 3 future write
    uint8_t memfdMode; // 0: what the answer says it needs + delta, otherwise: memfdBytes
    int16_t memfdDelta;
    uint8_t offerMode; // the same for the offered buffer
    int16_t offerDelta;
    uint32_t memfdBytes; // low 24 bits
    uint32_t offerBytes; // low 24 bits
};
#pragma pack(pop)

void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_heifanswer: %s\n", what);
    std::abort();
}

// The bytes that the answer's numbers say the memfd holds, within [0, MaxMemfdBytes].
qint64 neededBytes(const Protocol::Answer &answer)
{
    const qint64 total = qint64(answer.stride) * qint64(answer.decodedHeight) + qint64(answer.iccBytes)
                         + qint64(answer.exifBytes);
    return std::clamp<qint64>(total, 0, MaxMemfdBytes);
}

qint64 lengthFor(uint8_t mode, int16_t delta, uint32_t bytes, const Protocol::Answer &answer)
{
    const qint64 length = mode % 2 == 0 ? neededBytes(answer) + delta : qint64(bytes & 0xffffff);
    return std::clamp<qint64>(length, 0, MaxMemfdBytes);
}

// A byte of the pattern every memfd is filled with, so that what is taken from it can be
// compared with what it holds at that place.
uint8_t patternAt(qint64 offset)
{
    return uint8_t((offset * 131) ^ (offset >> 9));
}

// Small memfds are filled with the pattern; larger ones are left sparse (zero).
constexpr qint64 MaxPatternBytes = qint64(64) << 10;

int makeMemfd(qint64 length, uint8_t seals)
{
    const int fd = ::memfd_create("fuzz-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        fail("memfd_create");
    if (::ftruncate(fd, length) != 0)
        fail("ftruncate");
    if (length <= MaxPatternBytes && length > 0) {
        QByteArray fill(int(length), Qt::Uninitialized);
        char *bytes = fill.data();
        for (qint64 i = 0; i < length; ++i)
            bytes[i] = char(patternAt(i));
        if (::pwrite(fd, fill.constData(), size_t(length), 0) != ssize_t(length))
            fail("pwrite");
    }
    int flags = 0;
    if (seals & 1)
        flags |= F_SEAL_SHRINK;
    if (seals & 2)
        flags |= F_SEAL_GROW;
    if (seals & 4)
        flags |= F_SEAL_WRITE;
#ifdef F_SEAL_FUTURE_WRITE
    if (seals & 8)
        flags |= F_SEAL_FUTURE_WRITE;
#endif
    if (flags)
        ::fcntl(fd, F_ADD_SEALS, flags); // a seal the kernel refuses is simply not there
    return fd;
}

bool sendPacket(int socket, const QByteArray &packet, const int *fds, int count)
{
    iovec iov{const_cast<char *>(packet.constData()), size_t(packet.size())};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    if (count > 0) {
        msg.msg_control = control;
        msg.msg_controllen = CMSG_SPACE(size_t(count) * sizeof(int));
        cmsghdr *cmsg = CMSG_FIRSTHDR(&msg);
        cmsg->cmsg_level = SOL_SOCKET;
        cmsg->cmsg_type = SCM_RIGHTS;
        cmsg->cmsg_len = CMSG_LEN(size_t(count) * sizeof(int));
        std::memcpy(CMSG_DATA(cmsg), fds, size_t(count) * sizeof(int));
    }
    return ::sendmsg(socket, &msg, MSG_NOSIGNAL) == ssize_t(packet.size());
}

// The lowest descriptor number free now: the same before and after a run, or one leaked.
int lowestFreeDescriptor()
{
    const int probe = ::dup(2);
    ::close(probe);
    return probe;
}

// What QHeifHandler::read does with a taken decode, and what must hold of it.
void useDecoded(const Protocol::Answer &answer, uint32_t asked, QImage image, const QByteArray &icc,
                const QByteArray &exif, qint64 memfdLength)
{
    if (image.isNull())
        return;
    if (image.width() != answer.decodedWidth || image.height() != answer.decodedHeight)
        fail("image of another size than answered");
    const QImage::Format format = image.format();
    const bool allowed = format == QImage::Format_RGB888
                         || (asked == Protocol::Rgba8888 ? format == QImage::Format_RGBA8888
                                                         : format == QImage::Format_ARGB32
                                                               || format == QImage::Format_RGB32);
    if (!allowed)
        fail("pixels in a format not asked for");
    const qint64 pixelBytes = qint64(image.bytesPerLine()) * image.height();
    if (pixelBytes + icc.size() + exif.size() > memfdLength)
        fail("an answer taken beyond the memfd it came in");
    if (image.bytesPerLine() < image.width() * (format == QImage::Format_RGB888 ? 3 : 4))
        fail("rows shorter than their pixels");
    // Every byte of the image is read: one outside the mapping faults.
    unsigned sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.bytesPerLine(); ++x)
            sum += line[x];
    }
    if (memfdLength <= MaxPatternBytes) {
        if (image.height() > 0 && image.bytesPerLine() > 0
            && image.constScanLine(image.height() - 1)[image.bytesPerLine() - 1] != patternAt(pixelBytes - 1))
            fail("pixels not from the memfd's start");
        for (int i = 0; i < icc.size(); ++i)
            if (uint8_t(icc[i]) != patternAt(pixelBytes + i))
                fail("profile not from behind the pixels");
        for (int i = 0; i < exif.size(); ++i)
            if (uint8_t(exif[i]) != patternAt(pixelBytes + icc.size() + i))
                fail("EXIF not from behind the profile");
    }
    (void)sum;

    const QColorSpace space = HeifDecoderAnswer::colourSpace(answer, icc);
    if (space.isValid())
        image.setColorSpace(space);
    ImageMetadata::setExif(image, exif);
    ImageMetadata::setStatedResolution(image, exif.isEmpty() ? 0 : answer.dotsPerMeterX,
                                       exif.isEmpty() ? 0 : answer.dotsPerMeterY);
    const QImage corner = image.copy(0, 0, std::min(image.width(), 3), std::min(image.height(), 3));
    if (corner.isNull())
        fail("no copy of the taken image");
}

void checkMessage(const Protocol::Answer &answer)
{
    const QByteArray message = HeifDecoderClient::message(answer);
    if (message.size() > Protocol::MessageBytes)
        fail("message beyond its field");
    for (char c : message)
        if (c < 0x20 || c > 0x7e)
            fail("unprintable message");
}

void exchange(const Control &control, const QByteArray &packet)
{
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        fail("socketpair");

    Protocol::Request request;
    const int kinds[4] = {Protocol::Open, Protocol::Size, Protocol::Decode, Protocol::Decode};
    request.kind = uint32_t(kinds[control.kind & 3]);
    request.token = Token;
    request.pixelFormat = (control.kind & 4) ? Protocol::Bgra8888 : Protocol::Rgba8888;

    Protocol::Answer parsed;
    std::memcpy(&parsed, packet.constData(), std::min(sizeof(parsed), size_t(packet.size())));

    const std::shared_ptr<HeifPixelBuffers> home = HeifPixelBuffers::create();
    HeifPixelBuffers::Buffer offer;
    qint64 offerLength = 0;
    if (request.kind == Protocol::Decode && (control.kind & 0x40)) {
        offerLength = lengthFor(control.offerMode, control.offerDelta, control.offerBytes, parsed);
        if (offerLength > 0)
            offer = HeifPixelBuffers::map(makeMemfd(offerLength, 1), size_t(offerLength));
        if (offer.isNull())
            offerLength = 0;
    }

    const qint64 memfdLength = lengthFor(control.memfdMode, control.memfdDelta, control.memfdBytes, parsed);
    int sent[2] = {-1, -1};
    int count = 0;
    switch (control.descriptors & 3) {
    case 1:
        sent[count++] = makeMemfd(memfdLength, control.seals);
        break;
    case 2:
        if (!offer.isNull())
            sent[count++] = ::dup(offer.fd);
        break;
    case 3:
        sent[count++] = makeMemfd(memfdLength, control.seals);
        if (!offer.isNull())
            sent[count++] = ::dup(offer.fd);
        break;
    default:
        break;
    }
    const bool wasSent = sendPacket(ends[1], packet, sent, count);
    for (int i = 0; i < count; ++i)
        ::close(sent[i]);
    ::close(ends[1]);
    if (!wasSent) {
        ::close(ends[0]);
        HeifPixelBuffers::free(&offer);
        return;
    }

    // The program's side, as HeifDecoderProcess::exchange and HeifDecoderClient::request.
    Protocol::Answer answer;
    int fd = -1;
    const Protocol::Received received = Protocol::receive(ends[0], &answer, sizeof(answer), &fd, 0);
    ::close(ends[0]);
    if (received != Protocol::Received::Packet) {
        if (fd >= 0)
            fail("a descriptor handed out with a refused packet");
        HeifPixelBuffers::free(&offer);
        return;
    }
    if (packet.size() != int(sizeof(answer)) || count > 1)
        fail("a packet of the wrong size or with two descriptors received");
    if (!HeifDecoderAnswer::isWellFormed(request, answer, fd)) {
        if (fd >= 0)
            ::close(fd);
        HeifPixelBuffers::free(&offer);
        return;
    }
    checkMessage(answer);

    if (request.kind == Protocol::Open && answer.status == Protocol::Ok && HeifDecoderAnswer::hasSoundCounts(answer)
        && (answer.imageCount < 1 || answer.primaryIndex < 0 || answer.primaryIndex >= answer.imageCount))
        fail("image counts taken that cannot be");

    if (request.kind == Protocol::Size && answer.status == Protocol::Ok
        && HeifDecoderAnswer::expectedPixelBytes(answer) < 0)
        fail("a negative size for the pixels of a Size answer");

    if (request.kind == Protocol::Decode && answer.status == Protocol::Ok) {
        const bool usesOffer = HeifPixelBuffers::same(offer, fd);
        QImage image;
        QByteArray icc;
        QByteArray exif;
        if (HeifDecoderAnswer::takePixels(answer, request.pixelFormat, fd, offer, home, &image, &icc, &exif))
            useDecoded(answer, request.pixelFormat, image, icc, exif, usesOffer ? offerLength : memfdLength);
    } else {
        home->keep(offer);
        if (fd >= 0)
            ::close(fd);
    }
    home->close();
}

// A well-formed decode answer of width x height pixels, as the helper sends it.
Protocol::Answer decodeAnswer(int width, int height, uint32_t format, int bytesPerPixel)
{
    Protocol::Answer answer;
    answer.kind = Protocol::Decode;
    answer.token = Token;
    answer.width = answer.decodedWidth = width;
    answer.height = answer.decodedHeight = height;
    answer.stride = (width * bytesPerPixel + 3) / 4 * 4;
    answer.pixelFormat = format;
    return answer;
}

QByteArray input(const Control &control, const Protocol::Answer &answer)
{
    return QByteArray(reinterpret_cast<const char *>(&control), sizeof(control))
           + QByteArray(reinterpret_cast<const char *>(&answer), sizeof(answer));
}

// A few answers a working helper gives, and a few it must not, as starting points.
void makeSeeds(const QString &folder)
{
    QDir().mkpath(folder);
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(QDir(folder).filePath(QLatin1String(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            fail("cannot write a seed");
    };
    const Control plain{0x02 | 0x08, 1, 0, 1, 0, 0, 0, 0, 0, 0};

    Protocol::Answer open;
    open.kind = Protocol::Open;
    open.token = Token;
    open.imageCount = 3;
    open.primaryIndex = 1;
    Control control = plain;
    control.kind = 0x08;
    control.descriptors = 0;
    write("open", input(control, open));

    Protocol::Answer size;
    size.kind = Protocol::Size;
    size.token = Token;
    size.width = 4032;
    size.height = 3024;
    control.kind = 0x01 | 0x08;
    write("size", input(control, size));
    // Numbers no image has: their product once overflowed.
    size.width = size.height = 0x7fffffff;
    write("size-largest", input(control, size));

    Protocol::Answer failed;
    failed.kind = Protocol::Decode;
    failed.token = Token;
    failed.status = Protocol::DecodeFailed;
    failed.ending = 1;
    Protocol::setMessage(&failed, "Invalid input: Unsupported codec");
    control.kind = 0x02 | 0x08;
    write("decode-failed", input(control, failed));

    write("decode-rgba", input(plain, decodeAnswer(17, 9, Protocol::Rgba8888, 4)));
    control = plain;
    control.kind = 0x02 | 0x04 | 0x08;
    write("decode-bgrx", input(control, decodeAnswer(33, 5, Protocol::Bgrx8888, 4)));
    write("decode-rgb", input(plain, decodeAnswer(7, 3, Protocol::Rgb888, 3)));

    Protocol::Answer withMetadata = decodeAnswer(16, 16, Protocol::Rgba8888, 4);
    withMetadata.colourKind = Protocol::IccProfile;
    withMetadata.iccBytes = 300;
    withMetadata.exifBytes = 14;
    withMetadata.dotsPerMeterX = withMetadata.dotsPerMeterY = 2835;
    write("decode-icc-exif", input(plain, withMetadata));

    Protocol::Answer nclx = decodeAnswer(8, 8, Protocol::Rgba8888, 4);
    nclx.colourKind = Protocol::Nclx;
    nclx.nclxTransfer = 13;
    nclx.nclxPrimaries = 9;
    const float chromaticities[8] = {0.3127f, 0.329f, 0.708f, 0.292f, 0.17f, 0.797f, 0.131f, 0.046f};
    std::memcpy(nclx.nclxChromaticities, chromaticities, sizeof(chromaticities));
    write("decode-nclx", input(plain, nclx));

    // Into the buffer the request offered, which is just large enough.
    control = plain;
    control.kind = 0x02 | 0x08 | 0x40;
    control.descriptors = 2;
    write("decode-offered", input(control, decodeAnswer(20, 10, Protocol::Rgba8888, 4)));

    // A memfd one byte short of what the answer needs.
    control = plain;
    control.memfdDelta = -1;
    write("decode-short", input(control, decodeAnswer(64, 64, Protocol::Rgba8888, 4)));

    // A packet one byte too long.
    control = plain;
    control.kind |= 0x80;
    control.packetDelta = 1;
    write("long-packet", input(control, decodeAnswer(2, 2, Protocol::Rgba8888, 4)) + '\0');
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Qt warns of every profile and every set of primaries it cannot use; at a thousand runs a
    // second that is only noise.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // libFuzzer leaves flags that start with "--" alone.
    for (int i = 1; i < *argc; ++i) {
        const QByteArray arg((*argv)[i]);
        if (arg.startsWith("--make-seeds=")) {
            makeSeeds(QFile::decodeName(arg.mid(int(sizeof("--make-seeds=")) - 1)));
            std::exit(0);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < sizeof(Control))
        return 0;
    Control control;
    std::memcpy(&control, data, sizeof(control));
    const int length = (control.kind & 0x80) ? int(sizeof(Protocol::Answer)) + control.packetDelta
                                             : int(sizeof(Protocol::Answer));
    QByteArray packet(reinterpret_cast<const char *>(data) + sizeof(control),
                      int(std::min(size - sizeof(control), size_t(length))));
    packet.append(QByteArray(length - packet.size(), '\0'));
    if (control.kind & 0x08) {
        Protocol::Answer answer;
        std::memcpy(&answer, packet.constData(), std::min(sizeof(answer), size_t(packet.size())));
        answer.magic = Protocol::AnswerMagic;
        const int kinds[4] = {Protocol::Open, Protocol::Size, Protocol::Decode, Protocol::Decode};
        answer.kind = uint32_t(kinds[control.kind & 3]);
        answer.token = Token;
        std::memcpy(packet.data(), &answer, std::min(sizeof(answer), size_t(packet.size())));
    }

    const int before = lowestFreeDescriptor();
    exchange(control, packet);
    if (lowestFreeDescriptor() != before)
        fail("a descriptor leaked");
    return 0;
}
