#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

// A TIFF file with one black one-bit page per size, in that order, each page one
// deflate-compressed strip. Large pages stay small on disk (a 16385x16385 page takes some
// 35 kB), so a file can declare a picture far beyond the pixel limit cheaply.
QByteArray blankTiffPages(const QList<QSize> &pages);
