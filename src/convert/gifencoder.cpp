/*
 * Writes animated GIF files frame by frame into a temporary file, which takes the target's name
 * only when the stream closes complete. Each frame gets its own palette by median cut. The cut is
 * stored as a binary tree of splits that the nearest-colour search walks, and mark colours may get
 * entries of their own. Pixels are then mapped or error-diffused to palette indices and LZW-coded
 * into sub-blocks of at most 255 bytes. A caller opens with gifOpenStream or gifOpenTemporary,
 * adds frames of the opened size with gifAddFrame and ends with gifCloseStream. Any failed write
 * sets the state's failed flag, and close then discards the file.
 */
#include "convert/gifencoder.h"

#include "convert/convertlogging.h"
#include "convert/outputfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Packs LZW codes least significant bit first: bits collect in pendingByte at bitIndex, each full
// byte goes into chunk, and chunkIndex counts those bytes until gifPutCode flushes them as a
// sub-block.
struct GifBitWriter
{
    uint8_t bitIndex = 0;
    uint8_t pendingByte = 0;
    uint32_t chunkIndex = 0;
    uint8_t chunk[256] = {};
};

// Largest value a 12-bit LZW code holds; when the dictionary reaches it, the encoder writes a
// clear code and starts over.
constexpr int kMaxCode = 4095;
// One dictionary column per possible index byte, so the entry for prefix code c followed by index
// v sits at c * 256 + v.
constexpr int kDictionaryWidth = 256;

// Every byte goes through these two, so a failed write is never lost.
void putByte(GifEncoderState *state, uint8_t value)
{
    if (std::fputc(value, state->file) == EOF)
        state->failed = true;
}

void putBytes(GifEncoderState *state, const uint8_t *data, size_t size)
{
    if (size > 0 && std::fwrite(data, 1, size, state->file) != size)
        state->failed = true;
}

// Little-endian 16-bit value; bits above the low 16 are dropped.
void putShort(GifEncoderState *state, int value)
{
    putByte(state, static_cast<uint8_t>(value & 0xFF));
    putByte(state, static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Removes the temporary file of an unsuccessful stream; the target was never touched.
void removeFailedFile(GifEncoderState *state)
{
    state->output.discard();
}

// Copies the RGB of every pixel whose colour differs from the previous frame into scratch, packed
// from the start, and returns how many it copied; the fourth scratch byte is left unset.
int gifSelectChangedPixels(const uint8_t *previous, const uint8_t *pixels, uint8_t *scratch,
                           int count)
{
    int changed = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t *p = pixels + 4 * size_t(i);
        const uint8_t *q = previous + 4 * size_t(i);
        // Only three bytes are compared, because the fourth byte of the previous-frame buffer
        // holds a palette index.
        if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) {
            uint8_t *out = scratch + 4 * size_t(changed);
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
            ++changed;
        }
    }
    return changed;
}

// Exchanges two pixels of the scratch copy. Its fourth byte plays no part in palette
// building, so whole 4-byte pixels are swapped.
inline void gifSwapPixel(uint8_t *pixels, int a, int b)
{
    uint8_t *pa = pixels + 4 * size_t(a);
    uint8_t *pb = pixels + 4 * size_t(b);
    uint32_t va, vb;
    std::memcpy(&va, pa, 4);
    std::memcpy(&vb, pb, 4);
    std::memcpy(pa, &vb, 4);
    std::memcpy(pb, &va, 4);
}

// Lomuto partition of pixels [left, right) on one channel; it returns the pivot's final position.
// Afterwards no pixel before that position is greater on the channel and no pixel after it is
// smaller.
int gifPartitionPixels(uint8_t *pixels, int left, int right, int channel, int pivotIndex)
{
    const uint8_t pivotValue = pixels[4 * size_t(pivotIndex) + channel];
    // The pivot is parked at right - 1 so the scan never moves it.
    gifSwapPixel(pixels, pivotIndex, right - 1);
    int store = left;
    bool alternate = false;
    for (int i = left; i < right - 1; ++i) {
        const uint8_t v = pixels[4 * size_t(i) + channel];
        if (v < pivotValue) {
            gifSwapPixel(pixels, i, store);
            ++store;
        } else if (v == pivotValue) {
            // Runs of equal values go to both sides in turn, so they cannot unbalance the split.
            if (alternate) {
                gifSwapPixel(pixels, i, store);
                ++store;
            }
            alternate = !alternate;
        }
    }
    // The pivot goes between the two sides.
    gifSwapPixel(pixels, store, right - 1);
    return store;
}

// Quickselect: partitions again on the side that holds needed until the pivot lands there or one
// pixel is left. Afterwards the pixel at needed has no greater value before it and no smaller one
// after it on that channel.
void gifSelectMedian(uint8_t *pixels, int left, int right, int channel, int needed)
{
    while (left < right - 1) {
        const int pivot = gifPartitionPixels(pixels, left, right, channel, left + (right - left) / 2);
        if (pivot > needed)
            right = pivot;
        else if (pivot < needed)
            left = pivot + 1;
        else
            break;
    }
}

