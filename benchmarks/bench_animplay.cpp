// Longest time the GUI thread does not answer while the viewing page plays an animation.
//
//   bench_animplay [--seconds S] [--switch] file...
//
// A file "gif:WxH:N" is made as an N-frame GIF of that size whose every frame changes every
// pixel (through the program's GIF encoder); "dots:WxH:N" as a GIF whose canvas is that size
// and whose N frames are single pixels (a few hundred bytes that Qt's reader makes a whole
// canvas of, every frame).
//
// Each file is opened on the page and played for S seconds (default 3); a 1 ms timer on the GUI
// thread records the longest gap between its ticks, and the frames shown are counted. With
// --switch the page then goes on to a small file and its longest GUI stall from the change of
// file until the small file has been shown for 300 ms is reported; then, back on the first file,
// the time the GUI thread spends closing the page's files (the Back button) and its longest
// stall until 300 ms after.
#include "benchgif.h"
#include "stallprobe.h"
#include "editing/iqeditingframe.h"
#include "view/viewerwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtPlugin>

#include <cstdio>
#include <vector>

Q_IMPORT_PLUGIN(QHeifPlugin)

namespace {

void put16(QByteArray &bytes, int value)
{
    bytes.append(char(value & 0xff));
    bytes.append(char((value >> 8) & 0xff));
}

// A canvas of width x height with frames single pixels along its diagonal, 100 ms each.
QString makeDots(const QString &folder, int width, int height, int frames)
{
    QByteArray bytes("GIF89a");
    put16(bytes, width);
    put16(bytes, height);
    bytes.append(char(0x80)); // global table of two colours
    bytes.append(char(0));
    bytes.append(char(0));
    bytes.append("\x00\x00\x00\xff\xff\xff", 6);
    bytes.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int f = 0; f < frames; ++f) {
        bytes.append("\x21\xf9\x04\x04", 4); // kept, not transparent
        put16(bytes, 10);
        bytes.append(char(0));
        bytes.append(char(0));
        bytes.append(char(0x2c));
        put16(bytes, (f * 37) % width);
        put16(bytes, (f * 53) % height);
        put16(bytes, 1);
        put16(bytes, 1);
        bytes.append(char(0));
        // Minimum code size 2; clear, index 1, end as 3-bit codes.
        bytes.append("\x02\x02\x4c\x01\x00", 5);
    }
    bytes.append(char(0x3b));
    const QString path = QStringLiteral("%1/dots-%2x%3-%4.gif").arg(folder).arg(width).arg(height).arg(frames);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    int seconds = 3;
    bool switching = false;
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--seconds") && i + 1 < argc) {
            seconds = QString::fromLocal8Bit(argv[++i]).toInt();
            continue;
        }
        if (arg == QLatin1String("--switch")) {
            switching = true;
            continue;
        }
        const bool full = arg.startsWith(QLatin1String("gif:"));
        if (full || arg.startsWith(QLatin1String("dots:"))) {
            const QStringList p = arg.mid(arg.indexOf(QLatin1Char(':')) + 1).split(QLatin1Char(':'));
            const QStringList wh = p.value(0).split(QLatin1Char('x'));
            const int w = wh.value(0).toInt(), h = wh.value(1).toInt(), n = p.value(1).toInt();
            arg = full ? makeChangingGif(dir.path(), w, h, n) : makeDots(dir.path(), w, h, n);
        }
        if (arg.isEmpty()) {
            std::fprintf(stderr, "cannot make %s\n", argv[i]);
            return 1;
        }
        files << arg;
    }

    const QString small = dir.filePath(QStringLiteral("small.png"));
    if (switching) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        if (!image.save(small)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(small));
            return 1;
        }
    }

    const auto settle = [&app](int ms) {
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < ms)
            app.processEvents(QEventLoop::AllEvents, 5);
    };

    StallProbe probe;
    for (const QString &file : files) {
        IQEditingFrame page;
        page.resize(1200, 900);
        page.show();
        page.setItems(switching ? QStringList{file, small} : QStringList{file}, 0);
        auto *viewer = page.findChild<ViewerWidget *>();
        int shown = 0;
        QObject::connect(viewer, &ViewerWidget::frameChanged, [&shown] { ++shown; });
        // Settled after the read (which runs in a nested loop of its own).
        settle(300);
        shown = 0;
        probe.restart();
        QElapsedTimer played;
        played.start();
        while (played.elapsed() < seconds * 1000)
            app.processEvents(QEventLoop::AllEvents, 5);
        std::printf("%-32s %5dx%-5d played %d s: %3d frames shown, longest GUI stall %4lld ms\n",
                    qPrintable(file.section(QLatin1Char('/'), -1)), page.image().width(),
                    page.image().height(), seconds, shown, probe.longestMs());
        std::fflush(stdout);
        if (switching) {
            probe.restart();
            page.findChild<QListWidget *>(QStringLiteral("fileListWidget"))->setCurrentRow(1);
            settle(300);
            std::printf("%-32s switched to a small file: longest GUI stall %4lld ms\n",
                        qPrintable(file.section(QLatin1Char('/'), -1)), probe.longestMs());
            // Back to the large file, played as long again, then closed.
            page.findChild<QListWidget *>(QStringLiteral("fileListWidget"))->setCurrentRow(0);
            settle(seconds * 1000);
            const QSize shownThen = page.image().size();
            probe.restart();
            QElapsedTimer closing;
            closing.start();
            page.clearItems();
            const qint64 closingMs = closing.elapsed();
            settle(300);
            std::printf("%-32s %5dx%-5d closed: GUI thread %4lld ms, longest GUI stall %4lld ms\n",
                        qPrintable(file.section(QLatin1Char('/'), -1)), shownThen.width(), shownThen.height(),
                        closingMs, probe.longestMs());
            std::fflush(stdout);
        }
        page.clearItems();
    }
    return 0;
}
