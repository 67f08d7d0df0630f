#include "convert/iqconvertthread.h"

#include "common/fileutils.h"
#include "common/imagelimits.h"
#include "common/imagemetadata.h"
#include "convert/batchoptions.h"
#include "convert/convertlogging.h"
#include "convert/iqconvertengine.h"
#include "convert/iqgifsavinghelper.h"
#include "convert/iqimagesavinghelper.h"
#include "convert/outputfile.h"
#include "convert/preparedstamp.h"
#include "imageio/heifdecoderpool.h"
#include "imageio/heifdecodingthreads.h"
#include "imageio/imagesequencetrack.h"
#include "imageio/qheifplugin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThreadPool>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

// Names are joined in one pass, so a "%" in any part reaches the file name as it stands. The
// numbers (a frame's, one that makes the name free) come after the counter. A name too long for
// the folder's file system is shortened in its base, so that the prefix, the suffix and the
// numbers all stay.
QString outputName(const QString &base, bool baseIsSourceName, int counter, const QString &numbers,
                   const QString &extension, const BatchOptions *options, int maxBytes)
{
    const QString prefix = options->renameEnabled ? options->prefix : QString();
    QString tail = options->renameEnabled ? options->suffix : QString();
    if (!baseIsSourceName)
        tail += QLatin1Char('_') + QString::number(counter);
    tail += numbers + QLatin1Char('.') + extension;
    return fittedFileName(prefix, base, tail, maxBytes);
}

// Keeps a path from being replaced: its entry, and the file it reaches.
void reserve(const QString &path, QSet<QString> *reserved)
{
    reserved->insert(IQConvertThread::entryKey(path));
    const QString identity = fileIdentity(path);
    if (!identity.isEmpty())
        reserved->insert(identity);
}

bool pathTaken(const QString &path, const BatchOptions *options, const QSet<QString> *reserved)
{
    if (!OutputFile::exists(path))
        return false;
    // Overwriting replaces files and links only: a folder or a pipe of that name keeps it.
    if (!options->overwrite || !OutputFile::replaceable(path))
        return true;
    if (!reserved)
        return false;
    if (reserved->contains(IQConvertThread::entryKey(path)))
        return true;
    const QString identity = fileIdentity(path);
    return !identity.isEmpty() && reserved->contains(identity);
}

void discard(IQConvertThread::Prepared &prepared)
{
    prepared.outputs.clear();
}

// Bytes a file may take while it is prepared, judged from its header: the file's bytes and the
// decoder's planes and pixels, and for the edited size the edited image, its conversion and
// the encoded output (a GIF also its canvas, previous frame and palette scratch, and the copy
// of what lies under a mark while the mark's colours are noted, which may be the whole image).
qint64 estimatedBytes(const QSize &declared, const QSize &edited, qint64 fileSize, bool gif)
{
    const qint64 decoded = qint64(declared.width()) * declared.height();
    const qint64 output = qint64(edited.width()) * edited.height();
    return fileSize + 8 * decoded + (gif ? 28 : 12) * output + (gif ? (4 << 20) : 0);
}

qint64 physicalMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return qint64(4) << 30;
    return qint64(pages) * pageSize;
}

} // namespace

// Admits files in flight while their estimated bytes fit the budget together; one file is
// always admitted, however large.
//
// A file is admitted in two steps: first for its bytes, before anything reads it, then, once its
// header has told its size, for everything it will take. A file waiting for the second step
// still holds its bytes, so the second step waits only for the others: when every file in
// flight waits to grow, the one that asked first grows beyond the budget rather than waiting
// for ever, which the budget plus that one file bounds.
class IQConvertThread::MemoryBudget
{
public:
    MemoryBudget(qint64 limit, std::atomic<qint64> *peak) : limit(limit), peak(peak) {}

    // Bytes held for the whole run (the shared watermark); they never keep a file waiting
    // alone.
    void holdForRun(qint64 bytes)
    {
        std::lock_guard<std::mutex> lock(mutex);
        held += bytes;
        notePeak();
    }

