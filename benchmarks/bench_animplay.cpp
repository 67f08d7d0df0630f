// Longest time the GUI thread does not answer while the viewing page plays an animation.
//
//   bench_animplay [--seconds S] file...
//
// A file "gif:WxH:N" is made as an N-frame GIF of that size whose every frame changes every
// pixel (through the program's GIF encoder); "dots:WxH:N" as a GIF whose canvas is that size
// and whose N frames are single pixels (a few hundred bytes that Qt's reader makes a whole
// canvas of, every frame).
//
// Each file is opened on the page and played for S seconds (default 3); a 1 ms timer on the GUI
// thread records the longest gap between its ticks, and the frames shown are counted.
#include "benchgif.h"
#include "stallprobe.h"
#include "editing/iqeditingframe.h"
#include "view/viewerwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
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
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--seconds") && i + 1 < argc) {
            seconds = QString::fromLocal8Bit(argv[++i]).toInt();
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

    StallProbe probe;
    for (const QString &file : files) {
        IQEditingFrame page;
        page.resize(1200, 900);
        page.show();
        page.setItems({file}, 0);
        auto *viewer = page.findChild<ViewerWidget *>();
        int shown = 0;
        QObject::connect(viewer, &ViewerWidget::frameChanged, [&shown] { ++shown; });
        // Settled after the read (which runs in a nested loop of its own).
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            app.processEvents(QEventLoop::AllEvents, 5);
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
        page.clearItems();
    }
    return 0;
}