// Median cut over palette entries [firstElt, lastElt). It splits the pixels on their widest
// channel, giving each side a share proportional to its entries, and records the split at heap
// position node, whose children are 2*node and 2*node + 1. Each side recurses until one entry is
// left, and that entry takes its pixels' colour. splitElt is the first entry of the right side,
// and splitDist halves at each level.
void gifSplitColorCube(uint8_t *pixels, int count, int firstElt, int lastElt, int splitElt,
                       int splitDist, int node, bool forDither, GifPaletteTree *palette)
{
    // With no entries to split or no pixels, this subtree keeps the zeros that gifBuildPalette
    // reset it to.
    if (lastElt <= firstElt || count <= 0)
        return;

    // Entries past lastElt are reserved: a node whose right child would hold only those gives
    // every pixel to its left child, down to the leaves' own level.
    const int leafBase = 1 << palette->bitDepth;
    // Example: with bitDepth 8 and 8 reserved entries, lastElt is 248. The node covering [240,
    // 248) has splitElt 248, so it is marked gifLeftOnly, and its left child splits the same range
    // at 244.
    if (node < leafBase && splitElt >= lastElt) {
        if (node < 256)
            palette->splitChannel[node] = gifLeftOnly;
        gifSplitColorCube(pixels, count, firstElt, lastElt, splitElt - splitDist, splitDist / 2,
                          2 * node, forDither, palette);
        return;
    }

    if (lastElt == firstElt + 1) {
        // Highest entry that median cut fills.
        const int lastIndex = leafBase - 1 - palette->reserved;
        if (forDither && (firstElt == 1 || firstElt == lastIndex)) {
            // The darkest and brightest entries bound the colours, so diffusion can reach them.
            const bool darkest = firstElt == 1;
            uint8_t r = darkest ? 255 : 0, g = r, b = r;
            for (int i = 0; i < count; ++i) {
                const uint8_t *p = pixels + 4 * size_t(i);
                r = darkest ? std::min(r, p[0]) : std::max(r, p[0]);
                g = darkest ? std::min(g, p[1]) : std::max(g, p[1]);
                b = darkest ? std::min(b, p[2]) : std::max(b, p[2]);
            }
            palette->r[firstElt] = r;
            palette->g[firstElt] = g;
            palette->b[firstElt] = b;
        } else {
            // Other leaves take the rounded mean. Red values 10, 11 and 13 sum to 34, and (34 + 1)
            // / 3 gives 11.
            uint64_t r = 0, g = 0, b = 0;
            for (int i = 0; i < count; ++i) {
                const uint8_t *p = pixels + 4 * size_t(i);
                r += p[0];
                g += p[1];
                b += p[2];
            }
            const uint64_t n = uint64_t(count);
            palette->r[firstElt] = uint8_t((r + n / 2) / n);
            palette->g[firstElt] = uint8_t((g + n / 2) / n);
            palette->b[firstElt] = uint8_t((b + n / 2) / n);
        }
        return;
    }

    // Bounding box of the pixels, used to pick the channel with the widest range.
    int minR = 255, maxR = 0, minG = 255, maxG = 0, minB = 255, maxB = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t *p = pixels + 4 * size_t(i);
        minR = std::min<int>(minR, p[0]);
        maxR = std::max<int>(maxR, p[0]);
        minG = std::min<int>(minG, p[1]);
        maxG = std::max<int>(maxG, p[1]);
        minB = std::min<int>(minB, p[2]);
        maxB = std::max<int>(maxB, p[2]);
    }
    const int rangeR = maxR - minR, rangeG = maxG - minG, rangeB = maxB - minB;
    // Green wins ties, blue is taken only when it beats green, and red only when its range is
    // strictly the widest.
    int channel = 1;
    if (rangeB > rangeG)
        channel = 2;
    if (rangeR > rangeB && rangeR > rangeG)
        channel = 0;

    // Pixels go left in proportion to the left side's entries. For example, 1000 pixels over [1,
    // 256) split at 128 give 1000 * 127 / 255 = 498. The 64-bit product keeps count times entries
    // from overflowing.
    const int subCount = int(int64_t(count) * (splitElt - firstElt) / (lastElt - firstElt));
    gifSelectMedian(pixels, 0, count, channel, subCount);

    if (node < 256) {
        palette->splitChannel[node] = uint8_t(channel);
        // The right side's first value on the channel; a search goes right for values at or above
        // it.
        palette->splitValue[node] = pixels[4 * size_t(subCount) + channel];
    }

    // The left child gets the first subCount pixels and the right child gets the rest.
    gifSplitColorCube(pixels, subCount, firstElt, splitElt, splitElt - splitDist, splitDist / 2,
                      2 * node, forDither, palette);
    gifSplitColorCube(pixels + 4 * size_t(subCount), count - subCount, splitElt, lastElt,
                      splitElt + splitDist, splitDist / 2, 2 * node + 1, forDither, palette);
}

