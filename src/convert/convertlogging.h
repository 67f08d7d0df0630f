#pragma once

#include <QLoggingCategory>

// Debug lines of the conversion code; off unless switched on, for example with
// QT_LOGGING_RULES="lumora.convert.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcConvert)
