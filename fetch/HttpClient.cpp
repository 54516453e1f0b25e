#include "fetch/HttpClient.h"

#include "fetch/HtmlPage.h"
#include "fetch/HttpClientPrivate.h"
#include "fetch/HttpRequest.h"
#include "fetch/ResponseStatus.h"
#include "fetch/SocketErrors.h"
#include "fetch/TlsSocket.h"
#include "util/SjisCodec.h"

#include <QDateTime>
#include <QFileDevice>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QTcpSocket>

#include <cerrno>
#include <memory>

namespace {

const QByteArray AbortedText = "Connection aborted on request";
const QByteArray NotResolvedText = "can't resolve hostname to IP address";
const QByteArray HandshakeFailedText = "TLS handshake failed: ";
const QByteArray NotHttpText = "Not an HTTP response";

using Next = TTransferOutcome::Next;

// Scheme, host and port in one text, letter case of scheme and host ignored.
QByteArray OriginKey(const THttpTarget &target)
{
    return target.Scheme.toLower() + "://" + target.Host.toLower() + ':' +
           QByteArray::number(target.Port);
}

} // namespace

HttpClient::HttpClient(QObject *parent) : QObject(parent), d(new Private(this))
{
    qRegisterMetaType<TTransferOutcome>();
    UtcNow = [] { return QDateTime::currentSecsSinceEpoch(); };
    d->timer.setSingleShot(true);
    connect(&d->timer, &QTimer::timeout, this, [this] { d->OnTimer(); });
    connect(&d->rateTimer, &QTimer::timeout, this, [this] { d->OnRateTimer(); });
}

HttpClient::~HttpClient()
{
    d->DropSocket();
    delete d;
}

bool HttpClient::Get(const QByteArray &url, QIODevice *receiveStream)
{
    if (Busy())
        return false;
    ++d->serial;
    d->stream = receiveStream;
    d->contentLength = -1;
    d->redirects = 0;
    d->request.clear();
    d->refuseHtml = RefuseHtmlPages;

    const Result<THttpTarget> parsed = HttpRequest::ParseUrl(url);
    ++d->deferDepth;
    d->phase = Private::Phase::Connecting;
    if (!parsed) {
        d->Finish(TTransferOutcome::EndsRun(SjisCodec::FromUnicodeLossy(parsed.error())));
    } else {
        d->origin = *parsed;
        d->sendAuthorization = !Username.isEmpty();
        d->Start(*parsed);
    }
    --d->deferDepth;
    return true;
}

void HttpClient::Abort()
{
    if (!Busy())
        return;
    const int depth = d->deferDepth;
    d->deferDepth = 0;
    d->page = false; // a cancel reads as one, even during a refused page
    d->Finish(TTransferOutcome::Failed(TFailureKind::Aborted, AbortedText));
    d->deferDepth = depth;
}

bool HttpClient::Busy() const
{
    return d->phase != Private::Phase::Idle;
}

qint64 HttpClient::ContentLength() const
{
    return d->contentLength;
}

QByteArray HttpClient::LastRequest() const
{
    return d->request;
}

int HttpClient::Redirects() const
{
    return d->redirects;
}

