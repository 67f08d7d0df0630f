// Paints every registered icon into PNG files below the folder given as the only argument
// (the project's resources/ folder), each at its size and at twice its size ("name@2x.png").
// Run it with QT_QPA_PLATFORM=offscreen; the output is the same on every run.
#include "iconregistry.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QTextStream>

#include <map>
#include <utility>

namespace {

struct Entry
{
    QSize size;
    IconRegistry::Paint paint;
};

std::map<QString, Entry> &registry()
{
    static std::map<QString, Entry> icons;
    return icons;
}

} // namespace

bool IconRegistry::add(const QString &path, const QSize &size, Paint paint)
{
    registry()[path] = Entry{size, std::move(paint)};
    return true;
}

namespace {

// The name of an icon painted at twice its size, which Qt takes on screens scaled above 100 %:
// "check_on.png" becomes "check_on@2x.png".
QString atTwiceName(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
}

// Paints the icon at its size times scale: the painter draws in the icon's own coordinates
// and the image's pixel ratio scales the shapes, so that the larger picture is drawn, not
// enlarged.
QImage painted(const Entry &entry, int scale)
{
    QImage image(entry.size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        entry.paint(painter, entry.size);
    }
    image.setDevicePixelRatio(1);
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: mkicons <resources folder>\n";
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (const auto &[path, entry] : registry()) {
        for (const auto &[name, scale] : {std::pair(path, 1), std::pair(atTwiceName(path), 2)}) {
            const QString file = root.filePath(name);
            QDir().mkpath(QFileInfo(file).absolutePath());
            QImageWriter writer(file, "png");
            // No time stamps or text chunks: the same icon gives the same bytes.
            if (!writer.write(painted(entry, scale))) {
                err << "cannot write " << file << ": " << writer.errorString() << "\n";
                return 1;
            }
        }
    }
    return 0;
}
