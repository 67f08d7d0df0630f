/*
 * Samples a process tree from /proc on a worker thread: start() clears every record and launches
 * run(), which calls samplePass() once per interval. Each pass grows the tree with findTree(),
 * then records each thread's CPU time and core and the tree's resident memory. stop() clears the
 * atomic flag and joins, after which the accessors may read the records.
 */
#include "processtreesampler.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

double monotonicSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

namespace {

// The start of a small /proc file; empty when it cannot be read (the task has ended).
QByteArray readProc(const char *path)
{
    char buffer[4096];
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
}

// The fields of a stat line after the name, which is in parentheses and may hold anything:
// element 0 is field 3 (the state). name receives the name.
QList<QByteArray> statFields(const QByteArray &line, QString *name)
{
    const int open = line.indexOf('(');
    // The last ')' ends the name, which may itself hold parentheses: "12 (a) b) S 1" gives the
    // name "a) b" and the fields "S", "1".
    const int close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return {};
    if (name)
        *name = QString::fromUtf8(line.mid(open + 1, close - open - 1));
    return line.mid(close + 2).trimmed().split(' ');
}

std::vector<int> numericEntries(const char *folder)
{
    std::vector<int> entries;
    DIR *dir = opendir(folder);
    if (!dir)
        return entries;
    while (dirent *entry = readdir(dir)) {
        char *end = nullptr;
        const long n = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0')
            entries.push_back(int(n));
    }
    closedir(dir);
    return entries;
}

} // namespace

ProcessTreeSampler::ProcessTreeSampler(double intervalSeconds)
    : interval(intervalSeconds)
{
}

ProcessTreeSampler::~ProcessTreeSampler()
{
    stop();
}

void ProcessTreeSampler::start(pid_t root)
{
    // Joins any earlier worker first, so no pass writes the records while they are reset.
    stop();
    inTree = {int(root)};
    notInTree.clear();
    arguments.clear();
    seen.clear();
    samplesTaken.clear();
    memoryTaken.clear();
    running = true;
    // The destructor also calls stop(), so the worker, which uses this, never outlives the object.
    worker = std::thread([this] { run(); });
}

void ProcessTreeSampler::stop()
{
    running = false;
    if (worker.joinable())
        worker.join();
}

void ProcessTreeSampler::run()
{
    while (running) {
        const double begun = monotonicSeconds();
        samplePass();
        // The pause is shortened by the pass's own time to keep passes about interval apart; a
        // pass longer than interval is followed at once by the next.
        const double left = interval - (monotonicSeconds() - begun);
        if (left > 0) {
            // tv_sec is 0, so left must be under one second, as it is with the default 0.005.
            const timespec pause{0, long(left * 1e9)};
            nanosleep(&pause, nullptr);
        }
    }
}

// Processes started since the last pass join the tree when their parent is in it; what has
// ended is forgotten, so that a number used again is looked at again.
void ProcessTreeSampler::findTree()
{
    const std::vector<int> present = numericEntries("/proc");
    const std::set<int> alive(present.begin(), present.end());
    for (auto it = notInTree.begin(); it != notInTree.end();)
        it = alive.count(*it) ? std::next(it) : notInTree.erase(it);

    std::map<int, int> parents;
    // Only unclassified pids are read; for each, element 1 of statFields is stat field 4, the
    // parent pid.
    for (int pid : present) {
        if (inTree.count(pid) || notInTree.count(pid))
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
        const QList<QByteArray> fields = statFields(readProc(path), nullptr);
        if (fields.size() > 1)
            parents[pid] = fields.at(1).toInt();
    }
    // Repeats until a sweep adds nothing, because the map is visited in pid order: with root 100,
    // 300 a child of 100 and 200 a child of 300, 300 joins in the first sweep and 200 in the
    // second.
    for (bool joined = true; joined;) {
        joined = false;
        for (auto it = parents.begin(); it != parents.end();) {
            if (inTree.count(it->second)) {
                inTree.insert(it->first);
                it = parents.erase(it);
                joined = true;
            } else {
                ++it;
            }
        }
    }
    // What is left has no ancestor in the tree now and is not read again while its pid stays in
    // /proc.
    for (const auto &entry : parents)
        notInTree.insert(entry.first);
}

void ProcessTreeSampler::samplePass()
{
    findTree();
    const double now = monotonicSeconds();
    const long page = sysconf(_SC_PAGESIZE);
    const long ticks = sysconf(_SC_CLK_TCK);
    qint64 resident = 0;
    for (int pid : inTree) {
        char path[96];
        std::snprintf(path, sizeof path, "/proc/%d/cmdline", pid);
        const QByteArray cmdline = readProc(path);
        if (cmdline.isEmpty())
            continue;
        QStringList args;
        for (const QByteArray &arg : cmdline.split('\0'))
            if (!arg.isEmpty())
                args << QString::fromLocal8Bit(arg);
        arguments[pid] = args;

        std::snprintf(path, sizeof path, "/proc/%d/statm", pid);
        const QList<QByteArray> statm = readProc(path).split(' ');
        if (statm.size() > 1)
            resident += statm.at(1).toLongLong() * page;

        std::snprintf(path, sizeof path, "/proc/%d/task", pid);
        // The range expression is evaluated once, so path is free to be reused inside the loop.
        for (int tid : numericEntries(path)) {
            std::snprintf(path, sizeof path, "/proc/%d/task/%d/stat", pid, tid);
            QString name;
            const QList<QByteArray> fields = statFields(readProc(path), &name);
            // Fields 14 and 15 (user and system time) and 39 (the processor) of proc(5).
            if (fields.size() <= 36)
                continue;
            Sample sample;
            sample.seconds = now;
            sample.pid = pid;
            sample.tid = tid;
            // Element i is stat field i + 3: 36 is field 39, and 11 and 12 are fields 14 and 15.
            sample.core = fields.at(36).toInt();
            // The scheduler's own count in nanoseconds is finer than the clock ticks of stat.
            std::snprintf(path, sizeof path, "/proc/%d/task/%d/schedstat", pid, tid);
            const QList<QByteArray> sched = readProc(path).split(' ');
            // schedstat's first value is nanoseconds run, 1500000000 giving 1.5; without it, 250
            // ticks at 100 per second give 2.5.
            if (!sched.isEmpty() && !sched.at(0).isEmpty())
                sample.cpuSeconds = sched.at(0).toLongLong() / 1e9;
            else
                sample.cpuSeconds = double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / ticks;
            samplesTaken.push_back(sample);
            Thread &thread = seen[tid];
            thread.pid = pid;
            thread.tid = tid;
            thread.name = name;
        }
    }
    // One memory point per pass, 0 when nothing in the tree could be read.
    memoryTaken.push_back({now, resident});
}

std::vector<ProcessTreeSampler::Thread> ProcessTreeSampler::threads() const
{
    std::vector<Thread> list;
    for (const auto &entry : seen) {
        Thread thread = entry.second;
        const auto args = arguments.find(thread.pid);
        if (args != arguments.end())
            thread.processArgs = args->second;
        list.push_back(thread);
    }
    return list;
}

qint64 ProcessTreeSampler::peakResidentBytes() const
{
    qint64 peak = 0;
    for (const Memory &m : memoryTaken)
        peak = std::max(peak, m.residentBytes);
    return peak;
}
