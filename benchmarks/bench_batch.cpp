// Batch throughput: a twelve-photo mix of the real photos in ../shared/fixtures/real/ beside
// the project (pug.heic and xiaomi.heic, 12 and 5 megapixels, and the smaller example.heic,
// repeated to make twelve) converted to JPEG quality 90 by IQConvertThread on every core, and
// by heif-convert -q 90 run on all cores at once (xargs -P<cores>). Then one photo alone through
// both, and the batch again with the worker held to one thread. Median of the rounds for each;
// each road runs in a child process so that its peak resident memory is its own. Our child
// also reports the batch's own span, from convertStart to convertEnd: what a user waits for in
// the running program, without the process start and exit that the child adds.
//
//   bench_batch [fixtures folder] [rounds]

#include "convert/batchoptions.h"
#include "convert/iqconvertengine.h"
#include "convert/iqconvertthread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtPlugin>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

Q_IMPORT_PLUGIN(QHeifPlugin)

namespace {

const int kPhotos = 12;

struct Result
{
    double seconds = 0;
    double batchSeconds = 0; // our child only: convertStart to convertEnd
    long maxRssKb = 0;
    bool ok = false;
};

double nowSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Runs argv as a child and returns its wall time and the peak memory of the largest process
// in its tree.
Result runChild(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    Result r;
    const double start = nowSeconds();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return r;
    r.seconds = nowSeconds() - start;
    r.maxRssKb = usage.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// Our child writes its batch span into this file, given as its fifth argument.
double readSpan(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toDouble();
}

// Child: converts every .heic of source into target with the batch worker on `threads`
// threads (0: every core).
int runOurs(int argc, char **argv)
{
    // No window system: the batch needs none, and heif-convert starts without one too.
    QCoreApplication app(argc, argv);
    const QString source = QString::fromLocal8Bit(argv[2]);
    const QString target = QString::fromLocal8Bit(argv[3]);
    const int threads = atoi(argv[4]);
    QStringList files;
    for (const QString &name : QDir(source).entryList({"*.heic"}, QDir::Files, QDir::Name))
        files << source + QLatin1Char('/') + name;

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
                     [&started](int) { started = nowSeconds(); }, Qt::DirectConnection);
    QObject::connect(thread, &IQConvertThread::convertEnd, thread,
                     [&ended](const QStringList &) { ended = nowSeconds(); }, Qt::DirectConnection);
    thread->start();
    thread->wait();
    delete thread;
    if (argc >= 6) {
        QFile span(QString::fromLocal8Bit(argv[5]));
        if (span.open(QIODevice::WriteOnly))
            span.write(QByteArray::number(ended - started, 'f', 4));
    }
    return failed == 0 && !QDir(target).entryList({"*.jpg"}, QDir::Files).isEmpty() ? 0 : 1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Road
{
    std::vector<double> seconds;
    std::vector<double> batchSeconds;
    long maxRssKb = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 5 && std::strcmp(argv[1], "--ours") == 0)
        return runOurs(argc, argv);

    QCoreApplication app(argc, argv);
    const QString defaultFolder = QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                                  + QStringLiteral("/../../shared/fixtures/real");
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : defaultFolder;
    const int rounds = argc > 2 ? qMax(1, atoi(argv[2])) : 3;
    const QStringList mix{"pug.heic", "xiaomi.heic", "example.heic"};
    for (const QString &name : mix)
        if (!QFile::exists(folder + QLatin1Char('/') + name)) {
            std::fprintf(stderr, "%s not found in %s\n", qPrintable(name), qPrintable(folder));
            return 1;
        }
    const QString heifConvert = QStandardPaths::findExecutable(QStringLiteral("heif-convert"));
    if (heifConvert.isEmpty()) {
        std::fprintf(stderr, "heif-convert not found\n");
        return 1;
    }
    const int cores = QThread::idealThreadCount();

    QTemporaryDir tmp;
    const QString batch = tmp.path() + QStringLiteral("/batch");
    const QString single = tmp.path() + QStringLiteral("/single");
    QDir().mkpath(batch);
    QDir().mkpath(single);
    for (int i = 0; i < kPhotos; ++i) {
        const QString name = mix.at(i % mix.size());
        QFile::copy(folder + QLatin1Char('/') + name,
                    batch + QStringLiteral("/p%1_").arg(i, 2, 10, QLatin1Char('0')) + name);
    }
    QFile::copy(folder + QStringLiteral("/pug.heic"), single + QStringLiteral("/pug.heic"));

    auto ours = [&](const QString &source, int threads) {
        const QString out = tmp.path() + QStringLiteral("/out-ours");
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const QString span = tmp.path() + QStringLiteral("/span");
        QFile::remove(span);
        Result r = runChild({QCoreApplication::applicationFilePath().toStdString(), "--ours",
                             source.toStdString(), out.toStdString(), std::to_string(threads),
                             span.toStdString()});
        r.batchSeconds = readSpan(span);
        return r;
    };
    auto theirs = [&](const QString &source) {
        const QString out = tmp.path() + QStringLiteral("/out-theirs");
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const std::string script = "cd '" + source.toStdString() + "' && ls *.heic | xargs -P"
                                   + std::to_string(cores) + " -I{} '" + heifConvert.toStdString()
                                   + "' -q 90 {} '" + out.toStdString() + "/{}.jpg' >/dev/null";
        return runChild({"/bin/sh", "-c", script});
    };

    Road oursBatch, theirsBatch, oursOne, theirsOne, oursSerial;
    auto record = [](Road &road, const Result &r) {
        road.seconds.push_back(r.seconds);
        road.batchSeconds.push_back(r.batchSeconds);
        road.maxRssKb = std::max(road.maxRssKb, r.maxRssKb);
        return r.ok;
    };
    std::printf("%d photos (%s repeated), %d cores, %d rounds\n", kPhotos,
                qPrintable(mix.join(QStringLiteral(", "))), cores, rounds);
    for (int round = 1; round <= rounds; ++round) {
        bool ok = record(oursBatch, ours(batch, 0));
        ok = record(theirsBatch, theirs(batch)) && ok;
        ok = record(oursOne, ours(single, 0)) && ok;
        ok = record(theirsOne, theirs(single)) && ok;
        ok = record(oursSerial, ours(batch, 1)) && ok;
        if (!ok) {
            std::fprintf(stderr, "round %d failed\n", round);
            return 1;
        }
        std::printf("round %d: batch %.2f s (heif-convert -P%d %.2f s), one photo %.3f s "
                    "(heif-convert %.3f s), batch on one thread %.2f s\n",
                    round, oursBatch.seconds.back(), cores, theirsBatch.seconds.back(),
                    oursOne.seconds.back(), theirsOne.seconds.back(), oursSerial.seconds.back());
    }
    const double b = median(oursBatch.seconds), tb = median(theirsBatch.seconds);
    const double o = median(oursOne.seconds), to = median(theirsOne.seconds);
    const double s = median(oursSerial.seconds);
    std::printf("\nmedian of %d rounds\n", rounds);
    const double bb = median(oursBatch.batchSeconds), ob = median(oursOne.batchSeconds);
    std::printf("twelve photos: IQConvertThread %.2f s, heif-convert on %d cores %.2f s, "
                "ratio %.2f\n", b, cores, tb, b / tb);
    std::printf("               the batch alone (convertStart to convertEnd) %.2f s, ratio %.2f\n",
                bb, bb / tb);
    std::printf("one photo:     IQConvertThread %.3f s, heif-convert %.3f s, ratio %.2f\n", o, to,
                o / to);
    std::printf("               the batch alone %.3f s, ratio %.2f\n", ob, ob / to);
    std::printf("twelve photos on one worker thread: %.2f s (%.2f times the time on every core)\n",
                s, s / b);
    std::printf("peak resident memory: IQConvertThread %.1f MiB (batch), %.1f MiB (one thread), "
                "%.1f MiB (one photo); largest heif-convert process %.1f MiB\n",
                oursBatch.maxRssKb / 1024.0, oursSerial.maxRssKb / 1024.0,
                oursOne.maxRssKb / 1024.0, theirsBatch.maxRssKb / 1024.0);
    return 0;
}
