/*
 * Keeps the decoder helper processes that all clients share. It holds idle helpers waiting for
 * work, a count of helpers lent out or being started, and helpers told to end, which a reaper
 * thread destroys. acquire() lends a helper to the calling thread, preferring one that already
 * parsed the caller's token, and starts a new one only while fewer than limit are busy. The
 * borrower hands it back with release(), retire() or discard(), each of which frees the slot and
 * wakes a waiter. abandon() gives up a thread's requests until resume(). One mutex guards all of
 * this; endSurplus(), reapLater(), takeBack() and isAbandoned() expect it held.
 */
#include "imageio/heifdecoderpool.h"

#include "imageio/heifdecoderprocess.h"
#include "imageio/heifrequestdeadline.h"
#include "imageio/imageiologging.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <system_error>
#include <thread>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitizer builds decode several times slower.
constexpr int DefaultTimeoutMs = 120000;
#else
constexpr int DefaultTimeoutMs = 30000;
#endif

// Shared by all requests: setRequestTimeout() changes it for every later exchange.
std::atomic<int> timeoutMs{DefaultTimeoutMs};

// Calls work on every item, each on a thread of its own while threads can be started.
template<typename T, typename Work>
void forEachInParallel(std::vector<T> &items, Work work)
{
    std::vector<std::thread> threads;
    // Item 0 runs on the caller and the others on threads of their own, so three items start two
    // threads. An item whose thread cannot be started runs inline before the next one is tried.
    for (size_t i = 1; i < items.size(); ++i) {
        try {
            threads.emplace_back([&items, &work, i] { work(items[i]); });
        } catch (const std::system_error &) {
            work(items[i]);
        }
    }
    if (!items.empty())
        work(items[0]);
    // Every started thread is joined before returning, since the lambdas hold references to items
    // and work.
    for (std::thread &thread : threads)
        thread.join();
}

} // namespace

HeifDecoderPool &HeifDecoderPool::instance()
{
    // A function-local static: it is made thread-safely on first use and destroyed at exit, which
    // ends the helpers.
    static HeifDecoderPool pool;
    return pool;
}

// qMax keeps the cap at one or more whatever the thread count reports.
HeifDecoderPool::HeifDecoderPool()
    : limit(qMax(1, QThread::idealThreadCount()))
{
}

HeifDecoderPool::~HeifDecoderPool()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // closing lets the reaper return once ending is empty, and stops reapLater() from starting
        // a new reaper.
        closing = true;
    }
    toReap.notify_all();
    // The reaper drains ending before it returns. Helpers left there because no reaper could be
    // started are ended by shutDownIdle().
    if (reaper.joinable())
        reaper.join();
    shutDownIdle();
}

QString HeifDecoderPool::program()
{
    // An environment variable naming the helper overrides the program beside the application.
    const QString configured = qEnvironmentVariable("LUMORA_HEIF_DECODER");
    if (!configured.isEmpty())
        return configured;
    // With no application object, or no known directory, the helper is looked for in the current
    // directory.
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return QDir(folder.isEmpty() ? QStringLiteral(".") : folder).filePath(QStringLiteral("orvalen-lumora-heif-decoder"));
}

int HeifDecoderPool::requestTimeout()
{
    return timeoutMs.load();
}

void HeifDecoderPool::setRequestTimeout(int milliseconds)
{
    timeoutMs.store(milliseconds > 0 ? milliseconds : DefaultTimeoutMs);
}

quint64 HeifDecoderPool::newToken()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Tokens are handed out under the mutex, each one above the last, so no two calls get the same
    // one.
    return ++lastToken;
}

