/*
 * Checks the size a reader's header states against the pixel limit before any decode.
 */
#include "common/imagelimits.h"

#include <QImageReader>

bool withinPixelLimit(const QImageReader &reader)
{
    const QSize size = reader.size();
    return !size.isValid() || withinPixelLimit(size);
}
