#include "imageio/iqimagereadthread.h"

#include "common/fileutils.h"
#include "common/imagebands.h"
#include "common/imagelimits.h"
#include "common/imagemetadata.h"
#include "common/screencolour.h"
#include "convert/batchoptions.h"
#include "convert/iqconvertengine.h"
#include "imageio/iqimagefile.h"
#include "imageio/qheicmovie.h"
#include "imageio/qheifhandler.h"
#include "imageio/qheifplugin.h"
#include "imageio/qstdmovie.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMetaType>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

bool allOpaque(const QImage &argb)
{
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

// Points reader at the opened file from its start; the QFile's name gives the reader the same
// suffix hint as a reader given the name. Content the program reads itself goes to its own
// handler.
bool readFromStart(QFile *file, QImageReader *reader)
{
    if (!file->seek(0))
        return false;
    reader->setDevice(file);
    QHeifPlugin::claim(reader);
    return true;
}

} // namespace

// The byte-ordered formats a reader delivers (RGBA8888, RGBX8888, RGB888) are converted here in
// bands on a few threads: for a 12-megapixel photo a plain conversion is a noticeable share of
// the time until the first frame shows. A four-byte image that the caller hands over whole is
// converted in place, which spares a second image and filling its memory. An ARGB32 or RGB32
// image is kept as it is (ARGB32 becomes RGB32 when every pixel is opaque); anything else goes
// through Qt's converter.
QImage argb32Still(QImage source)
{
    const QImage::Format format = source.format();
    if (format == QImage::Format_RGB32)
        return source;
    if (format == QImage::Format_ARGB32) {
        if (allOpaque(source))
            source.reinterpretAsFormat(QImage::Format_RGB32);
        return source;
    }
    const bool fourBytes = format == QImage::Format_RGBA8888 || format == QImage::Format_RGBX8888;
    if (!fourBytes && format != QImage::Format_RGB888) {
        QImage result = source.convertToFormat(QImage::Format_ARGB32);
        if (!result.isNull() && (!source.hasAlphaChannel() || allOpaque(result)))
            result.reinterpretAsFormat(QImage::Format_RGB32);
        return result;
    }

    const int width = source.width();
    const int height = source.height();
    const bool inPlace = fourBytes && source.isDetached();
    QImage result = inPlace ? QImage() : QImage(width, height, QImage::Format_ARGB32);
    if (!inPlace && result.isNull())
        return result;
    const bool withAlpha = format == QImage::Format_RGBA8888;
    const int pixelBytes = fourBytes ? 4 : 3;
    // Row pointers come from the base addresses: scanLine() would run detach checks concurrently.
    uchar *resultBits = inPlace ? source.bits() : result.bits();
    const uchar *sourceBits = inPlace ? resultBits : source.constBits();
    const qsizetype sourceStride = source.bytesPerLine();
    const qsizetype resultStride = inPlace ? sourceStride : result.bytesPerLine();
    // Bands that do not run stay opaque.
    std::array<bool, MaxImageBands> bandOpaque;
    bandOpaque.fill(true);
    forEachImageBand(width, height, [&](int first, int last, int band) {
        uchar alpha = 255;
        for (int y = first; y < last; ++y) {
            const uchar *s = sourceBits + y * sourceStride;
            auto *d = reinterpret_cast<QRgb *>(resultBits + y * resultStride);
            if (fourBytes) {
                // R, G, B, A in memory to 0xAARRGGBB: red and blue change places. Written on
                // whole words so that the compiler can do several pixels at a time.
                const quint32 opaque = withAlpha ? 0 : 0xff000000u;
                quint32 alphas = 0xff000000u;
                for (int x = 0; x < width; ++x) {
                    quint32 v;
                    std::memcpy(&v, s + 4 * x, 4);
                    v = qFromLittleEndian(v) | opaque;
                    alphas &= v;
                    d[x] = (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
                }
                alpha &= uchar(alphas >> 24);
                continue;
            }
            for (int x = 0; x < width; ++x, s += pixelBytes) {
                const uchar a = withAlpha ? s[3] : 255;
                alpha &= a;
                d[x] = qRgba(s[0], s[1], s[2], a);
            }
        }
        bandOpaque[band] = alpha == 255;
    });
    const bool opaque = std::all_of(bandOpaque.begin(), bandOpaque.end(), [](bool o) { return o; });

    if (inPlace) {
        source.reinterpretAsFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
        return source;
    }
    if (opaque)
        result.reinterpretAsFormat(QImage::Format_RGB32);
    copyImageMetadata(result, source);
    return result;
}

IQImageReadThread::IQImageReadThread(IQImageFile *imageFile, int index, bool applySettings)
    : imageFile(imageFile)
    , index(index)
    , applySettings(applySettings)
{
    // Both pointer types cross to the GUI thread in queued signals; registering them here means
    // no receiver can forget it (registering twice is harmless).
    qRegisterMetaType<IQImageFile *>("IQImageFile*");
    qRegisterMetaType<QMovieProxy *>("QMovieProxy*");
}

IQImageReadThread::~IQImageReadThread() = default;

void IQImageReadThread::run()
{
    if (!imageFile) {
        emit readStaticFinished(nullptr, QImage(), QImage(), false, QImage());
        return;
    }
    const QString path = imageFile->absoluteFilePath();
    // Only a regular file is opened (a pipe would block this thread for good), and only once:
    // everything below reads through this opening, whatever the path names by then.
    QFile file;
    if (!openRegularFile(path, &file)) {
        emit readStaticFinished(imageFile, QImage(), QImage(), false, QImage());
        return;
    }
    // A HEIF file is known by its name or by its content: one named *.jpg plays its images too.
    const bool heifContent = QHeifHandler::sniffBrand(&file) != 0;
    const bool isHeif = heifContent || isHeifFile(path);
    // One handler counts a HEIF file's images and reads a still, so that the file is parsed
    // once, and delivers the still in the format the view paints.
    QHeifHandler heif;
    if (heifContent) {
        heif.setDevice(&file);
        heif.setArgb32Output(true);
    }

    if (!isAnimated(&file, isHeif, heifContent ? &heif : nullptr)) {
        readStill(&file, heifContent ? &heif : nullptr);
        return;
    }

    // A GIF, APNG or animated WebP under a HEIF name plays as what it holds: the HEIF movie
    // plays HEIF content only, and the record already says the file is animated.
    if (isHeif && (heifContent || imageFile->kind() != 2)) {
        auto *movie = new QHEICMovie;
        if (movie->open(path) && movie->frameCount() > 1) {
            imageFile->setKind(2);
            movie->jumpToFrame(0);
            // The first frame of a sequence of photos takes a good part of a second: it is
            // decoded here, not by the view that shows it.
            movie->decodeCurrentFrame();
            emit readAnimationFinished(imageFile, movie);
            return;
        }
        delete movie;
        // Shown as a still, it is one now, whatever it was when it played before (a sequence
        // saved over with a single picture): no playback controls, no frames to export.
        imageFile->setKind(1);
        imageFile->setFrameCount(0);
        readStill(&file, nullptr);
        return;
    }

    auto *movie = new QStdMovie;
    movie->open(path, imageFile->format().toUtf8());
    movie->decodeCurrentFrame();
    emit readAnimationFinished(imageFile, movie);
}

// heif: the handler on a file of HEIF content. A file only named like one is counted by the
// reader of whatever it holds.
bool IQImageReadThread::isAnimated(QFile *file, bool isHeif, QHeifHandler *heif)
{
    if (imageFile->kind() == 2)
        return true;
    if (heif)
        return heif->imageCount() > 1;
    QImageReader reader;
    return isHeif && readFromStart(file, &reader) && reader.imageCount() > 1;
}

// heif: the handler already on the file (a HEIF file's), or null for a reader of Qt's. The HEIF
// decoder applies the file's rotation and mirror itself and refuses pictures beyond the pixel
// limit before it decodes them.
void IQImageReadThread::readStill(QFile *file, QHeifHandler *heif)
{
    QImage decoded;
    if (heif) {
        if (!heif->read(&decoded))
            decoded = QImage();
    } else {
        QImageReader reader;
        reader.setAutoTransform(true);
        // Qt's own decoders allocate whatever size a header claims.
        if (readFromStart(file, &reader) && withinPixelLimit(reader))
            decoded = ImageMetadata::readUpright(reader);
    }
    if (decoded.isNull()) {
        emit readStaticFinished(imageFile, QImage(), QImage(), false, QImage());
        return;
    }

    // Handed on at its own size: ARGB32 rows are 4-byte aligned whatever the width, and a
    // stretched copy would end up in exported files.
    const QImage image = argb32Still(std::move(decoded));
    if (image.isNull()) {
        emit readStaticFinished(imageFile, QImage(), QImage(), false, QImage());
        return;
    }

    QImage converted;
    if (applySettings) {
        IQConvertEngine engine(batchOptions());
        converted = engine.process(image);
    }
    // Converted for the screen here, off the GUI thread; the page keeps the image as decoded.
    // Converting a 12-megapixel photo's every pixel would add a third to the time until the
    // page first shows it: a copy reduced to the view's size is converted in a few
    // milliseconds, and the receiver converts the whole picture after it is on screen.
    const QImage &screenSource = converted.isNull() ? image : converted;
    const QSize standIn = ScreenColour::standInSize(screenSource.size(), shownArea);
    QImage shown = standIn.isEmpty() ? QImage() : ScreenColour::reducedForScreen(screenSource, standIn);
    if (shown.isNull())
        shown = ScreenColour::forScreen(screenSource);
    emit readStaticFinished(imageFile, image, converted, update, shown);
}