std::unique_ptr<HeifDecoderProcess> HeifDecoderPool::acquire(quint64 token)
{
    const QThread *requester = QThread::currentThread();
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Every request ends within its timeout, so a wait here ends too; a thread with a deadline
        // waits until then at most.
        const auto ready = [&] { return !idle.empty() || busy < limit || isAbandoned(requester); };
        // The wait ends on an idle helper, on room to start one (busy below limit), or on this
        // thread being given up. A negative limit is taken as no deadline, and the wait is then
        // unbounded.
        const int wait = HeifRequestDeadline::limit(-1);
        if (wait < 0) {
            returned.wait(lock, ready);
        } else if (!returned.wait_for(lock, std::chrono::milliseconds(wait), ready)) {
            lock.unlock();
            qCWarning(lcHeif, "QHeifHandler: no HEIF decoder helper came free in time, the request is given up");
            return nullptr;
        }
        // Checked even after a successful wait, so a given-up thread gets no helper even when one
        // is idle.
        if (isAbandoned(requester)) {
            lock.unlock();
            qCDebug(lcHeif, "QHeifHandler: a request is given up, its answer is not wanted any more");
            return nullptr;
        }
        if (!idle.empty()) {
            // Without a helper that parsed this token, the most recently released one (last in
            // idle) is lent, and it must parse the file again.
            auto match = idle.end() - 1;
            for (auto it = idle.begin(); it != idle.end(); ++it)
                if ((*it)->loadedToken == token) {
                    match = it;
                    break;
                }
            std::unique_ptr<HeifDecoderProcess> helper = std::move(*match);
            idle.erase(match);
            ++busy;
            // The lent record lets abandon() find and kill the helper, and lets takeBack() tell
            // afterwards whether it did.
            lent.push_back({helper.get(), requester, false});
            return helper;
        }
        // No idle helper but room: the slot is reserved now, and the slow start happens outside
        // the lock so other requests are not held up.
        ++busy;
    }
    QString error;
    std::unique_ptr<HeifDecoderProcess> helper = HeifDecoderProcess::start(program(), &error);
    if (!helper) {
        qCWarning(lcHeif, "QHeifHandler: the HEIF decoder helper cannot be started: %s", qPrintable(error));
        std::lock_guard<std::mutex> lock(mutex);
        // The reserved slot is freed and one waiter is woken to try again.
        --busy;
        returned.notify_one();
        return helper;
    }
    std::lock_guard<std::mutex> lock(mutex);
    // Given up while the helper started: it is ended before it is asked anything.
    const bool ended = isAbandoned(requester);
    // Recorded as ended, so the exchange that then fails is logged by discard() as given up, not
    // as a helper fault.
    lent.push_back({helper.get(), requester, ended});
    if (ended)
        ::kill(helper->processId(), SIGKILL);
    return helper;
}

void HeifDecoderPool::prestart(int count)
{
    int wanted = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Example: with count 4, limit 8, one busy and none idle, three are started. Their slots
        // are reserved first so acquire() cannot start more than the cap meanwhile.
        wanted = qMin(count, limit) - busy - int(idle.size());
        if (wanted <= 0)
            return;
        busy += wanted;
    }
    // Each started on a thread of its own: the spawns overlap, and the helpers set themselves up
    // side by side while the caller goes on.
    std::vector<std::unique_ptr<HeifDecoderProcess>> started(static_cast<size_t>(wanted));
    const QString path = program();
    forEachInParallel(started, [&path](std::unique_ptr<HeifDecoderProcess> &helper) {
        QString error;
        helper = HeifDecoderProcess::start(path, &error);
    });
    // release() frees each reserved slot. A helper that failed to start is null, so only its slot
    // is freed and its error is dropped.
    for (std::unique_ptr<HeifDecoderProcess> &helper : started)
        release(std::move(helper));
}

void HeifDecoderPool::release(std::unique_ptr<HeifDecoderProcess> helper)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Every release ends a lending or a reserved start, so busy goes down even when helper is
    // null.
    --busy;
    if (helper) {
        // One ended by abandon() after its answer came serves nobody else.
        if (takeBack(helper.get())) {
            helper->signalEnd();
            reapLater(std::move(helper));
        } else {
            idle.push_back(std::move(helper));
        }
    }
    // Trimming and waking happen on every return, so a waiter in acquire() sees the idle helper.
    endSurplus();
    returned.notify_one();
}

