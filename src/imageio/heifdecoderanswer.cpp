#include "imageio/heifdecoderanswer.h"

#include "common/imagelimits.h"
#include "imageio/imageiologging.h"

#include <QPointF>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Protocol = HeifDecoderProtocol;

namespace {

// The QImage format of the pixels the helper answered, when they are ones the request allows
// (three-byte RGB whatever was asked); Format_Invalid otherwise.
QImage::Format formatOf(uint32_t answered, uint32_t asked)
{
    switch (answered) {
    case Protocol::Rgb888:
        return QImage::Format_RGB888;
    case Protocol::Rgba8888:
        return asked == Protocol::Rgba8888 ? QImage::Format_RGBA8888 : QImage::Format_Invalid;
    case Protocol::Bgra8888:
        return asked == Protocol::Bgra8888 ? QImage::Format_ARGB32 : QImage::Format_Invalid;
    case Protocol::Bgrx8888:
        return asked == Protocol::Bgra8888 ? QImage::Format_RGB32 : QImage::Format_Invalid;
    default:
        return QImage::Format_Invalid;
    }
}

// The colour space of an nclx description, for the transfer curves that have an SDR meaning.
// Video transfer codes (BT.709 and its relatives) are shown with the sRGB curve, as displays
// do with photos; PQ, HLG and the like get no colour space at all. The codes are the helper's
// numbers as they came: any value, so they are never taken as libheif's enumerations.
QColorSpace nclxColourSpace(const Protocol::Answer &answer)
{
    QColorSpace::TransferFunction transfer;
    float gamma = 0.0f;
    switch (answer.nclxTransfer) {
    case 1: // BT.709
    case 2: // unspecified
    case 6: // BT.601
    case 13: // sRGB
    case 14: // BT.2020, 10 bit
    case 15: // BT.2020, 12 bit
        transfer = QColorSpace::TransferFunction::SRgb;
        break;
    case 4:
        transfer = QColorSpace::TransferFunction::Gamma;
        gamma = 2.2f;
        break;
    case 5:
        transfer = QColorSpace::TransferFunction::Gamma;
        gamma = 2.8f;
        break;
    case 8:
        transfer = QColorSpace::TransferFunction::Linear;
        break;
    default:
        return QColorSpace();
    }

    switch (answer.nclxPrimaries) {
    case 1: // BT.709, the sRGB primaries
    case 2: // unspecified
        return QColorSpace(QColorSpace::Primaries::SRgb, transfer, gamma);
    case 12: // SMPTE EG 432-1, Display P3
        return QColorSpace(QColorSpace::Primaries::DciP3D65, transfer, gamma);
    default:
        break;
    }
    // Other primaries as libheif decoded them from their code: white x, y, then red, green and
    // blue.
    const auto sane = [](float v) { return v > 0.0f && v < 1.0f; };
    const float *values = answer.nclxChromaticities;
    for (int i = 0; i < 8; ++i)
        if (!sane(values[i]))
            return QColorSpace();
    const QColorSpace space(QPointF(values[0], values[1]), QPointF(values[2], values[3]),
                            QPointF(values[4], values[5]), QPointF(values[6], values[7]), transfer, gamma);
    return space.isValid() ? space : QColorSpace();
}

} // namespace

bool HeifDecoderAnswer::isWellFormed(const Protocol::Request &request, const Protocol::Answer &answer, int fd)
{
    return answer.magic == Protocol::AnswerMagic && answer.kind == request.kind && answer.token == request.token
           && answer.status < Protocol::StatusCount && answer.messageBytes <= uint32_t(Protocol::MessageBytes)
           // Pixels come only with a successful decode.
           && (fd < 0 || (request.kind == Protocol::Decode && answer.status == Protocol::Ok));
}

bool HeifDecoderAnswer::hasSoundCounts(const Protocol::Answer &answer)
{
    return answer.imageCount >= 1 && answer.imageCount <= Protocol::MaxImageCount && answer.primaryIndex >= 0
           && answer.primaryIndex < answer.imageCount;
}

