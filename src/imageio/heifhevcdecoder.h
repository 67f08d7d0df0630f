#pragma once

#include <cstddef>
#include <cstdint>

struct heif_image_handle;

// HEVC decoding for libheif, over libde265, as a decoder plug-in registered with libheif at
// start-up.
//
// libheif makes a new decoder for every tile of a grid image (a 12-megapixel phone photo has
// 48). libheif's own libde265 plug-in starts a libde265 worker thread for each and then only
// waits for it, so every tile also costs a thread start and its stack. This plug-in decodes
// on the thread that asks, with the same pixels as a result; only where HeifDecodingThreads
// gives that thread more does libde265 get worker threads.
class HeifHevcDecoder
{
public:
    // The name that selects this decoder in heif_decoding_options::decoder_id.
    static const char *id();

    // Registers the plug-in with libheif, ahead of the other HEVC decoders. Called once, after
    // heif_init(). False when libheif refused it; its own decoders are used then.
    static bool registerWithLibheif();

    // The picture size that an HEVC sequence parameter set (a whole NAL unit, header included)
    // declares. False when the unit is no such set or ends before the size.
    //
    // libde265 allocates whatever size a parameter set declares before decoding anything, so a
    // file of a few bytes could claim gigabytes; the plug-in refuses a set beyond the program's
    // pixel limit before libde265 sees it.
    static bool sequencePictureSize(const uint8_t *nal, size_t size, uint32_t *width, uint32_t *height);

    // While an object of this class lives on a thread, the plug-in refuses a parameter set
    // whose picture is larger than the images that decoding the handle may decode: the image
    // itself, or its tiles for a grid, and its auxiliary images (alpha). The sizes come from
    // the file's own boxes.
    //
    // libheif decodes the tiles of a grid on threads of its own; there a picture is held to the
    // largest size that any such object alive in the process allows. Without any, only the
    // pixel limit applies.
    class ExpectedPictures
    {
    public:
        explicit ExpectedPictures(const heif_image_handle *handle);
        ~ExpectedPictures();
        ExpectedPictures(const ExpectedPictures &) = delete;
        ExpectedPictures &operator=(const ExpectedPictures &) = delete;

        // Width and height of the largest coded picture the images may hold; 0 x 0 when the
        // handle's images are not all HEVC-coded or grids of them, and nothing is refused then.
        uint32_t width = 0;
        uint32_t height = 0;

    private:
        ExpectedPictures *previous;
    };

    // Whether a coded picture of width x height may be decoded on the calling thread now.
    static bool pictureExpected(uint32_t width, uint32_t height);
};