// Drops from the scratch copy the pixels that show a reserved colour exactly (the solid parts
// of the marks): their entries are there already, and median cut spends its entries on the
// rest. The number of pixels left.
int gifLeaveOutReserved(uint8_t *pixels, int count, const GifPaletteTree *palette)
{
    // One bit for each box of 16 steps a channel that holds a reserved colour, so that most
    // pixels are passed by one look-up.
    uint64_t boxes[64] = {};
    // Reserved entries sit at the top of the table, from first up to entries - 1.
    const int entries = 1 << palette->bitDepth;
    const int first = entries - palette->reserved;
    // Packs the 4096 boxes into 64 words of 64 bits. For example, colour (200, 40, 7) is box (12
    // << 8) | (2 << 4) | 0 = 3104, which is bit 32 of word 48.
    auto box = [](int r, int g, int b) { return ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4); };
    for (int index = first; index < entries; ++index) {
        const int k = box(palette->r[index], palette->g[index], palette->b[index]);
        boxes[k >> 6] |= uint64_t(1) << (k & 63);
    }
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t *p = pixels + 4 * size_t(i);
        const int k = box(p[0], p[1], p[2]);
        bool reserved = false;
        if (boxes[k >> 6] & (uint64_t(1) << (k & 63))) {
            for (int index = first; index < entries && !reserved; ++index)
                reserved = p[0] == palette->r[index] && p[1] == palette->g[index]
                           && p[2] == palette->b[index];
        }
        if (reserved)
            continue;
        // Kept pixels are compacted in place in their original order.
        if (kept != i)
            std::memcpy(pixels + 4 * size_t(kept), p, 4);
        ++kept;
    }
    return kept;
}

// Fills out with the palette colour of each pixel and puts its palette index in the fourth byte. A
// pixel equal to the previous frame's shown colour gets index 0 and keeps that colour, so the
// buffer goes on holding what is shown. out may be the previous buffer itself, as gifAddFrame
// passes them: each position is read before it is written.
void gifMapImage(const uint8_t *previous, const uint8_t *pixels, uint8_t *out, int width,
                 int height, const GifPaletteTree *palette)
{
    const size_t count = size_t(width) * size_t(height);
    // The search result depends on the colour only, and photos repeat colours a lot: results
    // are kept in a small direct-mapped table (key 0 is empty, as keys carry a marker bit).
    constexpr size_t kCacheSize = 1 << 16;
    // Only the keys are zeroed, because an index is read only after its key matches. If either
    // allocation fails, the search simply runs for every new colour.
    std::unique_ptr<uint32_t[]> cacheKey(new (std::nothrow) uint32_t[kCacheSize]());
    std::unique_ptr<uint8_t[]> cacheIndex(new (std::nothrow) uint8_t[kCacheSize]);
    const bool cached = cacheKey && cacheIndex;
    // A run of one colour reuses the last answer without touching the table.
    int lastR = -1, lastG = -1, lastB = -1, lastIndex = 1;
    for (size_t k = 0; k < count; ++k) {
        const uint8_t *p = pixels + 4 * k;
        uint8_t *o = out + 4 * k;
        if (previous && p[0] == previous[4 * k] && p[1] == previous[4 * k + 1]
            && p[2] == previous[4 * k + 2]) {
            o[0] = previous[4 * k];
            o[1] = previous[4 * k + 1];
            o[2] = previous[4 * k + 2];
            o[3] = 0;
            continue;
        }
        if (p[0] != lastR || p[1] != lastG || p[2] != lastB) {
            lastR = p[0];
            lastG = p[1];
            lastB = p[2];
            const uint32_t key = 0x1000000u | uint32_t(lastR << 16) | uint32_t(lastG << 8)
                                 | uint32_t(lastB);
            // Multiplicative hash whose upper product bits pick one of 65536 slots; a colliding
            // colour just replaces the slot's entry.
            const size_t slot = ((key * 2654435761u) >> 16) & (kCacheSize - 1);
            if (cached && cacheKey[slot] == key) {
                lastIndex = cacheIndex[slot];
            } else {
                int bestIndex = 1;
                int bestDiff = 1000000;
                gifClosestColour(palette, lastR, lastG, lastB, &bestIndex, &bestDiff);
                lastIndex = bestIndex;
                if (cached) {
                    cacheKey[slot] = key;
                    cacheIndex[slot] = uint8_t(bestIndex);
                }
            }
        }
        o[0] = palette->r[lastIndex];
        o[1] = palette->g[lastIndex];
        o[2] = palette->b[lastIndex];
        o[3] = uint8_t(lastIndex);
    }
}

