// Decodes one HEIF photo through QImageReader (and so through our plug-in and its decoder
// helper), in this process the way the plug-in did before it had a helper (libheif and our RGBA
// road, the pixels wrapped as a QImage), and through libheif's C interface directly, and
// compares time and peak memory.
//
//   bench_decode [file.heic] [repetitions]
//
// The default file is the 12-megapixel photo in ../shared/fixtures/real/ beside the project.
// Each road runs in a child process of its own, so that the peak resident size of the child is
// the peak of that road alone.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QtPlugin>

#include "imageio/heiflibrary.h"
#include "imageio/heifrgbadecoder.h"
#include "imageio/qheifhandler.h"

#include "childrun.h"

#include <libheif/heif.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

Q_IMPORT_PLUGIN(QHeifPlugin)

namespace {

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One decode through Qt's reader; returns the number of pixel bytes, 0 on failure.
qint64 decodeWithReader(const QString &path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return 0;
    // Touch the pixels as a consumer would.
    volatile uchar sink = image.constBits()[image.sizeInBytes() - 1];
    (void)sink;
    return image.sizeInBytes();
}

// The same work on libheif alone: the file into memory, parse in place, decode the primary
// image to interleaved RGBA.
qint64 decodeWithLibheif(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray data = file.readAll();
    heif_context *ctx = heif_context_alloc();
    qint64 bytes = 0;
    heif_image_handle *handle = nullptr;
    heif_image *image = nullptr;
    if (heif_context_read_from_memory_without_copy(ctx, data.constData(), static_cast<size_t>(data.size()), nullptr).code
            == heif_error_Ok
        && heif_context_get_primary_image_handle(ctx, &handle).code == heif_error_Ok
        && heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
               == heif_error_Ok) {
        int stride = 0;
        const uint8_t *plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
        const int height = heif_image_get_height(image, heif_channel_interleaved);
        if (plane && stride > 0 && height > 0) {
            volatile uint8_t sink = plane[static_cast<size_t>(stride) * height - 1];
            (void)sink;
            bytes = static_cast<qint64>(stride) * height;
        }
    }
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(ctx);
    return bytes;
}

// Child: runs one road and prints "times-in-ms... | baseline KiB | peak KiB | pixel bytes".
// The plug-in's road before the decoder helper: the file read into memory, decoded here and
// wrapped without a copy.
qint64 decodeInProcess(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray data = file.readAll();
    heif_context *ctx = heif_context_alloc();
    heif_image_handle *handle = nullptr;
    heif_image *decoded = nullptr;
    heif_error error;
    if (heif_context_read_from_memory_without_copy(ctx, data.constData(), static_cast<size_t>(data.size()), nullptr).code
            == heif_error_Ok
        && heif_context_get_primary_image_handle(ctx, &handle).code == heif_error_Ok)
        decoded = HeifRgbaDecoder::decode(handle, &error);
    heif_image_handle_release(handle);
    heif_context_free(ctx);
    if (!decoded)
        return 0;
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const QImage image(plane, heif_image_get_width(decoded, heif_channel_interleaved),
                       heif_image_get_height(decoded, heif_channel_interleaved), stride, QImage::Format_RGBA8888,
                       [](void *img) { heif_image_release(static_cast<heif_image *>(img)); }, decoded);
    if (image.isNull())
        return 0;
    volatile uchar sink = image.constBits()[image.sizeInBytes() - 1];
    (void)sink;
    return image.sizeInBytes();
}

int runRoad(const QString &road, const QString &path, int repetitions)
{
    const bool reader = road == QLatin1String("reader");
    const bool inProcess = road == QLatin1String("in-process");
    if (inProcess)
        HeifLibrary::init(); // with our HEVC plug-in, as the plug-in had it
    else if (!reader)
        heif_init(nullptr);
    const long baseline = peakKiB();
    qint64 bytes = 0;
    std::vector<double> times;
    for (int i = 0; i <= repetitions; ++i) { // the first run warms up and is not counted
        QElapsedTimer timer;
        timer.start();
        bytes = reader ? decodeWithReader(path) : (inProcess ? decodeInProcess(path) : decodeWithLibheif(path));
        const double ms = timer.nsecsElapsed() / 1e6;
        if (bytes == 0) {
            std::fprintf(stderr, "%s: decoding failed\n", qPrintable(road));
            return 1;
        }
        if (i > 0)
            times.push_back(ms);
    }
    for (double t : times)
        std::printf("%.3f ", t);
    std::printf("| %ld | %ld | %lld\n", baseline, peakKiB(), static_cast<long long>(bytes));
    if (!reader && !inProcess)
        heif_deinit();
    return 0;
}

struct RoadResult
{
    std::vector<double> times;
    long baselineKiB = 0;
    long childPeakKiB = 0;
    long long pixelBytes = 0;
    bool ok = false;

