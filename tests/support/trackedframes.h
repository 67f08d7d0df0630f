#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

namespace LumoraTest {

// Pictures whose buffers record the thread that frees them, read through an image format of the
// tests ("lumtrack", in a test executable that imports TrackedFramesPlugin): a file is the text
// "LUMTRACK <width> <height> <frames>", and each frame read is a new RGB32 buffer of that size,
// zeroed (pages nobody writes to cost no memory). Readers, movies, views and pages then hold
// and drop them as they would a decoded animation's frames.
namespace TrackedFrames {

// The thread counted as the GUI thread: the one that calls reset().
void reset();
int made();
int freedOnGuiThread();
int freedElsewhere();
// Writes such a file; false when it cannot be written.
bool write(const QString &path, int width, int height, int frames);

} // namespace TrackedFrames
} // namespace LumoraTest
