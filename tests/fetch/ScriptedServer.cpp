#include "ScriptedServer.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "TestSystem.h"

#include <utility>

ServerScript &ServerScript::Send(const QByteArray &bytes)
{
    steps.append({Step::Kind::Send, bytes, 0});
    return *this;
}

ServerScript &ServerScript::SendChunks(const QByteArray &bytes, int chunk, int pauseMs)
{
    for (qsizetype i = 0; i < bytes.size(); i += chunk) {
        if (i > 0)
            Pause(pauseMs);
        Send(bytes.mid(i, chunk));
    }
    return *this;
}

ServerScript &ServerScript::Pause(int ms)
{
    steps.append({Step::Kind::Pause, {}, ms});
    return *this;
}

ServerScript &ServerScript::Close()
{
    steps.append({Step::Kind::Close, {}, 0});
    return *this;
}

ServerScript &ServerScript::CloseWithoutTlsShutdown()
{
    steps.append({Step::Kind::CloseWithoutTlsShutdown, {}, 0});
    return *this;
}

ServerScript &ServerScript::Reset()
{
    steps.append({Step::Kind::Reset, {}, 0});
    return *this;
}

ServerScript &ServerScript::Stall()
{
    steps.append({Step::Kind::Stall, {}, 0});
    return *this;
}

ServerScript &ServerScript::Hold()
{
    steps.append({Step::Kind::Hold, {}, 0});
    return *this;
}

struct ScriptedServer::Connection
{
    QTcpSocket *socket = nullptr;
    ServerScript script;
    qsizetype next = 0;
    QByteArray received;
    bool started = false;
    bool done = false;
};

ScriptedServer::ScriptedServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &ScriptedServer::OnNewConnection);
}

ScriptedServer::~ScriptedServer() = default;

bool ScriptedServer::UseTls(const QString &certificateFile, const QString &keyFile)
{
    QFile key(keyFile);
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certificateFile);
    if (chain.isEmpty() || !key.open(QIODevice::ReadOnly))
        return false;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(QSslKey(&key, QSsl::Ec));
    auto *server = new QSslServer(this);
    server->setSslConfiguration(config);
    // Connections come out of a TLS server once their handshake is done.
    connect(server, &QTcpServer::pendingConnectionAvailable, this,
            &ScriptedServer::OnNewConnection);
    delete m_server;
    m_server = server;
    m_tls = true;
    return true;
}

bool ScriptedServer::Listen()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 ScriptedServer::Port() const
{
    return m_server->serverPort();
}

QByteArray ScriptedServer::Url(const QByteArray &path) const
{
    return (m_tls ? "https://localhost:" : "http://127.0.0.1:") + QByteArray::number(Port()) + path;
}

void ScriptedServer::AddReply(const ServerScript &script)
{
    m_scripts.append(script);
}

void ScriptedServer::OnNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // Owned by the socket, so that pending timers and signals die with it.
        auto *c = new Connection;
        c->socket = socket;
        const int index = m_connections++;
        if (!m_scripts.isEmpty())
            c->script = m_scripts.at(qMin<qsizetype>(index, m_scripts.size() - 1));
        connect(socket, &QObject::destroyed, socket, [c] { delete c; });
        connect(socket, &QObject::destroyed, this, [this, c] { m_held.removeAll(c); });
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { OnReadyRead(c); });
        connect(socket, &QTcpSocket::disconnected, this, [this, c] {
            if (!c->done)
                ++m_closedByPeer;
            c->done = true;
        });
        if (m_runAtConnect) {
            c->started = true;
            Run(c);
        }
    }
}

void ScriptedServer::Release()
{
    const QList<Connection *> held = std::exchange(m_held, {});
    for (Connection *c : held)
        Run(c);
}

void ScriptedServer::OnReadyRead(Connection *c)
{
    const QByteArray bytes = c->socket->readAll();
    if (c->started)
        return;
    c->received += bytes;
    const qsizetype end = c->received.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    c->started = true;
    m_requests.append(c->received.left(end + 4));
    Q_EMIT RequestReceived(int(m_requests.size() - 1));
    Run(c);
}

void ScriptedServer::Run(Connection *c)
{
    while (!c->done && c->next < c->script.steps.size()) {
        const ServerScript::Step &step = c->script.steps.at(c->next++);
        switch (step.kind) {
        case ServerScript::Step::Kind::Send:
            c->socket->write(step.bytes);
            break;
        case ServerScript::Step::Kind::Pause:
            QTimer::singleShot(step.ms, c->socket, [this, c] { Run(c); });
            return;
        case ServerScript::Step::Kind::Close:
            Finish(c, false);
            return;
        case ServerScript::Step::Kind::CloseWithoutTlsShutdown:
            CloseWithoutTlsShutdown(c);
            return;
        case ServerScript::Step::Kind::Reset:
            Finish(c, true);
            return;
        case ServerScript::Step::Kind::Stall:
            return;
        case ServerScript::Step::Kind::Hold:
            m_held.append(c);
            return;
        }
    }
    if (!c->done)
        Finish(c, false);
}

void ScriptedServer::CloseWithoutTlsShutdown(Connection *c)
{
    if (!m_tls) {
        Finish(c, false);
        return;
    }
    auto *tls = static_cast<QSslSocket *>(c->socket);
    if (tls->bytesToWrite() > 0 || tls->encryptedBytesToWrite() > 0) {
        QTimer::singleShot(1, c->socket, [this, c] { CloseWithoutTlsShutdown(c); });
        return;
    }
    // The FIN goes out before Qt could send close_notify; the abort then only frees the
    // socket.
    c->done = true;
    TestSystem::ShutDown(c->socket->socketDescriptor());
    c->socket->abort();
}

void ScriptedServer::Finish(Connection *c, bool reset)
{
    c->done = true;
    if (reset) {
        // A zero linger time makes close() send RST instead of FIN.
        c->socket->flush();
        TestSystem::ResetOnClose(c->socket->socketDescriptor());
        c->socket->abort();
    } else {
        c->socket->disconnectFromHost();
    }
}
