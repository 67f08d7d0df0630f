#pragma once

#include <QColorSpace>
#include <QImage>

#include <mutex>

// An image watermark ready to draw (scaled and faded), in the colour space of the picture it
// was made from (none: sRGB), and the same watermark brought into the colour space of the
// photos it is drawn on. The engines of a batch share one; its members may be called from
// several threads at once.
class PreparedStamp
{
public:
    explicit PreparedStamp(QImage picture);

    // The watermark as prepared; null when there is none to draw.
    const QImage &picture() const { return prepared; }

    // The watermark in the given colour space, an invalid one taken as sRGB. The prepared
    // picture itself when it is already in that space; otherwise a copy converted once and
    // kept for the next photos of that space (one space at a time: a batch's photos are nearly
    // always of one space, or of one beside sRGB). The prepared picture unconverted when the
    // copy cannot be made.
    QImage in(const QColorSpace &space) const;

    // The memory the watermark may take: the prepared picture and one converted copy.
    qint64 reservedBytes() const;

private:
    QImage prepared;
    QColorSpace preparedSpace;
    mutable std::mutex mutex;
    mutable QColorSpace copySpace;
    mutable QImage copy;
};
