#pragma once

#include <QAbstractSocket>
#include <QByteArray>

// What the HTTP client knows of socket failures: fixed English texts of the Linux errno
// values (independent of the locale), the errno behind each of Qt's error kinds, and what
// only the connection's descriptor can tell.
class SocketErrors
{
public:
    struct TErrno
    {
        int Errno;
        bool StartFailed; // the system would not even start the connection
    };

    // "Connection refused" for ECONNREFUSED; "Socket error" for a value not listed.
    static QByteArray ErrnoText(int err);
    // "Connection refused (Error #111)".
    static QByteArray Text(int err);
    // Qt reports socket errors by kind only; `qtText`, Qt's untranslated text, tells apart
    // the kinds that stand for several errno values.
    static TErrno Map(QAbstractSocket::SocketError error, const QString &qtText);
    // Errors of the TLS layer rather than of the connection under it.
    static bool IsTls(QAbstractSocket::SocketError error);

    // The error pending on a connected TCP socket, found by a peek that leaves any data
    // where it is (and takes the error from the socket); 0 when there is none.
    static int Pending(qintptr fd);
    // True when the peer reset the TCP connection of `fd` (a duplicate of the descriptor
    // Qt reads, kept open so that the connection's state outlives Qt's close).
    static bool WasReset(int fd);
};
