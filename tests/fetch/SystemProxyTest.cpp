#include "fetch/SystemProxy.h"
#include "fetch/ProxyRoute.h"

#include <QTest>

Q_DECLARE_METATYPE(TProxyEnvironment)

namespace {

THttpTarget Target(const QByteArray &url)
{
    return HttpRequest::ParseUrl(url).value_or({});
}

// "host:port" of the proxy chosen, "direct", or the error.
QString Chosen(const Result<std::optional<TProxy>> &proxy)
{
    if (!proxy)
        return proxy.error();
    return *proxy ? QString::fromLatin1((*proxy)->Shown()) : QStringLiteral("direct");
}

} // namespace

// The user's Windows proxy setting, read as the system's own clients read it, below the
// settings file and the environment.
class SystemProxyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choosesTheWindowsProxySetting_data();
    void choosesTheWindowsProxySetting();
    void matchesProxyOverrideAsWindowsDoes_data();
    void matchesProxyOverrideAsWindowsDoes();
};

void SystemProxyTest::choosesTheWindowsProxySetting_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<TProxyEnvironment>("environment");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("override");
    QTest::addColumn<QString>("expected");

    const QByteArray https = "https://h.example/x";
    const QByteArray http = "http://h.example/x";
    const QString perScheme = QStringLiteral("http=a:1;https=b:2;ftp=c:3;socks=s:1080");
    const auto row = [](const char *name, const QByteArray &url, bool enabled,
                        const QString &server, const QString &override, const char *expected) {
        QTest::newRow(name) << url << QByteArray() << TProxyEnvironment() << enabled << server
                            << override << QString::fromUtf8(expected);
    };
    row("turned off: direct", https, false, QStringLiteral("p:8080"), {}, "direct");
    row("turned on without a server: direct", https, true, {}, {}, "direct");
    row("one server for https", https, true, QStringLiteral("proxy.example:8080"), {},
        "proxy.example:8080");
    row("one server for http too", http, true, QStringLiteral("proxy.example:8080"), {},
        "proxy.example:8080");
    row("no port named: 80", https, true, QStringLiteral("proxy.example"), {}, "proxy.example:80");
    row("an http:// prefix", https, true, QStringLiteral("http://proxy.example:3128/"), {},
        "proxy.example:3128");
    row("per scheme: the https entry for https", https, true, perScheme, {}, "b:2");
    row("per scheme: the http entry for http", http, true, perScheme, {}, "a:1");
    row("per scheme without an https entry: https goes directly", https, true,
        QStringLiteral("http=a:1;ftp=c:3"), {}, "direct");
    row("per scheme with prefixes, blanks and capitals", https, true,
        QStringLiteral(" HTTP=http://a:1 ; HTTPS=http://b:2 "), {}, "b:2");
    row("a socks entry alone is not used", https, true, QStringLiteral("socks=s:1080"), {},
        "direct");
    row("an entry without a scheme serves the schemes without their own", https, true,
        QStringLiteral("ftp=c:3;g:4"), {}, "g:4");
    row("the scheme's own entry before one without a scheme", https, true,
        QStringLiteral("g:4;https=b:2"), {}, "b:2");
    row("an entry without a value is ignored", https, true, QStringLiteral("https=;http=a:1"), {},
        "direct");
    row("separators only: direct", https, true, QStringLiteral(" ; ;"), {}, "direct");
    row("ProxyOverride names the host", https, true, QStringLiteral("p:1"),
        QStringLiteral("other.example;h.example"), "direct");
    row("ProxyOverride naming other hosts", https, true, QStringLiteral("p:1"),
        QStringLiteral("*.other.example;<local>"), "p:1");
    row("<local> and a host name without a dot", "https://intranet/x", true, QStringLiteral("p:1"),
        QStringLiteral("<local>"), "direct");
    row("ProxyOverride does not apply when the setting is off", https, false, QStringLiteral("p:1"),
        QStringLiteral("garbage"), "direct");
    row("a bypassed host is not held to a server that cannot be used", https, true,
        QStringLiteral("socks://s:1080"), QStringLiteral("h.example"), "direct");
    row("an https proxy is refused", https, true, QStringLiteral("https=https://b:2"), {},
        "Proxy URL in Windows proxy setting: unsupported scheme \"https\" (only http:// proxies "
        "are supported)");
    row("a socks URL as the one server is refused", http, true, QStringLiteral("socks://s:1080"),
        {},
        "Proxy URL in Windows proxy setting: unsupported scheme \"socks\" (only http:// proxies "
        "are supported)");
    row("a bad port", https, true, QStringLiteral("p:99999"), {},
        "Proxy URL in Windows proxy setting: bad port number");
    row("a port that is not a number", https, true, QStringLiteral("p:80x"), {},
        "Proxy URL in Windows proxy setting: bad port number");
    row("no host", https, true, QStringLiteral("https=:8080"), {},
        "Proxy URL in Windows proxy setting: no host name");
    row("a password is never shown", https, true, QStringLiteral("u:secret@p:99999"), {},
        "Proxy URL in Windows proxy setting: bad port number");

    // Which source decides.
    QTest::newRow("the settings file first")
        << https << QByteArray("http://set:8000") << TProxyEnvironment() << true
        << QStringLiteral("p:1") << QString() << QStringLiteral("set:8000");
    QTest::newRow("the setting \"-\" turns the Windows setting off too")
        << https << QByteArray("-") << TProxyEnvironment() << true << QStringLiteral("p:1")
        << QString() << QStringLiteral("direct");
    QTest::newRow("the environment before the Windows setting")
        << https << QByteArray() << TProxyEnvironment{{"https_proxy", "env:3128"}} << true
        << QStringLiteral("p:1") << QString() << QStringLiteral("env:3128");
    QTest::newRow("a proxy variable for another scheme keeps the Windows setting out")
        << https << QByteArray() << TProxyEnvironment{{"http_proxy", "env:3128"}} << true
        << QStringLiteral("p:1") << QString() << QStringLiteral("direct");
    QTest::newRow("no_proxy alone leaves the Windows setting in")
        << https << QByteArray() << TProxyEnvironment{{"no_proxy", "other.example"}} << true
        << QStringLiteral("p:1") << QString() << QStringLiteral("p:1");
    QTest::newRow("no_proxy applies to the Windows setting's proxy")
        << https << QByteArray() << TProxyEnvironment{{"no_proxy", "example"}} << true
        << QStringLiteral("p:1") << QString() << QStringLiteral("direct");
    QTest::newRow("a Japanese proxy host in the Windows setting")
        << https << QByteArray() << TProxyEnvironment() << true
        << QStringLiteral("プロキシ.例え.jp:3128") << QString()
        << QStringLiteral("xn--nckua8gwd.xn--r8jz45g.jp:3128");
}

