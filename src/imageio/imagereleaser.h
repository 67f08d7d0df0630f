#pragma once

#include <QImage>
#include <QtGlobal>

#include <memory>

class QPixmap;

// Lets go of large pictures on a thread of its own. The last holder of a buffer of a gigabyte
// spends a tenth of a second giving its pages back: a view that replaces the frames of such an
// animation would spend it on the GUI thread between two frames.
class ImageReleaser
{
public:
    // Pictures of more bytes are let go of on the releasing thread; smaller ones where they are.
    static constexpr qint64 LargeBytes = qint64(64) << 20;

    // The image that holds a large pixmap's pixels, sharing them: whoever holds it lets go of
    // the buffer last once the pixmap and its copies are gone. Null for a smaller pixmap, and
    // on a platform whose pixmaps do not keep their pixels in an image they share (taking
    // them would copy them). On the GUI thread, as every use of a pixmap.
    static QImage pixelsOf(const QPixmap &pixmap);
    // Lets go of image on the releasing thread when it is large, at once otherwise.
    static void release(QImage image) noexcept;
    // Lets go of something that holds large pictures (a reader with its frames, the frames a
    // worker decoded) on the releasing thread, whatever its size.
    static void release(std::shared_ptr<void> holder) noexcept;
    // Returns once every image handed over so far has been let go of (tests wait for it).
    static void waitForReleases();
    // Makes what the releasing thread needs now. A static object made after this call is
    // destroyed before it at exit: a thread pool whose tasks hand pictures over calls it first.
    static void prepare();
};
