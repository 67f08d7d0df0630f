#include "imageio/heifrgbadecoder.h"

#include "imageio/heifpointers.h"
#include "imageio/heiftiledecoder.h"
#include "imageio/imageiologging.h"

#include <libheif/heif_properties.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The float arithmetic below must round exactly as libheif's does: this file is built without
// floating-point contraction (see CMakeLists.txt), so no multiply-add is fused.

namespace {

// YCbCr to RGB factors: R = Y + rCr * Cr, G = Y + gCb * Cb + gCr * Cr, B = Y + bCb * Cb.
struct Factors
{
    float rCr = 0;
    float gCb = 0;
    float gCr = 0;
    float bCb = 0;
};

// Kr and Kb of the matrices with fixed luma weights; an unspecified matrix (2) gets the BT.601
// factors as rounded constants, as libheif does.
bool factorsOf(int matrix, Factors *factors)
{
    float kr = 0;
    float kb = 0;
    switch (matrix) {
    case 1:
        kr = 0.2126f;
        kb = 0.0722f;
        break;
    case 2:
        *factors = {1.402f, -0.344136f, -0.714136f, 1.772f};
        return true;
    case 4:
        kr = 0.30f;
        kb = 0.11f;
        break;
    case 5:
    case 6:
        kr = 0.299f;
        kb = 0.114f;
        break;
    case 7:
        kr = 0.212f;
        kb = 0.087f;
        break;
    case 9:
        kr = 0.2627f;
        kb = 0.0593f;
        break;
    default:
        return false;
    }
    factors->rCr = 2 * (-kr + 1);
    factors->gCb = 2 * kb * (-kb + 1) / (kb + kr - 1);
    factors->gCr = 2 * kr * (-kr + 1) / (kb + kr - 1);
    factors->bCb = 2 * (-kb + 1);
    return true;
}

inline uint8_t clampByte(int v)
{
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

inline uint8_t roundToByte(float v)
{
    const long rounded = long(v + 0.5f);
    return uint8_t(rounded < 0 ? 0 : (rounded > 255 ? 255 : rounded));
}

#if defined(__SSE2__)
// Stores sixteen pixels of red, green and blue bytes, opaque, with red at byte R of each pixel
// and blue at byte 2 - R.
template<int R>
inline void storePixels(__m128i r, __m128i g, __m128i b, uint8_t *out)
{
    const __m128i alpha = _mm_set1_epi8(char(0xff));
    const __m128i first = R == 0 ? r : b;
    const __m128i third = R == 0 ? b : r;
    const __m128i lo12 = _mm_unpacklo_epi8(first, g);
    const __m128i hi12 = _mm_unpackhi_epi8(first, g);
    const __m128i lo34 = _mm_unpacklo_epi8(third, alpha);
    const __m128i hi34 = _mm_unpackhi_epi8(third, alpha);
    auto *dst = reinterpret_cast<__m128i *>(out);
    _mm_storeu_si128(dst + 0, _mm_unpacklo_epi16(lo12, lo34));
    _mm_storeu_si128(dst + 1, _mm_unpackhi_epi16(lo12, lo34));
    _mm_storeu_si128(dst + 2, _mm_unpacklo_epi16(hi12, hi34));
    _mm_storeu_si128(dst + 3, _mm_unpackhi_epi16(hi12, hi34));
}
#endif

// Full range: 8.8 fixed point, one set of chroma offsets per two pixels.
struct FixedFactors
{
    int rCr;
    int gCb;
    int gCr;
    int bCb;
};

// Red goes to byte R of each pixel and blue to byte 2 - R: 0 for RGBA, 2 for BGRA.
template<int R>
void convertRowFixed(const uint8_t *y, const uint8_t *cb, const uint8_t *cr, int width, const FixedFactors &f,
                     uint8_t *out)
{
    static_assert(R == 0 || R == 2, "red is the first or the third byte");
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const __m128i one = _mm_set1_epi16(1);
    const __m128i round = _mm_set1_epi32(128);
    // Pairs for _mm_madd_epi16: (chroma, 1) x (factor, 128) gives factor * chroma + 128.
    const __m128i rPair = _mm_set1_epi32(int((128u << 16) | uint16_t(f.rCr)));
    const __m128i bPair = _mm_set1_epi32(int((128u << 16) | uint16_t(f.bCb)));
    const __m128i gPair = _mm_set1_epi32(int((uint32_t(uint16_t(f.gCr)) << 16) | uint16_t(f.gCb)));
    for (; x + 16 <= width; x += 16) {
        const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i *>(y + x));
        const __m128i u = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(cb + x / 2)), zero), half);
        const __m128i v = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(cr + x / 2)), zero), half);

        const __m128i rOff = _mm_packs_epi32(
            _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(v, one), rPair), 8),
            _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(v, one), rPair), 8));
        const __m128i bOff = _mm_packs_epi32(
            _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(u, one), bPair), 8),
            _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(u, one), bPair), 8));
        const __m128i gOff = _mm_packs_epi32(
            _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(u, v), gPair), round), 8),
            _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(u, v), gPair), round), 8));

        const __m128i yLo = _mm_unpacklo_epi8(luma, zero);
        const __m128i yHi = _mm_unpackhi_epi8(luma, zero);
        // Each chroma offset serves two neighbouring pixels; packus clamps to 0..255.
        const __m128i r = _mm_packus_epi16(_mm_add_epi16(yLo, _mm_unpacklo_epi16(rOff, rOff)),
                                           _mm_add_epi16(yHi, _mm_unpackhi_epi16(rOff, rOff)));
        const __m128i g = _mm_packus_epi16(_mm_add_epi16(yLo, _mm_unpacklo_epi16(gOff, gOff)),
                                           _mm_add_epi16(yHi, _mm_unpackhi_epi16(gOff, gOff)));
        const __m128i b = _mm_packus_epi16(_mm_add_epi16(yLo, _mm_unpacklo_epi16(bOff, bOff)),
                                           _mm_add_epi16(yHi, _mm_unpackhi_epi16(bOff, bOff)));

        storePixels<R>(r, g, b, out + 4 * x);
    }
