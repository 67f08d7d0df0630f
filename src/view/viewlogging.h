#pragma once

#include <QLoggingCategory>

// Debug lines of the image view, off unless switched on ("lumora.view.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcView)
