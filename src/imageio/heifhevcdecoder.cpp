#include "imageio/heifhevcdecoder.h"

#include "common/imagelimits.h"
#include "imageio/heifdecodingthreads.h"
#include "imageio/imageiologging.h"

#include <libde265/de265.h>
#include <libheif/heif.h>
#include <libheif/heif_items.h>
#include <libheif/heif_plugin.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

const char kId[] = "lumora-libde265";
// libheif's own decoders ask for 100; the highest wins.
constexpr int kPriority = 150;

heif_error ok()
{
    return {heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

heif_error failure(heif_suberror_code sub, const char *message)
{
    return {heif_error_Decoder_plugin_error, sub, message};
}

constexpr int kSequenceParameterSet = 33;

// Reads the payload of a NAL unit bit by bit, without its emulation prevention bytes.
class BitReader
{
public:
    BitReader(const uint8_t *payload, size_t size)
    {
        // Far more than any parameter set needs before the picture size.
        size = std::min<size_t>(size, 512);
        rbsp.reserve(size);
        int zeroes = 0;
        for (size_t i = 0; i < size; ++i) {
            if (zeroes >= 2 && payload[i] == 3) {
                zeroes = 0;
                continue;
            }
            rbsp.push_back(payload[i]);
            zeroes = payload[i] == 0 ? zeroes + 1 : 0;
        }
    }

    bool skip(size_t bits)
    {
        if (bits > rbsp.size() * 8 - position)
            return false;
        position += bits;
        return true;
    }

    bool read(int bits, uint32_t *value)
    {
        uint32_t v = 0;
        for (int i = 0; i < bits; ++i) {
            if (position >= rbsp.size() * 8)
                return false;
            v = v << 1 | uint32_t(rbsp[position / 8] >> (7 - position % 8) & 1);
            ++position;
        }
        *value = v;
        return true;
    }

    // Unsigned Exp-Golomb code; no value of a parameter set needs more than 32 bits.
    bool readCode(uint32_t *value)
    {
        int zeroes = 0;
        uint32_t bit = 0;
        while (read(1, &bit) && bit == 0)
            if (++zeroes > 31)
                return false;
        if (bit != 1)
            return false;
        uint32_t rest = 0;
        if (!read(zeroes, &rest))
            return false;
        *value = uint32_t((uint64_t(1) << zeroes) - 1 + rest);
        return true;
    }

private:
    std::vector<uint8_t> rbsp;
    size_t position = 0;
};

// An HEVC picture is coded in whole coding blocks: its coded width and height are multiples of
// the minimum coding block size that its parameter set gives (8 to 64 samples), and the
// conformance window crops it to the image's size. An encoder may also pad to whole coding tree
// blocks (at most 64 samples) and crop likewise. So the picture of an image of width x height
// is never larger than each side rounded up to 64; a larger one is not that image's picture.
constexpr uint32_t kLargestBlock = 64;

uint32_t roundedUpToBlocks(uint32_t side)
{
    return uint32_t(std::min<uint64_t>((uint64_t(side) + kLargestBlock - 1) / kLargestBlock * kLargestBlock,
                                       UINT32_MAX));
}

thread_local HeifHevcDecoder::ExpectedPictures *expectedOnThisThread = nullptr;

// Every ExpectedPictures alive in the process, for libheif's tile threads.
std::mutex expectedMutex;
std::vector<const HeifHevcDecoder::ExpectedPictures *> &expectedEverywhere()
{
    static std::vector<const HeifHevcDecoder::ExpectedPictures *> all;
    return all;
}

constexpr uint32_t fourcc(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16
           | uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3]));
}

