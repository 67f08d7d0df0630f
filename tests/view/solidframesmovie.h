#pragma once

#include "imageio/qmovieproxy.h"

#include <QColor>
#include <QVector>

// A sequence of solid-coloured frames for driving the view's playback in tests. It counts its
// own destruction so that tests can check who deletes it, and how often.
class SolidFramesMovie : public QMovieProxy
{
public:
    SolidFramesMovie(const QVector<QColor> &colors, QSize size, int delay, int *deletions = nullptr)
        : colors(colors), sizes(colors.size(), size), delay(delay), deletions(deletions)
    {
    }
    ~SolidFramesMovie() override
    {
        if (deletions)
            ++*deletions;
    }

    static QVector<QColor> palette(int frames)
    {
        static const QColor base[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
        QVector<QColor> result;
        for (int i = 0; i < frames; ++i)
            result << base[i % 6];
        return result;
    }

    QRect frameRect() const override { return QRect(QPoint(0, 0), sizes.value(current)); }
    QImage currentImage() const override
    {
        if (!valid || current >= undecodableFrom)
            return QImage();
        QImage image(sizes.at(current), QImage::Format_ARGB32);
        image.fill(colors.at(current));
        return image;
    }
    QPixmap currentPixmap() const override { return QPixmap::fromImage(currentImage()); }
    bool jumpToFrame(int frame) override
    {
        if (!valid || frame < 0 || frame >= colors.size())
            return false;
        current = frame;
        return true;
    }
    int currentFrameNumber() const override { return current; }
    int nextFrameDelay() const override { return delay; }
    int loopCount() const override { return -1; }
    int frameCount() const override { return valid ? colors.size() : 0; }
    bool isValid() const override { return valid; }
    bool jumpToNextFrame() override
    {
        if (!valid)
            return false;
        if (stuck)
            return true; // claims success without moving on
        if (current + 1 >= failFrom)
            return false;
        return jumpToFrame(current + 1 == colors.size() ? 0 : current + 1);
    }
    QString lastErrorString() const override { return QStringLiteral("frame could not be read"); }

    QVector<QColor> colors;
    QVector<QSize> sizes;
    int delay;
    int *deletions;
    int current = 0;
    bool valid = true;
    bool stuck = false;
    int failFrom = 1 << 30;        // stepping onto this frame fails
    int undecodableFrom = 1 << 30; // frames from here on decode to nothing
};
