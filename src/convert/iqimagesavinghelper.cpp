#include "convert/iqimagesavinghelper.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

IQImageSavingHelper::IQImageSavingHelper() = default;

IQImageSavingHelper::~IQImageSavingHelper() = default;

bool IQImageSavingHelper::save(const QImage &image, const QString &path)
{
    if (image.isNull())
        return false;

    // The image is encoded in memory first and then written with checked writes: a full disk
    // is noticed whatever the format's writer does with a failed write, and nothing is
    // created or truncated when encoding fails. The format follows the suffix.
    const QString suffix = QFileInfo(path).suffix().toLower();
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, suffix.toLatin1());

    // PNG reads Quality as the inverse of its compression level, so it keeps its default.
    const bool qualityMeansQuality =
        suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")
        || suffix == QLatin1String("webp");
    if (qualityMeansQuality && writer.supportsOption(QImageIOHandler::Quality))
        writer.setQuality(quality);
    if (writer.supportsOption(QImageIOHandler::Description))
        writer.setText(QStringLiteral("Author"), author);
    if (!writer.write(image))
        return false;
    encoded.close();

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray &bytes = encoded.data();
    bool ok = file.write(bytes) == bytes.size();
    ok = file.flush() && ok;
    file.close();
    ok = ok && file.error() == QFileDevice::NoError;
    // Never remove a device or other special file the path pointed at.
    if (!ok && QFileInfo(path).isFile())
        QFile::remove(path);
    return ok;
}
