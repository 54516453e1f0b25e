#include "ClientFetch.h"
#include "NginxServer.h"
#include "ScriptedServer.h"
#include "fetch/HttpClient.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(TTransferOutcome::Next)
Q_DECLARE_METATYPE(TestCertificates::Server)
Q_DECLARE_METATYPE(ServerScript)

namespace {

using Next = TTransferOutcome::Next;
using Server = TestCertificates::Server;

const QByteArray DatedFile = "Dated file of 2000-05-16\r\n\x83\x66\x81[\x83^\r\n";
const qint64 LargeSize = 8 * 1024 * 1024 + 12345;

QByteArray Sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray FileSha256(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return "<unreadable " + path.toUtf8() + '>';
    return hash.result().toHex();
}

// A plain request sent to nginx's TLS port: nginx answers it with 400 and logs it. Once
// that answer is in, nginx has dealt with every connection made before it.
QByteArray LogMarker(const NginxServer &nginx)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, nginx.Port());
    if (!socket.waitForConnected(5000))
        return "<no connection>";
    socket.write("GET /marker HTTP/1.0\r\n\r\n");
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        socket.readAll();
    return "- \"GET /marker HTTP/1.0\" 400 -\n";
}

} // namespace

class HttpClientTlsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void fetchesOverTls_data();
    void fetchesOverTls();
    void endsAsTheReplySays_data();
    void endsAsTheReplySays();
    void takesABodyEndedByTheConnectionOnlyAfterCloseNotify_data();
    void takesABodyEndedByTheConnectionOnlyAfterCloseNotify();
    void refusesCertificatesItCannotTrust_data();
    void refusesCertificatesItCannotTrust();
    void credentialsStayWithTheirOrigin_data();
    void credentialsStayWithTheirOrigin();
    void endsAHandshakeThatGoesWrong_data();
    void endsAHandshakeThatGoesWrong();

private:
    std::unique_ptr<NginxServer> m_nginx;
    QTemporaryDir m_certificateDir;
    std::unique_ptr<TestCertificates> m_certificates;
};

void HttpClientTlsTest::initTestCase()
{
    QVERIFY2(QSslSocket::supportsSsl(), "Qt's OpenSSL TLS backend is not available");
    m_certificates = std::make_unique<TestCertificates>(m_certificateDir.path());
    QVERIFY2(m_certificates->Make(Server::Valid), qPrintable(m_certificates->ErrorString()));
    if (!NginxServer::Available())
        QSKIP("nginx is not installed (/usr/sbin/nginx); the real-server tests are skipped");
    m_nginx = std::make_unique<NginxServer>("12345", "secret");
    m_nginx->UseTls();
    QVERIFY2(m_nginx->Start(), qPrintable(m_nginx->ErrorString()));
    QVERIFY(m_nginx->AddFile(QStringLiteral("data/a/A20000516.lzh"), DatedFile));
    QVERIFY(m_nginx->AddPatternFile(QStringLiteral("data/big.bin"), LargeSize));
}

void HttpClientTlsTest::fetchesOverTls_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<Next>("next");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("a dated file with the right credentials")
        << QByteArray("secret") << QByteArray("/data/a/A20000516.lzh") << Next::StoreBody << 200
        << QByteArray();
    QTest::newRow("a file of many TLS records arrives byte for byte")
        << QByteArray("secret") << QByteArray("/data/big.bin") << Next::StoreBody << 200
        << QByteArray();
    QTest::newRow("a wrong password is refused with 401")
        << QByteArray("wrong") << QByteArray("/data/a/A20000516.lzh") << Next::RowFailed << 401
        << QByteArray("Unauthorized");
}

