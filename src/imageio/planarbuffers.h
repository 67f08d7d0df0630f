#pragma once

#include <cstdint>

class QImage;
class IQBGRData;
struct YuvBuffer;

// Conversions between 32-bit pixels (B, G, R, A in memory, as QImage::Format_ARGB32 on
// little-endian machines), 24-bit B, G, R rows and the YuvBuffer layouts, all done by libyuv.
// A buffer wider than INT_MAX / 4 pixels is refused: its 32-bit rows do not fit libyuv's int
// strides.

// Writes image into buffer as YUY2 or I420 at the buffer's width and height. The image must
// cover that size; other 32-bit layouts than ARGB32/RGB32 are converted first. Returns the
// buffer, or null when nothing was written (null buffer or image, image smaller than the
// buffer, NV21 or an unknown format).
YuvBuffer *imageToYuv(const QImage &image, YuvBuffer *buffer);

// Writes the buffer into rows of width * 4 bytes at destination. Returns false when nothing
// was written.
bool yuvToArgb(uint8_t *destination, const YuvBuffer *source);

// Writes 24-bit pixels into the destination buffer (YUY2 or I420); the sizes must agree.
bool bgrToYuv(const IQBGRData *source, YuvBuffer *destination);

// Writes the buffer into the destination's 24-bit rows; the sizes must agree.
bool yuvToBgr(const YuvBuffer *source, IQBGRData *destination);