// Floyd-Steinberg error diffusion in 8.8 fixed point; the error spreads by linear position.
bool gifDiffuseImage(const uint8_t *previous, const uint8_t *pixels, uint8_t *out, int width,
                     int height, const GifPaletteTree *palette)
{
    // Each channel is kept times 256 so the shares of the error keep their fractions; a value of
    // 200 starts as 51200.
    const size_t count = size_t(width) * size_t(height);
    std::unique_ptr<int32_t[]> work(new (std::nothrow) int32_t[count * 4]);
    // Returning false makes gifAddFrame fail the whole stream.
    if (!work)
        return false;
    for (size_t i = 0; i < count * 4; ++i)
        work[i] = int32_t(pixels[i]) * 256;

    for (size_t k = 0; k < count; ++k) {
        int32_t *w = &work[4 * k];
        // Rounds back to whole steps. Error added earlier can push a value above 255, and the
        // search still takes the nearest entry.
        const int r = (w[0] + 127) / 256;
        const int g = (w[1] + 127) / 256;
        const int b = (w[2] + 127) / 256;
        // A pixel that rounds to what is already shown gets index 0, and its accumulated error is
        // dropped rather than spread.
        if (previous && previous[4 * k] == r && previous[4 * k + 1] == g
            && previous[4 * k + 2] == b) {
            // Stored unscaled, because the final loop copies only the low byte.
            w[0] = r;
            w[1] = g;
            w[2] = b;
            w[3] = 0;
            continue;
        }
        int bestIndex = 0;
        int bestDiff = 1000000;
        gifClosestColour(palette, r, g, b, &bestIndex, &bestDiff);
        // The error stays in 8.8 fixed point.
        const int32_t error[3] = {w[0] - 256 * palette->r[bestIndex],
                                  w[1] - 256 * palette->g[bestIndex],
                                  w[2] - 256 * palette->b[bestIndex]};
        w[0] = palette->r[bestIndex];
        w[1] = palette->g[bestIndex];
        w[2] = palette->b[bestIndex];
        w[3] = bestIndex;

        // Right, below-left, below and below-right neighbours as linear positions, so the right
        // share of a row's last pixel lands on the next row's first pixel.
        const size_t targets[4] = {k + 1, k + size_t(width) - 1, k + size_t(width),
                                   k + size_t(width) + 1};
        const int weights[4] = {7, 3, 5, 1};
        for (int t = 0; t < 4; ++t) {
            // Positions already written (only possible for a one pixel wide frame) keep their
            // palette colour.
            if (targets[t] <= k || targets[t] >= count)
                continue;
            int32_t *n = &work[4 * targets[t]];
            for (int c = 0; c < 3; ++c) {
                // Division truncates toward zero, so an error of -100 with weight 7 gives -43.
                const int32_t share = error[c] * weights[t] / 16;
                // The clamp keeps a channel from going below zero; there is no upper clamp.
                n[c] += std::max(-n[c], share);
            }
        }
    }
    // Every position now holds a palette channel, an unchanged shown colour or an index, each
    // below 256, so the low byte is exact.
    for (size_t i = 0; i < count * 4; ++i)
        out[i] = uint8_t(work[i] & 0xFF);
    return true;
}

// Writes a length byte and then chunkIndex bytes. Callers flush only when bitIndex is 0, so
// clearing the partial byte loses nothing.
void gifFlushBlock(GifEncoderState *state, GifBitWriter *writer)
{
    putByte(state, uint8_t(writer->chunkIndex));
    putBytes(state, writer->chunk, writer->chunkIndex);
    writer->chunkIndex = 0;
    writer->pendingByte = 0;
    writer->bitIndex = 0;
}

inline void gifPutBit(GifBitWriter *writer, uint32_t bit)
{
    // Bits fill each byte from its lowest bit upward.
    writer->pendingByte = uint8_t(writer->pendingByte | ((bit & 1u) << writer->bitIndex));
    ++writer->bitIndex;
    if (writer->bitIndex > 7) {
        writer->chunk[writer->chunkIndex++] = writer->pendingByte;
        writer->bitIndex = 0;
        writer->pendingByte = 0;
    }
}

// Writes the low length bits of code, lowest first, and flushes as soon as 255 bytes are full,
// since a sub-block length must fit one byte.
void gifPutCode(GifEncoderState *state, GifBitWriter *writer, uint32_t code, int length)
{
    for (int i = 0; i < length; ++i) {
        gifPutBit(writer, code);
        code >>= 1;
        if (writer->chunkIndex == 255)
            gifFlushBlock(state, writer);
    }
}

// Entry 0 is written black, and entries 1 to 2^bitDepth - 1 follow, so the table has 2^bitDepth
// entries.
void gifPutColorTable(GifEncoderState *state, const GifPaletteTree *palette)
{
    putByte(state, 0);
    putByte(state, 0);
    putByte(state, 0);
    for (int i = 1; i < (1 << palette->bitDepth); ++i) {
        putByte(state, palette->r[i]);
        putByte(state, palette->g[i]);
        putByte(state, palette->b[i]);
    }
}

