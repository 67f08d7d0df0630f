/*
 * Default behaviour of QMovieProxy's optional hooks: no screen pixmap, every frame quick, nothing
 * prepared.
 */
#include "imageio/qmovieproxy.h"

QMovieProxy::~QMovieProxy() = default;

QPixmap QMovieProxy::takeScreenPixmap()
{
    return QPixmap();
}

bool QMovieProxy::canJumpQuickly(int)
{
    return true;
}

bool QMovieProxy::prepareFrame(int)
{
    return false;
}

void QMovieProxy::decodeCurrentFrame()
{
}
