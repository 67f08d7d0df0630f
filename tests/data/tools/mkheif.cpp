// Makes the HEIF fixtures that heif-enc cannot make as they are needed.
//
//   mkheif collection <out.heic> <primary index> [icc]
//       three solid images, 64x48 red, 80x40 green, 96x32 blue, in this order; with "icc", each
//       carries a Display P3 ICC profile
//   mkheif rotated <out.heic>
//       a 64x32 image (left half red, right half blue) stored with a 90-degree rotation
//   mkheif tallwide <out.heic>
//       two flat images: 8192x256 (200,40,40), then 256x8448 (40,40,200)
//   mkheif p3exif <out.heic>
//       64x48, left half (0,200,0), right half (200,0,200), with a Display P3 ICC profile and an
//       EXIF block (make, model, orientation 1, date)
//   mkheif nclxp3 <out.heic>
//       32x32 (0,200,0) whose only colour description is nclx: primaries 12 (Display P3),
//       transfer 13 (sRGB), matrix 6
//   mkheif overlay <out.heic>
//       a 32x32 (255,0,0) image and, as primary, a 64x64 overlay that places it at 16,16 on an
//       opaque (0,0,255) canvas
//   mkheif still <out.heic> <width> <height>
//       a flat (255,0,0) image of the given size
//   mkheif cropped <out.heic> <left> <top> <width> <height> <rotation> <mirror>
//       a 64x64 4:2:0 picture whose every 2x2 block has a chroma of its own, with a clean
//       aperture of width x height at left, top, then a rotation property (degrees
//       anticlockwise, 0 for none) and a mirror property (axis 0 or 1, -1 for none), in this order
//   mkheif mirroredgrid <out.heic>
//       a 960x640 grid image of 2x2 tiles of 480x320, (255,0,0) and (0,200,0) on top, (0,0,255)
//       and (255,255,0) below, stored with a horizontal mirror property ('imir') on the grid:
//       shown with green at the top left
//   mkheif detailgrid <out.heic> <columns> <rows> <tile width> <tile height> <width> <height>
//                     <chroma 420|422> <bit depth 8|10> <range full|limited> [icc] [rot<degrees>]
//                     [mirror<axis>]
//       a grid image of columns x rows tiles cut from one YCbCr picture of gradients plus noise
//       (BT.601 matrix, nclx with the given range on the tiles and the grid), cropped by the grid
//       to width x height; with "icc", the grid and its tiles also carry a Display P3 ICC profile;
//       with "rot90" (180, 270) and "mirror0" (1) the grid gets a rotation ('irot', counter-clockwise)
//       and then a mirror ('imir', 0 about the vertical axis, 1 about the horizontal one)
//   mkheif detailframes <out.heic> <frames> <columns> <rows> <tile width> <tile height> <width> <height>
//       frames top-level images of that picture, 8-bit 4:2:0, limited range, each with a noise of
//       its own: grids of columns x rows tiles cropped to width x height, as phone photos are
//       stored, or with one column and one row, plain images of width x height (the tile size is
//       then ignored); the first is the primary image
#include <libheif/heif.h>
#include <libheif/heif_properties.h>

#include <QByteArray>
#include <QColorSpace>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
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
            heif_image_handle **handle, bool writeNclx = true)
{
    heif_encoding_options *options = heif_encoding_options_alloc();
    options->image_orientation = orientation;
    // An image that carries an ICC profile gets no second (nclx) description.
    options->save_two_colr_boxes_when_ICC_and_nclx_available = 0;
    if (!writeNclx)
        options->macOS_compatibility_workaround_no_nclx_profile = 1;
    const bool ok = check(heif_context_encode_image(ctx, image, encoder, options, handle), "encode");
    heif_encoding_options_free(options);
    heif_image_release(image);
    return ok;
}

void putBig16(std::string &out, unsigned v)
{
    out.push_back(char((v >> 8) & 0xff));
    out.push_back(char(v & 0xff));
}

void putBig32(std::string &out, unsigned v)
{
    putBig16(out, v >> 16);
    putBig16(out, v & 0xffff);
}