#endif
    for (; x < width; ++x) {
        const int u = cb[x / 2] - 128;
        const int v = cr[x / 2] - 128;
        const int luma = y[x];
        uint8_t *p = out + 4 * x;
        p[R] = clampByte(luma + ((f.rCr * v + 128) >> 8));
        p[1] = clampByte(luma + ((f.gCb * u + f.gCr * v + 128) >> 8));
        p[2 - R] = clampByte(luma + ((f.bCb * u + 128) >> 8));
        p[3] = 0xff;
    }
}

// Limited range: in float, each pixel with its own chroma sample. Four pixels at a time take
// the same single-precision steps in the same order, and round alike: truncation after adding
// one half, then saturation to 0..255.
template<int R>
void convertRowFloat(const uint8_t *y, const uint8_t *cb, const uint8_t *cr, int width, const Factors &f,
                     uint8_t *out)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i offset = _mm_set1_epi16(128);
    const __m128 sixteen = _mm_set1_ps(16.0f);
    const __m128 lumaScale = _mm_set1_ps(1.1689f);
    const __m128 chromaScale = _mm_set1_ps(1.1429f);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 rCr = _mm_set1_ps(f.rCr);
    const __m128 gCb = _mm_set1_ps(f.gCb);
    const __m128 gCr = _mm_set1_ps(f.gCr);
    const __m128 bCb = _mm_set1_ps(f.bCb);
    // The low or high four 16-bit values widened to float, sign kept.
    const auto widen = [](__m128i v, bool high) {
        return _mm_cvtepi32_ps(_mm_srai_epi32(high ? _mm_unpackhi_epi16(v, v) : _mm_unpacklo_epi16(v, v), 16));
    };
    const auto rounded = [half](__m128 v) { return _mm_cvttps_epi32(_mm_add_ps(v, half)); };
    for (; x + 16 <= width; x += 16) {
        const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i *>(y + x));
        const __m128i u = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(cb + x / 2)), zero), offset);
        const __m128i v = _mm_sub_epi16(
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(cr + x / 2)), zero), offset);
        // Pixels 0-7 and 8-15, each chroma sample serving two neighbours.
        const __m128i lumaHalves[2] = {_mm_unpacklo_epi8(luma, zero), _mm_unpackhi_epi8(luma, zero)};
        const __m128i uHalves[2] = {_mm_unpacklo_epi16(u, u), _mm_unpackhi_epi16(u, u)};
        const __m128i vHalves[2] = {_mm_unpacklo_epi16(v, v), _mm_unpackhi_epi16(v, v)};
        __m128i channel[3][2]; // red, green, blue as 16-bit values for pixels 0-7 and 8-15
        for (int h = 0; h < 2; ++h) {
            __m128i quarter[3][2];
            for (int q = 0; q < 2; ++q) {
                const __m128 l = _mm_mul_ps(_mm_sub_ps(widen(lumaHalves[h], q), sixteen), lumaScale);
                const __m128 cu = _mm_mul_ps(widen(uHalves[h], q), chromaScale);
                const __m128 cv = _mm_mul_ps(widen(vHalves[h], q), chromaScale);
                quarter[0][q] = rounded(_mm_add_ps(l, _mm_mul_ps(rCr, cv)));
                quarter[1][q] = rounded(_mm_add_ps(_mm_add_ps(l, _mm_mul_ps(gCb, cu)), _mm_mul_ps(gCr, cv)));
                quarter[2][q] = rounded(_mm_add_ps(l, _mm_mul_ps(bCb, cu)));
            }
            for (int c = 0; c < 3; ++c)
                channel[c][h] = _mm_packs_epi32(quarter[c][0], quarter[c][1]);
        }
        storePixels<R>(_mm_packus_epi16(channel[0][0], channel[0][1]), _mm_packus_epi16(channel[1][0], channel[1][1]),
                       _mm_packus_epi16(channel[2][0], channel[2][1]), out + 4 * x);
    }
