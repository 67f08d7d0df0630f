#pragma once

#include <QRunnable>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

struct BatchOptions;
class IQConvertEngine;

// Converts a list of files in a worker thread: each file is decoded through Qt's image
// reader, edited by the engine and written under a name built from the record's renaming and
// overwrite settings, every image of a multi-image file as its own file, or all of them as
// one animated GIF.
class IQConvertThread : public QThread, public QRunnable
{
    Q_OBJECT

public:
    // Takes ownership of engine; options stays the caller's.
    IQConvertThread(const QStringList &files, BatchOptions *options, IQConvertEngine *engine);
    ~IQConvertThread() override;

    void run() override;

    // Output path of one source: "<folder>/<name>.<extension>", numbered "<name>_<n>" while
    // the file exists and overwriting is off. base is the source's base name when
    // baseIsSourceName, else the record's new name, which is followed by "_<counter>".
    static QString outputPath(const QString &base, const QString &extension,
                              bool baseIsSourceName, int counter, const BatchOptions *options);
    // Path of frame `frame` (from 1) of a multi-image source: "<folder>/<name>_<frame>.<ext>",
    // numbered "<name>_<frame>_<n>" while the file exists and overwriting is off.
    static QString framePath(const QString &base, const QString &extension,
                             bool baseIsSourceName, int counter, int frame,
                             const BatchOptions *options);

signals:
    void convertStart(int count);
    void converting(int index, QString file);
    void convertEnd(QStringList files);
    // A source that could not be decoded, or one of whose outputs could not be written;
    // emitted once per such file, before convertEnd.
    void convertFailed(int index, const QString &file);

public slots:
    void stop();

private:
    QStringList files;
    BatchOptions *options;
    IQConvertEngine *engine;
    // Set by stop() from another thread; nothing in the program calls it.
    std::atomic<bool> stopRequested{false};
};

// File name extension of the record's output format.
QString outputSuffix(const BatchOptions *options);

// "<a><b><c>_<number>.<d>".
QString numberedFileName(const QString &a, const QString &b, const QString &c, int number,
                         const QString &d);

// "<folder>/<fileName>", or "<folder>/<base>_<n>.<suffix>" with the first n from 1 whose file
// does not exist.
QString uniqueFilePath(const QString &folder, const QString &fileName);