// The largest coded picture of one image: its stored size when it is HEVC-coded, its tile size
// when it is a grid. False for anything else.
bool largestPictureOf(const heif_image_handle *handle, uint32_t *width, uint32_t *height)
{
    heif_context *ctx = heif_image_handle_get_context(handle);
    if (!ctx)
        return false;
    const uint32_t type = heif_item_get_item_type(ctx, heif_image_handle_get_item_id(handle));
    heif_context_free(ctx);
    int w = 0, h = 0;
    if (type == fourcc("hvc1")) {
        w = heif_image_handle_get_ispe_width(handle);
        h = heif_image_handle_get_ispe_height(handle);
    } else if (type == fourcc("grid")) {
        heif_image_tiling tiling = {};
        if (heif_image_handle_get_image_tiling(handle, 0, &tiling).code != heif_error_Ok)
            return false;
        w = int(std::min<uint32_t>(tiling.tile_width, INT32_MAX));
        h = int(std::min<uint32_t>(tiling.tile_height, INT32_MAX));
    }
    if (w <= 0 || h <= 0)
        return false;
    *width = std::max(*width, uint32_t(w));
    *height = std::max(*height, uint32_t(h));
    return true;
}

struct Decoder
{
    de265_decoder_context *ctx = nullptr;
};

const char *pluginName()
{
    static const std::string name = std::string("libde265 HEVC decoder of Orvalen Lumora, version ") + de265_get_version();
    return name.c_str();
}

void initPlugin()
{
    de265_init();
}

void deinitPlugin()
{
    de265_free();
}

int supportsFormat(heif_compression_format format)
{
    return format == heif_compression_HEVC ? kPriority : 0;
}

heif_error newDecoder(void **out)
{
    // The image is decoded on the thread that asks for it, unless that thread may use more:
    // then libde265 decodes rows of blocks side by side, where the stream allows it.
    de265_decoder_context *ctx = de265_new_decoder();
    if (!ctx)
        return failure(heif_suberror_Unspecified, "libde265 could not make a decoder");
    const int threads = HeifDecodingThreads::current();
    if (threads >= 2)
        de265_start_worker_threads(ctx, threads);
    *out = new Decoder{ctx};
    return ok();
}

void freeDecoder(void *raw)
{
    auto *d = static_cast<Decoder *>(raw);
    de265_free_decoder(d->ctx);
    delete d;
}

void setStrictDecoding(void *, int)
{
}

// The data is a series of NAL units, each after a four-byte big-endian length.
heif_error pushData(void *raw, const void *data, size_t size)
{
    auto *d = static_cast<Decoder *>(raw);
    const auto *bytes = static_cast<const uint8_t *>(data);
    size_t at = 0;
    while (at < size) {
        if (size - at < 4)
            return failure(heif_suberror_End_of_data, "a NAL unit's length is cut off");
        const uint32_t length = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16
            | uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]);
        at += 4;
        if (length > size - at || length > uint32_t(INT32_MAX))
            return failure(heif_suberror_End_of_data, "a NAL unit runs past the end of the data");
        uint32_t width = 0, height = 0;
        if (HeifHevcDecoder::sequencePictureSize(bytes + at, length, &width, &height)) {
            if (!withinPixelLimit(width, height)) {
                qCWarning(lcHeif, "HEVC parameter set refused: %u x %u pixels", width, height);
                return {heif_error_Memory_allocation_error, heif_suberror_Security_limit_exceeded,
                        "the coded picture is larger than the pixel limit"};
            }
            if (!HeifHevcDecoder::pictureExpected(width, height)) {
                qCWarning(lcHeif, "HEVC parameter set refused: %u x %u pixels for a smaller image", width,
                          height);
                return {heif_error_Memory_allocation_error, heif_suberror_Security_limit_exceeded,
                        "the coded picture is larger than the image it belongs to"};
            }
        }
        const de265_error err = de265_push_NAL(d->ctx, bytes + at, int(length), 0, nullptr);
        if (!de265_isOK(err))
            return failure(heif_suberror_Unspecified, de265_get_error_text(err));
        at += length;
    }
    return ok();
}

