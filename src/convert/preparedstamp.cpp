/*
 * Holds a watermark and returns it in a requested colour space, converting under the mutex and
 * caching one converted copy; an invalid space counts as sRGB.
 */
#include "convert/preparedstamp.h"

#include <utility>

namespace {

QColorSpace orSrgb(const QColorSpace &space)
{
    return space.isValid() ? space : QColorSpace(QColorSpace::SRgb);
}

} // namespace

PreparedStamp::PreparedStamp(QImage picture)
    : prepared(std::move(picture))
    , preparedSpace(orSrgb(prepared.colorSpace()))
{
}

QImage PreparedStamp::in(const QColorSpace &space) const
{
    const QColorSpace target = orSrgb(space);
    // Returned without locking when it is null or already in the target space.
    if (prepared.isNull() || target == preparedSpace)
        return prepared;
    std::lock_guard<std::mutex> lock(mutex);
    if (copy.isNull() || copySpace != target) {
        // The prepared picture with no colour space is converted as the sRGB it is taken for.
        QImage source = prepared;
        source.setColorSpace(preparedSpace);
        QImage converted = source.convertedToColorSpace(target);
        // A failed conversion leaves the cache as it was and gives back the unconverted picture.
        if (converted.isNull())
            return prepared;
        // Conversion can change the pixel format; the copy keeps the prepared one.
        if (converted.format() != prepared.format())
            converted = std::move(converted).convertToFormat(prepared.format());
        if (converted.isNull())
            return prepared;
        copy = std::move(converted);
        copySpace = target;
    }
    return copy;
}

qint64 PreparedStamp::reservedBytes() const
{
    return 2 * qint64(prepared.sizeInBytes());
}
