#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Small PNG files made with libpng's writer, for the PNG reader's tests: every colour type and
// depth, palettes and transparency, interlacing, colour information, texts, resolution.
namespace PngTestFiles {

struct Text
{
    enum Kind { Plain, Compressed, International };
    Kind kind = Plain;
    QString key;
    QString value;
    bool afterImage = false; // written after the image data
};

struct Picture
{
    int width = 7;
    int height = 5;
    int colorType = 2; // PNG_COLOR_TYPE_RGB
    int bitDepth = 8;
    bool interlaced = false;
    int paletteSize = 0; // palette images: entries in the palette (pixels use them all)
    int transparent = -1; // palette: entries with alpha; grey and RGB: the keyed sample value
    QByteArray iccProfile;
    int srgbIntent = -1;
    double gamma = 0.0;
    bool chromaticities = false;
    QList<Text> texts;
    int dotsPerMeterX = 0; // a pHYs chunk when either is set
    int dotsPerMeterY = 0;
    bool inMetres = true; // the pHYs unit; false: an aspect ratio only
    int offsetX = 0;
    int offsetY = 0;
};

QByteArray make(const Picture &picture);

// A PNG of one pixel with the given chunk (type and declared length) placed after IHDR,
// followed by bytes of its data and nothing else.
QByteArray withChunkHeader(const char *type, quint32 declaredLength, const QByteArray &data);

// A PNG of one pixel with a text chunk that declares 2 GiB and holds a few bytes: Qt's reader
// allocates and clears the 2 GiB before it finds the file short.
QByteArray hugeText();

// Most that libpng may have held at once for hugeText() read by the program's PNG reader.
constexpr qint64 HugeTextMostHeld = qint64(1) << 20;

// A chunk's bytes: length, type, data and the CRC.
QByteArray chunk(const char *type, const QByteArray &data);

} // namespace PngTestFiles
