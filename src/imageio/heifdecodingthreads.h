#pragma once

#include <QtGlobal>

// How many threads may decode one image that is read on the calling thread, while an object
// of this class lives there: libheif's threads for the tiles of a grid image, or libde265's for
// the rows of one coded picture where its stream allows that.
//
// Without one, the tiles of a grid are decoded on as many threads as there are cores (libheif
// takes up to four for a grid it assembles itself), and each picture on one thread. The batch
// asks for one thread per core for every file, however many files run at once: the system
// shares the cores among whatever threads are ready, so a core that runs out of files helps
// with the tiles of the files still decoding.
class HeifDecodingThreads
{
public:
    explicit HeifDecodingThreads(int threads);
    ~HeifDecodingThreads();

    // The number asked for on this thread, or -1 for libheif's own choice.
    static int current();

private:
    Q_DISABLE_COPY(HeifDecodingThreads)
    int previous;
};