void HttpClient::Private::Start(const THttpTarget &to)
{
    target = to;
    // Credentials go only where the first request went; once withheld they stay withheld.
    if (sendAuthorization && !HttpRequest::SameOrigin(to, origin))
        sendAuthorization = false;
    phase = Phase::Connecting;
    page = false;
    pageStart.clear();
    // Chosen for each request: a redirect may lead to a host that is reached directly.
    const Result<std::optional<TProxy>> route =
        ProxyRoute::For(to, q->ProxySetting, q->ProxyEnvironment,
                        q->ReadSystemProxy ? q->ReadSystemProxy() : TSystemProxy());
    if (!route) {
        Finish(TTransferOutcome::Failed(TFailureKind::ProxySetting,
                                        SjisCodec::FromUnicodeLossy(route.error())));
        return;
    }
    proxy = *route;
    tls = HttpRequest::UsesTls(to);
    request = HttpRequest::Build(to, q->Accept, q->Agent, q->NoCache,
                                 sendAuthorization ? q->Username : QByteArray(), q->Password);
    // Over TLS the proxy only carries the encrypted bytes; over plain HTTP it is sent the
    // request itself.
    if (proxy && !tls)
        request = ProxyRoute::ForProxy(request, to, *proxy);
    parser.Reset();
    tunnel = ProxyTunnel();

    if (tls && !QSslSocket::supportsSsl()) {
        Finish(TTransferOutcome::EndsRun("TLS is not available: Qt could not load OpenSSL"));
        return;
    }
    socket = NewSocket();

    // Each connection has windows of its own, from the moment it is made.
    rateTimer.stop();
    Touch();
    if (q->InactivityTimeoutMs > 0)
        timer.start(q->InactivityTimeoutMs);

    const QString host = QString::fromLatin1(HttpRequest::ConnectHost(to));
    const QString peer = proxy ? QString::fromLatin1(proxy->ConnectHost()) : host;
    const quint16 port = proxy ? proxy->Port : to.Port;
    ++deferDepth;
    if (tls && !proxy) {
        // The certificate is checked against `host`; the request waits for `encrypted`.
        static_cast<QSslSocket *>(socket)->connectToHostEncrypted(host, port, QIODevice::ReadWrite);
    } else if (tls) {
        // The tunnel opens in plain text and TLS then starts inside it, the certificate
        // checked against the origin's name as without a proxy.
        static_cast<QSslSocket *>(socket)->setPeerVerifyName(host);
        socket->connectToHost(peer, port, QIODevice::ReadWrite);
    } else {
        // Unbuffered: reads go straight from the kernel into our block buffer.
        socket->connectToHost(peer, port, QIODevice::ReadWrite | QIODevice::Unbuffered);
    }
    --deferDepth;
}

QTcpSocket *HttpClient::Private::NewSocket()
{
    QTcpSocket *s = nullptr;
    if (tls) {
        // Resume the last session with this very scheme, host and port: one file after
        // another from one site then skips most of the handshake.
        const QByteArray here = OriginKey(target);
        auto *tlsSocket = new TlsSocket(q->TestCaCertificates,
                                        here == sessionOrigin ? sessionTicket : QByteArray(), q);
        // Verification errors are never ignored: Qt then ends the handshake with
        // SslHandshakeFailedError, before `encrypted`, so the request is never written.
        QObject::connect(tlsSocket, &QSslSocket::connected, q, [this] {
            Touch();
            StartRateWindows();
            if (!proxy) {
                phase = Phase::Handshake;
                return;
            }
            phase = Phase::Tunnel;
            const QByteArray connect = ProxyRoute::ConnectRequest(target, *proxy, q->Agent);
            if (socket->write(connect) != connect.size())
                Finish(ProxyFailure(ErrorText(socket->error())));
        });
        const auto keepSession = [this, tlsSocket, here] {
            const QByteArray ticket = tlsSocket->sslConfiguration().sessionTicket();
            if (!ticket.isEmpty()) {
                sessionOrigin = here;
                sessionTicket = ticket;
            }
        };
        QObject::connect(tlsSocket, &QSslSocket::encrypted, q, [this, keepSession] {
            keepSession();
            SendRequest();
        });
        QObject::connect(tlsSocket, &QSslSocket::newSessionTicketReceived, q, keepSession);
        s = tlsSocket;
    } else {
        s = new QTcpSocket(q);
        QObject::connect(s, &QTcpSocket::connected, q, [this] {
            StartRateWindows();
            SendRequest();
        });
    }
    s->setProxy(QNetworkProxy::NoProxy);
    QObject::connect(s, &QTcpSocket::readyRead, q, [this] {
        if (tls)
            ScheduleRead();
        else
            OnReadyRead(false);
    });
    QObject::connect(s, &QTcpSocket::errorOccurred, q,
                     [this](QAbstractSocket::SocketError error) { OnError(error); });
    return s;
}

// The connection must keep up a minimum rate from here on, or a trickle would hold an
// unattended run for ever: the proxy's answer and the TLS handshake included, not only the
// response.
void HttpClient::Private::StartRateWindows()
{
    windowBytes = 0;
    if (q->MinRateWindowMs > 0)
        rateTimer.start(q->MinRateWindowMs);
}

void HttpClient::Private::SendRequest()
{
    phase = Phase::Header;
    Touch();
    if (socket->write(request) != request.size()) {
        Finish(SocketFailure(socket->error()));
        return;
    }
    // Send now rather than on the next turn of the event loop: one file costs a few
    // turns fewer.
    socket->flush();
}