// Writes one frame: the control extension with the delay, an image descriptor with its local
// table, the LZW data of each pixel's fourth byte, and finally an empty sub-block. Returns false
// if the dictionary cannot be allocated or any byte failed.
bool gifEncodeFrame(GifEncoderState *state, const uint8_t *frame, int left, int top, int width,
                    int height, int delay, const GifPaletteTree *palette)
{
    const int bitDepth = palette->bitDepth;

    putByte(state, 0x21);
    putByte(state, 0xF9);
    putByte(state, 0x04);
    putByte(state, 0x05);
    // Only the low 16 bits of the delay are written.
    putShort(state, delay & 0xFFFF);
    putByte(state, 0x00);
    putByte(state, 0x00);

    putByte(state, 0x2C);
    putShort(state, left);
    putShort(state, top);
    putShort(state, width);
    putShort(state, height);
    putByte(state, uint8_t(0x80 + bitDepth - 1));
    gifPutColorTable(state, palette);

    // 4096 * 256 entries of 16 bits take 2 MiB. Zero means no entry, because every added code is
    // above clearCode + 1.
    const size_t dictionarySize = size_t(kMaxCode + 1) * kDictionaryWidth;
    std::unique_ptr<uint16_t[]> dictionary(new (std::nothrow) uint16_t[dictionarySize]());
    if (!dictionary) {
        state->failed = true;
        return false;
    }

    putByte(state, uint8_t(bitDepth));
    // With bitDepth 8, the clear code is 256, the end code is 257, the first added code is 258 and
    // codes start 9 bits wide.
    const int clearCode = 1 << bitDepth;
    int codeSize = bitDepth + 1;
    int maxCode = clearCode + 1;
    GifBitWriter writer;

    gifPutCode(state, &writer, uint32_t(clearCode), codeSize);

    const size_t count = size_t(width) * size_t(height);
    int current = -1;
    for (size_t k = 0; k < count; ++k) {
        const int v = frame[4 * k + 3];
        // The first pixel starts the current string.
        if (current < 0) {
            current = v;
            continue;
        }
        uint16_t &entry = dictionary[size_t(current) * kDictionaryWidth + size_t(v)];
        // The dictionary knows the current string followed by v, so the string grows.
        if (entry != 0) {
            current = entry;
            continue;
        }
        // On a miss, the current string is written and the extended string gets the next code.
        // Adding code 512 at 9 bits makes later codes 10 bits wide.
        gifPutCode(state, &writer, uint32_t(current), codeSize);
        ++maxCode;
        entry = uint16_t(maxCode);
        if (maxCode >= (1 << codeSize))
            ++codeSize;
        // At 4095 the dictionary is full: a clear code is written at the current width, then the
        // dictionary and the width start over.
        if (maxCode == kMaxCode) {
            gifPutCode(state, &writer, uint32_t(clearCode), codeSize);
            std::memset(dictionary.get(), 0, dictionarySize * sizeof(uint16_t));
            codeSize = bitDepth + 1;
            maxCode = clearCode + 1;
        }
        current = v;
    }

    // The last pending string is written.
    gifPutCode(state, &writer, uint32_t(current), codeSize);
    // A decoder adds one more entry on reading that last code and widens its codes when the
    // entry fills the current width; the clear code must be written at the width it expects.
    if (maxCode + 1 >= (1 << codeSize) && codeSize < 12)
        ++codeSize;
    gifPutCode(state, &writer, uint32_t(clearCode), codeSize);
    // The end code uses bitDepth + 1 bits, the width a decoder returns to after a clear code.
    gifPutCode(state, &writer, uint32_t(clearCode + 1), bitDepth + 1);

    // Zero bits pad the data to a whole byte.
    while (writer.bitIndex != 0)
        gifPutCode(state, &writer, 0, 1);
    if (writer.chunkIndex > 0)
        gifFlushBlock(state, &writer);
    // Empty sub-block ending the image data.
    putByte(state, 0x00);
    return !state->failed;
}

} // namespace

GifEncoderState::~GifEncoderState()
{
    // A stream that was never closed is incomplete.
    if (file) {
        std::fclose(file);
        file = nullptr;
        removeFailedFile(this);
    }
}