qint64 HeifDecoderAnswer::expectedPixelBytes(const Protocol::Answer &answer)
{
    // Any two numbers may come: only a size within the limit makes a product that fits.
    if (!withinPixelLimit(answer.width, answer.height))
        return 0;
    return qint64(answer.width) * answer.height * 4;
}

bool HeifDecoderAnswer::takePixels(const Protocol::Answer &answer, uint32_t askedFormat, int fd,
                                   HeifPixelBuffers::Buffer offer, const std::shared_ptr<HeifPixelBuffers> &home,
                                   QImage *image, QByteArray *icc, QByteArray *exif)
{
    const auto refuse = [&] {
        home->keep(offer);
        if (fd >= 0)
            ::close(fd);
        return false;
    };
    const qint64 width = answer.decodedWidth;
    const qint64 height = answer.decodedHeight;
    if (!withinPixelLimit(width, height) || width != answer.width || height != answer.height)
        return refuse();
    const QImage::Format format = formatOf(answer.pixelFormat, askedFormat);
    if (format == QImage::Format_Invalid)
        return refuse();
    const qint64 rowBytes = width * (format == QImage::Format_RGB888 ? 3 : 4);
    const qint64 stride = answer.stride;
    if (stride < rowBytes || stride > rowBytes + 64 || stride % 4 != 0)
        return refuse();
    if (answer.iccBytes > Protocol::MaxIccBytes || answer.exifBytes > Protocol::MaxExifBytes)
        return refuse();
    if (answer.colourKind > Protocol::Nclx || (answer.colourKind == Protocol::IccProfile) != (answer.iccBytes > 0))
        return refuse();
    const qint64 pixelBytes = stride * height;
    const qint64 total = pixelBytes + qint64(answer.iccBytes) + qint64(answer.exifBytes);

    HeifPixelBuffers::Buffer buffer;
    if (HeifPixelBuffers::same(offer, fd)) {
        if (total > qint64(offer.length))
            return refuse();
        ::close(fd);
        buffer = offer;
    } else {
        struct stat info{};
        if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || qint64(info.st_size) < total
            || qint64(info.st_size) > total + Protocol::MaxPixelFileSlack)
            return refuse();
        // Sealed against shrinking, so the mapping cannot lose pages under the image.
        const int seals = ::fcntl(fd, F_GET_SEALS);
        if (seals < 0 || !(seals & F_SEAL_SHRINK))
            return refuse();
        buffer = HeifPixelBuffers::map(fd, size_t(info.st_size));
        home->keep(offer);
        if (buffer.isNull())
            return false;
    }
    const auto *bytes = reinterpret_cast<const char *>(buffer.address);
    *icc = QByteArray(bytes + pixelBytes, int(answer.iccBytes));
    *exif = QByteArray(bytes + pixelBytes + answer.iccBytes, int(answer.exifBytes));

    auto *loan = new HeifPixelBuffers::Loan{home, buffer};
    QImage result(buffer.address, int(width), int(height), int(stride), format, HeifPixelBuffers::giveBack, loan);
    if (result.isNull()) {
        // Qt did not take the buffer: ours to give back. A null image with an Ok answer is the
        // handler's to report.
        HeifPixelBuffers::giveBack(loan);
    }
    *image = result;
    return true;
}

QColorSpace HeifDecoderAnswer::colourSpace(const Protocol::Answer &answer, const QByteArray &icc)
{
    if (answer.colourKind == Protocol::IccProfile) {
        const QColorSpace space = QColorSpace::fromIccProfile(icc);
        if (space.isValid())
            return space;
        qCDebug(lcHeif, "QHeifHandler::read() colour profile not understood");
        return QColorSpace();
    }
    if (answer.colourKind != Protocol::Nclx)
        return QColorSpace();
    return nclxColourSpace(answer);
}
