/*
 * Computes the fixed-point layout of the cover flow: a sine lookup, a tilt and side offsets
 * derived from the slide width, and the placements of the centre slide and six slides on each
 * side. updateOffsets has to run before resetSlidePositions, because that copies angle, spacing,
 * offsetX and offsetY into every side placement. renumberSlides afterwards rewrites only the slide
 * indices and keeps the positions.
 */
#include "view/qpictureflowmodel.h"

namespace PictureFlowFixed {

int fixedSin(int a)
{
    static const int table[65] = {
        3,    103,  202,  300,  394,  485,  571,  652,  726,  793,  853,  904,  947,
        980,  1004, 1019, 1023, 1018, 1003, 978,  944,  901,  849,  789,  721,  647,
        566,  479,  388,  294,  196,  97,   -4,   -104, -203, -301, -395, -486, -572,
        -653, -727, -794, -854, -905, -948, -981, -1005, -1020, -1024, -1019, -1004, -979,
        -945, -902, -850, -790, -722, -648, -567, -480, -389, -295, -197, -98,  3};
    // Any angle into one turn: the low 10 bits of a two's-complement value are its remainder.
    a &= 1023;
    const int i = a >> 4;
    // Linear interpolation between entries i and i + 1, which lie 16 steps apart. For example, a =
    // 100 gives i = 6 and takes 4/16 of the way from entry 6 to entry 7. Entry 64 closes the turn,
    // so i + 1 stays inside the 65 entries.
    return table[i] + (table[i + 1] - table[i]) * (a - 16 * i) / 16;
}

} // namespace PictureFlowFixed

QPictureFlowModel::QPictureFlowModel()
{
    updateOffsets();
}

QPictureFlowModel::~QPictureFlowModel()
{
    qDeleteAll(slideImages);
}

void QPictureFlowModel::updateOffsets()
{
    using namespace PictureFlowFixed;
    // 70 parts of 360, expressed in 1024ths of a turn: 71680 / 360 truncates to 199.
    angle = 70 * 1024 / 360;
    spacing = 40;
    const int half = slideWidth / 2;
    // Both offsets depend on slideWidth, so they have to be recomputed whenever the slide size
    // changes.
    offsetX = slideWidth * 1024 + half * (1024 - fixedCos(angle));
    offsetY = slideWidth * 1024 / 4 + half * fixedSin(angle);
}

void QPictureFlowModel::resetSlidePositions()
{
    const int count = 6;
    centerSlide.slideIndex = centerIndex;
    centerSlide.angle = 0;
    centerSlide.cx = 0;
    centerSlide.cy = 0;
    centerSlide.blend = 256;

    leftSlides.resize(count);
    rightSlides.resize(count);
    for (int i = 0; i < count; ++i) {
        // The two outermost slides on each side fade out: i = 4 is blended half with the
        // background, and i = 5 gets blend 0, which the renderer skips.
        const int blend = i == count - 1 ? 0 : (i == count - 2 ? 128 : 256);
        SlidePlacement &left = leftSlides[i];
        // Indices below 0 or past the last slide are allowed here; the renderer gets no surface
        // for them and draws nothing.
        left.slideIndex = centerIndex - 1 - i;
        left.angle = angle;
        // Each further slide sits spacing * 1024 farther out. The right side mirrors the left in
        // both x and tilt.
        left.cx = -(offsetX + i * spacing * 1024);
        left.cy = offsetY;
        left.blend = blend;
        SlidePlacement &right = rightSlides[i];
        right.slideIndex = centerIndex + 1 + i;
        right.angle = -angle;
        right.cx = offsetX + i * spacing * 1024;
        right.cy = offsetY;
        right.blend = blend;
    }
}

// Every position and blend stays as it is, so the layout does not move while the slides shown in
// it shift to a new centerIndex.
void QPictureFlowModel::renumberSlides()
{
    centerSlide.slideIndex = centerIndex;
    for (int i = 0; i < leftSlides.size(); ++i)
        leftSlides[i].slideIndex = centerIndex - 1 - i;
    for (int i = 0; i < rightSlides.size(); ++i)
        rightSlides[i].slideIndex = centerIndex + 1 + i;
}