#endif
    for (; x < width; ++x) {
        const float luma = (float(y[x]) - 16.0f) * 1.1689f;
        const float u = float(cb[x / 2] - 128) * 1.1429f;
        const float v = float(cr[x / 2] - 128) * 1.1429f;
        uint8_t *p = out + 4 * x;
        p[R] = roundToByte(luma + f.rCr * v);
        p[1] = roundToByte(luma + f.gCb * u + f.gCr * v);
        p[2 - R] = roundToByte(luma + f.bCb * u);
        p[3] = 0xff;
    }
}

// Whether the image is coded as one we convert, so that decoding it to YCbCr is worth it.
bool codedAsConvertible(const heif_image_handle *handle)
{
    if (heif_image_handle_has_alpha_channel(handle) || heif_image_handle_get_luma_bits_per_pixel(handle) != 8
        || heif_image_handle_get_chroma_bits_per_pixel(handle) != 8)
        return false;
    heif_colorspace space = heif_colorspace_undefined;
    heif_chroma chroma = heif_chroma_undefined;
    if (heifFailed(heif_image_handle_get_preferred_decoding_colorspace(handle, &space, &chroma)))
        return false;
    return space == heif_colorspace_YCbCr && chroma == heif_chroma_420;
}

// Whether libheif's crops, rotations and mirrors of the image keep every chroma sample beside
// the luma samples it was coded with. libheif applies them to the YCbCr planes before it
// converts; one that would split a 2x2 block (a crop at an odd left or top edge, a rotation or
// mirror of an odd-sized picture) makes it resample the chroma, which the planes it hands out
// in 4:2:0 cannot show. Those images are left to its own conversion.
bool transformsKeepChromaSites(const heif_image_handle *handle)
{
    int width = heif_image_handle_get_ispe_width(handle);
    int height = heif_image_handle_get_ispe_height(handle);
    if (width <= 0 || height <= 0)
        return false;
    HeifContextPtr ctx(heif_image_handle_get_context(handle));
    if (!ctx)
        return false;
    const heif_item_id id = heif_image_handle_get_item_id(handle);
    constexpr int MaxTransformations = 16;
    heif_property_id properties[MaxTransformations];
    const int count = heif_item_get_transformation_properties(ctx.get(), id, nullptr, 0);
    if (count > MaxTransformations)
        return false;
    if (count <= 0)
        return true;
    const int listed = heif_item_get_transformation_properties(ctx.get(), id, properties, count);
    for (int i = 0; i < listed && i < count; ++i) {
        const heif_item_property_type type = heif_item_get_property_type(ctx.get(), id, properties[i]);
        if (type == heif_item_property_type_transform_crop) {
            int left = 0, top = 0, right = 0, bottom = 0;
            heif_item_get_property_transform_crop_borders(ctx.get(), id, properties[i], width, height, &left, &top,
                                                          &right, &bottom);
            if (left < 0 || top < 0 || right < 0 || bottom < 0 || left % 2 != 0 || top % 2 != 0
                || int64_t(left) + right >= width || int64_t(top) + bottom >= height)
                return false;
            width -= left + right;
            height -= top + bottom;
        } else if (type == heif_item_property_type_transform_rotation
                   || type == heif_item_property_type_transform_mirror) {
            if (width % 2 != 0 || height % 2 != 0)
                return false;
            if (type == heif_item_property_type_transform_rotation) {
                const int angle = heif_item_get_property_transform_rotation_ccw(ctx.get(), id, properties[i]);
                if (angle != 0 && angle != 90 && angle != 180 && angle != 270)
                    return false;
                if (angle == 90 || angle == 270)
                    std::swap(width, height);
            }
        } else {
            return false;
        }
    }
    return true;
}

