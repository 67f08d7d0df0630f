#pragma once

#include <QImage>
#include <QThread>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

// Whole-image pixel passes over large photos are bound by memory latency, so they are shared
// out in horizontal bands of rows, one thread per core up to eight: a 12-megapixel pass still
// gains from the fifth to the eighth thread.
constexpr int MaxImageBands = 8;

// Runs work(firstRow, endRow, band) over the rows 0..height-1: one band for an image under a
// megapixel, otherwise up to MaxImageBands bands, each but the first on a thread of its own.
// Returns once every band is done. Row pointers inside work should come from bits taken before
// the call: scanLine() runs detach checks on the shared image data.
template <typename Work>
void forEachImageBand(int width, int height, Work work)
{
    const int bands = qint64(width) * height >= 1024 * 1024
                          ? std::clamp(QThread::idealThreadCount(), 1, MaxImageBands)
                          : 1;
    std::vector<std::thread> helpers;
    int band = 1;
    try {
        for (; band < bands; ++band)
            helpers.emplace_back(work, height * band / bands, height * (band + 1) / bands, band);
    } catch (const std::system_error &) {
        // No thread to be had: the calling thread does the remaining bands itself.
    }
    for (int rest = band; rest < bands; ++rest)
        work(height * rest / bands, height * (rest + 1) / bands, rest);
    work(0, height / bands, 0);
    for (std::thread &helper : helpers)
        helper.join();
}

// Carries resolution, offset, device pixel ratio, colour space and text over from one image to
// another; swapAxes exchanges the horizontal and vertical resolution (a quarter turn).
void copyImageMetadata(QImage &to, const QImage &from, bool swapAxes = false);