void SystemProxyTest::choosesTheWindowsProxySetting()
{
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, setting);
    QFETCH(TProxyEnvironment, environment);
    QFETCH(bool, enabled);
    QFETCH(QString, server);
    QFETCH(QString, override);
    QFETCH(QString, expected);

    const TSystemProxy system{enabled, server, override};
    const QString chosen = Chosen(ProxyRoute::For(Target(url), setting, environment, system));
    QCOMPARE(chosen, expected);
    QVERIFY(!chosen.contains(u"secret"));
}

void SystemProxyTest::matchesProxyOverrideAsWindowsDoes_data()
{
    QTest::addColumn<QString>("override");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<bool>("bypassed");

    const auto row = [](const char *name, const QString &override, const QByteArray &host,
                        bool bypassed) { QTest::newRow(name) << override << host << bypassed; };
    row("<local> names a host name without a dot", QStringLiteral("<local>"), "intranet", true);
    row("<local> in capitals, among others", QStringLiteral("a.example;<LOCAL>"), "intranet", true);
    row("<local> does not name a dotted host", QStringLiteral("<local>"), "www.example.com", false);
    row("<local> does not name an IPv6 address", QStringLiteral("<local>"), "[::1]", false);
    row("<local> does not name an IPv4 address", QStringLiteral("<local>"), "127.0.0.1", false);
    row("a name names that host, letter case ignored", QStringLiteral("Example.COM"), "example.com",
        true);
    row("a name without a star does not name the hosts below it", QStringLiteral("example.com"),
        "www.example.com", false);
    row("*.example.co.jp names a host below", QStringLiteral("*.example.co.jp"),
        "www.example.co.jp", true);
    row("*.example.co.jp names a host further below", QStringLiteral("*.example.co.jp"),
        "a.b.example.co.jp", true);
    row("*.example.co.jp does not name example.co.jp", QStringLiteral("*.example.co.jp"),
        "example.co.jp", false);
    row("*.example.co.jp does not name another name ending alike",
        QStringLiteral("*.example.co.jp"), "www.badexample.co.jp", false);
    row("192.168.* names an address in it", QStringLiteral("192.168.*"), "192.168.10.5", true);
    row("192.168.* does not name another address", QStringLiteral("192.168.*"), "192.169.0.1",
        false);
    row("192.168.* does not name a host whose name starts alike", QStringLiteral("192.168.*"),
        "10.192.168.1", false);
    row("a star in the middle", QStringLiteral("www.*.example"), "www.a.b.example", true);
    row("a star in the middle, the rest differing", QStringLiteral("www.*.example"),
        "web.a.example", false);
    row("stars that must try further", QStringLiteral("*a*b"), "xaxbxb", true);
    row("stars that cannot match", QStringLiteral("*a*b"), "xaxbx", false);
    row("a star alone names every host", QStringLiteral("*"), "any.example", true);
    row("one of a list separated by semicolons and blanks",
        QStringLiteral(" a.example ;; c.example b.example"), "b.example", true);
    row("an empty list", QString(), "example.com", false);
    row("separators only", QStringLiteral("; ;"), "example.com", false);
    row("a trailing dot of the host ignored", QStringLiteral("example.com"), "example.com.", true);
    row("an IPv6 address with brackets", QStringLiteral("[::1]"), "[::1]", true);
    row("an IPv6 address without brackets", QStringLiteral("::1"), "[::1]", true);
    row("a port in the pattern is no match", QStringLiteral("example.com:443"), "example.com",
        false);
    row("a Japanese pattern in its ASCII form", QStringLiteral("*.例え.jp"), "www.xn--r8jz45g.jp",
        true);
    row("a Japanese pattern naming another host", QStringLiteral("例.jp"), "xn--r8jz45g.jp", false);
}

void SystemProxyTest::matchesProxyOverrideAsWindowsDoes()
{
    QFETCH(QString, override);
    QFETCH(QByteArray, host);
    QFETCH(bool, bypassed);
    QCOMPARE(SystemProxy::Bypasses(override, host), bypassed);
}

QTEST_GUILESS_MAIN(SystemProxyTest)
#include "SystemProxyTest.moc"
