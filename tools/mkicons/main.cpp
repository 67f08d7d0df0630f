// Paints every registered icon into PNG files below the folder given as the only argument
// (the project's resources/ folder). Run it with QT_QPA_PLATFORM=offscreen; the output is the
// same on every run.
#include "iconregistry.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QTextStream>

#include <map>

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
        QImage image(entry.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            entry.paint(painter, entry.size);
        }
        const QString file = root.filePath(path);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QImageWriter writer(file, "png");
        // No time stamps or text chunks: the same icon gives the same bytes.
        if (!writer.write(image.convertToFormat(QImage::Format_ARGB32))) {
            err << "cannot write " << file << ": " << writer.errorString() << "\n";
            return 1;
        }
    }
    return 0;
}
