#include "fetch/SocketErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

int SocketErrors::SystemNumber(int err)
{
    return err;
}

int SocketErrors::Pending(qintptr fd)
{
    if (fd < 0)
        return 0;
    char probe;
    if (::recv(int(fd), &probe, 1, MSG_PEEK | MSG_DONTWAIT) >= 0)
        return 0;
    const int err = errno;
    return err == EAGAIN || err == EINTR ? 0 : err; // EWOULDBLOCK is EAGAIN on Linux
}

bool SocketErrors::WasReset(qintptr fd)
{
    // A reset closes the connection at once; an orderly close by the peer leaves it
    // waiting for ours (CLOSE_WAIT) for as long as a descriptor holds it.
    tcp_info info{};
    socklen_t size = sizeof info;
    return fd >= 0 && ::getsockopt(int(fd), IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
           info.tcpi_state == TCP_CLOSE;
}

qintptr SocketErrors::KeepConnection(qintptr socket)
{
    return socket < 0 ? -1 : ::fcntl(int(socket), F_DUPFD_CLOEXEC, 0);
}

void SocketErrors::ReleaseConnection(qintptr connection)
{
    if (connection >= 0)
        ::close(int(connection));
}
