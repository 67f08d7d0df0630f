/*
 * Starts a HEIF decoder helper with posix_spawn, giving it one end of a Unix sequenced-packet
 * socket pair on descriptor 3, and keeps its pid and the other end. exchange() sends one request
 * and waits for an answer that has been checked against that request; post() sends a request that
 * gets no answer, without blocking. signalEnd() closes the socket and kills the helper without
 * waiting for it. stop(), which the destructor also runs, closes the kept pixel buffers and the
 * socket, then reaps the helper and tells how it ended. The reaped flag stops kill() and waitpid()
 * from being used on a pid once it has been reaped.
 */
#include "imageio/heifdecoderprocess.h"

#include "imageio/heifdecoderanswer.h"

#include <QFile>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

extern char **environ;

using Protocol = HeifDecoderProtocol;

std::unique_ptr<HeifDecoderProcess> HeifDecoderProcess::start(const QString &program, QString *error)
{
    // ends[0] stays with this process and ends[1] goes to the helper; SOCK_CLOEXEC keeps both out
    // of any other program spawned later.
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        *error = QStringLiteral("cannot make a socket pair: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return nullptr;
    }
    // The child's end goes to descriptor 3 by dup2, which only clears close-on-exec when the
    // two numbers differ.
    int childEnd = ends[1];
    if (childEnd == 3) {
        // The end is moved to descriptor 10 or above so that the dup2 below gets two different
        // numbers; the copy on 3 is then closed.
        childEnd = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
        ::close(ends[1]);
        if (childEnd < 0) {
            ::close(ends[0]);
            *error = QStringLiteral("cannot move the socket");
            return nullptr;
        }
    }

    // argv points into path, so path must outlive the posix_spawn call.
    const QByteArray path = QFile::encodeName(program);
    char *argv[] = {const_cast<char *>(path.constData()), const_cast<char *>("--serve"), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childEnd, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The helper starts with default signal handling and nothing blocked, whatever this thread has.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno, which is why
    // strerror(spawned) is used below.
    const int spawned = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(childEnd);
    if (spawned != 0) {
        ::close(ends[0]);
        *error = QStringLiteral("cannot start %1: %2").arg(program, QString::fromLocal8Bit(strerror(spawned)));
        return nullptr;
    }
    return std::unique_ptr<HeifDecoderProcess>(new HeifDecoderProcess(pid, ends[0]));
}

HeifDecoderProcess::HeifDecoderProcess(pid_t pid, int socket)
    : pid(pid)
    , socket(socket)
{
}

HeifDecoderProcess::~HeifDecoderProcess()
{
    stop();
}

void HeifDecoderProcess::signalEnd()
{
    if (socket >= 0) {
        ::close(socket);
        socket = -1;
    }
    // Not reaped yet, the pid is still this helper's, even when it has ended.
    if (!reaped)
        ::kill(pid, SIGKILL);
}

QString HeifDecoderProcess::stop()
{
    buffers->close();
    if (socket >= 0) {
        ::close(socket);
        socket = -1;
    }
    if (reaped)
        return QString();
    // A helper that ended by itself is reaped as it is; one still running is ended.
    int status = 0;
    // With WNOHANG, a result of 0 means the helper is still running; a helper that has already
    // exited is reaped here without a kill, so its own exit status is the one reported.
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == 0) {
        ::kill(pid, SIGKILL);
        // The blocking wait is retried when a signal interrupts it.
        do {
            done = ::waitpid(pid, &status, 0);
        } while (done < 0 && errno == EINTR);
    }
    // This is set even when the wait failed, so no later kill() can reach a pid that may have been
    // reused.
    reaped = true;
    // For example, waitpid returning -1 ends up here.
    if (done != pid)
        return QStringLiteral("could not be waited for");
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return QStringLiteral("was killed by signal %1 (%2)").arg(signal).arg(QString::fromLocal8Bit(strsignal(signal)));
    }
    if (WIFEXITED(status))
        return QStringLiteral("exited with code %1").arg(WEXITSTATUS(status));
    return QStringLiteral("ended");
}

HeifDecoderProcess::Result HeifDecoderProcess::exchange(const Protocol::Request &request, int fd,
                                                        Protocol::Answer *answer, int *answerFd, int timeoutMs)
{
    *answerFd = -1;
    // A closed socket or a failed send is reported in the same way as a helper that has ended.
    if (socket < 0 || !Protocol::send(socket, &request, sizeof(request), fd))
        return Result::Died;
    switch (Protocol::receive(socket, answer, sizeof(*answer), answerFd, timeoutMs)) {
    case Protocol::Received::Packet:
        break;
    case Protocol::Received::Closed:
        return Result::Died;
    case Protocol::Received::TimedOut:
        return Result::TimedOut;
    case Protocol::Received::Malformed:
        return Result::Malformed;
    }
    const bool wellFormed = HeifDecoderAnswer::isWellFormed(request, *answer, *answerFd);
    // A descriptor that arrived with a rejected answer is closed here, so the caller never
    // receives one to leak.
    if (!wellFormed) {
        if (*answerFd >= 0)
            ::close(*answerFd);
        *answerFd = -1;
        return Result::Malformed;
    }
    return Result::Answered;
}

bool HeifDecoderProcess::post(const Protocol::Request &request)
{
    if (socket < 0)
        return false;
    // A helper that is waiting for requests always has room for one this small.
    const ssize_t sent = ::send(socket, &request, sizeof(request), MSG_NOSIGNAL | MSG_DONTWAIT);
    return sent == ssize_t(sizeof(request));
}
