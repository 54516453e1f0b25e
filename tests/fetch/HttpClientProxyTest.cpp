#include "ClientFetch.h"
#include "LoopbackProcess.h"
#include "NginxServer.h"
#include "RecordingTunnel.h"
#include "ScriptedServer.h"
#include "TinyProxy.h"
#include "fetch/HttpClient.h"
#include "util/SjisCodec.h"

#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(ServerScript)

namespace {

using Next = TTransferOutcome::Next;

const QByteArray DatedFile = "Dated file of 2000-05-16\r\n\x83\x66\x81[\x83^\r\n";
const QByteArray FilePath = "/data/a/A20000516.lzh";
const QByteArray MemberBasic = "MTIzNDU6c2VjcmV0"; // 12345:secret
const QByteArray ProxyBasic = "cHU6cHc=";          // pu:pw

// A loopback port on which nothing listens: a proxy that is down.
quint16 DeadPort()
{
    return LoopbackProcess::FreePort();
}

// The bytes the settings file holds for `text`.
QByteArray Sjis(const QString &text)
{
    return SjisCodec::FromUnicode(text).value();
}

QByteArray LastLine(const QByteArray &log)
{
    const QList<QByteArray> lines = log.trimmed().split('\n');
    return lines.isEmpty() ? QByteArray() : lines.last();
}

} // namespace

class HttpClientProxyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void fetchesThroughTheProxy_data();
    void fetchesThroughTheProxy();
    void keepsTheMembersCredentialsInsideTls();
    void sendsPlainRequestsInAbsoluteForm_data();
    void sendsPlainRequestsInAbsoluteForm();
    void goesDirectToHostsInNoProxy_data();
    void goesDirectToHostsInNoProxy();
    void followsARedirectToANoProxyHostDirectly();
    void checksTheCertificateAgainstTheSitesName_data();
    void checksTheCertificateAgainstTheSitesName();
    void saysWhatTheProxyDid_data();
    void endsWhenTheProxyAnswersBadly_data();
    void endsWhenTheProxyAnswersBadly();
    void saysWhatTheProxyDid();

private:
    HttpClient *Client(const QByteArray &proxyVariable, const QByteArray &proxyUrl);

    std::unique_ptr<NginxServer> m_plain;
    std::unique_ptr<NginxServer> m_tls;
    std::unique_ptr<TinyProxy> m_proxy;
    std::unique_ptr<HttpClient> m_client;
};

void HttpClientProxyTest::initTestCase()
{
    QVERIFY2(QSslSocket::supportsSsl(), "Qt's OpenSSL TLS backend is not available");
    if (!NginxServer::Available() || !TinyProxy::Available())
        QSKIP("nginx (/usr/sbin/nginx) or tinyproxy (/usr/bin/tinyproxy) is not installed");
    m_plain = std::make_unique<NginxServer>("12345", "secret");
    // A redirect to the same server by another name, and a file that needs no credentials.
    m_plain->AddDirectives(
        "        location = /moved { return 302 http://localhost:$server_port/open/o.txt; }\n"
        "        location /open/ { auth_basic off; }");
    QVERIFY2(m_plain->Start(), qPrintable(m_plain->ErrorString()));
    m_tls = std::make_unique<NginxServer>("12345", "secret");
    m_tls->UseTls();
    QVERIFY2(m_tls->Start(), qPrintable(m_tls->ErrorString()));
    for (NginxServer *nginx : {m_plain.get(), m_tls.get()})
        QVERIFY(nginx->AddFile(QString::fromLatin1(FilePath.sliced(1)), DatedFile));
    QVERIFY(m_plain->AddFile(QStringLiteral("open/o.txt"), "open"));

    m_proxy = std::make_unique<TinyProxy>();
    m_proxy->RequireCredentials("pu", "pw");
    m_proxy->AllowConnectTo(m_tls->Port());
    QVERIFY2(m_proxy->Start(), qPrintable(m_proxy->ErrorString()));
}

