#pragma once

#include "imageio/heifdecoderprotocol.h"
#include "imageio/heifpixelbuffers.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <sys/types.h>

// One running HEIF decoder helper, seen from the program: its process and its end of the socket.
// Destroying it ends the helper (SIGKILL) and reaps it.
class HeifDecoderProcess
{
public:
    // Starts `program --serve` with the socket on descriptor 3; null (with *error) on failure.
    static std::unique_ptr<HeifDecoderProcess> start(const QString &program, QString *error);
    ~HeifDecoderProcess();

    enum class Result {
        Answered, // a well-formed answer to this request
        Died, // the helper ended (crashed, killed by its filter or limits) or closed its socket
        TimedOut, // no answer in time
        Malformed, // an answer of the wrong size, magic, kind or token, or with a stray descriptor
    };
    // Sends the request (with fd attached when not negative) and waits up to timeoutMs for its
    // answer. A descriptor that came with the answer goes to *answerFd (-1 when none).
    Result exchange(const HeifDecoderProtocol::Request &request, int fd, HeifDecoderProtocol::Answer *answer,
                    int *answerFd, int timeoutMs);

    // Sends a request that has no answer; false when it could not be sent now.
    bool post(const HeifDecoderProtocol::Request &request);

    // Ends the helper now and tells how it ended ("was killed by signal 31", ...).
    QString stop();
    // Tells the helper to end without waiting for it (stop() then reaps it): helpers told
    // together give their memory back side by side.
    void signalEnd();

    pid_t processId() const { return pid; }

    // The file (handler token) the helper holds parsed, 0 for none.
    quint64 loadedToken = 0;
    // Its pixel memfds, kept for its next answers; closed when the helper ends.
    const std::shared_ptr<HeifPixelBuffers> buffers = HeifPixelBuffers::create();

private:
    HeifDecoderProcess(pid_t pid, int socket);
    HeifDecoderProcess(const HeifDecoderProcess &) = delete;
    HeifDecoderProcess &operator=(const HeifDecoderProcess &) = delete;

    pid_t pid;
    int socket;
    bool reaped = false;
};
