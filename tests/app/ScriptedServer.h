#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

// An HTTP server on loopback that answers every request with the same bytes, and then
// either closes the connection or holds it open, as a slow transfer would.
class ScriptedServer : public QObject
{
public:
    ScriptedServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, &ScriptedServer::Accept);
    }

    QByteArray HomeUrl() const
    {
        return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort()) + "/";
    }

    QByteArray Reply;
    bool Hold = false;
    QList<QByteArray> Requests;

private:
    void Accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                m_buffer += socket->readAll();
                if (!m_buffer.contains("\r\n\r\n"))
                    return;
                Requests.append(m_buffer);
                m_buffer.clear();
                socket->write(Reply);
                if (!Hold)
                    socket->disconnectFromHost();
            });
        }
    }

    QTcpServer m_server;
    QByteArray m_buffer;
};
