// What the client reports when a request fails: the outcomes built from socket errors,
// refusals and failed writes.

#include "fetch/HttpClientPrivate.h"
#include "fetch/ResponseStatus.h"
#include "fetch/SocketErrors.h"
#include "util/SjisCodec.h"

#include <QIODevice>
#include <QTcpSocket>

namespace {

using Next = TTransferOutcome::Next;

QByteArray Bytes(const QString &text)
{
    return SjisCodec::FromUnicode(text).value_or(text.toLatin1());
}

} // namespace

TTransferOutcome HttpClient::Private::SocketFailure(QAbstractSocket::SocketError error) const
{
    if (SocketErrors::IsTls(error))
        return TTransferOutcome::Failed(TFailureKind::Tls, "TLS error: " + ErrorText(error));
    return TTransferOutcome::ForErrno(SocketErrors::Map(error, socket->errorString()).Errno,
                                      ErrorText(error));
}

// A status of 400 or more: the server's reason phrase is the row's result. Over plain
// HTTP a proxy answers in place of the site.
TTransferOutcome HttpClient::Private::Refused() const
{
    const int status = parser.Status();
    TTransferOutcome outcome = TTransferOutcome::Answered(
        TFailureKind::HttpStatus, status,
        proxy && !tls && status == 407 ? ProxyRoute::RefusedText(407, parser.Reason())
                                       : parser.Reason());
    outcome.FromServer = true;
    outcome.Temporary = ResponseStatus::Temporary(parser.Status());
    outcome.RetryAfterSeconds = ResponseStatus::RetryAfterSeconds(parser.RetryAfter(), q->UtcNow());
    // Through a proxy over plain HTTP the 401 may be the proxy's own, but it is taken for
    // the site's: a refused login asked again can lock the member's account.
    outcome.LoginRefused = status == 401 && sendAuthorization;
    return outcome;
}

// The TLS layer's own English text (Qt's certificate texts, OpenSSL's reasons), or the
// errno text of a connection error.
QByteArray HttpClient::Private::ErrorText(QAbstractSocket::SocketError error) const
{
    if (SocketErrors::IsTls(error))
        return Bytes(socket->errorString());
    return SocketErrors::Text(SocketErrors::Map(error, socket->errorString()).Errno);
}

TTransferOutcome HttpClient::Private::WriteFailure(const QIODevice &device) const
{
    return TTransferOutcome::EndsRun("Writing the received data failed: " +
                                     Bytes(device.errorString()));
}

// The proxy of this request could not be reached, or did not open the tunnel.
TTransferOutcome HttpClient::Private::ProxyFailure(const QByteArray &reason) const
{
    // The proxy down, unreachable or silent may well pass, as the site's connection may.
    return TTransferOutcome::Passing(TFailureKind::ProxyUnreachable,
                                     ProxyRoute::CannotConnectText(*proxy, reason));
}
