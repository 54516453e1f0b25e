#pragma once

#include "fetch/ProxyRoute.h"
#include "fetch/TransferOutcome.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSslCertificate>

#include <functional>

class QIODevice;

// A small HTTP/1.0 client on QTcpSocket: one connection per request, Basic
// credentials, redirects by "Location" (resolved as RFC 3986 says, see
// HttpRequest::ResolveLocation). Signal-driven; it never waits in a loop of its own.
// Interim 1xx responses are skipped; a chunked body is decoded; a body with an announced
// length ends as soon as that length has arrived.
//
// A data file was asked for, so a reply that cannot be one fails the row (RowFailed),
// never a success: a reply without a status line, 204 and 304, and a
// 3xx without a usable Location. A response below 400 with a Location is followed.
//
// "https://" URLs go over TLS (QSslSocket, TLS 1.2 or later, default port 443) with the
// same request bytes. The server's certificate chain is checked against the system's
// trusted roots and its name against the host of the URL, always; the request, and
// with it the credentials, is written only once that check has passed. Credentials
// follow a redirect only to the same scheme, host and port. Other schemes are refused.
// Over TLS a reset is an error as over TCP, and a body that only the end of the
// connection ends is whole only when the server sent close_notify.
//
// Each request, redirects included, goes through the proxy that ProxyRoute::For chooses
// for its URL from ProxySetting, ProxyEnvironment and ReadSystemProxy, or directly. Qt's
// own proxy handling stays off. Plain HTTP is sent to the proxy with the URL in absolute
// form; https goes through a CONNECT tunnel, inside which TLS is checked against the
// site's name exactly as without a proxy, so the member's credentials are only ever sent
// encrypted to the site. The proxy's own credentials (from its URL) go only to the proxy.
// Messages name the proxy by host and port only, never with its password.
//
// RowFailed outcomes say whether the failure is a passing one (Temporary); a caller may
// then try again, the client never does so itself. A 401 to a request that carried the
// credentials says so (LoginRefused): the member number or password is wrong.
//
// With RefuseHtmlPages, a final 2xx reply whose Content-Type is text/html (see
// HtmlPage::IsHtml) brings no file: none of its body reaches the receive stream and no
// BodyWritten is emitted; the first HtmlPage::ScanBytes of it are kept in memory for its
// title, and the request then ends, the rest unread, whatever becomes of the connection
// meanwhile (PageInsteadOfData, with the title in PageTitle).
//
// RowFailed messages with the status as code:
//   the server's reason phrase                         a status of 400 or more
//   "an HTML page came instead of the data[: <title>]"  a refused HTML page, the 2xx status
//   "204 No Content: no file was sent", "304 Not Modified: no file was sent"
//   "<status>[ <name>] without a Location"             another 3xx, e.g. "302 Found
//                                                      without a Location"
//   "<status>[ <name>] with a Location that cannot be followed (<why>)"   <why>: "control
//       characters", "unsupported scheme "ftp"", "no host name", "bad port number", ...
// RowFailed messages of the client itself, all with code 404:
//   "Connection aborted on request"
//   "can't resolve hostname to IP address"
//   "can't connect: <socket error text> (Error #<n>)"   the system refused to start it
//   "<socket error text> (Error #<n>)"                  refused, reset, unreachable ...
//   "Connection timed out (no data for <s> seconds)"    InactivityTimeoutMs without a byte
//   "Connection too slow (less than <n> bytes in <s> seconds)"   below the minimum rate
//       (from a proxy, in "can't connect to proxy ..." below)
//   "Connection closed before the end of the response header"
//   "Connection closed after <got> of <announced> bytes"
//   "Connection closed before the end of the chunked body"
//   "Connection closed without TLS close_notify: the file may be incomplete"   over TLS,
//       a body without Content-Length or chunks whose connection ended without it
//   "Not an HTTP response"   the reply does not begin with a status line "HTTP/1.x nnn"
//   A reply that cannot be read: "The server sent a status that is not a number", the
//       Content-Length ones ("... that is not a number", "an empty ...", "a negative ...",
//       "... with a plus sign ...", "... too large ..."), the chunked body ones ("The server
//       sent a chunk size that is not a number" and the like), "The server sent a body in a
//       transfer coding other than chunked", "Response header line longer than 102400
//       bytes", "Response header longer than 307200 bytes"
//   "Too many redirects (more than <MaxRedirects>)"
//   "TLS handshake failed: <reason>"   e.g. "The certificate is self-signed, and untrusted",
//       "The certificate has expired", "The host name did not match any of the valid
//       hosts for this certificate", "the server closed the connection", or the socket
//       error text when the connection fails during the handshake
//   "TLS error: <reason>"              the TLS layer failed after the handshake
//   "Proxy URL in <variable>: <why>"    the proxy URL cannot be used, e.g. "unsupported
//       scheme "socks5" (only http:// proxies are supported)"
//   "can't connect to proxy <host>:<port>: <reason>"   <reason> as for a site above, or
//       "the proxy closed the connection" before its answer to CONNECT
//   "The proxy's answer to CONNECT is not HTTP" (and the other ConnectResponseParser
//       errors), "The proxy sent data after its answer to CONNECT"
// RowFailed messages with the proxy's status as code:
//   "Proxy refused: <status> <reason>"   the proxy refused CONNECT (any status but 2xx), or
//       answered 407 to a plain-HTTP request; a 407 adds ": the proxy wants a user name
//       and password (give them in the proxy URL)". A refusal with a status that may pass
//       (see ResponseStatus::Temporary: 502, 503, 504 from a proxy that cannot reach the
//       site just now) is Temporary.
// Socket error texts and numbers are those of Linux errno, in fixed English (e.g.
// "Connection refused", 111; "Connection reset by peer", 104; "Connection timed out", 110).
// RunEnds messages: "Invalid URL (...)" (among them "unsupported scheme "<scheme>""),
// "TLS is not available: Qt could not load OpenSSL", "Writing the received data failed:
// <reason>". All messages are Shift-JIS bytes.
class HttpClient : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 BlockSize = 256 * 1024; // largest block read from the socket

    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    QByteArray Agent = "Quarvin/1.0";
    QByteArray Accept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
    bool NoCache = true;
    QByteArray Username;
    QByteArray Password;
    int InactivityTimeoutMs = 60000; // no byte for this long ends the transfer; 0: no limit
    // From the moment the TCP connection is made, every window of MinRateWindowMs must
    // bring at least MinRateBytes of the proxy's answer to CONNECT and of the response, or
    // the transfer ends; the TLS handshake runs within that time, its own bytes uncounted.
    // So neither a proxy nor a server can hold a run by sending its answer a byte at a
    // time. 0: no limit.
    int MinRateBytes = 1024;
    int MinRateWindowMs = 60000;
    int MaxRedirects = 20;
    // A 2xx reply that is an HTML page fails instead of being written (see above). Taken at
    // each Get.
    bool RefuseHtmlPages = false;
    // The "[Proxy] URL" setting: empty to take the proxy from ProxyEnvironment, "-" for
    // none, otherwise the proxy URL. Read at each request.
    QByteArray ProxySetting;
    // The proxy variables the proxy is chosen from; this process's unless replaced.
    TProxyEnvironment ProxyEnvironment = ProxyRoute::ProcessEnvironment();
    // The system's proxy setting, taken when neither the setting nor the environment names
    // a proxy: the user's own (Windows), read at each request, since the user may change
    // it while the program runs, unless replaced; none when empty.
    std::function<TSystemProxy()> ReadSystemProxy = &SystemProxy::Read;
    // Seconds since 1970 UTC, against which a Retry-After date is read; this machine's
    // clock unless replaced (tests).
    std::function<qint64()> UtcNow;
    // Tests and benchmarks only: when not empty, TLS trusts these roots instead of the
    // system's. Nothing in the program sets it; verification is never switched off.
    QList<QSslCertificate> TestCaCertificates;

    // Starts a GET of `url`; body blocks are written to `receiveStream` (may be null),
    // then BodyWritten is emitted. Finished is emitted exactly once per Get, never from
    // inside Get itself. Only one request at a time: returns false, and does nothing,
    // while one is under way.
    bool Get(const QByteArray &url, QIODevice *receiveStream);

    // Ends the request under way at once; Finished (RowFailed, 404, "Connection aborted on
    // request") is emitted before Abort returns. Does nothing when idle. Safe from a
    // BodyWritten slot.
    void Abort();

    bool Busy() const;
    // -1 at the start of each request; set from each "Content-Length" header received.
    qint64 ContentLength() const;
    // The request bytes of the last request sent (for diagnostics and tests).
    QByteArray LastRequest() const;
    // Redirects followed by the current or last request.
    int Redirects() const;

Q_SIGNALS:
    // A block of the body, `bytes` long, has been written to the receive stream.
    void BodyWritten(qint64 bytes);
    void Finished(const TTransferOutcome &outcome);

private:
    struct Private;
    Private *d;
};
