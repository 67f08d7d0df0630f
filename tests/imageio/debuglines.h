#pragma once

#include <QLoggingCategory>
#include <QString>

// The program's debug lines are off unless switched on; tests that expect them switch them on
// for as long as this object lives.
class DebugLinesOn
{
public:
    DebugLinesOn() { QLoggingCategory::setFilterRules(QStringLiteral("lumora.*.debug=true")); }
    ~DebugLinesOn() { QLoggingCategory::setFilterRules(QString()); }
    DebugLinesOn(const DebugLinesOn &) = delete;
    DebugLinesOn &operator=(const DebugLinesOn &) = delete;
};
