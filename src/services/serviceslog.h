#pragma once

#include <QLoggingCategory>

// Log categories of the updater and the single-instance guard. Their debug lines are off
// unless switched on, for example with QT_LOGGING_RULES="lumora.*.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lumoraServices)
Q_DECLARE_LOGGING_CATEGORY(lumoraSingleApplication)
