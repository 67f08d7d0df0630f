/*
 * Builds a text timeline and CSV rows of one traced batch from per-thread CPU samples of a process
 * tree, tying each thread to a file either through its process's command-line arguments or through
 * open/write events. setSamples must come first: setFileArguments reads the threads it stores, and
 * fileOf reads the thread lifetimes it records. text() turns each sample's CPU time since the
 * thread's previous sample into shares of fixed-width columns, kept per row and per core, then
 * draws one character per column. writeCsv writes the raw samples, events and memory readings
 * without columns.
 */
#include "batchtimeline.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// One column: the CPU time each file's work took in it, per thread or per core.
struct Cell
{
    std::map<int, double> byFile; // -1: work on no known file
    double total() const
    {
        double sum = 0;
        for (const auto &entry : byFile)
            sum += entry.second;
        return sum;
    }
    // Returns -1 for an empty cell; on a tie the lower file number wins, because the map iterates
    // in ascending key order and only a strictly larger time replaces the choice.
    int busiest() const
    {
        int file = -1;
        double most = -1;
        for (const auto &entry : byFile)
            if (entry.second > most) {
                most = entry.second;
                file = entry.first;
            }
        return file;
    }
};

// The column width: the finest of a few round figures that keeps the line within `columns`,
// and no finer than two sampling intervals.
double columnWidth(double seconds, int columns)
{
    // For 3.7 s in 100 columns: 0.01 gives 370 columns, 0.02 gives 185, 0.025 gives 148 and 0.05
    // gives 74, so 0.05 is chosen.
    static const double widths[] = {0.01, 0.02, 0.025, 0.05, 0.1, 0.2, 0.25, 0.5, 1, 2, 5, 10};
    for (double w : widths)
        if (seconds / w <= columns)
            return w;
    // Only past 1000 s does no listed width fit; 1500 s then gives 15 s columns.
    return seconds / columns;
}

} // namespace

BatchTimeline::BatchTimeline(const QString &title, const QStringList &files, double start,
                             double end)
    : title(title), files(files), start(start), end(end)
{
}

void BatchTimeline::setSamples(const ProcessTreeSampler &sampler)
{
    samples = sampler.samples();
    memory = sampler.memory();
    threads = sampler.threads();
    peakResident = sampler.peakResidentBytes();
    // life holds each tid's first and last sample time, taken in the order the sampler returns its
    // samples.
    life.clear();
    for (const ProcessTreeSampler::Sample &s : samples) {
        auto it = life.find(s.tid);
        if (it == life.end())
            life[s.tid] = {s.seconds, s.seconds};
        else
            it->second.second = s.seconds;
    }
}

void BatchTimeline::setFileEvents(const std::vector<FileEvent> &list)
{
    events = list;
    // Stable, so events with equal times keep their recorded order, which fileOf's last-event-wins
    // replay depends on.
    std::stable_sort(events.begin(), events.end(),
                     [](const FileEvent &a, const FileEvent &b) { return a.seconds < b.seconds; });
}

void BatchTimeline::setFileArguments(const QMap<QString, int> &paths)
{
    processFile.clear();
    // When a process has several matching arguments, the last one checked decides its file.
    for (const ProcessTreeSampler::Thread &thread : threads)
        for (const QString &arg : thread.processArgs)
            if (paths.contains(arg))
                processFile[thread.pid] = paths.value(arg);
}

// A command-line file wins, but only inside the thread's sampled life. Otherwise events up to
// `seconds` are replayed, and the thread's latest one decides. Example: opened file 3 at 1.0 s and
// written at 2.0 s gives 3 at 1.5 s and -1 at 2.5 s.
int BatchTimeline::fileOf(int tid, double seconds) const
{
    for (const ProcessTreeSampler::Thread &thread : threads)
        if (thread.tid == tid && processFile.contains(thread.pid)) {
            const auto lived = life.find(tid);
            const bool alive = lived != life.end() && seconds >= lived->second.first
                               && seconds <= lived->second.second;
            return alive ? processFile.value(thread.pid) : -1;
        }
    int file = -1;
    for (const FileEvent &event : events) {
        if (event.seconds > seconds)
            break;
        if (event.tid == tid)
            file = event.opened ? event.file : -1;
    }
    return file;
}

QString BatchTimeline::label(int file) const
{
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (file < 0)
        return QStringLiteral("#");
    // Files 0 to 35 get one character each (0-9, then A-Z). Higher numbers show as '*', and -1 as
    // '#'.
    return file < int(sizeof digits) - 1 ? QString(QLatin1Char(digits[file])) : QStringLiteral("*");
}