void HttpClient::Private::OnReadyRead(bool drain)
{
    if (phase == Phase::Tunnel) {
        ReadTunnel();
        return;
    }
    if (phase != Phase::Header && phase != Phase::Body)
        return;
    const quint64 mine = serial;
    // A few blocks per wake-up keep a fast sender flowing without starving the GUI.
    for (int round = 0; drain || round < 16; ++round) {
        // Qt reads a reset as an orderly close; a peek right before each read tells them
        // apart. A TLS socket reads the connection itself and keeps its descriptor number
        // after the connection has closed, so a peek there could look at another file.
        if (const int err = tls ? 0 : SocketErrors::Pending(socket->socketDescriptor())) {
            Finish(TTransferOutcome::ForErrno(err, SocketErrors::Text(err)));
            return;
        }
        const qint64 n = socket->read(buffer.get(), BlockSize);
        if (n < 0) {
            EndOfStream();
            return;
        }
        if (n == 0) {
            // Draining after the peer left: Qt drops the socket once we return.
            if (drain)
                EndOfStream();
            return;
        }
        Touch();
        windowBytes += n;
        if (!Consume(buffer.get(), n) || serial != mine)
            return;
        if (n < BlockSize && !drain)
            return;
    }
}

// The proxy's answer to CONNECT; TLS starts once it has opened the tunnel.
void HttpClient::Private::ReadTunnel()
{
    Touch();
    const qint64 before = tunnel.BytesRead();
    const ProxyTunnel::State state = tunnel.Read(*socket);
    windowBytes += tunnel.BytesRead() - before;
    switch (state) {
    case ProxyTunnel::State::Waiting:
        return;
    case ProxyTunnel::State::Open:
        phase = Phase::Handshake;
        static_cast<QSslSocket *>(socket)->startClientEncryption();
        return;
    case ProxyTunnel::State::Failed: {
        TTransferOutcome outcome =
            TTransferOutcome::Answered(TFailureKind::ProxyRefused, tunnel.Code(), tunnel.Failure());
        // A proxy that cannot reach the site just now (502, 503, 504) may well pass, as
        // the site's own such answers may.
        outcome.Temporary = ResponseStatus::Temporary(tunnel.Code());
        Finish(outcome);
        return;
    }
    }
}

// Qt's TLS socket signals readyRead for every 4 KiB it decrypts, while it goes on
// decrypting what has arrived. Reading once per turn of the event loop takes all that in
// one block instead: one write into the stream, one BodyWritten.
void HttpClient::Private::ScheduleRead()
{
    if (readScheduled)
        return;
    readScheduled = true;
    QMetaObject::invokeMethod(
        q,
        [this] {
            readScheduled = false;
            if (socket)
                OnReadyRead(false);
        },
        Qt::QueuedConnection);
}

void HttpClient::Private::OnError(QAbstractSocket::SocketError error)
{
    if (phase == Phase::Header || phase == Phase::Body) {
        // The peer went away while we wrote: what it sent before still counts.
        if (error == QAbstractSocket::RemoteHostClosedError) {
            OnReadyRead(true);
            return;
        }
        Finish(SocketFailure(error));
        return;
    }
    if (phase == Phase::Tunnel) {
        // What arrived before the end still counts: a refusal is often followed by a close.
        ReadTunnel();
        if (phase == Phase::Tunnel) {
            Finish(ProxyFailure(error == QAbstractSocket::RemoteHostClosedError
                                    ? QByteArray("the proxy closed the connection")
                                    : ErrorText(error)));
            return;
        }
        // Ended by the answer, or the tunnel opened and its end ends the handshake.
    }
    if (phase == Phase::Handshake) {
        Finish(TTransferOutcome::Failed(TFailureKind::Tls,
                                        HandshakeFailedText +
                                            (error == QAbstractSocket::RemoteHostClosedError
                                                 ? QByteArray("the server closed the connection")
                                                 : ErrorText(error))));
        return;
    }
    if (phase != Phase::Connecting)
        return;
    if (error == QAbstractSocket::HostNotFoundError) {
        Finish(proxy ? ProxyFailure(NotResolvedText)
                     : TTransferOutcome::Passing(TFailureKind::NotResolved, NotResolvedText));
        return;
    }
    if (SocketErrors::IsTls(error)) {
        Finish(TTransferOutcome::Failed(TFailureKind::Tls, HandshakeFailedText + ErrorText(error)));
        return;
    }
    const SocketErrors::TErrno mapped = SocketErrors::Map(error, socket->errorString());
    const QByteArray text = SocketErrors::Text(mapped.Errno);
    if (proxy)
        Finish(ProxyFailure(text));
    else
        Finish(TTransferOutcome::ForErrno(mapped.Errno,
                                          mapped.StartFailed ? "can't connect: " + text : text));
}

