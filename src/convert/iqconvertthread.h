#pragma once

#include <QHash>
#include <QRunnable>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>

#include "convert/outputfile.h"

#include <atomic>
#include <memory>
#include <vector>

struct BatchOptions;
class IQConvertEngine;
class PreparedStamp;
class QImage;

// Converts a list of files in a worker thread: each file is decoded through Qt's image
// reader, edited by the engine and written under a name built from the record's renaming and
// overwrite settings, every image of a multi-image file as its own file, or all of them as
// one animated GIF.
//
// Each file is first prepared: decoded, edited and encoded into temporary files in the output
// folder (the images of a multi-image file each closed under a hidden name, so that any number
// of them holds one descriptor). Its outputs then take their names, in list order, and a file
// that was there is only ever replaced by a complete one. A name that belongs to one of the batch's sources or to a
// file the batch wrote is never replaced; the output is numbered past it instead.
class IQConvertThread : public QThread, public QRunnable
{
    Q_OBJECT

public:
    // Takes ownership of engine; options stays the caller's.
    IQConvertThread(const QStringList &files, BatchOptions *options, IQConvertEngine *engine);
    ~IQConvertThread() override;

    void run() override;

    // Files are prepared on this many threads at once; 0 (the default) takes the number of
    // cores, or LUMORA_BATCH_THREADS when it is set. 1 prepares each file on the batch's own
    // thread, one after another. The outputs are the same either way.
    void setWorkerThreads(int threads);
    int workerThreads() const;
    // Bytes of files, decoded and encoded images that files in flight may hold together, with
    // the batch's watermark: each file's bytes are counted before it is read, and the rest is
    // judged from its header before it is decoded; a file larger than the whole budget runs
    // alone.
    // 0 (the default) takes a quarter of the physical memory.
    void setMemoryBudget(qint64 bytes);
    qint64 memoryBudget() const;
    // The most that files in flight held together during the last run, by the same reckoning.
    qint64 peakMemoryReserved() const;

    // Output path of one source: "<folder>/<name>.<extension>", numbered "<name>_<n>" while
    // the name is taken. base is the source's base name when baseIsSourceName, else the
    // record's new name, which is followed by "_<counter>". A name is taken when anything is
    // at its path and overwriting is off, or when its entry, or the file it reaches under any
    // name, is in reserved.
    static QString outputPath(const QString &base, const QString &extension,
                              bool baseIsSourceName, int counter, const BatchOptions *options,
                              const QSet<QString> *reserved = nullptr);
    // Path of frame `frame` (from 1) of a multi-image source: "<folder>/<name>_<frame>.<ext>",
    // numbered "<name>_<frame>_<n>" while the name is taken.
    static QString framePath(const QString &base, const QString &extension,
                             bool baseIsSourceName, int counter, int frame,
                             const BatchOptions *options,
                             const QSet<QString> *reserved = nullptr);
    // The folder entry a path names, for comparing paths: the folder resolved, the name as it
    // stands.
    static QString entryKey(const QString &path);

signals:
    void convertStart(int count);
    void converting(int index, QString file);
    void convertEnd(QStringList files);
    // A source that could not be decoded, one of whose outputs could not be written, or one
    // written short of what it holds; emitted once per such file, before convertEnd. shortfall
    // is a Shortfall: what is missing. The outputs' folder is put on the disk after the last
    // file: when that meets an I/O error, every file written there that was not reported yet
    // is reported then, as NotWritten.
    void convertFailed(int index, const QString &file, int shortfall);

public slots:
    // Ends the batch at the next file boundary.
    void stop();

public:
    // Why a file is reported as not converted fully.
    enum Shortfall {
        NotWritten = 0,     // nothing, or not every output, could be made or written
        OnlyCoverImage = 1, // an image sequence kept as a track: only its cover image is read
        // An image of a multi-image file could not be read: black in an animation, without a
        // file of its own among separate files.
        FrameUnreadable = 2
    };

    // One source made ready for naming: its outputs in temporary files.
    struct Prepared
    {
        bool stopped = false;   // not prepared: the batch was stopped
        bool converted = false; // decoded and edited; the counter advances
        bool failed = false;    // something of it is lost
        bool frames = false;    // one output per image of a multi-image source
        // Written in full, but short of what the source holds: a Shortfall, or NotWritten
        // for nothing missing.
        int shortfall = NotWritten;
        // Temporary files in output order; null for an output that could not be made.
        std::vector<OutputFile::Temporary> outputs;
    };

    class MemoryBudget;

private:
    Prepared prepare(int index, IQConvertEngine *engine, MemoryBudget *budget);
    void runSequential(int *counter, QSet<QString> *reserved, MemoryBudget *budget);
    void runParallel(int threads, int *counter, QSet<QString> *reserved, MemoryBudget *budget);
    bool commit(int index, Prepared &prepared, int *counter, QSet<QString> *reserved);
    // Threads for the JPEG encoding of an image now: one while files wait to start, since every
    // core has work then; once the last file has started, the cores its neighbours leave.
    int encodingThreads() const;

    QStringList files;
    BatchOptions *options;
    IQConvertEngine *engine;
    // Set by stop() from another thread.
    std::atomic<bool> stopRequested{false};
    // Set when the batch ends early: files still being prepared are dropped.
    std::atomic<bool> abandoned{false};
    int threadsWanted = 0;
    qint64 budgetBytes = 0;
    std::atomic<qint64> peakReserved{0};
    // Cores the last files' encodes may share, once every file has started; 0 before.
    std::atomic<int> encodingCores{0};
    std::atomic<int> filesAtWork{0};
    // The image watermark as every engine of the running batch draws it.
    std::shared_ptr<const PreparedStamp> stamp;
    // The files of the running batch written in full into each output folder and not reported,
    // in case that folder's new names cannot be put on the disk.
    QHash<QByteArray, QVector<int>> unreportedIn;
};

// File name extension of the record's output format.
QString outputSuffix(const BatchOptions *options);

// "<a><b><c>_<number>.<d>".
QString numberedFileName(const QString &a, const QString &b, const QString &c, int number,
                         const QString &d);

// "<folder>/<fileName>", or "<folder>/<base>_<n>.<suffix>" with the first n from 1 whose file
// does not exist.
QString uniqueFilePath(const QString &folder, const QString &fileName);
