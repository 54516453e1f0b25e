#include "fetch/ProxyRoute.h"
#include "util/SjisCodec.h"

#include <QTest>

Q_DECLARE_METATYPE(TProxyEnvironment)

namespace {

THttpTarget Target(const QByteArray &url)
{
    return HttpRequest::ParseUrl(url).value_or({});
}

// The bytes the settings file holds for `text`.
QByteArray Sjis(const QString &text)
{
    return SjisCodec::FromUnicode(text).value();
}

// The bytes the environment holds for `text`.
QByteArray Utf8(const QString &text)
{
    return text.toUtf8();
}

// "user:password@host:port" of a proxy, or "direct".
QByteArray Described(const std::optional<TProxy> &proxy)
{
    if (!proxy)
        return "direct";
    return (proxy->User.isEmpty() && proxy->Password.isEmpty()
                ? QByteArray()
                : proxy->User + ':' + proxy->Password + '@') +
           proxy->Shown();
}

} // namespace

class ProxyRouteTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choosesTheProxyAsCurlDoes_data();
    void choosesTheProxyAsCurlDoes();
    void refusesProxyUrlsItCannotUse_data();
    void refusesProxyUrlsItCannotUse();
    void matchesNoProxyAsCurlDoes_data();
    void matchesNoProxyAsCurlDoes();
    void sendsProxyCredentialsOnlyToTheProxy();
    void namesTheProxyWithoutItsPassword();
};

