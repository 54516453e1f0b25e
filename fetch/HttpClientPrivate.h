#pragma once

// The inner state of HttpClient, declared apart from the code that works on it.

#include "fetch/HttpClient.h"
#include "fetch/HttpRequest.h"
#include "fetch/HttpResponseParser.h"
#include "fetch/ProxyRoute.h"
#include "fetch/ProxyTunnel.h"
#include "fetch/ResponseBody.h"

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>
#include <optional>

class QTcpSocket;

struct HttpClient::Private
{
    enum class Phase
    {
        Idle,
        Connecting,
        Tunnel,    // through a proxy, TLS only: CONNECT sent, its answer not yet in
        Handshake, // TLS only: connected, the server's certificate not yet accepted
        Header,
        Body,
        Finishing
    };

    explicit Private(HttpClient *owner) : q(owner) {}

    void Start(const THttpTarget &target);
    QTcpSocket *NewSocket();
    void StartRateWindows();
    void SendRequest();
    void OnReadyRead(bool drain);
    void ReadTunnel();
    void ScheduleRead();
    void OnError(QAbstractSocket::SocketError error);
    void OnTimer();
    void OnRateTimer();
    bool Consume(char *data, qint64 size);
    bool Redirect();
    bool Body(char *data, qint64 size);
    bool WriteBody(const char *data, qint64 size);
    void EndOfStream();
    void CompleteBody();
    void EndPage();
    TTransferOutcome PageOutcome() const;
    void Touch();
    void DropSocket();
    void Finish(const TTransferOutcome &outcome);
    TTransferOutcome SocketFailure(QAbstractSocket::SocketError error) const;
    QByteArray ErrorText(QAbstractSocket::SocketError error) const;
    TTransferOutcome WriteFailure(const QIODevice &device) const;
    TTransferOutcome ProxyFailure(const QByteArray &reason) const;
    TTransferOutcome Refused() const;

    HttpClient *q;
    Phase phase = Phase::Idle;
    quint64 serial = 0; // changes at every start and finish; stale callbacks compare it
    int deferDepth = 0; // inside Get: Finished must wait for the event loop
    QIODevice *stream = nullptr;
    QTcpSocket *socket = nullptr;
    HttpResponseParser parser;
    ResponseBody body;
    THttpTarget origin;
    THttpTarget target;
    std::optional<TProxy> proxy; // the proxy of the current connection, if any
    ProxyTunnel tunnel;
    bool sendAuthorization = false;
    bool refuseHtml = false; // RefuseHtmlPages, as it was at Get
    bool page = false;       // the body is an HTML page that is refused: it goes to pageStart
    QByteArray pageStart;    // the page's first bytes, up to HtmlPage::ScanBytes
    bool tls = false;        // the current connection is TLS
    bool readScheduled = false;
    QByteArray sessionOrigin; // where sessionTicket may be used
    QByteArray sessionTicket; // the last TLS session, kept in memory only
    int redirects = 0;
    qint64 contentLength = -1;
    QByteArray request;
    QTimer timer;
    QElapsedTimer lastActivity;
    QTimer rateTimer;       // ends each window of the minimum rate
    qint64 windowBytes = 0; // bytes of the proxy's answer and the response in the window
    std::unique_ptr<char[]> buffer{new char[BlockSize]};
};
