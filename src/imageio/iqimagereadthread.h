#pragma once

#include <QImage>
#include <QRunnable>
#include <QSize>
#include <QThread>

class IQImageFile;
class QFile;
class QHeifHandler;
class QMovieProxy;

// A decoded still at its own size as 32-bit 0xAARRGGBB pixels: Format_ARGB32 when any pixel is
// not fully opaque, else the same pixels flagged Format_RGB32, which the view turns into a
// pixmap without another pass over the image. Null when the source is null or memory runs out.
// A source handed over as the only holder of its pixels may be converted in place.
QImage argb32Still(QImage source);

// Reads the file of one record off the GUI thread. A still comes back through
// readStaticFinished (with an edited copy when applySettings is set, and what the screen shows
// of the still: the edited copy, else the image, in sRGB; it shares the pixels of what it shows
// when those are sRGB already), an animated or multi-image file through readAnimationFinished
// as a movie that the receiver then owns. Exactly one of the two signals is emitted per run.
// With a shown area set, a still of another colour space that is at least twice the area's
// size comes with a reduced stand-in for what the screen shows (ScreenColour::reducedForScreen)
// in place of the whole picture converted, which its receiver then converts.
class IQImageReadThread : public QThread, public QRunnable
{
    Q_OBJECT

public:
    IQImageReadThread(IQImageFile *imageFile, int index, bool applySettings);
    ~IQImageReadThread() override;

    void run() override;

    // The device pixels of the view the still is fitted into; none by default.
    void setShownArea(const QSize &area) { shownArea = area; }

signals:
    void readStaticFinished(IQImageFile *imageFile, QImage image, QImage convertedImage, bool update,
                            QImage shownImage);
    void readAnimationFinished(IQImageFile *imageFile, QMovieProxy *movie);

private:
    // Both read the file that run() opened.
    bool isAnimated(QFile *file, bool isHeif, QHeifHandler *heif);
    void readStill(QFile *file, QHeifHandler *heif);

    IQImageFile *imageFile; // borrowed from the page
    int index;
    bool applySettings;
    bool update = false;
    QSize shownArea;
};
