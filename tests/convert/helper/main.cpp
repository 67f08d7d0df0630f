// Runs one piece of the conversion in a process of its own and reports on stdout:
//
//   hold <folder> unnamed|named
//       writes 1 MiB into a temporary output file in folder (named: the ".part" road), says
//       "ready" and waits until stdin closes, without ever publishing it;
//   batch <budget> <threads> <folder> <watermark side> <warm-up file> <file>...
//       converts the files to JPEG in folder with that memory budget (bytes) on that many
//       threads, under a square watermark of that side (0: none), and says
//       "growth <bytes> reserved <bytes>": how much the process's resident memory grew at its
//       peak while the batch ran, and the most the batch reserved. The warm-up file is
//       converted first, so that the libraries' own start-up is not counted. Says
//       "unmeasurable" where the peak cannot be reset;
//   screen <folder> <file>...
//       runs the files as a JPEG batch into folder from the batch screen, as the program does,
//       with the program's handling of SIGTERM, and says "writing" once the first output is
//       there;
//   read <file>
//       reads the file through Qt's own choice of reader ("qt"), through the program's way of
//       opening a picture ("opened": thumbnails, the editor's export, the watermark, the image
//       list) and through its file facts ("transformation"), and says one line for each: the
//       size read, or the transformation the reader tells.
#include "app/startup.h"
#include "batch/iqbatchdialog.h"
#include "batch/iqimagebrowserframe.h"
#include "common/fileutils.h"
#include "convert/batchoptions.h"
#include "convert/iqconvertengine.h"
#include "convert/iqconvertthread.h"
#include "convert/outputfile.h"
#include "imageio/documentinfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QTimer>
#include <QtPlugin>

#include <cstdio>
#include <unistd.h>

Q_IMPORT_PLUGIN(QHeifPlugin)

namespace {

void report(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A line of /proc/self/status in bytes ("VmHWM", "VmRSS"); -1 when it is not there.
qint64 statusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

int hold(const QString &folder, bool named)
{
    OutputFile::setUnnamedFilesAllowed(!named);
    OutputFile::Temporary temporary = OutputFile::writeTemporary(folder, QByteArray(1 << 20, 'x'));
    if (temporary.isNull())
        return 1;
    report(temporary.isUnnamed() ? "ready unnamed" : "ready named");
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}

int batch(const QStringList &args)
{
    const qint64 budget = args.value(0).toLongLong();
    const int threads = args.value(1).toInt();
    BatchOptions *options = batchOptions();
    options->outputDir = args.value(2);
    options->format = FormatJpeg;
    options->overwrite = false;
    options->renameEnabled = false;
    options->resizeEnabled = false;
    const int side = args.value(3).toInt();
    if (side > 0) {
        // The user's watermark, loaded before the batch starts.
        options->stampEnabled = true;
        options->stampImage = QImage(side, side, QImage::Format_ARGB32);
        options->stampImage.fill(QColor(200, 30, 30, 128));
        options->stampOpacity = 200;
    } else {
        options->stampEnabled = false;
    }

    auto run = [&](const QStringList &files) {
        IQConvertThread thread(files, options, new IQConvertEngine(options));
        thread.setMemoryBudget(budget);
        thread.setWorkerThreads(threads);
        thread.run();
        return thread.peakMemoryReserved();
    };
    run({args.value(4)});

    // The peak is measured from here: writing 5 there resets it to the current size.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1 || !clear.flush()) {
        report("unmeasurable");
        return 0;
    }
    clear.close();
    const qint64 before = statusBytes("VmRSS");
    const qint64 reserved = run(args.mid(5));
    const qint64 peak = statusBytes("VmHWM");
    if (before < 0 || peak < 0)
        return 2;
    report("growth " + QByteArray::number(peak - before) + " reserved " + QByteArray::number(reserved));
    return 0;
}

int screen(const QString &folder, const QStringList &files)
{
    quitOnTerminationSignals();
    BatchOptions *options = batchOptions();
    options->outputDir = folder;
    options->overwrite = false;
    options->renameEnabled = false;

    IQImageBrowserFrame frame;
    frame.show();
    frame.addFiles(files);

    // Accepts the batch dialog, and tells once the first output is there.
    QTimer watch;
    bool told = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<IQBatchDialog *>(QApplication::activeModalWidget()))
            dialog->findChild<QPushButton *>(QStringLiteral("convertButton"))->click();
        if (!told && !QDir(folder).entryList(QDir::Files).isEmpty()) {
            told = true;
            report("writing");
        }
    });
    watch.start(5);
    QTimer::singleShot(0, &frame, [&] { frame.startConvert(files); });
    return QApplication::exec();
}

QByteArray sizeOf(const QImage &image)
{
    return image.isNull() ? QByteArrayLiteral("none")
                          : QByteArray::number(image.width()) + 'x' + QByteArray::number(image.height());
}

int read(const QString &path)
{
    report("qt " + sizeOf(QImageReader(path).read()));
    QFile file;
    QImageReader reader;
    report("opened " + sizeOf(openImageReader(path, &file, &reader) ? reader.read() : QImage()));
    DocumentInfo info(path);
    info.detect();
    report("transformation " + QByteArray::number(info.transformation()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    if (mode == QLatin1String("hold"))
        return hold(args.value(1), args.value(2) == QLatin1String("named"));
    if (mode == QLatin1String("batch"))
        return batch(args.mid(1));
    if (mode == QLatin1String("screen"))
        return screen(args.value(1), args.mid(2));
    if (mode == QLatin1String("read"))
        return read(args.value(1));
    return 3;
}
