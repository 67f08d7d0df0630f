#pragma once

#include <QSize>
#include <QtGlobal>

// The largest image the program decodes or produces: 2^28 pixels (268 megapixels, 1 GiB as
// 32-bit pixels). It leaves room for 200-megapixel phone photos and stays well below the 2 GiB a
// QImage can hold, so no decode, scale or canvas beyond it is ever attempted: the file fails
// cleanly instead.
constexpr qint64 MaxImagePixels = qint64(1) << 28;

// The largest HEIF file the program reads: 1 GiB. Its bytes are copied into memory for the decoder
// helper, so a file's size must not decide alone how much that is (a sparse file of 30 GB takes a
// few kilobytes of disk). Phone photos take a few megabytes, a 200-megapixel one about twenty.
constexpr qint64 MaxHeifFileBytes = qint64(1) << 30;

constexpr bool withinPixelLimit(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= MaxImagePixels && height <= MaxImagePixels
           && width * height <= MaxImagePixels;
}

inline bool withinPixelLimit(const QSize &size)
{
    return withinPixelLimit(size.width(), size.height());
}

class QImageReader;

// The image the reader would decode next lies within the limit, as far as its header tells. A
// reader that cannot tell the size is let through: its decoder's own checks hold then.
bool withinPixelLimit(const QImageReader &reader);
