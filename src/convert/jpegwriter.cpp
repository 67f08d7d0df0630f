#include "convert/jpegwriter.h"

#include "convert/convertlogging.h"

#include <QColorSpace>
#include <QMap>
#include <QSysInfo>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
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
// the function that armed the jump, on the thread that made the call. No frame between there and
// here has an object with a destructor. A quiet one logs the error only as a debug line: the
// caller has another way to the file and says so itself if that fails too.
struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool quiet;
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
    logJpegMessage(cinfo, !reinterpret_cast<ErrorManager *>(cinfo->err)->quiet);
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

// A buffer for about the bytes that many pixels compress to; false when there is no memory.
bool openDestination(Destination *dest, qint64 pixels)
{
    // A photo at the usual qualities takes well under half a byte per pixel; the buffer grows
    // when it needs more.
    dest->capacity = size_t(std::clamp<qint64>(pixels / 2, 1 << 16, 1 << 26));
    dest->data = static_cast<JOCTET *>(std::malloc(dest->capacity));
    if (!dest->data)
        return false;
    dest->pub.init_destination = initDestination;
    dest->pub.empty_output_buffer = growDestination;
    dest->pub.term_destination = termDestination;
    dest->pub.next_output_byte = dest->data;
    dest->pub.free_in_buffer = dest->capacity;
    return true;
}

size_t bytesWritten(const Destination *dest)
{
    return dest->capacity - dest->pub.free_in_buffer;
}

void closeDestination(Destination *dest)
{
    std::free(dest->data);
    dest->data = nullptr;
}

void installErrors(j_common_ptr cinfo, ErrorManager *errors)
{
    cinfo->err = jpeg_std_error(&errors->pub);
    errors->pub.error_exit = exitOnError;
    errors->pub.output_message = outputMessage;
}

// The settings Qt's writer gives libjpeg, in its order, for the job's image or the given number
// of its rows.
void setUp(jpeg_compress_struct *cinfo, const Job *job, JDIMENSION height)
{
    cinfo->image_width = job->width;
    cinfo->image_height = height;
    cinfo->input_components = job->components;
    cinfo->in_color_space = job->colorSpace;
    jpeg_set_defaults(cinfo);
    cinfo->density_unit = job->densityUnit;
    cinfo->X_density = job->xDensity;
    cinfo->Y_density = job->yDensity;
    jpeg_set_quality(cinfo, job->quality, TRUE);
}

void writeSegments(jpeg_compress_struct *cinfo, const Job *job)
{
    for (size_t i = 0; i < job->segmentCount; ++i)
        jpeg_write_marker(cinfo, job->segments[i].marker, job->segments[i].data,
                          job->segments[i].length);
}

