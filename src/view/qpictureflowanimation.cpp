/*
 * Moves the model's slide placements in 16.16 fixed point. frame is the row position, with whole
 * slides in its upper bits and the progress to the next slide in its low 16 bits. While running,
 * the timer fires every 30 ms. Each advanceAnimation call adds step times a speed to frame and
 * renumbers the model's slides when the whole part reaches another index. It then places the
 * centre, side and incoming slides and fades the outer ones, stopping once the centre reaches
 * target.
 */
#include "view/qpictureflowanimation.h"

#include "view/qpictureflowmodel.h"

#include <cstdlib>

using namespace PictureFlowFixed;

QPictureFlowAnimation::QPictureFlowAnimation(QPictureFlowModel *model, QObject *parent)
    : QObject(parent)
    , model(model)
    , target(0)
    , step(0)
    , frame(0)
{
    timer.setInterval(30);
}

void QPictureFlowAnimation::start(int slide)
{
    target = slide;
    if (!timer.isActive() && model) {
        // While the animation runs, a new slide only moves target; advanceAnimation turns the
        // direction round if needed.
        step = slide < model->centerSlide.slideIndex ? -1 : 1;
        timer.start();
    }
}

void QPictureFlowAnimation::stop(int slide)
{
    target = slide;
    step = 0;
    // Example: slide 3 gives frame 196608, exactly on that slide with no fraction.
    frame = qint64(slide) << 16;
    timer.stop();
}

void QPictureFlowAnimation::advanceAnimation()
{
    if (!timer.isActive() || step == 0 || !model)
        return;
    QPictureFlowModel &m = *model;

    // fi is the distance to the target in the same units. Within two slides (131072) the speed
    // comes from fixedSin of a = (fi - 65536) / 256, where a runs from -256 at the target to 255
    // at two slides away. Farther off, the fixed speed applies.
    const qint64 fi = std::llabs(frame - (qint64(target) << 16));
    int speed = 33264;
    if (fi < 131072) {
        const int a = int((fi - 65536) / 256);
        speed = 16 * (1056 + fixedSin(a));
    }

    frame += step * speed;
    int index = int(frame >> 16);
    // Frame is floored, so when going backward the centre stays on the slide being left until the
    // frame drops below the next whole slide. Example: frame 294416 gives 4, raised to 5.
    if (step < 0)
        ++index;
    const int pos = int(frame & 0xffff);
    const int neg = 65536 - pos;
    // tick is the progress within a slide in the direction of travel. Shifted by 6 it runs from 0
    // to 1023, the same scale as the 1024 per slide used in the side placements.
    const int tick = step < 0 ? neg : pos;
    const int ftick = tick >> 6;

    if (index != m.centerIndex) {
        m.centerIndex = index;
        // The frame snaps onto the new slide, dropping any overshoot past it.
        frame = qint64(index) << 16;
        m.renumberSlides();
    }

    m.centerSlide.angle = int((qint64(tick) * step * m.angle) >> 16);
    m.centerSlide.cx = int(-step * fmul(m.offsetX, ftick));
    m.centerSlide.cy = int(fmul(m.offsetY, ftick));

    // On arrival, the model's resetSlidePositions takes over the placements and none are computed
    // in this tick.
    if (m.centerIndex == target) {
        stop(target);
        m.resetSlidePositions();
        return;
    }

    for (int i = 0; i < m.leftSlides.size(); ++i) {
        SlidePlacement &slide = m.leftSlides[i];
        slide.angle = m.angle;
        slide.cx = -(m.offsetX + m.spacing * i * 1024 + step * m.spacing * ftick);
        slide.cy = m.offsetY;
    }
    for (int i = 0; i < m.rightSlides.size(); ++i) {
        SlidePlacement &slide = m.rightSlides[i];
        slide.angle = -m.angle;
        slide.cx = m.offsetX + m.spacing * i * 1024 - step * m.spacing * ftick;
        slide.cy = m.offsetY;
    }

    // The neighbour that moves into the middle turns towards the viewer.
    if (step > 0 && !m.rightSlides.isEmpty()) {
        const int t = neg >> 6;
        SlidePlacement &slide = m.rightSlides[0];
        slide.angle = int((-(qint64(neg) * m.angle)) >> 16);
        slide.cx = int(fmul(m.offsetX, t));
        slide.cy = int(fmul(m.offsetY, t));
    } else if (step < 0 && !m.leftSlides.isEmpty()) {
        const int t = pos >> 6;
        SlidePlacement &slide = m.leftSlides[0];
        slide.angle = int((qint64(pos) * m.angle) >> 16);
        slide.cx = int(-fmul(m.offsetX, t));
        slide.cy = int(fmul(m.offsetY, t));
    }

    // A target now behind the current slide reverses the step from the next tick on.
    if (target < index && step > 0)
        step = -1;
    if (target > index && step < 0)
        step = 1;

    // The outermost slides fade in and out as the row moves.
    const int c = pos >> 9;
    // c runs from 0 to 127 across a slide. Example: going forward at half way (pos 32768, c 64),
    // the outermost left slide gets blend 0, the next 64 and the third 192, while the outermost
    // right gets 64 and the next 192.
    const int n = m.leftSlides.size();
    for (int i = 0; i < n; ++i) {
        int blend = 256;
        if (i == n - 1)
            blend = step > 0 ? 0 : 128 - c;
        else if (i == n - 2)
            blend = step > 0 ? 128 - c : 256 - c;
        else if (i == n - 3)
            blend = step > 0 ? 256 - c : 256;
        m.leftSlides[i].blend = blend;
    }
    const int k = m.rightSlides.size();
    for (int i = 0; i < k; ++i) {
        int blend = 256;
        if (i == k - 1)
            blend = step > 0 ? c : 0;
        else if (i == k - 2)
            blend = step > 0 ? 128 + c : c;
        else if (i == k - 3)
            blend = step > 0 ? 256 : 128 + c;
        m.rightSlides[i].blend = blend;
    }
}
