// SIO_TCP_INFO and TCP_INFO_v0 came with Windows 10 1703; set before any Windows header.
#if !defined(NTDDI_VERSION) || NTDDI_VERSION < 0x0A000003
#undef NTDDI_VERSION
#define NTDDI_VERSION 0x0A000003
#endif

#include "fetch/SocketErrors.h"

#include <cerrno>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <mstcpip.h>

namespace {

// The Winsock code of each errno value the client speaks of; a Winsock code not listed
// passes through as it is (no errno value comes near 10000), so that its text still
// shows the system's number.
struct TPair
{
    int Errno;
    int Wsa;
};
constexpr TPair Pairs[] = {
    {ECONNREFUSED, WSAECONNREFUSED},
    {ECONNRESET, WSAECONNRESET},
    {ETIMEDOUT, WSAETIMEDOUT},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
    {ENETUNREACH, WSAENETUNREACH},
    {EACCES, WSAEACCES},
    {EMFILE, WSAEMFILE},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ECONNABORTED, WSAECONNABORTED},
    {EPIPE, WSAESHUTDOWN},
};

int ErrnoOf(int wsa)
{
    for (const TPair &pair : Pairs) {
        if (pair.Wsa == wsa)
            return pair.Errno;
    }
    return wsa;
}

SOCKET AsSocket(qintptr socket)
{
    return static_cast<SOCKET>(socket);
}

} // namespace

int SocketErrors::SystemNumber(int err)
{
    for (const TPair &pair : Pairs) {
        if (pair.Errno == err)
            return pair.Wsa;
    }
    return err;
}

int SocketErrors::Pending(qintptr fd)
{
    if (fd < 0)
        return 0;
    // Qt keeps its sockets non-blocking: the peek never waits.
    char probe;
    if (::recv(AsSocket(fd), &probe, 1, MSG_PEEK) != SOCKET_ERROR)
        return 0;
    const int err = ::WSAGetLastError();
    return err == WSAEWOULDBLOCK || err == WSAEINTR ? 0 : ErrnoOf(err);
}

qintptr SocketErrors::KeepConnection(qintptr socket)
{
    if (socket < 0)
        return -1;
    // A duplicate made for this process: the connection lasts until both are closed.
    WSAPROTOCOL_INFOW info;
    if (::WSADuplicateSocketW(AsSocket(socket), ::GetCurrentProcessId(), &info) != 0)
        return -1;
    const SOCKET copy = ::WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO,
                                     &info, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    return copy == INVALID_SOCKET ? -1 : qintptr(copy);
}

void SocketErrors::ReleaseConnection(qintptr connection)
{
    if (connection >= 0)
        ::closesocket(AsSocket(connection));
}

bool SocketErrors::WasReset(qintptr connection)
{
    if (connection < 0)
        return false;
    // A reset closes the connection at once; an orderly close by the peer leaves it
    // waiting for ours (CLOSE_WAIT) for as long as a socket holds it.
    DWORD version = 0;
    TCP_INFO_v0 info{};
    DWORD size = 0;
    if (::WSAIoctl(AsSocket(connection), SIO_TCP_INFO, &version, sizeof version, &info, sizeof info,
                   &size, nullptr, nullptr) == 0)
        return info.State == TCPSTATE_CLOSED;
    // Without that call (before Windows 10 1703, Wine): a reset connection fails every
    // read with WSAECONNRESET, an orderly closed one reads as ended.
    char probe;
    u_long nonBlocking = 1;
    ::ioctlsocket(AsSocket(connection), FIONBIO, &nonBlocking);
    return ::recv(AsSocket(connection), &probe, 1, MSG_PEEK) == SOCKET_ERROR &&
           ::WSAGetLastError() == WSAECONNRESET;
}
