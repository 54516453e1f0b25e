#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

// What the server does on one connection once the request header (up to the empty line)
// has arrived. Steps run in order; after the last step the connection is closed in the
// ordinary way unless a step closed, reset or stalled it.
//
//   ScriptedServer server;
//   server.Listen();
//   server.AddReply(ServerScript().Send("HTTP/1.0 200 OK\r\n\r\n").Pause(50).Send("body"));
//   client.Get(server.Url("/file"), &out);
//   ... server.Requests().at(0) holds the exact request bytes.
class ServerScript
{
public:
    ServerScript &Send(const QByteArray &bytes);
    // `bytes` in pieces of `chunk` bytes with `pauseMs` between them.
    ServerScript &SendChunks(const QByteArray &bytes, int chunk, int pauseMs);
    ServerScript &Pause(int ms);
    ServerScript &Close(); // orderly close (FIN) after what was sent; over TLS after close_notify
    // Over TLS: once everything sent has left, a TCP close (FIN) without close_notify, as
    // a server that drops the connection does. Over plain TCP the same as Close.
    ServerScript &CloseWithoutTlsShutdown();
    ServerScript &Reset(); // abortive close (RST)
    ServerScript &Stall(); // keep the connection open and silent until the peer leaves
    ServerScript &Hold();  // wait, silent, until ScriptedServer::Release()

    struct Step
    {
        enum class Kind
        {
            Send,
            Pause,
            Close,
            CloseWithoutTlsShutdown,
            Reset,
            Stall,
            Hold
        } kind;
        QByteArray bytes;
        int ms = 0;
    };
    QList<Step> steps;
};

// A loopback HTTP server that replies with canned bytes. Connections take the queued
// scripts in order; once they are used up the last one is repeated. Everything runs on
// the event loop of the thread that owns the server.
class ScriptedServer : public QObject
{
    Q_OBJECT
public:
    explicit ScriptedServer(QObject *parent = nullptr);
    ~ScriptedServer() override;

    // Speaks TLS with this certificate and EC key (PEM files, as TestCertificates makes
    // them) on every connection; the scripts run once the handshake is done. Call before
    // Listen.
    bool UseTls(const QString &certificateFile, const QString &keyFile);
    // Listens on 127.0.0.1 at a free port.
    bool Listen();
    quint16 Port() const;
    // "http://127.0.0.1:<port>", or "https://localhost:<port>" with TLS, followed by `path`.
    QByteArray Url(const QByteArray &path = "/") const;

    void AddReply(const ServerScript &script);
    // Runs each connection's script as soon as the connection is accepted, without waiting
    // for a request: a server that speaks first, such as a TLS server's handshake.
    void RunAtConnect() { m_runAtConnect = true; }
    // Lets every connection that waits at a Hold step go on with its script.
    void Release();
    // The bytes each connection sent up to and including its empty line, in order.
    QList<QByteArray> Requests() const { return m_requests; }
    int Connections() const { return m_connections; }
    // Connections that are closed on the client's side (seen by the server).
    int ClosedByPeer() const { return m_closedByPeer; }

Q_SIGNALS:
    void RequestReceived(int index);

private:
    struct Connection;
    void OnNewConnection();
    void OnReadyRead(Connection *c);
    void Run(Connection *c);
    void Finish(Connection *c, bool reset);
    void CloseWithoutTlsShutdown(Connection *c);

    QTcpServer *m_server;
    bool m_tls = false;
    bool m_runAtConnect = false;
    QList<ServerScript> m_scripts;
    QList<QByteArray> m_requests;
    QList<Connection *> m_held;
    int m_connections = 0;
    int m_closedByPeer = 0;
};
