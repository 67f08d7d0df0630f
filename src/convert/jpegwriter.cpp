#include "convert/jpegwriter.h"

#include "convert/convertlogging.h"

#include <QColorSpace>
#include <QMap>
#include <QSysInfo>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <vector>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

namespace {

// Qt's writer cuts a comment to this many bytes; an APP2 segment holds this much besides its
// length field.
constexpr unsigned int MaxMarkerBytes = 65533;
const char IccSignature[] = "ICC_PROFILE"; // 12 bytes with its terminating zero
constexpr int IccHeaderBytes = 12 + 2;     // signature, sequence number, count
constexpr int IccChunkBytes = MaxMarkerBytes - IccHeaderBytes;

// The most the output may grow to: it ends up in a QByteArray.
constexpr size_t MaxOutputBytes = size_t(INT_MAX) - 64;

// libjpeg reports a fatal error through error_exit, which must not return: it jumps back into
// compress(). No frame between there and here has an object with a destructor.
struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// The compressed bytes, in a buffer from malloc that grows as libjpeg fills it. Whoever set it
// up frees it, also after an error.
struct Destination
{
    jpeg_destination_mgr pub;
    JOCTET *data;
    size_t capacity;
};

// A marker segment written after the frame header.
struct Segment
{
    int marker;
    const JOCTET *data;
    unsigned int length;
};

// Everything libjpeg is told, worked out before it starts.
struct Job
{
    const uchar *bits;
    size_t bytesPerLine;
    JDIMENSION width;
    JDIMENSION height;
    int components;
    J_COLOR_SPACE colorSpace;
    UINT8 densityUnit;
    UINT16 xDensity;
    UINT16 yDensity;
    int quality;
    const Segment *segments;
    size_t segmentCount;
};

void logJpegMessage(j_common_ptr cinfo, bool fatal)
{
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    if (fatal)
        qCWarning(lcConvert, "JPEG writer: %s", message);
    else
        qCDebug(lcConvert, "JPEG writer: %s", message);
}

extern "C" void exitOnError(j_common_ptr cinfo)
{
    logJpegMessage(cinfo, true);
    std::longjmp(reinterpret_cast<ErrorManager *>(cinfo->err)->jump, 1);
}

extern "C" void outputMessage(j_common_ptr cinfo)
{
    logJpegMessage(cinfo, false);
}

extern "C" void initDestination(j_compress_ptr)
{
}

// Called when the whole buffer is full.
extern "C" boolean growDestination(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<Destination *>(cinfo->dest);
    const size_t used = dest->capacity;
    const size_t grown = std::min(used * 2, MaxOutputBytes);
    if (grown <= used)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    auto *data = static_cast<JOCTET *>(std::realloc(dest->data, grown));
    if (!data)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
    dest->data = data;
    dest->capacity = grown;
    dest->pub.next_output_byte = data + used;
    dest->pub.free_in_buffer = grown - used;
    return TRUE;
}

extern "C" void termDestination(j_compress_ptr)
{
}

// Runs libjpeg over the image in the same calls, with the same settings and in the same order
// as Qt's writer. libjpeg's errors jump back into this function, so it makes no object with a
// destructor. False when libjpeg gave up; cinfo is destroyed either way.
bool compress(jpeg_compress_struct *cinfo, ErrorManager *errors, Destination *dest, const Job *job)
{
    cinfo->err = jpeg_std_error(&errors->pub);
    errors->pub.error_exit = exitOnError;
    errors->pub.output_message = outputMessage;
    if (setjmp(errors->jump)) {
        jpeg_destroy_compress(cinfo);
        return false;
    }
    jpeg_create_compress(cinfo);
    cinfo->dest = &dest->pub;
    cinfo->image_width = job->width;
    cinfo->image_height = job->height;
    cinfo->input_components = job->components;
    cinfo->in_color_space = job->colorSpace;
    jpeg_set_defaults(cinfo);
    cinfo->density_unit = job->densityUnit;
    cinfo->X_density = job->xDensity;
    cinfo->Y_density = job->yDensity;
    jpeg_set_quality(cinfo, job->quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    for (size_t i = 0; i < job->segmentCount; ++i)
        jpeg_write_marker(cinfo, job->segments[i].marker, job->segments[i].data,
                          job->segments[i].length);

    // The rows go to libjpeg where they lie; it only reads them.
    constexpr JDIMENSION RowsPerCall = 16;
    JSAMPROW rows[RowsPerCall];
    while (cinfo->next_scanline < cinfo->image_height) {
        const JDIMENSION first = cinfo->next_scanline;
        const JDIMENSION count = std::min(RowsPerCall, cinfo->image_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = const_cast<JSAMPROW>(job->bits + size_t(first + i) * job->bytesPerLine);
        jpeg_write_scanlines(cinfo, rows, count);
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

// The libjpeg input for a format whose rows libjpeg reads as they are, giving the red, green
// and blue values Qt's writer would pack. False for the others.
bool inputOf(QImage::Format format, J_COLOR_SPACE *colorSpace, int *components)
{
    switch (format) {
    case QImage::Format_RGB888:
        *colorSpace = JCS_RGB;
        *components = 3;
        return true;
    // Qt's writer converts each row to RGB32, which keeps the colour values and drops alpha.
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
        *colorSpace = JCS_EXT_RGBX;
        *components = 4;
        return true;
    // Qt's writer takes the red, green and blue of each 32-bit word as stored, whatever the
    // alpha (premultiplied values stay premultiplied).
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        *colorSpace = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
        *components = 4;
        return true;
    default:
        return false;
    }
}

// How many APP2 segments the profile takes.
int iccChunks(const QByteArray &icc)
{
    return int((qint64(icc.size()) + IccChunkBytes - 1) / IccChunkBytes);
}

} // namespace

bool JpegWriter::takes(const QImage &image)
{
    J_COLOR_SPACE colorSpace;
    int components;
    return !image.isNull() && inputOf(image.format(), &colorSpace, &components)
           && iccChunks(image.colorSpace().iccProfile()) <= 255;
}

QByteArray JpegWriter::write(const QImage &image, int quality, const QString &author)
{
    Job job{};
    const QByteArray icc = image.colorSpace().iccProfile();
    const int chunks = iccChunks(icc);
    if (image.isNull() || !inputOf(image.format(), &job.colorSpace, &job.components) || chunks > 255)
        return QByteArray();
    job.bits = image.constBits();
    job.bytesPerLine = size_t(image.bytesPerLine());
    job.width = JDIMENSION(image.width());
    job.height = JDIMENSION(image.height());

    // The unit that states the resolution more exactly, inches on a tie going to centimetres.
    const int dpmX = image.dotsPerMeterX();
    const int dpmY = image.dotsPerMeterY();
    const qreal diffInch = qAbs(dpmX * 2.54 / 100. - qRound(dpmX * 2.54 / 100.))
                           + qAbs(dpmY * 2.54 / 100. - qRound(dpmY * 2.54 / 100.));
    const qreal diffCm = (qAbs(dpmX / 100. - qRound(dpmX / 100.))
                          + qAbs(dpmY / 100. - qRound(dpmY / 100.))) * 2.54;
    if (diffInch < diffCm) {
        job.densityUnit = 1;
        job.xDensity = UINT16(qRound(dpmX * 2.54 / 100.));
        job.yDensity = UINT16(qRound(dpmY * 2.54 / 100.));
    } else {
        job.densityUnit = 2;
        job.xDensity = UINT16((dpmX + 50) / 100);
        job.yDensity = UINT16((dpmY + 50) / 100);
    }
    job.quality = quality >= 0 ? qMin(quality, 100) : 75;

    // One comment per text entry, "key: value" in key order; the author, simplified as Qt's
    // writer stores it, takes the place of an entry of the image of the same key.
    QMap<QString, QString> text;
    const QStringList keys = image.textKeys();
    for (const QString &key : keys) {
        if (!key.isEmpty())
            text.insert(key, image.text(key));
    }
    text.insert(QStringLiteral("Author"), author.simplified());
    std::vector<QByteArray> payloads;
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        QByteArray comment = it.key().toUtf8() + ": " + it.value().toUtf8();
        if (comment.size() > int(MaxMarkerBytes))
            comment.truncate(int(MaxMarkerBytes));
        payloads.push_back(comment);
    }
    const size_t comments = payloads.size();

    // The colour profile in numbered APP2 segments.
    for (int chunk = 0; chunk < chunks; ++chunk) {
        QByteArray segment(IccSignature, 12);
        segment.append(char(chunk + 1)).append(char(chunks));
        segment.append(icc.mid(chunk * IccChunkBytes, IccChunkBytes));
        payloads.push_back(segment);
    }

    std::vector<Segment> segments;
    for (size_t i = 0; i < payloads.size(); ++i)
        segments.push_back({i < comments ? int(JPEG_COM) : int(JPEG_APP0 + 2),
                            reinterpret_cast<const JOCTET *>(payloads[i].constData()),
                            unsigned(payloads[i].size())});
    job.segments = segments.data();
    job.segmentCount = segments.size();

    // A photo at the usual qualities takes well under half a byte per pixel; the buffer grows
    // when it needs more.
    Destination dest{};
    dest.capacity = size_t(std::clamp<qint64>(qint64(job.width) * job.height / 2, 1 << 16, 1 << 26));
    dest.data = static_cast<JOCTET *>(std::malloc(dest.capacity));
    if (!dest.data)
        return QByteArray();
    dest.pub.init_destination = initDestination;
    dest.pub.empty_output_buffer = growDestination;
    dest.pub.term_destination = termDestination;
    dest.pub.next_output_byte = dest.data;
    dest.pub.free_in_buffer = dest.capacity;

    jpeg_compress_struct cinfo{};
    ErrorManager errors{};
    QByteArray out;
    if (compress(&cinfo, &errors, &dest, &job)) {
        const size_t written = dest.capacity - dest.pub.free_in_buffer;
        out = QByteArray(reinterpret_cast<const char *>(dest.data), int(written));
    }
    std::free(dest.data);
    return out;
}
