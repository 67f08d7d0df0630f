#pragma once

// Helpers shared by the saver, GIF, JPEG writer and batch tests.

#include "convert/batchoptions.h"
#include "convert/iqgifsavinghelper.h"
#include "imageio/heifdecoderpool.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QVector>

#include <sys/resource.h>
#include <algorithm>
#include <cmath>
#include <csignal>

namespace TestTools {

// Lowers the largest file this process may write, so that writes fail the way they fail on a
// full disk (EFBIG instead of a signal); restores the old limit when it goes.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool active() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

// Descriptors this process holds open now.
inline int openDescriptors()
{
    // The listing's own descriptor is among them; it is there at every count alike.
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

// Empty when no more descriptors are open than `before` counted, else what is left. There may be
// fewer: threads of Qt's pools that earlier tests used end once idle for a while, and close theirs.
inline QByteArray descriptorsLeftOpen(int before)
{
    const int now = openDescriptors();
    if (now <= before)
        return QByteArray();
    return QByteArray::number(now) + " descriptors open, " + QByteArray::number(before) + " before";
}

// The descriptors open once no decoder helper is left: helpers that earlier tests told to end
// are reaped on a thread of the pool and close theirs whenever that comes, which may fall in the
// middle of a count. A test that compares counts takes the first one this way.
inline int settledDescriptors()
{
    HeifDecoderPool::instance().shutDownIdle();
    return openDescriptors();
}

// Lets this process open only a few more files than it holds now, as if it had reached the
// usual limit of open files; restores the old limit when it goes.
class OpenFileLimit
{
public:
    explicit OpenFileLimit(int more)
    {
        getrlimit(RLIMIT_NOFILE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = rlim_t(openDescriptors() + more);
        m_active = limit.rlim_cur <= m_old.rlim_cur && setrlimit(RLIMIT_NOFILE, &limit) == 0;
    }
    ~OpenFileLimit() { setrlimit(RLIMIT_NOFILE, &m_old); }
    OpenFileLimit(const OpenFileLimit &) = delete;
    OpenFileLimit &operator=(const OpenFileLimit &) = delete;
    bool active() const { return m_active; }

private:
    rlimit m_old{};
    bool m_active = false;
};

inline QString imageMagick(const char *tool)
{
    const QString path = QStringLiteral("/usr/bin/%1-im6.q16").arg(QLatin1String(tool));
    return QFileInfo(path).isExecutable() ? path : QString();
}

// The frames of a GIF as ImageMagick shows them (coalesced), read strictly: any warning of the
// decoder is an error. Empty with *error set when it fails; *error stays empty and the result
// is empty when ImageMagick is not installed.
inline QVector<QImage> imageMagickFrames(const QString &gif, QString *error)
{
    error->clear();
    const QString convert = imageMagick("convert");
    if (convert.isEmpty())
        return {};
    QTemporaryDir dir;
    QProcess p;
    p.start(convert, {QStringLiteral("-regard-warnings"), gif, QStringLiteral("-coalesce"),
                      dir.filePath(QStringLiteral("f-%03d.png"))});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QString::fromLocal8Bit(p.readAllStandardError());
        if (error->isEmpty())
            *error = QStringLiteral("convert failed");
        return {};
    }
    QVector<QImage> frames;
    const QStringList names = QDir(dir.path()).entryList({QStringLiteral("f-*.png")}, QDir::Files,
                                                         QDir::Name);
    for (const QString &name : names)
        frames.append(QImage(dir.filePath(name)).convertToFormat(QImage::Format_RGB32));
    return frames;
}

// identify's verbose report of a file; empty when ImageMagick is not installed.
inline QString imageMagickReport(const QString &file)
{
    const QString identify = imageMagick("identify");
    if (identify.isEmpty())
        return QString();
    QProcess p;
    p.start(identify, {QStringLiteral("-verbose"), file});
    p.waitForFinished(60000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

inline double psnr(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size() || x.isNull())
        return 0;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int dr = qRed(p[col]) - qRed(q[col]);
            const int dg = qGreen(p[col]) - qGreen(q[col]);
            const int db = qBlue(p[col]) - qBlue(q[col]);
            sum += dr * dr + dg * dg + db * db;
        }
    }
    const double mse = sum / (3.0 * x.width() * x.height());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The first step of a JPEG file's first quantisation table (the luminance DC step), which
// follows from the quality it was written with; -1 when the file has no table.
inline int firstQuantisationStep(const QByteArray &jpeg)
{
    const int at = jpeg.indexOf(QByteArray("\xFF\xDB", 2));
    if (at < 0 || at + 5 >= jpeg.size())
        return -1;
    return uchar(jpeg[at + 5]);
}

// A photo-like picture that any build makes alike: smooth gradients of many colours, a few
// soft round shapes and grain, in muted colours (no pixel is far from grey).
inline QImage photoLike(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = seed * 2654435761u + 1;
    auto grain = [&state] {
        state = state * 1664525u + 1013904223u;
        return int((state >> 24) % 15) - 7;
    };
    const int cx[3] = {width / 4, width / 2, 3 * width / 4};
    const int cy[3] = {height / 3, 2 * height / 3, height / 2};
    const qint64 radius = qint64(std::min(width, height)) / 5;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int r = 70 + 100 * x / width;
            int g = 80 + 90 * y / height;
            int b = 150 - 70 * (x + y) / (width + height);
            for (int k = 0; k < 3; ++k) {
                const qint64 dx = x - cx[k], dy = y - cy[k];
                const qint64 d2 = dx * dx + dy * dy;
                if (d2 < radius * radius) {
                    const int lift = int(40 - 40 * d2 / (radius * radius));
                    r += k == 0 ? lift : -lift / 2;
                    g += k == 1 ? lift : -lift / 3;
                    b += k == 2 ? lift : 0;
                }
            }
            const int n = grain();
            line[x] = qRgb(std::clamp(r + n, 0, 255), std::clamp(g + n, 0, 255),
                           std::clamp(b + n, 0, 255));
        }
    }
    return image;
}

