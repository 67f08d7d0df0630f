#pragma once

#include "imageio/qrelayinghandler.h"

#include <QSize>

// Reads JPEG content through Qt's own JPEG reader once JpegScanLimit has let it through: the
// same images, sizes, transformations and options as that reader, but a file of more scans than
// the limit fails as a damaged one does, without its scans being decoded, and a picture whose
// file states no resolution has 72 dpi (ImageMetadata::setStatedResolution). Read-only.
class QScreenedJpegHandler : public QRelayingHandler
{
public:
    QScreenedJpegHandler();
    ~QScreenedJpegHandler() override;

    bool canRead() const override;
    bool read(QImage *image) override;

    bool supportsOption(ImageOption option) const override;

private:
    enum class Screen { NotYet, Allowed, Refused };
    Screen screen = Screen::NotYet;
    // The resolution the screen found stated, in dots per metre; invalid when the content was
    // not screened.
    QSize stated;
};
