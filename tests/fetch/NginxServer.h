#pragma once

#include "TestCertificates.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>
#include <optional>

class QProcess;

// A private nginx on 127.0.0.1 for tests: configuration, logs, pid and temporary files
// all live in a temporary directory, and every path below the document root asks for
// Basic credentials. Stopped and removed in the destructor.
//
//   if (!NginxServer::Available())
//       QSKIP("nginx is not installed (/usr/sbin/nginx)");
//   NginxServer nginx("member", "secret");
//   QVERIFY2(nginx.Start(), qPrintable(nginx.ErrorString()));
//   QVERIFY(nginx.AddFile("a/A20000516.lzh", bytes));
//   client.Get(nginx.Url("/a/A20000516.lzh"), &out);
//
// With UseTls before Start it serves HTTPS (TLS 1.2 and 1.3) with a certificate made for
// the test in its temporary directory; the client trusts it only through
// HttpClient::TestCaCertificates = nginx.CaCertificates().
class NginxServer
{
public:
    static QString Program(); // /usr/sbin/nginx
    static bool Available();

    NginxServer(const QByteArray &user = "member", const QByteArray &password = "secret");
    ~NginxServer();
    NginxServer(const NginxServer &) = delete;
    NginxServer &operator=(const NginxServer &) = delete;

    // Serve HTTPS with a server certificate of `kind`. Call before Start.
    void UseTls(TestCertificates::Server kind = TestCertificates::Server::Valid);
    // Adds directives to the server block, e.g. "location = /old { return 302 ...; }".
    // Call before Start.
    void AddDirectives(const QByteArray &directives);

    // Writes the configuration and the password file, starts nginx and waits until its
    // port accepts connections. False with ErrorString() set when that fails.
    bool Start();
    QString ErrorString() const { return m_error; }

    quint16 Port() const { return m_port; }
    // "http://127.0.0.1:<port>", or "https://localhost:<port>" with TLS, followed by `path`.
    QByteArray Url(const QByteArray &path = "/") const;
    QString DocRoot() const;
    // The CA that signed the server certificate (with TLS).
    QList<QSslCertificate> CaCertificates() const;
    // One line per request that reached HTTP: the Basic user name ("-" for none), the
    // request line, the status and the Host line, e.g. `12345 "GET /a HTTP/1.0" 200 h`.
    QByteArray AccessLog() const;
    // One line per request: the peer's address, the request line and the Via and
    // Proxy-Authorization lines, e.g. `127.0.0.2 "GET /a HTTP/1.0" via="1.1 x"
    // proxy_authorization=""`.
    QByteArray PeerLog() const;
    // Requests both logs hold a line for. nginx logs a request after its response has
    // gone, so a client may see the response before the lines are written.
    qsizetype Logged() const;
    // Waits until both logs hold at least `requests` lines; false after a few seconds.
    bool WaitForLogged(qsizetype requests) const;

    // Writes a file below the document root, creating its folders.
    bool AddFile(const QString &relativePath, const QByteArray &content);
    // A file of `size` bytes of a repeating, position-dependent pattern, written in blocks.
    bool AddPatternFile(const QString &relativePath, qint64 size);

private:
    bool WriteConfig();
    QByteArray TlsDirectives() const;
    bool WritePasswordFile();

    QByteArray m_user;
    QByteArray m_password;
    QTemporaryDir m_dir;
    std::optional<TestCertificates::Server> m_tls;
    QByteArray m_directives;
    QProcess *m_process = nullptr;
    quint16 m_port = 0;
    QString m_error;
};