// A big-endian TIFF structure with one IFD: Make, Model, Orientation (1) and DateTime, preceded
// by "Exif\0\0" so that the offset libheif stores in front of the block is not zero.
std::string exifBlock()
{
    struct Entry
    {
        unsigned tag, type;
        std::string text; // ASCII entries
        unsigned value;   // SHORT entries
    };
    const Entry entries[] = {{0x010f, 2, "Lumora Test", 0},
                             {0x0110, 2, "LumoraCam P3-64", 0},
                             {0x0112, 3, "", 1},
                             {0x0132, 2, "2024:05:17 10:30:00", 0}};
    const unsigned count = sizeof(entries) / sizeof(entries[0]);
    std::string tiff = "MM";
    putBig16(tiff, 42);
    putBig32(tiff, 8);
    putBig16(tiff, count);
    unsigned dataOffset = 8 + 2 + count * 12 + 4;
    std::string data;
    for (const Entry &e : entries) {
        putBig16(tiff, e.tag);
        putBig16(tiff, e.type);
        if (e.type == 2) {
            const unsigned length = unsigned(e.text.size()) + 1;
            putBig32(tiff, length);
            putBig32(tiff, dataOffset + unsigned(data.size()));
            data += e.text;
            data.push_back('\0');
            if (data.size() % 2)
                data.push_back('\0');
        } else {
            putBig32(tiff, 1);
            putBig16(tiff, e.value);
            putBig16(tiff, 0);
        }
    }
    putBig32(tiff, 0); // no next IFD
    return std::string("Exif\0\0", 6) + tiff + data;
}

// 64x64 YCbCr 4:2:0, full range BT.601: a luma ramp and chroma from a fixed pseudo-random
// sequence, so that any shift of chroma against luma changes colours.
heif_image *makeChromaNoise()
{
    const int size = 64;
    heif_image *image = nullptr;
    if (!check(heif_image_create(size, size, heif_colorspace_YCbCr, heif_chroma_420, &image), "create image"))
        return nullptr;
    unsigned state = 12345;
    for (heif_channel channel : {heif_channel_Y, heif_channel_Cb, heif_channel_Cr}) {
        const int side = channel == heif_channel_Y ? size : size / 2;
        if (!check(heif_image_add_plane(image, channel, side, side, 8), "add plane")) {
            heif_image_release(image);
            return nullptr;
        }
        int stride = 0;
        uint8_t *plane = heif_image_get_plane(image, channel, &stride);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                state = state * 1103515245u + 12345u;
                plane[y * stride + x] =
                    channel == heif_channel_Y ? uint8_t(40 + 2 * x + y) : uint8_t(48 + (state >> 16) % 160);
            }
    }
    heif_color_profile_nclx *nclx = heif_nclx_color_profile_alloc();
    if (nclx) {
        nclx->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_601_6;
        nclx->full_range_flag = 1;
        heif_image_set_nclx_color_profile(image, nclx);
        heif_nclx_color_profile_free(nclx);
    }
    return image;
}

// One sample of a picture of gradients plus noise at x, y (in the channel's own resolution, which
// is width x height), for a channel (0 luma, 1 and 2 chroma), scaled to bits and held within the
// range: luma rises towards the bottom right, Cb from left to right, Cr from top to bottom, and
// every sample carries a noise of its own so that a shifted tile or chroma plane changes colours.
// A seed other than 0 gives another noise.
int detailSample(int channel, int x, int y, int width, int height, int bits, bool fullRange, unsigned seed = 0)
{
    unsigned hash = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u ^ unsigned(channel + 1) * 83492791u
                    ^ seed * 2654435761u;
    hash ^= hash >> 13;
    hash *= 0x5bd1e995u;
    hash ^= hash >> 15;
    const int noise = int(hash % 17) - 8;
    int value;
    if (channel == 0)
        value = 40 + 170 * (x + y) / (width + height - 1) + noise;
    else if (channel == 1)
        value = 78 + 100 * x / (width - 1) + noise;
    else
        value = 78 + 100 * y / (height - 1) + noise;
    const int low = fullRange ? 0 : 16;
    const int high = fullRange ? 255 : (channel == 0 ? 235 : 240);
    value = value < low ? low : value > high ? high : value;
    return value << (bits - 8);
}

