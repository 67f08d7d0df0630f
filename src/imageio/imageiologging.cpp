/*
 * Defines both logging categories; debug messages stay hidden unless enabled.
 */
#include "imageio/imageiologging.h"

Q_LOGGING_CATEGORY(lcHeif, "lumora.imageio.heif", QtInfoMsg)
Q_LOGGING_CATEGORY(lcImageIo, "lumora.imageio", QtInfoMsg)
