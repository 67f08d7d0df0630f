#pragma once

#include "imageio/qmovieproxy.h"

#include <QMetaType>
#include <QString>

class QFile;
class QHeifHandler;

// Plays the top-level images of a HEIF file, 100 ms each, looping endlessly. Every frame is
// decoded when asked for: currentImage() as a reader gives it, currentPixmap() from pixels the
// decoder delivers in the format the pixmap keeps. Content that is not HEIF is refused whatever
// the name; a frame beyond the pixel limit has an empty rectangle and no image.
class QHEICMovie : public QMovieProxy
{
public:
    QHEICMovie() = default;
    // A copy opens its own handler on the same file at the same frame; it never shares the
    // handler of the original.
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
    QImage read(bool forPixmap) const;

    QHeifHandler *handler = nullptr;
    // The opened file the handler reads; its path is kept for copies.
    QFile *file = nullptr;
    QString path;
    int current = 0;
    bool valid = false;
    mutable QString error;
};

Q_DECLARE_METATYPE(QHEICMovie)
