#include "imageio/documentinfo.h"

#include "common/fileutils.h"
#include "imageio/imageiologging.h"
#include "imageio/imagesequencetrack.h"
#include "imageio/qheifplugin.h"

#include <QDebug>
#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>

namespace {

quint32 readBigEndian32(const char *bytes)
{
    const auto *u = reinterpret_cast<const uchar *>(bytes);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

} // namespace

DocumentInfo::DocumentInfo(const QString &path)
    : m_fileInfo(path)
    , m_path(m_fileInfo.absoluteFilePath())
{
}

QString DocumentInfo::absolutePath() const
{
    return m_fileInfo.absolutePath();
}

QString DocumentInfo::absoluteFilePath() const
{
    return m_fileInfo.absoluteFilePath();
}

QString DocumentInfo::fileName() const
{
    return m_fileInfo.fileName();
}

QString DocumentInfo::baseName() const
{
    return m_fileInfo.baseName();
}

qint64 DocumentInfo::size() const
{
    return m_fileInfo.size();
}

int DocumentInfo::kind() const
{
    detect();
    return m_kind;
}

void DocumentInfo::setKind(int kind)
{
    detect();
    m_kind = kind;
}

QMimeType DocumentInfo::mimeType() const
{
    detect();
    return m_mimeType;
}

QString DocumentInfo::format() const
{
    detect();
    return m_format;
}

QDateTime DocumentInfo::lastModified() const
{
    return m_fileInfo.lastModified();
}

void DocumentInfo::refresh()
{
    m_fileInfo.refresh();
}

int DocumentInfo::transformation() const
{
    detect();
    return m_transformation;
}

bool DocumentInfo::hasSequenceTrack() const
{
    detect();
    return m_sequenceTrack;
}

void DocumentInfo::detect() const
{
    std::call_once(m_sniffed, [this] { sniff(); });
}

void DocumentInfo::sniff() const
{
    // A record of its own: the one kept is not touched from the thread that asks first.
    const QFileInfo info(m_path);
    if (!info.isFile()) {
        qCDebug(lcImageIo).nospace() << "FileInfo: cannot open: " << m_fileInfo.filePath();
        return;
    }
    // The file is opened once, only when it is a regular file, and everything below reads
    // through that opening: the name may stand for a pipe by the time something opens it again.
    // A file that cannot be opened is judged by its name (its content type is unknown).
    QFile file;
    const bool opened = openRegularFile(m_path, &file);
    m_sequenceTrack = opened && ImageSequenceTrack::isIn(&file);
    const QMimeDatabase types;
    m_mimeType = opened
                     ? types.mimeTypeForData(&file)
                     : types.mimeTypeForName(QStringLiteral("application/octet-stream"));
    const QString name = m_mimeType.name();
    QString suffix = info.suffix().toLower();
    if (suffix.isNull())
        suffix = QStringLiteral("");

    if (name == QLatin1String("image/jpeg")) {
        m_format = QStringLiteral("jpg");
        m_kind = 1;
    } else if (name == QLatin1String("image/png")) {
        const bool animated = QImageReader::supportedImageFormats().contains("apng")
                && hasAnimationControl(&file);
        m_format = animated ? QStringLiteral("apng") : QStringLiteral("png");
        m_kind = animated ? 2 : 1;
    } else if (name == QLatin1String("image/gif")) {
        m_format = QStringLiteral("gif");
        m_kind = 2;
    } else if (name == QLatin1String("image/webp")
               || (name == QLatin1String("audio/x-riff") && suffix == QLatin1String("webp"))) {
        m_format = QStringLiteral("webp");
        m_kind = isAnimatedWebp(&file) ? 2 : 1;
    } else if (name == QLatin1String("image/bmp")) {
        m_format = QStringLiteral("bmp");
        m_kind = 1;
    } else {
        m_format = suffix == QLatin1String("jfif") ? QStringLiteral("jpg") : suffix;
        m_kind = 1;
    }

    readTransformation(&file);
}

void DocumentInfo::readTransformation()
{
    detect();
    QFile file;
    if (openRegularFile(m_path, &file))
        readTransformation(&file);
}

void DocumentInfo::readTransformation(QFile *file) const
{
    if (m_kind == 0 || !file->isOpen() || !file->seek(0))
        return;
    QImageReader reader(file, m_format.isEmpty() ? QByteArray() : m_format.toUtf8());
    QHeifPlugin::claim(&reader);
    if (reader.canRead())
        m_transformation = int(reader.transformation());
}

bool DocumentInfo::isAnimatedWebp() const
{
    QFile file;
    return openRegularFile(m_path, &file) && isAnimatedWebp(&file);
}

bool DocumentInfo::isAnimatedWebp(QFile *file)
{
    if (!file->isOpen() || !file->seek(0))
        return false;
    // RIFF header (12 bytes), then the first chunk; an extended file starts with "VP8X",
    // whose flags byte (offset 20) holds the animation bit 0x02.
    const QByteArray head = file->read(21);
    if (head.size() < 21)
        return false;
    if (!head.startsWith("RIFF") || head.mid(8, 4) != "WEBP" || head.mid(12, 4) != "VP8X")
        return false;
    return (uchar(head.at(20)) & 0x02) != 0;
}

bool DocumentInfo::hasAnimationControl(const QString &path)
{
    QFile file;
    return openRegularFile(path, &file) && hasAnimationControl(&file);
}

bool DocumentInfo::hasAnimationControl(QFile *file)
{
    if (!file->isOpen() || !file->seek(0))
        return false;
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (file->read(8) != QByteArray::fromRawData(signature, 8))
        return false;

    // The animation control chunk must come before the first image data chunk; walk the
    // chunk headers up to there without reading the chunk bodies.
    for (int chunks = 0; chunks < 4096; ++chunks) {
        const QByteArray header = file->read(8);
        if (header.size() < 8)
            return false;
        const quint32 length = readBigEndian32(header.constData());
        const QByteArray type = header.mid(4, 4);
        if (type == "acTL")
            return true;
        if (type == "IDAT" || type == "IEND" || length > 0x7fffffffu)
            return false;
        if (!file->seek(file->pos() + qint64(length) + 4))
            return false;
    }
    return false;
}
