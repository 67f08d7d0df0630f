/*
 * Defines the conversion log category, which passes info and higher messages by default.
 */
#include "convert/convertlogging.h"

Q_LOGGING_CATEGORY(lcConvert, "lumora.convert", QtInfoMsg)