QString BatchTimeline::text() const
{
    // The 1 ms floor keeps the divisions by span and width away from zero when end is not after
    // start.
    const double span = std::max(end - start, 0.001);
    const double width = columnWidth(span, 100);
    const int columns = int(std::ceil(span / width));
    auto column = [&](double seconds) {
        // Times outside start..end fall into the first or last column instead of indexing out of
        // range.
        return std::clamp(int((seconds - start) / width), 0, columns - 1);
    };

    // A process that works on one file throughout (as told by its command line) is one row;
    // every other thread is a row of its own.
    auto rowOf = [&](int pid, int tid) { return processFile.contains(pid) ? -pid : tid; };
    // A process's life spans the earliest first sample to the latest last sample among its
    // threads.
    std::map<int, std::pair<double, double>> processLife;
    for (const ProcessTreeSampler::Thread &thread : threads) {
        const auto lived = life.find(thread.tid);
        if (lived == life.end())
            continue;
        auto it = processLife.find(thread.pid);
        if (it == processLife.end())
            processLife[thread.pid] = lived->second;
        else
            it->second = {std::min(it->second.first, lived->second.first),
                          std::max(it->second.second, lived->second.second)};
    }
    auto heldBy = [&](int row, double seconds) {
        // A non-negative row is a tid; a negative row is a process, which holds its file
        // throughout its life.
        if (row >= 0)
            return fileOf(row, seconds);
        const auto lived = processLife.find(-row);
        return lived != processLife.end() && seconds >= lived->second.first
                       && seconds <= lived->second.second
                   ? processFile.value(-row)
                   : -1;
    };

    // The CPU time each thread used between two samples is spread over the columns between
    // them, on the core the later sample found it on, for the file it held then. A thread's
    // first sample counts from the pass before.
    std::map<int, std::vector<Cell>> byRow;
    std::map<int, std::vector<Cell>> byCore;
    std::map<int, std::pair<double, double>> last; // tid -> time and CPU of its last sample
    std::vector<double> inUse(size_t(columns), 0.0);
    double pass = start, previousPass = start;
    for (const ProcessTreeSampler::Sample &s : samples) {
        // Samples sharing a timestamp form one pass. previousPass is the pass before, where a
        // newly seen thread's CPU is taken to start.
        if (s.seconds != pass) {
            previousPass = pass;
            pass = s.seconds;
        }
        const auto before = last.find(s.tid);
        const double from = before != last.end() ? before->second.first : previousPass;
        // A thread's first sample has no earlier reading, so its whole CPU time counts as used.
        const double used = s.cpuSeconds - (before != last.end() ? before->second.second : 0.0);
        last[s.tid] = {s.seconds, s.cpuSeconds};
        // Samples with no new CPU time create no row or core entry.
        if (used <= 0)
            continue;
        const int file = fileOf(s.tid, s.seconds);
        auto &row = byRow[rowOf(s.pid, s.tid)];
        row.resize(size_t(columns));
        auto &core = byCore[s.core];
        core.resize(size_t(columns));
        for (int c = column(from); c <= column(s.seconds); ++c) {
            const double a = std::max(from, start + c * width);
            const double b = std::min(s.seconds, start + (c + 1) * width);
            // Each column gets the part of the interval that overlaps it. From 0.10 to 0.17 s with
            // 0.05 s columns: column 2 gets 5/7 and column 3 gets 2/7. A zero-length interval puts
            // all of it in one column.
            const double share = s.seconds > from ? used * std::max(b - a, 0.0) / (s.seconds - from)
                                                  : used;
            row[size_t(c)].byFile[file] += share;
            core[size_t(c)].byFile[file] += share;
            inUse[size_t(c)] += share;
        }
    }

    QString out;
    QTextStream ts(&out);
    ts << title << QStringLiteral(": %1 s, one column = %2 ms\n").arg(span, 0, 'f', 2).arg(width * 1000);
    ts << "files:";
    for (int i = 0; i < files.size(); ++i)
        ts << (i % 3 == 0 ? "\n " : "") << ' ' << label(i) << ' '
           << QStringLiteral("%1").arg(files.at(i), -36);
    ts << '\n';

    QString axis(columns, QLatin1Char(' '));
    for (int c = 0; c < columns; c += 10) {
        const QString mark = QStringLiteral("|%1s").arg(c * width, 0, 'f', c * width < 10 ? 2 : 1);
        for (int i = 0; i < mark.size() && c + i < columns; ++i)
            axis[c + i] = mark.at(i);
    }
    const QString indent(22, QLatin1Char(' '));
    ts << "threads (a process working on one file: all its threads): the file's label while it\n"
          "works on it, '-' holding it but idle, '#' busy on no file of its own, '.' a little busy\n";
    ts << indent << axis << '\n';
    QSet<int> drawn;
    for (const ProcessTreeSampler::Thread &thread : threads) {
        const int key = rowOf(thread.pid, thread.tid);
        if (drawn.contains(key))
            continue;
        drawn.insert(key);
        const auto row = byRow.find(key);
        double total = 0;
        if (row != byRow.end())
            for (const Cell &cell : row->second)
                total += cell.total();
        // Process rows and threads with any file event are always drawn; other threads need at
        // least one column's worth of CPU time in total.
        bool held = key < 0;
        for (const FileEvent &event : events)
            held = held || event.tid == thread.tid;
        if (total < width && !held)
            continue;
        QString line;
        for (int c = 0; c < columns; ++c) {
            const Cell cell = row != byRow.end() ? row->second[size_t(c)] : Cell();
            const double busy = cell.total() / width;
            // Holding is checked at the column's midpoint.
            const int holding = heldBy(key, start + (c + 0.5) * width);
            // A column at least 30% busy shows the file with the most CPU time there. Below that,
            // '-' means the thread holds a file, '.' means 5% busy or more, and a space means
            // less.
            if (busy >= 0.3)
                line += label(cell.busiest());
            else if (holding >= 0)
                line += QLatin1Char('-');
            else
                line += QLatin1Char(busy >= 0.05 ? '.' : ' ');
        }
        const QString name = thread.name.left(15);
        ts << QStringLiteral("%1 %2 ").arg(key < 0 ? -key : key, 6).arg(name, -15) << line << '\n';
    }

    ts << "cores: the file whose work took most of the column there\n";
    ts << indent << axis << '\n';
    // Cores are listed in ascending number, one line each, and only cores that some sample with
    // CPU time was found on appear.
    for (const auto &core : byCore) {
        QString line;
        for (const Cell &cell : core.second) {
            const double busy = cell.total() / width;
            line += busy >= 0.3 ? label(cell.busiest()) : QString(QLatin1Char(busy >= 0.05 ? '.' : ' '));
        }
        ts << QStringLiteral("%1 ").arg(QStringLiteral("core %1").arg(core.first), -21) << line << '\n';
    }
    QString busyLine;
    double cpu = 0;
    for (double used : inUse) {
        cpu += used;
        // A column's CPU time divided by its width is the number of cores busy, rounded. Ten or
        // more show as '+'.
        const int n = int(std::lround(used / width));
        busyLine += n < 10 ? QString(QLatin1Char(char('0' + n))) : QStringLiteral("+");
    }
    ts << QStringLiteral("%1 ").arg(QStringLiteral("cores in use"), -21) << busyLine << '\n';
    // The CPU total counts only time seen in the samples, so threads that were never sampled are
    // left out.
    ts << QStringLiteral("CPU %1 s over %2 s of wall time (%3 cores on average); peak resident "
                         "memory of all its processes together %4 MiB\n")
              .arg(cpu, 0, 'f', 2)
              .arg(span, 0, 'f', 2)
              .arg(cpu / span, 0, 'f', 1)
              .arg(peakResident / 1048576.0, 0, 'f', 0);
    return out;
}