// Searches the split tree below node for the entry nearest to (r, g, b) by sum of absolute channel
// differences, improving *bestIndex and *bestDiff in place. The side holding the colour is
// searched first. The other side is searched only while the best distance exceeds the colour's
// distance to the split value on the split channel.
void gifFindClosestColor(const GifPaletteTree *palette, int r, int g, int b, int *bestIndex,
                         int *bestDiff, int node)
{
    const int leafBase = 1 << palette->bitDepth;
    if (node >= leafBase) {
        const int index = node - leafBase;
        // Index 0 is never chosen, so changed pixels cannot take the entry that unchanged ones
        // use.
        if (index == 0)
            return;
        const int diff = std::abs(r - palette->r[index]) + std::abs(g - palette->g[index])
                         + std::abs(b - palette->b[index]);
        if (diff < *bestDiff) {
            *bestIndex = index;
            *bestDiff = diff;
        }
        return;
    }

    const int channel = palette->splitChannel[node];
    // This node's right side holds only reserved entries, so only the left child is searched.
    if (channel == gifLeftOnly) {
        gifFindClosestColor(palette, r, g, b, bestIndex, bestDiff, 2 * node);
        return;
    }
    const int v = channel == 0 ? r : (channel == 1 ? g : b);
    const int s = palette->splitValue[node];
    if (v < s) {
        gifFindClosestColor(palette, r, g, b, bestIndex, bestDiff, 2 * node);
        if (*bestDiff > s - v)
            gifFindClosestColor(palette, r, g, b, bestIndex, bestDiff, 2 * node + 1);
    } else {
        gifFindClosestColor(palette, r, g, b, bestIndex, bestDiff, 2 * node + 1);
        if (*bestDiff > v - s)
            gifFindClosestColor(palette, r, g, b, bestIndex, bestDiff, 2 * node);
    }
}

// Tree search followed by a linear scan of the reserved entries, which median cut never places in
// the tree. Callers seed *bestIndex and *bestDiff; a seed of 1000000 lies far above any distance
// between colours in 0..255.
void gifClosestColour(const GifPaletteTree *palette, int r, int g, int b, int *bestIndex,
                      int *bestDiff)
{
    gifFindClosestColor(palette, r, g, b, bestIndex, bestDiff, 1);
    const int entries = 1 << palette->bitDepth;
    for (int index = entries - palette->reserved; index < entries; ++index) {
        const int diff = std::abs(r - palette->r[index]) + std::abs(g - palette->g[index])
                         + std::abs(b - palette->b[index]);
        if (diff < *bestDiff) {
            *bestIndex = index;
            *bestDiff = diff;
        }
    }
}

// Reserved colours take the top entries, clamped to gifMaxReservedColours. Median cut fills
// entries from 1 up to them, using the changed pixels, or all pixels without previous, and entry 0
// stays black. Returns false only when the scratch copy cannot be allocated.
bool gifBuildPalette(const uint8_t *previous, const uint8_t *pixels, int width, int height,
                     int bitDepth, bool forDither, GifPaletteTree *palette,
                     const uint8_t *reservedColours, int reservedCount)
{
    // Entries and nodes that receive no pixels stay zero, so equal frames give equal bytes.
    *palette = GifPaletteTree();
    palette->bitDepth = bitDepth;
    const int entries = 1 << bitDepth;
    // Without colours, reserved stays 0 whatever the count is.
    if (reservedColours)
        palette->reserved = std::clamp(reservedCount, 0, gifMaxReservedColours(bitDepth));
    for (int i = 0; i < palette->reserved; ++i) {
        const int index = entries - palette->reserved + i;
        palette->r[index] = reservedColours[3 * i];
        palette->g[index] = reservedColours[3 * i + 1];
        palette->b[index] = reservedColours[3 * i + 2];
    }

    const size_t total = size_t(width) * size_t(height);
    std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[std::max<size_t>(total, 1) * 4]);
    if (!scratch)
        return false;
    int count = int(total);
    // Only changed pixels need entries, because unchanged ones become index 0.
    if (previous)
        count = gifSelectChangedPixels(previous, pixels, scratch.get(), count);
    else
        std::memcpy(scratch.get(), pixels, total * 4);

    if (palette->reserved > 0)
        count = gifLeaveOutReserved(scratch.get(), count, palette);
    // The root splits the range at entries / 2 with distance entries / 4. For bitDepth 8, entries
    // [1, 256) split at 128 with distance 64.
    if (entries > 1 && count > 0)
        gifSplitColorCube(scratch.get(), count, 1, entries - palette->reserved, entries / 2,
                          entries / 4, 1, forDither, palette);

    // The leftmost branch ends one level early; its last inner node sends every search to
    // index 1 rather than to the transparent index 0.
    const int lastLeftNode = entries / 2;
    if (lastLeftNode >= 1 && lastLeftNode < 256) {
        palette->splitChannel[lastLeftNode] = 0;
        palette->splitValue[lastLeftNode] = 0;
    }
    palette->r[0] = palette->g[0] = palette->b[0] = 0;
    return true;
}

