// Batch throughput against heif-convert, on three folders, each converted to JPEG quality 90 by
// IQConvertThread on every core and by heif-convert -q 90 run on all cores at once
// (xargs -P<cores>), in the same run; median of the rounds for each.
//
// - twelve: the real photos in ../shared/fixtures/real/ beside the project (pug.heic and
//   xiaomi.heic, 12 and 5 megapixels, and the smaller example.heic, repeated to make twelve);
//   then one photo alone through both, the twelve with the worker held to one thread, and the
//   twelve as the files of a folder listed by name (heif-convert's time depends on the order
//   of the files).
// - mixed: four phone photos in 512x512 grids (pug and xiaomi, twice each), one 12-megapixel
//   10-bit 4:2:2 photo in four tiles of 2176x1472, and seven 1440x960 photos; and the same
//   folder on one worker thread.
// - large: one 200-megapixel photo, 12288x16384 in 24x32 tiles of 512x512, 8-bit 4:2:0.
//
// The real photos are read where they are. The others are made at the start with heif-enc
// from pictures drawn here (smooth colour gradients with noise), into a temporary folder, or
// into --cache, where a later run finds them again.
//
// Each road runs in a child process, so that its figures are its own: wall time, CPU time (user
// and system, of the child and everything it started) and the peak resident memory of the
// largest process in it. Our child also reports the batch's own span, from convertStart to
// convertEnd: what a user waits for in the running program, without the process start and
// exit that the child adds.
//
// With --timeline (printed) or --trace FILE (CSV), one more mixed batch (or the folder
// --timeline-of names) runs through each road after the rounds while every thread of the child
// is watched in /proc: which core it runs on and how much CPU it uses, every 5 ms. Our worker
// threads are tied to files by the source each opens and the output it writes (the library's
// calls to open() pass through this program, see __wrap_open), heif-convert's by their command
// lines. A thread first seen in a sample brings all the CPU it has used since it started into
// that sample, and a sample taken late holds more than its share: a column over the core count
// next to an empty one is work shifted between columns, not a stall.
//
//   bench_batch [--rounds N] [--only twelve,mixed,large] [--cache DIR] [--timeline]
//               [--timeline-of twelve|folder|mixed] [--trace FILE.csv] [fixtures folder] [rounds]

#include "batchtimeline.h"
#include "processtreesampler.h"

#include "convert/batchoptions.h"
#include "convert/iqconvertengine.h"
#include "convert/iqconvertthread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QtPlugin>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

Q_IMPORT_PLUGIN(QHeifPlugin)

// Tracing our child: the library's calls to open() come here (the benchmark is linked with
// -Wl,--wrap=open), so the thread that opens a source of the batch, and later the temporary
// file of its output, is known without any change to the batch.
namespace {
namespace trace {

std::atomic<bool> enabled{false};
std::mutex mutex;
QHash<QByteArray, QList<int>> unopened; // source path -> its places in the list, not yet opened
QHash<int, int> holding;                // thread -> the file it works on
std::vector<BatchTimeline::FileEvent> events;

void note(const char *path, int flags)
{
    const double now = monotonicSeconds();
    const int tid = int(gettid());
    std::lock_guard<std::mutex> lock(mutex);
    if (flags & O_CREAT) {
        const auto it = holding.find(tid);
        if (it != holding.end()) {
            events.push_back({now, tid, false, it.value()});
            holding.erase(it);
        }
        return;
    }
    auto it = unopened.find(QByteArray(path));
    if (it == unopened.end() || it->isEmpty())
        return;
    const int file = it->takeFirst();
    holding[tid] = file;
    events.push_back({now, tid, true, file});
}

} // namespace trace
} // namespace

extern "C" int __real_open(const char *path, int flags, ...);

extern "C" int __wrap_open(const char *path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    const int fd = __real_open(path, flags, mode);
    if (fd >= 0 && trace::enabled.load(std::memory_order_relaxed))
        trace::note(path, flags);
    return fd;
}

