#pragma once

#include <QString>
#include <QStringList>

// Runs test functions of this test executable again in a child process whose screen has the
// given scale factor (QT_SCALE_FACTOR, offscreen): Qt fixes the device pixel ratio when the
// application starts, so a test at another ratio needs a process of its own.
struct ScaledTestRun
{
    bool passed = false; // ended normally with exit code 0
    QString output;      // its standard output and error, together

    // arguments: a test class and, if wanted, the functions to run, as the shared main takes.
    static ScaledTestRun run(const QString &scaleFactor, const QStringList &arguments);

    // How many times the output reports the test function (Class::function) passed: a
    // data-driven function passes once a row.
    int passes(const QString &function) const;
};