// The planes of a decoded YCbCr image we convert, with its size, matrix and range; false when
// it is not one.
bool convertiblePlanes(const heif_image *ycbcr, HeifRgbaDecoder::Planes *planes, int *width, int *height,
                       int *matrix, bool *fullRange)
{
    if (heif_image_get_colorspace(ycbcr) != heif_colorspace_YCbCr
        || heif_image_get_chroma_format(ycbcr) != heif_chroma_420 || heif_image_has_channel(ycbcr, heif_channel_Alpha))
        return false;
    for (heif_channel channel : {heif_channel_Y, heif_channel_Cb, heif_channel_Cr})
        if (heif_image_get_bits_per_pixel_range(ycbcr, channel) != 8)
            return false;

    heif_color_profile_nclx *nclx = nullptr;
    if (heifFailed(heif_image_get_nclx_color_profile(ycbcr, &nclx)) || !nclx)
        return false;
    *matrix = int(nclx->matrix_coefficients);
    *fullRange = nclx->full_range_flag != 0;
    heif_nclx_color_profile_free(nclx);
    if (!HeifRgbaDecoder::convertsMatrix(*matrix))
        return false;

    *width = heif_image_get_width(ycbcr, heif_channel_Y);
    *height = heif_image_get_height(ycbcr, heif_channel_Y);
    if (*width <= 0 || *height <= 0)
        return false;
    const int chromaWidth = (*width + 1) / 2;
    const int chromaHeight = (*height + 1) / 2;
    for (heif_channel channel : {heif_channel_Cb, heif_channel_Cr})
        if (heif_image_get_width(ycbcr, channel) < chromaWidth || heif_image_get_height(ycbcr, channel) < chromaHeight)
            return false;

    planes->y = heif_image_get_plane_readonly(ycbcr, heif_channel_Y, &planes->yStride);
    planes->cb = heif_image_get_plane_readonly(ycbcr, heif_channel_Cb, &planes->cbStride);
    planes->cr = heif_image_get_plane_readonly(ycbcr, heif_channel_Cr, &planes->crStride);
    return planes->y && planes->cb && planes->cr;
}

