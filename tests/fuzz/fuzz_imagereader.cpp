// libFuzzer target for the readers that run inside the program: whatever a file holds and
// whatever it is named, opening it as the thumbnails, the viewer and the batch do must end in an
// image within the pixel limit or a clean failure, in bounded time and memory. HEIF content is
// left out: it is decoded in the sandboxed helper, which has tests of its own.
//
//   CXX=clang++ cmake -S . -B build-fuzz -DLUMORA_FUZZ=ON -DLUMORA_SANITIZE=ON -DLUMORA_BUILD_TESTS=OFF
//   cmake --build build-fuzz --target fuzz_imagereader
//   mkdir -p corpus-reader
//   build-fuzz/tests/fuzz/fuzz_imagereader -rss_limit_mb=4096 -timeout=20 -max_len=200000 \
//       corpus-reader tests/data
//
// The input's last byte picks the name's suffix (the readers take it as a hint); the rest is
// the file.
#include "common/fileutils.h"
#include "common/imagelimits.h"
#include "imageio/qheifplugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtPlugin>

#include <cstdint>
#include <cstdlib>

Q_IMPORT_PLUGIN(QHeifPlugin)

namespace {

QString pathFor(uint8_t last)
{
    static const char *const suffixes[] = {"heic", "jpg", "png", "gif", "webp",
                                           "tif",  "bmp", "ico", "xpm", "dat"};
    const char *suffix = suffixes[last % (sizeof suffixes / sizeof *suffixes)];
    return QDir::tempPath() + QStringLiteral("/fuzz-reader-%1.%2")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(QLatin1String(suffix));
}

// Reads as the program's roads do: the header's size is checked against the limit before each
// image is decoded, a multi-image file is walked a few images deep.
void readAll(const QString &path, const QSize &scaled)
{
    QFile file;
    QImageReader reader;
    if (!openImageReader(path, &file, &reader) || reader.format() == QHeifPlugin::ownKey())
        return;
    if (scaled.isValid())
        reader.setScaledSize(scaled);
    const int count = qBound(1, reader.imageCount(), 4);
    for (int i = 0; i < count; ++i) {
        if (!withinPixelLimit(reader))
            return;
        const QImage image = reader.read();
        if (!image.isNull() && !withinPixelLimit(image.size()))
            abort();
        if (!reader.jumpToNextImage())
            return;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QString path = pathFor(data[size - 1]);
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        out.write(reinterpret_cast<const char *>(data), qint64(size - 1));
    }
    readAll(path, QSize());
    readAll(path, QSize(64, 48));
    QFile::remove(path);
    return 0;
}