namespace {

// Shared by both open calls. It refuses a state that is already open and sizes that do not fit
// 16-bit fields or an int pixel count. It then creates the temporary in folder and writes the
// header. The stored path is where close publishes; null leaves it unpublished.
bool openInto(GifEncoderState *state, const QByteArray &folder, const char *path, int width,
              int height, int delay)
{
    if (!state || state->file || width < 1 || height < 1 || width > 0xFFFF
        || height > 0xFFFF || int64_t(width) * height > INT32_MAX)
        return false;

    // The frames go to a temporary file beside the target, which takes the target's name when
    // the stream closes complete.
    OutputFile::Temporary temporary = OutputFile::Temporary::create(folder);
    if (temporary.isNull())
        return false;
    // The FILE gets its own close-on-exec duplicate, so fclose leaves the Temporary's descriptor
    // open for the fdatasync and closeNamed at close.
    const int fd = ::fcntl(temporary.descriptor(), F_DUPFD_CLOEXEC, 0);
    FILE *file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // The temporary is stored now, so removeFailedFile can discard it from here on.
    state->output = std::move(temporary);

    try {
        // The zeros are never compared, because the first frame has no previous.
        state->previousFrame.assign(size_t(width) * size_t(height) * 4, 0);
    } catch (const std::bad_alloc &) {
        std::fclose(file);
        removeFailedFile(state);
        return false;
    }
    state->file = file;
    state->path = path ? path : "";
    state->firstFrame = true;
    state->failed = false;
    state->width = width;
    state->height = height;

    // Signature and screen size, followed by a two-entry black global table; every frame brings
    // its own local table.
    static const uint8_t signature[6] = {'G', 'I', 'F', '8', '9', 'a'};
    putBytes(state, signature, sizeof signature);
    putShort(state, width);
    putShort(state, height);
    putByte(state, 0xF0);
    putByte(state, 0x00);
    putByte(state, 0x00);
    static const uint8_t globalTable[6] = {0, 0, 0, 0, 0, 0};
    putBytes(state, globalTable, sizeof globalTable);

    // The loop extension is left out when delay is 0.
    if (delay != 0) {
        static const uint8_t loop[19] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                         'E', '2', '.', '0', 0x03, 0x01, 0x00, 0x00, 0x00};
        putBytes(state, loop, sizeof loop);
    }
    return true;
}

} // namespace

bool gifOpenStream(GifEncoderState *state, const char *path, int width, int height, int delay)
{
    // A null or empty path is refused, and the temporary is created in path's folder.
    return path && *path
           && openInto(state, OutputFile::folderOfNative(QByteArray(path)), path, width, height,
                       delay);
}

bool gifOpenTemporary(GifEncoderState *state, const char *folder, int width, int height, int delay)
{
    // path stays empty, so close leaves the temporary named but unpublished.
    return folder && *folder && openInto(state, QByteArray(folder), nullptr, width, height, delay);
}

namespace {

// A mark colour this close (the sum of its channels' differences) to an entry that median
// cut gave the frame is shown well enough by that entry.
constexpr int kMarkColourServed = 6;
// Whether median cut serves the mark colours is judged from a palette of at most about this
// many of the frame's pixels, evenly spread.
constexpr size_t kProbePixels = size_t(1) << 18;

// The frame's palette by median cut; when it would lack some of the mark colours, those get
// entries of their own and median cut fills the others. A frame whose palette serves every
// mark colour gets the palette it would get without them.
bool buildFramePalette(const uint8_t *previous, const uint8_t *pixels, int width, int height,
                       int bitDepth, bool forDither, const uint8_t *marks, int markCount,
                       GifPaletteTree *palette)
{
    // With no marks, or no room for reserved entries, this is plain median cut.
    const int limit = gifMaxReservedColours(bitDepth);
    if (!marks || markCount <= 0 || limit <= 0)
        return gifBuildPalette(previous, pixels, width, height, bitDepth, forDither, palette);

    // A large frame is judged from every stride-th pixel (and what the previous frame showed
    // there), which costs a small part of the palette the frame then gets.
    const size_t total = size_t(width) * size_t(height);
    // For 1,000,000 pixels, stride is 3 and 333,333 pixels are probed; below 524,288 pixels every
    // pixel is used.
    const size_t stride = std::max<size_t>(1, total / kProbePixels);
    const uint8_t *probePixels = pixels;
    const uint8_t *probePrevious = previous;
    std::unique_ptr<uint8_t[]> sampled;
    size_t probeCount = total;
    if (stride > 1) {
        probeCount = total / stride;
        // The sampled current pixels come first, then the matching previous pixels at offset
        // probeCount.
        sampled.reset(new (std::nothrow) uint8_t[probeCount * (previous ? 8 : 4)]);
        if (!sampled)
            return false;
        for (size_t i = 0; i < probeCount; ++i) {
            std::memcpy(&sampled[4 * i], pixels + 4 * (i * stride), 4);
            if (previous)
                std::memcpy(&sampled[4 * (probeCount + i)], previous + 4 * (i * stride), 4);
        }
        probePixels = sampled.get();
        probePrevious = previous ? sampled.get() + 4 * probeCount : nullptr;
    }
    GifPaletteTree probe;
    // The probe is built as a single row of probeCount pixels with no reserved colours.
    if (!gifBuildPalette(probePrevious, probePixels, int(probeCount), 1, bitDepth, forDither,
                         &probe))
        return false;

    uint8_t missing[3 * 32];
    int missingCount = 0;
    // A mark colour counts as served when the probe has an entry within 6 of it, or when a colour
    // already queued is within 6, so near-duplicates share one entry. Queuing stops at limit.
    for (int i = 0; i < markCount && missingCount < limit; ++i) {
        const int r = marks[3 * i], g = marks[3 * i + 1], b = marks[3 * i + 2];
        int bestIndex = 1;
        int bestDiff = 1000000;
        gifClosestColour(&probe, r, g, b, &bestIndex, &bestDiff);
        bool served = bestDiff <= kMarkColourServed;
        for (int k = 0; k < missingCount && !served; ++k)
            served = std::abs(r - missing[3 * k]) + std::abs(g - missing[3 * k + 1])
                         + std::abs(b - missing[3 * k + 2])
                     <= kMarkColourServed;
        if (served)
            continue;
        missing[3 * missingCount] = uint8_t(r);
        missing[3 * missingCount + 1] = uint8_t(g);
        missing[3 * missingCount + 2] = uint8_t(b);
        ++missingCount;
    }
    qCDebug(lcConvert, "GIF frame: %d mark colours, %d of them given entries of their own",
            markCount, missingCount);
    // With every pixel probed and nothing missing, the probe is exactly the palette a full build
    // would give.
    if (missingCount == 0 && stride == 1) {
        *palette = probe;
        return true;
    }
    // After sampling, the full build runs even when missingCount is 0.
    return gifBuildPalette(previous, pixels, width, height, bitDepth, forDither, palette, missing,
                           missingCount);
}

} // namespace