// The RGBA image of a decoded YCbCr one, or null when it is not one we convert (error stays
// untouched) or the new image cannot be made (error set). With a target, the pixels go into its
// buffer instead, and *inTarget is set.
// Converts a large picture in bands of rows on up to `threads` threads; the bands start on even
// rows, so each keeps its chroma rows, and the bytes are those of one pass.
void convertInBands(const HeifRgbaDecoder::Planes &planes, int width, int height, int matrix, bool fullRange,
                    uint8_t *rgba, int stride, int threads, HeifRgbaDecoder::Order order)
{
    constexpr qint64 PixelsPerBand = 1 << 20;
    const int bands = int(std::clamp<qint64>(qint64(width) * height / PixelsPerBand, 1, std::clamp(threads, 1, 64)));
    if (bands <= 1) {
        HeifRgbaDecoder::convert420(planes, width, height, matrix, fullRange, rgba, stride, order);
        return;
    }
    const int rowsPerBand = ((height + bands - 1) / bands + 1) & ~1;
    const auto convertBand = [&](int first) {
        const int rows = std::min(rowsPerBand, height - first);
        if (rows <= 0)
            return;
        HeifRgbaDecoder::Planes band = planes;
        band.y += size_t(first) * size_t(planes.yStride);
        band.cb += size_t(first / 2) * size_t(planes.cbStride);
        band.cr += size_t(first / 2) * size_t(planes.crStride);
        HeifRgbaDecoder::convert420(band, width, rows, matrix, fullRange, rgba + size_t(first) * size_t(stride),
                                    stride, order);
    };
    std::vector<std::thread> helpers;
    int first = rowsPerBand; // the calling thread takes the first band
    for (; first < height; first += rowsPerBand) {
        try {
            helpers.emplace_back(convertBand, first);
        } catch (const std::system_error &) {
            break;
        }
    }
    convertBand(0);
    for (; first < height; first += rowsPerBand) // those no thread could be started for
        convertBand(first);
    for (std::thread &helper : helpers)
        helper.join();
}

heif_image *convertDecoded(const heif_image *ycbcr, heif_error *error, HeifRgbaDecoder::Target *target = nullptr,
                           bool *inTarget = nullptr, int threads = 1)
{
    HeifRgbaDecoder::Planes planes;
    int width = 0;
    int height = 0;
    int matrix = 0;
    bool fullRange = false;
    if (!convertiblePlanes(ycbcr, &planes, &width, &height, &matrix, &fullRange))
        return nullptr;

    if (target) {
        int stride = 0;
        uint8_t *pixels = target->pixels(width, height, &stride);
        if (!pixels || stride < 4 * width) {
            *error = {heif_error_Memory_allocation_error, heif_suberror_Unspecified, "no memory for the RGBA pixels"};
            return nullptr;
        }
        convertInBands(planes, width, height, matrix, fullRange, pixels, stride, threads, target->order());
        *inTarget = true;
        return nullptr;
    }

    heif_image *raw = nullptr;
    heif_error err = heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, &raw);
    HeifImagePtr rgba(raw);
    if (!heifFailed(err) && rgba)
        err = heif_image_add_plane(rgba.get(), heif_channel_interleaved, width, height, 8);
    if (heifFailed(err) || !rgba) {
        *error = heifFailed(err) ? err : heif_error{heif_error_Memory_allocation_error, heif_suberror_Unspecified,
                                                "cannot create the RGBA image"};
        return nullptr;
    }
    int stride = 0;
    uint8_t *pixels = heif_image_get_plane(rgba.get(), heif_channel_interleaved, &stride);
    if (!pixels || stride < 4 * width) {
        *error = {heif_error_Memory_allocation_error, heif_suberror_Unspecified, "RGBA plane missing"};
        return nullptr;
    }
    convertInBands(planes, width, height, matrix, fullRange, pixels, stride, threads, HeifRgbaDecoder::Order::Rgba);
    return rgba.release();
}

} // namespace

bool HeifRgbaDecoder::convertsCoding(const heif_image_handle *handle)
{
    return codedAsConvertible(handle) && transformsKeepChromaSites(handle);
}

bool HeifRgbaDecoder::convertRegion(const heif_image *ycbcr, int width, int height, uint8_t *rgba, int rgbaStride,
                                    Order order)
{
    Planes planes;
    int imageWidth = 0;
    int imageHeight = 0;
    int matrix = 0;
    bool fullRange = false;
    if (width <= 0 || height <= 0 || rgbaStride < 4 * width
        || !convertiblePlanes(ycbcr, &planes, &imageWidth, &imageHeight, &matrix, &fullRange) || width > imageWidth
        || height > imageHeight)
        return false;
    return convert420(planes, width, height, matrix, fullRange, rgba, rgbaStride, order);
}

