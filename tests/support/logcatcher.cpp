/*
 * Catches Qt log messages by installing collect() as the process's message handler. The single
 * Catch behind caught() holds the filter, the lines and the replaced handler under one mutex. A
 * LogCatcher fills that state and installs the handler when it is made, then puts the old handler
 * back when it goes. Readers copy the lines under the lock, and reactions run outside it, counted
 * so that the destructor can wait. childProcesses() scans /proc for processes whose parent is this
 * one.
 */
#include "support/logcatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

namespace {

struct Catch
{
    QMutex mutex;
    QByteArray category;
    bool exact = false;
    bool quiet = false;
    QList<QtMsgType> types;
    std::function<void(const LogCatcher::Line &)> reaction;
    int reacting = 0; // calls of reaction under way
    QWaitCondition reacted;
    QList<LogCatcher::Line> lines;
    QtMessageHandler previous = nullptr;
};

Catch &caught()
{
    static Catch state;
    return state;
}

// Set while this thread runs the reaction: what it logs is passed on, not caught.
thread_local bool inReaction = false;

// The types filter comes first. An empty category catches even lines with no category name. A set
// category needs a name equal to it or, by default, one that starts with it: "lumora." matches
// "lumora.png".
bool matches(const Catch &state, QtMsgType type, const char *category)
{
    if (!state.types.isEmpty() && !state.types.contains(type))
        return false;
    if (state.category.isEmpty())
        return true;
    if (!category)
        return false;
    if (state.exact)
        return state.category == category;
    return qstrncmp(category, state.category.constData(), uint(state.category.size())) == 0;
}

void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    Catch &state = caught();
    QtMessageHandler previous = nullptr;
    bool passOn = true;
    std::function<void(const LogCatcher::Line &)> reaction;
    LogCatcher::Line line{type, QString::fromLatin1(context.category), text};
    {
        const QMutexLocker locker(&state.mutex);
        previous = state.previous;
        // Lines logged from inside a reaction on this thread are not caught, but they still go on
        // to the previous handler.
        if (!inReaction && matches(state, type, context.category)) {
            state.lines.append(line);
            passOn = !state.quiet;
            reaction = state.reaction;
            if (reaction)
                ++state.reacting;
        }
    }
    // The reaction runs without the mutex, so it can log or call lines() without locking twice.
    // The count taken under the lock lets the destructor wait for it.
    if (reaction) {
        inReaction = true;
        reaction(line);
        inReaction = false;
        const QMutexLocker locker(&state.mutex);
        if (--state.reacting == 0)
            state.reacted.wakeAll();
    }
    if (passOn && previous)
        previous(type, context, text);
}

} // namespace

LogCatcher::LogCatcher(const QByteArray &categoryPrefix, Options options, const QList<QtMsgType> &types)
    : options(options)
{
    if (options & DebugLines) {
        // A prefix of "lumora." gives the rule "lumora.*.debug=true"; an empty prefix gives
        // "*.debug=true".
        QString rule = categoryPrefix.isEmpty() ? QStringLiteral("*") : QString::fromLatin1(categoryPrefix);
        if (!(options & ExactCategory) && !categoryPrefix.isEmpty())
            rule += QLatin1Char('*');
        QLoggingCategory::setFilterRules(rule + QStringLiteral(".debug=true"));
    }
    Catch &state = caught();
    const QMutexLocker locker(&state.mutex);
    state.category = categoryPrefix;
    state.exact = options & ExactCategory;
    state.quiet = options & Quiet;
    state.types = types;
    state.reaction = nullptr;
    state.lines.clear();
    // The handler is installed last, with the mutex held, so a line logged meanwhile on another
    // thread waits until the state is complete.
    state.previous = qInstallMessageHandler(collect);
}

LogCatcher::~LogCatcher()
{
    Catch &state = caught();
    {
        QMutexLocker locker(&state.mutex);
        // The old handler goes back and the reaction is cleared first, so no new call starts.
        // wait() releases the mutex so that calls already running can count themselves down.
        qInstallMessageHandler(state.previous);
        state.reaction = nullptr;
        while (state.reacting > 0)
            state.reacted.wait(&state.mutex);
    }
    // An empty rule string replaces the rules set in the constructor.
    if (options & DebugLines)
        QLoggingCategory::setFilterRules(QString());
}

void LogCatcher::onLine(std::function<void(const Line &)> reaction)
{
    Catch &state = caught();
    const QMutexLocker locker(&state.mutex);
    state.reaction = std::move(reaction);
}

QList<LogCatcher::Line> LogCatcher::lines() const
{
    Catch &state = caught();
    const QMutexLocker locker(&state.mutex);
    return state.lines;
}

QStringList LogCatcher::texts(QtMsgType type) const
{
    QStringList texts;
    for (const Line &line : lines())
        if (line.type == type)
            texts << line.text;
    return texts;
}

QStringList LogCatcher::texts() const
{
    QStringList texts;
    for (const Line &line : lines())
        texts << line.text;
    return texts;
}

QStringList LogCatcher::problems() const
{
    QStringList texts;
    for (const Line &line : lines())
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
        // Fields are taken after the last ')' and its space, so the first is the state and the
        // second the parent pid: "42 (a (b)) S 7" gives "7".
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == self)
            children.insert(pid);
    }
    return children;
}