void ProxyRouteTest::choosesTheProxyAsCurlDoes_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<TProxyEnvironment>("environment");
    QTest::addColumn<QByteArray>("expected");

    const TProxyEnvironment both{{"http_proxy", "plain:3128"}, {"https_proxy", "secure:3129"}};
    QTest::newRow("nothing set: direct")
        << QByteArray("https://h/x") << QByteArray() << TProxyEnvironment() << QByteArray("direct");
    QTest::newRow("https takes https_proxy")
        << QByteArray("https://h/x") << QByteArray() << both << QByteArray("secure:3129");
    QTest::newRow("http takes http_proxy")
        << QByteArray("http://h/x") << QByteArray() << both << QByteArray("plain:3128");
    QTest::newRow("a URL without a scheme is http")
        << QByteArray("h/x") << QByteArray() << both << QByteArray("plain:3128");
    QTest::newRow("HTTPS_PROXY when https_proxy is unset")
        << QByteArray("https://h/x") << QByteArray()
        << TProxyEnvironment{{"HTTPS_PROXY", "upper:1"}} << QByteArray("upper:1");
    QTest::newRow("https_proxy before HTTPS_PROXY")
        << QByteArray("https://h/x") << QByteArray()
        << TProxyEnvironment{{"HTTPS_PROXY", "upper:1"}, {"https_proxy", "lower:2"}}
        << QByteArray("lower:2");
    QTest::newRow("HTTP_PROXY is never read")
        << QByteArray("http://h/x") << QByteArray() << TProxyEnvironment{{"HTTP_PROXY", "cgi:1"}}
        << QByteArray("direct");
    QTest::newRow("HTTP_PROXY does not hide all_proxy")
        << QByteArray("http://h/x") << QByteArray()
        << TProxyEnvironment{{"HTTP_PROXY", "cgi:1"}, {"all_proxy", "all:2"}}
        << QByteArray("all:2");
    QTest::newRow("all_proxy when the scheme's own is unset")
        << QByteArray("https://h/x") << QByteArray()
        << TProxyEnvironment{{"http_proxy", "plain:1"}, {"all_proxy", "all:2"}}
        << QByteArray("all:2");
    QTest::newRow("ALL_PROXY when all_proxy is unset")
        << QByteArray("http://h/x") << QByteArray() << TProxyEnvironment{{"ALL_PROXY", "ALL:3"}}
        << QByteArray("ALL:3");
    QTest::newRow("an empty variable counts as unset")
        << QByteArray("https://h/x") << QByteArray()
        << TProxyEnvironment{{"https_proxy", ""}, {"HTTPS_PROXY", "upper:1"}}
        << QByteArray("upper:1");
    QTest::newRow("port 1080 when the URL names none")
        << QByteArray("https://h/x") << QByteArray()
        << TProxyEnvironment{{"https_proxy", "http://proxy.example/"}}
        << QByteArray("proxy.example:1080");
    QTest::newRow("credentials percent-decoded")
        << QByteArray("https://h/x") << QByteArray()
        << TProxyEnvironment{{"https_proxy", "HTTP://us%40er:p%3Ass@p:8080"}}
        << QByteArray("us@er:p:ss@p:8080");
    QTest::newRow("a user without a password")
        << QByteArray("https://h/x") << QByteArray() << TProxyEnvironment{{"https_proxy", "u@p:1"}}
        << QByteArray("u:@p:1");
    QTest::newRow("an IPv6 proxy")
        << QByteArray("https://h/x") << QByteArray()
        << TProxyEnvironment{{"https_proxy", "http://[::1]:3128"}} << QByteArray("[::1]:3128");
    QTest::newRow("the setting in place of the environment")
        << QByteArray("https://h/x") << QByteArray("http://set:8000") << both
        << QByteArray("set:8000");
    QTest::newRow("the setting for http too") << QByteArray("http://h/x") << QByteArray("set:8000")
                                              << TProxyEnvironment() << QByteArray("set:8000");
    QTest::newRow("the setting \"-\": no proxy at all")
        << QByteArray("https://h/x") << QByteArray("-") << both << QByteArray("direct");
    QTest::newRow("no_proxy still applies to the setting's proxy")
        << QByteArray("https://h/x") << QByteArray("set:8000")
        << TProxyEnvironment{{"no_proxy", "h"}} << QByteArray("direct");
    QTest::newRow("no_proxy names the host")
        << QByteArray("https://h/x") << QByteArray()
        << TProxyEnvironment{{"https_proxy", "p:1"}, {"no_proxy", "other,h"}}
        << QByteArray("direct");
    QTest::newRow("NO_PROXY when no_proxy is unset")
        << QByteArray("https://h/x") << QByteArray()
        << TProxyEnvironment{{"https_proxy", "p:1"}, {"NO_PROXY", "h"}} << QByteArray("direct");
    QTest::newRow("no_proxy before NO_PROXY")
        << QByteArray("https://h/x") << QByteArray()
        << TProxyEnvironment{{"https_proxy", "p:1"}, {"no_proxy", "other"}, {"NO_PROXY", "h"}}
        << QByteArray("p:1");
    QTest::newRow("no_proxy ignores the port of the URL")
        << QByteArray("https://h:8443/x") << QByteArray()
        << TProxyEnvironment{{"https_proxy", "p:1"}, {"no_proxy", "h"}} << QByteArray("direct");
    const QByteArray japanese = Sjis(QStringLiteral("https://例え.jp/x"));
    QTest::newRow("no_proxy names a Japanese host in its ASCII form")
        << japanese << QByteArray()
        << TProxyEnvironment{{"https_proxy", "p:1"}, {"no_proxy", "xn--r8jz45g.jp"}}
        << QByteArray("direct");
    QTest::newRow("no_proxy names a Japanese host in Japanese")
        << japanese << QByteArray()
        << TProxyEnvironment{{"https_proxy", "p:1"}, {"no_proxy", Utf8(QStringLiteral("例え.jp"))}}
        << QByteArray("direct");
    QTest::newRow("a Japanese domain in no_proxy covers the hosts below it")
        << Sjis(QStringLiteral("https://データ.例え.jp/x")) << QByteArray()
        << TProxyEnvironment{{"https_proxy", "p:1"}, {"no_proxy", Utf8(QStringLiteral(".例え.jp"))}}
        << QByteArray("direct");
    QTest::newRow("no_proxy naming another Japanese host")
        << japanese << QByteArray()
        << TProxyEnvironment{{"https_proxy", "p:1"}, {"no_proxy", Utf8(QStringLiteral("例.jp"))}}
        << QByteArray("p:1");
    QTest::newRow("a Japanese proxy host in the environment, in UTF-8")
        << japanese << QByteArray()
        << TProxyEnvironment{{"https_proxy", Utf8(QStringLiteral("http://プロキシ.例え.jp:3128"))}}
        << QByteArray("xn--nckua8gwd.xn--r8jz45g.jp:3128");
    QTest::newRow("a Japanese proxy host in the setting, in Shift-JIS")
        << japanese << Sjis(QStringLiteral("http://プロキシ.例え.jp:3128")) << TProxyEnvironment()
        << QByteArray("xn--nckua8gwd.xn--r8jz45g.jp:3128");
    QTest::newRow("a bypassed host is not held to a proxy URL that cannot be used")
        << QByteArray("https://h/x") << QByteArray()
        << TProxyEnvironment{{"https_proxy", "socks5://p:1"}, {"no_proxy", "h"}}
        << QByteArray("direct");
}

