#pragma once

#include <QImage>
#include <QVector>
#include <QtGlobal>

// Fixed-point arithmetic of the cover flow: lengths with 10 fractional bits (1024 is 1.0),
// angles in 1024ths of a full turn. Products and quotients are taken in 64 bits.
namespace PictureFlowFixed {

inline qint64 fmul(qint64 a, qint64 b)
{
    return (a * b) >> 10;
}

// The caller makes sure b is not 0.
inline qint64 fdiv(qint64 a, qint64 b)
{
    return (a * (qint64(1) << 20) / b) >> 10;
}

// Sine of a (1024ths of a turn) times 1024, from a 65-entry table with linear interpolation.
int fixedSin(int a);

inline int fixedCos(int a)
{
    return fixedSin(a + 256);
}

} // namespace PictureFlowFixed

// Where one slide is drawn.
struct SlidePlacement
{
    int slideIndex = 0;
    int angle = 0; // about the vertical axis, 1024ths of a turn
    int cx = 0;    // horizontal position of the centre, fixed point
    int cy = 0;    // depth of the centre, fixed point; larger is farther
    int blend = 0; // 0..256 against the background; 0 is not drawn
};

// The slides of a cover flow and where they stand.
class QPictureFlowModel
{
public:
    // The largest slide side; larger sizes are brought down to it.
    static constexpr int MaxSlideSide = 4096;

    QPictureFlowModel();
    ~QPictureFlowModel();

    QPictureFlowModel(const QPictureFlowModel &) = delete;
    QPictureFlowModel &operator=(const QPictureFlowModel &) = delete;

    void resetSlidePositions();
    // Tilt, spacing and the offsets of the side slides for the current slide size.
    void updateOffsets();
    void renumberSlides();
    int slideCount() const { return slideImages.size(); }

    QRgb backgroundColor = 0;
    int slideWidth = 150;
    int slideHeight = 200;
    int reflectionMode = 0; // 0 none, 1 reflection, 2 blurred reflection
    QVector<QImage *> slideImages; // owned; an entry may be null
    int angle = 199;
    int spacing = 40;
    int offsetX = 0;
    int offsetY = 0;
    SlidePlacement centerSlide;
    QVector<SlidePlacement> leftSlides;
    QVector<SlidePlacement> rightSlides;
    int centerIndex = 0;
};
