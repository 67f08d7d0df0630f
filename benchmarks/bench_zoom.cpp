// Repaint time of wheel zooming a 12-megapixel image in the image view.
//
//   bench_zoom [file.heic] [steps]
//
// The default file is the 12-megapixel photo in ../shared/fixtures/real/ beside the project;
// when it cannot be read (no file, no HEIF decoder) a synthetic 4032 x 3024 image stands in.
// The view is 1280 x 800 on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
// One step is one wheel event at a moving cursor position followed by a synchronous repaint
// of the viewport; the steps zoom in ten times, out ten times, and so on.
#include "view/imageviewerv2.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>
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

QImage syntheticPhoto()
{
    QImage image(4032, 3024, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(220, 180, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    for (int x = 0; x < image.width(); x += 64)
        painter.drawLine(x, 0, image.width() - x, image.height());
    return image;
}

void wheel(QWidget *viewport, QPoint position, int delta)
{
    QWheelEvent event(QPointF(position), QPointF(viewport->mapToGlobal(position)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &event);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QString path = QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                   + QStringLiteral("/../../shared/fixtures/real/pug.heic");
    if (argc > 1)
        path = QString::fromLocal8Bit(argv[1]);
    const int steps = argc > 2 ? std::max(1, atoi(argv[2])) : 50;

    QElapsedTimer clock;
    clock.start();
    QImage image;
    if (QFileInfo::exists(path)) {
        QImageReader reader(path);
        image = reader.read();
    }
    const bool real = !image.isNull();
    if (!real)
        image = syntheticPhoto();
    std::printf("image: %s %dx%d (%.0f ms to get it)\n", real ? qPrintable(QFileInfo(path).fileName()) : "synthetic",
                image.width(), image.height(), double(clock.nsecsElapsed()) / 1e6);

    QWidget host;
    auto *layout = new QHBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new ImageViewerV2(&host);
    layout->addWidget(view);
    host.resize(1280, 800);
    host.show();
    QCoreApplication::processEvents();

    view->displayPixmap(new QPixmap(QPixmap::fromImage(image)));
    view->viewport()->repaint();
    std::printf("view %dx%d, device pixel ratio %.1f, fit scale %.4f\n", view->viewport()->width(),
                view->viewport()->height(), view->devicePixelRatioF(), double(view->currentScale()));

    std::vector<double> times;
    times.reserve(size_t(steps));
    for (int i = 0; i < steps; ++i) {
        const int delta = (i / 10) % 2 == 0 ? 120 : -120;
        const QPoint cursor(200 + (i * 97) % 880, 150 + (i * 53) % 500);
        clock.restart();
        wheel(view->viewport(), cursor, delta);
        view->viewport()->repaint();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const auto [fastest, slowest] = std::minmax_element(times.begin(), times.end());
    std::printf("wheel zoom + repaint over %d steps: median %.2f ms, min %.2f ms, max %.2f ms\n", steps,
                median(times), *fastest, *slowest);

    // The same steps through grab(), which renders the whole view into a new pixmap.
    view->setFitMode(FitWindow);
    times.clear();
    for (int i = 0; i < steps; ++i) {
        const int delta = (i / 10) % 2 == 0 ? 120 : -120;
        const QPoint cursor(200 + (i * 97) % 880, 150 + (i * 53) % 500);
        clock.restart();
        wheel(view->viewport(), cursor, delta);
        const QPixmap frame = view->grab();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (frame.isNull())
            return 1;
    }
    std::printf("wheel zoom + grab over %d steps: median %.2f ms\n", steps, median(times));
    return 0;
}
