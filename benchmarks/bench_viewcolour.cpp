// Opening a photo on the viewing page: time until it is shown and painted, and the memory of
// the program's process (resident 5 s later, once the strip's thumbnail is done too, and the
// peak since the file was chosen); whether the view's pixmap shares the page's pixels.
//
//   bench_viewcolour file...     (BENCH_TIMELINE=1 prints the memory every half second)
//   bench_viewcolour --convert   the conversion alone, against Qt's
#include "common/embeddedresources.h"
#include "common/screencolour.h"
#include "editing/iqeditingframe.h"
#include "view/viewerwidget.h"

#include <QApplication>
#include <QColorSpace>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtPlugin>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

Q_IMPORT_PLUGIN(QHeifPlugin)

namespace {

// Only exact equality with Qt's sRGB or Display P3 space gets a name, so a profile that is close
// to either but not equal is reported as "another colour space"; an invalid space is checked first
// so it never reaches those comparisons.
const char *spaceName(const QColorSpace &space)
{
    if (!space.isValid())
        return "no colour space";
    if (space == QColorSpace(QColorSpace::SRgb))
        return "sRGB";
    return space == QColorSpace(QColorSpace::DisplayP3) ? "Display P3" : "another colour space";
}

// Returns the first number after the key on its line of /proc/self/status, which is in kB, or -1
// when the file cannot be opened or the key is absent; callers divide by 1024, so -1 prints as 0
// MiB.
long statusKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

// Writing "5" to clear_refs resets the kernel's VmHWM peak to the current resident size, so the
// peak printed later covers only the time since this file was chosen; if the write fails, the peak
// is the whole process's.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    initEmbeddedResources();
    // In this mode no page is built, and the program returns after the two sizes.
    if (argc > 1 && qstrcmp(argv[1], "--convert") == 0) {
        // The conversion alone: ScreenColour against Qt's whole-image conversion.
        for (const QSize size : {QSize(4032, 3024), QSize(12288, 16384)}) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(qRgb(10, 200, 30));
            // One flat colour tagged Display P3 gives both conversions the same input; the
            // comparison below needs equal size, format and pixels.
            image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
            QElapsedTimer timer;
            timer.start();
            const QImage ours = ScreenColour::forScreen(image);
            const double oursMs = timer.nsecsElapsed() / 1e6;
            timer.restart();
            const QImage qt = image.convertedToColorSpace(QColorSpace::SRgb);
            const double qtMs = timer.nsecsElapsed() / 1e6;
            std::printf("%dx%d: ScreenColour %.0f ms, Qt %.0f ms, same pixels: %s\n", size.width(),
                        size.height(), oursMs, qtMs, ours == qt ? "yes" : "no");
        }
        return 0;
    }
    IQEditingFrame page;
    page.resize(1280, 900);
    page.show();
    app.processEvents();
    for (int i = 1; i < argc; ++i) {
        const QString path = QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath();
        // Emptying the page and running the loop first keeps the previous file out of the "before"
        // figure.
        page.clearItems();
        app.processEvents();
        const long before = statusKiB("VmRSS:");
        resetPeak();
        QElapsedTimer timer;
        timer.start();
        std::atomic<bool> sampling{true};
        std::vector<std::pair<double, long>> samples;
        // Records elapsed ms and resident MiB every 50 ms; main reads samples only after join, so
        // the vector has a single writer at a time.
        std::thread sampler([&] {
            while (sampling) {
                samples.emplace_back(timer.nsecsElapsed() / 1e6, statusKiB("VmRSS:") / 1024);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        page.setItems({path}, 0);
        const double shown = timer.nsecsElapsed() / 1e6;
        ViewerWidget *view = page.findChild<ViewerWidget *>();
        // A synchronous repaint, so "painted" includes one full paint of the viewport.
        view->imageViewer()->viewport()->repaint();
        const double painted = timer.nsecsElapsed() / 1e6;
        // 100 rounds of 50 ms give the roughly 5 s of event handling in which the strip's
        // thumbnail completes.
        for (int wait = 0; wait < 100; ++wait) {
            app.processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        sampling = false;
        sampler.join();
        if (qEnvironmentVariableIsSet("BENCH_TIMELINE"))
            for (size_t k = 0; k < samples.size(); k += 10)
                std::printf("  %.0f ms: %ld MiB\n", samples[k].first, samples[k].second);
        const QImage image = page.image();
        // Counts as shared only when the pixmap's image data starts at the page image's own
        // address; no shared pixmap means "a copy".
        const bool shared = view->sharedPixmap()
                            && view->sharedPixmap()->toImage().constBits() == image.constBits();
        std::printf("%s: %dx%d %s, shown %.0f ms, painted %.0f ms, pixmap %s; RSS %ld -> %ld MiB, peak %ld MiB\n",
                    qPrintable(QFileInfo(path).fileName()), image.width(), image.height(),
                    spaceName(image.colorSpace()),
                    shown, painted, shared ? "shares the image" : "a copy", before / 1024,
                    statusKiB("VmRSS:") / 1024, statusKiB("VmHWM:") / 1024);
    }
    page.clearItems();
    return 0;
}