// The tile at column tx, row ty (each tileWidth x tileHeight) of that picture.
heif_image *makeDetailTile(int tx, int ty, int tileWidth, int tileHeight, int columns, int rows, heif_chroma chroma,
                           int bits, bool fullRange, unsigned seed = 0)
{
    heif_image *image = nullptr;
    if (!check(heif_image_create(tileWidth, tileHeight, heif_colorspace_YCbCr, chroma, &image), "create image"))
        return nullptr;
    const int chromaHeightShift = chroma == heif_chroma_420 ? 1 : 0;
    for (int channel = 0; channel < 3; ++channel) {
        const heif_channel which = channel == 0 ? heif_channel_Y : channel == 1 ? heif_channel_Cb : heif_channel_Cr;
        const int xShift = channel == 0 ? 0 : 1;
        const int yShift = channel == 0 ? 0 : chromaHeightShift;
        const int w = tileWidth >> xShift, h = tileHeight >> yShift;
        if (!check(heif_image_add_plane(image, which, w, h, bits), "add plane")) {
            heif_image_release(image);
            return nullptr;
        }
        int stride = 0;
        uint8_t *plane = heif_image_get_plane(image, which, &stride);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int v =
                    detailSample(channel, tx * w + x, ty * h + y, columns * w, rows * h, bits, fullRange, seed);
                if (bits > 8)
                    reinterpret_cast<uint16_t *>(plane + y * stride)[x] = uint16_t(v);
                else
                    plane[y * stride + x] = uint8_t(v);
            }
    }
    return image;
}

// A property box's payload: big-endian 32-bit values.
std::string bigValues(std::initializer_list<long> values)
{
    std::string out;
    for (long v : values)
        putBig32(out, unsigned(v));
    return out;
}

