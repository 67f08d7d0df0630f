#pragma once

#include "imageio/qmovieproxy.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

class QMovie;

// Plays what QMovie plays itself (GIF, APNG, animated WebP). The QMovie is never started:
// the owner steps through the frames. The file is opened once: playback goes on reading it
// whatever becomes of the path.
class QStdMovie : public QMovieProxy
{
public:
    QStdMovie() = default;
    // A copy makes its own QMovie on the same file and format at the same frame; it never
    // shares the QMovie of the original. It is invalid when the path no longer leads to a
    // regular file.
    QStdMovie(const QStdMovie &other);
    QStdMovie &operator=(const QStdMovie &other);
    QStdMovie(QStdMovie &&other) noexcept;
    QStdMovie &operator=(QStdMovie &&other) noexcept;
    ~QStdMovie() override;

    bool open(const QString &path, const QByteArray &format);

    QRect frameRect() const override;
    QImage currentImage() const override;
    QPixmap currentPixmap() const override;
    bool jumpToFrame(int frame) override;
    int currentFrameNumber() const override;
    int nextFrameDelay() const override;
    int loopCount() const override;
    int frameCount() const override;
    bool isValid() const override;
    bool jumpToNextFrame() override;
    QString lastErrorString() const override;

    void swap(QStdMovie &other) noexcept;

private:
    // Owns the file it reads.
    QMovie *movie = nullptr;
    // As given to open(); a copy opens it again.
    QString path;
};

Q_DECLARE_METATYPE(QStdMovie)
