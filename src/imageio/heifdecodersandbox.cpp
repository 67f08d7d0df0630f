#include "imageio/heifdecodersandbox.h"

#include "common/imagelimits.h"

#include <seccomp.h>

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LUMORA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define LUMORA_SANITIZED 1
#endif
#endif

bool HeifDecoderSandbox::limitsAddressSpace()
{
#ifdef LUMORA_SANITIZED
    return false;
#else
    return true;
#endif
}

uint64_t HeifDecoderSandbox::addressSpaceLimit()
{
    // The RGBA picture of the largest image, its planes and libheif's copies on the way fit in
    // five times its size; one more gigabyte is for the libraries, thread stacks and the file.
    return uint64_t(MaxImagePixels) * 4 * 5 + (uint64_t(1) << 30);
}

bool HeifDecoderSandbox::limitResources()
{
    const rlimit noCore{0, 0};
    if (::setrlimit(RLIMIT_CORE, &noCore) != 0)
        return false;
    // The socket, the standard streams, the file and a pixel memfd at a time.
    const rlimit descriptors{32, 32};
    if (::setrlimit(RLIMIT_NOFILE, &descriptors) != 0)
        return false;
    if (limitsAddressSpace()) {
        const rlimit space{addressSpaceLimit(), addressSpaceLimit()};
        if (::setrlimit(RLIMIT_AS, &space) != 0)
            return false;
    }
    return true;
}

void HeifDecoderSandbox::startRequest()
{
    // The soft limit counts from what the helper has used so far; past it the kernel ends the
    // helper with SIGXCPU.
    rusage used{};
    if (::getrusage(RUSAGE_SELF, &used) != 0)
        return;
    rlimit cpu{};
    if (::getrlimit(RLIMIT_CPU, &cpu) != 0)
        return;
    const rlim_t spent = rlim_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1;
    cpu.rlim_cur = spent + CpuSecondsPerRequest;
    if (cpu.rlim_max != RLIM_INFINITY && cpu.rlim_cur > cpu.rlim_max)
        cpu.rlim_cur = cpu.rlim_max;
    ::setrlimit(RLIMIT_CPU, &cpu);
}

bool HeifDecoderSandbox::lockDown()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (!filter)
        return false;
    bool ok = true;
    // The kernel would otherwise turn on its speculative-store-bypass mitigation for a filtered
    // process, which slows decoding down on processors that need it. The helper holds nothing to
    // leak but the file it is decoding, which the program gave it.
    seccomp_attr_set(filter, SCMP_FLTATR_CTL_SSB, 1);
    const auto allow = [&](int call) { ok = ok && seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) == 0; };

    // Its own descriptors: the socket (requests in, answers and memfds out), the file's memfd,
    // the pixel memfds it makes, and the standard streams for a sanitizer's report.
    for (int call : {SCMP_SYS(read), SCMP_SYS(write), SCMP_SYS(readv), SCMP_SYS(writev), SCMP_SYS(pread64),
                     SCMP_SYS(close), SCMP_SYS(fstat), SCMP_SYS(lseek), SCMP_SYS(recvmsg), SCMP_SYS(sendmsg),
                     SCMP_SYS(poll), SCMP_SYS(ppoll),
                     SCMP_SYS(recvfrom), SCMP_SYS(sendto), SCMP_SYS(memfd_create), SCMP_SYS(ftruncate)})
        allow(call);
    // fstat() through fstatat() on the descriptor itself, never on a path.
    ok = ok && seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(newfstatat), 1,
                                SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH)) == 0;
    // Sealing the pixel memfd and reading descriptor flags; no F_DUPFD games needed.
    for (int command : {F_ADD_SEALS, F_GET_SEALS, F_GETFD, F_SETFD, F_GETFL})
        ok = ok && seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(fcntl), 1, SCMP_A1(SCMP_CMP_EQ, scmp_datum_t(command))) == 0;

    // Memory.
    for (int call : {SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mprotect), SCMP_SYS(madvise), SCMP_SYS(mremap),
                     SCMP_SYS(brk)})
        allow(call);

    // Threads: libheif decodes tiles on threads of its own, libde265 rows. A thread is a clone
    // that shares the address space; a fork is not one. clone3 passes its flags in memory where
    // the filter cannot see them, so it fails as unknown and the C library falls back to clone.
    ok = ok && seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                                SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD | CLONE_VM, CLONE_THREAD | CLONE_VM)) == 0;
    ok = ok && seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
    for (int call : {SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(rseq), SCMP_SYS(sched_yield),
                     SCMP_SYS(sched_getaffinity), SCMP_SYS(gettid), SCMP_SYS(getpid)})
        allow(call);

    // Time, randomness, signals (a thread's signal mask, the kernel's SIGXCPU), resources.
    for (int call : {SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres), SCMP_SYS(gettimeofday),
                     SCMP_SYS(clock_nanosleep), SCMP_SYS(nanosleep), SCMP_SYS(getrandom), SCMP_SYS(rt_sigaction),
                     SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn), SCMP_SYS(sigaltstack),
                     SCMP_SYS(restart_syscall), SCMP_SYS(getrusage), SCMP_SYS(getrlimit)})
        allow(call);
    // Only the CPU limit may be moved (glibc's setrlimit is prlimit64 on itself).
    ok = ok && seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 2, SCMP_A0(SCMP_CMP_EQ, 0),
                                SCMP_A1(SCMP_CMP_EQ, RLIMIT_CPU)) == 0;
    ok = ok && seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(setrlimit), 1, SCMP_A0(SCMP_CMP_EQ, RLIMIT_CPU)) == 0;
    // abort() signals the thread itself.
    ok = ok && seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1, SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(::getpid()))) == 0;

#ifdef LUMORA_SANITIZED
    // AddressSanitizer tests whether memory is readable by writing it into a pipe.
    allow(SCMP_SYS(pipe2));
    allow(SCMP_SYS(pipe));
#endif

    // The end.
    allow(SCMP_SYS(exit));
    allow(SCMP_SYS(exit_group));

    ok = ok && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return ok;
}