    void acquire(qint64 bytes)
    {
        std::unique_lock<std::mutex> lock(mutex);
        freed.wait(lock, [&] { return shares == 0 || (growing.empty() && held + bytes <= limit); });
        held += bytes;
        ++shares;
        notePeak();
    }
    // From bytes already held by one share to more.
    void grow(qint64 from, qint64 to)
    {
        std::unique_lock<std::mutex> lock(mutex);
        const quint64 ticket = nextTicket++;
        growing.push_back(ticket);
        // One more waiting to grow may make the first of them the one to go ahead.
        freed.notify_all();
        freed.wait(lock, [&] {
            return shares == 1 || held - from + to <= limit
                   || (int(growing.size()) == shares && growing.front() == ticket);
        });
        growing.erase(std::find(growing.begin(), growing.end(), ticket));
        held += to - from;
        notePeak();
        lock.unlock();
        freed.notify_all();
    }
    void release(qint64 bytes)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            held -= bytes;
            --shares;
        }
        freed.notify_all();
    }

private:
    void notePeak()
    {
        if (held > peak->load())
            peak->store(held);
    }

    std::mutex mutex;
    std::condition_variable freed;
    qint64 held = 0;
    int shares = 0;
    quint64 nextTicket = 0;
    std::vector<quint64> growing;
    const qint64 limit;
    std::atomic<qint64> *peak;
};

namespace {

// Holds a share of the budget until it goes.
class BudgetShare
{
public:
    explicit BudgetShare(IQConvertThread::MemoryBudget *budget) : budget(budget) {}
    ~BudgetShare()
    {
        if (held)
            budget->release(bytes);
    }
    BudgetShare(const BudgetShare &) = delete;
    BudgetShare &operator=(const BudgetShare &) = delete;
    // The first call waits to be admitted; later ones only grow the share.
    void take(qint64 newBytes)
    {
        newBytes = qMax<qint64>(newBytes, 1);
        if (!held) {
            budget->acquire(newBytes);
            held = true;
        } else if (newBytes > bytes) {
            budget->grow(bytes, newBytes);
        } else {
            return;
        }
        bytes = newBytes;
    }

private:
    IQConvertThread::MemoryBudget *budget;
    bool held = false;
    qint64 bytes = 0;
};

} // namespace

QString outputSuffix(const BatchOptions *options)
{
    switch (options->format) {
    case FormatPng:
        return QStringLiteral("png");
    case FormatBmp:
        return QStringLiteral("bmp");
    case FormatGif:
        return QStringLiteral("gif");
    case FormatWebp:
        return QStringLiteral("webp");
    default:
        return QStringLiteral("jpg");
    }
}

QString numberedFileName(const QString &a, const QString &b, const QString &c, int number,
                         const QString &d)
{
    return a + b + c + QLatin1Char('_') + QString::number(number) + QLatin1Char('.') + d;
}

QString uniqueFilePath(const QString &folder, const QString &fileName)
{
    QString path = folder + QLatin1Char('/') + fileName;
    const QFileInfo info(fileName);
    for (int n = 1; OutputFile::exists(path); ++n)
        path = folder + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('_')
               + QString::number(n) + QLatin1Char('.') + info.suffix();
    return path;
}

IQConvertThread::IQConvertThread(const QStringList &files, BatchOptions *options,
                                 IQConvertEngine *engine)
    : QThread(nullptr), files(files), options(options), engine(engine)
{
    // Started only as a thread; the pool must never delete it.
    setAutoDelete(false);
}

IQConvertThread::~IQConvertThread()
{
    delete engine;
}

void IQConvertThread::stop()
{
    stopRequested = true;
}

QString IQConvertThread::entryKey(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QDir::cleanPath(info.absoluteFilePath());
    return folder + QLatin1Char('/') + info.fileName();
}

QString IQConvertThread::outputPath(const QString &base, const QString &extension,
                                    bool baseIsSourceName, int counter,
                                    const BatchOptions *options, const QSet<QString> *reserved)
{
    const QString folder = options->outputDir + QLatin1Char('/');
    const int maxBytes = maxFileNameBytes(options->outputDir);
    QString path = folder
                   + outputName(base, baseIsSourceName, counter, QString(), extension, options, maxBytes);
    for (int n = 1; pathTaken(path, options, reserved); ++n)
        path = folder
               + outputName(base, baseIsSourceName, counter, QLatin1Char('_') + QString::number(n),
                            extension, options, maxBytes);
    qCDebug(lcConvert).noquote() << "File:" << path;
    return path;
}

