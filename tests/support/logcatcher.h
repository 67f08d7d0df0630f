#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// The messages of the logging categories whose name starts with a prefix, from whatever thread,
// while it lives; unless it is quiet, every message goes on to the handler before it. One at a
// time.
class LogCatcher
{
public:
    enum Option {
        NoOptions = 0x0,
        // The debug lines of those categories are switched on while it lives.
        DebugLines = 0x1,
        // The category is named whole: lines of "a.b" only, not of "a.bc" nor "a.b.c".
        ExactCategory = 0x2,
        // The lines it catches go no further (those it does not catch still do).
        Quiet = 0x4,
    };
    Q_DECLARE_FLAGS(Options, Option)

    struct Line
    {
        QtMsgType type;
        QString category;
        QString text;
    };

    // An empty prefix catches every category, Qt's own and the default one included; with types,
    // only lines of those types are caught.
    explicit LogCatcher(const QByteArray &categoryPrefix = QByteArrayLiteral("lumora."),
                        Options options = NoOptions, const QList<QtMsgType> &types = {});
    ~LogCatcher();
    LogCatcher(const LogCatcher &) = delete;
    LogCatcher &operator=(const LogCatcher &) = delete;

    // Called with each line caught, as it comes, on the thread that logs it and before the line
    // goes on. Lines logged inside it are not caught again. The catcher waits for calls under way
    // when it goes.
    void onLine(std::function<void(const Line &)> reaction);

    QList<Line> lines() const;
    // The texts of the lines of that type.
    QStringList texts(QtMsgType type) const;
    // The texts of all lines.
    QStringList texts() const;
    // Warnings and worse, each as "category: text".
    QStringList problems() const;

private:
    Options options;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(LogCatcher::Options)

namespace LumoraTest {
// The processes this one started and has not reaped yet, zombies included.
QSet<qint64> childProcesses();
}
