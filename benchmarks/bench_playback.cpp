// Plays HEIF collections the way the viewer plays a sequence and reports the time each frame
// takes: QHEICMovie, one frame per tick of a 100 ms timer (jumpToNextFrame, or back to frame 0
// after the last; then currentPixmap, the frame handed on as an image and a copy of the pixmap
// kept as the one shown), for several loops of the whole file.
//
//   bench_playback [--loops N] [--cache DIR] [--prestart] [file.heic ...]
//
// Without files it plays two collections made once with mkheif (built beside it) into the cache
// folder (default: playback-cache beside the benchmark): eight 12-megapixel photos stored as
// phone photos are (4032x3024, grids of 8x6 tiles of 512x512, 8-bit 4:2:0), and thirty
// 1280x720 frames stored as plain images.
//
// Each file is played in a child process of its own, so that the first frame is a cold one (a
// fresh process, as when the viewer opens a file; with --prestart, the child starts a decoder
// helper 300 ms before it opens the file, as the program does when its window shows) and the CPU time and memory are those of the
// file alone: CPU time is user plus system of the child and every process it waited for; the
// peak memory is the largest sum of resident sizes over the child's process tree, sampled from
// /proc every 10 ms (memory shared between processes counts once in each).
//
// A frame's time runs from the timer's tick to the pixmap kept; the viewer starts its timer
// again only then, so every frame's time lengthens its slot, and a frame over 100 ms misses it.
// The first frame is timed from opening the movie to its first pixmap, without a tick.
#include "childrun.h"
#include "processtreesampler.h"

#include "imageio/heifdecoderpool.h"
#include "imageio/qheicmovie.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QTimer>
#include <QtPlugin>


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

Q_IMPORT_PLUGIN(QHeifPlugin)

namespace {

constexpr int FrameSlotMs = 100;
// With --prestart, how long before opening the file the decoder helper is started.
constexpr int PrestartLeadMs = 300;

// Child: plays path for loops and prints
//   "first <open ms> <first frame ms> <width> <height> <frames>" and "frames <ms> <ms> ...".
int play(const QString &path, int loops)
{
    QElapsedTimer timer;
    timer.start();
    // What the read worker does with a sequence...
    QHEICMovie movie;
    if (!movie.open(path) || movie.frameCount() < 1) {
        std::fprintf(stderr, "cannot play %s: %s\n", qPrintable(path), qPrintable(movie.lastErrorString()));
        return 1;
    }
    movie.jumpToFrame(0);
    const double opened = timer.nsecsElapsed() / 1e6;
    // ... and what the viewer does with it.
    movie.jumpToFrame(0);
    QPixmap frame = movie.currentPixmap();
    QImage handedOn = frame.toImage();
    auto shown = std::make_unique<QPixmap>(frame);
    const double first = timer.nsecsElapsed() / 1e6;
    if (frame.isNull()) {
        std::fprintf(stderr, "%s: frame 0 did not decode\n", qPrintable(path));
        return 1;
    }
    const QSize size = frame.size();

    const int frames = movie.frameCount();
    std::vector<double> times;
    QEventLoop loop;
    for (int tick = 0; tick < loops * frames; ++tick) {
        QTimer::singleShot(FrameSlotMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
        timer.restart();
        if (movie.currentFrameNumber() >= frames - 1) {
            movie.jumpToFrame(0);
        } else if (!movie.jumpToNextFrame()) {
            std::fprintf(stderr, "%s: cannot go on from frame %d\n", qPrintable(path), movie.currentFrameNumber());
            return 1;
        }
        frame = movie.currentPixmap();
        handedOn = frame.toImage();
        shown = std::make_unique<QPixmap>(frame);
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (frame.isNull() || movie.currentFrameNumber() != (tick + 1) % frames) {
            std::fprintf(stderr, "%s: frame %d did not decode\n", qPrintable(path), (tick + 1) % frames);
            return 1;
        }
    }

    std::printf("first %.3f %.3f %d %d %d\nframes", opened, first, size.width(), size.height(), frames);
    for (double t : times)
        std::printf(" %.3f", t);
    std::printf("\n");
    return 0;
}

struct Result
{
    bool ok = false;
    double openMs = 0, firstMs = 0;
    int width = 0, height = 0, frames = 0;
    std::vector<double> times;
    double cpuSeconds = 0;
    qint64 peakTreeBytes = 0;
};

Result playInChild(const char *self, const QString &path, int loops, bool prestart)
{
    Result result;
    ProcessTreeSampler sampler(0.010);
    QByteArray output;
    rusage usage{};
    if (!runChild(self, {"--play", QFile::encodeName(path), QByteArray::number(loops), prestart ? "prestart" : "cold"},
                  &output, &usage, &sampler))
        return result;

    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() == 6 && words.at(0) == "first") {
            result.openMs = words.at(1).toDouble();
            result.firstMs = words.at(2).toDouble();
            result.width = words.at(3).toInt();
            result.height = words.at(4).toInt();
            result.frames = words.at(5).toInt();
        } else if (words.size() > 1 && words.at(0) == "frames") {
            for (int i = 1; i < words.size(); ++i)
                result.times.push_back(words.at(i).toDouble());
        }
    }
    result.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
                        + usage.ru_stime.tv_usec / 1e6;
    result.peakTreeBytes = sampler.peakResidentBytes();
    result.ok = result.frames > 0 && !result.times.empty();
    return result;
}

