#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The longest time the GUI thread does not answer: a 1 ms timer on it notes the longest gap
// between two of its ticks since it was started or restarted.
class StallProbe : public QObject
{
public:
    StallProbe();

    // Forgets the gaps so far; the next one counts from now.
    void restart();
    qint64 longestMs() const { return worst; }

private:
    QElapsedTimer tick;
    QTimer timer;
    qint64 last = 0;
    qint64 worst = 0;
};