// The rows go to libjpeg where they lie; it only reads them.
void writeRows(jpeg_compress_struct *cinfo, const uchar *bits, size_t bytesPerLine)
{
    constexpr JDIMENSION RowsPerCall = 16;
    JSAMPROW rows[RowsPerCall];
    while (cinfo->next_scanline < cinfo->image_height) {
        const JDIMENSION first = cinfo->next_scanline;
        const JDIMENSION count = std::min(RowsPerCall, cinfo->image_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = const_cast<JSAMPROW>(bits + size_t(first + i) * bytesPerLine);
        jpeg_write_scanlines(cinfo, rows, count);
    }
}

// Runs libjpeg over the image in the same calls, with the same settings and in the same order
// as Qt's writer. libjpeg's errors jump back into this function, so it makes no object with a
// destructor. False when libjpeg gave up; cinfo is destroyed either way.
bool compress(jpeg_compress_struct *cinfo, ErrorManager *errors, Destination *dest, const Job *job)
{
    installErrors(reinterpret_cast<j_common_ptr>(cinfo), errors);
    if (setjmp(errors->jump)) {
        jpeg_destroy_compress(cinfo);
        return false;
    }
    jpeg_create_compress(cinfo);
    cinfo->dest = &dest->pub;
    setUp(cinfo, job, job->height);
    jpeg_start_compress(cinfo, TRUE);
    writeSegments(cinfo, job);
    writeRows(cinfo, job->bits, job->bytesPerLine);
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

// Compressing on several threads.
//
// libjpeg's colour conversion, downsampling, DCT and quantisation never look beyond the rows of
// one MCU row, and pad the bottom edge only within the last one. So each band of whole MCU rows,
// compressed as an image of its own with the same settings, has the quantised coefficients the
// whole image has there; only the last band meets the bottom edge. The bands' coefficients are
// computed in parallel into one set of arrays, and one compressor codes them as the whole image,
// each band as soon as it is in place. Its Huffman coding and markers are the one-thread path's,
// so are the bytes.

// Bands cost about a third more processor time than one pass (the coefficients go through
// memory, and the coder waits for the first band). Under about a megapixel the time saved is a
// fraction of a millisecond, not worth the cores a batch could use for other files; under these
// a band costs more in setting up than its thread saves.
constexpr qint64 MinPixelsToSplit = 1024 * 1024;
// The whole image's coefficients take about three bytes a pixel (two bytes a sample, half a
// chroma sample per pixel for each of the two chroma components), on top of the four of the
// picture. A larger image is written on one thread: its decoding takes many times longer than
// its encoding, and its peak memory stays that of the picture.
constexpr qint64 MaxPixelsToSplit = 24 * 1024 * 1024;
constexpr JDIMENSION MinMcuRowsPerBand = 4;
constexpr qint64 MinPixelsPerBand = 64 * 1024;
constexpr int BandsPerThread = 4;

// The whole image's quantised coefficients, one array of block rows per component, which the
// bands fill and the whole image's compressor codes.
struct Coefficients
{
    int components;
    int maxVSampling;
    jvirt_barray_ptr arrays[MAX_COMPONENTS];
    JBLOCKARRAY rows[MAX_COMPONENTS];
    JDIMENSION widthInBlocks[MAX_COMPONENTS];
    JDIMENSION heightInBlocks[MAX_COMPONENTS];
    JDIMENSION paddedWidths[MAX_COMPONENTS];  // in whole MCUs
    JDIMENSION paddedHeights[MAX_COMPONENTS];
    int hSampling[MAX_COMPONENTS];
    int vSampling[MAX_COMPONENTS];
};

JDIMENSION roundUp(JDIMENSION value, int unit)
{
    return JDIMENSION((value + JDIMENSION(unit) - 1) / JDIMENSION(unit) * JDIMENSION(unit));
}

// The block row of a component at which image row `row` starts (rounded up: where a band
// starting there, or the image ending there, has its blocks end).
JDIMENSION blockRowAt(const Coefficients *whole, int component, JDIMENSION row)
{
    const size_t unit = size_t(whole->maxVSampling) * DCTSIZE;
    return JDIMENSION((size_t(row) * size_t(whole->vSampling[component]) + unit - 1) / unit);
}

struct Band
{
    const Job *job;
    const Coefficients *whole;
    JDIMENSION firstRow;
    JDIMENSION rows;
};

// Where a band's compressor puts its coefficients: the band's block rows of the whole image's
// arrays. A compressor that codes in several passes (progressive here) asks its memory manager
// for one array of coefficients per component, and fills their rows an MCU row at a time as the
// pixels come; the band's compressor gets these two methods in place of its manager's, so its
// coefficients land where the whole image's coder reads them. Its coding passes are never run:
// the band is given up once its rows are in. Anything else it asks for fails it, and the image
// is written on one thread.
struct BandRows
{
    struct Component
    {
        JBLOCKARRAY rows;      // the band's first block row in the whole image's array
        JDIMENSION width;      // blocks in a row, padding included
        JDIMENSION height;     // block rows, padding included
        JDIMENSION filledRows; // rows handed out for writing so far, from the top
        bool zeroed;           // rows to be cleared before they are handed out
    };
    Component components[MAX_COMPONENTS];
    int count;
    int requested;
};

extern "C" jvirt_barray_ptr requestBandRows(j_common_ptr cinfo, int pool, boolean zeroed,
                                            JDIMENSION width, JDIMENSION height, JDIMENSION)
{
    auto *band = static_cast<BandRows *>(cinfo->client_data);
    if (pool != JPOOL_IMAGE || band->requested >= band->count)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    BandRows::Component *component = &band->components[band->requested];
    if (width != component->width || height != component->height)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    component->zeroed = zeroed;
    ++band->requested;
    return reinterpret_cast<jvirt_barray_ptr>(component);
}

extern "C" JBLOCKARRAY accessBandRows(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION first,
                                      JDIMENSION count, boolean writable)
{
    auto *band = static_cast<BandRows *>(cinfo->client_data);
    auto *component = reinterpret_cast<BandRows::Component *>(array);
    if (component < band->components || component >= band->components + band->requested
        || first > component->height || count > component->height - first)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    // Rows are written from the top, without gaps; none is read before it is written.
    const JDIMENSION end = first + count;
    if (end > component->filledRows) {
        if (!writable || first > component->filledRows)
            ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
        if (component->zeroed) {
            for (JDIMENSION row = component->filledRows; row < end; ++row)
                std::memset(component->rows[row], 0, size_t(component->width) * sizeof(JBLOCK));
        }
        component->filledRows = end;
    }
    return component->rows + first;
}

// Bytes the band's compressor writes go nowhere: only its coefficients are wanted.
struct Discard
{
    jpeg_destination_mgr pub;
    JOCTET bytes[4096];
};

extern "C" void initDiscard(j_compress_ptr cinfo)
{
    auto *discard = reinterpret_cast<Discard *>(cinfo->dest);
    discard->pub.next_output_byte = discard->bytes;
    discard->pub.free_in_buffer = sizeof(discard->bytes);
}

extern "C" boolean emptyDiscard(j_compress_ptr cinfo)
{
    initDiscard(cinfo);
    return TRUE;
}

// Computes the band's coefficients into the whole image's arrays: its rows compressed as an
// image of their own, with the whole image's settings. False when anything does not fit.
bool computeBand(jpeg_compress_struct *cinfo, ErrorManager *errors, Discard *discard, BandRows *rows,
                 const Band *band)
{
    installErrors(reinterpret_cast<j_common_ptr>(cinfo), errors);
    if (setjmp(errors->jump)) {
        jpeg_destroy_compress(cinfo);
        return false;
    }
    jpeg_create_compress(cinfo);
    discard->pub.init_destination = initDiscard;
    discard->pub.empty_output_buffer = emptyDiscard;
    discard->pub.term_destination = termDestination;
    cinfo->dest = &discard->pub;
    setUp(cinfo, band->job, band->rows);
    // Progressive coding keeps the coefficients of the whole band; its passes change no
    // coefficient.
    jpeg_simple_progression(cinfo);

    const Coefficients *whole = band->whole;
    bool fits = cinfo->num_components == whole->components;
    for (int c = 0; fits && c < whole->components; ++c) {
        const jpeg_component_info *component = &cinfo->comp_info[c];
        const JDIMENSION first = blockRowAt(whole, c, band->firstRow);
        const JDIMENSION end = blockRowAt(whole, c, band->firstRow + band->rows);
        fits = component->h_samp_factor == whole->hSampling[c]
               && component->v_samp_factor == whole->vSampling[c] && end <= whole->heightInBlocks[c];
        BandRows::Component &to = rows->components[c];
        to.rows = whole->rows[c] + first;
        to.width = whole->paddedWidths[c];
        to.height = std::min(whole->paddedHeights[c] - first, roundUp(end - first, whole->vSampling[c]));
    }
    if (!fits) {
        jpeg_destroy_compress(cinfo);
        return false;
    }
    rows->count = whole->components;
    cinfo->client_data = rows;
    cinfo->mem->request_virt_barray = requestBandRows;
    cinfo->mem->access_virt_barray = accessBandRows;
    jpeg_start_compress(cinfo, TRUE);
    writeRows(cinfo, band->job->bits + size_t(band->firstRow) * band->job->bytesPerLine,
              band->job->bytesPerLine);
    fits = rows->requested == rows->count;
    for (int c = 0; fits && c < whole->components; ++c)
        fits = cinfo->comp_info[c].width_in_blocks == whole->widthInBlocks[c]
               && blockRowAt(whole, c, band->firstRow) + cinfo->comp_info[c].height_in_blocks
                      == blockRowAt(whole, c, band->firstRow + band->rows)
               && rows->components[c].filledRows == rows->components[c].height;
    jpeg_destroy_compress(cinfo);
    return fits;
}

// A band's work, on the thread that runs it, with libjpeg objects of its own. True when its
// coefficients are in place.
bool runBand(const Band *band)
{
    jpeg_compress_struct cinfo{};
    ErrorManager errors{};
    errors.quiet = true;
    Discard discard{};
    BandRows rows{};
    return computeBand(&cinfo, &errors, &discard, &rows, band);
}

// The bands' progress, shared by the threads that work them off in order and the whole image's
// coder, which codes each band as soon as it is in place.
struct Schedule
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Band> bands;
    size_t claimed = 0; // bands taken by a thread, in order
    std::vector<bool> done;
    bool stopped = false; // a band failed, or the coder is done
};

// Takes the next band and works it; false when there is none left or something failed.
bool workNextBand(Schedule *schedule, std::unique_lock<std::mutex> &lock)
{
    if (schedule->stopped || schedule->claimed == schedule->bands.size())
        return false;
    const size_t index = schedule->claimed++;
    lock.unlock();
    const bool done = runBand(&schedule->bands[index]);
    lock.lock();
    if (done)
        schedule->done[index] = true;
    else
        schedule->stopped = true;
    schedule->changed.notify_all();
    return true;
}

void workBands(Schedule *schedule)
{
    std::unique_lock<std::mutex> lock(schedule->mutex);
    while (workNextBand(schedule, lock)) {
    }
}

// Waits until the band holding block row `row` of the component is in place, working bands on
// this thread meanwhile; false when a band failed.
bool waitForBlockRow(Schedule *schedule, int component, JDIMENSION row)
{
    size_t index = 0;
    while (index + 1 < schedule->bands.size()) {
        const Band &band = schedule->bands[index];
        if (row < blockRowAt(band.whole, component, band.firstRow + band.rows))
            break;
        ++index;
    }
    std::unique_lock<std::mutex> lock(schedule->mutex);
    while (!schedule->done[index] && !schedule->stopped) {
        if (!workNextBand(schedule, lock))
            schedule->changed.wait(lock);
    }
    return schedule->done[index];
}

// The whole image's coder asks for its coefficients here, one MCU row at a time, in order.
extern "C" JBLOCKARRAY accessFilledRows(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION first,
                                        JDIMENSION count, boolean writable)
{
    auto *schedule = static_cast<Schedule *>(cinfo->client_data);
    const Coefficients *whole = schedule->bands.front().whole;
    int component = 0;
    while (component < whole->components && whole->arrays[component] != array)
        ++component;
    if (writable || component == whole->components || count == 0
        || first > whole->paddedHeights[component] || count > whole->paddedHeights[component] - first)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    if (!waitForBlockRow(schedule, component, first + count - 1))
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    return whole->rows[component] + first;
}

// Sets the whole image's compressor up as the one-thread path does, and finds the rows of one
// MCU row.
bool prepareWhole(jpeg_compress_struct *cinfo, ErrorManager *errors, Destination *dest,
                  const Job *job, Coefficients *whole)
{
    installErrors(reinterpret_cast<j_common_ptr>(cinfo), errors);
    if (setjmp(errors->jump)) {
        jpeg_destroy_compress(cinfo);
        return false;
    }
    jpeg_create_compress(cinfo);
    cinfo->dest = &dest->pub;
    setUp(cinfo, job, job->height);
    whole->components = cinfo->num_components;
    whole->maxVSampling = 1;
    int maxHSampling = 1;
    for (int c = 0; c < cinfo->num_components; ++c) {
        whole->hSampling[c] = cinfo->comp_info[c].h_samp_factor;
        whole->vSampling[c] = cinfo->comp_info[c].v_samp_factor;
        maxHSampling = std::max(maxHSampling, whole->hSampling[c]);
        whole->maxVSampling = std::max(whole->maxVSampling, whole->vSampling[c]);
    }
    const size_t unit = size_t(maxHSampling) * DCTSIZE;
    for (int c = 0; c < cinfo->num_components; ++c) {
        whole->widthInBlocks[c] = JDIMENSION((size_t(job->width) * size_t(whole->hSampling[c]) + unit - 1) / unit);
        whole->heightInBlocks[c] = blockRowAt(whole, c, job->height);
    }
    return true;
}

// Gives the whole image's compressor its coefficient arrays, which it writes the file header
// for at once, and the comments and profile after it as the one-thread path does. The arrays'
// rows are then open for the bands to fill.
bool startWhole(jpeg_compress_struct *cinfo, ErrorManager *errors, const Job *job, Coefficients *whole)
{
    if (setjmp(errors->jump)) {
        jpeg_destroy_compress(cinfo);
        return false;
    }
    const auto common = reinterpret_cast<j_common_ptr>(cinfo);
    for (int c = 0; c < whole->components; ++c) {
        // The coder reads whole MCU rows, padding included. The bands clear what they fill.
        whole->paddedWidths[c] = roundUp(whole->widthInBlocks[c], whole->hSampling[c]);
        whole->paddedHeights[c] = roundUp(whole->heightInBlocks[c], whole->vSampling[c]);
        whole->arrays[c] = (*cinfo->mem->request_virt_barray)(
            common, JPOOL_IMAGE, FALSE, whole->paddedWidths[c], whole->paddedHeights[c],
            whole->paddedHeights[c]);
    }
    jpeg_write_coefficients(cinfo, whole->arrays);
    writeSegments(cinfo, job);
    for (int c = 0; c < whole->components; ++c) {
        if (cinfo->comp_info[c].width_in_blocks != whole->widthInBlocks[c]
            || cinfo->comp_info[c].height_in_blocks != whole->heightInBlocks[c]) {
            jpeg_destroy_compress(cinfo);
            return false;
        }
        whole->rows[c] = (*cinfo->mem->access_virt_barray)(common, whole->arrays[c], 0,
                                                           whole->paddedHeights[c], TRUE);
    }
    return true;
}

// How many bands of whole MCU rows the image is cut into: a few a thread, so that the coder,
// which takes them in order, can start early and the threads end about together.
int bandCount(const Job *job, int threads, JDIMENSION mcuHeight)
{
    const qint64 pixels = qint64(job->width) * job->height;
    if (threads < 2 || pixels < MinPixelsToSplit || pixels > MaxPixelsToSplit || job->width > JPEG_MAX_DIMENSION
        || job->height > JPEG_MAX_DIMENSION)
        return 1;
    const JDIMENSION mcuRows = (job->height + mcuHeight - 1) / mcuHeight;
    return int(std::max<qint64>(1, std::min<qint64>({qint64(threads) * BandsPerThread,
                                                     mcuRows / MinMcuRowsPerBand,
                                                     pixels / MinPixelsPerBand})));
}

// Codes the coefficients as the bands fill them and ends the file. The caller destroys cinfo
// once no band is being worked: the arrays are its.
bool finishWhole(jpeg_compress_struct *cinfo, ErrorManager *errors)
{
    if (setjmp(errors->jump))
        return false;
    jpeg_finish_compress(cinfo);
    return true;
}

// The job's file written on up to `threads` threads, or empty when the image is too small to
// gain from it or anything failed.
QByteArray compressInBands(const Job *job, int threads)
{
    if (bandCount(job, threads, 1) < 2)
        return QByteArray();
    const qint64 pixels = qint64(job->width) * job->height;

    jpeg_compress_struct cinfo{};
    ErrorManager errors{};
    errors.quiet = true;
    Destination dest{};
    Coefficients whole{};
    if (!openDestination(&dest, pixels))
        return QByteArray();
    if (!prepareWhole(&cinfo, &errors, &dest, job, &whole)) {
        closeDestination(&dest);
        return QByteArray();
    }

    // Bands of whole MCU rows, as even as they come; the last one takes the partial MCU row.
    const JDIMENSION mcuHeight = JDIMENSION(whole.maxVSampling) * DCTSIZE;
    const JDIMENSION mcuRows = (job->height + mcuHeight - 1) / mcuHeight;
    const int count = bandCount(job, threads, mcuHeight);
    if (count < 2) {
        jpeg_destroy_compress(&cinfo);
        closeDestination(&dest);
        return QByteArray();
    }
    if (!startWhole(&cinfo, &errors, job, &whole)) {
        closeDestination(&dest);
        return QByteArray();
    }

    Schedule schedule;
    schedule.bands.resize(static_cast<size_t>(count));
    schedule.done.resize(static_cast<size_t>(count));
    JDIMENSION first = 0;
    for (int i = 0; i < count; ++i) {
        const JDIMENSION share = mcuRows / JDIMENSION(count) + (JDIMENSION(i) < mcuRows % JDIMENSION(count) ? 1 : 0);
        Band &band = schedule.bands[size_t(i)];
        band.job = job;
        band.whole = &whole;
        band.firstRow = first;
        band.rows = i + 1 < count ? share * mcuHeight : job->height - first;
        first += band.rows;
    }

    // This thread codes, and works bands while the coder waits for them; the others work bands.
    std::vector<std::thread> workers;
    const int helpers = std::min(threads, count) - 1;
    workers.reserve(size_t(helpers));
    for (int i = 0; i < helpers; ++i) {
        try {
            workers.emplace_back(workBands, &schedule);
        } catch (const std::system_error &) {
            break;
        }
    }
    cinfo.client_data = &schedule;
    cinfo.mem->access_virt_barray = accessFilledRows;
    QByteArray out;
    if (finishWhole(&cinfo, &errors))
        out = QByteArray(reinterpret_cast<const char *>(dest.data), int(bytesWritten(&dest)));
    {
        std::lock_guard<std::mutex> lock(schedule.mutex);
        schedule.stopped = true;
    }
    for (std::thread &worker : workers)
        worker.join();
    jpeg_destroy_compress(&cinfo);
    closeDestination(&dest);
    if (out.isEmpty())
        qCDebug(lcConvert, "JPEG writer: the bands failed, writing on one thread");
    else
        qCDebug(lcConvert, "JPEG writer: %d bands on %d threads", count, int(workers.size()) + 1);
    return out;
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

int JpegWriter::bands(const QImage &image, int threads)
{
    Job job{};
    if (!takes(image))
        return 1;
    inputOf(image.format(), &job.colorSpace, &job.components);
    job.width = JDIMENSION(image.width());
    job.height = JDIMENSION(image.height());
    job.quality = 75;
    if (bandCount(&job, threads, 1) < 2)
        return 1;
    jpeg_compress_struct cinfo{};
    ErrorManager errors{};
    errors.quiet = true;
    Destination dest{};
    Coefficients whole{};
    if (!prepareWhole(&cinfo, &errors, &dest, &job, &whole))
        return 1;
    jpeg_destroy_compress(&cinfo);
    return bandCount(&job, threads, JDIMENSION(whole.maxVSampling) * DCTSIZE);
}

QByteArray JpegWriter::write(const QImage &image, int quality, const QString &author, int threads)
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

    if (threads > 1) {
        const QByteArray out = compressInBands(&job, threads);
        if (!out.isEmpty())
            return out;
    }

    Destination dest{};
    if (!openDestination(&dest, qint64(job.width) * job.height))
        return QByteArray();
    jpeg_compress_struct cinfo{};
    ErrorManager errors{};
    QByteArray out;
    if (compress(&cinfo, &errors, &dest, &job))
        out = QByteArray(reinterpret_cast<const char *>(dest.data), int(bytesWritten(&dest)));
    closeDestination(&dest);
    return out;
}
