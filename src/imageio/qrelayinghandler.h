#pragma once

#include <QByteArray>
#include <QImageIOHandler>

#include <memory>

class QImageReader;

// A read-only handler that reads through Qt's own reader of a format, made on the same device:
// its sizes, formats, transformations and reading options are passed through both ways. The
// outer reader turns the image by the transformation the inner one reports, so the inner one
// never does. Subclasses say which options they support and do the reading.
class QRelayingHandler : public QImageIOHandler
{
public:
    // qtFormat: Qt's name of the format ("jpeg", "bmp", "gif", "webp", "tiff").
    explicit QRelayingHandler(const QByteArray &qtFormat);
    ~QRelayingHandler() override;

    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant &value) override;

protected:
    // Qt's reader, made on first use where the device then stands.
    QImageReader &inner() const;
    // Where the device stood when the inner reader was made: the start of the content.
    qint64 innerStart() const { return start; }

    const QByteArray qtFormat;

private:
    mutable std::unique_ptr<QImageReader> reader;
    mutable qint64 start = 0;
};
