/*
 * Holds one deadline per thread, Forever while no scope is open; each object tightens it while it
 * lives and restores the saved one when destroyed.
 */
#include "imageio/heifrequestdeadline.h"

#include <QtGlobal>

namespace {
thread_local QDeadlineTimer deadlineOfThisThread(QDeadlineTimer::Forever);
}

HeifRequestDeadline::HeifRequestDeadline(int milliseconds)
    : previous(deadlineOfThisThread)
{
    const QDeadlineTimer mine(qMax(0, milliseconds));
    if (mine < deadlineOfThisThread)
        deadlineOfThisThread = mine;
}

HeifRequestDeadline::~HeifRequestDeadline()
{
    deadlineOfThisThread = previous;
}

int HeifRequestDeadline::limit(int timeoutMs)
{
    if (deadlineOfThisThread.isForever())
        return timeoutMs;
    const qint64 left = qMax<qint64>(0, deadlineOfThisThread.remainingTime());
    // Example: 200 ms left gives 200 both for timeoutMs 30000 and for a negative one.
    return timeoutMs < 0 ? int(left) : int(qMin<qint64>(timeoutMs, left));
}

bool HeifRequestDeadline::passed()
{
    return !deadlineOfThisThread.isForever() && deadlineOfThisThread.hasExpired();
}
