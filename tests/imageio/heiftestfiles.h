#pragma once

#include <libheif/heif.h>

#include <QByteArray>
#include <QStringList>

// A HEVC-coded file of random YCbCr samples with the given matrix, range and chroma layout
// (4:2:0 or 4:4:4). Random samples reach far outside the RGB cube, so every clamp of a
// conversion gets its turn. Empty when the encoder failed.
QByteArray encodeNoise(int width, int height, heif_chroma chroma, int matrix, bool fullRange);

// Every committed HEIF fixture, then every real photo of ../shared/fixtures/real/ when it is there.
QStringList heifFixturePaths();
