#pragma once

#include "convert/iqsavingheler.h"

#include <QString>

// Writes one still through Qt's image writer; the format follows the path's suffix.
class IQImageSavingHelper : public IQSavingHeler
{
public:
    IQImageSavingHelper();
    virtual ~IQImageSavingHelper();

    bool save(const QImage &image, const QString &path);

    // Stored under "Author" where the writer takes a description.
    QString author;
    // Handed to writers where it means image quality (JPEG, WebP).
    int quality = 90;
};
