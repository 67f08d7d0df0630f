#pragma once

#include <QString>
#include <QtGlobal>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class HeifDecoderProcess;
class QThread;

// The HEIF decoder helpers of the program: at most one per core, started when a request finds
// none idle and kept for the next ones. A request takes a helper for as long as it runs and gives
// it back (preferably getting the one that already holds its file); a helper that failed is
// ended and forgotten, and the next request starts a new one.
class HeifDecoderPool
{
public:
    static HeifDecoderPool &instance();

    // The helper program: $LUMORA_HEIF_DECODER when set (tests and benchmarks point it at the
    // build tree), else orvalen-lumora-heif-decoder beside the program.
    static QString program();

    // How long a helper may take to answer one request before it is ended.
    static int requestTimeout();
    static void setRequestTimeout(int milliseconds);

    // A helper for a request on the file of `token`; waits while every helper is busy (until the
    // thread's HeifRequestDeadline at most). Null when no helper can be started or came free in
    // time (logged).
    std::unique_ptr<HeifDecoderProcess> acquire(quint64 token);
    // Gives a helper that answered well back for the next request.
    void release(std::unique_ptr<HeifDecoderProcess> helper);
    // Takes back a helper that said it ends after its answer: it is reaped once it has ended, and
    // the next request gets another.
    void retire(std::unique_ptr<HeifDecoderProcess> helper);
    // Ends a helper that failed, logging why in lumora.imageio.heif; returns how it ended.
    QString discard(std::unique_ptr<HeifDecoderProcess> helper, const char *what);
    // The handler of `token` is gone: idle helpers drop its file.
    void forget(quint64 token);

    // Nobody wants what `thread` reads any more (the program quits and waits for it, or a movie
    // let go of the frame it decodes ahead): the helpers at work on its requests are ended now,
    // so that those fail at once instead of when the helper answers or is given up, and the
    // requests it makes afterwards fail without a helper, until resume(thread). Such failures
    // are debug lines only: nothing is wrong with the file or the helper. Threads that write a
    // user's file (a batch, an export) are not given up; their requests run to their end.
    void abandon(QThread *thread);
    // The thread has ended (or is let go on): its requests are served again.
    void resume(QThread *thread);
    // Whether the calling thread's requests are being given up.
    bool abandoned() const;
    // How many threads' requests are being given up (tests check that none is left so).
    int abandonedThreads() const;

    // A new token for a handler's file.
    quint64 newToken();

    // Starts helpers ahead of the first requests until `count` run (at most one per core), all
    // at once, so that the first HEIF files do not wait for them to start: one when the program
    // starts, one for each worker thread when a batch starts. A helper that cannot be started
    // is left to the first request, which tries again and says why.
    void prestart(int count = 1);

    // At most `spare` idle helpers are kept once they hold no file; the others are ended as they
    // fall idle, so that their memory goes back while the remaining work runs. A batch that has
    // started its last file needs no more helpers than the files still at work; -1 keeps every
    // helper (the default).
    void setSpareHelpers(int spare);

    // Helpers running now, idle or busy (not those being ended).
    int running() const;
    // Ends every idle helper (tests start from a clean pool with it).
    void shutDownIdle();
    // Frees the pixel memfds the idle helpers keep for their next answers (a batch that ends
    // gives them back).
    void dropKeptBuffers();
    // Whether helpers keep pixel memfds for their next answers (the default). Switched off, the
    // idle helpers free theirs now, the busy ones as they answer, and every image's memfd goes
    // with it: a batch that has started its last file needs none any more, and frees them while
    // its last files are still at work rather than after.
    void setKeepingBuffers(bool keeping);

    ~HeifDecoderPool();

private:
    HeifDecoderPool();

    // Ends the idle helpers beyond the spare ones that hold no file; called with the mutex held.
    void endSurplus();
    // Hands a helper that was told to end to the reaper thread, which waits for its end and frees
    // it, so that it leaves no zombie behind whether or not another request comes; called with
    // the mutex held.
    void reapLater(std::unique_ptr<HeifDecoderProcess> helper);
    // The reaper thread's loop.
    void reap();
    // Takes a helper off the list of those at work; true when it was ended by abandon().
    // Called with the mutex held, before the helper is reaped.
    bool takeBack(const HeifDecoderProcess *helper);
    bool isAbandoned(const QThread *thread) const;

    // A helper at work, the thread it works for, and whether abandon() ended it. A helper on
    // this list is never reaped: its process id cannot belong to another process yet.
    struct Lent
    {
        const HeifDecoderProcess *helper;
        const QThread *requester;
        bool ended;
    };

    mutable std::mutex mutex;
    std::condition_variable returned;
    std::vector<std::unique_ptr<HeifDecoderProcess>> idle;
    std::vector<Lent> lent;
    // Threads whose requests are given up (see abandon()).
    std::vector<const QThread *> givenUp;
    // Signalled to end, waiting for the reaper thread (or for the pool to shut down).
    std::vector<std::unique_ptr<HeifDecoderProcess>> ending;
    std::condition_variable toReap;
    std::condition_variable reapedOne;
    std::thread reaper; // started with the first helper told to end
    int reaping = 0; // helpers the reaper has taken and not freed yet
    bool closing = false;
    int spare = -1;
    int busy = 0;
    int limit = 1;
    quint64 lastToken = 0;
};