QString IQConvertThread::framePath(const QString &base, const QString &extension,
                                   bool baseIsSourceName, int counter, int frame,
                                   const BatchOptions *options, const QSet<QString> *reserved)
{
    const QString folder = options->outputDir + QLatin1Char('/');
    const int maxBytes = maxFileNameBytes(options->outputDir);
    const QString number = QLatin1Char('_') + QString::number(frame);
    QString path = folder
                   + outputName(base, baseIsSourceName, counter, number, extension, options, maxBytes);
    for (int n = 1; pathTaken(path, options, reserved); ++n)
        path = folder
               + outputName(base, baseIsSourceName, counter,
                            number + QLatin1Char('_') + QString::number(n), extension, options,
                            maxBytes);
    return path;
}

void IQConvertThread::setWorkerThreads(int threads)
{
    threadsWanted = qMax(0, threads);
}

int IQConvertThread::workerThreads() const
{
    if (threadsWanted > 0)
        return threadsWanted;
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("LUMORA_BATCH_THREADS", &ok);
    if (ok && fromEnvironment > 0)
        return fromEnvironment;
    return qMax(1, QThread::idealThreadCount());
}

void IQConvertThread::setMemoryBudget(qint64 bytes)
{
    budgetBytes = qMax<qint64>(0, bytes);
}

qint64 IQConvertThread::memoryBudget() const
{
    return budgetBytes > 0 ? budgetBytes : physicalMemory() / 4;
}

qint64 IQConvertThread::peakMemoryReserved() const
{
    return peakReserved.load();
}

