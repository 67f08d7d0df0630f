#pragma once

#include "imageio/qrelayinghandler.h"

// Reads BMP, GIF, WebP or TIFF content through Qt's own reader of the format: the same images,
// frames, sizes, transformations and options as that reader, but a picture whose file states no
// resolution has 72 dpi (ImageMetadata::setStatedResolution) instead of the screen's, which Qt's
// readers leave on it. GIF and WebP state none; Qt's BMP and TIFF readers give what the file
// states (a BMP's pixels per metre, a TIFF's resolution tags). Read-only.
class QOtherFormatHandler : public QRelayingHandler
{
public:
    // format: Qt's name of the format ("bmp", "gif", "webp", "tiff").
    explicit QOtherFormatHandler(const QByteArray &format);
    ~QOtherFormatHandler() override;

    bool canRead() const override;
    bool read(QImage *image) override;

    bool supportsOption(ImageOption option) const override;

    int imageCount() const override;
    int loopCount() const override;
    int nextImageDelay() const override;
    int currentImageNumber() const override;
    QRect currentImageRect() const override;
    bool jumpToNextImage() override;
    bool jumpToImage(int imageNumber) override;
};