void HeifDecoderPool::retire(std::unique_ptr<HeifDecoderProcess> helper)
{
    if (helper) {
        qCDebug(lcHeif, "QHeifHandler: the HEIF decoder helper (process %lld) ends after a failure",
                qint64(helper->processId()));
        // Its kept pixel memfds will serve no other answer.
        helper->buffers->close();
        // Not reaped before it is taken back: signalling it twice is harmless.
        helper->signalEnd();
    }
    // busy and lent change under the lock, and the helper then waits in ending for the reaper.
    std::lock_guard<std::mutex> lock(mutex);
    --busy;
    if (helper) {
        takeBack(helper.get());
        reapLater(std::move(helper));
    }
    endSurplus();
    returned.notify_one();
}

void HeifDecoderPool::setSpareHelpers(int count)
{
    std::lock_guard<std::mutex> lock(mutex);
    // A negative count turns trimming off; otherwise idle helpers beyond the count are ended at
    // once.
    spare = count;
    endSurplus();
}

void HeifDecoderPool::endSurplus()
{
    // Only helpers that hold no file are ended, so idle may stay above spare. Example: with spare
    // 1 and idle holding A (token 5), B and C (no file), B and then C are ended and A stays.
    if (spare < 0)
        return;
    for (auto it = idle.begin(); it != idle.end() && int(idle.size()) > spare;) {
        if ((*it)->loadedToken != 0) {
            ++it;
            continue;
        }
        (*it)->signalEnd();
        reapLater(std::move(*it));
        it = idle.erase(it);
    }
}

void HeifDecoderPool::reapLater(std::unique_ptr<HeifDecoderProcess> helper)
{
    // One reaper thread is started lazily and serves until shut-down; none is started once closing
    // is set.
    ending.push_back(std::move(helper));
    if (!reaper.joinable() && !closing) {
        try {
            reaper = std::thread([this] { reap(); });
        } catch (const std::system_error &) {
            // No thread to be had: the helper waits in `ending` for the pool's shut-down.
            return;
        }
    }
    toReap.notify_one();
}

void HeifDecoderPool::reap()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        // Woken by reapLater() or by closing. When closing, it still reaps whatever is left in
        // ending before it returns.
        toReap.wait(lock, [this] { return closing || !ending.empty(); });
        if (ending.empty())
            return;
        std::unique_ptr<HeifDecoderProcess> helper = std::move(ending.back());
        ending.pop_back();
        // reaping counts helpers being destroyed outside the lock, so shutDownIdle() can wait for
        // them.
        ++reaping;
        lock.unlock();
        // It was killed when it was told to end: this waits only for the kernel to take it down.
        helper.reset();
        lock.lock();
        --reaping;
        // notify_all, because shutDownIdle() waits for reaping to reach zero.
        reapedOne.notify_all();
    }
}

QString HeifDecoderPool::discard(std::unique_ptr<HeifDecoderProcess> helper, const char *what)
{
    QString end;
    if (helper) {
        bool ended = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // takeBack() tells whether abandon() killed this helper, which makes its end expected.
            ended = takeBack(helper.get());
        }
        const qint64 pid = helper->processId();
        // stop() runs outside the lock, and the text it returns is logged and handed back to the
        // caller.
        end = helper->stop();
        if (ended)
            qCDebug(lcHeif, "QHeifHandler: the HEIF decoder helper (process %lld) was ended, "
                            "its request given up",
                    pid);
        else
            qCWarning(lcHeif, "QHeifHandler: the HEIF decoder helper (process %lld) %s, %s; it is replaced and the image refused",
                      pid, what, qPrintable(end));
        helper.reset();
    }
    std::lock_guard<std::mutex> lock(mutex);
    // The slot is freed whether or not a helper came.
    --busy;
    returned.notify_one();
    return end;
}

bool HeifDecoderPool::takeBack(const HeifDecoderProcess *helper)
{
    // Removes the lent record and returns whether the helper was ended as given up. A helper that
    // was never lent, such as a prestarted one, gives false.
    for (auto it = lent.begin(); it != lent.end(); ++it) {
        if (it->helper != helper)
            continue;
        const bool ended = it->ended;
        lent.erase(it);
        return ended;
    }
    return false;
}

