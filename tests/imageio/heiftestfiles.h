#pragma once

#include <libheif/heif.h>

#include "imageio/heifpointers.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

// A HEVC-coded file of random YCbCr samples with the given matrix, range and chroma layout
// (4:2:0 or 4:4:4). Random samples reach far outside the RGB cube, so every clamp of a
// conversion gets its turn. Empty when the encoder failed.
QByteArray encodeNoise(int width, int height, heif_chroma chroma, int matrix, bool fullRange);

// A grid of columns x rows HEVC-coded tiles of random 8-bit 4:2:0 samples, showing width x
// height of them. Empty when the encoder failed.
QByteArray encodeNoiseGrid(int columns, int rows, int tileWidth, int tileHeight, int width, int height);

struct TopLevelImage
{
    heif_item_id id = 0;
    HeifHandlePtr handle;
};

// The top-level images of a file in bytes (which must outlive ctx), leaving out those too large
// to decode in a test: the handler refuses them before decoding. Empty, with ctx empty too,
// when libheif cannot read the file.
std::vector<TopLevelImage> topLevelImages(const QByteArray &bytes, HeifContextPtr *ctx);

// Every committed HEIF fixture, then every real photo of ../shared/fixtures/real/ when it is there.
QStringList heifFixturePaths();

// An HEVC sequence parameter set NAL unit (header included) declaring width x height, with
// subLayers sub-layers (1 to 8) whose profile and level flags are all set, and chroma format
// chromaFormat (3 adds its colour plane flag). Only what comes before the picture size is
// real; the rest is a few filler bits.
QByteArray sequenceParameterSet(quint32 width, quint32 height, int subLayers = 1, int chromaFormat = 1);

// The first NAL unit of the given type in the file's first 'hvcC' box, or empty.
QByteArray hvcCParameterSet(const QByteArray &file, int nalType);

// The file with that NAL unit replaced by nal, the sizes of the boxes around it and the item
// locations behind it moved to match. Empty when the file is not laid out as libheif writes it.
QByteArray withHvcCParameterSet(const QByteArray &file, int nalType, const QByteArray &nal);
