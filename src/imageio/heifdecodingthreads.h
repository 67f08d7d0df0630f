#pragma once

#include <QtGlobal>

// How many threads libheif may start to decode the tiles of one image that is read on the
// calling thread, while an object of this class lives there.
//
// Without one, libheif decodes up to four tiles at once, which is what one image on its own
// wants. A batch that already keeps every core busy with whole files asks for none, and each
// image's tiles are then decoded on the thread that reads it.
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
