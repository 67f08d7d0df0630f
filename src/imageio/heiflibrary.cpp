#include "imageio/heiflibrary.h"

#include "imageio/heifhevcdecoder.h"
#include "imageio/imageiologging.h"

#include <libheif/heif.h>

void HeifLibrary::init()
{
    static HeifLibrary library;
}

// The codecs are plug-ins of libheif, found in its plug-in folder (or the folders named by
// LIBHEIF_PLUGIN_PATH). When that finds no HEVC decoder, the folder of the libheif we were built
// against is tried as well. HEVC is decoded by our own plug-in, registered ahead of those.
HeifLibrary::HeifLibrary()
{
    const heif_error err = heif_init(nullptr);
    if (err.code != heif_error_Ok)
        qCWarning(lcHeif, "heif_init() failed: %s", err.message);
#ifdef LUMORA_HEIF_PLUGIN_DIR
    if (!heif_have_decoder_for_format(heif_compression_HEVC)) {
        const heif_error loaded = heif_load_plugins(LUMORA_HEIF_PLUGIN_DIR, nullptr, nullptr, 0);
        if (loaded.code != heif_error_Ok)
            qCWarning(lcHeif, "failed to load libheif plug-ins from %s: %s", LUMORA_HEIF_PLUGIN_DIR, loaded.message);
    }
#endif
    HeifHevcDecoder::registerWithLibheif();
    if (!heif_have_decoder_for_format(heif_compression_HEVC))
        qCWarning(lcHeif, "libheif has no HEVC decoder: HEIC images cannot be decoded");
}

HeifLibrary::~HeifLibrary()
{
    heif_deinit();
}
