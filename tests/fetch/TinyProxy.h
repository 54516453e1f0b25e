#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class QProcess;

// A private tinyproxy on 127.0.0.1 for tests, run in the foreground with a configuration
// and log in a temporary directory. Its connections onward leave from 127.0.0.2, so a
// server's log tells a request through the proxy from a direct one. Stopped and removed in
// the destructor.
//
//   if (!TinyProxy::Available())
//       QSKIP("tinyproxy is not installed (/usr/bin/tinyproxy)");
//   TinyProxy proxy;
//   proxy.RequireCredentials("pu", "pw");
//   QVERIFY2(proxy.Start(), qPrintable(proxy.ErrorString()));
//   client.ProxySetting = proxy.Url("pu:pw@");
class TinyProxy
{
public:
    static QString Program(); // /usr/bin/tinyproxy
    static bool Available();
    // The address the proxy's onward connections come from.
    static constexpr const char *OutgoingAddress = "127.0.0.2";

    TinyProxy();
    ~TinyProxy();
    TinyProxy(const TinyProxy &) = delete;
    TinyProxy &operator=(const TinyProxy &) = delete;

    // Basic credentials the proxy asks of every client. Call before Start.
    void RequireCredentials(const QByteArray &user, const QByteArray &password);
    // CONNECT only to this port (by default to any). Call before Start.
    void AllowConnectTo(quint16 port);

    bool Start();
    QString ErrorString() const { return m_error; }

    quint16 Port() const { return m_port; }
    // "http://<userInfo>127.0.0.1:<port>".
    QByteArray Url(const QByteArray &userInfo = {}) const;
    // The proxy's log at level Connect: one line per CONNECT and per request it forwards.
    QByteArray Log() const;

private:
    bool WriteConfig();

    QTemporaryDir m_dir;
    QByteArray m_credentials;
    quint16 m_connectPort = 0;
    QProcess *m_process = nullptr;
    quint16 m_port = 0;
    QString m_error;
};