bool HeifDecoderPool::isAbandoned(const QThread *thread) const
{
    return std::find(givenUp.begin(), givenUp.end(), thread) != givenUp.end();
}

void HeifDecoderPool::abandon(QThread *thread)
{
    if (!thread)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    // A thread is listed once however often it is given up.
    if (!isAbandoned(thread))
        givenUp.push_back(thread);
    // Each helper lent to the thread and not yet ended is killed; ended ones are skipped, so none
    // is signalled twice.
    for (Lent &at : lent) {
        if (at.requester != thread || at.ended)
            continue;
        // Its request fails as the socket closes with the process; the requester reaps it.
        at.ended = true;
        ::kill(at.helper->processId(), SIGKILL);
    }
    // A request waiting for a helper is given up too.
    returned.notify_all();
}

void HeifDecoderPool::resume(QThread *thread)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Until then, every acquire() from the thread returns null at once.
    givenUp.erase(std::remove(givenUp.begin(), givenUp.end(), thread), givenUp.end());
}

bool HeifDecoderPool::abandoned() const
{
    const QThread *thread = QThread::currentThread();
    std::lock_guard<std::mutex> lock(mutex);
    return isAbandoned(thread);
}

int HeifDecoderPool::abandonedThreads() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return int(givenUp.size());
}

void HeifDecoderPool::forget(quint64 token)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Only idle helpers are visited here.
    for (auto it = idle.begin(); it != idle.end();) {
        if ((*it)->loadedToken != token) {
            ++it;
            continue;
        }
        HeifDecoderProtocol::Request close;
        close.kind = HeifDecoderProtocol::Close;
        close.token = token;
        // A helper that took the Close no longer holds the file and may be trimmed by
        // endSurplus(). One that could not be told is dropped from idle and destroyed here, under
        // the lock.
        if ((*it)->post(close)) {
            (*it)->loadedToken = 0;
            ++it;
        } else {
            it = idle.erase(it);
        }
    }
    endSurplus();
}

int HeifDecoderPool::running() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // Counts lent, starting and idle helpers; helpers that are ending are not counted.
    return busy + int(idle.size());
}

void HeifDecoderPool::shutDownIdle()
{
    std::vector<std::unique_ptr<HeifDecoderProcess>> leaving;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Idle and ending helpers are taken out under the lock; lent ones are left to their
        // borrowers.
        leaving.swap(idle);
        for (std::unique_ptr<HeifDecoderProcess> &helper : ending)
            leaving.push_back(std::move(helper));
        ending.clear();
    }
    // All are told to end first, so they go down together.
    for (const auto &helper : leaving)
        helper->signalEnd();
    // Each reaped, and its kept pixel memfds freed, on a thread of its own: freeing a few hundred
    // megabytes of pages takes tens of milliseconds on one core.
    forEachInParallel(leaving, [](std::unique_ptr<HeifDecoderProcess> &helper) { helper.reset(); });
    // Nor is one left that the reaper is still waiting for.
    std::unique_lock<std::mutex> lock(mutex);
    // reaping counts the helpers the reaper took from ending and is still destroying.
    reapedOne.wait(lock, [this] { return reaping == 0; });
}

void HeifDecoderPool::setKeepingBuffers(bool keeping)
{
    // Turning keeping off also frees what the idle helpers hold now.
    HeifPixelBuffers::setKeeping(keeping);
    if (!keeping)
        dropKeptBuffers();
}

void HeifDecoderPool::dropKeptBuffers()
{
    std::vector<std::shared_ptr<HeifPixelBuffers>> stores;
    {
        // The stores are copied as shared pointers under the lock, so they stay alive while they
        // are dropped outside it, even if their helpers leave idle.
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto &helper : idle)
            stores.push_back(helper->buffers);
    }
    forEachInParallel(stores, [](std::shared_ptr<HeifPixelBuffers> &store) { store->drop(); });
}
