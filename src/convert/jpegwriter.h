#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Writes a QImage as a baseline JPEG through libjpeg, handing it the image's rows where they
// lie in memory. For the formats it takes, the file is byte for byte the one Qt's "jpg" writer
// makes with setQuality(quality) and setText("Author", author): the same JFIF density, comments
// from the image's text entries and the author, ICC profile segments, coding settings and
// pixels. Qt's writer packs every row into RGB bytes first, and converts each row of an
// RGBA8888 image through a one-row QImage.
class JpegWriter
{
public:
    // Whether write() takes this image: one of the 8-bit RGB formats whose rows libjpeg can read
    // as they lie (RGB888, RGBX8888, RGBA8888, RGB32, ARGB32, ARGB32_Premultiplied), with a
    // colour profile that fits the 255 segments Qt's writer numbers. QImageWriter writes the
    // others.
    static bool takes(const QImage &image);

    // The JPEG file, or empty when the image is null or not taken, or libjpeg refuses it (a side
    // over 65,500 pixels, no memory). A quality below 0 means 75, one over 100 means 100.
    //
    // With threads over 1 a large image is compressed in horizontal bands on the calling thread
    // and up to threads - 1 threads of its own (never a pool's), and the bands' coefficients are
    // coded as one stream: the bytes are those of one thread. Small images, and any failure on
    // the way, go the one-thread way.
    static QByteArray write(const QImage &image, int quality, const QString &author,
                            int threads = 1);

    // How many bands write() cuts the image into with that many threads: 1 when it writes it on
    // the calling thread alone.
    static int bands(const QImage &image, int threads);
};
