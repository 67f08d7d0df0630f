#pragma once

#include <QIcon>
#include <QRunnable>
#include <QSize>
#include <QString>
#include <QThread>

#include <atomic>

// Makes one 240 x 240 tile icon for a thumbnail. Runs as a thread-pool task; the owner turns
// the task's automatic deletion off, keeps it, and stops it through aborted (or abort()). An
// owner that shows its icons smaller says so (setShownSize), and gets the tile shrunk to that
// size on the screen's pixels: a list of thousands then holds copies of the size it paints.
class IQIconReadThread : public QThread, public QRunnable
{
    Q_OBJECT

public:
    IQIconReadThread(const QString &path, int index);
    ~IQIconReadThread() override;

    void run() override;

    // A number no other task of this process has had: a receiver that keeps it with the tile
    // can match a report to its tile even after the task is gone and its address reused.
    quint64 serial() const { return serialNumber; }

    // The size, in logical pixels, the icon is shown at; set before the task runs.
    void setShownSize(const QSize &size) { shownSize = size; }

    // The decoded pixels that the tasks of the whole process may hold at once (2^28 unless
    // set; 0 restores that), and the most they have held since it was last set.
    static void setDecodeAllowance(qint64 pixels);
    static qint64 peakDecodePixels();

    // Written by the GUI thread, read by the pool thread.
    std::atomic<bool> aborted{false};

    // The thread the task runs on, while it runs past its start, else null. An owner that has
    // aborted the task and sees null here knows the task stops before it reads anything.
    QThread *runningOn() const { return runner.load(); }

public slots:
    void abort();

signals:
    void readFinished(QIcon tileIcon, int index, QSize originalSize);

private:
    QString path;
    int index;
    QSize shownSize;
    // The screen's pixel ratio, taken where the task is made: the application's screens
    // belong to the GUI thread.
    const qreal pixelRatio;
    const quint64 serialNumber;
    std::atomic<QThread *> runner{nullptr};
};
