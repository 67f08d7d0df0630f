#include "imageio/heiftestfiles.h"

#include "imageio/heifpointers.h"
#include "support/testregistry.h"

#include <QDir>
#include <QRandomGenerator>

namespace {

heif_error appendToByteArray(heif_context *, const void *data, size_t size, void *userdata)
{
    static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), int(size));
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

QByteArray encodeNoise(int width, int height, heif_chroma chroma, int matrix, bool fullRange)
{
    heif_image *raw = nullptr;
    if (heif_image_create(width, height, heif_colorspace_YCbCr, chroma, &raw).code != heif_error_Ok)
        return {};
    HeifImagePtr image(raw);
    const int chromaWidth = chroma == heif_chroma_420 ? (width + 1) / 2 : width;
    const int chromaHeight = chroma == heif_chroma_420 ? (height + 1) / 2 : height;
    QRandomGenerator random(quint32(width * 7919 + height * 31 + matrix * 3 + int(fullRange)));
    for (heif_channel channel : {heif_channel_Y, heif_channel_Cb, heif_channel_Cr}) {
        const int w = channel == heif_channel_Y ? width : chromaWidth;
        const int h = channel == heif_channel_Y ? height : chromaHeight;
        if (heif_image_add_plane(image.get(), channel, w, h, 8).code != heif_error_Ok)
            return {};
        int stride = 0;
        uint8_t *plane = heif_image_get_plane(image.get(), channel, &stride);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                plane[y * stride + x] = uint8_t(random.bounded(256));
    }
    heif_color_profile_nclx *nclx = heif_nclx_color_profile_alloc();
    nclx->color_primaries = heif_color_primaries_ITU_R_BT_709_5;
    nclx->transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
    nclx->matrix_coefficients = heif_matrix_coefficients(matrix);
    nclx->full_range_flag = fullRange ? 1 : 0;
    heif_image_set_nclx_color_profile(image.get(), nclx);

    HeifContextPtr ctx(heif_context_alloc());
    heif_encoder *encoder = nullptr;
    if (heif_context_get_encoder_for_format(ctx.get(), heif_compression_HEVC, &encoder).code != heif_error_Ok) {
        heif_nclx_color_profile_free(nclx);
        return {};
    }
    heif_encoder_set_lossy_quality(encoder, 95);
    if (chroma == heif_chroma_444)
        heif_encoder_set_parameter(encoder, "chroma", "444");
    heif_encoding_options *options = heif_encoding_options_alloc();
    options->output_nclx_profile = nclx;
    const heif_error encoded = heif_context_encode_image(ctx.get(), image.get(), encoder, options, nullptr);
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
    heif_nclx_color_profile_free(nclx);
    if (encoded.code != heif_error_Ok)
        return {};
    QByteArray bytes;
    heif_writer writer{1, appendToByteArray};
    if (heif_context_write(ctx.get(), &writer, &bytes).code != heif_error_Ok)
        return {};
    return bytes;
}

QStringList heifFixturePaths()
{
    const QStringList patterns{QStringLiteral("*.heic"), QStringLiteral("*.heif")};
    QStringList paths;
    const QDir data(LumoraTest::dataPath(QString()));
    for (const QString &name : data.entryList(patterns, QDir::Files))
        paths << data.filePath(name);
    const QString real = LumoraTest::realFixture(QString());
    if (!real.isEmpty()) {
        const QDir realDir(real);
        for (const QString &name : realDir.entryList(patterns, QDir::Files))
            paths << realDir.filePath(name);
    }
    return paths;
}
