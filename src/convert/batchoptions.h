#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

// Codes kept in the int fields of BatchOptions.
enum OutputFormat { FormatJpeg = 0, FormatPng = 1, FormatBmp = 2, FormatGif = 3, FormatWebp = 4 };
enum ResizeMode { ResizeByWidth = 0, ResizeByHeight = 1, ResizeByPercent = 2, ResizeFree = 3 };
enum RotateMode { RotateNone = 0, RotateLeft = 1, RotateRight = 2, Rotate180 = 3 };
enum TextStyle { TextNormal = 0, TextBold = 1, TextItalic = 2 };
enum WatermarkPosition {
    PositionTopLeft = 0,
    PositionBottomLeft = 1,
    PositionCenter = 2,
    PositionTopRight = 3,
    PositionBottomRight = 4,
    PositionTopCenter = 5,
    PositionBottomCenter = 6,
    PositionCustom = 7
};

// Everything a conversion needs besides the image: output settings of a batch, the renaming
// rule and every setting of the edit chain. There is one record for the process (see
// batchOptions()); panels and dialogs write its fields directly and engines and workers read them.
struct BatchOptions
{
    // Every field at its default, then the output folder and both qualities from the settings.
    BatchOptions();
    void loadSettings();

    int format = FormatJpeg;
    bool overwrite = false;
    int duration = 100;         // ms per GIF frame
    int quality = 90;
    int webpQuality = 90;
    QString author;
    QString outputDir;

    bool resizeEnabled = true;
    int resizeMode = ResizeByWidth;
    int width = 0;              // 0 or less: not set
    int height = 0;             // 0 or less: not set
    int percent = 100;          // 0 or less: not set
    int dpi = 96;               // 0 or less: no resolution written
    bool enlarge = false;

    bool renameEnabled = true;
    QString prefix;
    QString suffix;
    QString newName;
    int startNumber = 1;

    bool rotateEnabled = true;
    int rotateMode = RotateNone;
    bool flipHorizontal = false;
    bool flipVertical = false;

    bool borderEnabled = true;
    int borderWidth = 0;
    QColor borderColor = QColor(0, 0, 0);

    bool textEnabled = true;
    QString text;
    QFont textFont;
    QColor textColor = QColor(0, 0, 0);
    int textSize = 28;          // pixel size while textSizeMode is 1
    int textStyle = TextNormal;
    int textSizeMode = 1;       // 1: fixed textSize; otherwise grown to textSizeRatio of the width
    double textSizeRatio = 0.1;
    int textAngle = 0;          // degrees, clockwise
    int textPosition = PositionBottomRight;
    int textX = 0;
    int textY = 0;

    bool stampEnabled = true;
    QImage stampImage;
    int stampOpacity = 255;     // 0..255
    int stampScale = 100;       // percent
    int stampAngle = 0;         // degrees, clockwise
    int stampPosition = PositionTopLeft;
    int stampX = 0;
    int stampY = 0;
};

// The process-wide record, created on the first call and never freed.
BatchOptions *batchOptions();