bool addProperty(heif_context *ctx, heif_item_id id, const char *type, const std::string &payload,
                 bool essential = true)
{
    return check(heif_item_add_raw_property(ctx, id, heif_fourcc(type[0], type[1], type[2], type[3]), nullptr,
                                            reinterpret_cast<const uint8_t *>(payload.data()), payload.size(),
                                            essential ? 1 : 0, nullptr),
                 type);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: mkheif collection <out> <primary> [icc] | rotated|tallwide|p3exif|nclxp3|overlay <out>"
                             " | still <out> <width> <height>"
                             " | cropped <out> <left> <top> <width> <height> <rotation> <mirror>"
                             " | mirroredgrid <out>"
                             " | detailgrid <out> <columns> <rows> <tile width> <tile height> <width> <height>"
                             " <420|422> <8|10> <full|limited> [icc] [rot<degrees>] [mirror<axis>]"
                             " | detailframes <out> <frames> <columns> <rows> <tile width> <tile height> <width>"
                             " <height>\n");
        return 2;
    }
    const std::string mode = argv[1];
    heif_init(nullptr);
    heif_context *ctx = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    bool ok = check(heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder), "encoder")
              && check(heif_encoder_set_lossy_quality(encoder, 90), "quality");

    if (ok && mode == "collection" && (argc == 4 || (argc == 5 && std::string(argv[4]) == "icc"))) {
        const int primary = std::atoi(argv[3]);
        const QByteArray icc = argc == 5 ? QColorSpace(QColorSpace::DisplayP3).iccProfile() : QByteArray();
        const int sizes[3][2] = {{64, 48}, {80, 40}, {96, 32}};
        const Rgb colours[3] = {{255, 0, 0}, {0, 200, 0}, {0, 0, 255}};
        for (int i = 0; ok && i < 3; ++i) {
            heif_image_handle *handle = nullptr;
            heif_image *image = makeImage(sizes[i][0], sizes[i][1], colours[i], colours[i], sizes[i][0]);
            if (image && !icc.isEmpty())
                ok = check(heif_image_set_raw_color_profile(image, "prof", icc.constData(), size_t(icc.size())),
                           "colour profile");
            ok = ok && image && encode(ctx, encoder, image, heif_orientation_normal, &handle, icc.isEmpty());
            if (ok && i == primary)
                ok = check(heif_context_set_primary_image(ctx, handle), "set primary");
            heif_image_handle_release(handle);
        }
    } else if (ok && mode == "rotated") {
        heif_image *image = makeImage(64, 32, {255, 0, 0}, {0, 0, 255}, 32);
        ok = image && encode(ctx, encoder, image, heif_orientation_rotate_90_cw, nullptr);
    } else if (ok && mode == "tallwide") {
        // Flat colours code to almost nothing, so the file stays tiny.
        ok = check(heif_encoder_set_lossy_quality(encoder, 50), "quality");
        heif_image *wide = makeImage(8192, 256, {200, 40, 40}, {200, 40, 40}, 8192);
        ok = ok && wide && encode(ctx, encoder, wide, heif_orientation_normal, nullptr);
        heif_image *tall = ok ? makeImage(256, 8448, {40, 40, 200}, {40, 40, 200}, 256) : nullptr;
        ok = ok && tall && encode(ctx, encoder, tall, heif_orientation_normal, nullptr);
    } else if (ok && mode == "p3exif") {
        heif_image *image = makeImage(64, 48, {0, 200, 0}, {200, 0, 200}, 32);
        const QByteArray icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
        ok = image && !icc.isEmpty()
             && check(heif_image_set_raw_color_profile(image, "prof", icc.constData(), size_t(icc.size())),
                      "colour profile");
        heif_image_handle *handle = nullptr;
        ok = ok && encode(ctx, encoder, image, heif_orientation_normal, &handle, false);
        const std::string exif = exifBlock();
        ok = ok && check(heif_context_add_exif_metadata(ctx, handle, exif.data(), int(exif.size())), "exif");
        heif_image_handle_release(handle);
    } else if (ok && mode == "nclxp3") {
        heif_image *image = makeImage(32, 32, {0, 200, 0}, {0, 200, 0}, 32);
        heif_color_profile_nclx *nclx = heif_nclx_color_profile_alloc();
        ok = image && nclx
             && check(heif_nclx_color_profile_set_color_primaries(nclx, 12), "primaries")
             && check(heif_nclx_color_profile_set_transfer_characteristics(nclx, 13), "transfer")
             && check(heif_nclx_color_profile_set_matrix_coefficients(nclx, 6), "matrix");
        if (nclx)
            nclx->full_range_flag = 1;
        ok = ok && check(heif_image_set_nclx_color_profile(image, nclx), "nclx");
        heif_nclx_color_profile_free(nclx);
        ok = ok && encode(ctx, encoder, image, heif_orientation_normal, nullptr);
    } else if (ok && mode == "overlay") {
        heif_image *tile = makeImage(32, 32, {255, 0, 0}, {255, 0, 0}, 32);
        heif_image_handle *tileHandle = nullptr;
        ok = tile && encode(ctx, encoder, tile, heif_orientation_normal, &tileHandle);
        if (ok) {
            const heif_item_id id = heif_image_handle_get_item_id(tileHandle);
            int32_t offsets[2] = {16, 16};
            const uint16_t background[4] = {0, 0, 0xffff, 0xffff};
            heif_image_handle *overlay = nullptr;
            ok = check(heif_context_add_overlay_image(ctx, 64, 64, 1, &id, offsets, background, &overlay), "overlay")
                 && check(heif_context_set_primary_image(ctx, overlay), "set primary");
            heif_image_handle_release(overlay);
        }
        heif_image_handle_release(tileHandle);
    } else if (ok && mode == "still" && argc == 5) {
        const int width = std::atoi(argv[3]);
        const int height = std::atoi(argv[4]);
        heif_image *image = makeImage(width, height, {255, 0, 0}, {255, 0, 0}, width);
        ok = image && encode(ctx, encoder, image, heif_orientation_normal, nullptr);
    } else if (ok && mode == "cropped" && argc == 9) {
        const long left = std::atol(argv[3]), top = std::atol(argv[4]);
        const long width = std::atol(argv[5]), height = std::atol(argv[6]);
        const int rotation = std::atoi(argv[7]);
        const int mirror = std::atoi(argv[8]);
        heif_image *image = makeChromaNoise();
        heif_image_handle *handle = nullptr;
        ok = image && encode(ctx, encoder, image, heif_orientation_normal, &handle);
        if (ok) {
            // The aperture is told by its size and its centre's offset from the picture's
            // centre: (2 * left + width - 64) / 2.
            const heif_item_id id = heif_image_handle_get_item_id(handle);
            ok = addProperty(ctx, id, "clap",
                             bigValues({width, 1, height, 1, 2 * left + width - 64, 2, 2 * top + height - 64, 2}));
            if (ok && rotation != 0)
                ok = addProperty(ctx, id, "irot", std::string(1, char((rotation / 90) & 3)));
            if (ok && mirror >= 0)
                ok = addProperty(ctx, id, "imir", std::string(1, char(mirror & 1)));
        }
        heif_image_handle_release(handle);
    } else if (ok && mode == "mirroredgrid") {
        heif_image_handle *grid = nullptr;
        heif_encoding_options *options = heif_encoding_options_alloc();
        ok = check(heif_context_add_grid_image(ctx, 960, 640, 2, 2, options, &grid), "grid");
        heif_encoding_options_free(options);
        const Rgb colours[4] = {{255, 0, 0}, {0, 200, 0}, {0, 0, 255}, {255, 255, 0}};
        for (int i = 0; ok && i < 4; ++i) {
            heif_image *tile = makeImage(480, 320, colours[i], colours[i], 480);
            ok = tile && check(heif_context_add_image_tile(ctx, grid, uint32_t(i % 2), uint32_t(i / 2), tile, encoder),
                               "tile");
            heif_image_release(tile);
        }
        ok = ok && check(heif_context_set_primary_image(ctx, grid), "set primary");
        // libheif's encoding options put the mirror on the tiles; this one belongs to the grid.
        // Axis 1: mirrored left to right.
        const uint8_t axis = 1;
        heif_property_id property = 0;
        ok = ok && check(heif_item_add_raw_property(ctx, heif_image_handle_get_item_id(grid), heif_fourcc('i', 'm', 'i', 'r'),
                                                    nullptr, &axis, 1, 1, &property),
                         "imir");
        heif_image_handle_release(grid);
    } else if (ok && mode == "detailgrid" && argc >= 12) {
        bool withIcc = false;
        int rotation = 0;
        int mirror = -1;
        for (int i = 12; i < argc; ++i) {
            if (std::strcmp(argv[i], "icc") == 0)
                withIcc = true;
            else if (std::strncmp(argv[i], "rot", 3) == 0)
                rotation = std::atoi(argv[i] + 3);
            else if (std::strncmp(argv[i], "mirror", 6) == 0)
                mirror = std::atoi(argv[i] + 6);
            else
                ok = false;
        }
        const int columns = std::atoi(argv[3]), rows = std::atoi(argv[4]);
        const int tileWidth = std::atoi(argv[5]), tileHeight = std::atoi(argv[6]);
        const int width = std::atoi(argv[7]), height = std::atoi(argv[8]);
        const heif_chroma chroma = std::strcmp(argv[9], "422") == 0 ? heif_chroma_422 : heif_chroma_420;
        const int bits = std::atoi(argv[10]);
        const bool fullRange = std::strcmp(argv[11], "full") == 0;
        const QByteArray icc = withIcc ? QColorSpace(QColorSpace::DisplayP3).iccProfile() : QByteArray();
        heif_color_profile_nclx *nclx = heif_nclx_color_profile_alloc();
        ok = nclx && check(heif_nclx_color_profile_set_color_primaries(nclx, 1), "primaries")
             && check(heif_nclx_color_profile_set_transfer_characteristics(nclx, 13), "transfer")
             && check(heif_nclx_color_profile_set_matrix_coefficients(nclx, 6), "matrix")
             && check(heif_encoder_set_parameter_string(encoder, "chroma", chroma == heif_chroma_422 ? "422" : "420"),
                      "chroma")
             && (!withIcc || !icc.isEmpty());
        if (nclx)
            nclx->full_range_flag = fullRange ? 1 : 0;
        // Noise codes to many bits; a lower quality keeps the file small and the noise visible.
        ok = ok && check(heif_encoder_set_lossy_quality(encoder, 50), "quality");
        heif_encoding_options *options = heif_encoding_options_alloc();
        options->output_nclx_profile = nclx;
        // With a profile, the nclx box stays beside it: it carries the range.
        options->save_two_colr_boxes_when_ICC_and_nclx_available = 1;
        heif_image_handle *grid = nullptr;
        ok = ok
             && check(heif_context_add_grid_image(ctx, uint32_t(width), uint32_t(height), uint32_t(columns),
                                                  uint32_t(rows), options, &grid),
                      "grid");
        for (int i = 0; ok && i < columns * rows; ++i) {
            heif_image *tile = makeDetailTile(i % columns, i / columns, tileWidth, tileHeight, columns, rows, chroma,
                                              bits, fullRange);
            ok = tile && check(heif_image_set_nclx_color_profile(tile, nclx), "nclx");
            if (ok && withIcc)
                ok = check(heif_image_set_raw_color_profile(tile, "prof", icc.constData(), size_t(icc.size())),
                           "colour profile");
            ok = ok
                 && check(heif_context_add_image_tile(ctx, grid, uint32_t(i % columns), uint32_t(i / columns), tile,
                                                      encoder),
                          "tile");
            if (tile)
                heif_image_release(tile);
        }
        ok = ok && check(heif_context_set_primary_image(ctx, grid), "set primary");
        // libheif describes the colours of the tiles only; the grid gets the same description.
        if (ok && withIcc)
            ok = addProperty(ctx, heif_image_handle_get_item_id(grid), "colr",
                             std::string("prof") + std::string(icc.constData(), size_t(icc.size())), false);
        if (ok) {
            std::string colr = "nclx";
            putBig16(colr, 1);
            putBig16(colr, 13);
            putBig16(colr, 6);
            colr.push_back(char(fullRange ? 0x80 : 0));
            ok = addProperty(ctx, heif_image_handle_get_item_id(grid), "colr", colr, false);
        }
        if (ok && rotation != 0)
            ok = addProperty(ctx, heif_image_handle_get_item_id(grid), "irot", std::string(1, char((rotation / 90) & 3)));
        if (ok && mirror >= 0)
            ok = addProperty(ctx, heif_image_handle_get_item_id(grid), "imir", std::string(1, char(mirror & 1)));
        heif_image_handle_release(grid);
        heif_encoding_options_free(options);
        heif_nclx_color_profile_free(nclx);
    } else if (ok && mode == "detailframes" && argc == 10) {
        const int frames = std::atoi(argv[3]);
        const int columns = std::atoi(argv[4]), rows = std::atoi(argv[5]);
        const bool plain = columns == 1 && rows == 1;
        const int width = std::atoi(argv[8]), height = std::atoi(argv[9]);
        const int tileWidth = plain ? width : std::atoi(argv[6]), tileHeight = plain ? height : std::atoi(argv[7]);
        heif_color_profile_nclx *nclx = heif_nclx_color_profile_alloc();
        ok = frames > 0 && columns > 0 && rows > 0 && tileWidth > 0 && tileHeight > 0 && nclx
             && check(heif_nclx_color_profile_set_color_primaries(nclx, 1), "primaries")
             && check(heif_nclx_color_profile_set_transfer_characteristics(nclx, 13), "transfer")
             && check(heif_nclx_color_profile_set_matrix_coefficients(nclx, 6), "matrix")
             && check(heif_encoder_set_parameter_string(encoder, "chroma", "420"), "chroma")
             && check(heif_encoder_set_lossy_quality(encoder, 50), "quality");
        if (nclx)
            nclx->full_range_flag = 0;
        heif_encoding_options *options = heif_encoding_options_alloc();
        options->output_nclx_profile = nclx;
        for (int f = 0; ok && f < frames; ++f) {
            const unsigned seed = unsigned(f + 1);
            heif_image_handle *handle = nullptr;
            if (plain) {
                heif_image *image =
                    makeDetailTile(0, 0, width, height, 1, 1, heif_chroma_420, 8, false, seed);
                ok = image && check(heif_image_set_nclx_color_profile(image, nclx), "nclx")
                     && check(heif_context_encode_image(ctx, image, encoder, options, &handle), "encode");
                if (image)
                    heif_image_release(image);
            } else {
                ok = check(heif_context_add_grid_image(ctx, uint32_t(width), uint32_t(height), uint32_t(columns),
                                                       uint32_t(rows), options, &handle),
                           "grid");
                for (int i = 0; ok && i < columns * rows; ++i) {
                    heif_image *tile = makeDetailTile(i % columns, i / columns, tileWidth, tileHeight, columns, rows,
                                                      heif_chroma_420, 8, false, seed);
                    ok = tile && check(heif_image_set_nclx_color_profile(tile, nclx), "nclx")
                         && check(heif_context_add_image_tile(ctx, handle, uint32_t(i % columns),
                                                              uint32_t(i / columns), tile, encoder),
                                  "tile");
                    if (tile)
                        heif_image_release(tile);
                }
                if (ok) {
                    std::string colr = "nclx";
                    putBig16(colr, 1);
                    putBig16(colr, 13);
                    putBig16(colr, 6);
                    colr.push_back(char(0));
                    ok = addProperty(ctx, heif_image_handle_get_item_id(handle), "colr", colr, false);
                }
            }
            if (ok && f == 0)
                ok = check(heif_context_set_primary_image(ctx, handle), "set primary");
            if (handle)
                heif_image_handle_release(handle);
        }
        heif_encoding_options_free(options);
        heif_nclx_color_profile_free(nclx);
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
