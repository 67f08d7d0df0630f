#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QMimeType>
#include <QString>

#include <mutex>

class QFile;

// Facts about one file and the type sniffed from its content. The content is read when one of
// its facts (kind, MIME type, format, transformation, sequence track) is first asked for, from
// whichever thread asks, not when the record is made: a page of thousands of files reads only
// those it shows.
// Kinds: 0 undetected (not a regular file), 1 still image, 2 animated or multi-image.
class DocumentInfo
{
public:
    explicit DocumentInfo(const QString &path);
    DocumentInfo(const DocumentInfo &) = delete;
    DocumentInfo &operator=(const DocumentInfo &) = delete;

    QString absolutePath() const;
    QString absoluteFilePath() const;
    QString fileName() const;
    QString baseName() const;
    qint64 size() const;

    int kind() const;
    void setKind(int kind);
    QMimeType mimeType() const;
    // "jpg", "png", "apng", "gif", "webp", "bmp", or the file's suffix in lower case.
    QString format() const;
    QDateTime lastModified() const;
    void refresh();
    // QImageIOHandler::Transformations that Qt's reader reports for the file.
    int transformation() const;
    // A HEIF file whose image sequence is a track: only its cover image can be read.
    bool hasSequenceTrack() const;

    // Reads the facts now, if they have not been read yet.
    void detect() const;
    void readTransformation();
    bool isAnimatedWebp() const;

    // True when the PNG file at path carries an animation control chunk ("acTL") ahead of its
    // image data. Looks at the raw chunk layout only.
    static bool hasAnimationControl(const QString &path);

private:
    // The same, on a file already opened (read from its start).
    void readTransformation(QFile *file) const;
    static bool isAnimatedWebp(QFile *file);
    static bool hasAnimationControl(QFile *file);

    void sniff() const;

    QFileInfo m_fileInfo;
    const QString m_path; // absolute
    // The facts, read once by detect().
    mutable std::once_flag m_sniffed;
    mutable int m_kind = 0;
    mutable int m_transformation = 0;
    mutable bool m_sequenceTrack = false;
    mutable QString m_format = QStringLiteral("");
    mutable QMimeType m_mimeType;
};
