/*
 * Defines the view's logging category, with info, warning and critical messages on by default.
 */
#include "view/viewlogging.h"

Q_LOGGING_CATEGORY(lcView, "lumora.view", QtInfoMsg)
