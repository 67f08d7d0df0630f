#pragma once

#include <QtGlobal>

// How many threads may decode one image that is read on the calling thread, while an object
// of this class lives there: libheif's threads for the tiles of a grid image, or libde265's for
// the rows of one coded picture where its stream allows that.
//
// Without one, libheif decodes up to four tiles at once and each picture is decoded on one
// thread. A batch that already keeps every core busy with whole files asks for none, so each
// image is decoded on the thread that reads it; a single file, or the last files of a batch,
// ask for the cores left idle.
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