void HttpClientTlsTest::fetchesOverTls()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, path);
    QFETCH(Next, next);
    QFETCH(int, code);
    QFETCH(QByteArray, message);

    HttpClient client;
    client.TestCaCertificates = m_nginx->CaCertificates();
    client.Username = "12345";
    client.Password = password;
    const TFetch f = Fetch(client, m_nginx->Url(path));
    QCOMPARE(f.result.Message, message);
    QCOMPARE(f.result.Then, next);
    QCOMPARE(int(f.result.Code), code);
    if (next == Next::StoreBody) {
        QCOMPARE(Sha256(f.body), FileSha256(m_nginx->DocRoot() + QString::fromLatin1(path)));
        QCOMPARE(client.ContentLength(), qint64(f.body.size()));
    } else {
        QVERIFY(f.body.isEmpty());
    }
    // Inside the connection the request is the one sent over plain HTTP: the member's
    // credentials, HTTP/1.0, and a Host line with the port, which is not 443.
    const QByteArray host = "localhost:" + QByteArray::number(m_nginx->Port());
    QVERIFY(client.LastRequest().startsWith("GET " + path + " HTTP/1.0\r\n"));
    QVERIFY(client.LastRequest().contains("\r\nHost: " + host + "\r\n"));
    const QByteArray line =
        "12345 \"GET " + path + " HTTP/1.0\" " + QByteArray::number(code) + ' ' + host + '\n';
    QTRY_VERIFY2(m_nginx->AccessLog().endsWith(line), m_nginx->AccessLog().constData());
}

void HttpClientTlsTest::endsAsTheReplySays_data()
{
    QTest::addColumn<ServerScript>("script");
    QTest::addColumn<Next>("next");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("body");

    const QByteArray ok = "HTTP/1.0 200 OK\r\n";
    QTest::newRow("a body without a length ends when the server closes")
        << ServerScript().Send(ok + "\r\nab").Pause(50).Send("cdef").Close() << Next::StoreBody
        << QByteArray() << QByteArray("abcdef");
    QTest::newRow("a body cut short by a reset")
        << ServerScript().Send(ok + "Content-Length: 10\r\n\r\nabcd").Pause(50).Reset()
        << Next::RowFailed << QByteArray("Connection reset by peer (Error #104)")
        << QByteArray("abcd");
    QTest::newRow("a body cut short by a close")
        << ServerScript().Send(ok + "Content-Length: 10\r\n\r\nabcd").Pause(50).Close()
        << Next::RowFailed << QByteArray("Connection closed after 4 of 10 bytes")
        << QByteArray("abcd");
    QTest::newRow("a chunked body whole before a TCP close without close_notify")
        << ServerScript()
               .Send(ok + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n")
               .Pause(50)
               .CloseWithoutTlsShutdown()
        << Next::StoreBody << QByteArray() << QByteArray("abc");
    QTest::newRow("a body with its length whole before a reset")
        << ServerScript().Send(ok + "Content-Length: 3\r\n\r\nabc").Pause(50).Reset()
        << Next::StoreBody << QByteArray() << QByteArray("abc");
    QTest::newRow("a server that falls silent after the header")
        << ServerScript().Send(ok + "Content-Length: 5\r\n\r\n").Stall() << Next::RowFailed
        << QByteArray("Connection timed out (no data for 0.5 seconds)") << QByteArray();
}

void HttpClientTlsTest::endsAsTheReplySays()
{
    QFETCH(ServerScript, script);
    QFETCH(Next, next);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, body);

    ScriptedServer server;
    QVERIFY(server.UseTls(m_certificates->CertificateFile(), m_certificates->KeyFile()));
    QVERIFY(server.Listen());
    server.AddReply(script);
    HttpClient client;
    client.TestCaCertificates = m_certificates->CaCertificates();
    client.InactivityTimeoutMs = 500;
    const TFetch f = Fetch(client, server.Url("/a.lzh"));
    QCOMPARE(f.result.Message, message);
    QCOMPARE(f.result.Then, next);
    QCOMPARE(f.body, body);
    QCOMPARE(server.Requests().size(), 1);
}

