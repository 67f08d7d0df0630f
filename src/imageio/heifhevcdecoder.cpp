#include "imageio/heifhevcdecoder.h"

#include "imageio/imageiologging.h"

#include <libde265/de265.h>
#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

#include <cstring>
#include <string>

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

struct Decoder
{
    de265_decoder_context *ctx = nullptr;
};

const char *pluginName()
{
    static std::string name = std::string("libde265 HEVC decoder on the calling thread, version ") + de265_get_version();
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
    // No worker threads: the image is decoded on the thread that asks for it.
    de265_decoder_context *ctx = de265_new_decoder();
    if (!ctx)
        return failure(heif_suberror_Unspecified, "libde265 could not make a decoder");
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
