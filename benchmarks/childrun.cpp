/*
 * Runs a child with its standard output on a pipe, reads the pipe to end of file, then reaps the
 * child with wait4 to fill usage. A sampler, if given, watches from just after the fork until
 * then.
 */
#include "childrun.h"

#include "processtreesampler.h"

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

bool runChild(const char *self, const QList<QByteArray> &arguments, QByteArray *output, rusage *usage,
              ProcessTreeSampler *sampler)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    // Made before the fork: the child only calls what is safe between fork and exec.
    std::vector<char *> argv{const_cast<char *>(self)};
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execv(self, argv.data());
        // Reached only if execv fails; status 127 makes the call return false.
        _exit(127);
    }
    // The parent's copy of the write end must go, or read would never see end of file.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return false;
    }
    if (sampler)
        sampler->start(pid);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        output->append(buf, static_cast<int>(n));
    close(fds[0]);
    int status = 0;
    const pid_t waited = wait4(pid, &status, 0, usage);
    if (sampler)
        sampler->stop();
    return waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
