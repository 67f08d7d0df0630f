/*
 * Runs this same test executable again as a child process, with QT_SCALE_FACTOR and the offscreen
 * platform set, and waits up to two minutes. It keeps the child's merged output, and passes()
 * counts Qt Test's PASS lines for one function in that output.
 */
#include "support/scaledtestrun.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

ScaledTestRun ScaledTestRun::run(const QString &scaleFactor, const QStringList &arguments)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), scaleFactor);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    ScaledTestRun result;
    const bool finished = child.waitForFinished(120000);
    // Read before the timeout check, so a run that hangs still leaves its output so far in the
    // result.
    result.output = QString::fromLocal8Bit(child.readAll());
    if (!finished) {
        child.kill();
        child.waitForFinished();
        result.output += QStringLiteral("\n(the child did not finish within two minutes)");
        return result;
    }
    result.passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return result;
}

int ScaledTestRun::passes(const QString &function) const
{
    return output.count(QStringLiteral("PASS   : ") + function + QLatin1Char('('));
}
