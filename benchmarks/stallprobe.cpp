/*
 * A 1 ms timer on the owning thread records the largest gap between consecutive timeouts;
 * restart() moves the baseline to now.
 */
#include "stallprobe.h"

StallProbe::StallProbe()
{
    tick.start();
    timer.setInterval(1);
    connect(&timer, &QTimer::timeout, this, [this] {
        const qint64 now = tick.elapsed();
        worst = qMax(worst, now - last);
        last = now;
    });
    timer.start();
}

void StallProbe::restart()
{
    last = tick.elapsed();
    worst = 0;
}