// A client of member 12345 whose environment names `proxyUrl` in `proxyVariable`.
HttpClient *HttpClientProxyTest::Client(const QByteArray &proxyVariable, const QByteArray &proxyUrl)
{
    m_client = std::make_unique<HttpClient>();
    m_client->TestCaCertificates = m_tls->CaCertificates();
    m_client->InactivityTimeoutMs = 5000;
    m_client->Username = "12345";
    m_client->Password = "secret";
    m_client->ProxyEnvironment = {{proxyVariable, proxyUrl}};
    return m_client.get();
}

void HttpClientProxyTest::fetchesThroughTheProxy_data()
{
    QTest::addColumn<bool>("tls");
    QTest::newRow("http") << false;
    QTest::newRow("https") << true;
}

void HttpClientProxyTest::fetchesThroughTheProxy()
{
    QFETCH(bool, tls);
    NginxServer &nginx = tls ? *m_tls : *m_plain;
    HttpClient &client = *Client(tls ? "https_proxy" : "http_proxy", m_proxy->Url("pu:pw@"));
    const qsizetype logged = nginx.Logged();
    const TFetch f = Fetch(client, nginx.Url(FilePath));
    QVERIFY(nginx.WaitForLogged(logged + 1));
    QCOMPARE(f.result.Message, QByteArray());
    QCOMPARE(f.result.Then, Next::StoreBody);
    QCOMPARE(f.body, DatedFile);

    // The proxy saw a tunnel to the site for https, the request itself for http.
    const QByteArray port = QByteArray::number(nginx.Port());
    const QByteArray seen = tls ? "CONNECT localhost:" + port + " HTTP/1.1"
                                : "GET http://127.0.0.1:" + port + FilePath + " HTTP/1.0";
    QVERIFY2(m_proxy->Log().contains(seen), m_proxy->Log().constData());
    // The site was reached from the proxy's address, with the member's credentials and
    // without the proxy's.
    const QByteArray line = LastLine(nginx.PeerLog());
    QVERIFY2(line.startsWith(QByteArray(TinyProxy::OutgoingAddress) + " \"GET " + FilePath),
             line.constData());
    QVERIFY2(line.endsWith("proxy_authorization=\"-\""), line.constData());
    QVERIFY(LastLine(nginx.AccessLog()).startsWith("12345 \"GET " + FilePath));
    // Over plain HTTP the proxy says so in a Via line.
    QVERIFY2(tls || line.contains("(tinyproxy/"), line.constData());
}

void HttpClientProxyTest::keepsTheMembersCredentialsInsideTls()
{
    RecordingTunnel tunnel;
    QVERIFY(tunnel.Listen());
    HttpClient &client = *Client("https_proxy", tunnel.Url("pu:pw@"));
    const qsizetype logged = m_tls->Logged();
    const TFetch f = Fetch(client, m_tls->Url(FilePath));
    QVERIFY(m_tls->WaitForLogged(logged + 1));
    QCOMPARE(f.result.Message, QByteArray());
    QCOMPARE(f.body, DatedFile);

    const QByteArray port = QByteArray::number(m_tls->Port());
    QCOMPARE(tunnel.Seen().left(tunnel.Seen().indexOf("\r\n\r\n") + 4),
             "CONNECT localhost:" + port + " HTTP/1.1\r\nHost: localhost:" + port +
                 "\r\nUser-Agent: Quarvin/1.0\r\nProxy-Authorization: Basic " + ProxyBasic +
                 "\r\n\r\n");
    QVERIFY(!tunnel.Seen().contains(MemberBasic));
    QVERIFY(!tunnel.Seen().contains("GET "));
    // Inside TLS the request is the one sent without a proxy.
    QVERIFY(client.LastRequest().startsWith("GET " + FilePath + " HTTP/1.0\r\n"));
    QVERIFY(client.LastRequest().contains("Authorization: Basic " + MemberBasic));
    QVERIFY(!client.LastRequest().contains("Proxy-Authorization"));
    QVERIFY(LastLine(m_tls->PeerLog()).endsWith("proxy_authorization=\"-\""));
}

void HttpClientProxyTest::sendsPlainRequestsInAbsoluteForm_data()
{
    QTest::addColumn<QByteArray>("host"); // as the settings file holds it
    QTest::addColumn<QByteArray>("sent");

    QTest::newRow("an ASCII name") << QByteArray("site.example") << QByteArray("site.example");
    QTest::newRow("a Japanese name, in its ASCII form")
        << Sjis(QStringLiteral("例え.jp")) << QByteArray("xn--r8jz45g.jp");
}

