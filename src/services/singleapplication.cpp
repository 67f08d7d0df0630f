/*
 * Decides, inside the constructor, whether this launch becomes the primary instance, registers as
 * a secondary, or hands over to the running primary and exits. The decision runs under two locks:
 * the start-up file lock and the lock of a shared memory block laid out as InstanceBlock. That
 * block holds the primary flag, the count of secondaries, the primary's process id and user name,
 * and a checksum over those fields. The private object does the block, lock and socket work. The
 * accessors read the block under its lock, and `sendToPrimary` reuses or opens a socket to the
 * primary for framed messages.
 */
#include "services/singleapplication.h"

#include "services/serviceslog.h"
#include "services/singleapplicationprivate.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QSharedMemory>
#include <QThread>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

// Takes the pointer by reference so it can delete and null it before exiting. The shared memory
// error is logged only when a block object exists.
[[noreturn]] void failFatally(SingleApplicationPrivate *&d, const char *message)
{
    qCCritical(lumoraSingleApplication, "%s", message);
    if (d->memory) {
        qCCritical(lumoraSingleApplication, "SingleApplication: %d %s", int(d->memory->error()),
                   qUtf8Printable(d->memory->errorString()));
    }
    delete d;
    d = nullptr;
    ::exit(EXIT_FAILURE);
}

} // namespace

// Returns only for a primary or an allowed secondary; every other path ends the process.
SingleApplication::SingleApplication(int &argc, char **argv, bool allowSecondary,
                                     InstanceOptions options, int timeout, const QString &userData)
    : QApplication(argc, argv), d(new SingleApplicationPrivate(this))
{
    d->options = options;
    if (!userData.isEmpty())
        d->addUserData(userData);

    // The name depends on options and user data, so both are set before it is computed.
    d->computeServerName();
    // A random 8–17 ms pause spreads out launches that start at the same moment.
    pauseRandomly();
    // Held across the whole decision; each return path releases it with `unlockStartup`.
    d->lockStartup(SingleApplicationPrivate::startupLockTimeout);

    d->memory = new QSharedMemory(d->name);
    // A block that outlived every process holding it (a primary that crashed) goes away
    // when its last holder detaches, so the launch below starts on a fresh one.
    if (d->memory->attach())
        d->memory->detach();

    // A new block is locked and written with zero flags, pid -1 and a matching checksum before
    // anyone reads it.
    if (d->memory->create(int(sizeof(InstanceBlock)), QSharedMemory::ReadWrite)) {
        if (!d->memory->lock())
            failFatally(d, "SingleApplication: Unable to lock memory block after create.");
        d->resetMemoryBlock();
    } else if (d->memory->error() == QSharedMemory::AlreadyExists) {
        if (!d->memory->attach(QSharedMemory::ReadWrite))
            failFatally(d, "SingleApplication: Unable to attach to shared memory block.");
        if (!d->memory->lock())
            failFatally(d, "SingleApplication: Unable to lock memory block after attach.");
    } else {
        failFatally(d, "SingleApplication: Unable to create block.");
    }

    // A block created elsewhere with a smaller size would be read past its end, so it is refused.
    if (d->memory->size() < int(sizeof(InstanceBlock))) {
        d->memory->unlock();
        failFatally(d, "SingleApplication: Shared memory block is too small.");
    }

    // A launch that finds a primary but cannot hand over to it (the primary may be ending
    // right now) decides again, so that one program is left running either way.
    for (int attempt = 1;; ++attempt) {
        // The first attempt already holds both locks from above. Later attempts released them
        // before connecting, so they take them again here.
        if (attempt > 1) {
            pauseRandomly();
            d->lockStartup(SingleApplicationPrivate::startupLockTimeout);
            if (!d->memory->lock())
                failFatally(d, "SingleApplication: Unable to lock memory after random wait.");
        }

        QElapsedTimer waited;
        waited.start();
        // A checksum mismatch means a writer is part way through. The wait unlocks the block so
        // that writer can finish.
        while (!d->blockConsistent()) {
            if (waited.elapsed() > 5000) {
                qCWarning(lumoraSingleApplication,
                          "SingleApplication: Shared memory block has been in an inconsistent state "
                          "from more than 5s. Assuming primary instance failure.");
                // After 5 s the block is rewritten consistent, so the `continue` re-test ends the
                // wait.
                d->resetMemoryBlock();
                continue;
            }
            if (!d->memory->unlock()) {
                qCDebug(lumoraSingleApplication, "SingleApplication: Unable to unlock memory for random wait.");
                qCDebug(lumoraSingleApplication, "%s", qUtf8Printable(d->memory->errorString()));
            }
            pauseRandomly();
            if (!d->memory->lock())
                failFatally(d, "SingleApplication: Unable to lock memory after random wait.");
        }

        // A primary that was killed leaves its flag behind; nobody would answer a new launch.
        if (d->block()->primary != 0 && d->recordedPrimaryIsGone()) {
            qCWarning(lumoraSingleApplication,
                      "SingleApplication: The recorded primary instance (process %lld) no longer "
                      "runs. Taking its place.", static_cast<long long>(d->block()->primaryPid));
            d->resetMemoryBlock();
        }

        // An empty primary slot makes this launch the primary with instance number 0.
        if (d->block()->primary == 0) {
            d->becomePrimary();
            if (!d->memory->unlock()) {
                qCDebug(lumoraSingleApplication, "SingleApplication: Unable to unlock memory after primary start.");
                qCDebug(lumoraSingleApplication, "%s", qUtf8Printable(d->memory->errorString()));
            }
            d->unlockStartup();
            return;
        }

        if (allowSecondary) {
            // Secondaries are numbered from the running count: the first gets 1, the next 2.
            d->registerSecondary();
            if (d->options & NotifySecondary)
                d->openPrimaryConnection(timeout, SecondaryLaunch);
            if (!d->memory->unlock()) {
                qCDebug(lumoraSingleApplication, "SingleApplication: Unable to unlock memory after secondary start.");
                qCDebug(lumoraSingleApplication, "%s", qUtf8Printable(d->memory->errorString()));
            }
            d->unlockStartup();
            return;
        }

        // Both locks are released before connecting, so a primary that is quitting can give up its
        // place. The next attempt then finds the slot empty.
        if (!d->memory->unlock()) {
            qCDebug(lumoraSingleApplication, "SingleApplication: Unable to unlock memory at end of execution.");
            qCDebug(lumoraSingleApplication, "%s", qUtf8Printable(d->memory->errorString()));
        }
        d->unlockStartup();
        // A successful handover ends this launch with exit status 0.
        if (d->openPrimaryConnection(timeout, NewLaunch))
            break;
        d->dropConnection();
        // After `handOverAttempts` failed handovers the launch ends instead of becoming primary.
        if (attempt >= SingleApplicationPrivate::handOverAttempts) {
            qCWarning(lumoraSingleApplication,
                      "SingleApplication: The primary instance did not answer. Leaving it running.");
            break;
        }
        qCDebug(lumoraSingleApplication,
                "SingleApplication: The primary instance did not answer. Deciding again.");
    }
    delete d;
    d = nullptr;
    ::exit(EXIT_SUCCESS);
}

