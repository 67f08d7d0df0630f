#include "imageio/heiftiledecoder.h"

#include "imageio/heifpointers.h"
#include "imageio/imageiologging.h"

#include <libheif/heif_items.h>
#include <libheif/heif_properties.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t GridType = uint32_t('g') << 24 | uint32_t('r') << 16 | uint32_t('i') << 8 | uint32_t('d');

// More threads than this gain nothing on any machine the program runs on.
constexpr int MaxThreads = 64;

struct Grid
{
    int width = 0;
    int height = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    int columns = 0;
    int rows = 0;
};

// Whether the item's crops, rotations and mirrors leave it as it is: none at all, or only a
// rotation by 0 degrees, which some cameras write.
bool untransformed(heif_context *ctx, heif_item_id id)
{
    constexpr int MaxTransformations = 8;
    heif_property_id properties[MaxTransformations];
    const int count = heif_item_get_transformation_properties(ctx, id, nullptr, 0);
    if (count <= 0)
        return count == 0;
    if (count > MaxTransformations)
        return false;
    const int listed = heif_item_get_transformation_properties(ctx, id, properties, count);
    for (int i = 0; i < listed; ++i)
        if (heif_item_get_property_type(ctx, id, properties[i]) != heif_item_property_type_transform_rotation
            || heif_item_get_property_transform_rotation_ccw(ctx, id, properties[i]) != 0)
            return false;
    return listed == count;
}

bool describe(const heif_image_handle *handle, Grid *grid)
{
    if (heif_image_handle_has_alpha_channel(handle))
        return false;
    HeifContextPtr ctx(heif_image_handle_get_context(handle));
    if (!ctx)
        return false;
    const heif_item_id id = heif_image_handle_get_item_id(handle);
    if (heif_item_get_item_type(ctx.get(), id) != GridType || !untransformed(ctx.get(), id))
        return false;
    heif_image_tiling tiling = {};
    if (heifFailed(heif_image_handle_get_image_tiling(handle, 0, &tiling)) || tiling.number_of_extra_dimensions != 0)
        return false;
    const int width = heif_image_handle_get_width(handle);
    const int height = heif_image_handle_get_height(handle);
    if (width <= 0 || height <= 0 || tiling.image_width != uint32_t(width) || tiling.image_height != uint32_t(height))
        return false;
    // Even tiles keep every 2x2 block of chroma samples inside one tile.
    const uint64_t tileWidth = tiling.tile_width;
    const uint64_t tileHeight = tiling.tile_height;
    const uint64_t columns = tiling.num_columns;
    const uint64_t rows = tiling.num_rows;
    if (tileWidth < 2 || tileHeight < 2 || tileWidth % 2 != 0 || tileHeight % 2 != 0 || columns == 0 || rows == 0)
        return false;
    if (columns * tileWidth < uint64_t(width) || (columns - 1) * tileWidth >= uint64_t(width)
        || rows * tileHeight < uint64_t(height) || (rows - 1) * tileHeight >= uint64_t(height))
        return false;
    grid->width = width;
    grid->height = height;
    grid->tileWidth = int(tileWidth);
    grid->tileHeight = int(tileHeight);
    grid->columns = int(columns);
    grid->rows = int(rows);
    return true;
}

// Decodes one tile into its place; false when it does not decode or is not the tile the grid
// declares.
bool decodeTile(const heif_image_handle *handle, const Grid &grid, bool converted, int column, int row,
                uint8_t *pixels, int stride)
{
    const int left = column * grid.tileWidth;
    const int top = row * grid.tileHeight;
    const int width = std::min(grid.tileWidth, grid.width - left);
    const int height = std::min(grid.tileHeight, grid.height - top);
    uint8_t *at = pixels + size_t(top) * size_t(stride) + size_t(left) * 4;

    heif_image *raw = nullptr;
    const heif_error err = heif_image_handle_decode_image_tile(
        handle, &raw, converted ? heif_colorspace_YCbCr : heif_colorspace_RGB,
        converted ? heif_chroma_420 : heif_chroma_interleaved_RGBA, nullptr, uint32_t(column), uint32_t(row));
    HeifImagePtr tile(raw);
    if (heifFailed(err) || !tile) {
        qCDebug(lcHeif, "HeifTileDecoder: tile %d,%d: %s", column, row, err.message);
        return false;
    }
    const heif_channel sized = converted ? heif_channel_Y : heif_channel_interleaved;
    if (heif_image_get_width(tile.get(), sized) != grid.tileWidth
        || heif_image_get_height(tile.get(), sized) != grid.tileHeight) {
        qCDebug(lcHeif, "HeifTileDecoder: tile %d,%d is not of the grid's tile size", column, row);
        return false;
    }
    if (converted)
        return HeifRgbaDecoder::convertRegion(tile.get(), width, height, at, stride);

    if (heif_image_get_chroma_format(tile.get()) != heif_chroma_interleaved_RGBA
        || heif_image_get_bits_per_pixel_range(tile.get(), heif_channel_interleaved) != 8)
        return false;
    int tileStride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(tile.get(), heif_channel_interleaved, &tileStride);
    if (!plane || tileStride < 4 * grid.tileWidth)
        return false;
    for (int y = 0; y < height; ++y)
        std::memcpy(at + size_t(y) * size_t(stride), plane + size_t(y) * size_t(tileStride), size_t(width) * 4);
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
    int stride = 0;
    uint8_t *pixels = target->pixels(grid.width, grid.height, &stride);
    if (!pixels || stride < 4 * grid.width) {
        *error = {heif_error_Memory_allocation_error, heif_suberror_Unspecified, "no memory for the RGBA pixels"};
        return Result::Failed;
    }

    const bool converted = HeifRgbaDecoder::convertsCoding(handle);
    const int count = grid.columns * grid.rows;
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        while (!failed.load(std::memory_order_relaxed)) {
            const int index = next.fetch_add(1);
            if (index >= count)
                return;
            if (!decodeTile(handle, grid, converted, index % grid.columns, index / grid.columns, pixels, stride))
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