void HttpClientProxyTest::sendsPlainRequestsInAbsoluteForm()
{
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, sent);

    ScriptedServer proxy;
    QVERIFY(proxy.Listen());
    proxy.AddReply(ServerScript().Send("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    HttpClient &client = *Client("http_proxy", proxy.Url().chopped(1).replace("://", "://pu:pw@"));
    const TFetch f = Fetch(client, "http://" + host + ":8080/d/a.lzh?x=1");
    QCOMPARE(f.result.Then, Next::StoreBody);
    QCOMPARE(f.body, QByteArray("ok"));
    QCOMPARE(proxy.Requests().value(0), "GET http://" + sent +
                                            ":8080/d/a.lzh?x=1 HTTP/1.0\r\n"
                                            "Accept: image/gif, image/x-xbitmap, image/jpeg, "
                                            "image/pjpeg, */*\r\n"
                                            "User-Agent: Quarvin/1.0\r\n"
                                            "Host: " +
                                            sent +
                                            ":8080\r\n"
                                            "Pragma: no-cache\r\n"
                                            "Authorization: Basic " +
                                            MemberBasic +
                                            "\r\n"
                                            "Proxy-Authorization: Basic " +
                                            ProxyBasic + "\r\n\r\n");
}

void HttpClientProxyTest::goesDirectToHostsInNoProxy_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QByteArray>("noProxy");
    QTest::addColumn<bool>("direct");

    QTest::newRow("a host name") << true << QByteArray("other.example,localhost") << true;
    QTest::newRow("a domain suffix") << true << QByteArray(".LOCALHOST") << true;
    QTest::newRow("an address") << false << QByteArray("10.0.0.1 127.0.0.1") << true;
    QTest::newRow("an address prefix") << false << QByteArray("127.0.0.0/8") << true;
    QTest::newRow("*") << true << QByteArray("*") << true;
    QTest::newRow("another host") << true << QByteArray("example.com") << false;
}

void HttpClientProxyTest::goesDirectToHostsInNoProxy()
{
    QFETCH(bool, tls);
    QFETCH(QByteArray, noProxy);
    QFETCH(bool, direct);

    // The proxy is down: only a direct request can get through.
    const quint16 dead = DeadPort();
    HttpClient &client = *Client("all_proxy", "127.0.0.1:" + QByteArray::number(dead));
    client.ProxyEnvironment.insert("no_proxy", noProxy);
    const TFetch f = Fetch(client, (tls ? *m_tls : *m_plain).Url(FilePath));
    if (direct) {
        QCOMPARE(f.result.Message, QByteArray());
        QCOMPARE(f.body, DatedFile);
    } else {
        QCOMPARE(f.result.Message, "can't connect to proxy 127.0.0.1:" + QByteArray::number(dead) +
                                       ": Connection refused (Error #111)");
    }
}

void HttpClientProxyTest::followsARedirectToANoProxyHostDirectly()
{
    HttpClient &client = *Client("http_proxy", m_proxy->Url("pu:pw@"));
    client.ProxyEnvironment.insert("no_proxy", "localhost");
    const qsizetype logged = m_plain->Logged();
    const TFetch f = Fetch(client, m_plain->Url("/moved"));
    QVERIFY(m_plain->WaitForLogged(logged + 2));
    QCOMPARE(f.result.Message, QByteArray());
    QCOMPARE(f.body, QByteArray("open"));
    QCOMPARE(client.Redirects(), 1);
    const QList<QByteArray> lines = m_plain->PeerLog().trimmed().split('\n');
    QVERIFY(lines.size() >= 2);
    QVERIFY2(lines.at(lines.size() - 2).startsWith("127.0.0.2 \"GET /moved "),
             lines.at(lines.size() - 2).constData());
    QVERIFY2(lines.last().startsWith("127.0.0.1 \"GET /open/o.txt "), lines.last().constData());
}

