#pragma once

#include <QString>

// Makes an N-frame GIF of width x height in folder through the program's GIF encoder, every
// frame changing every pixel (as costly to decode as a GIF of that size gets); returns its path,
// or an empty string when it could not be written.
QString makeChangingGif(const QString &folder, int width, int height, int frames);
