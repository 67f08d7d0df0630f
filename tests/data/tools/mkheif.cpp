// Makes the HEIF fixtures that heif-enc cannot: a collection whose primary image is not the
// first one, and an image carrying a rotation property.
//
//   mkheif collection <out.heic> <primary index>
//       three solid images, 64x48 red, 80x40 green, 96x32 blue, in this order
//   mkheif rotated <out.heic>
//       a 64x32 image (left half red, right half blue) stored with a 90-degree rotation
#include <libheif/heif.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Rgb
{
    unsigned char r, g, b;
};

bool check(heif_error err, const char *what)
{
    if (err.code == heif_error_Ok)
        return true;
    std::fprintf(stderr, "mkheif: %s: %s\n", what, err.message);
    return false;
}

// Left part of the width in one colour, the rest in another.
heif_image *makeImage(int width, int height, Rgb left, Rgb right, int split)
{
    heif_image *image = nullptr;
    if (!check(heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image),
               "create image"))
        return nullptr;
    if (!check(heif_image_add_plane(image, heif_channel_interleaved, width, height, 8), "add plane")) {
        heif_image_release(image);
        return nullptr;
    }
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = x < split ? left : right;
            uint8_t *p = plane + y * stride + x * 3;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    return image;
}

bool encode(heif_context *ctx, heif_encoder *encoder, heif_image *image, heif_orientation orientation,
            heif_image_handle **handle)
{
    heif_encoding_options *options = heif_encoding_options_alloc();
    options->image_orientation = orientation;
    const bool ok = check(heif_context_encode_image(ctx, image, encoder, options, handle), "encode");
    heif_encoding_options_free(options);
    heif_image_release(image);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: mkheif collection <out> <primary> | mkheif rotated <out>\n");
        return 2;
    }
    const std::string mode = argv[1];
    heif_init(nullptr);
    heif_context *ctx = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    bool ok = check(heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder), "encoder")
              && check(heif_encoder_set_lossy_quality(encoder, 90), "quality");

    if (ok && mode == "collection" && argc == 4) {
        const int primary = std::atoi(argv[3]);
        const int sizes[3][2] = {{64, 48}, {80, 40}, {96, 32}};
        const Rgb colours[3] = {{255, 0, 0}, {0, 200, 0}, {0, 0, 255}};
        for (int i = 0; ok && i < 3; ++i) {
            heif_image_handle *handle = nullptr;
            heif_image *image = makeImage(sizes[i][0], sizes[i][1], colours[i], colours[i], sizes[i][0]);
            ok = image && encode(ctx, encoder, image, heif_orientation_normal, &handle);
            if (ok && i == primary)
                ok = check(heif_context_set_primary_image(ctx, handle), "set primary");
            heif_image_handle_release(handle);
        }
    } else if (ok && mode == "rotated") {
        heif_image *image = makeImage(64, 32, {255, 0, 0}, {0, 0, 255}, 32);
        ok = image && encode(ctx, encoder, image, heif_orientation_rotate_90_cw, nullptr);
    } else if (ok) {
        std::fprintf(stderr, "mkheif: unknown mode or arguments\n");
        ok = false;
    }

    if (ok)
        ok = check(heif_context_write_to_file(ctx, argv[2]), "write");
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(ctx);
    heif_deinit();
    return ok ? 0 : 1;
}