void HttpClientProxyTest::checksTheCertificateAgainstTheSitesName_data()
{
    QTest::addColumn<QByteArray>("host"); // as the settings file holds it
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("message");

    // The certificate names elsewhere.invalid and xn--r8jz45g.jp, which only the proxy has
    // to find (the tunnel leads to loopback whatever it is asked for).
    QTest::newRow("the site's name, not the proxy's")
        << QByteArray("elsewhere.invalid") << QByteArray("elsewhere.invalid") << QByteArray();
    QTest::newRow("a Japanese name, asked for and checked in its ASCII form")
        << Sjis(QStringLiteral("例え.jp")) << QByteArray("xn--r8jz45g.jp") << QByteArray();
    QTest::newRow("a name the certificate does not give")
        << QByteArray("localhost") << QByteArray("localhost")
        << QByteArray("TLS handshake failed: The host name did not match any of the valid hosts "
                      "for this certificate");
}

void HttpClientProxyTest::checksTheCertificateAgainstTheSitesName()
{
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, message);

    QTemporaryDir dir;
    TestCertificates certificates(dir.path());
    QVERIFY2(certificates.Make(TestCertificates::Server::OtherHost),
             qPrintable(certificates.ErrorString()));
    ScriptedServer site;
    QVERIFY(site.UseTls(certificates.CertificateFile(), certificates.KeyFile()));
    QVERIFY(site.Listen());
    site.AddReply(ServerScript().Send("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    RecordingTunnel tunnel;
    QVERIFY(tunnel.Listen());

    HttpClient &client = *Client("https_proxy", tunnel.Url());
    client.TestCaCertificates = certificates.CaCertificates();
    const TFetch f =
        Fetch(client, "https://" + host + ':' + QByteArray::number(site.Port()) + "/a.lzh");
    QCOMPARE(f.result.Message, message);
    QCOMPARE(f.body, QByteArray(message.isEmpty() ? "ok" : ""));
    QCOMPARE(site.Requests().size(), message.isEmpty() ? 1 : 0);
    const QByteArray authority = sent + ':' + QByteArray::number(site.Port());
    QVERIFY2(tunnel.Seen().startsWith("CONNECT " + authority + " HTTP/1.1\r\n"),
             tunnel.Seen().constData());
    if (message.isEmpty())
        QVERIFY2(site.Requests().value(0).contains("\r\nHost: " + authority + "\r\n"),
                 site.Requests().value(0).constData());
}

void HttpClientProxyTest::saysWhatTheProxyDid_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QByteArray>("userInfo"); // "-": a proxy that is down
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("message"); // "<port>" stands for the proxy's port

    const QByteArray wants = "Proxy refused: 407 Proxy Authentication Required: the proxy wants "
                             "a user name and password (give them in the proxy URL)";
    QTest::newRow("https without the proxy's credentials") << true << QByteArray() << 407 << wants;
    QTest::newRow("http without the proxy's credentials") << false << QByteArray() << 407 << wants;
    // tinyproxy answers them with 401, which must not read as the site's refusal.
    QTest::newRow("https with wrong credentials")
        << true << QByteArray("pu:wrong@") << 407
        << QByteArray("Proxy refused: 401 Unauthorized: the proxy did not accept the user name "
                      "and password of the proxy URL");
    QTest::newRow("a tunnel to a port the proxy does not allow")
        << true << QByteArray("pu:pw@plain") << 403
        << QByteArray("Proxy refused: 403 Access violation");
    QTest::newRow("a proxy that is down")
        << true << QByteArray("-") << 404
        << QByteArray("can't connect to proxy 127.0.0.1:<port>: Connection refused (Error #111)");
}

