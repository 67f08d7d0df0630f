// GIF outputs of marked photos: how far the marks (a small two-colour logo, a coloured text and
// a thin border) and the photo's own pixels land from the PNG output of the same edits, and how
// long the GIF batch takes; and the digests of unmarked GIFs, to compare between two builds.
//
//   bench_gifmarks [runs] [photo...]      marks, photo error and time (median of runs, default 5)
//   bench_gifmarks digests <file>...      SHA-256 of each file's unmarked GIF
//
// The default photos are the real ones beside the project (../shared/fixtures/real) and a
// generated 12-megapixel picture of gradients and noise. Every output goes through the batch,
// as the program writes it.
#include "convert/batchoptions.h"
#include "convert/iqconvertengine.h"
#include "convert/iqconvertthread.h"
#include "convert/iqsavingheler.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtPlugin>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

Q_IMPORT_PLUGIN(QHeifPlugin)

namespace {

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// Converts one file with the record's edits into folder; the path of its first output (the first
// image of a multi-image file written as one file each), or empty.
QString convert(const QString &file, BatchOptions *options, const QString &folder, int format)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    options->outputDir = folder;
    options->format = format;
    IQConvertThread thread({file}, options, new IQConvertEngine(options));
    thread.setWorkerThreads(1);
    thread.run();
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    return names.isEmpty() ? QString() : folder + QLatin1Char('/') + names.first();
}

void plain(BatchOptions *options)
{
    options->renameEnabled = false;
    options->overwrite = true;
    options->resizeEnabled = false;
    options->rotateEnabled = false;
    options->borderEnabled = false;
    options->textEnabled = false;
    options->stampEnabled = false;
}

void marks(BatchOptions *options)
{
    QImage logo(32, 32, QImage::Format_ARGB32);
    logo.fill(QColor(230, 20, 30));
    QPainter painter(&logo);
    painter.fillRect(16, 0, 16, 32, QColor(20, 200, 40));
    painter.end();
    options->stampEnabled = true;
    options->stampImage = logo;
    options->stampPosition = PositionTopLeft;
    options->stampX = 0;
    options->stampY = 0;
    options->textEnabled = true;
    options->text = QStringLiteral("Orvalen Lumora");
    options->textColor = QColor(255, 120, 0);
    options->textSizeMode = 1;
    options->textSize = 40;
    options->textPosition = PositionBottomRight;
    options->borderEnabled = true;
    options->borderWidth = 3;
    options->borderColor = QColor(40, 70, 230);
}

QImage readSrgb(const QString &path)
{
    return IQSavingHeler::inSrgb(QImageReader(path).read()).convertToFormat(QImage::Format_RGB32);
}

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
           + std::abs(qBlue(a) - qBlue(b));
}

// A photo-like picture: smooth gradients, a few soft shapes and grain.
QString generatedPhoto(const QString &folder)
{
    const int w = 4000, h = 3000;
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int grain = int(random.bounded(13)) - 6;
            const int r = 60 + 120 * x / w + grain;
            const int g = 90 + 80 * y / h + grain;
            const int b = 140 - 60 * (x + y) / (w + h) + grain;
            line[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    }
    const QString path = folder + QStringLiteral("/generated.png");
    image.save(path);
    return path;
}

