// Animated GIF: our encoder against ImageMagick's convert on the same three 1280x720 frames,
// timed in the same run, and how close the decoded frames come to the source (PSNR).
//
//   bench_gif [photo.heic] [runs]
//
// The frames are a slow pan over the photo (default: the real pug photo beside the project),
// falling back to synthetic gradients with a moving box when no photo can be read.

#include "convert/iqgifsavinghelper.h"
#include "../tests/convert/testtools.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtPlugin>

#include <algorithm>
#include <cmath>
#include <cstdio>

Q_IMPORT_PLUGIN(QHeifPlugin)

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
const char *kConvert = "/usr/bin/convert-im6.q16";

QVector<QImage> panFrames(const QImage &photo)
{
    // Scaled to cover the frame with a margin; the pan moves 24 pixels right and 12 down per
    // frame, like a camera sweep.
    const QImage scaled = photo.scaled(kWidth + 64, kHeight + 64, Qt::KeepAspectRatioByExpanding,
                                       Qt::SmoothTransformation);
    QVector<QImage> frames;
    for (int i = 0; i < 3; ++i)
        frames.append(scaled.copy(24 * i, 12 * i, kWidth, kHeight)
                          .convertToFormat(QImage::Format_RGB32));
    return frames;
}

QVector<QImage> syntheticFrames()
{
    QVector<QImage> frames;
    for (int i = 0; i < 3; ++i) {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                image.setPixel(x, y, qRgb(x * 255 / kWidth, y * 255 / kHeight,
                                          (x / 3 + y / 2 + 40 * i) % 256));
        QPainter painter(&image);
        painter.fillRect(200 + 60 * i, 200, 240, 180, QColor(230, 60, 40));
        frames.append(image);
    }
    return frames;
}

// Mean PSNR of the frames as Qt's GIF reader shows them.
double gifPsnr(const QString &gif, const QVector<QImage> &sources, int *frameCount)
{
    QImageReader reader(gif);
    double total = 0;
    int n = 0;
    for (const QImage &source : sources) {
        const QImage frame = reader.read();
        if (frame.isNull())
            break;
        total += TestTools::psnr(frame, source);
        ++n;
    }
    *frameCount = n;
    return n ? total / n : 0;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

bool encodeOurs(const QVector<QImage> &frames, const QString &path)
{
    IQGifSavingHelper gif;
    if (!gif.open(kWidth, kHeight, path, 10))
        return false;
    bool ok = true;
    for (const QImage &frame : frames)
        ok = gif.writeFrame(frame, 10) && ok;
    return gif.close() && ok;
}

// Milliseconds of one convert run, or -1.
double runConvert(const QStringList &inputs, const QString &output, bool dither)
{
    QStringList args{QStringLiteral("-delay"), QStringLiteral("10"), QStringLiteral("-loop"),
                     QStringLiteral("0")};
    if (!dither)
        args << QStringLiteral("+dither");
    args << inputs << output;
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.start(QString::fromLatin1(kConvert), args);
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Default: the real photos beside the project (../shared/fixtures/real from its root).
    const QString root = QFileInfo(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath())
                             .absolutePath();
    const QString photo = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                   : root + QStringLiteral("/../shared/fixtures/real/pug.heic");
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    QVector<QImage> frames;
    QString what;
    const QImage image = QImageReader(photo).read();
    if (!image.isNull()) {
        frames = panFrames(image);
        what = QStringLiteral("pan over ") + QFileInfo(photo).fileName();
    } else {
        frames = syntheticFrames();
        what = QStringLiteral("synthetic gradients with a moving box");
    }
    std::printf("frames: 3 x %dx%d, %s\n", kWidth, kHeight, qPrintable(what));

    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.gif"));
    QVector<double> ourTimes;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        if (!encodeOurs(frames, ours)) {
            std::fprintf(stderr, "our encoder failed\n");
            return 1;
        }
        ourTimes.append(double(timer.nsecsElapsed()) / 1e6);
    }
    int ourFrames = 0;
    const double ourPsnr = gifPsnr(ours, frames, &ourFrames);
    std::printf("ours:                 %8.1f ms (median of %d), %7lld bytes, PSNR %.2f dB over %d "
                "frames\n",
                median(ourTimes), runs, QFileInfo(ours).size(), ourPsnr, ourFrames);

    if (!QFileInfo(QString::fromLatin1(kConvert)).isExecutable()) {
        std::printf("ImageMagick (%s) is not installed: no comparison\n", kConvert);
        return 0;
    }
    // ImageMagick reads the frames as binary PPM, the cheapest input it has.
    QStringList inputs;
    for (int i = 0; i < frames.size(); ++i) {
        const QString name = dir.filePath(QStringLiteral("f%1.ppm").arg(i));
        frames[i].convertToFormat(QImage::Format_RGB888).save(name, "PPM");
        inputs << name;
    }
    double bestRatio = 0;
    for (bool dither : {false, true}) {
        const QString out = dir.filePath(dither ? QStringLiteral("im-dither.gif")
                                                : QStringLiteral("im-nodither.gif"));
        QVector<double> times;
        for (int r = 0; r < runs; ++r) {
            const double ms = runConvert(inputs, out, dither);
            if (ms < 0) {
                std::fprintf(stderr, "convert failed\n");
                return 1;
            }
            times.append(ms);
        }
        int n = 0;
        const double p = gifPsnr(out, frames, &n);
        std::printf("ImageMagick %-9s %8.1f ms (median of %d), %7lld bytes, PSNR %.2f dB over %d "
                    "frames\n",
                    dither ? "dithered" : "+dither", median(times), runs, QFileInfo(out).size(), p,
                    n);
        if (!dither) {
            bestRatio = median(ourTimes) / median(times);
            std::printf("time ratio ours / ImageMagick +dither: %.2f; PSNR difference: %+.2f dB\n",
                        bestRatio, ourPsnr - p);
        }
    }
    return 0;
}
