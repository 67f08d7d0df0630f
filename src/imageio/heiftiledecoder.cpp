#include "imageio/heiftiledecoder.h"

#include "imageio/heifdecodingthreads.h"
#include "imageio/heifpointers.h"
#include "imageio/imageiologging.h"

#include <libheif/heif_items.h>
#include <libheif/heif_properties.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t GridType = uint32_t('g') << 24 | uint32_t('r') << 16 | uint32_t('i') << 8 | uint32_t('d');

// More threads than this gain nothing on any machine the program runs on.
constexpr int MaxThreads = 64;

// Where a rotation and a mirror put each pixel: (x, y) of the stored picture shows at
// (xx * x + xy * y + x0, yx * x + yy * y + y0).
struct Turn
{
    int xx = 1;
    int xy = 0;
    int yx = 0;
    int yy = 1;
    int x0 = 0;
    int y0 = 0;

    bool identity() const { return xx == 1 && xy == 0 && yx == 0 && yy == 1 && x0 == 0 && y0 == 0; }

    // Applies one more transformation after this one, to a picture of width x height as
    // this one shows it.
    void then(int nxx, int nxy, int nyx, int nyy, int nx0, int ny0)
    {
        const Turn was = *this;
        xx = nxx * was.xx + nxy * was.yx;
        xy = nxx * was.xy + nxy * was.yy;
        yx = nyx * was.xx + nyy * was.yx;
        yy = nyx * was.xy + nyy * was.yy;
        x0 = nxx * was.x0 + nxy * was.y0 + nx0;
        y0 = nyx * was.x0 + nyy * was.y0 + ny0;
    }
};

// A grid as stored, and how it is shown: its tiles as they are coded, and the rotation and
// mirror that turn the stored picture of storedWidth x storedHeight into width x height.
struct Grid
{
    int width = 0;
    int height = 0;
    int storedWidth = 0;
    int storedHeight = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    int columns = 0;
    int rows = 0;
    bool converted = false; // tiles converted here rather than by libheif
    Turn turn;
    HeifRgbaDecoder::Order order = HeifRgbaDecoder::Order::Rgba; // of the target's pixels
};

// The item's rotations and mirrors, in order, as a turn of a stored picture of width x height;
// false when it has any other transformation (a crop would cut tiles apart).
bool turnOf(heif_context *ctx, heif_item_id id, int width, int height, Turn *turn)
{
    constexpr int MaxTransformations = 8;
    heif_property_id properties[MaxTransformations];
    const int count = heif_item_get_transformation_properties(ctx, id, nullptr, 0);
    if (count <= 0)
        return count == 0;
    if (count > MaxTransformations)
        return false;
    const int listed = heif_item_get_transformation_properties(ctx, id, properties, count);
    for (int i = 0; i < listed; ++i) {
        const heif_item_property_type type = heif_item_get_property_type(ctx, id, properties[i]);
        if (type == heif_item_property_type_transform_rotation) {
            switch (heif_item_get_property_transform_rotation_ccw(ctx, id, properties[i])) {
            case 0:
                break;
            case 90: // the top right corner comes to the top left
                turn->then(0, 1, -1, 0, 0, width - 1);
                std::swap(width, height);
                break;
            case 180:
                turn->then(-1, 0, 0, -1, width - 1, height - 1);
                break;
            case 270: // the top left corner goes to the top right
                turn->then(0, -1, 1, 0, height - 1, 0);
                std::swap(width, height);
                break;
            default:
                return false;
            }
        } else if (type == heif_item_property_type_transform_mirror) {
            switch (heif_item_get_property_transform_mirror(ctx, id, properties[i])) {
            case heif_transform_mirror_direction_vertical: // top and bottom change places
                turn->then(1, 0, 0, -1, 0, height - 1);
                break;
            case heif_transform_mirror_direction_horizontal: // left and right change places
                turn->then(-1, 0, 0, 1, width - 1, 0);
                break;
            default:
                return false;
            }
        } else {
            return false;
        }
    }
    return listed == count;
}

// Whether the turn puts every pixel of a stored picture inside the shown one (the map is
// affine, so its corners tell).
bool staysInside(const Turn &turn, int width, int height, int storedWidth, int storedHeight)
{
    for (const int x : {0, storedWidth - 1})
        for (const int y : {0, storedHeight - 1}) {
            const qint64 shownX = qint64(turn.xx) * x + qint64(turn.xy) * y + turn.x0;
            const qint64 shownY = qint64(turn.yx) * x + qint64(turn.yy) * y + turn.y0;
            if (shownX < 0 || shownX >= width || shownY < 0 || shownY >= height)
                return false;
        }
    return true;
}

