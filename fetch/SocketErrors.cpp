#include "fetch/SocketErrors.h"

#include <cerrno>

namespace {

// "60 seconds", "1 second", "0.3 seconds".
QByteArray Seconds(int ms)
{
    const QByteArray seconds =
        ms % 1000 == 0 ? QByteArray::number(ms / 1000) : QByteArray::number(ms / 1000.0, 'g', 6);
    return seconds + (ms == 1000 ? " second" : " seconds");
}

} // namespace

QByteArray SocketErrors::ErrnoText(int err)
{
    switch (err) {
    case ECONNREFUSED:
        return "Connection refused";
    case ECONNRESET:
        return "Connection reset by peer";
    case ETIMEDOUT:
        return "Connection timed out";
    case EHOSTUNREACH:
        return "No route to host";
    case ENETUNREACH:
        return "Network is unreachable";
    case EACCES:
        return "Permission denied";
    case EMFILE:
        return "Too many open files";
    case EAFNOSUPPORT:
        return "Address family not supported by protocol";
    case EADDRINUSE:
        return "Address already in use";
    case EADDRNOTAVAIL:
        return "Cannot assign requested address";
    case ENETDOWN:
        return "Network is down";
    case ECONNABORTED:
        return "Software caused connection abort";
    case EPIPE:
        return "Broken pipe";
    case EIO:
        return "Input/output error";
    default:
        return "Socket error";
    }
}

bool SocketErrors::Temporary(int err)
{
    switch (err) {
    case ECONNREFUSED:
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
    case ETIMEDOUT:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
        return true;
    default:
        return false;
    }
}

QByteArray SocketErrors::Text(int err)
{
    return ErrnoText(err) + " (Error #" + QByteArray::number(SystemNumber(err)) + ')';
}

SocketErrors::TErrno SocketErrors::Map(QAbstractSocket::SocketError error, const QString &qtText)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return {ECONNREFUSED, false};
    case QAbstractSocket::RemoteHostClosedError:
        return {ECONNRESET, false};
    case QAbstractSocket::SocketTimeoutError:
        return {ETIMEDOUT, false};
    case QAbstractSocket::NetworkError:
        if (qtText == QLatin1String("Host unreachable"))
            return {EHOSTUNREACH, false};
        if (qtText == QLatin1String("Connection timed out"))
            return {ETIMEDOUT, false};
        if (qtText == QLatin1String("Network unreachable"))
            return {ENETUNREACH, false};
        return {EIO, false};
    case QAbstractSocket::SocketAccessError:
        return {EACCES, true};
    case QAbstractSocket::SocketResourceError:
        return {EMFILE, true};
    case QAbstractSocket::UnsupportedSocketOperationError:
        return {EAFNOSUPPORT, true};
    case QAbstractSocket::AddressInUseError:
        return {EADDRINUSE, true};
    case QAbstractSocket::SocketAddressNotAvailableError:
        return {EADDRNOTAVAIL, true};
    default:
        return {EIO, false};
    }
}

bool SocketErrors::IsTls(QAbstractSocket::SocketError error)
{
    return error == QAbstractSocket::SslHandshakeFailedError ||
           error == QAbstractSocket::SslInternalError ||
           error == QAbstractSocket::SslInvalidUserDataError;
}

QByteArray SocketErrors::TimedOutText(int ms)
{
    return "Connection timed out (no data for " + Seconds(ms) + ')';
}

QByteArray SocketErrors::TooSlowText(int bytes, int ms)
{
    return "Connection too slow (less than " + QByteArray::number(bytes) + " bytes in " +
           Seconds(ms) + ')';
}