    double median() const
    {
        std::vector<double> t = times;
        std::sort(t.begin(), t.end());
        return t.empty() ? 0 : (t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2);
    }
    double best() const { return times.empty() ? 0 : *std::min_element(times.begin(), times.end()); }
};

RoadResult measureRoad(const char *self, const char *road, const QByteArray &path, int repetitions)
{
    RoadResult result;
    QByteArray output;
    rusage usage{};
    if (!runChild(self, {"--road", road, path, QByteArray::number(repetitions)}, &output, &usage))
        return result;

    const QList<QByteArray> parts = output.trimmed().split('|');
    if (parts.size() != 4)
        return result;
    for (const QByteArray &t : parts.at(0).simplified().split(' '))
        result.times.push_back(t.toDouble());
    result.baselineKiB = parts.at(1).trimmed().toLong();
    result.childPeakKiB = usage.ru_maxrss;
    result.pixelBytes = parts.at(3).trimmed().toLongLong();
    result.ok = !result.times.empty();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 5 && std::strcmp(argv[1], "--road") == 0) {
        QCoreApplication app(argc, argv);
        return runRoad(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    }

    const QString defaultPhoto =
        QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../shared/fixtures/real/pug.heic");
    const QString path = QFileInfo(argc > 1 ? QString::fromLocal8Bit(argv[1]) : defaultPhoto).absoluteFilePath();
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "no such file: %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray encodedPath = QFile::encodeName(path);
    const qint64 fileBytes = QFileInfo(path).size();

    // Alternate the roads so that both see the same machine state.
    constexpr int RoadCount = 3;
    RoadResult roads[RoadCount];
    const char *names[RoadCount] = {"reader", "in-process", "libheif"};
    for (int round = 0; round < 2; ++round) {
        for (int r = 0; r < RoadCount; ++r) {
            RoadResult part = measureRoad(argv[0], names[r], encodedPath, (repetitions + 1) / 2);
            if (!part.ok) {
                std::fprintf(stderr, "road %s failed\n", names[r]);
                return 1;
            }
            roads[r].times.insert(roads[r].times.end(), part.times.begin(), part.times.end());
            roads[r].baselineKiB = std::max(roads[r].baselineKiB, part.baselineKiB);
            roads[r].childPeakKiB = std::max(roads[r].childPeakKiB, part.childPeakKiB);
            roads[r].pixelBytes = part.pixelBytes;
            roads[r].ok = true;
        }
    }

    const double expectedKiB = (roads[0].pixelBytes + fileBytes) / 1024.0;
    std::printf("file: %s (%lld bytes)\n", qPrintable(path), static_cast<long long>(fileBytes));
    std::printf("decoded RGBA: %lld bytes; one decoded image plus the file: %.0f KiB\n", roads[0].pixelBytes,
                expectedKiB);
    std::printf("%-10s %6s %10s %10s %12s %12s %14s\n", "road", "runs", "median ms", "best ms", "base KiB",
                "peak KiB", "peak-base KiB");
    for (int r = 0; r < RoadCount; ++r) {
        const RoadResult &x = roads[r];
        std::printf("%-10s %6zu %10.1f %10.1f %12ld %12ld %14ld\n", names[r], x.times.size(), x.median(), x.best(),
                    x.baselineKiB, x.childPeakKiB, x.childPeakKiB - x.baselineKiB);
    }
    std::printf("time ratio reader/in-process: median %.3f, best %.3f\n", roads[0].median() / roads[1].median(),
                roads[0].best() / roads[1].best());
    std::printf("time ratio reader/libheif: median %.3f, best %.3f\n", roads[0].median() / roads[2].median(),
                roads[0].best() / roads[2].best());
    const double readerGrowth = roads[0].childPeakKiB - roads[0].baselineKiB;
    const double libheifGrowth = roads[2].childPeakKiB - roads[2].baselineKiB;
    std::printf("peak growth reader/libheif: %.3f; reader peak growth / (image + file): %.3f\n",
                readerGrowth / libheifGrowth, readerGrowth / expectedKiB);
    return 0;
}
