#pragma once

#include <QAbstractSocket>
#include <QByteArray>

// What the HTTP client knows of socket failures: fixed English texts of the errno values
// (independent of the locale) and of its own time limits, the errno behind each of Qt's
// error kinds, and what only the connection's descriptor can tell. Errors are errno values
// on every system; the number a text shows is the system's own (SocketErrors_posix.cpp:
// the errno value; SocketErrors_win.cpp: the Winsock code, 10061 for a refused
// connection).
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
    // True for the errno values of a failure that may pass by itself: refused, reset,
    // timed out, network or host unreachable.
    static bool Temporary(int err);
    // "Connection refused (Error #111)"; on Windows "Connection refused (Error #10061)".
    static QByteArray Text(int err);
    // Qt reports socket errors by kind only; `qtText`, Qt's untranslated text, tells apart
    // the kinds that stand for several errno values.
    static TErrno Map(QAbstractSocket::SocketError error, const QString &qtText);
    // "Connection timed out (no data for 60 seconds)": no byte came for `ms`.
    static QByteArray TimedOutText(int ms);
    // "Connection too slow (less than 1024 bytes in 60 seconds)".
    static QByteArray TooSlowText(int bytes, int ms);
    // Errors of the TLS layer rather than of the connection under it.
    static bool IsTls(QAbstractSocket::SocketError error);

    // The error pending on a connected TCP socket, found by a peek that leaves any data
    // where it is (and takes the error from the socket); 0 when there is none.
    static int Pending(qintptr fd);
    // A duplicate of the socket `socket` that Qt reads, kept open so that the connection's
    // state outlives Qt's close; -1 when none can be had. ReleaseConnection closes it.
    static qintptr KeepConnection(qintptr socket);
    static void ReleaseConnection(qintptr connection);
    // True when the peer reset the TCP connection held by `connection`, a duplicate from
    // KeepConnection.
    static bool WasReset(qintptr connection);

private:
    // The system's number for the errno value `err`.
    static int SystemNumber(int err);
};
