// Times the edit chain on a 12-megapixel photo against a bare smooth scale to the same size, and
// counts the full-size pixel buffers that the all-defaults chain allocates.
//
//   bench_engine [file.heic] [repetitions]
//
// The default file is the 12-megapixel photo in ../shared/fixtures/real/ beside the project;
// when it cannot be decoded a synthetic 4032 x 3024 image stands in.
#include "convert/batchoptions.h"
#include "convert/iqconvertengine.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QtPlugin>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

Q_IMPORT_PLUGIN(QHeifPlugin)

// Counting allocations needs our own malloc in front of glibc's; a sanitizer build has its own.
#if defined(__SANITIZE_ADDRESS__)
#define LUMORA_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMORA_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef LUMORA_COUNT_ALLOCATIONS
#define LUMORA_COUNT_ALLOCATIONS 1
#endif

#if LUMORA_COUNT_ALLOCATIONS
static std::atomic<size_t> countAbove{0};
static std::atomic<int> largeAllocations{0};

extern "C" void *__libc_malloc(size_t size);
extern "C" void *malloc(size_t size)
{
    const size_t threshold = countAbove.load(std::memory_order_relaxed);
    if (threshold && size >= threshold)
        largeAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
#endif

namespace {

double medianMs(int repetitions, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QImage syntheticPhoto()
{
    QImage image(4032, 3024, QImage::Format_RGBA8888);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 4032, 3024);
    gradient.setColorAt(0, QColor(20, 80, 160));
    gradient.setColorAt(0.5, QColor(230, 200, 40));
    gradient.setColorAt(1, QColor(120, 20, 60));
    painter.fillRect(image.rect(), gradient);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QString defaultPhoto = QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                                 + QStringLiteral("/../../shared/fixtures/real/pug.heic");
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : defaultPhoto;
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;

    QImage source = QImageReader(path).read();
    const bool real = !source.isNull();
    if (!real)
        source = syntheticPhoto();
    std::printf("image: %s, %d x %d, format %d\n",
                real ? qPrintable(QFileInfo(path).fileName()) : "synthetic", source.width(),
                source.height(), int(source.format()));

    BatchOptions options;
    options.rotateMode = RotateRight;
    options.resizeMode = ResizeByWidth;
    options.width = 2000;
    options.text = QStringLiteral("Orvalen Lumora");
    options.textSize = 64;
    options.textColor = QColor(255, 255, 255, 200);

    const QSize chainSize = outputSize(source.width(), source.height(), &options);
    // The bare scale does the same resampling work: the unturned image to the same pixel count.
    const QSize bareSize = chainSize.transposed();

    // The two roads alternate, so that a busy machine slows both alike; each pair gives a ratio.
    QImage result;
    QSize produced;
    std::vector<double> chainTimes, bareTimes, ratios;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        result = source.scaled(bareSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double bare = timer.nsecsElapsed() / 1e6;
        result = QImage();
        timer.restart();
        {
            IQConvertEngine engine(&options);
            result = engine.process(source);
        }
        const double chain = timer.nsecsElapsed() / 1e6;
        produced = result.size();
        result = QImage();
        chainTimes.push_back(chain);
        bareTimes.push_back(bare);
        ratios.push_back(chain / bare);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double ratio = median(ratios);

    std::printf("edit chain (rotate right, by width 2000, text): %d x %d, median %.1f ms\n",
                produced.width(), produced.height(), median(chainTimes));
    std::printf("bare QImage::scaled smooth to %d x %d:          median %.1f ms\n",
                bareSize.width(), bareSize.height(), median(bareTimes));
    std::printf("ratio chain / bare (median of %d pairs): %.2f (budget 1.50)\n", repetitions, ratio);

    // For reference: a source that Qt scales without converting it first (RGB32), where the
    // quarter turn is an extra pass of its own.
    {
        const QImage rgb32 = source.convertToFormat(QImage::Format_RGB32);
        std::vector<double> rgbRatios;
        for (int i = 0; i < repetitions; ++i) {
            QElapsedTimer timer;
            timer.start();
            result = rgb32.scaled(bareSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const double bare = timer.nsecsElapsed() / 1e6;
            result = QImage();
            timer.restart();
            {
                IQConvertEngine engine(&options);
                result = engine.process(rgb32);
            }
            rgbRatios.push_back(timer.nsecsElapsed() / 1e6 / bare);
            result = QImage();
        }
        std::printf("same chain on an RGB32 copy, ratio chain / bare: %.2f (not judged)\n",
                    median(rgbRatios));
    }

    // All edits at their defaults: the resolution is set, nothing else changes.
    BatchOptions defaults;
    const double copyMs = medianMs(repetitions, [&] { result = source.copy(); });
    const double defaultsMs = medianMs(repetitions, [&] {
        IQConvertEngine engine(&defaults);
        result = engine.process(source);
    });
    std::printf("all-defaults chain: median %.1f ms (one QImage::copy: %.1f ms)\n", defaultsMs,
                copyMs);
    int copies = -1;
#if LUMORA_COUNT_ALLOCATIONS
    result = QImage();
    largeAllocations = 0;
    countAbove = size_t(source.sizeInBytes());
    {
        IQConvertEngine engine(&defaults);
        result = engine.process(source);
    }
    countAbove = 0;
    copies = largeAllocations.load();
    std::printf("all-defaults chain: %d full-size pixel buffer(s) allocated\n", copies);
#endif

    const bool fastEnough = ratio <= 1.5;
    const bool fewCopies = copies <= 1;
    std::printf("%s\n", fastEnough && fewCopies ? "PASS" : "FAIL");
    return fastEnough && fewCopies ? 0 : 1;
}