// Writes an animated GIF of three different photo-like frames of 1024x768 to path, so that
// every frame is written whole, and returns the frames as read back; empty when it could not
// be written.
inline QVector<QImage> writeThreeFrameGif(const QString &path)
{
    IQGifSavingHelper gif;
    if (!gif.open(1024, 768, path, 10))
        return {};
    bool written = true;
    for (quint32 seed = 1; seed <= 3; ++seed)
        written = gif.writeFrame(photoLike(1024, 768, seed), 10) && written;
    if (!gif.close() || !written)
        return {};
    QVector<QImage> frames;
    QImageReader reader(path);
    for (int i = 0; i < 3; ++i)
        frames << reader.read();
    return frames;
}

// Sum of the channels' differences of two colours.
inline int colourDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
           + std::abs(qBlue(a) - qBlue(b));
}

// How a GIF shows the marks drawn on a picture: over the pixels where marked differs from
// unmarked (both as the same edits give them without a GIF's palette), the mean and the
// largest colourDistance of gif to marked. The three must be of one size.
// pickedWorst is the largest over the pixels that show one of the picked colours exactly in
// marked (a mark's solid parts).
struct MarkError
{
    double mean = 0;
    int worst = 0;
    int pickedWorst = 0;
    qint64 pixels = 0;
    qint64 pickedPixels = 0;
};

inline MarkError markError(const QImage &unmarked, const QImage &marked, const QImage &gif,
                           const QVector<QRgb> &picked = {})
{
    MarkError error;
    const QImage a = unmarked.convertToFormat(QImage::Format_RGB32);
    const QImage b = marked.convertToFormat(QImage::Format_RGB32);
    const QImage c = gif.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size() || b.size() != c.size())
        return MarkError{1000, 1000, 0};
    double sum = 0;
    for (int y = 0; y < b.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        const auto *pc = reinterpret_cast<const QRgb *>(c.constScanLine(y));
        for (int x = 0; x < b.width(); ++x) {
            if (colourDistance(pa[x], pb[x]) == 0)
                continue;
            const int d = colourDistance(pb[x], pc[x]);
            sum += d;
            error.worst = std::max(error.worst, d);
            ++error.pixels;
            if (picked.contains(pb[x] | 0xff000000u)) {
                error.pickedWorst = std::max(error.pickedWorst, d);
                ++error.pickedPixels;
            }
        }
    }
    error.mean = error.pixels ? sum / error.pixels : 0;
    return error;
}

// Marks of the edit chain in colours a photo's palette would not give them: "logo" (a 32 x 32
// watermark, red beside green, at (100, 80)), "text" (orange, 28 pixels high, bottom right),
// "border" (1 pixel of blue) or "all". The colours picked.
inline QVector<QRgb> addMarks(BatchOptions *options, const QString &which)
{
    const bool all = which == QLatin1String("all");
    QVector<QRgb> picked;
    if (all || which == QLatin1String("logo")) {
        QImage logo(32, 32, QImage::Format_ARGB32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                logo.setPixel(x, y, x < 16 ? qRgb(230, 20, 30) : qRgb(20, 200, 40));
        options->stampEnabled = true;
        options->stampImage = logo;
        options->stampOpacity = 255;
        options->stampScale = 100;
        options->stampAngle = 0;
        options->stampPosition = PositionCustom;
        options->stampX = 100;
        options->stampY = 80;
        picked << qRgb(230, 20, 30) << qRgb(20, 200, 40);
    }
    if (all || which == QLatin1String("text")) {
        options->textEnabled = true;
        options->text = QStringLiteral("Lumora 2026");
        options->textColor = QColor(255, 120, 0);
        options->textSizeMode = 1;
        options->textSize = 28;
        options->textStyle = TextNormal;
        options->textAngle = 0;
        options->textPosition = PositionBottomRight;
        picked << qRgb(255, 120, 0);
    }
    if (all || which == QLatin1String("border")) {
        options->borderEnabled = true;
        options->borderWidth = 1;
        options->borderColor = QColor(40, 70, 230);
        picked << qRgb(40, 70, 230);
    }
    return picked;
}

// Index of the first pixel where two images differ, -1 when equal.
inline int firstDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if ((x.pixel(col, row) & 0xFFFFFF) != (y.pixel(col, row) & 0xFFFFFF))
                return row * x.width() + col;
    return -1;
}

} // namespace TestTools
