#include "RecordingTunnel.h"

#include <QTcpServer>
#include <QTcpSocket>

RecordingTunnel::RecordingTunnel(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &RecordingTunnel::OnNewConnection);
}

RecordingTunnel::~RecordingTunnel() = default;

bool RecordingTunnel::Listen()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QByteArray RecordingTunnel::Url(const QByteArray &userInfo) const
{
    return "http://" + userInfo + "127.0.0.1:" + QByteArray::number(m_server->serverPort());
}

void RecordingTunnel::OnNewConnection()
{
    while (QTcpSocket *client = m_server->nextPendingConnection()) {
        auto *upstream = new QTcpSocket(client);
        auto *header = new QByteArray; // the CONNECT request until its empty line
        connect(client, &QObject::destroyed, client, [header] { delete header; });
        connect(client, &QTcpSocket::readyRead, this, [this, client, upstream, header] {
            const QByteArray bytes = client->readAll();
            m_seen += bytes;
            if (upstream->state() == QAbstractSocket::ConnectedState) {
                upstream->write(bytes);
                return;
            }
            *header += bytes;
            const qsizetype end = header->indexOf("\r\n\r\n");
            if (end < 0 || upstream->state() != QAbstractSocket::UnconnectedState)
                return;
            // "CONNECT host:port HTTP/1.1": only the port matters on loopback.
            const QByteArray target = header->split(' ').value(1);
            const quint16 port = target.mid(target.lastIndexOf(':') + 1).toUShort();
            const QByteArray early = header->mid(end + 4);
            connect(upstream, &QTcpSocket::connected, this, [client, upstream, early] {
                client->write("HTTP/1.1 200 Connection established\r\n\r\n");
                upstream->write(early);
            });
            upstream->connectToHost(QHostAddress::LocalHost, port);
        });
        connect(upstream, &QTcpSocket::readyRead, client,
                [client, upstream] { client->write(upstream->readAll()); });
        connect(upstream, &QTcpSocket::disconnected, client,
                [client] { client->disconnectFromHost(); });
        connect(client, &QTcpSocket::disconnected, client, [client, upstream] {
            upstream->disconnectFromHost();
            client->deleteLater();
        });
    }
}