namespace {

struct Result
{
    double seconds = 0;
    double batchSeconds = 0; // our child only: convertStart to convertEnd
    double cpuSeconds = 0;   // user and system, of the whole tree
    long maxRssKb = 0;       // the largest process of the tree
    long minorFaults = 0;    // minor page faults (served without I/O) of the whole tree
    bool ok = false;
};

// Runs args as a child, stdin from `input` when given, stdout to /dev/null, and returns its
// wall time, the CPU time of its tree and the peak memory of the largest process in it. A
// sampler given watches the child while it runs.
Result runChild(const std::vector<std::string> &args, const std::string &input = std::string(),
                ProcessTreeSampler *sampler = nullptr, double *started = nullptr)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    Result r;
    std::fflush(stdout);
    const double start = monotonicSeconds();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!input.empty()) {
            const int in = ::open(input.c_str(), O_RDONLY);
            if (in < 0 || dup2(in, 0) < 0)
                _exit(126);
        }
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (sampler && pid > 0)
        sampler->start(pid);
    int status = 0;
    rusage usage{};
    const bool reaped = pid > 0 && wait4(pid, &status, 0, &usage) == pid;
    const double ended = monotonicSeconds();
    if (sampler)
        sampler->stop();
    if (!reaped)
        return r;
    if (started)
        *started = start;
    r.seconds = ended - start;
    r.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
                   + usage.ru_stime.tv_usec / 1e6;
    r.maxRssKb = usage.ru_maxrss;
    r.minorFaults = usage.ru_minflt;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    QStringList lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.isEmpty())
            lines << QString::fromUtf8(line);
    return lines;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Child: converts the files listed in `list` (one path a line) into target with the batch
// worker on `threads` threads (0: every core). Writes the batch's span into `span`, and with
// `events` given, which thread worked on which file when.
int runOurs(int argc, char **argv)
{
    // No window system: the batch needs none, and heif-convert starts without one too.
    QCoreApplication app(argc, argv);
    const QStringList files = readLines(QString::fromLocal8Bit(argv[2]));
    const QString target = QString::fromLocal8Bit(argv[3]);
    const int threads = atoi(argv[4]);
    const QString eventsPath = argc >= 7 ? QString::fromLocal8Bit(argv[6]) : QString();
    if (!eventsPath.isEmpty()) {
        for (int i = 0; i < files.size(); ++i)
            trace::unopened[QFile::encodeName(files.at(i))].append(i);
        trace::enabled = true;
    }

    BatchOptions *options = batchOptions();
    options->outputDir = target;
    options->format = FormatJpeg;
    options->quality = 90;
    options->overwrite = true;
    options->renameEnabled = false;

    int failed = 0;
    double started = 0, ended = 0;
    auto *thread = new IQConvertThread(files, options, new IQConvertEngine(options));
    thread->setWorkerThreads(threads);
    QObject::connect(thread, &IQConvertThread::convertFailed, thread,
                     [&failed](int, const QString &) { ++failed; }, Qt::DirectConnection);
    QObject::connect(thread, &IQConvertThread::convertStart, thread,
                     [&started](int) { started = monotonicSeconds(); }, Qt::DirectConnection);
    QObject::connect(thread, &IQConvertThread::convertEnd, thread,
                     [&ended](const QStringList &) { ended = monotonicSeconds(); },
                     Qt::DirectConnection);
    thread->start();
    thread->wait();
    delete thread;
    trace::enabled = false;
    if (argc >= 6)
        writeFile(QString::fromLocal8Bit(argv[5]), QByteArray::number(ended - started, 'f', 4));
    if (!eventsPath.isEmpty()) {
        QByteArray lines;
        for (const BatchTimeline::FileEvent &e : trace::events)
            lines += QByteArray::number(e.seconds, 'f', 6) + ' ' + QByteArray::number(e.tid) + ' '
                     + (e.opened ? "opened " : "written ") + QByteArray::number(e.file) + '\n';
        writeFile(eventsPath, lines);
    }
    return failed == 0 && QDir(target).entryList({"*.jpg"}, QDir::Files).size() >= files.size()
               ? 0
               : 1;
}