bool describe(const heif_image_handle *handle, Grid *grid)
{
    if (heif_image_handle_has_alpha_channel(handle))
        return false;
    HeifContextPtr ctx(heif_image_handle_get_context(handle));
    if (!ctx)
        return false;
    const heif_item_id id = heif_image_handle_get_item_id(handle);
    if (heif_item_get_item_type(ctx.get(), id) != GridType)
        return false;
    heif_image_tiling tiling = {};
    if (heifFailed(heif_image_handle_get_image_tiling(handle, 0, &tiling)) || tiling.number_of_extra_dimensions != 0)
        return false;
    const uint64_t storedWidth = tiling.image_width;
    const uint64_t storedHeight = tiling.image_height;
    if (storedWidth == 0 || storedHeight == 0 || storedWidth > INT_MAX || storedHeight > INT_MAX)
        return false;
    Turn turn;
    if (!turnOf(ctx.get(), id, int(storedWidth), int(storedHeight), &turn))
        return false;
    const int width = heif_image_handle_get_width(handle);
    const int height = heif_image_handle_get_height(handle);
    const bool quarterTurn = turn.xx == 0;
    if (width <= 0 || height <= 0 || uint64_t(quarterTurn ? height : width) != storedWidth
        || uint64_t(quarterTurn ? width : height) != storedHeight)
        return false;
    if (!staysInside(turn, width, height, int(storedWidth), int(storedHeight)))
        return false;
    // Even tiles keep every 2x2 block of chroma samples inside one tile. A turned picture is
    // converted here and turned afterwards, which gives libheif's pixels only when the picture
    // is converted here at all and is of even size (else libheif resamples its chroma).
    const bool converted = HeifRgbaDecoder::convertsCoding(handle);
    if (!turn.identity() && !converted)
        return false;
    const uint64_t tileWidth = tiling.tile_width;
    const uint64_t tileHeight = tiling.tile_height;
    const uint64_t columns = tiling.num_columns;
    const uint64_t rows = tiling.num_rows;
    if (tileWidth < 2 || tileHeight < 2 || tileWidth % 2 != 0 || tileHeight % 2 != 0 || columns == 0 || rows == 0
        || tileWidth > INT_MAX / 4 || tileHeight > INT_MAX / 4)
        return false;
    // Every tile shows, and together they cover the picture.
    if (columns * tileWidth < storedWidth || (columns - 1) * tileWidth >= storedWidth
        || rows * tileHeight < storedHeight || (rows - 1) * tileHeight >= storedHeight)
        return false;
    // Every tile is an image. libheif's decoder of one tile does not check that: on a tile item
    // of another kind (a damaged item type) it dereferences a null pointer, where its decoding
    // of the whole grid refuses the file.
    for (uint32_t row = 0; row < rows; ++row)
        for (uint32_t column = 0; column < columns; ++column) {
            heif_item_id tileId = 0;
            if (heifFailed(heif_image_handle_get_grid_image_tile_id(handle, 0, column, row, &tileId)))
                return false;
            heif_image_handle *rawTile = nullptr;
            const heif_error err = heif_context_get_image_handle(ctx.get(), tileId, &rawTile);
            const HeifHandlePtr tile(rawTile);
            if (heifFailed(err) || !tile)
                return false;
        }
    grid->width = width;
    grid->height = height;
    grid->storedWidth = int(storedWidth);
    grid->storedHeight = int(storedHeight);
    grid->tileWidth = int(tileWidth);
    grid->tileHeight = int(tileHeight);
    grid->columns = int(columns);
    grid->rows = int(rows);
    grid->converted = converted;
    grid->turn = turn;
    return true;
}

// Copies width x height pixels, stored at (left, top) of the picture, to where the turn shows
// them.
void turnInto(const Grid &grid, const uint8_t *from, int fromStride, int left, int top, int width, int height,
              uint8_t *pixels, int stride)
{
    const Turn &t = grid.turn;
    // One step to the right in the stored picture is this many bytes in the shown one.
    const ptrdiff_t step = ptrdiff_t(t.yx) * stride + ptrdiff_t(t.xx) * 4;
    for (int y = 0; y < height; ++y) {
        const int x0 = t.xx * left + t.xy * (top + y) + t.x0;
        const int y0 = t.yx * left + t.yy * (top + y) + t.y0;
        uint8_t *to = pixels + ptrdiff_t(y0) * stride + ptrdiff_t(x0) * 4;
        const uint8_t *line = from + size_t(y) * size_t(fromStride);
        for (int x = 0; x < width; ++x, to += step)
            std::memcpy(to, line + size_t(x) * 4, 4);
    }
}

