#include "imageio/qmovieproxy.h"

QMovieProxy::~QMovieProxy() = default;