SingleApplication::~SingleApplication()
{
    delete d;
}

bool SingleApplication::isPrimaryInstance() const
{
    // Set only by `becomePrimary`, so every secondary reports false.
    return d->primaryRole;
}

bool SingleApplication::isSecondaryInstance() const
{
    return !d->primaryRole;
}

quint32 SingleApplication::instanceNumber() const
{
    // 0 for the primary, the secondary count at registration for a secondary.
    return d->instanceNumber;
}

qint64 SingleApplication::primaryProcessId() const
{
    // Read under the block lock so a half-written record is not seen; -1 once the primary has
    // left.
    d->memory->lock();
    const qint64 pid = d->block()->primaryPid;
    d->memory->unlock();
    return pid;
}

QString SingleApplication::primaryUserName() const
{
    d->memory->lock();
    const char *field = d->block()->primaryUser;
    // A name that fills the array has no terminator, so `qstrnlen` bounds the read to the array
    // size.
    const QByteArray user(field, int(qstrnlen(field, sizeof(InstanceBlock::primaryUser))));
    d->memory->unlock();
    return QString::fromUtf8(user);
}

QString SingleApplication::currentUserName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // `sysconf` returns -1 when it has no limit, so 16384 bytes is used instead.
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(size_t(size), 0);
    passwd entry {};
    passwd *result = nullptr;
    // A call that succeeds but finds no entry leaves `result` null, so the environment variables
    // are tried next, in this order.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result
        && result->pw_name && *result->pw_name) {
        return QString::fromLocal8Bit(result->pw_name);
    }
    for (const char *variable : { "USER", "LOGNAME", "USERNAME" }) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    // An empty name still feeds the block name hash, so all such launches share one identity.
    return QString();
}

bool SingleApplication::sendToPrimary(const QByteArray &message, int timeout)
{
    // The primary has no primary of its own to message.
    if (isPrimaryInstance())
        return false;
    // An open socket is reused. Otherwise the connection first sends its init frames as a message
    // connection.
    if (!d->openPrimaryConnection(timeout, MessageConnection))
        return false;
    return d->sendMessageFrames(timeout, message);
}

QStringList SingleApplication::userDataList() const
{
    return d->userData;
}

void SingleApplication::pauseRandomly()
{
    const quint64 draw = QRandomGenerator::global()->generate();
    // `generate()` yields 32 bits, so `(draw * 10) >> 32` falls in 0..9. For example, draw = 2^31
    // gives 5, which means a 13 ms sleep.
    QThread::msleep(8 + ((draw * 10) >> 32));
}