// The value below which the given share of the sorted times lie (nearest rank).
double percentile(const std::vector<double> &sorted, double share)
{
    const size_t rank = static_cast<size_t>(std::ceil(share * sorted.size()));
    return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

double median(const std::vector<double> &sorted)
{
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

struct Collection
{
    QString name;
    QStringList mkheifArguments; // after the output file
};

// Makes every collection missing from folder with mkheif; returns their paths, empty on failure.
QStringList makeCollections(const QString &folder)
{
    // The names carry the recipe: change one and an older cache is not used.
    const Collection collections[] = {
        {QStringLiteral("phone-8x4032x3024-grid8x6-512.heic"),
         {QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("6"), QStringLiteral("512"), QStringLiteral("512"),
          QStringLiteral("4032"), QStringLiteral("3024")}},
        {QStringLiteral("frames-30x1280x720.heic"),
         {QStringLiteral("30"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"),
          QStringLiteral("1280"), QStringLiteral("720")}},
    };
    const QString mkheif = QCoreApplication::applicationDirPath() + QStringLiteral("/mkheif");
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
        return {};
    }
    QStringList paths;
    for (const Collection &c : collections) {
        const QString path = QDir(folder).absoluteFilePath(c.name);
        paths << path;
        if (QFileInfo::exists(path))
            continue;
        std::fprintf(stderr, "making %s (a minute or so)\n", qPrintable(path));
        // Written under another name and renamed when complete, so that a stopped run leaves
        // no half file for the next one to play.
        const QString part = path + QStringLiteral(".part");
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(mkheif, QStringList{QStringLiteral("detailframes"), part} + c.mkheifArguments);
        const bool made = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
                          && process.exitCode() == 0 && QFile::rename(part, path);
        if (!made) {
            QFile::remove(part);
            std::fprintf(stderr, "%s could not make %s\n", qPrintable(mkheif), qPrintable(path));
            return {};
        }
    }
    return paths;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--play") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        if (std::strcmp(argv[4], "prestart") == 0) {
            // As the program does when its window shows, a moment before a file is opened.
            HeifDecoderPool::instance().prestart();
            QThread::msleep(PrestartLeadMs);
        }
        return play(QString::fromLocal8Bit(argv[2]), std::max(1, std::atoi(argv[3])));
    }

    QCoreApplication app(argc, argv);
    int loops = 3;
    bool prestart = false;
    QString cache = QCoreApplication::applicationDirPath() + QStringLiteral("/playback-cache");
    QStringList files;
    const QStringList arguments = app.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (a == QLatin1String("--loops") && hasValue) {
            loops = std::max(1, arguments.at(++i).toInt());
        } else if (a == QLatin1String("--cache") && hasValue) {
            cache = arguments.at(++i);
        } else if (a == QLatin1String("--prestart")) {
            prestart = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "usage: bench_playback [--loops N] [--cache DIR] [--prestart] [file.heic ...]\n");
            return 2;
        } else {
            files << QFileInfo(a).absoluteFilePath();
        }
    }
    if (files.isEmpty())
        files = makeCollections(cache);
    if (files.isEmpty())
        return 1;

    std::printf("%d loops, a frame every %d ms after the last one is shown\n", loops, FrameSlotMs);
    std::printf("%-36s %6s %10s %9s %9s %9s %7s %10s %9s %7s %9s\n", "file", "frames", "size", "median ms",
                "p95 ms", "max ms", "missed", "first ms", "open ms", "CPU s", "peak MiB");
    int failures = 0;
    for (const QString &path : files) {
        const Result r = playInChild(argv[0], path, loops, prestart);
        if (!r.ok) {
            std::fprintf(stderr, "%s: playing failed\n", qPrintable(path));
            ++failures;
            continue;
        }
        std::vector<double> sorted = r.times;
        std::sort(sorted.begin(), sorted.end());
        const long missed = std::count_if(sorted.begin(), sorted.end(), [](double t) { return t > FrameSlotMs; });
        const QString size = QStringLiteral("%1x%2").arg(r.width).arg(r.height);
        std::printf("%-36s %6d %10s %9.1f %9.1f %9.1f %3ld/%-3zu %10.1f %9.1f %7.2f %9.0f\n",
                    qPrintable(QFileInfo(path).fileName()), r.frames, qPrintable(size), median(sorted),
                    percentile(sorted, 0.95), sorted.back(), missed, sorted.size(), r.firstMs, r.openMs, r.cpuSeconds,
                    r.peakTreeBytes / 1048576.0);
    }
    return failures ? 1 : 0;
}
