/*
 * Claims any content it has a device for, and decodes none of it.
 */
#include "imageio/qdeclinedformathandler.h"

#include <QIODevice>

bool QDeclinedFormatHandler::canRead() const
{
    return device() != nullptr;
}

bool QDeclinedFormatHandler::read(QImage *)
{
    return false;
}
