#pragma once

#include <libheif/heif.h>

// Decodes a HEIF image to interleaved 8-bit RGBA, pixel for pixel what libheif's own
// decode to RGBA gives. Into a target, the same pixels may be written as BGRA instead.
//
// The common case of a phone photo (8-bit 4:2:0 without alpha) is decoded to its YCbCr planes
// and converted here, with the arithmetic libheif uses for that case but several pixels at a
// time, unless its crop, rotation or mirror would make libheif resample the chroma (a crop at
// an odd left or top edge, a rotation or mirror of an odd-sized picture). Everything else is
// left to libheif's conversion.
class HeifRgbaDecoder
{
public:
    enum class Road {
        Converted, // decoded to YCbCr and converted here
        Library, // libheif's conversion
        Tiles, // a grid decoded tile by tile into a target (see HeifTileDecoder)
    };

    // A new image holding one interleaved RGBA plane, or null with error set. road, when
    // given, tells which road was taken.
    static heif_image *decode(const heif_image_handle *handle, heif_error *error, Road *road = nullptr);

    // The order of a pixel's four bytes.
    enum class Order {
        Rgba,
        Bgra, // QImage::Format_ARGB32 on a little-endian machine
    };

    // Memory that the converted road writes its pixels into instead of a new image.
    class Target
    {
    public:
        virtual ~Target() = default;
        // A buffer of height lines of *stride bytes (at least 4 * width), or null when there is
        // none (the decode then fails with a memory error).
        virtual uint8_t *pixels(int width, int height, int *stride) = 0;
        // The byte order the buffer's pixels are written in.
        virtual Order order() const { return Order::Rgba; }
    };
    // As decode(), but an image taking the converted road ends up in target's buffer: the result
    // is then null with error Ok and *inTarget true. So does a grid that HeifTileDecoder takes,
    // decoded on up to threads threads; a large picture taking the converted road is converted
    // in bands on as many. Any other image comes back as from decode().
    static heif_image *decode(const heif_image_handle *handle, heif_error *error, Road *road, Target *target,
                              bool *inTarget, int threads = 1);

    // Whether an image is coded and transformed so that its decoded planes are converted here.
    static bool convertsCoding(const heif_image_handle *handle);

    // Converts the top-left width x height pixels of a decoded YCbCr image into rgba, as the
    // converted road does. False, with nothing written, when the image is not one converted here
    // or is smaller than that.
    static bool convertRegion(const heif_image *ycbcr, int width, int height, uint8_t *rgba, int rgbaStride,
                              Order order = Order::Rgba);

    // Copies width RGBA pixels to out in the given order.
    static void copyRow(const uint8_t *rgba, int width, Order order, uint8_t *out);

    // True for the YCbCr matrices (ISO/IEC 23091-2 codes) whose conversion is done here.
    static bool convertsMatrix(int matrixCoefficients);

    // Converts 4:2:0 planes of width x height (chroma planes (width + 1) / 2 by
    // (height + 1) / 2) into rgba (in the given order), opaque. False, with nothing written, for
    // a matrix that convertsMatrix() refuses.
    struct Planes
    {
        const uint8_t *y = nullptr;
        const uint8_t *cb = nullptr;
        const uint8_t *cr = nullptr;
        int yStride = 0;
        int cbStride = 0;
        int crStride = 0;
    };
    static bool convert420(const Planes &planes, int width, int height, int matrixCoefficients, bool fullRange,
                           uint8_t *rgba, int rgbaStride, Order order = Order::Rgba);
};
