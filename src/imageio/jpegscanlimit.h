#pragma once

#include <QtGlobal>

class QIODevice;
class QSize;

// libjpeg goes over the whole picture for every scan of a progressive JPEG, however few bytes
// the scan holds: a file of 22 KB that states a 16000x16000 picture and repeats one empty scan
// 2,000 times kept Qt's reader busy for 32 s (and 500 MB) to make a 240-pixel thumbnail, and
// more repeats keep it busy for hours. Qt's JPEG reader gives us no hold on its libjpeg, so the
// content is screened first: libjpeg reads the file's scans without making pixels, and a file of
// more than MaxScans, or one whose picture is beyond the program's pixel limit, is refused.
class JpegScanLimit
{
public:
    // Encoders write about ten scans for a progressive picture, one per component otherwise.
    static constexpr int MaxScans = 100;

    // The device holds JPEG content: its next three bytes are FF D8 FF. Peeks only.
    static bool isJpeg(QIODevice *device);

    // Whether the JPEG content from the device's position on may be decoded. Content libjpeg
    // cannot read through is let through: a reader fails on it by itself, at the same point.
    // The device is read and put back where it was.
    //
    // With statedResolution, the reading also gives the resolution the file's JFIF segment
    // states, in dots per metre as Qt's JPEG reader reckons them, which are what that reader
    // gives the picture: 0 by 0 when the file states none (no JFIF segment, or one whose unit
    // is none, giving an aspect ratio only). Invalid when the content was not read: a
    // sequential device is let through unread.
    static bool allows(QIODevice *device, QSize *statedResolution = nullptr);
};
