#pragma once

#include <QImageIOHandler>
#include <QSize>

#include <memory>

class QImageReader;

// Reads JPEG content through Qt's own JPEG reader once JpegScanLimit has let it through: the
// same images, sizes, transformations and options as that reader, but a file of more scans than
// the limit fails as a damaged one does, without its scans being decoded, and a picture whose
// file states no resolution has 72 dpi (ImageMetadata::setStatedResolution). Read-only.
class QScreenedJpegHandler : public QImageIOHandler
{
public:
    QScreenedJpegHandler();
    ~QScreenedJpegHandler() override;

    bool canRead() const override;
    bool read(QImage *image) override;

    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant &value) override;
    bool supportsOption(ImageOption option) const override;

private:
    QImageReader &inner() const;

    mutable std::unique_ptr<QImageReader> reader;
    mutable qint64 start = 0;
    enum class Screen { NotYet, Allowed, Refused };
    Screen screen = Screen::NotYet;
    // The resolution the screen found stated, in dots per metre; invalid when the content was
    // not screened.
    QSize stated;
};
