#include "FetchRunFixture.h"
#include "LoopbackProcess.h"
#include "NginxServer.h"
#include "TinyProxy.h"

// The run takes the proxy from the settings value, before the environment.
class FetchRunProxyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void takesTheProxyFromTheSettingsFirst_data();
    void takesTheProxyFromTheSettingsFirst();
};

void FetchRunProxyTest::takesTheProxyFromTheSettingsFirst_data()
{
    QTest::addColumn<QByteArray>("setting"); // "<proxy>" stands for tinyproxy's URL
    QTest::addColumn<QByteArray>("result");  // "<dead>" for the port of the proxy that is down
    QTest::addColumn<QByteArray>("peer");    // where the site saw the request come from

    QTest::newRow("the setting's proxy in place of the environment's")
        << QByteArray("<proxy>") << QByteArray("OK") << QByteArray(TinyProxy::OutgoingAddress);
    QTest::newRow("\"-\": no proxy at all")
        << QByteArray("-") << QByteArray("OK") << QByteArray("127.0.0.1");
    QTest::newRow("empty: the environment's proxy")
        << QByteArray()
        << QByteArray("can't connect to proxy 127.0.0.1:<dead>: Connection refused (Error #111)")
        << QByteArray();
    QTest::newRow("a proxy scheme that is not supported")
        << QByteArray("socks5://127.0.0.1:1080")
        << QByteArray("Proxy URL in [Proxy] URL: unsupported scheme \"socks5\" (only http:// "
                      "proxies are supported)")
        << QByteArray();
}

void FetchRunProxyTest::takesTheProxyFromTheSettingsFirst()
{
    QFETCH(QByteArray, setting);
    QFETCH(QByteArray, result);
    QFETCH(QByteArray, peer);
    if (!NginxServer::Available() || !TinyProxy::Available())
        QSKIP("nginx (/usr/sbin/nginx) or tinyproxy (/usr/bin/tinyproxy) is not installed");

    NginxServer nginx("12345", "secret");
    nginx.UseTls();
    QVERIFY2(nginx.Start(), qPrintable(nginx.ErrorString()));
    QVERIFY(nginx.AddFile(QStringLiteral("data/A20000516.lzh"), "sixteenth"));
    TinyProxy proxy;
    QVERIFY2(proxy.Start(), qPrintable(proxy.ErrorString()));
    const QByteArray dead = QByteArray::number(LoopbackProcess::FreePort());

    FetchRunFixture f;
    f.client.TestCaCertificates = nginx.CaCertificates();
    f.client.ProxyEnvironment = {{"https_proxy", "http://127.0.0.1:" + dead}};
    f.settings.ProxyUrl = QByteArray(setting).replace("<proxy>", proxy.Url());
    f.settings.HomeUrl = nginx.Url("/data/");
    f.settings.UserName = "12345";
    f.settings.Password = "secret";
    f.rows = {FetchRunFixture::Ticked("A20000516.lzh")};
    QVERIFY(f.RunToEnd());
    QCOMPARE(f.ResultOf(0), QByteArray(result).replace("<dead>", dead));
    if (peer.isEmpty()) {
        QVERIFY(f.stored.isEmpty());
        return;
    }
    QCOMPARE(FetchRunFixture::ReadFile(f.SavePath(QStringLiteral("A20000516.lzh"))),
             QByteArray("sixteenth"));
    QVERIFY(nginx.WaitForLogged(1));
    QVERIFY2(nginx.PeerLog().startsWith(peer + " \"GET /data/A20000516.lzh "),
             nginx.PeerLog().constData());
}

QTEST_GUILESS_MAIN(FetchRunProxyTest)
#include "FetchRunProxyTest.moc"