QString BatchTimeline::csvHeader()
{
    return QStringLiteral("road,kind,t_ms,pid,tid,thread,core,cpu_ms,file,rss_mib");
}

void BatchTimeline::writeCsv(QTextStream &out, const QString &road) const
{
    // Times are in milliseconds from the run's start, so the samples and events of both runs share
    // one axis.
    auto ms = [&](double seconds) { return QString::number((seconds - start) * 1000, 'f', 1); };
    QMap<int, QString> names;
    for (const ProcessTreeSampler::Thread &thread : threads)
        names[thread.tid] = QString(thread.name).replace(QLatin1Char(','), QLatin1Char(' '));
    std::map<int, double> lastCpu;
    for (const ProcessTreeSampler::Sample &s : samples) {
        // A missing entry reads as 0, so a thread's first row carries all the CPU time it had used
        // by then.
        const double used = s.cpuSeconds - lastCpu[s.tid];
        lastCpu[s.tid] = s.cpuSeconds;
        const int file = fileOf(s.tid, s.seconds);
        out << road << ",sample," << ms(s.seconds) << ',' << s.pid << ',' << s.tid << ','
            << names.value(s.tid) << ',' << s.core << ',' << QString::number(used * 1000, 'f', 2)
            << ',' << (file >= 0 ? QString::number(file) : QString()) << ",\n";
    }
    for (const FileEvent &event : events)
        out << road << ',' << (event.opened ? "opened" : "written") << ',' << ms(event.seconds)
            << ",," << event.tid << ',' << names.value(event.tid) << ",,," << event.file << ",\n";
    for (const ProcessTreeSampler::Memory &m : memory)
        out << road << ",memory," << ms(m.seconds) << ",,,,,,,"
            << QString::number(m.residentBytes / 1048576.0, 'f', 1) << '\n';
}
