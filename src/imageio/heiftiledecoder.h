#pragma once

#include "imageio/heifrgbadecoder.h"

#include <libheif/heif.h>

// Decodes a grid image tile by tile, several tiles at a time, each tile converted to RGBA (or
// BGRA, as the target asks) on the thread that decoded it and copied to its place in the target. The pixels are the ones
// HeifRgbaDecoder gives for the whole image, but the whole image is never held in YCbCr, and
// the colour conversion is shared out with the decoding.
//
// Only grids without alpha or crop are taken, of tiles of even width and height that together
// just cover the image. A rotated or mirrored grid is taken when its tiles are converted here
// (HeifRgbaDecoder::convertsCoding): each tile is converted as stored and then turned into
// place, which gives the pixels of libheif turning the whole picture before converting it.
class HeifTileDecoder
{
public:
    static bool takes(const heif_image_handle *handle);

    enum class Result {
        Decoded, // every pixel of the target is written
        NotTaken, // nothing to rely on in the target; decode the whole image as usual
        Failed, // no memory for the target (error set)
    };
    // Decodes on up to threads threads, the calling thread among them. A tile that does not
    // decode, or is not what the grid declares, ends in NotTaken: decoding the whole image then
    // reports the fault exactly as it always has.
    static Result decode(const heif_image_handle *handle, int threads, HeifRgbaDecoder::Target *target,
                         heif_error *error);
};
