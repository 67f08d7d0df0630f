/*
 * Builds JPEG test files in memory. make() drives libjpeg's compressor row by row, with its error
 * exit turned into a jump back to a cleanup path. oriented() saves with Qt's writer and splices a
 * hand-built EXIF segment in after the start marker.
 */
#include "support/jpegtestfiles.h"

#include <QBuffer>
#include <QRandomGenerator>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

// libjpeg's errors end the writing instead of the process.
struct Errors
{
    // This must stay the first member, because leave() casts the error manager that libjpeg hands
    // back into the whole Errors.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void leave(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Errors *>(info->err)->jump, 1);
}

} // namespace

QByteArray JpegTestFiles::make(const Picture &picture)
{
    jpeg_compress_struct cinfo{};
    Errors errors{};
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leave;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // The generator is seeded, so the noisy pattern is the same bytes on every run.
    QRandomGenerator random(7);
    // One row of width times components samples, all 120 unless noise overwrites them. qMax keeps
    // a negative size from turning into a huge unsigned count.
    std::vector<JSAMPLE> row(size_t(qMax(0, picture.width) * qMax(0, picture.components)), JSAMPLE(120));
    // Any libpeg error lands here: the compressor and any output buffer are released and the
    // result is empty.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return QByteArray();
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(picture.width);
    cinfo.image_height = JDIMENSION(picture.height);
    cinfo.input_components = picture.components;
    // Only 1 component means grey; any other count is declared RGB.
    cinfo.in_color_space = picture.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    if (picture.progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.write_JFIF_header = picture.jfif ? TRUE : FALSE;
    cinfo.density_unit = UINT8(picture.densityUnit);
    cinfo.X_density = UINT16(picture.densityX);
    cinfo.Y_density = UINT16(picture.densityY);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        if (picture.noise) {
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = JSAMPLE((i * 3 + cinfo.next_scanline * 2 + random.bounded(40)) & 0xFF);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    const QByteArray out(reinterpret_cast<const char *>(buffer), int(size));
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

QByteArray JpegTestFiles::oriented(const QImage &picture, int orientation, int quality)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPEG", quality))
        return QByteArray();
    // Little-endian TIFF: IFD0 with one entry, Orientation (a SHORT), and no next IFD.
    QByteArray tiff("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18);
    tiff += char(orientation);
    tiff += QByteArray(3 + 4, '\0');
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    // The segment length counts its own two bytes and the EXIF data but not the marker: 6 + 26
    // bytes of EXIF give 34.
    segment += char((exif.size() + 2) >> 8);
    segment += char((exif.size() + 2) & 0xff);
    // Offset 2 lies right after the two-byte start-of-image marker.
    jpeg.insert(2, segment + exif);
    return jpeg;
}