void HttpClientTlsTest::takesABodyEndedByTheConnectionOnlyAfterCloseNotify_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<ServerScript>("script");
    QTest::addColumn<Next>("next");
    QTest::addColumn<QByteArray>("message");

    // No Content-Length: only the end of the connection ends the body.
    const ServerScript oneMiB =
        ServerScript().Send("HTTP/1.0 200 OK\r\n\r\n" + QByteArray(1024 * 1024, 'm'));
    const QByteArray reset = "Connection reset by peer (Error #104)";
    const QByteArray noCloseNotify =
        "Connection closed without TLS close_notify: the file may be incomplete";
    QTest::newRow("TLS: a reset") << true << ServerScript(oneMiB).Reset() << Next::RowFailed
                                  << reset;
    QTest::newRow("TLS: a TCP close without close_notify")
        << true << ServerScript(oneMiB).CloseWithoutTlsShutdown() << Next::RowFailed
        << noCloseNotify;
    QTest::newRow("TLS: close_notify, then the TCP close")
        << true << ServerScript(oneMiB).Close() << Next::StoreBody << QByteArray();
    QTest::newRow("plain TCP: a reset")
        << false << ServerScript(oneMiB).Reset() << Next::RowFailed << reset;
    QTest::newRow("plain TCP: a close is the end of the body")
        << false << ServerScript(oneMiB).Close() << Next::StoreBody << QByteArray();
}

void HttpClientTlsTest::takesABodyEndedByTheConnectionOnlyAfterCloseNotify()
{
    QFETCH(bool, tls);
    QFETCH(ServerScript, script);
    QFETCH(Next, next);
    QFETCH(QByteArray, message);

    ScriptedServer server;
    if (tls)
        QVERIFY(server.UseTls(m_certificates->CertificateFile(), m_certificates->KeyFile()));
    QVERIFY(server.Listen());
    server.AddReply(script);
    HttpClient client;
    client.TestCaCertificates = m_certificates->CaCertificates();
    const TFetch f = Fetch(client, server.Url("/a.lzh"));
    QCOMPARE(f.result.Message, message);
    QCOMPARE(f.result.Then, next);
    if (next == Next::StoreBody)
        QCOMPARE(f.body.size(), 1024 * 1024);
}

void HttpClientTlsTest::refusesCertificatesItCannotTrust_data()
{
    QTest::addColumn<Server>("certificate");
    QTest::addColumn<bool>("trustTestCa");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("a certificate for another host name")
        << Server::OtherHost << true
        << QByteArray("TLS handshake failed: The host name did not match any of the valid "
                      "hosts for this certificate");
    QTest::newRow("a self-signed certificate that is not trusted")
        << Server::SelfSigned << true
        << QByteArray("TLS handshake failed: The certificate is self-signed, and untrusted");
    QTest::newRow("an expired certificate")
        << Server::Expired << true
        << QByteArray("TLS handshake failed: The certificate has expired");
    // Without the seam only the system's roots count, and they do not hold the test CA.
    QTest::newRow("a certificate from a CA the system does not trust")
        << Server::Valid << false
        << QByteArray("TLS handshake failed: The issuer certificate of a locally looked up "
                      "certificate could not be found");
}

void HttpClientTlsTest::refusesCertificatesItCannotTrust()
{
    QFETCH(Server, certificate);
    QFETCH(bool, trustTestCa);
    QFETCH(QByteArray, message);

    NginxServer nginx("12345", "secret");
    nginx.UseTls(certificate);
    QVERIFY2(nginx.Start(), qPrintable(nginx.ErrorString()));
    QVERIFY(nginx.AddFile(QStringLiteral("a/A20000516.lzh"), DatedFile));

    HttpClient client;
    if (trustTestCa)
        client.TestCaCertificates = nginx.CaCertificates();
    client.Username = "12345";
    client.Password = "secret";
    const TFetch f = Fetch(client, nginx.Url("/a/A20000516.lzh"));
    QCOMPARE(f.result.Message, message);
    QCOMPARE(f.result.Then, Next::RowFailed);
    QCOMPARE(f.result.Code, quint16(404));
    QVERIFY(f.body.isEmpty());
    QVERIFY(!client.Busy());
    // No request reached nginx, so no credential left the client.
    const QByteArray marker = LogMarker(nginx);
    QCOMPARE(nginx.AccessLog(), marker);
}

void HttpClientTlsTest::credentialsStayWithTheirOrigin_data()
{
    QTest::addColumn<bool>("fromTls");
    QTest::addColumn<Next>("next");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("https to http is followed without credentials")
        << true << Next::StoreBody << 200 << QByteArray("moved");
    QTest::newRow("http to https on the same host is followed without credentials")
        << false << Next::RowFailed << 401 << QByteArray();
}

