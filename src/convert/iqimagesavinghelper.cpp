#include "convert/iqimagesavinghelper.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

IQImageSavingHelper::IQImageSavingHelper() = default;

IQImageSavingHelper::~IQImageSavingHelper() = default;

bool IQImageSavingHelper::save(const QImage &image, const QString &path)
{
    if (image.isNull())
        return false;

    // The writer works on our own file so that a failed write (a full disk) is noticed even
    // when the format's handler does not report it.
    QFile file(path);
    const bool existed = file.exists();
    QImageWriter writer(&file, QByteArray());

    // PNG reads Quality as the inverse of its compression level, so it keeps its default.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool qualityMeansQuality =
        suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")
        || suffix == QLatin1String("webp");
    if (qualityMeansQuality && writer.supportsOption(QImageIOHandler::Quality))
        writer.setQuality(quality);
    if (writer.supportsOption(QImageIOHandler::Description))
        writer.setText(QStringLiteral("Author"), author);

    bool ok = writer.write(image);
    if (file.isOpen()) {
        ok = file.flush() && ok;
        file.close();
    }
    ok = ok && file.error() == QFileDevice::NoError;
    if (!ok && (existed || file.exists()) && QFileInfo(path).isFile())
        QFile::remove(path);
    return ok;
}
