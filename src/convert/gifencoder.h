#pragma once

#include "convert/outputfile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// GIF89a writer: every frame gets its own 256-entry colour table built by median cut over the
// pixels that changed since the previous frame, with a few entries kept for colours the caller
// names (marks drawn on the picture) when median cut would not give them; index 0 is
// transparent and marks pixels that still show what the previous frame left there.

struct GifEncoderState
{
    GifEncoderState() = default;
    ~GifEncoderState();
    GifEncoderState(const GifEncoderState &) = delete;
    GifEncoderState &operator=(const GifEncoderState &) = delete;

    FILE *file = nullptr;
    // Per pixel: red, green, blue as shown after the last frame and the index written for it.
    std::vector<uint8_t> previousFrame;
    bool firstFrame = true;
    int width = 0;
    int height = 0;
    // Set when any write to the file failed; the stream then closes with failure.
    bool failed = false;
    // The target's file name (empty for a stream opened with gifOpenTemporary), and the
    // temporary file beside it that the frames are written to until the stream closes complete.
    std::string path;
    OutputFile::Temporary output;
};

// Palette and implicit k-d tree of one frame: node 1 is the root, node n has the children 2n
// and 2n + 1, nodes below 2^bitDepth are inner nodes and node 2^bitDepth + i is the leaf of
// palette index i.
struct GifPaletteTree
{
    int bitDepth = 8;
    uint8_t r[256] = {};
    uint8_t g[256] = {};
    uint8_t b[256] = {};
    uint8_t splitChannel[256] = {};
    uint8_t splitValue[256] = {};
    // The last reserved entries, from 2^bitDepth - reserved on, hold given colours: the tree
    // leads to none of them (an inner node of channel gifLeftOnly sends every search to its
    // left child), and a search looks them over one by one.
    int reserved = 0;
};

// splitChannel of an inner node whose right child holds reserved entries only.
constexpr uint8_t gifLeftOnly = 3;
// Entries a palette of bitDepth may reserve for given colours.
inline int gifMaxReservedColours(int bitDepth)
{
    const int entries = 1 << bitDepth;
    return entries / 8 < 32 ? entries / 8 : 32;
}

// Creates a temporary file beside the target and writes the header; a non-zero delay adds the loop block
// that makes the animation repeat forever. False when the file cannot be created or the
// sizes are outside 1..65535 (or the frame would not fit in memory).
bool gifOpenStream(GifEncoderState *state, const char *path, int width, int height, int delay);
// The same for a GIF that is to stay a temporary file in folder: a complete stream leaves it in
// state->output at close, for the caller to publish.
bool gifOpenTemporary(GifEncoderState *state, const char *folder, int width, int height, int delay);

// pixels: width x height pixels of red, green, blue, alpha bytes (alpha is ignored); width
// and height must be those given at open; delay in hundredths of a second (its low 16 bits
// are written). markColours: markCount colours as red, green, blue bytes that the frame must
// show as they are (marks drawn on it: too few pixels for median cut to give them entries of
// their own); those the frame's palette lacks get entries of their own, at most
// gifMaxReservedColours(bitDepth). False when the stream is not open or the frame could not be
// written.
bool gifAddFrame(GifEncoderState *state, const uint8_t *pixels, int width, int height, int delay,
                 int bitDepth = 8, bool dither = false, const uint8_t *markColours = nullptr,
                 int markCount = 0);

// Writes the trailer, closes the file and gives it the target's name, replacing what was there
// (or, opened by gifOpenTemporary, leaves it in state->output).
// False when the stream was not open or when any write failed; a failed file is removed and the
// target is left as it was.
bool gifCloseStream(GifEncoderState *state);

// Larger, smaller and absolute value of ints.
inline int gifMax(int a, int b) { return a > b ? a : b; }
inline int gifMin(int a, int b) { return a < b ? a : b; }
inline int gifAbs(int a) { return a < 0 ? -a : a; }

// Palette building and lookup, exposed for the encoder's own tests. gifBuildPalette is false
// when memory runs out. With reserved colours (red, green, blue bytes, at most
// gifMaxReservedColours) median cut fills the entries before them and they take the last ones.
// gifFindClosestColor searches the tree from node; gifClosestColour the whole palette, reserved
// entries included.
bool gifBuildPalette(const uint8_t *previous, const uint8_t *pixels, int width, int height,
                     int bitDepth, bool forDither, GifPaletteTree *palette,
                     const uint8_t *reservedColours = nullptr, int reservedCount = 0);
void gifFindClosestColor(const GifPaletteTree *palette, int r, int g, int b, int *bestIndex,
                         int *bestDiff, int node);
void gifClosestColour(const GifPaletteTree *palette, int r, int g, int b, int *bestIndex,
                      int *bestDiff);