void HttpClient::Private::OnTimer()
{
    if (phase == Phase::Idle || phase == Phase::Finishing)
        return;
    const int limit = q->InactivityTimeoutMs;
    const qint64 idle = lastActivity.elapsed();
    if (limit > 0 && idle < limit) {
        timer.start(int(limit - idle));
        return;
    }
    const QByteArray text = SocketErrors::TimedOutText(limit);
    const bool atProxy = proxy && (phase == Phase::Connecting || phase == Phase::Tunnel);
    Finish(atProxy ? ProxyFailure(text) : TTransferOutcome::Passing(TFailureKind::TimedOut, text));
}

void HttpClient::Private::OnRateTimer()
{
    if (phase == Phase::Idle || phase == Phase::Connecting || phase == Phase::Finishing)
        return;
    if (windowBytes < q->MinRateBytes) {
        const QByteArray text = SocketErrors::TooSlowText(q->MinRateBytes, q->MinRateWindowMs);
        Finish(phase == Phase::Tunnel ? ProxyFailure(text)
                                      : TTransferOutcome::Passing(TFailureKind::TooSlow, text));
        return;
    }
    windowBytes = 0;
    rateTimer.start(q->MinRateWindowMs);
}

// False when the request has finished or moved on to a redirect.
bool HttpClient::Private::Consume(char *data, qint64 size)
{
    qint64 used = 0;
    if (phase == Phase::Header) {
        used = parser.Feed(QByteArrayView(data, size));
        if (parser.ContentLength() >= 0)
            contentLength = parser.ContentLength();
        switch (parser.state()) {
        case HttpResponseParser::State::Header:
            return true;
        case HttpResponseParser::State::Malformed:
            // A reply that cannot be read fails its own file; the next may well be fine.
            Finish(TTransferOutcome::Failed(TFailureKind::BadReply, parser.Error()));
            return false;
        case HttpResponseParser::State::NotHttp:
            Finish(TTransferOutcome::Failed(TFailureKind::BadReply, NotHttpText));
            return false;
        case HttpResponseParser::State::Rejected:
            Finish(Refused());
            return false;
        case HttpResponseParser::State::Complete:
            if (parser.HasLocation())
                return Redirect();
            if (const QByteArray noFile = ResponseStatus::NoFile(parser.Status());
                !noFile.isEmpty()) {
                Finish(TTransferOutcome::Answered(TFailureKind::NoFile, parser.Status(), noFile));
                return false;
            }
            phase = Phase::Body;
            body = ResponseBody(parser.Chunked(), parser.ContentLength());
            // Decided from the header: not a byte of a refused page reaches the stream.
            page =
                refuseHtml && parser.Status() / 100 == 2 && HtmlPage::IsHtml(parser.ContentType());
            if (body.state() == ResponseBody::State::Done) {
                if (page)
                    EndPage();
                else
                    CompleteBody();
                return false;
            }
            break;
        }
    }
    if (used < size)
        return Body(data + used, size - used);
    return true;
}

// Writes the content of the body, never its framing. The response is complete, and ends
// at once, as soon as its framing says so, whether or not the server then closes the
// connection.
bool HttpClient::Private::Body(char *data, qint64 size)
{
    const qsizetype n = body.Take(data, size);
    if (page) {
        // Only the start, for the title; the page ends here once that is in, or with the
        // body, however the body ends.
        pageStart.append(data, qMin<qsizetype>(n, HtmlPage::ScanBytes - pageStart.size()));
        if (pageStart.size() >= HtmlPage::ScanBytes || body.state() != ResponseBody::State::More) {
            EndPage();
            return false;
        }
        return true;
    }
    if (n > 0 && !WriteBody(data, n))
        return false;
    switch (body.state()) {
    case ResponseBody::State::More:
        return true;
    case ResponseBody::State::Malformed:
        Finish(TTransferOutcome::Failed(TFailureKind::BadReply, body.Error()));
        return false;
    case ResponseBody::State::Done:
        CompleteBody();
        return false;
    }
    return false;
}

bool HttpClient::Private::Redirect()
{
    if (redirects >= q->MaxRedirects) {
        Finish(TTransferOutcome::Failed(TFailureKind::TooManyRedirects,
                                        "Too many redirects (more than " +
                                            QByteArray::number(q->MaxRedirects) + ')'));
        return false;
    }
    const Result<THttpTarget> next = HttpRequest::ResolveLocation(target, parser.Location());
    if (!next) {
        const int status = parser.Status();
        Finish(TTransferOutcome::Answered(
            TFailureKind::NoFile, status,
            ResponseStatus::UnusableLocation(status, SjisCodec::FromUnicodeLossy(next.error()))));
        return false;
    }
    ++redirects;
    DropSocket();
    Start(*next);
    return false;
}