// Quantises one frame of 4-byte pixels, whose first three bytes are read as red, green and blue,
// to 2^bitDepth entries and writes it. The frame must match the opened size. Without dither, the
// palette comes from the changed pixels and each pixel maps to its nearest entry. With dither, the
// palette is built from the whole frame.
bool gifAddFrame(GifEncoderState *state, const uint8_t *pixels, int width, int height, int delay,
                 int bitDepth, bool dither, const uint8_t *markColours, int markCount)
{
    if (!state || !state->file || !pixels || width != state->width || height != state->height
        || bitDepth < 1 || bitDepth > 8)
        return false;

    // The first frame has no previous, so every pixel is coded.
    const uint8_t *previous = state->firstFrame ? nullptr : state->previousFrame.data();
    state->firstFrame = false;
    // The result overwrites the previous-frame buffer, which becomes the shown image that the next
    // frame is compared against.
    uint8_t *out = state->previousFrame.data();

    GifPaletteTree palette;
    bool built;
    if (!dither) {
        built = buildFramePalette(previous, pixels, width, height, bitDepth, false, markColours,
                                  markCount, &palette);
        if (built)
            gifMapImage(previous, pixels, out, width, height, &palette);
    } else {
        built = buildFramePalette(nullptr, pixels, width, height, bitDepth, true, markColours,
                                  markCount, &palette)
                && gifDiffuseImage(previous, pixels, out, width, height, &palette);
    }
    if (!built) {
        // The previous-frame buffer may be half updated; the file cannot be continued.
        state->failed = true;
        return false;
    }

    // Each frame covers the whole screen at position 0, 0.
    if (!gifEncodeFrame(state, out, 0, 0, width, height, delay, &palette))
        return false;
    if (std::ferror(state->file))
        state->failed = true;
    return !state->failed;
}

// Ends the file and makes it permanent. Any earlier or final write failure discards the temporary
// and returns false.
bool gifCloseStream(GifEncoderState *state)
{
    if (!state || !state->file)
        return false;

    // Trailer byte ending the GIF.
    putByte(state, 0x3B);
    if (std::ferror(state->file))
        state->failed = true;
    // Buffered bytes reach the disk only here; a full disk shows up in this result.
    if (std::fclose(state->file) != 0)
        state->failed = true;
    state->file = nullptr;
    // Swapping with an empty vector releases the buffer's memory.
    std::vector<uint8_t>().swap(state->previousFrame);

    if (state->failed) {
        removeFailedFile(state);
        return false;
    }
    // The data reaches the disk before the temporary gets its name, and a failure here discards it
    // too.
    if (::fdatasync(state->output.descriptor()) != 0 || !state->output.closeNamed()) {
        removeFailedFile(state);
        return false;
    }
    // A temporary stream ends named but unpublished.
    if (state->path.empty())
        return true;
    // The temporary is handed over to take the target's name.
    return OutputFile::publishNative(std::move(state->output), QByteArray::fromStdString(state->path),
                                     true);
}