IQConvertThread::Prepared IQConvertThread::prepare(int index, IQConvertEngine *engine,
                                                   MemoryBudget *budget)
{
    Prepared prepared;
    if (stopRequested || abandoned) {
        prepared.stopped = true;
        return prepared;
    }
    prepared.failed = true; // until something is made
    const QString &file = files.at(index);
    const QString folder = options->outputDir;
    // Never a file at the file-system root for want of a folder.
    if (folder.isEmpty())
        return prepared;

    QFile source;
    if (!openRegularFile(file, &source))
        return prepared;
    // The file's bytes are counted before anything reads them: a handler may read the whole
    // file to learn the size.
    BudgetShare share(budget);
    share.take(source.size());
    if (stopRequested || abandoned) {
        prepared.failed = false;
        prepared.stopped = true;
        return prepared;
    }
    // Of an image sequence kept as a track, only the cover image can be read.
    if (ImageSequenceTrack::isIn(&source))
        prepared.shortfall = OnlyCoverImage;
    // The content chooses the decoder, as it chose the file for the batch: a HEIF file named
    // *.jpg is read as HEIF. The suffix only serves a format the content does not tell.
    // HEIF is told here by its brand, so that the reader goes straight to our handler instead of
    // loading every image plug-in to ask each about the file, and never to another HEIF plug-in
    // of the system.
    QImageReader reader(&source);
    QHeifPlugin::claim(&reader);
    // Asked before the size: a handler may read the whole device to learn the size.
    bool readable = reader.canRead();
    if (!readable && source.seek(0)) {
        reader.setDevice(&source);
        reader.setAutoDetectImageFormat(true);
        reader.setFormat(QFileInfo(file).suffix().toLower().toLatin1());
        readable = reader.canRead();
    }
    // Refused before decoding when the header tells a size beyond the limit, or a size the
    // edits would take beyond it.
    // The edits' size is judged both ways round: a header may give the size before the
    // file's own rotation. The engine refuses an edited size beyond the limit in any case.
    const QSize declared = reader.size();
    QSize largest = declared;
    QSize edited;
    if (declared.isValid()) {
        if (!withinPixelLimit(declared))
            return prepared;
        const QSize asTold = outputSize(declared.width(), declared.height(), options);
        const QSize turned = outputSize(declared.height(), declared.width(), options);
        if (!withinPixelLimit(asTold) && !withinPixelLimit(turned))
            return prepared;
        // Every image of a multi-image file is decoded and edited in turn, so the largest one
        // the reader can tell of decides the bytes, whichever is primary. One beyond the limit
        // fails on its own when its turn comes.
        const int count = reader.imageCount();
        if (count > 1) {
            const int primary = reader.currentImageNumber();
            bool moved = false;
            for (int i = 0; i < count && reader.jumpToImage(i); ++i) {
                moved = true;
                const QSize size = reader.size();
                if (size.isValid() && withinPixelLimit(size)
                    && qint64(size.width()) * size.height() > qint64(largest.width()) * largest.height())
                    largest = size;
            }
            if (moved && !reader.jumpToImage(primary))
                return prepared;
        }
        const QSize largestAsTold = outputSize(largest.width(), largest.height(), options);
        const QSize largestTurned = outputSize(largest.height(), largest.width(), options);
        edited = qint64(largestAsTold.width()) * largestAsTold.height()
                         >= qint64(largestTurned.width()) * largestTurned.height()
                     ? largestAsTold
                     : largestTurned;
    }

    // Waits here until the file fits beside the others in flight; a size the header does not
    // tell is taken as the whole budget. The estimate depends only on the file, wherever it is
    // decoded.
    share.take(declared.isValid()
                   ? estimatedBytes(largest, edited, source.size(), options->format == FormatGif)
                   : memoryBudget());
    if (stopRequested || abandoned) {
        prepared.failed = false;
        prepared.stopped = true;
        return prepared;
    }

    // Turned upright as the file says, as its tile and the viewer show it: a JPEG under a
    // HEIF name keeps its orientation in its EXIF block, which its output does not carry.
    reader.setAutoTransform(true);
    QImage image;
    if (readable)
        image = ImageMetadata::readUpright(reader);
    if (image.isNull())
        return prepared;

    const int frames = reader.imageCount();
    const QString extension = outputSuffix(options);

    // A fresh reader starts at the primary image, which need not be the first one. Every
    // image of a multi-image file is written in the file's own order, so the first one
    // written is image 0; the primary already in hand serves when it is image 0.
    auto firstImage = [&]() -> QImage {
        if (frames < 2 || reader.currentImageNumber() == 0)
            return image;
        QImage first;
        if (reader.jumpToImage(0))
            first = ImageMetadata::readUpright(reader);
        return first;
    };
    // A decoder that only reads in order (GIF, WebP) cannot jump; its next image is read when
    // it stands on the one before.
    auto imageAt = [&](int i) -> QImage {
        QImage frame;
        if (reader.jumpToImage(i) || reader.currentImageNumber() == i - 1)
            frame = ImageMetadata::readUpright(reader);
        return frame;
    };

    if (options->format == FormatGif) {
        const int delay = options->duration / 10;
        QImage first = firstImage();
        QImage edited;
        // The colours the marks drew on each frame keep entries of their own in its palette.
        QVector<QRgb> marks;
        if (first.isNull()) {
            // Image 0 did not decode: a black frame of the size the edits would give.
            prepared.shortfall = FrameUnreadable;
            const QSize size = outputSize(image.width(), image.height(), options);
            if (withinPixelLimit(size)) {
                edited = QImage(size, QImage::Format_RGBA8888);
                edited.fill(Qt::black);
            }
        } else {
            image = QImage();
            edited = engine->process(std::move(first), &marks);
        }
        first = QImage();
        image = QImage();
        if (edited.isNull())
            return prepared;
        prepared.converted = true;

        IQGifSavingHelper gif;
        bool written = gif.openTemporary(edited.width(), edited.height(), folder, 10);
        if (written) {
            written = gif.writeFrame(edited, delay, marks);
            edited = QImage();
            for (int i = 1; i < frames; ++i) {
                QImage frame = engine->process(imageAt(i), &marks);
                // A frame that fails to decode shows as black, and the file is reported.
                if (frame.isNull()) {
                    prepared.shortfall = FrameUnreadable;
                    frame = gif.letterbox(gif.width, gif.height, QImage());
                }
                written = gif.writeFrame(frame, delay, marks) && written;
            }
        }
        if (!written)
            gif.discard();
        written = gif.close() && written;
        OutputFile::Temporary temporary = gif.takeOutput();
        written = written && !temporary.isNull();
        prepared.outputs.push_back(written ? std::move(temporary) : OutputFile::Temporary());
        prepared.failed = !written;
    } else if (options->format == FormatWebp) {
        // No WebP writer is offered for a batch: nothing is written.
        prepared.failed = false;
    } else {
        IQImageSavingHelper saver;
        saver.author = options->author;
        saver.quality = options->quality;
        auto encode = [&](const QImage &edited) {
            saver.encodingThreads = encodingThreads();
            return saver.encode(edited, extension);
        };
        if (frames >= 2) {
            prepared.frames = true;
            prepared.converted = true;
            // The images wait for their names together, however many the source holds (a long
            // animation, a burst): each is closed under a hidden name in the output folder as
            // soon as it is complete, so that they hold the folder's one descriptor between
            // them rather than a file open each.
            const std::shared_ptr<const OutputFile::Folder> frameFolder =
                OutputFile::Folder::open(QFile::encodeName(folder));
            bool written = true;
            bool any = false;
            for (int i = 0; i < frames; ++i) {
                QImage source = i == 0 ? firstImage() : imageAt(i);
                image = QImage();
                // An image that fails to decode has no file of its own, and its number stays
                // free; the others are written, and the file is reported as written short.
                if (source.isNull()) {
                    prepared.shortfall = FrameUnreadable;
                    prepared.outputs.emplace_back();
                    continue;
                }
                const QImage edited = engine->process(std::move(source));
                const QByteArray bytes = encode(edited);
                OutputFile::Temporary temporary =
                    bytes.isEmpty() ? OutputFile::Temporary() : OutputFile::writeParked(frameFolder, bytes);
                written = written && !temporary.isNull();
                any = any || !temporary.isNull();
                prepared.outputs.push_back(std::move(temporary));
            }
            prepared.failed = !written || !any;
        } else {
            const QImage edited = engine->process(std::move(image));
            if (edited.isNull())
                return prepared;
            prepared.converted = true;
            const QByteArray bytes = encode(edited);
            OutputFile::Temporary temporary =
                bytes.isEmpty() ? OutputFile::Temporary() : OutputFile::writeTemporary(folder, bytes);
            prepared.failed = temporary.isNull();
            prepared.outputs.push_back(std::move(temporary));
        }
    }
    return prepared;
}