bool HttpClient::Private::WriteBody(const char *data, qint64 size)
{
    if (stream && stream->write(data, size) != size) {
        Finish(WriteFailure(*stream));
        return false;
    }
    const quint64 mine = serial;
    Q_EMIT q->BodyWritten(size);
    // The slot may have aborted this request and even started the next one.
    return serial == mine;
}

void HttpClient::Private::EndOfStream()
{
    const QAbstractSocket::SocketError error = socket->error();
    if (error != QAbstractSocket::RemoteHostClosedError &&
        error != QAbstractSocket::UnknownSocketError) {
        Finish(SocketFailure(error));
        return;
    }
    // Over TLS, after close_notify nothing more was to come, whatever happened to the
    // connection; over TCP the peek before each read has found any reset.
    const auto *tlsSocket = tls ? static_cast<TlsSocket *>(socket) : nullptr;
    const bool closeNotify = tlsSocket && tlsSocket->CloseNotifyReceived();
    if (tlsSocket && !closeNotify && tlsSocket->WasReset()) {
        Finish(TTransferOutcome::ForErrno(ECONNRESET, SocketErrors::Text(ECONNRESET)));
        return;
    }
    if (phase == Phase::Header) {
        // A refusal stands with what arrived of its header.
        parser.EndOfInput();
        if (parser.state() == HttpResponseParser::State::Rejected) {
            Finish(Refused());
            return;
        }
        Finish(TTransferOutcome::Passing(
            TFailureKind::CutShort, "Connection closed before the end of the response header"));
        return;
    }
    if (const QByteArray cut = body.CutShort(!tls || closeNotify); !cut.isEmpty()) {
        Finish(TTransferOutcome::Passing(TFailureKind::CutShort, cut));
        return;
    }
    CompleteBody();
}

void HttpClient::Private::CompleteBody()
{
    // A buffered file may only now find out that the disk is full.
    if (auto *file = qobject_cast<QFileDevice *>(stream); file && !file->flush()) {
        Finish(WriteFailure(*file));
        return;
    }
    Finish({Next::StoreBody, quint16(parser.Status()), {}});
}

// A refused page ends its request with what its start says.
void HttpClient::Private::EndPage()
{
    page = false;
    const TTransferOutcome outcome = PageOutcome();
    pageStart.clear();
    Finish(outcome);
}

TTransferOutcome HttpClient::Private::PageOutcome() const
{
    const QString title = HtmlPage::Title(pageStart, HtmlPage::Charset(parser.ContentType()));
    TTransferOutcome outcome{Next::RowFailed, quint16(parser.Status()),
                             SjisCodec::FromUnicodeLossy(HtmlPage::ResultText(
                                 QString::fromLatin1(HtmlPage::Words), title))};
    outcome.PageInsteadOfData = true;
    outcome.PageTitle = title;
    outcome.Kind = TFailureKind::Page;
    return outcome;
}

void HttpClient::Private::Touch()
{
    lastActivity.start();
}

void HttpClient::Private::DropSocket()
{
    if (!socket)
        return;
    QObject::disconnect(socket, nullptr, q, nullptr);
    socket->abort();
    if (tls)
        static_cast<TlsSocket *>(socket)->ReleaseConnection();
    socket->deleteLater();
    socket = nullptr;
}

void HttpClient::Private::Finish(const TTransferOutcome &outcome)
{
    // A refused page ends as one, whatever ended its connection: a reset, a time limit,
    // broken framing.
    if (page) {
        EndPage();
        return;
    }
    DropSocket();
    timer.stop();
    rateTimer.stop();
    stream = nullptr;
    const quint64 mine = ++serial;
    if (deferDepth > 0) {
        // Still inside Get: Busy() stays true until the event loop delivers the result.
        phase = Phase::Finishing;
        QMetaObject::invokeMethod(
            q,
            [this, mine, outcome] {
                if (serial != mine)
                    return;
                phase = Phase::Idle;
                Q_EMIT q->Finished(outcome);
            },
            Qt::QueuedConnection);
        return;
    }
    phase = Phase::Idle;
    Q_EMIT q->Finished(outcome);
}