void HttpClientTlsTest::credentialsStayWithTheirOrigin()
{
    QFETCH(bool, fromTls);
    QFETCH(Next, next);
    QFETCH(int, code);
    QFETCH(QByteArray, body);

    ScriptedServer plain; // http://127.0.0.1:<port>
    QVERIFY(plain.Listen());
    NginxServer nginx("12345", "secret");
    nginx.UseTls();
    nginx.AddDirectives("location = /old { return 302 " + plain.Url("/new") + "; }");
    QVERIFY2(nginx.Start(), qPrintable(nginx.ErrorString()));
    QVERIFY(nginx.AddFile(QStringLiteral("a/A20000516.lzh"), DatedFile));
    const QByteArray tlsSameHost =
        "https://127.0.0.1:" + QByteArray::number(nginx.Port()) + "/a/A20000516.lzh";

    QByteArray start;
    if (fromTls) {
        start = nginx.Url("/old");
        plain.AddReply(ServerScript().Send("HTTP/1.0 200 OK\r\n\r\n" + body));
    } else {
        start = plain.Url("/a/A20000516.lzh");
        plain.AddReply(
            ServerScript().Send("HTTP/1.0 302 Found\r\nLocation: " + tlsSameHost + "\r\n\r\n"));
    }

    HttpClient client;
    client.TestCaCertificates = nginx.CaCertificates();
    client.Username = "12345";
    client.Password = "secret";
    const TFetch f = Fetch(client, start);
    QCOMPARE(f.result.Then, next);
    QCOMPARE(int(f.result.Code), code);
    QCOMPARE(f.body, body);
    QCOMPARE(client.Redirects(), 1);

    QCOMPARE(plain.Requests().size(), 1);
    const bool plainGotCredentials = plain.Requests().at(0).contains("\r\nAuthorization: ");
    QCOMPARE(plainGotCredentials, !fromTls);
    const QByteArray log = nginx.AccessLog();
    if (fromTls)
        QVERIFY2(log.startsWith("12345 \"GET /old HTTP/1.0\" 302"), log.constData());
    else
        QVERIFY2(log.startsWith("- \"GET /a/A20000516.lzh HTTP/1.0\" 401"), log.constData());
}

void HttpClientTlsTest::endsAHandshakeThatGoesWrong_data()
{
    QTest::addColumn<QByteArray>("peer");
    QTest::addColumn<QByteArray>("messageStart");

    QTest::newRow("a plain HTTP server on the https port")
        << QByteArray("plain nginx")
        << QByteArray("TLS handshake failed: Error during SSL handshake: ");
    QTest::newRow("a server that closes the connection at once")
        << QByteArray("closes")
        << QByteArray("TLS handshake failed: the server closed the connection");
    QTest::newRow("a server that never answers is ended by the inactivity limit")
        << QByteArray("silent") << QByteArray("Connection timed out (no data for 0.5 seconds)");
}

void HttpClientTlsTest::endsAHandshakeThatGoesWrong()
{
    QFETCH(QByteArray, peer);
    QFETCH(QByteArray, messageStart);

    NginxServer nginx;
    QTcpServer raw;
    QList<QTcpSocket *> held;
    quint16 port = 0;
    if (peer == "plain nginx") {
        QVERIFY2(nginx.Start(), qPrintable(nginx.ErrorString()));
        port = nginx.Port();
    } else {
        QVERIFY(raw.listen(QHostAddress::LocalHost, 0));
        connect(&raw, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *s = raw.nextPendingConnection()) {
                if (peer == "closes")
                    s->close();
                else
                    held.append(s);
            }
        });
        port = raw.serverPort();
    }

    HttpClient client;
    client.InactivityTimeoutMs = 500;
    client.Username = "12345";
    client.Password = "secret";
    const TFetch f = Fetch(client, "https://127.0.0.1:" + QByteArray::number(port) + "/a.lzh");
    QVERIFY2(f.result.Message.startsWith(messageStart), f.result.Message.constData());
    QCOMPARE(f.result.Then, Next::RowFailed);
    QCOMPARE(f.result.Code, quint16(404));
    QVERIFY(!client.Busy());
}

QTEST_GUILESS_MAIN(HttpClientTlsTest)
#include "HttpClientTlsTest.moc"
