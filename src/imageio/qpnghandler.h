#pragma once

#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>
#include <QStringList>

#include <memory>

class QIODevice;

struct QPngReader;

// Reads PNG files through libpng, giving the same QImage as Qt's own PNG reader (format, colour
// table, pixels, colour space, texts, resolution and offset), with libpng's memory held within
// bounds: Qt's reader lifts libpng's limits, and libpng then allocates and clears whatever
// length a chunk declares (2 GiB for a file of a few bytes) before it finds the file short.
// Here libpng allocates no block beyond MaxChunk while it reads chunks and none beyond
// MaxAllocation for its row buffers, and a file's allocations together never exceed MaxHeld; a
// chunk beyond the bounds is skipped or the file fails like a damaged one.
// No file gamma is applied (as Qt's reader without a gamma set). Read-only.
class QPngHandler : public QImageIOHandler
{
public:
    QPngHandler();
    ~QPngHandler() override;

    bool canRead() const override;
    bool read(QImage *image) override;

    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant &value) override;
    bool supportsOption(ImageOption option) const override;

    // The device holds PNG content: its next eight bytes are the PNG signature. Peeks only.
    static bool isPng(QIODevice *device);

    // The largest block libpng may allocate for its row buffers: a row of the widest picture
    // read (MaxWidth pixels of 16-bit RGBA, 32 MiB) fits.
    static constexpr qint64 MaxAllocation = qint64(64) << 20;
    // What libpng may hold at once for one file: its two row buffers at their largest, the
    // chunks kept and its own state.
    static constexpr qint64 MaxHeld = qint64(128) << 20;
    // The largest block libpng may allocate otherwise: a chunk it reads whole or inflates
    // (texts, ICC profile, kept chunks) and its own state.
    static constexpr qint64 MaxChunk = qint64(16) << 20;
    // The most ancillary chunks (texts, suggested palettes, unknown chunks) kept from one file.
    static constexpr int ChunkCount = 1000;
    // The widest picture read; the height is held by the program's pixel limit.
    static constexpr quint32 MaxWidth = quint32(1) << 22;

    // For tests: the most libpng held at once for one file since the last reset, in any handler.
    static qint64 peakHeld();
    static void resetPeakHeld();

private:
    bool readHeader() const;
    QImage::Format headerFormat() const;
    void collectTexts(bool atEnd) const;
    void finish() const;

    enum State { Ready, HeaderRead, Failed };
    mutable State state = Ready;
    mutable std::unique_ptr<QPngReader> reader;
    mutable QColorSpace colorSpace;
    mutable QStringList texts; // key, value, key, value, ...
    QSize scaledSize;
};
