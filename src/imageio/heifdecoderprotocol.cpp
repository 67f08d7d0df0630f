/*
 * Frames the fixed-size messages of the protocol on a sequenced-packet socket. send() writes one
 * buffer and attaches at most one descriptor as SCM_RIGHTS. receive() optionally polls with a
 * timeout, then reads one packet into a buffer one byte larger than the largest message. It
 * accepts the packet only when it has exactly the expected size, carries at most one descriptor
 * and has no truncation flags set. setMessage() fills an Answer's fixed message field.
 */
#include "imageio/heifdecoderprotocol.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

bool HeifDecoderProtocol::send(int socket, const void *data, size_t size, int fd)
{
    iovec iov{const_cast<void *>(data), size};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    // Control data is attached only when there is a descriptor; otherwise msg_control stays null.
    if (fd >= 0) {
        msg.msg_control = control;
        msg.msg_controllen = sizeof(control);
        cmsghdr *cmsg = CMSG_FIRSTHDR(&msg);
        cmsg->cmsg_level = SOL_SOCKET;
        cmsg->cmsg_type = SCM_RIGHTS;
        cmsg->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(cmsg), &fd, sizeof(int));
    }
    for (;;) {
        const ssize_t sent = ::sendmsg(socket, &msg, MSG_NOSIGNAL);
        // On a packet socket a short send counts as a failure; only an interrupted call is tried
        // again.
        if (sent == ssize_t(size))
            return true;
        if (sent < 0 && errno == EINTR)
            continue;
        return false;
    }
}

HeifDecoderProtocol::Received HeifDecoderProtocol::receive(int socket, void *data, size_t size, int *fd,
                                                           int timeoutMs)
{
    if (fd)
        *fd = -1;
    // A negative timeout skips poll, so recvmsg blocks.
    if (timeoutMs >= 0) {
        pollfd waitFor{socket, POLLIN, 0};
        for (;;) {
            const int ready = ::poll(&waitFor, 1, timeoutMs);
            if (ready > 0)
                break;
            if (ready == 0)
                return Received::TimedOut;
            if (errno != EINTR)
                return Received::Closed;
        }
    }

    // One byte more than expected, so that a longer packet shows as such.
    char buffer[sizeof(Answer) > sizeof(Request) ? sizeof(Answer) + 1 : sizeof(Request) + 1];
    // For example, when size is sizeof(Answer), up to sizeof(Answer)+1 bytes are read, so a longer
    // packet fills size+1 bytes and fails the size check below.
    if (size >= sizeof(buffer))
        return Received::Malformed;
    iovec iov{buffer, size + 1};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    // Room for a few descriptors, so that extra ones are seen (and closed) rather than cut off.
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    ssize_t got = -1;
    do {
        // MSG_CMSG_CLOEXEC keeps received descriptors from reaching helpers spawned later.
        got = ::recvmsg(socket, &msg, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    if (got == 0 || (got < 0 && errno != EAGAIN))
        return Received::Closed;

    int received = -1;
    int descriptors = 0;
    for (cmsghdr *cmsg = CMSG_FIRSTHDR(&msg); cmsg; cmsg = CMSG_NXTHDR(&msg, cmsg)) {
        if (cmsg->cmsg_level != SOL_SOCKET || cmsg->cmsg_type != SCM_RIGHTS)
            continue;
        const size_t count = (cmsg->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int one = -1;
            std::memcpy(&one, CMSG_DATA(cmsg) + i * sizeof(int), sizeof(int));
            // The first descriptor is kept and the rest are closed, but all of them are counted,
            // so two or more make the packet Malformed.
            if (received < 0)
                received = one;
            else
                ::close(one);
            ++descriptors;
        }
    }
    // MSG_CTRUNC means the kernel dropped descriptors that did not fit in the control buffer.
    const bool wellFormed = got == ssize_t(size) && descriptors <= 1 && !(msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC));
    // When the caller passed no fd, even a valid descriptor is closed.
    if (!wellFormed || !fd) {
        if (received >= 0)
            ::close(received);
        received = -1;
    }
    if (!wellFormed)
        return Received::Malformed;
    std::memcpy(data, buffer, size);
    if (fd)
        *fd = received;
    return Received::Packet;
}

void HeifDecoderProtocol::setMessage(Answer *answer, const char *text)
{
    // Text longer than MessageBytes is cut off without a terminator; for example, 300 characters
    // become 240 bytes with messageBytes set to 240. The memset zeroes whatever the text does not
    // fill.
    const size_t length = text ? std::min(std::strlen(text), size_t(MessageBytes)) : 0;
    std::memset(answer->message, 0, sizeof(answer->message));
    if (length)
        std::memcpy(answer->message, text, length);
    answer->messageBytes = uint32_t(length);
}