void ProxyRouteTest::choosesTheProxyAsCurlDoes()
{
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, setting);
    QFETCH(TProxyEnvironment, environment);
    QFETCH(QByteArray, expected);

    const Result<std::optional<TProxy>> proxy = ProxyRoute::For(Target(url), setting, environment);
    QVERIFY2(proxy, qPrintable(proxy.error()));
    QCOMPARE(Described(*proxy), expected);
}

void ProxyRouteTest::refusesProxyUrlsItCannotUse_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<TProxyEnvironment>("environment");
    QTest::addColumn<QString>("error");

    QTest::newRow("socks5 in the environment")
        << QByteArray() << TProxyEnvironment{{"https_proxy", "socks5://u:secret@p:1080"}}
        << QStringLiteral("Proxy URL in https_proxy: unsupported scheme \"socks5\" (only "
                          "http:// proxies are supported)");
    QTest::newRow("an https proxy")
        << QByteArray() << TProxyEnvironment{{"ALL_PROXY", "https://p"}}
        << QStringLiteral("Proxy URL in ALL_PROXY: unsupported scheme \"https\" (only http:// "
                          "proxies are supported)");
    QTest::newRow("a scheme is named only when it is one")
        << QByteArray("user:se://cret@p:1") << TProxyEnvironment()
        << QStringLiteral("Proxy URL in [Proxy] URL: unsupported scheme (only http:// proxies "
                          "are supported)");
    QTest::newRow("a bad port in the setting")
        << QByteArray("http://p:99999") << TProxyEnvironment()
        << QStringLiteral("Proxy URL in [Proxy] URL: bad port number");
    QTest::newRow("no host") << QByteArray("http://user:secret@:8080") << TProxyEnvironment()
                             << QStringLiteral("Proxy URL in [Proxy] URL: no host name");
}

void ProxyRouteTest::refusesProxyUrlsItCannotUse()
{
    QFETCH(QByteArray, setting);
    QFETCH(TProxyEnvironment, environment);
    QFETCH(QString, error);

    const Result<std::optional<TProxy>> proxy =
        ProxyRoute::For(Target("https://h/x"), setting, environment);
    QVERIFY(!proxy);
    QCOMPARE(proxy.error(), error);
    QVERIFY(!proxy.error().contains(u"secret"));
    QVERIFY(!proxy.error().contains(u"cret"));
}

void ProxyRouteTest::matchesNoProxyAsCurlDoes_data()
{
    QTest::addColumn<QByteArray>("noProxy");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<bool>("bypassed");

    QTest::newRow("the host itself")
        << QByteArray("example.com") << QByteArray("example.com") << true;
    QTest::newRow("letter case ignored")
        << QByteArray("Example.COM") << QByteArray("example.com") << true;
    QTest::newRow("a host below the name")
        << QByteArray("example.com") << QByteArray("www.example.com") << true;
    QTest::newRow("a leading dot changes nothing")
        << QByteArray(".example.com") << QByteArray("example.com") << true;
    QTest::newRow("a suffix with a leading dot")
        << QByteArray(".example.com") << QByteArray("a.b.example.com") << true;
    QTest::newRow("only at a dot")
        << QByteArray("example.com") << QByteArray("badexample.com") << false;
    QTest::newRow("a longer name is no match")
        << QByteArray("www.example.com") << QByteArray("example.com") << false;
    QTest::newRow("trailing dots ignored")
        << QByteArray("example.com.") << QByteArray("www.example.com.") << true;
    QTest::newRow("one of a list with blanks")
        << QByteArray(" a.example , b.example,,c.example") << QByteArray("b.example") << true;
    QTest::newRow("blank-separated")
        << QByteArray("a.example b.example") << QByteArray("b.example") << true;
    QTest::newRow("a port in the list is no match")
        << QByteArray("example.com:443") << QByteArray("example.com") << false;
    QTest::newRow("* alone names every host")
        << QByteArray(" * ") << QByteArray("any.example") << true;
    QTest::newRow("* in a list is only a name")
        << QByteArray("a.example,*") << QByteArray("any.example") << false;
    QTest::newRow("an IPv4 address") << QByteArray("10.1.2.3") << QByteArray("10.1.2.3") << true;
    QTest::newRow("another IPv4 address")
        << QByteArray("10.1.2.3") << QByteArray("10.1.2.4") << false;
    QTest::newRow("an IPv4 prefix") << QByteArray("10.0.0.0/8") << QByteArray("10.200.1.2") << true;
    QTest::newRow("outside an IPv4 prefix")
        << QByteArray("192.168.0.0/23") << QByteArray("192.168.2.1") << false;
    QTest::newRow("an address is not matched as a name suffix")
        << QByteArray("0.0.1") << QByteArray("127.0.0.1") << false;
    QTest::newRow("a name does not match an address")
        << QByteArray("localhost") << QByteArray("127.0.0.1") << false;
    QTest::newRow("an IPv6 address") << QByteArray("::1") << QByteArray("[::1]") << true;
    QTest::newRow("an IPv6 prefix") << QByteArray("fd00::/8") << QByteArray("[fd12::5]") << true;
    QTest::newRow("an empty list") << QByteArray("") << QByteArray("example.com") << false;
    QTest::newRow("a Japanese name matches the host's ASCII form")
        << QStringLiteral("example.com,例え.jp").toUtf8() << QByteArray("www.xn--r8jz45g.jp")
        << true;
}