int digests(const QStringList &files)
{
    QTemporaryDir dir;
    BatchOptions options;
    plain(&options);
    for (const QString &file : files) {
        const QString gif = convert(file, &options, dir.filePath(QStringLiteral("d")), FormatGif);
        QFile out(gif);
        const QByteArray digest =
            !gif.isEmpty() && out.open(QIODevice::ReadOnly)
                ? QCryptographicHash::hash(out.readAll(), QCryptographicHash::Sha256).toHex()
                : QByteArray("none");
        std::printf("%s  %s\n", digest.constData(), qPrintable(QFileInfo(file).fileName()));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString root = QFileInfo(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath())
                             .absolutePath();
    QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args.first() == QLatin1String("digests"))
        return digests(args.mid(1));

    int runs = 5;
    if (!args.isEmpty() && args.first().toInt() > 0)
        runs = args.takeFirst().toInt();
    QTemporaryDir dir;
    QStringList photos = args;
    if (photos.isEmpty()) {
        for (const char *name : {"pug.heic", "xiaomi.heic", "example.heic"}) {
            const QString path = root + QStringLiteral("/../shared/fixtures/real/") + QLatin1String(name);
            if (QFileInfo::exists(path))
                photos << path;
        }
        photos << generatedPhoto(dir.path());
    }

    std::printf("%-16s %9s %9s %9s %9s %9s %9s\n", "photo", "gif ms", "photo", "photo",
                "marks", "logo", "text");
    std::printf("%-16s %9s %9s %9s %9s %9s %9s\n", "", "(marked)", "plain", "marked", "mean",
                "worst", "worst");
    for (const QString &photo : photos) {
        BatchOptions options;
        plain(&options);
        const QImage plainPng = readSrgb(convert(photo, &options, dir.filePath("a"), FormatPng));
        const QImage plainGif = readSrgb(convert(photo, &options, dir.filePath("b"), FormatGif));
        marks(&options);
        const QImage markedPng = readSrgb(convert(photo, &options, dir.filePath("c"), FormatPng));
        QVector<double> times;
        QString gifPath;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer timer;
            timer.start();
            gifPath = convert(photo, &options, dir.filePath("d"), FormatGif);
            times << double(timer.nsecsElapsed()) / 1e6;
        }
        const QImage markedGif = readSrgb(gifPath);
        if (plainPng.isNull() || plainGif.isNull() || markedPng.isNull() || markedGif.isNull()
            || markedGif.size() != markedPng.size()) {
            std::printf("%-16s could not be converted\n", qPrintable(QFileInfo(photo).fileName()));
            continue;
        }
        // The photo's pixels: those the marks left alone. The marks' pixels: those they
        // changed by more than a trace; the logo's and the text's worst pixels are the
        // largest error over their inner pixels (the logo's first 32 x 32 from the corner
        // inside the border, the text's pixels within 10 of its colour in the PNG).
        double photoPlain = 0, photoMarked = 0, markSum = 0;
        qint64 photoCount = 0, markCount = 0;
        int logoWorst = 0, textWorst = 0;
        const QRgb pickedText = options.textColor.rgb();
        for (int y = 0; y < markedPng.height(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(plainPng.constScanLine(y));
            const auto *b = reinterpret_cast<const QRgb *>(plainGif.constScanLine(y));
            const auto *c = reinterpret_cast<const QRgb *>(markedPng.constScanLine(y));
            const auto *d = reinterpret_cast<const QRgb *>(markedGif.constScanLine(y));
            for (int x = 0; x < markedPng.width(); ++x) {
                if (distance(a[x], c[x]) <= 3) {
                    photoPlain += distance(a[x], b[x]);
                    photoMarked += distance(c[x], d[x]);
                    ++photoCount;
                    continue;
                }
                markSum += distance(c[x], d[x]);
                ++markCount;
                if (x >= 4 && x < 34 && y >= 4 && y < 34)
                    logoWorst = std::max(logoWorst, distance(c[x], d[x]));
                if (distance(c[x], pickedText) <= 10)
                    textWorst = std::max(textWorst, distance(c[x], d[x]));
            }
        }
        std::printf("%-16s %9.1f %9.3f %9.3f %9.2f %9d %9d\n",
                    qPrintable(QFileInfo(photo).fileName().left(16)), median(times),
                    photoPlain / (3.0 * qMax<qint64>(1, photoCount)),
                    photoMarked / (3.0 * qMax<qint64>(1, photoCount)),
                    markSum / (3.0 * qMax<qint64>(1, markCount)), logoWorst, textWorst);
    }
    std::printf("photo: mean error per channel of the GIF against the PNG over the pixels the marks "
                "left alone,\n       without marks and with them; marks: the same over the marks' "
                "pixels;\nworst: largest sum of channel errors over the logo's and the text's "
                "pixels. median of %d runs.\n",
                runs);
    return 0;
}