bool IQConvertThread::commit(int index, Prepared &prepared, int *counter,
                             QSet<QString> *reserved)
{
    const QString &file = files.at(index);
    const bool newName = options->renameEnabled && !options->newName.isEmpty();
    const QString sourceBase = sourceBaseName(file);
    // A source with no name before its suffix is numbered as a new name is, not written hidden.
    const bool baseIsSourceName = !newName && !sourceBase.isEmpty();
    const QString base = newName ? options->newName : sourceBase;
    const QString extension = outputSuffix(options);

    bool ok = !prepared.failed;
    QList<QByteArray> folders;
    if (prepared.converted) {
        for (int i = 0; i < int(prepared.outputs.size()); ++i) {
            OutputFile::Temporary &temporary = prepared.outputs[size_t(i)];
            auto pathNow = [&] {
                return prepared.frames ? framePath(base, extension, baseIsSourceName, *counter,
                                                   i + 1, options, reserved)
                                       : outputPath(base, extension, baseIsSourceName, *counter,
                                                    options, reserved);
            };
            QString path = pathNow();
            if (temporary.isNull())
                continue;
            // Another program may take the chosen name before the output gets it: the output
            // then takes the next free one, as if the name had been taken before.
            bool taken = false;
            bool published = OutputFile::publishUnlessTaken(temporary, path, options->overwrite, &taken);
            for (int attempt = 0; taken && attempt < 100; ++attempt) {
                path = pathNow();
                published = OutputFile::publishUnlessTaken(temporary, path, options->overwrite, &taken);
            }
            temporary.discard();
            if (published) {
                reserve(path, reserved);
                const QByteArray folder = OutputFile::folderOfNative(QFile::encodeName(path));
                if (!folders.contains(folder))
                    folders << folder;
            } else {
                ok = false;
            }
        }
        ++*counter;
    }
    if (!ok)
        emit convertFailed(index, file, NotWritten);
    else if (prepared.converted && prepared.shortfall != NotWritten)
        emit convertFailed(index, file, prepared.shortfall);
    else
        for (const QByteArray &folder : qAsConst(folders))
            unreportedIn[folder] << index;
    return ok;
}