void HttpClientProxyTest::saysWhatTheProxyDid()
{
    QFETCH(bool, tls);
    QFETCH(QByteArray, userInfo);
    QFETCH(int, code);
    QFETCH(QByteArray, message);

    const quint16 dead = DeadPort();
    const QByteArray proxyUrl =
        userInfo == "-" ? "http://user:hidden@127.0.0.1:" + QByteArray::number(dead)
                        : m_proxy->Url(userInfo.endsWith("plain") ? "pu:pw@" : userInfo);
    HttpClient &client = *Client(tls ? "https_proxy" : "http_proxy", proxyUrl);
    // A tunnel to the plain server's port, which the proxy allows no CONNECT to.
    const QByteArray url =
        userInfo.endsWith("plain")
            ? "https://localhost:" + QByteArray::number(m_plain->Port()) + FilePath
            : (tls ? *m_tls : *m_plain).Url(FilePath);
    const TFetch f = Fetch(client, url);
    QCOMPARE(f.result.Message, QByteArray(message).replace("<port>", QByteArray::number(dead)));
    QCOMPARE(f.result.Then, Next::RowFailed);
    QCOMPARE(int(f.result.Code), code);
    QVERIFY(f.body.isEmpty());
    QVERIFY(!f.result.Message.contains("hidden"));
}

void HttpClientProxyTest::endsWhenTheProxyAnswersBadly_data()
{
    QTest::addColumn<ServerScript>("script");
    QTest::addColumn<QByteArray>("message"); // "<proxy>" stands for the proxy's host:port
    QTest::addColumn<bool>("passing");       // the failure may pass: the file is tried again

    QTest::newRow("a close without an answer")
        << ServerScript().Close()
        << QByteArray("can't connect to proxy <proxy>: the proxy closed the connection") << true;
    QTest::newRow("a refusal and a close at once")
        << ServerScript().Send("HTTP/1.0 403 Forbidden\r\n\r\nno").Close()
        << QByteArray("Proxy refused: 403 Forbidden") << false;
    // A proxy that cannot reach the site just now says so as a site would.
    QTest::newRow("a 502 Bad Gateway")
        << ServerScript().Send("HTTP/1.1 502 Bad Gateway\r\n\r\n").Close()
        << QByteArray("Proxy refused: 502 Bad Gateway") << true;
    QTest::newRow("a 503 Service Unavailable")
        << ServerScript().Send("HTTP/1.1 503 Service Unavailable\r\nRetry-After: 5\r\n\r\n").Stall()
        << QByteArray("Proxy refused: 503 Service Unavailable") << true;
    QTest::newRow("a 504 Gateway Timeout")
        << ServerScript().Send("HTTP/1.0 504 Gateway Timeout\r\n\r\n").Close()
        << QByteArray("Proxy refused: 504 Gateway Timeout") << true;
    QTest::newRow("a tunnel that closes as it opens")
        << ServerScript().Send("HTTP/1.1 200 OK\r\n\r\n").Close()
        << QByteArray("TLS handshake failed: the server closed the connection") << false;
    QTest::newRow("bytes after the answer")
        << ServerScript().Send("HTTP/1.1 200 OK\r\n\r\nHTTP/1.0 200 OK\r\n\r\nfake").Stall()
        << QByteArray("The proxy sent data after its answer to CONNECT") << false;
    QTest::newRow("not HTTP") << ServerScript().Send("SSH-2.0-OpenSSH_9.2\r\n").Stall()
                              << QByteArray("The proxy's answer to CONNECT is not HTTP") << false;
    QTest::newRow("no answer at all")
        << ServerScript().Stall()
        << QByteArray(
               "can't connect to proxy <proxy>: Connection timed out (no data for 0.5 seconds)")
        << true;
}

void HttpClientProxyTest::endsWhenTheProxyAnswersBadly()
{
    QFETCH(ServerScript, script);
    QFETCH(QByteArray, message);
    QFETCH(bool, passing);

    ScriptedServer proxy;
    QVERIFY(proxy.Listen());
    proxy.AddReply(script);
    HttpClient &client = *Client("https_proxy", proxy.Url());
    client.InactivityTimeoutMs = 500;
    const TFetch f = Fetch(client, m_tls->Url(FilePath));
    QCOMPARE(f.result.Message,
             message.replace("<proxy>", "127.0.0.1:" + QByteArray::number(proxy.Port())));
    QCOMPARE(f.result.Then, Next::RowFailed);
    QCOMPARE(f.result.Temporary, passing);
    QVERIFY(f.body.isEmpty());
    QCOMPARE(proxy.Requests().size(), 1);
    QVERIFY(proxy.Requests().at(0).startsWith("CONNECT localhost:"));
}

QTEST_GUILESS_MAIN(HttpClientProxyTest)
#include "HttpClientProxyTest.moc"
