#pragma once

#include "processtreesampler.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <map>
#include <utility>
#include <vector>

// The timeline of one traced batch: for every thread of the run, what it worked on and on
// which core, column by column, drawn as text or written as CSV rows.
//
// A thread's file is known either from events (the batch worker thread that opened a source,
// until it wrote that file's output) or from its process's command line (a process converting
// one file, as heif-convert does).
class BatchTimeline
{
public:
    struct FileEvent
    {
        double seconds = 0; // CLOCK_MONOTONIC
        int tid = 0;
        bool opened = true; // the thread opened the source; false: it wrote the output
        int file = -1;
    };

    // files: one label per file of the batch, in list order. start and end: the run's wall time.
    BatchTimeline(const QString &title, const QStringList &files, double start, double end);

    void setSamples(const ProcessTreeSampler &sampler);
    void setFileEvents(const std::vector<FileEvent> &events);
    // A process with one of these paths among its arguments works on that file throughout.
    void setFileArguments(const QMap<QString, int> &paths);

    QString text() const;
    // Rows of "road,kind,t_ms,pid,tid,thread,core,cpu_ms,file,rss_mib": one per sample of a
    // thread (cpu_ms used since its previous sample), per file event and per memory sample.
    void writeCsv(QTextStream &out, const QString &road) const;
    static QString csvHeader();

private:
    int fileOf(int tid, double seconds) const;
    QString label(int file) const;

    QString title;
    QStringList files;
    double start;
    double end;
    std::vector<ProcessTreeSampler::Sample> samples;
    std::vector<ProcessTreeSampler::Memory> memory;
    std::vector<ProcessTreeSampler::Thread> threads;
    std::vector<FileEvent> events;
    QMap<int, int> processFile; // pid -> file, from the command line
    std::map<int, std::pair<double, double>> life; // tid -> first and last sample
    qint64 peakResident = 0;
};