std::vector<BatchTimeline::FileEvent> readEvents(const QString &path)
{
    std::vector<BatchTimeline::FileEvent> events;
    for (const QString &line : readLines(path)) {
        const QStringList f = line.split(QLatin1Char(' '));
        if (f.size() == 4)
            events.push_back({f.at(0).toDouble(), f.at(1).toInt(),
                              f.at(2) == QLatin1String("opened"), f.at(3).toInt()});
    }
    return events;
}

// --- Pictures made for the benchmark -------------------------------------------------------

struct Synthetic
{
    QString name;
    int width, height;         // the whole picture
    int tileWidth, tileHeight; // the whole picture again for one without a grid
    bool tenBit422;            // else 8-bit 4:2:0
    quint32 seed;
};

// Draws the part of the picture at x0,y0 into tile: smooth gradients across the whole picture,
// gentle waves and a little noise, about as costly to decode as a phone photo of that size.
void drawTile(QImage *tile, const Synthetic &s, int x0, int y0, quint32 seed)
{
    std::mt19937 random(seed);
    const double noise = 7.0 / 255;
    auto grain = [&] { return (double(random()) + double(random())) / 4294967296.0 - 1.0; };
    std::vector<double> wx1, wx2, wy1, wy2;
    for (int x = x0; x < x0 + tile->width(); ++x) {
        wx1.push_back(std::sin(x / 97.0));
        wx2.push_back(std::cos(x / 211.0));
    }
    for (int y = y0; y < y0 + tile->height(); ++y) {
        wy1.push_back(std::cos(y / 131.0));
        wy2.push_back(std::sin(y / 59.0));
    }
    for (int y = 0; y < tile->height(); ++y) {
        const double fy = double(y0 + y) / s.height;
        uchar *line = tile->scanLine(y);
        for (int x = 0; x < tile->width(); ++x) {
            const double fx = double(x0 + x) / s.width;
            const double rgb[3] = {
                0.20 + 0.50 * fx + 0.08 * wx1[size_t(x)] * wy1[size_t(y)] + noise * grain(),
                0.30 + 0.40 * fy + 0.06 * wx2[size_t(x)] * wy2[size_t(y)] + noise * grain(),
                0.65 - 0.35 * (fx + fy) / 2 + 0.05 * wx1[size_t(x)] * wy2[size_t(y)] + noise * grain(),
            };
            for (int c = 0; c < 3; ++c) {
                const double v = std::clamp(rgb[c], 0.0, 1.0);
                if (s.tenBit422)
                    reinterpret_cast<quint16 *>(line)[4 * x + c] = quint16(std::lround(v * 65535));
                else
                    line[3 * x + c] = uchar(std::lround(v * 255));
            }
            if (s.tenBit422)
                reinterpret_cast<quint16 *>(line)[4 * x + 3] = 0xffff;
        }
    }
}

// Writes the picture's tiles as PNG files into folder ("tile-<row>-<column>.png", as heif-enc
// -T reads them), on every core; returns the first tile's path, or an empty string.
QString drawTiles(const Synthetic &s, const QString &folder)
{
    const int columns = s.width / s.tileWidth, rows = s.height / s.tileHeight;
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    auto tilePath = [&](int row, int column) {
        return folder + QStringLiteral("/tile-%1-%2.png").arg(row, 2, 10, QLatin1Char('0'))
                                                             .arg(column, 2, 10, QLatin1Char('0'));
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < std::max(1, QThread::idealThreadCount()); ++t)
        workers.emplace_back([&] {
            for (int i = next++; i < rows * columns; i = next++) {
                QImage tile(s.tileWidth, s.tileHeight,
                            s.tenBit422 ? QImage::Format_RGBX64 : QImage::Format_RGB888);
                drawTile(&tile, s, (i % columns) * s.tileWidth, (i / columns) * s.tileHeight,
                         s.seed * 100003u + quint32(i));
                // Light compression: the files only live until heif-enc has read them.
                if (!tile.save(tilePath(i / columns, i % columns), "PNG", 80))
                    ok = false;
            }
        });
    for (std::thread &w : workers)
        w.join();
    return ok ? tilePath(0, 0) : QString();
}

