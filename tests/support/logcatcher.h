#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The messages of the logging categories whose name starts with a prefix, from whatever thread,
// while it lives; every message goes on to the handler before it. One at a time.
class LogCatcher
{
public:
    // With debugLines, the debug lines of those categories are switched on while it lives.
    explicit LogCatcher(const QByteArray &categoryPrefix = QByteArrayLiteral("lumora."), bool debugLines = false);
    ~LogCatcher();
    LogCatcher(const LogCatcher &) = delete;
    LogCatcher &operator=(const LogCatcher &) = delete;

    // The texts of the lines of that type.
    QStringList texts(QtMsgType type) const;
    // Warnings and worse, each as "category: text".
    QStringList problems() const;

private:
    bool debugLines;
};

namespace LumoraTest {
// The processes this one started and has not reaped yet, zombies included.
QSet<qint64> childProcesses();
}
