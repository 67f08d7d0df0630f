// A long session as a user has it: what the program holds (descriptors by kind, memory,
// helper processes, zombies, threads) after each round of work and after idling.
//
//   bench_session [rounds] [file...]
//
// Without files it takes the real photos of the shared fixtures (when present) and the test
// data, copied many times into a temporary folder, damaged files among them. Each round adds
// and removes every copy on the batch screen, opens the viewing page on them and switches files
// while they are still loading, runs batches (every third stopped in the middle) and exports the
// picture shown a few times. A line is printed after each round and after a few seconds of idle:
// nothing should grow from one round to the next.
#include "batch/iqimagebrowserframe.h"
#include "convert/batchoptions.h"
#include "convert/iqconvertengine.h"
#include "convert/iqconvertthread.h"
#include "editing/iqeditingframe.h"
#include "editing/iqexportdialog.h"
#include "imageio/heifdecoderpool.h"
#include "imageio/qheicmovie.h"
#include "imageio/qstdmovie.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtPlugin>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <map>

Q_IMPORT_PLUGIN(QHeifPlugin)

namespace {

struct Snapshot
{
    std::map<QString, int> fds; // by kind
    int totalFds = 0;
    qint64 rssKb = 0;
    qint64 shmemKb = 0;
    int threads = 0;
    int helpers = 0;
    int zombies = 0;
    qint64 helperRssKb = 0;
    qint64 heapKb = 0; // what malloc has handed out and not had back
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 statusField(const QByteArray &status, const char *name)
{
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith(name))
            return line.mid(int(qstrlen(name))).simplified().split(' ').value(0).toLongLong();
    return 0;
}

Snapshot snapshot()
{
    Snapshot s;
    const QDir fdDir(QStringLiteral("/proc/self/fd"));
    for (const QString &name : fdDir.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fdDir.filePath(name));
        const QString link = QString::fromLocal8Bit(
            [&] {
                char buffer[512] = {};
                const ssize_t n = ::readlink(qPrintable(fdDir.filePath(name)), buffer, sizeof(buffer) - 1);
                return QByteArray(buffer, n > 0 ? int(n) : 0);
            }());
        Q_UNUSED(target);
        QString kind = QStringLiteral("file");
        if (link.startsWith(QLatin1String("/memfd:")))
            kind = QStringLiteral("memfd");
        else if (link.startsWith(QLatin1String("socket:")))
            kind = QStringLiteral("socket");
        else if (link.startsWith(QLatin1String("pipe:")))
            kind = QStringLiteral("pipe");
        else if (link.startsWith(QLatin1String("anon_inode:")))
            kind = link.mid(11);
        else if (link.startsWith(QLatin1String("/dev/")))
            kind = QStringLiteral("dev");
        else if (link.isEmpty())
            continue; // the listing's own descriptor, gone already
        ++s.fds[kind];
        ++s.totalFds;
    }
    const QByteArray status = readAll(QStringLiteral("/proc/self/status"));
    s.rssKb = statusField(status, "VmRSS:");
    s.shmemKb = statusField(status, "RssShmem:");
    s.threads = int(statusField(status, "Threads:"));
    const struct mallinfo2 heap = ::mallinfo2();
    s.heapKb = qint64(heap.uordblks + heap.hblkhd) / 1024;
    const QString self = QString::number(::getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!pid.at(0).isDigit())
            continue;
        const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
        const int close = stat.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.value(1) != self.toLatin1())
            continue;
        if (fields.value(0) == "Z") {
            ++s.zombies;
            continue;
        }
        ++s.helpers;
        s.helperRssKb += statusField(readAll(QStringLiteral("/proc/%1/status").arg(pid)), "VmRSS:");
    }
    return s;
}

void print(const char *what, int round, const Snapshot &s)
{
    QString kinds;
    for (const auto &kind : s.fds)
        kinds += QStringLiteral(" %1=%2").arg(kind.first).arg(kind.second);
    std::printf("%-10s %3d  fds %4d (%s)  rss %7lld kB  heap %7lld kB  shmem %7lld kB  threads %3d  helpers %2d (rss %7lld kB)"
                "  zombies %d\n",
                what, round, s.totalFds, qPrintable(kinds.trimmed()), s.rssKb, s.heapKb, s.shmemKb, s.threads, s.helpers,
                s.helperRssKb, s.zombies);
    std::fflush(stdout);
}

void spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ::usleep(2000);
    }
}

