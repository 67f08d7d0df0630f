#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <vector>

// Watches a process and every process it starts, from /proc, every few milliseconds: for each
// thread the core it last ran on and the CPU time it has used so far, and the resident memory
// of the whole tree. Used by the batch benchmark to draw which thread works on which core when.
class ProcessTreeSampler
{
public:
    struct Sample
    {
        double seconds = 0; // CLOCK_MONOTONIC
        int pid = 0;
        int tid = 0;
        int core = -1;
        double cpuSeconds = 0; // the thread's CPU time so far
    };
    struct Thread
    {
        int pid = 0;
        int tid = 0;
        QString name;            // the thread's name, as the kernel knows it
        QStringList processArgs; // the command line of its process
    };
    struct Memory
    {
        double seconds = 0;
        qint64 residentBytes = 0; // summed over the tree
    };

    explicit ProcessTreeSampler(double intervalSeconds = 0.005);
    ~ProcessTreeSampler();

    // Starts sampling root and its descendants on a thread of its own, until stop().
    void start(pid_t root);
    void stop();

    // Valid after stop().
    const std::vector<Sample> &samples() const { return samplesTaken; }
    const std::vector<Memory> &memory() const { return memoryTaken; }
    std::vector<Thread> threads() const;
    qint64 peakResidentBytes() const;

private:
    void run();
    void samplePass();
    void findTree();

    double interval;
    std::atomic<bool> running{false};
    std::thread worker;

    // Processes seen so far, by pid: in the tree or not.
    std::set<int> inTree;
    std::set<int> notInTree;
    std::map<int, QStringList> arguments;
    std::map<int, Thread> seen; // by tid
    std::vector<Sample> samplesTaken;
    std::vector<Memory> memoryTaken;
};

// CLOCK_MONOTONIC in seconds, the clock of every time the benchmark records.
double monotonicSeconds();