void HeifRgbaDecoder::copyRow(const uint8_t *rgba, int width, Order order, uint8_t *out)
{
    if (order == Order::Rgba) {
        std::memcpy(out, rgba, size_t(width) * 4);
        return;
    }
    // Red and blue change places; done on whole words so that the compiler can take several
    // pixels at a time.
    for (int x = 0; x < width; ++x) {
        uint32_t v;
        std::memcpy(&v, rgba + 4 * x, 4);
        v = (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
        std::memcpy(out + 4 * x, &v, 4);
    }
}

bool HeifRgbaDecoder::convertsMatrix(int matrixCoefficients)
{
    Factors unused;
    return factorsOf(matrixCoefficients, &unused);
}

bool HeifRgbaDecoder::convert420(const Planes &planes, int width, int height, int matrixCoefficients,
                                 bool fullRange, uint8_t *rgba, int rgbaStride, Order order)
{
    Factors factors;
    if (!factorsOf(matrixCoefficients, &factors))
        return false;
    const FixedFactors fixed{int(std::lround(256 * factors.rCr)), int(std::lround(256 * factors.gCb)),
                             int(std::lround(256 * factors.gCr)), int(std::lround(256 * factors.bCb))};
    for (int row = 0; row < height; ++row) {
        const uint8_t *y = planes.y + size_t(row) * size_t(planes.yStride);
        const uint8_t *cb = planes.cb + size_t(row / 2) * size_t(planes.cbStride);
        const uint8_t *cr = planes.cr + size_t(row / 2) * size_t(planes.crStride);
        uint8_t *out = rgba + size_t(row) * size_t(rgbaStride);
        const bool bgra = order == Order::Bgra;
        if (fullRange && bgra)
            convertRowFixed<2>(y, cb, cr, width, fixed, out);
        else if (fullRange)
            convertRowFixed<0>(y, cb, cr, width, fixed, out);
        else if (bgra)
            convertRowFloat<2>(y, cb, cr, width, factors, out);
        else
            convertRowFloat<0>(y, cb, cr, width, factors, out);
    }
    return true;
}

heif_image *HeifRgbaDecoder::decode(const heif_image_handle *handle, heif_error *error, Road *road)
{
    return decode(handle, error, road, nullptr, nullptr);
}

heif_image *HeifRgbaDecoder::decode(const heif_image_handle *handle, heif_error *error, Road *road, Target *target,
                                    bool *inTarget, int threads)
{
    bool ignoredTarget = false;
    if (!inTarget)
        inTarget = &ignoredTarget;
    *inTarget = false;
    heif_error ignored;
    if (!error)
        error = &ignored;
    *error = heif_error{heif_error_Ok, heif_suberror_Unspecified, "Success"};

    if (target) {
        switch (HeifTileDecoder::decode(handle, threads, target, error)) {
        case HeifTileDecoder::Result::Decoded:
            *inTarget = true;
            if (road)
                *road = Road::Tiles;
            return nullptr;
        case HeifTileDecoder::Result::Failed:
            return nullptr;
        case HeifTileDecoder::Result::NotTaken:
            break;
        }
    }

    if (convertsCoding(handle)) {
        heif_image *raw = nullptr;
        const heif_error err = heif_decode_image(handle, &raw, heif_colorspace_YCbCr, heif_chroma_420, nullptr);
        HeifImagePtr ycbcr(raw);
        if (heifFailed(err) || !ycbcr) {
            // The coded picture itself cannot be decoded; the RGBA road would fail the same way.
            *error = heifFailed(err) ? err
                                 : heif_error{heif_error_Decoder_plugin_error, heif_suberror_Unspecified,
                                              "no image decoded"};
            return nullptr;
        }
        heif_image *rgba = convertDecoded(ycbcr.get(), error, target, inTarget, threads);
        if (rgba || *inTarget) {
            if (road)
                *road = Road::Converted;
            return rgba;
        }
        if (heifFailed(*error))
            return nullptr;
        qCDebug(lcHeif, "HeifRgbaDecoder: decoded planes not converted here, decoding again through libheif");
    }

    if (road)
        *road = Road::Library;
    heif_image *raw = nullptr;
    *error = heif_decode_image(handle, &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    if (heifFailed(*error)) {
        heif_image_release(raw);
        return nullptr;
    }
    return raw;
}