// Makes every picture missing from folder, heif-enc running on them side by side.
bool makePictures(const std::vector<Synthetic> &pictures, const QString &folder)
{
    struct Job
    {
        const Synthetic *picture;
        QString work;
        QProcess *process;
    };
    std::vector<Job> jobs;
    bool ok = true;
    for (const Synthetic &s : pictures) {
        const QString target = folder + QLatin1Char('/') + s.name;
        if (QFile::exists(target))
            continue;
        std::printf("making %s (%dx%d)\n", qPrintable(s.name), s.width, s.height);
        std::fflush(stdout);
        const QString work = folder + QStringLiteral("/work-") + QFileInfo(s.name).baseName();
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        const QString first = drawTiles(s, work);
        if (first.isEmpty()) {
            ok = false;
            continue;
        }
        QStringList args{"-q", "50", "-p", "preset=fast", "--no-alpha"};
        if (s.tenBit422)
            args << "-b" << "10" << "-p" << "chroma=422";
        if (s.tileWidth != s.width || s.tileHeight != s.height)
            args << "-T";
        args << "-o" << work + QStringLiteral("/out.heic") << first;
        auto *process = new QProcess;
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(QStringLiteral("heif-enc"), args);
        jobs.push_back({&s, work, process});
    }
    for (Job &job : jobs) {
        const bool encoded = job.process->waitForFinished(-1)
                             && job.process->exitStatus() == QProcess::NormalExit
                             && job.process->exitCode() == 0;
        delete job.process;
        const QString target = folder + QLatin1Char('/') + job.picture->name;
        if (!encoded || !QFile::rename(job.work + QStringLiteral("/out.heic"), target)) {
            std::fprintf(stderr, "heif-enc could not make %s\n", qPrintable(job.picture->name));
            ok = false;
        }
        QDir(job.work).removeRecursively();
    }
    return ok;
}

// --- Folders and roads ----------------------------------------------------------------------

struct Folder
{
    QString name;
    QStringList files;  // in batch order, read where they are
    QStringList labels; // for the timeline
};

QString describe(const QString &path)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    return QStringLiteral("%1 %2x%3").arg(QFileInfo(path).fileName()).arg(size.width()).arg(size.height());
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Road
{
    std::vector<double> seconds;
    std::vector<double> batchSeconds;
    std::vector<double> cpuSeconds;
    std::vector<double> faults;
    long maxRssKb = 0;
    bool ran = false;

    bool record(const Result &r)
    {
        ran = true;
        seconds.push_back(r.seconds);
        batchSeconds.push_back(r.batchSeconds);
        cpuSeconds.push_back(r.cpuSeconds);
        faults.push_back(double(r.minorFaults));
        maxRssKb = std::max(maxRssKb, r.maxRssKb);
        return r.ok;
    }
};

QString mib(long kb)
{
    return kb >= 1024 * 1024 ? QStringLiteral("%1 GiB").arg(kb / 1048576.0, 0, 'f', 2)
                             : QStringLiteral("%1 MiB").arg(kb / 1024.0, 0, 'f', 0);
}