heif_error copyPicture(const de265_image *picture, heif_image **out)
{
    const de265_chroma chroma = de265_get_chroma_format(picture);
    heif_chroma heifChroma;
    switch (chroma) {
    case de265_chroma_mono: heifChroma = heif_chroma_monochrome; break;
    case de265_chroma_420: heifChroma = heif_chroma_420; break;
    case de265_chroma_422: heifChroma = heif_chroma_422; break;
    case de265_chroma_444: heifChroma = heif_chroma_444; break;
    default: return failure(heif_suberror_Unsupported_color_conversion, "unknown chroma format");
    }
    const bool mono = chroma == de265_chroma_mono;
    const int planeCount = mono ? 1 : 3;
    const int bits = de265_get_bits_per_pixel(picture, 0);
    for (int c = 1; c < planeCount; ++c)
        if (de265_get_bits_per_pixel(picture, c) != bits)
            return {heif_error_Unsupported_feature, heif_suberror_Unsupported_color_conversion,
                    "Channels with different number of bits per pixel are not supported"};

    heif_image *image = nullptr;
    heif_error err = heif_image_create(de265_get_image_width(picture, 0), de265_get_image_height(picture, 0),
                                       mono ? heif_colorspace_monochrome : heif_colorspace_YCbCr, heifChroma, &image);
    if (err.code != heif_error_Ok)
        return err;

    static const heif_channel channels[3] = {heif_channel_Y, heif_channel_Cb, heif_channel_Cr};
    const int bytesPerSample = (bits + 7) / 8;
    for (int c = 0; c < planeCount; ++c) {
        const int w = de265_get_image_width(picture, c);
        const int h = de265_get_image_height(picture, c);
        if (w <= 0 || h <= 0) {
            heif_image_release(image);
            return failure(heif_suberror_Invalid_image_size, "a plane of the picture is empty");
        }
        err = heif_image_add_plane(image, channels[c], w, h, bits);
        if (err.code != heif_error_Ok) {
            heif_image_release(image);
            return err;
        }
        int srcStride = 0;
        const uint8_t *src = de265_get_image_plane(picture, c, &srcStride);
        int dstStride = 0;
        uint8_t *dst = heif_image_get_plane(image, channels[c], &dstStride);
        if (!src || !dst) {
            heif_image_release(image);
            return failure(heif_suberror_Unspecified, "a plane of the picture is missing");
        }
        for (int y = 0; y < h; ++y)
            memcpy(dst + size_t(y) * size_t(dstStride), src + size_t(y) * size_t(srcStride), size_t(w) * size_t(bytesPerSample));
    }

    // The colour description of the bitstream; the file's own, when it has one, is put over it by libheif.
    heif_color_profile_nclx *nclx = heif_nclx_color_profile_alloc();
    if (nclx) {
        heif_nclx_color_profile_set_color_primaries(nclx, uint16_t(de265_get_image_colour_primaries(picture)));
        heif_nclx_color_profile_set_transfer_characteristics(nclx, uint16_t(de265_get_image_transfer_characteristics(picture)));
        heif_nclx_color_profile_set_matrix_coefficients(nclx, uint16_t(de265_get_image_matrix_coefficients(picture)));
        nclx->full_range_flag = uint8_t(de265_get_image_full_range_flag(picture) != 0);
        heif_image_set_nclx_color_profile(image, nclx);
        heif_nclx_color_profile_free(nclx);
    }
    *out = image;
    return ok();
}

heif_error decodeImage(void *raw, heif_image **out)
{
    auto *d = static_cast<Decoder *>(raw);
    *out = nullptr;
    // Everything has been pushed: the decoder is to finish the picture rather than wait for more.
    de265_flush_data(d->ctx);
    int more = 1;
    while (more) {
        more = 0;
        const de265_error err = de265_decode(d->ctx, &more);
        if (err != DE265_OK)
            return failure(heif_suberror_Unspecified, de265_get_error_text(err));
        if (const de265_image *picture = de265_get_next_picture(d->ctx)) {
            const heif_error copied = copyPicture(picture, out);
            de265_release_next_picture(d->ctx);
            return copied;
        }
    }
    return failure(heif_suberror_Unspecified, "libde265 decoded no picture");
}

const heif_decoder_plugin kPlugin = {
    3,
    pluginName,
    initPlugin,
    deinitPlugin,
    supportsFormat,
    newDecoder,
    freeDecoder,
    pushData,
    decodeImage,
    setStrictDecoding,
    kId,
};

} // namespace

const char *HeifHevcDecoder::id()
{
    return kId;
}

