// Batch throughput: ten 12-megapixel HEIC photos to JPEG quality 90 through IQConvertThread,
// against heif-convert -q 90 on the same photos, run back to back. Each road runs in a child
// process so that its peak resident memory is its own.
//
//   bench_batch [photo.heic] [rounds]
//
// The photo defaults to the 12-megapixel photo in ../shared/fixtures/real/ beside the project.

#include "convert/batchoptions.h"
#include "convert/iqconvertengine.h"
#include "convert/iqconvertthread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtPlugin>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

Q_IMPORT_PLUGIN(QHeifPlugin)

namespace {

const int kPhotos = 10;

struct Result
{
    double seconds = 0;
    long maxRssKb = 0;
    bool ok = false;
};

double nowSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Runs argv as a child and returns its wall time and its own peak memory.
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

// Child: converts every .heic of source into target with the batch worker.
int runOurs(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString source = QString::fromLocal8Bit(argv[2]);
    const QString target = QString::fromLocal8Bit(argv[3]);
    QStringList files;
    for (const QString &name : QDir(source).entryList({"*.heic"}, QDir::Files, QDir::Name))
        files << source + QLatin1Char('/') + name;

    BatchOptions *options = batchOptions();
    options->outputDir = target;
    options->format = FormatJpeg;
    options->quality = 90;
    options->overwrite = true;
    options->renameEnabled = false;

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer timer;
    timer.start();
    auto *thread = new IQConvertThread(files, options, new IQConvertEngine(options));
    thread->start();
    thread->wait();
    delete thread;
    const qint64 ms = timer.elapsed();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const int written = QDir(target).entryList({"*.jpg"}, QDir::Files).size();
    std::printf("  (inside the child: %lld ms for %d files, %d written; peak resident %.1f MiB "
                "before the batch, %.1f MiB after, so the batch added %.1f MiB)\n",
                static_cast<long long>(ms), int(files.size()), written,
                before.ru_maxrss / 1024.0, after.ru_maxrss / 1024.0,
                (after.ru_maxrss - before.ru_maxrss) / 1024.0);
    return written == files.size() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--ours") == 0)
        return runOurs(argc, argv);

    QCoreApplication app(argc, argv);
    const QString defaultPhoto = QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                                 + QStringLiteral("/../../shared/fixtures/real/pug.heic");
    const QString photo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : defaultPhoto;
    const int rounds = argc > 2 ? qMax(1, atoi(argv[2])) : 3;
    if (!QFile::exists(photo)) {
        std::fprintf(stderr, "photo not found: %s\n", qPrintable(photo));
        return 1;
    }
    const QString heifConvert = QStandardPaths::findExecutable(QStringLiteral("heif-convert"));
    if (heifConvert.isEmpty()) {
        std::fprintf(stderr, "heif-convert not found\n");
        return 1;
    }

    QTemporaryDir tmp;
    const QString source = tmp.path() + QStringLiteral("/in");
    const QString oursOut = tmp.path() + QStringLiteral("/ours");
    const QString theirsOut = tmp.path() + QStringLiteral("/theirs");
    QDir().mkpath(source);
    QDir().mkpath(oursOut);
    QDir().mkpath(theirsOut);
    for (int i = 0; i < kPhotos; ++i)
        QFile::copy(photo, source + QStringLiteral("/photo_%1.heic").arg(i, 2, 10, QLatin1Char('0')));

    QImageReader probe(photo);
    const QSize size = probe.size();
    const double decodedMiB = double(size.width()) * size.height() * 4 / (1024.0 * 1024.0);
    std::printf("%d copies of %s (%dx%d, one decoded RGBA image = %.1f MiB), %d rounds\n",
                kPhotos, qPrintable(QFileInfo(photo).fileName()), size.width(), size.height(),
                decodedMiB, rounds);

    // The reference converts one photo per process, as a shell loop would; its peak memory is
    // the largest of those processes.
    auto theirsRound = [&]() {
        Result total;
        total.ok = true;
        for (int i = 0; i < kPhotos; ++i) {
            const QString name = QStringLiteral("photo_%1").arg(i, 2, 10, QLatin1Char('0'));
            const Result r = runChild({heifConvert.toStdString(), "-q", "90",
                                       (source + "/" + name + ".heic").toStdString(),
                                       (theirsOut + "/" + name + ".jpg").toStdString()});
            total.seconds += r.seconds;
            total.maxRssKb = qMax(total.maxRssKb, r.maxRssKb);
            total.ok = total.ok && r.ok;
        }
        return total;
    };
    auto oursRound = [&]() {
        return runChild({QCoreApplication::applicationFilePath().toStdString(), "--ours",
                         source.toStdString(), oursOut.toStdString()});
    };

    double oursBest = 1e9, theirsBest = 1e9, oursSum = 0, theirsSum = 0;
    long oursRss = 0, theirsRss = 0;
    for (int round = 1; round <= rounds; ++round) {
        const Result ours = oursRound();
        const Result theirs = theirsRound();
        if (!ours.ok || !theirs.ok) {
            std::fprintf(stderr, "round %d failed (ours %d, heif-convert %d)\n", round, ours.ok,
                         theirs.ok);
            return 1;
        }
        std::printf("round %d: IQConvertThread %.3f s/photo, heif-convert %.3f s/photo\n", round,
                    ours.seconds / kPhotos, theirs.seconds / kPhotos);
        oursBest = qMin(oursBest, ours.seconds);
        theirsBest = qMin(theirsBest, theirs.seconds);
        oursSum += ours.seconds;
        theirsSum += theirs.seconds;
        oursRss = qMax(oursRss, ours.maxRssKb);
        theirsRss = qMax(theirsRss, theirs.maxRssKb);
    }
    std::printf("\nper photo (mean of %d rounds): IQConvertThread %.3f s, heif-convert %.3f s, "
                "ratio %.2f\n",
                rounds, oursSum / rounds / kPhotos, theirsSum / rounds / kPhotos,
                oursSum / theirsSum);
    std::printf("per photo (best round):        IQConvertThread %.3f s, heif-convert %.3f s, "
                "ratio %.2f\n",
                oursBest / kPhotos, theirsBest / kPhotos, oursBest / theirsBest);
    std::printf("peak resident memory: IQConvertThread %.1f MiB (%.2f decoded images), "
                "heif-convert %.1f MiB (%.2f decoded images)\n",
                oursRss / 1024.0, oursRss / 1024.0 / decodedMiB, theirsRss / 1024.0,
                theirsRss / 1024.0 / decodedMiB);
    return 0;
}
