#pragma once

#include "imageio/qmovieproxy.h"

#include <QMetaType>
#include <QString>

class QFile;
class QImageReader;

// Plays the top-level images of a HEIF file, 100 ms each, looping endlessly. Every frame is
// decoded when asked for. Content that is not HEIF is refused whatever the name; a frame
// beyond the pixel limit has an empty rectangle and no image.
class QHEICMovie : public QMovieProxy
{
public:
    QHEICMovie() = default;
    // A copy opens its own reader on the same file at the same frame; it never shares the
    // reader of the original.
    QHEICMovie(const QHEICMovie &other);
    QHEICMovie &operator=(const QHEICMovie &other);
    QHEICMovie(QHEICMovie &&other) noexcept;
    QHEICMovie &operator=(QHEICMovie &&other) noexcept;
    ~QHEICMovie() override;

    bool open(const QString &path);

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

    void swap(QHEICMovie &other) noexcept;

private:
    QImageReader *reader = nullptr;
    // The opened file the reader reads; its path is kept for copies.
    QFile *file = nullptr;
    QString path;
    int current = 0;
    bool valid = false;
};

Q_DECLARE_METATYPE(QHEICMovie)
