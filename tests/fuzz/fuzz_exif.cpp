// libFuzzer target for the EXIF road of the savers: whatever block a file carries, the rewritten
// block must come back within its limit, and what is written must read back.
//
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DLUMORA_FUZZ=ON -DLUMORA_SANITIZE=ON
//   cmake --build build-fuzz --target fuzz_exif
//   build-fuzz/tests/fuzz/fuzz_exif -max_len=70000 -max_total_time=300 corpus tests/fuzz/seeds
//
// The first two bytes of an input choose a small size limit, so that small inputs also take
// the road that fits a block into a segment, and a picture size; the rest is the block.
#include "common/imagemetadata.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

bool isTiff(const QByteArray &block)
{
    return block.startsWith(QByteArray("II*\0", 4)) || block.startsWith(QByteArray("MM\0*", 4));
}

void check(const QByteArray &block, int maxBytes, const QSize &pixels = QSize())
{
    const QByteArray out = ImageMetadata::uprightExif(block, maxBytes, pixels);
    if (out.isEmpty())
        return;
    if (out.size() > maxBytes || !isTiff(out))
        std::abort();
    // What the savers write must read back.
    if (ImageMetadata::uprightExif(out, maxBytes).isEmpty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 1 << 20)
        return 0;
    const int smallLimit = 8 + ((int(data[0]) << 8) | data[1]) % 4096;
    const QByteArray block(reinterpret_cast<const char *>(data) + 2, int(size - 2));
    check(block, INT_MAX);
    check(block, ImageMetadata::JpegExifMaxBytes);
    check(block, smallLimit);
    // As the savers call it, with the picture's size, after the edits' changes.
    check(block, ImageMetadata::JpegExifMaxBytes, QSize(1 + data[0] * 300, 1 + data[1]));
    QImage picture(3, 2, QImage::Format_RGB32);
    ImageMetadata::setExif(picture, block);
    ImageMetadata::leaveOutThumbnail(picture);
    ImageMetadata::setPixelSize(picture);
    ImageMetadata::setResolution(picture, 1 + data[1]);
    check(ImageMetadata::exif(picture), ImageMetadata::JpegExifMaxBytes, picture.size());
    return 0;
}
