#pragma once

#include "list/FailureKind.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

// How one GET ended, named by what follows from it.
struct TTransferOutcome
{
    enum class Next
    {
        StoreBody, // a final status of 2xx other than 204, and the whole body: store it
        RowFailed, // this file is not to be had (an HTTP status, a reply that brings no
                   // file or cannot be read, a page in place of the data, a connection
                   // that failed or was aborted):
                   // Message is the row's result, and a run goes on with the next row
        RunEnds,   // a failure that ends a whole run (a URL that cannot be fetched, no TLS,
                   // the received data that cannot be written): Message says why
    };
    Next Then = Next::StoreBody;
    // StoreBody: the final status. RowFailed: the status that refused the file, or 404
    // for the client's own messages. RunEnds: 0.
    quint16 Code = 0;
    QByteArray Message; // empty for StoreBody
    // RowFailed: Code is the status the server (or a proxy in its place) answered, not the
    // client's own 404.
    bool FromServer = false;
    // RowFailed: the failure may well pass if the file is asked for again a little later:
    // the connection refused, reset, cut short or timed out, the host name not resolved,
    // the network unreachable, a status 408, 429, 500, 502, 503 or 504 from the site or a
    // proxy.
    bool Temporary = false;
    // The longest wait the Retry-After headers of the refusal asked for, in seconds; -1
    // when there was none or none could be read.
    int RetryAfterSeconds = -1;
    // RowFailed: a 401 to a request that carried the member's credentials, so the member
    // number or password is wrong. A 401 to a request without them is the file's own answer.
    bool LoginRefused = false;
    // RowFailed: a 2xx reply was an HTML page where a data file was asked for (see
    // HttpClient::RefuseHtmlPages); PageTitle is its title as plain text, empty when it has
    // none.
    bool PageInsteadOfData = false;
    QString PageTitle{};
    // RowFailed: what kind of failure it was, for a front end's own explanation.
    TFailureKind Kind = TFailureKind::None;

    // RowFailed with code 404: the client's own reason why the file is not to be had.
    static TTransferOutcome Failed(TFailureKind kind, const QByteArray &message);
    // The same for a failure of the connection that may pass by itself.
    static TTransferOutcome Passing(TFailureKind kind, const QByteArray &message);
    // The same for a socket failure of errno `err`: passing when SocketErrors says so, its
    // kind after the errno.
    static TTransferOutcome ForErrno(int err, const QByteArray &text);
    // RowFailed with the status `code` that the site (or a proxy in its place) answered.
    static TTransferOutcome Answered(TFailureKind kind, int code, const QByteArray &message);
    static TTransferOutcome EndsRun(const QByteArray &message);
};
Q_DECLARE_METATYPE(TTransferOutcome)