bool HeifHevcDecoder::registerWithLibheif()
{
    const heif_error err = heif_register_decoder_plugin(&kPlugin);
    if (err.code != heif_error_Ok) {
        qCWarning(lcHeif, "could not register the HEVC decoder: %s", err.message);
        return false;
    }
    return true;
}

bool HeifHevcDecoder::sequencePictureSize(const uint8_t *nal, size_t size, uint32_t *width, uint32_t *height)
{
    if (size < 2 || (nal[0] >> 1 & 0x3f) != kSequenceParameterSet)
        return false;
    BitReader in(nal + 2, size - 2);
    uint32_t subLayersMinus1 = 0, value = 0;
    // Video parameter set id, sub-layers, temporal nesting; then the profile, tier and level:
    // 88 bits of general profile and 8 of general level, then per sub-layer.
    if (!in.skip(4) || !in.read(3, &subLayersMinus1) || !in.skip(1) || !in.skip(96))
        return false;
    bool profilePresent[8] = {}, levelPresent[8] = {};
    for (uint32_t i = 0; i < subLayersMinus1; ++i) {
        uint32_t profile = 0, level = 0;
        if (!in.read(1, &profile) || !in.read(1, &level))
            return false;
        profilePresent[i] = profile != 0;
        levelPresent[i] = level != 0;
    }
    if (subLayersMinus1 > 0 && !in.skip(2 * (8 - subLayersMinus1)))
        return false;
    for (uint32_t i = 0; i < subLayersMinus1; ++i)
        if (!in.skip((profilePresent[i] ? 88 : 0) + (levelPresent[i] ? 8 : 0)))
            return false;
    uint32_t chromaFormat = 0;
    if (!in.readCode(&value) || !in.readCode(&chromaFormat))
        return false;
    if (chromaFormat == 3 && !in.skip(1))
        return false;
    return in.readCode(width) && in.readCode(height);
}

HeifHevcDecoder::ExpectedPictures::ExpectedPictures(const heif_image_handle *handle)
    : previous(expectedOnThisThread)
{
    uint32_t w = 0, h = 0;
    bool known = handle && largestPictureOf(handle, &w, &h);
    if (known) {
        // libheif decodes the alpha image with the image; other auxiliary images are not
        // decoded with it, but are allowed for as well.
        const int count = heif_image_handle_get_number_of_auxiliary_images(handle, LIBHEIF_AUX_IMAGE_FILTER_OMIT_DEPTH);
        std::vector<heif_item_id> ids(size_t(std::max(count, 0)));
        if (!ids.empty())
            heif_image_handle_get_list_of_auxiliary_image_IDs(handle, LIBHEIF_AUX_IMAGE_FILTER_OMIT_DEPTH, ids.data(),
                                                              int(ids.size()));
        for (heif_item_id id : ids) {
            heif_image_handle *aux = nullptr;
            if (heif_image_handle_get_auxiliary_image_handle(handle, id, &aux).code != heif_error_Ok || !aux) {
                known = false;
                break;
            }
            known = largestPictureOf(aux, &w, &h);
            heif_image_handle_release(aux);
            if (!known)
                break;
        }
    }
    if (known) {
        width = roundedUpToBlocks(w);
        height = roundedUpToBlocks(h);
    }
    expectedOnThisThread = this;
    std::lock_guard<std::mutex> lock(expectedMutex);
    expectedEverywhere().push_back(this);
}

HeifHevcDecoder::ExpectedPictures::~ExpectedPictures()
{
    expectedOnThisThread = previous;
    std::lock_guard<std::mutex> lock(expectedMutex);
    auto &all = expectedEverywhere();
    all.erase(std::find(all.begin(), all.end(), this));
}

bool HeifHevcDecoder::pictureExpected(uint32_t width, uint32_t height)
{
    const auto fits = [&](const ExpectedPictures *expected) {
        return expected->width == 0 || (width <= expected->width && height <= expected->height);
    };
    if (const ExpectedPictures *own = expectedOnThisThread)
        return fits(own);
    std::lock_guard<std::mutex> lock(expectedMutex);
    const auto &all = expectedEverywhere();
    return all.empty() || std::any_of(all.begin(), all.end(), fits);
}