int IQConvertThread::encodingThreads() const
{
    return qMax(1, encodingCores.load() / qMax(1, filesAtWork.load()));
}

void IQConvertThread::runSequential(int *counter, QSet<QString> *reserved,
                                    MemoryBudget *budget)
{
    for (int index = 0; index < files.size() && !stopRequested; ++index) {
        emit converting(index, files.at(index));
        if (index + 1 == files.size())
            encodingCores = workerThreads();
        filesAtWork = 1;
        Prepared prepared = prepare(index, engine, budget);
        // A stop during the file ends the batch before anything of it is named.
        if (prepared.stopped || stopRequested) {
            discard(prepared);
            break;
        }
        commit(index, prepared, counter, reserved);
    }
}

// Files are prepared on a pool of threads, each with an engine of its own over the same
// record, a few files ahead of the one being named; naming and the final renames stay on this
// thread, in list order, exactly as one after another.
void IQConvertThread::runParallel(int threads, int *counter, QSet<QString> *reserved,
                                  MemoryBudget *budget)
{
    const int count = files.size();
    struct Slot
    {
        bool done = false;
        Prepared prepared;
    };
    std::vector<Slot> results(static_cast<size_t>(count));
    std::mutex mutex;
    std::condition_variable ready;

    // Engines are handed out to the tasks running at the time, so each thread has one to itself.
    std::vector<std::unique_ptr<IQConvertEngine>> ownEngines;
    std::vector<IQConvertEngine *> idleEngines{engine};
    auto takeEngine = [&]() -> IQConvertEngine * {
        std::lock_guard<std::mutex> lock(mutex);
        if (idleEngines.empty()) {
            ownEngines.push_back(std::make_unique<IQConvertEngine>(options));
            ownEngines.back()->setPreparedStamp(stamp);
            return ownEngines.back().get();
        }
        IQConvertEngine *e = idleEngines.back();
        idleEngines.pop_back();
        return e;
    };

    const int cores = qMax(1, QThread::idealThreadCount());

    std::atomic<int> started{0};
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    const int ahead = 2 * threads;
    int submitted = 0;
    auto submitUpTo = [&](int end) {
        end = qMin(end, count);
        if (submitted >= end)
            return;
        // The files entering the window together start largest and smallest by turns: a
        // large photo decodes its tiles on every core that falls idle, a small one (or one of
        // a few images decoded in turn) runs on one core, so the small ones are done while the
        // large ones decode instead of running on alone at the end. The pool runs a task at
        // once while it has a free thread, so its priority only orders the tasks that wait.
        // Outputs are named in list order whatever the order of starting.
        std::vector<std::pair<qint64, int>> bySize;
        for (int index = submitted; index < end; ++index)
            bySize.emplace_back(QFileInfo(files.at(index)).size(), index);
        std::stable_sort(bySize.begin(), bySize.end(),
                         [](const auto &a, const auto &b) { return a.first > b.first; });
        std::vector<int> entering;
        for (size_t large = 0, small = bySize.size(); large < small;) {
            entering.push_back(bySize[large++].second);
            if (large < small)
                entering.push_back(bySize[--small].second);
        }
        submitted = end;
        int priority = int(entering.size());
        for (const int index : entering) {
            --priority;
            pool.start(QRunnable::create([&, index] {
                // Every image may decode its tiles on threads of its own, as many as there are
                // cores, however busy they are: the system runs them on whichever core falls
                // idle, so a large photo that starts among small ones does not run on alone on
                // one core once they are done.
                HeifDecodingThreads decodingThreads(cores);
                // Once the last file has started, no decode will want a kept pixel memfd, nor a
                // helper that has no file left: those end while the last files are at work.
                ++filesAtWork;
                if (++started == count) {
                    HeifDecoderPool::instance().setKeepingBuffers(false);
                    HeifDecoderPool::instance().setSpareHelpers(1);
                    encodingCores = cores;
                }
                IQConvertEngine *e = takeEngine();
                Prepared prepared = prepare(index, e, budget);
                --filesAtWork;
                std::lock_guard<std::mutex> lock(mutex);
                idleEngines.push_back(e);
                results[size_t(index)].prepared = std::move(prepared);
                results[size_t(index)].done = true;
                ready.notify_all();
            }), priority);
        }
    };

    submitUpTo(ahead);
    for (int index = 0; index < count && !stopRequested; ++index) {
        emit converting(index, files.at(index));
        submitUpTo(index + 1 + ahead);
        Prepared prepared;
        {
            std::unique_lock<std::mutex> lock(mutex);
            ready.wait(lock, [&] { return results[size_t(index)].done; });
            prepared = std::move(results[size_t(index)].prepared);
            results[size_t(index)].done = false;
        }
        if (prepared.stopped || stopRequested) {
            discard(prepared);
            break;
        }
        commit(index, prepared, counter, reserved);
    }

    // Work started for later files is dropped, never written.
    abandoned = true;
    pool.waitForDone();
    for (Slot &slot : results)
        if (slot.done)
            discard(slot.prepared);
}