void usage()
{
    std::fprintf(stderr,
                 "usage: bench_batch [--rounds N] [--only twelve,mixed,large] [--cache DIR]\n"
                 "                   [--timeline] [--timeline-of twelve|folder|mixed]\n"
                 "                   [--trace FILE.csv] [fixtures folder] [rounds]\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 5 && std::strcmp(argv[1], "--ours") == 0)
        return runOurs(argc, argv);

    QCoreApplication app(argc, argv);
    QString folder = QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                     + QStringLiteral("/../../shared/fixtures/real");
    int rounds = 5;
    QStringList only{"twelve", "mixed", "large"};
    QString cache, tracePath;
    bool timeline = false;
    QString traced = QStringLiteral("mixed");
    QStringList positional;
    const QStringList arguments = app.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (a == QLatin1String("--rounds") && hasValue) {
            rounds = qMax(1, arguments.at(++i).toInt());
        } else if (a == QLatin1String("--only") && hasValue) {
            only = arguments.at(++i).split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (a == QLatin1String("--cache") && hasValue) {
            cache = arguments.at(++i);
        } else if (a == QLatin1String("--trace") && hasValue) {
            tracePath = arguments.at(++i);
        } else if (a == QLatin1String("--timeline")) {
            timeline = true;
        } else if (a == QLatin1String("--timeline-of") && hasValue) {
            traced = arguments.at(++i);
            timeline = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            usage();
            return 2;
        } else {
            positional << a;
        }
    }
    if (positional.size() > 0)
        folder = positional.at(0);
    if (positional.size() > 1)
        rounds = qMax(1, positional.at(1).toInt());
    for (const QString &name : only)
        if (name != QLatin1String("twelve") && name != QLatin1String("mixed")
            && name != QLatin1String("large")) {
            usage();
            return 2;
        }
    if (traced != QLatin1String("mixed") && traced != QLatin1String("twelve")
        && traced != QLatin1String("folder")) {
        usage();
        return 2;
    }
    const bool tracing = timeline || !tracePath.isEmpty();
    const QString tracedRoad = traced == QLatin1String("mixed") ? traced : QStringLiteral("twelve");
    if (tracing && !only.contains(tracedRoad))
        only << tracedRoad;

    auto real = [&](const QString &name) { return QDir(folder).absoluteFilePath(name); };
    for (const char *name : {"pug.heic", "xiaomi.heic", "example.heic"})
        if (!QFile::exists(real(QLatin1String(name)))) {
            std::fprintf(stderr, "%s not found in %s\n", name, qPrintable(folder));
            return 1;
        }
    const QString heifConvert = QStandardPaths::findExecutable(QStringLiteral("heif-convert"));
    if (heifConvert.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("heif-enc")).isEmpty()) {
        std::fprintf(stderr, "heif-convert and heif-enc are needed (libheif-examples)\n");
        return 1;
    }
    const int cores = QThread::idealThreadCount();

    QTemporaryDir tmp;
    const QString made = cache.isEmpty() ? tmp.path() + QStringLiteral("/made") : cache;
    QDir().mkpath(made);
    // The names carry the recipe: change one and the pictures of an older cache are not used.
    const Synthetic camera{"camera-10bit-422-v1.heic", 4352, 2944, 2176, 1472, true, 1};
    const Synthetic large{"large-200mp-v1.heic", 12288, 16384, 512, 512, false, 2};
    std::vector<Synthetic> pictures;
    if (only.contains(QLatin1String("mixed"))) {
        pictures.push_back(camera);
        for (int i = 0; i < 7; ++i)
            pictures.push_back({QStringLiteral("small-%1-v1.heic").arg(i + 1), 1440, 960,
                                1440, 960, false, quint32(10 + i)});
    }
    if (only.contains(QLatin1String("large")))
        pictures.push_back(large);
    const double making = monotonicSeconds();
    if (!makePictures(pictures, made))
        return 1;
    if (monotonicSeconds() - making > 1)
        std::printf("pictures made in %.0f s, in %s\n", monotonicSeconds() - making, qPrintable(made));

    auto makeFolder = [&](const QString &name, const QStringList &files) {
        Folder f{name, files, {}};
        for (const QString &file : files)
            f.labels << describe(file);
        return f;
    };
    QStringList twelveFiles, mixedFiles;
    const QStringList mix{"pug.heic", "xiaomi.heic", "example.heic"};
    for (int i = 0; i < 12; ++i)
        twelveFiles << real(mix.at(i % mix.size()));
    mixedFiles << real("pug.heic") << real("xiaomi.heic") << real("pug.heic") << real("xiaomi.heic")
               << made + QLatin1Char('/') + camera.name;
    for (int i = 0; i < 7; ++i)
        mixedFiles << made + QStringLiteral("/small-%1-v1.heic").arg(i + 1);
    const Folder twelve = makeFolder(QStringLiteral("twelve"), twelveFiles);
    // The same twelve as the files of a folder, named after their photo and listed by name
    // (example-1 to -4, pug-1 to -4, xiaomi-1 to -4). heif-convert takes them in that order,
    // and its time depends on it; ours does not.
    QStringList folderFiles;
    const QString copies = tmp.path() + QStringLiteral("/folder");
    QDir().mkpath(copies);
    for (int i = 0; i < twelveFiles.size(); ++i) {
        const QFileInfo photo(twelveFiles.at(i));
        const QString copy = copies
                             + QStringLiteral("/%1-%2.heic").arg(photo.completeBaseName()).arg(i / mix.size() + 1);
        if (!QFile::copy(twelveFiles.at(i), copy)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(twelveFiles.at(i)));
            return 1;
        }
        folderFiles << copy;
    }
    std::sort(folderFiles.begin(), folderFiles.end());
    const Folder twelveFolder = makeFolder(QStringLiteral("twelve in a folder"), folderFiles);
    const Folder one = makeFolder(QStringLiteral("one"), {real("pug.heic")});
    const Folder mixed = makeFolder(QStringLiteral("mixed"), mixedFiles);
    const Folder huge = makeFolder(QStringLiteral("large"), {made + QLatin1Char('/') + large.name});

    const QString self = QCoreApplication::applicationFilePath();
    auto ours = [&](const Folder &f, int threads, const QString &events = QString(),
                    ProcessTreeSampler *sampler = nullptr, double *started = nullptr) {
        const QString out = tmp.path() + QStringLiteral("/out-ours");
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const QString list = tmp.path() + QStringLiteral("/list");
        const QString span = tmp.path() + QStringLiteral("/span");
        writeFile(list, f.files.join(QLatin1Char('\n')).toUtf8() + '\n');
        QFile::remove(span);
        std::vector<std::string> args{self.toStdString(), "--ours", list.toStdString(),
                                      out.toStdString(), std::to_string(threads), span.toStdString()};
        if (!events.isEmpty())
            args.push_back(events.toStdString());
        Result r = runChild(args, std::string(), sampler, started);
        r.batchSeconds = readLines(span).value(0).toDouble();
        return r;
    };
    // heif-convert gets each file with an output name of its own: the folders list some
    // photos twice.
    auto theirOutputs = [&](const Folder &f) {
        QMap<QString, int> outputs;
        const QString out = tmp.path() + QStringLiteral("/out-theirs");
        for (int i = 0; i < f.files.size(); ++i)
            outputs.insert(out + QStringLiteral("/%1-%2.jpg").arg(i, 2, 10, QLatin1Char('0'))
                                     .arg(QFileInfo(f.files.at(i)).completeBaseName()),
                           i);
        return outputs;
    };
    auto theirs = [&](const Folder &f, ProcessTreeSampler *sampler = nullptr,
                      double *started = nullptr) {
        const QString out = tmp.path() + QStringLiteral("/out-theirs");
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const QMap<QString, int> outputs = theirOutputs(f);
        QByteArray pairs;
        for (auto it = outputs.begin(); it != outputs.end(); ++it)
            pairs += QFile::encodeName(f.files.at(it.value())) + '\0' + QFile::encodeName(it.key()) + '\0';
        const QString list = tmp.path() + QStringLiteral("/pairs");
        writeFile(list, pairs);
        return runChild({"xargs", "-0", "-n2", "-P" + std::to_string(cores),
                         heifConvert.toStdString(), "-q", "90"},
                        list.toStdString(), sampler, started);
    };

    Road oursTwelve, theirsTwelve, oursOne, theirsOne, oursTwelveSerial, oursFolder, theirsFolder;
    Road oursMixed, theirsMixed, oursMixedSerial, oursLarge, theirsLarge;
    std::printf("%d cores, %d rounds; real photos from %s\n", cores, rounds, qPrintable(folder));
    for (int round = 1; round <= rounds; ++round) {
        bool ok = true;
        // Each pair runs in turns, ours first in odd rounds and heif-convert first in even ones,
        // so that neither road always follows the lighter or the heavier run.
        auto pair = [round](const std::function<bool()> &ourRun,
                            const std::function<bool()> &theirRun) {
            if (round % 2)
                return ourRun() && theirRun();
            return theirRun() && ourRun();
        };
        QStringList line;
        if (only.contains(QLatin1String("twelve"))) {
            ok = pair([&] { return oursTwelve.record(ours(twelve, 0)); },
                      [&] { return theirsTwelve.record(theirs(twelve)); })
                 && ok;
            ok = pair([&] { return oursOne.record(ours(one, 0)); },
                      [&] { return theirsOne.record(theirs(one)); })
                 && ok;
            ok = oursTwelveSerial.record(ours(twelve, 1)) && ok;
            ok = pair([&] { return oursFolder.record(ours(twelveFolder, 0)); },
                      [&] { return theirsFolder.record(theirs(twelveFolder)); })
                 && ok;
            line << QStringLiteral("twelve %1 s (heif-convert %2 s), one photo %3 s (%4 s), "
                                   "twelve on one thread %5 s, twelve in a folder %6 s (%7 s)")
                        .arg(oursTwelve.seconds.back(), 0, 'f', 2)
                        .arg(theirsTwelve.seconds.back(), 0, 'f', 2)
                        .arg(oursOne.seconds.back(), 0, 'f', 3)
                        .arg(theirsOne.seconds.back(), 0, 'f', 3)
                        .arg(oursTwelveSerial.seconds.back(), 0, 'f', 2)
                        .arg(oursFolder.seconds.back(), 0, 'f', 2)
                        .arg(theirsFolder.seconds.back(), 0, 'f', 2);
        }
        if (only.contains(QLatin1String("mixed"))) {
            ok = pair([&] { return oursMixed.record(ours(mixed, 0)); },
                      [&] { return theirsMixed.record(theirs(mixed)); })
                 && ok;
            ok = oursMixedSerial.record(ours(mixed, 1)) && ok;
            line << QStringLiteral("mixed %1 s (%2 s), on one thread %3 s")
                        .arg(oursMixed.seconds.back(), 0, 'f', 2)
                        .arg(theirsMixed.seconds.back(), 0, 'f', 2)
                        .arg(oursMixedSerial.seconds.back(), 0, 'f', 2);
        }
        if (only.contains(QLatin1String("large"))) {
            ok = pair([&] { return oursLarge.record(ours(huge, 0)); },
                      [&] { return theirsLarge.record(theirs(huge)); })
                 && ok;
            line << QStringLiteral("200 MP %1 s (%2 s)")
                        .arg(oursLarge.seconds.back(), 0, 'f', 2)
                        .arg(theirsLarge.seconds.back(), 0, 'f', 2);
        }
        if (!ok) {
            std::fprintf(stderr, "round %d failed\n", round);
            return 1;
        }
        std::printf("round %d: %s\n", round, qPrintable(line.join(QStringLiteral("; "))));
    }

    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("\nmedian of %d rounds, %d cores, JPEG quality 90, load average now %.1f %.1f %.1f\n"
                "wall: the child process; batch: our batch alone (convertStart to convertEnd); "
                "CPU: user + system of all its processes; peak: the largest process; faults: minor page\n"
                "faults of all its processes, in thousands (each fresh page of memory costs one)\n\n",
                rounds, cores, load[0], load[1], load[2]);
    std::printf("| folder | our batch | batch | heif-convert -P%d | ratio | CPU ours | CPU heif-convert "
                "| peak ours | peak heif-convert | faults ours | faults heif-convert |\n"
                "|---|---|---|---|---|---|---|---|---|---|---|\n",
                cores);
    auto row = [&](const char *what, const Road &o, const Road *t) {
        if (!o.ran)
            return;
        const double wall = median(o.seconds);
        if (t) {
            const double theirWall = median(t->seconds);
            std::printf("| %s | %.2f s | %.2f s | %.2f s | %.2f | %.2f s | %.2f s | %s | %s | %.0fk | %.0fk |\n",
                        what, wall, median(o.batchSeconds), theirWall, wall / theirWall,
                        median(o.cpuSeconds), median(t->cpuSeconds), qPrintable(mib(o.maxRssKb)),
                        qPrintable(mib(t->maxRssKb)), median(o.faults) / 1000, median(t->faults) / 1000);
        } else {
            std::printf("| %s | %.2f s | %.2f s | | | %.2f s | | %s | | %.0fk | |\n", what, wall,
                        median(o.batchSeconds), median(o.cpuSeconds), qPrintable(mib(o.maxRssKb)),
                        median(o.faults) / 1000);
        }
    };
    row("twelve (pug, xiaomi, example repeated)", oursTwelve, &theirsTwelve);
    row("one photo (pug)", oursOne, &theirsOne);
    row("twelve on one worker thread", oursTwelveSerial, nullptr);
    row("the twelve in a folder, by name", oursFolder, &theirsFolder);
    row("mixed twelve", oursMixed, &theirsMixed);
    row("mixed twelve on one worker thread", oursMixedSerial, nullptr);
    row("one 200-megapixel photo", oursLarge, &theirsLarge);

    if (!tracing)
        return 0;
    std::printf("\n");
    const Folder &tracedFolder = traced == QLatin1String("twelve") ? twelve
                                 : traced == QLatin1String("folder") ? twelveFolder
                                                                     : mixed;
    QFile csv(tracePath);
    QTextStream csvOut(&csv);
    if (!tracePath.isEmpty()) {
        if (!csv.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(tracePath));
            return 1;
        }
        csvOut << BatchTimeline::csvHeader() << '\n';
    }
    {
        ProcessTreeSampler sampler;
        double started = 0;
        const QString events = tmp.path() + QStringLiteral("/events");
        const Result r = ours(tracedFolder, 0, events, &sampler, &started);
        BatchTimeline t(QStringLiteral("our batch on the %1 folder").arg(tracedFolder.name),
                        tracedFolder.labels, started,
                        started + r.seconds);
        t.setSamples(sampler);
        t.setFileEvents(readEvents(events));
        if (timeline)
            std::printf("%s\n", qPrintable(t.text()));
        if (!tracePath.isEmpty())
            t.writeCsv(csvOut, QStringLiteral("ours"));
    }
    {
        ProcessTreeSampler sampler;
        double started = 0;
        const Result r = theirs(tracedFolder, &sampler, &started);
        BatchTimeline t(QStringLiteral("heif-convert -P%1 on the %2 folder").arg(cores).arg(tracedFolder.name),
                        tracedFolder.labels, started, started + r.seconds);
        t.setSamples(sampler);
        t.setFileArguments(theirOutputs(tracedFolder));
        if (timeline)
            std::printf("%s\n", qPrintable(t.text()));
        if (!tracePath.isEmpty())
            t.writeCsv(csvOut, QStringLiteral("heif-convert"));
    }
    if (!tracePath.isEmpty())
        std::printf("timeline written to %s\n", qPrintable(tracePath));
    return 0;
}