// Decodes one tile into its place; false when it does not decode or is not the tile the grid
// declares.
bool decodeTile(const heif_image_handle *handle, const Grid &grid, int column, int row,
                uint8_t *pixels, int stride, std::vector<uint8_t> *scratch)
{
    // The part of the tile inside the stored picture.
    const int left = column * grid.tileWidth;
    const int top = row * grid.tileHeight;
    const int width = std::min(grid.tileWidth, grid.storedWidth - left);
    const int height = std::min(grid.tileHeight, grid.storedHeight - top);

    // The tile as stored; the grid's rotation and mirror are applied here.
    heif_decoding_options *options = heif_decoding_options_alloc();
    if (!options)
        return false;
    options->ignore_transformations = 1;
    heif_image *raw = nullptr;
    const heif_error err = heif_image_handle_decode_image_tile(
        handle, &raw, grid.converted ? heif_colorspace_YCbCr : heif_colorspace_RGB,
        grid.converted ? heif_chroma_420 : heif_chroma_interleaved_RGBA, options, uint32_t(column), uint32_t(row));
    heif_decoding_options_free(options);
    HeifImagePtr tile(raw);
    if (heifFailed(err) || !tile) {
        qCDebug(lcHeif, "HeifTileDecoder: tile %d,%d: %s", column, row, err.message);
        return false;
    }
    const heif_channel sized = grid.converted ? heif_channel_Y : heif_channel_interleaved;
    if (heif_image_get_width(tile.get(), sized) != grid.tileWidth
        || heif_image_get_height(tile.get(), sized) != grid.tileHeight) {
        qCDebug(lcHeif, "HeifTileDecoder: tile %d,%d is not of the grid's tile size", column, row);
        return false;
    }

    const bool turned = !grid.turn.identity();
    uint8_t *at = pixels + size_t(top) * size_t(stride) + size_t(left) * 4;
    if (grid.converted) {
        if (!turned)
            return HeifRgbaDecoder::convertRegion(tile.get(), width, height, at, stride, grid.order);
        scratch->resize(size_t(width) * size_t(height) * 4);
        if (!HeifRgbaDecoder::convertRegion(tile.get(), width, height, scratch->data(), width * 4, grid.order))
            return false;
        turnInto(grid, scratch->data(), width * 4, left, top, width, height, pixels, stride);
        return true;
    }

    if (turned || heif_image_get_chroma_format(tile.get()) != heif_chroma_interleaved_RGBA
        || heif_image_get_bits_per_pixel_range(tile.get(), heif_channel_interleaved) != 8)
        return false;
    int tileStride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(tile.get(), heif_channel_interleaved, &tileStride);
    if (!plane || tileStride < 4 * grid.tileWidth)
        return false;
    for (int line = 0; line < height; ++line)
        HeifRgbaDecoder::copyRow(plane + size_t(line) * size_t(tileStride), width, grid.order,
                                 at + size_t(line) * size_t(stride));
    return true;
}

} // namespace

bool HeifTileDecoder::takes(const heif_image_handle *handle)
{
    Grid grid;
    return describe(handle, &grid);
}

HeifTileDecoder::Result HeifTileDecoder::decode(const heif_image_handle *handle, int threads,
                                                HeifRgbaDecoder::Target *target, heif_error *error)
{
    Grid grid;
    if (!describe(handle, &grid))
        return Result::NotTaken;
    grid.order = target->order();
    int stride = 0;
    uint8_t *pixels = target->pixels(grid.width, grid.height, &stride);
    if (!pixels || stride < 4 * grid.width) {
        *error = {heif_error_Memory_allocation_error, heif_suberror_Unspecified, "no memory for the RGBA pixels"};
        return Result::Failed;
    }

    const int count = grid.columns * grid.rows;
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    // A grid of fewer tiles than threads lets libde265 share each tile's rows among the rest,
    // where the stream allows that.
    const int rowThreads = std::max(1, threads / count);
    const auto work = [&] {
        const HeifDecodingThreads rows(rowThreads >= 2 ? rowThreads : 0);
        std::vector<uint8_t> scratch; // a turned tile, converted before it is turned
        while (!failed.load(std::memory_order_relaxed)) {
            const int index = next.fetch_add(1);
            if (index >= count)
                return;
            if (!decodeTile(handle, grid, index % grid.columns, index / grid.columns, pixels, stride,
                            &scratch))
                failed = true;
        }
    };

    // Tiles are handed out one at a time, so a thread that the system runs less keeps fewer.
    std::vector<std::thread> helpers;
    const int wanted = std::clamp(std::min(threads, count), 1, MaxThreads);
    for (int i = 1; i < wanted; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error &) {
            break; // the ones running share the tiles
        }
    }
    work();
    for (std::thread &helper : helpers)
        helper.join();

    if (failed) {
        qCDebug(lcHeif, "HeifTileDecoder: decoding the grid as a whole instead");
        return Result::NotTaken;
    }
    return Result::Decoded;
}