void IQConvertThread::run()
{
    emit convertStart(files.size());

    int counter = options->renameEnabled ? options->startNumber : 1;
    // The batch's own sources are never replaced by its outputs.
    QSet<QString> reserved;
    for (const QString &file : files)
        reserve(file, &reserved);

    abandoned = false;
    peakReserved = 0;
    encodingCores = 0;
    filesAtWork = 0;
    MemoryBudget budget(memoryBudget(), &peakReserved);
    // One prepared watermark for every engine of the batch, counted for the whole run with
    // room for its copy in the photos' colour space.
    stamp.reset();
    if (options->stampEnabled && !options->stampImage.isNull()) {
        stamp = std::make_shared<const PreparedStamp>(IQConvertEngine::preparedStamp(options));
        budget.holdForRun(stamp->reservedBytes());
    }
    engine->setPreparedStamp(stamp);
    // The outputs' names are put on the disk once per folder, when the last of them has its
    // name, rather than one by one.
    OutputFile::FolderSyncs folderSyncs;
    unreportedIn.clear();
    const int threads = qMin(workerThreads(), files.size());
    // The decoder helpers start while the first files are opened, not one by one as each file
    // comes to need one.
    const int heif = int(std::count_if(files.cbegin(), files.cend(), isHeifFile));
    if (heif > 0)
        HeifDecoderPool::instance().prestart(qMin(qMax(1, threads), heif));
    if (threads > 1) {
        runParallel(threads, &counter, &reserved, &budget);
    } else if (workerThreads() > 1) {
        // One file: its decoding may use every core.
        HeifDecodingThreads decodingThreads(workerThreads());
        runSequential(&counter, &reserved, &budget);
    } else {
        runSequential(&counter, &reserved, &budget);
    }

    // A folder that met an I/O error may lose the names just given in it: every file written
    // there is reported then, unless it has been already.
    const QList<QByteArray> failedFolders = folderSyncs.finish();
    for (const QByteArray &folder : failedFolders) {
        qCWarning(lcConvert, "Batch: the new names in %s may not be on the disk: writing failed",
                  folder.constData());
        for (const int index : unreportedIn.value(folder))
            emit convertFailed(index, files.at(index), NotWritten);
    }
    unreportedIn.clear();

    stamp.reset();
    engine->setPreparedStamp(nullptr);
    emit convertEnd(files);
    // The decoder helpers' pixel memfds served the batch's files; they are not kept for later.
    HeifDecoderPool::instance().dropKeptBuffers();
    HeifDecoderPool::instance().setKeepingBuffers(true);
    // Nor are the helpers it started beyond one, also when it was stopped before its last file
    // started (which ends them early otherwise): the program would keep a helper a core idle.
    HeifDecoderPool::instance().setSpareHelpers(1);
    HeifDecoderPool::instance().setSpareHelpers(-1);
}
