#pragma once

#include "convert/iqsavingheler.h"

#include <QByteArray>
#include <QString>

// Writes one still through Qt's image writer; the format follows the path's suffix.
class IQImageSavingHelper : public IQSavingHeler
{
public:
    IQImageSavingHelper();
    virtual ~IQImageSavingHelper();

    // Replaces what is at path only with a complete file.
    bool save(const QImage &image, const QString &path);

    // The file save() would write for a path with this suffix, in memory; empty when the image
    // cannot be encoded. JPEG and PNG carry the image's colour profile and its EXIF block, with
    // the orientation reset because the pixels are already turned upright.
    QByteArray encode(const QImage &image, const QString &suffix) const;

    // Stored under "Author" where the writer takes a description.
    QString author;
    // Handed to writers where it means image quality (JPEG, WebP).
    int quality = 90;
    // Threads a JPEG may be encoded on; the bytes are the same on any number.
    int encodingThreads = 1;
};
