// Longest time the GUI thread does not answer while the viewing page opens files.
//
//   bench_seqopen file...   (a file "gif:WxH:N" is made as an N-frame GIF of that size)
//
// Each file is opened on the page as a double click on its tile does, then the next in the
// strip is selected; a 1 ms timer on the GUI thread records the longest gap between its ticks
// until the page has shown the file.
#include "benchgif.h"
#include "stallprobe.h"
#include "editing/iqeditingframe.h"
#include "imageio/qheicmovie.h"
#include "imageio/qstdmovie.h"
#include "view/viewerwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtPlugin>

#include <cstdio>
#include <vector>

Q_IMPORT_PLUGIN(QHeifPlugin)

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("gif:"))) {
            const QStringList p = arg.mid(4).split(QLatin1Char(':'));
            const QStringList wh = p.value(0).split(QLatin1Char('x'));
            arg = makeChangingGif(dir.path(), wh.value(0).toInt(), wh.value(1).toInt(), p.value(1).toInt());
        }
        files << arg;
    }
    // The movies alone: what the view does on the GUI thread to show a first frame and to step.
    for (const QString &file : files) {
        QMovieProxy *movie = nullptr;
        QElapsedTimer t;
        t.start();
        if (file.endsWith(QLatin1String(".gif"))) {
            auto *m = new QStdMovie;
            m->open(file, "gif");
            movie = m;
        } else {
            auto *m = new QHEICMovie;
            m->open(file);
            m->jumpToFrame(0);
            movie = m;
        }
        const qint64 opened = t.restart();
        movie->decodeCurrentFrame();
        const qint64 first = t.restart();
        ViewerWidget view;
        view.resize(1200, 800);
        view.show();
        view.displayAnimation(movie);
        view.stopPlayback();
        const qint64 shown = t.restart();
        const bool quick = movie->canJumpQuickly(1);
        movie->jumpToNextFrame();
        const QPixmap next = movie->currentPixmap();
        const qint64 step = t.restart();
        std::printf("%-40s open %lld ms, first frame %lld ms, display %lld ms, next frame %s %lld ms\n",
                    qPrintable(file.section(QLatin1Char('/'), -1)), opened, first, shown,
                    quick ? "(quick)" : "(prepared)", step);
        QHEICMovie::waitForDecodesAhead();
    }
    IQEditingFrame page;
    page.resize(1200, 900);
    page.show();
    StallProbe probe;
    auto *strip = page.findChild<QListWidget *>(QStringLiteral("fileListWidget"));
    for (int i = 0; i < files.size(); ++i) {
        QElapsedTimer total;
        total.start();
        probe.restart();
        if (i == 0)
            page.setItems(files, 0);
        else
            strip->setCurrentRow(i);
        // The read runs in a nested loop; let what it queued settle.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 400)
            app.processEvents(QEventLoop::AllEvents, 5);
        std::printf("%-40s %5dx%-5d longest GUI stall %4lld ms (open to settled %lld ms)\n",
                    qPrintable(files.at(i).section(QLatin1Char('/'), -1)), page.image().width(),
                    page.image().height(), probe.longestMs(), total.elapsed() - 400);
        // Zooming what is shown: each step's call and the scaling it leaves for the loop.
        for (int step = 0; step < 3; ++step) {
            probe.restart();
            QElapsedTimer call;
            call.start();
            if (step == 0)
                page.zoomActual();
            else if (step == 1)
                page.zoomIn();
            else
                page.zoomFit();
            const qint64 inCall = call.elapsed();
            QElapsedTimer after;
            after.start();
            while (after.elapsed() < 300)
                app.processEvents(QEventLoop::AllEvents, 5);
            std::printf("    zoom %-6s call %4lld ms, longest stall after %4lld ms\n",
                        step == 0 ? "actual" : step == 1 ? "in" : "fit", inCall, probe.longestMs());
        }
    }
    return 0;
}
