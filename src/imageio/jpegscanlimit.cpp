#include "imageio/jpegscanlimit.h"

#include "common/imagelimits.h"
#include "imageio/imageiologging.h"

#include <QIODevice>
#include <QSize>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

struct Source
{
    jpeg_source_mgr pub;
    QIODevice *device;
    JOCTET buffer[64 * 1024];
};

struct Errors
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr cinfo)
{
    auto *source = reinterpret_cast<Source *>(cinfo->src);
    const qint64 read = source->device->read(reinterpret_cast<char *>(source->buffer), sizeof source->buffer);
    if (read <= 0) {
        // The end of the data: libjpeg's own sources give it an end-of-image marker then.
        source->buffer[0] = JOCTET(0xFF);
        source->buffer[1] = JOCTET(JPEG_EOI);
        source->pub.bytes_in_buffer = 2;
    } else {
        source->pub.bytes_in_buffer = size_t(read);
    }
    source->pub.next_input_byte = source->buffer;
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count)
{
    auto *source = reinterpret_cast<Source *>(cinfo->src);
    while (count > long(source->pub.bytes_in_buffer)) {
        count -= long(source->pub.bytes_in_buffer);
        fillInputBuffer(cinfo);
    }
    if (count > 0) {
        source->pub.next_input_byte += count;
        source->pub.bytes_in_buffer -= size_t(count);
    }
}

void termSource(j_decompress_ptr) {}

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<Errors *>(cinfo->err)->jump, 1);
}

// Warnings of damaged data come by the thousand from a crafted file; they say nothing here.
void emitMessage(j_common_ptr, int) {}

enum class Verdict { Allowed, TooManyScans, TooLarge, Unreadable };

// What the JFIF segment states of the resolution, as libjpeg reads it: a unit of 0 (none, the
// densities give an aspect ratio only, as they do when there is no such segment), 1 (inch) or
// 2 (centimetre).
struct Density
{
    int unit = 0;
    unsigned x = 0;
    unsigned y = 0;
};

// Kept apart from anything with a destructor: libjpeg's errors jump out of it.
Verdict screen(jpeg_decompress_struct *cinfo, Errors *errors, int *scans, Density *density)
{
    if (setjmp(errors->jump))
        return Verdict::Unreadable;
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK)
        return Verdict::Unreadable;
    density->unit = cinfo->density_unit;
    density->x = cinfo->X_density;
    density->y = cinfo->Y_density;
    if (!withinPixelLimit(qint64(cinfo->image_width), qint64(cinfo->image_height)))
        return Verdict::TooLarge;
    // In buffered-image mode libjpeg takes in the scans one by one as asked, keeping their
    // coefficients, and makes no pixels until asked for them.
    cinfo->buffered_image = TRUE;
    cinfo->do_fancy_upsampling = FALSE;
    jpeg_start_decompress(cinfo);
    for (;;) {
        *scans = cinfo->input_scan_number;
        if (*scans > JpegScanLimit::MaxScans)
            return Verdict::TooManyScans;
        const int state = jpeg_consume_input(cinfo);
        if (state == JPEG_REACHED_EOI || state == JPEG_SUSPENDED)
            return Verdict::Allowed;
    }
}

} // namespace

bool JpegScanLimit::isJpeg(QIODevice *device)
{
    return device && device->peek(3) == QByteArray::fromRawData("\xFF\xD8\xFF", 3);
}

bool JpegScanLimit::allows(QIODevice *device, QSize *statedResolution)
{
    if (statedResolution)
        *statedResolution = QSize();
    if (!device || device->isSequential())
        return true;
    const qint64 start = device->pos();

    Source source{};
    source.device = device;
    source.pub.init_source = initSource;
    source.pub.fill_input_buffer = fillInputBuffer;
    source.pub.skip_input_data = skipInputData;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = termSource;
    Errors errors{};
    jpeg_decompress_struct cinfo{};
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = errorExit;
    errors.pub.emit_message = emitMessage;
    jpeg_create_decompress(&cinfo);
    cinfo.src = &source.pub;
    int scans = 0;
    Density density;
    const Verdict verdict = screen(&cinfo, &errors, &scans, &density);
    jpeg_destroy_decompress(&cinfo);
    device->seek(start);
    if (statedResolution) {
        // In the arithmetic of Qt's JPEG reader, which gives the picture these.
        if (density.unit == 1)
            *statedResolution = QSize(int(100. * density.x / 2.54), int(100. * density.y / 2.54));
        else if (density.unit == 2)
            *statedResolution = QSize(int(100. * density.x), int(100. * density.y));
        else
            *statedResolution = QSize(0, 0);
    }

    switch (verdict) {
    case Verdict::TooManyScans:
        qCDebug(lcImageIo, "JPEG refused: more than %d scans", MaxScans);
        return false;
    case Verdict::TooLarge:
        qCDebug(lcImageIo, "JPEG refused: its picture is beyond the pixel limit");
        return false;
    case Verdict::Unreadable:
    case Verdict::Allowed:
        break;
    }
    return true;
}