void ProxyRouteTest::matchesNoProxyAsCurlDoes()
{
    QFETCH(QByteArray, noProxy);
    QFETCH(QByteArray, host);
    QFETCH(bool, bypassed);
    QCOMPARE(ProxyRoute::Bypasses(noProxy, host), bypassed);
}

void ProxyRouteTest::sendsProxyCredentialsOnlyToTheProxy()
{
    TProxy proxy;
    proxy.Host = "p";
    proxy.Port = 3128;
    proxy.User = "pu";
    proxy.Password = "pw";
    const QByteArray proxyLine = "Proxy-Authorization: Basic cHU6cHc=\r\n";

    QCOMPARE(ProxyRoute::ConnectRequest(Target("https://site.example/a/b"), proxy, "Quarvin/1.0"),
             "CONNECT site.example:443 HTTP/1.1\r\n"
             "Host: site.example:443\r\n"
             "User-Agent: Quarvin/1.0\r\n" +
                 proxyLine + "\r\n");

    const THttpTarget plain = Target("http://site.example:8080/a/b?c");
    const QByteArray direct = HttpRequest::Build(plain, "*/*", "Quarvin/1.0", true, "m", "s");
    QCOMPARE(ProxyRoute::ForProxy(direct, plain, proxy),
             "GET http://site.example:8080/a/b?c HTTP/1.0\r\n" +
                 direct.sliced(direct.indexOf('\n') + 1).chopped(2) + proxyLine + "\r\n");

    proxy.User.clear();
    proxy.Password.clear();
    QCOMPARE(ProxyRoute::ConnectRequest(Target("https://[::1]:8443/"), proxy, "A"),
             "CONNECT [::1]:8443 HTTP/1.1\r\nHost: [::1]:8443\r\nUser-Agent: A\r\n\r\n");
    const THttpTarget defaultPort = Target("http://site.example/x");
    const QByteArray request = HttpRequest::Build(defaultPort, "*/*", "A", false, {}, {});
    QVERIFY(ProxyRoute::ForProxy(request, defaultPort, proxy)
                .startsWith("GET http://site.example/x HTTP/1.0\r\n"));
    QVERIFY(!ProxyRoute::ForProxy(request, defaultPort, proxy).contains("Proxy-Authorization"));
}

void ProxyRouteTest::namesTheProxyWithoutItsPassword()
{
    const Result<TProxy> proxy = ProxyRoute::ParseProxyUrl("http://user:secret@proxy.example:3128");
    QVERIFY(proxy);
    QCOMPARE(
        ProxyRoute::CannotConnectText(*proxy, "Connection refused (Error #111)"),
        QByteArray("can't connect to proxy proxy.example:3128: Connection refused (Error #111)"));
    QCOMPARE(ProxyRoute::RefusedText(403, "Forbidden"), QByteArray("Proxy refused: 403 Forbidden"));
    QCOMPARE(ProxyRoute::RefusedText(407, "Proxy Authentication Required"),
             QByteArray("Proxy refused: 407 Proxy Authentication Required: the proxy wants a user "
                        "name and password (give them in the proxy URL)"));
}

QTEST_GUILESS_MAIN(ProxyRouteTest)
#include "ProxyRouteTest.moc"
