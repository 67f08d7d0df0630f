#pragma once

#include <QDeadlineTimer>

// While an object of this class lives on a thread, the HEIF requests made there (waiting for a
// free decoder helper included) all end by its deadline: a request still unanswered then is
// given up like one that timed out, and its helper ended. The GUI thread reads the small frames
// of a sequence this way, so that a helper that hangs on a crafted frame cannot freeze the
// window for the pool's whole request timeout. Scopes nest; the earlier deadline holds.
class HeifRequestDeadline
{
public:
    explicit HeifRequestDeadline(int milliseconds);
    ~HeifRequestDeadline();

    // How long a request made now on this thread may wait: timeoutMs, or less when this thread's
    // deadline comes sooner (0 once it has passed).
    static int limit(int timeoutMs);
    // Whether this thread has a deadline, and it has passed.
    static bool passed();

private:
    Q_DISABLE_COPY(HeifRequestDeadline)
    QDeadlineTimer previous;
};
