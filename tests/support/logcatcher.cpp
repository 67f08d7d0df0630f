#include "support/logcatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Line
{
    QtMsgType type;
    QString category;
    QString text;
};

struct Catch
{
    QMutex mutex;
    QByteArray prefix;
    QList<Line> lines;
    QtMessageHandler previous = nullptr;
};

Catch &caught()
{
    static Catch state;
    return state;
}

void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    Catch &state = caught();
    QtMessageHandler previous = nullptr;
    {
        const QMutexLocker locker(&state.mutex);
        if (context.category && qstrncmp(context.category, state.prefix.constData(), uint(state.prefix.size())) == 0)
            state.lines.append({type, QString::fromLatin1(context.category), text});
        previous = state.previous;
    }
    if (previous)
        previous(type, context, text);
}

} // namespace

LogCatcher::LogCatcher(const QByteArray &categoryPrefix, bool debugLines)
    : debugLines(debugLines)
{
    if (debugLines)
        QLoggingCategory::setFilterRules(QString::fromLatin1(categoryPrefix) + QStringLiteral("*.debug=true"));
    Catch &state = caught();
    const QMutexLocker locker(&state.mutex);
    state.prefix = categoryPrefix;
    state.lines.clear();
    state.previous = qInstallMessageHandler(collect);
}

LogCatcher::~LogCatcher()
{
    Catch &state = caught();
    {
        const QMutexLocker locker(&state.mutex);
        qInstallMessageHandler(state.previous);
    }
    if (debugLines)
        QLoggingCategory::setFilterRules(QString());
}

QStringList LogCatcher::texts(QtMsgType type) const
{
    Catch &state = caught();
    const QMutexLocker locker(&state.mutex);
    QStringList texts;
    for (const Line &line : qAsConst(state.lines))
        if (line.type == type)
            texts << line.text;
    return texts;
}

QStringList LogCatcher::problems() const
{
    Catch &state = caught();
    const QMutexLocker locker(&state.mutex);
    QStringList texts;
    for (const Line &line : qAsConst(state.lines))
        if (line.type != QtDebugMsg && line.type != QtInfoMsg)
            texts << line.category + QStringLiteral(": ") + line.text;
    return texts;
}

QSet<qint64> LumoraTest::childProcesses()
{
    QSet<qint64> children;
    const qint64 self = QCoreApplication::applicationPid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == self)
            children.insert(pid);
    }
    return children;
}