// Answers the export dialog with its convert button and any message box with OK.
struct ModalAnswerer : QObject
{
    ModalAnswerer()
    {
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, [] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *dialog = qobject_cast<IQExportDialog *>(modal)) {
                if (auto *button = dialog->findChild<QPushButton *>(QStringLiteral("convertButton")))
                    button->click();
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                box->accept();
            }
        });
        timer.start();
    }
    QTimer timer;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    qRegisterMetaType<QHEICMovie>("QHEICMovie");
    qRegisterMetaType<QStdMovie>("QStdMovie");
    HeifDecoderPool::instance().prestart();

    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 4;
    QStringList sources;
    for (int i = 2; i < argc; ++i)
        sources << QString::fromLocal8Bit(argv[i]);
    if (sources.isEmpty()) {
        const QString root = QStringLiteral(LUMORA_SOURCE_DIR);
        for (const QString &folder : {root + QStringLiteral("/../shared/fixtures/real"), root + QStringLiteral("/tests/data")}) {
            QDirIterator it(folder, {QStringLiteral("*.heic"), QStringLiteral("*.heif"), QStringLiteral("*.gif"),
                                     QStringLiteral("*.webp"), QStringLiteral("*.jpg"), QStringLiteral("*.png")},
                            QDir::Files);
            while (it.hasNext()) {
                const QString path = it.next();
                // Files that only decode slowly on purpose are left out; they would set the pace.
                if (!path.contains(QLatin1String("40000")) && !path.contains(QLatin1String("17000")))
                    sources << path;
            }
        }
    }
    QTemporaryDir dir;
    QStringList copies;
    for (int copy = 0; copies.size() < 300; ++copy)
        for (const QString &source : sources) {
            const QString target = dir.filePath(QStringLiteral("%1-%2").arg(copy).arg(QFileInfo(source).fileName()));
            QFile::copy(source, target);
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            copies << target;
        }
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    std::printf("%d files (%d sources) in %s\n", int(copies.size()), int(sources.size()), qPrintable(dir.path()));

    spin(500);
    print("start", 0, snapshot());

    IQImageBrowserFrame batchScreen;
    batchScreen.resize(1000, 700);
    batchScreen.show();
    IQEditingFrame page;
    page.resize(1200, 800);
    page.show();
    ModalAnswerer answerer;
    int batches = 0;

    for (int round = 1; round <= rounds; ++round) {
        // The batch screen: every copy added, thumbnails read, then all removed; once before
        // the thumbnails are done too.
        for (int pass = 0; pass < 2; ++pass) {
            batchScreen.addFiles(copies);
            spin(pass == 0 ? 300 : 6000);
            if (auto *tiles = batchScreen.findChild<QListWidget *>(QStringLiteral("tileListView")))
                tiles->selectAll();
            batchScreen.removeSelected();
            spin(200);
        }
        print("tiles", round, snapshot());

        // The viewing page: a strip of a hundred files, switched while they load.
        const QStringList strip = copies.mid((round * 37) % 200, 100);
        page.setItems(strip, 0);
        auto *list = page.findChild<QListWidget *>(QStringLiteral("fileListWidget"));
        for (int step = 0; step < 60 && list; ++step) {
            QTimer::singleShot(step % 3 == 0 ? 0 : 15, [list, step] { list->setCurrentRow((step * 7) % list->count()); });
            spin(step % 10 == 0 ? 600 : 40); // now and then a sequence plays a while
        }
        spin(1000);
        // Exports of what is shown (and a few files that cannot be shown).
        for (int e = 0; e < 3 && list; ++e) {
            list->setCurrentRow(e * 5);
            spin(300);
            page.exportCurrentFile();
            spin(100);
        }
        page.clearItems();
        spin(500);
        print("viewing", round, snapshot());

        // Batches: every third stopped in the middle.
        BatchOptions *options = batchOptions();
        options->outputDir = out;
        options->overwrite = true;
        for (int b = 0; b < 5; ++b, ++batches) {
            auto *thread = new IQConvertThread(copies.mid((batches * 13) % 250, 40), options, new IQConvertEngine(options));
            QEventLoop loop;
            QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
            QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
            thread->start();
            if (batches % 3 == 2)
                QTimer::singleShot(300, thread, [thread] { thread->stop(); });
            loop.exec();
            spin(50);
        }
        print("batches", round, snapshot());
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        spin(3000);
        print("idle", round, snapshot());
    }
    // Pool threads end after half a minute without work.
    spin(35000);
    print("end-idle", rounds, snapshot());
    ::malloc_trim(0);
    print("trimmed", rounds, snapshot());
    // Where the resident memory is, mapping by mapping, for a look afterwards.
    if (!qEnvironmentVariableIsEmpty("LUMORA_SESSION_SMAPS"))
    {
        QFile smaps(QStringLiteral("/proc/self/smaps"));
        QFile copy(qEnvironmentVariable("LUMORA_SESSION_SMAPS"));
        if (smaps.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
            copy.write(smaps.readAll());
    }
    return 0;
}
