#pragma once

#include <QLoggingCategory>

// Debug lines of the image readers are off unless switched on, for example with
// QT_LOGGING_RULES="lumora.imageio*.debug=true"; warnings about failures stay visible.
Q_DECLARE_LOGGING_CATEGORY(lcHeif)
Q_DECLARE_LOGGING_CATEGORY(lcImageIo)
