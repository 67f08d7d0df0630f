// Time from starting the read worker on a HEIF photo to the first frame painted in the image
// view, against a bare decode of the same file through Qt's reader in the same run.
//
//   bench_firstframe [file.heic] [repetitions] [--whole]
//
// The default file is the 12-megapixel photo in ../shared/fixtures/real/ beside the project.
// The two roads alternate, so that both see the same machine load; medians are compared.
// The view is shown on whatever platform Qt runs (offscreen unless QT_QPA_PLATFORM says
// otherwise); "painted" means the viewport has repainted synchronously with the new pixmap.
// The still goes to the view as the viewing page hands it over: what the screen shows of it,
// which for a large photo of another colour space than sRGB is a reduced stand-in until the
// whole picture, converted after it, replaces it; the time until that is printed too. With
// --whole the worker converts the whole picture before the page shows it, as it did before
// stand-ins, for a comparison on the same machine load.
#include "editing/iqimageframev2.h"
#include "imageio/iqimagefile.h"
#include "imageio/iqimagereadthread.h"
#include "view/imageviewerv2.h"
#include "view/viewerwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>
#include <QtPlugin>

#include <algorithm>
#include <cstdio>
#include <vector>

Q_IMPORT_PLUGIN(QHeifPlugin)

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Milliseconds for one decode through QImageReader; negative on failure.
double bareDecode(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    const double ms = timer.nsecsElapsed() / 1e6;
    return image.isNull() ? -1 : ms;
}

// Milliseconds from the worker's start to the viewport painted with the still; negative on
// failure.
struct Steps
{
    std::vector<double> arrived, displayed, whole;
};

// The page's base: hands the still to its view as the viewing page does.
struct Page
{
    Page()
    {
        auto *layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0);
        frame.setupViewer(layout);
        frame.resize(1280, 800);
        frame.show();
    }
    ImageViewerV2 *view() const { return frame.findChild<ViewerWidget *>()->imageViewer(); }

    IQImageFrameV2 frame;
};

bool standIns = true;

double firstFrame(const QString &path, Page &page, QSize &shown, Steps *steps = nullptr)
{
    ImageViewerV2 *viewer = page.view();
    IQImageFile record(path);
    auto *worker = new IQImageReadThread(&record, 0, false);
    if (standIns)
        worker->setShownArea(viewer->viewport()->size() * viewer->devicePixelRatioF());
    QEventLoop loop;
    double ms = -1;
    double whole = -1;
    QElapsedTimer timer;
    QObject::connect(worker, &IQImageReadThread::readStaticFinished, &page.frame,
                     [&](IQImageFile *, QImage image, QImage, bool, QImage screen) {
                         if (!image.isNull()) {
                             const double arrived = timer.nsecsElapsed() / 1e6;
                             page.frame.setImage(image, screen);
                             const double displayed = timer.nsecsElapsed() / 1e6;
                             viewer->viewport()->repaint();
                             ms = timer.nsecsElapsed() / 1e6;
                             if (!page.frame.awaitsScreenCopy())
                                 whole = ms;
                             shown = viewer->sourceSize();
                             if (steps) {
                                 steps->arrived.push_back(arrived);
                                 steps->displayed.push_back(displayed - arrived);
                             }
                         }
                     });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(worker, &QObject::destroyed, &loop, &QEventLoop::quit);
    timer.start();
    worker->start(QThread::InheritPriority);
    loop.exec();
    // The whole picture in place of a stand-in, painted.
    if (whole < 0 && ms >= 0) {
        while (page.frame.awaitsScreenCopy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        viewer->viewport()->repaint();
        whole = timer.nsecsElapsed() / 1e6;
    }
    if (steps)
        steps->whole.push_back(whole);
    page.frame.closeImage();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    standIns = !arguments.removeAll(QStringLiteral("--whole"));

    const QString defaultPhoto =
        QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../shared/fixtures/real/pug.heic");
    const QString path = QFileInfo(arguments.size() > 0 ? arguments.at(0) : defaultPhoto).absoluteFilePath();
    const int repetitions = arguments.size() > 1 ? std::max(1, arguments.at(1).toInt()) : 15;
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "no such file: %s\n", qPrintable(path));
        return 2;
    }

    Page page;
    app.processEvents();

    // Warm-up: file cache, plug-in and decoder set-up.
    QSize shown;
    if (bareDecode(path) < 0 || firstFrame(path, page, shown) < 0) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }

    std::vector<double> bare, first;
    Steps steps;
    for (int i = 0; i < repetitions; ++i) {
        bare.push_back(bareDecode(path));
        first.push_back(firstFrame(path, page, shown, &steps));
    }

    const double b = median(bare);
    const double f = median(first);
    std::printf("file: %s (%dx%d), view 1280x800 on \"%s\", %d repetitions%s\n", qPrintable(path),
                shown.width(), shown.height(), qPrintable(QGuiApplication::platformName()), repetitions,
                standIns ? "" : ", whole picture converted first");
    std::printf("bare decode (QImageReader)        median %8.1f ms  min %8.1f ms\n", b,
                *std::min_element(bare.begin(), bare.end()));
    std::printf("worker start to first painted frame median %6.1f ms  min %8.1f ms\n", f,
                *std::min_element(first.begin(), first.end()));
    std::printf("  of which: still received %.1f ms, handed to the view %.1f ms, painted %.1f ms (medians)\n",
                median(steps.arrived), median(steps.displayed),
                f - median(steps.arrived) - median(steps.displayed));
    std::printf("whole picture painted (after a stand-in, if any) median %.1f ms\n", median(steps.whole));
    std::printf("ratio of medians %.3f (limit 1.2), of minima %.3f\n", f / b,
                *std::min_element(first.begin(), first.end()) / *std::min_element(bare.begin(), bare.end()));
    return f / b <= 1.2 ? 0 : 1;
}
