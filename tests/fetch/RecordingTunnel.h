#pragma once

#include <QByteArray>
#include <QObject>

class QTcpServer;

// A minimal HTTP proxy on 127.0.0.1 that opens CONNECT tunnels to 127.0.0.1 and keeps
// every byte its clients sent: what any proxy on the way could read of an exchange.
class RecordingTunnel : public QObject
{
    Q_OBJECT
public:
    explicit RecordingTunnel(QObject *parent = nullptr);
    ~RecordingTunnel() override;

    bool Listen();
    // "http://<userInfo>127.0.0.1:<port>".
    QByteArray Url(const QByteArray &userInfo = {}) const;
    // Everything the clients sent, CONNECT requests included, in order of arrival.
    QByteArray Seen() const { return m_seen; }

private:
    void OnNewConnection();

    QTcpServer *m_server;
    QByteArray m_seen;
};
