#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QMimeType>
#include <QString>

class QFile;

// Facts about one file and the type sniffed from its content.
// Kinds: 0 undetected, 1 still image, 2 animated or multi-image.
class DocumentInfo
{
public:
    explicit DocumentInfo(const QString &path);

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

    void detect();
    void readTransformation();
    bool isAnimatedWebp() const;

    // True when the PNG file at path carries an animation control chunk ("acTL") ahead of its
    // image data. Looks at the raw chunk layout only.
    static bool hasAnimationControl(const QString &path);

private:
    // The same, on a file already opened (read from its start).
    void readTransformation(QFile *file);
    static bool isAnimatedWebp(QFile *file);
    static bool hasAnimationControl(QFile *file);

    QFileInfo m_fileInfo;
    int m_kind = 0;
    int m_transformation = 0;
    bool m_sequenceTrack = false;
    QString m_format = QStringLiteral("");
    QMimeType m_mimeType;
};
