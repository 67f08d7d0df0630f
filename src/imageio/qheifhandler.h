#pragma once

#include <QByteArray>
#include <QHash>
#include <QImageIOHandler>
#include <QSet>
#include <QSize>

#include <libheif/heif.h>

#include <memory>

class QIODevice;

class HeifDecoderClient;

// One parsed HEIF file, owned by one handler. The file's bytes are parsed and decoded by a
// decoder helper process (HeifDecoderClient), never in this process.
struct QHeifContext
{
    QHeifContext();
    ~QHeifContext();

    std::unique_ptr<HeifDecoderClient> decoder;
    int imageCount = 0;
    int currentIndex = 0;
    // Declared sizes asked for so far, by image index.
    QHash<int, QSize> sizes;
    // Images whose decoding took a helper down: not asked for again.
    QSet<int> fatalImages;
};

// Reads HEIF files (every top-level image, starting at the primary one) and writes a QImage
// as an HEVC-coded HEIF file.
class QHeifHandler : public QImageIOHandler
{
public:
    QHeifHandler();
    ~QHeifHandler() override;

    bool canRead() const override;
    bool read(QImage *image) override;
    bool write(const QImage &image) override;

    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant &value) override;
    bool supportsOption(ImageOption option) const override;

    bool jumpToNextImage() override;
    bool jumpToImage(int imageNumber) override;
    int loopCount() const override;
    int imageCount() const override;
    int nextImageDelay() const override;
    int currentImageNumber() const override;

    // 0: not HEIF; 1: "mif1"; 2: "msf1"; 3: "heic"/"heix"; 4: "hevc"/"hevx". Peeks only.
    static int sniffBrand(QIODevice *device);

    // Has read() deliver QImage::Format_ARGB32 (Format_RGB32 for an image without alpha), the
    // format the viewer paints, instead of the byte-ordered formats a reader gets. The decoder
    // writes that order as cheaply, so the viewer need not convert a large photo. Honoured on
    // little-endian machines; deep or three-byte images may still come as Format_RGB888.
    void setArgb32Output(bool on);

private:
    void loadContext() const;

    mutable std::unique_ptr<QHeifContext> context;
    int quality = 50;
    bool argb32Output = false;
};

// heif_writer callback: writes libheif's output to the QIODevice given as user data.
heif_error heifWriteToDevice(heif_context *ctx, const void *data, size_t size, void *userdata);

// QImageCleanupFunction for images over a decoded heif_image: releases it.
void heifImageCleanup(void *info);
