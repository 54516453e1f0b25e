#include "fetch/ProxyRoute.h"

#include "settings/jconvert.h"
#include "util/HostName.h"

#include <QHostAddress>
#include <QList>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// The variables that name a proxy.
constexpr std::initializer_list<const char *> ProxyVariables = {
    "http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};

// The first of `names` set to a non-empty value, with that value; an empty name when none is.
std::pair<QByteArray, QByteArray> FirstSet(const TProxyEnvironment &environment,
                                           std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const QByteArray value = environment.value(name);
        if (!value.isEmpty())
            return {name, value};
    }
    return {};
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// An IPv4 or IPv6 address in network order: 4 or 16 bytes, none when `text` is neither.
// As inet_pton reads them: IPv4 only as four decimal parts of 0 to 255 without leading
// zeros, IPv6 without a zone.
QByteArray Address(const QByteArray &text)
{
    if (!text.contains(':')) {
        const QList<QByteArray> parts = text.split('.');
        if (parts.size() != 4)
            return {};
        QByteArray bytes;
        for (const QByteArray &part : parts) {
            if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part[0] == '0'))
                return {};
            int value = 0;
            for (char c : part) {
                if (c < '0' || c > '9')
                    return {};
                value = value * 10 + (c - '0');
            }
            if (value > 255)
                return {};
            bytes.append(char(value));
        }
        return bytes;
    }
    if (text.contains('%'))
        return {};
    QHostAddress address;
    if (!address.setAddress(QString::fromLatin1(text)) ||
        address.protocol() != QAbstractSocket::IPv6Protocol)
        return {};
    const Q_IPV6ADDR v6 = address.toIPv6Address();
    return QByteArray(reinterpret_cast<const char *>(v6.c), 16);
}

// True when `pattern` ("address[/bits]") names `address` (4 or 16 bytes). No bits, or 0,
// means the whole address.
bool AddressMatches(const QByteArray &address, QByteArrayView pattern)
{
    const qsizetype slash = pattern.indexOf('/');
    int bits = 0;
    if (slash >= 0) {
        bool ok = false;
        bits = pattern.sliced(slash + 1).toInt(&ok);
        if (!ok || bits < 0)
            return false;
        pattern = pattern.first(slash);
    }
    const QByteArray other = Address(pattern.toByteArray());
    if (other.size() != address.size())
        return false;
    const int width = int(address.size()) * 8;
    if (bits == 0)
        bits = width;
    if (bits > width)
        return false;
    const int whole = bits / 8;
    if (std::memcmp(address.constData(), other.constData(), size_t(whole)) != 0)
        return false;
    if (bits % 8 == 0)
        return true;
    const auto mask = static_cast<unsigned char>(0xFF << (8 - bits % 8));
    return (static_cast<unsigned char>(address[whole]) & mask) ==
           (static_cast<unsigned char>(other[whole]) & mask);
}

// "example.com" names itself and every host below it.
bool NameMatches(QByteArrayView host, QByteArrayView pattern)
{
    if (pattern.endsWith('.'))
        pattern.chop(1);
    if (pattern.startsWith('.'))
        pattern = pattern.sliced(1);
    if (pattern.isEmpty())
        return false;
    if (pattern.size() == host.size())
        return pattern.compare(host, Qt::CaseInsensitive) == 0;
    return pattern.size() < host.size() && host[host.size() - pattern.size() - 1] == '.' &&
           host.last(pattern.size()).compare(pattern, Qt::CaseInsensitive) == 0;
}

QByteArray BasicCredentials(const TProxy &proxy)
{
    return "Proxy-Authorization: Basic " +
           jconvert::EncodeBase64(proxy.User + ':' + proxy.Password) + "\r\n";
}

// "host:port" of a target, the port always named.
QByteArray Authority(const THttpTarget &target)
{
    return target.Host + ':' + QByteArray::number(target.Port);
}

} // namespace

QByteArray TProxy::ConnectHost() const
{
    THttpTarget target;
    target.Host = Host;
    return HttpRequest::ConnectHost(target);
}

QByteArray TProxy::Shown() const
{
    return Host + ':' + QByteArray::number(Port);
}

Result<std::optional<TProxy>> ProxyRoute::For(const THttpTarget &target, const QByteArray &setting,
                                              const TProxyEnvironment &environment,
                                              const TSystemProxy &system)
{
    if (setting == NoProxySetting)
        return std::optional<TProxy>();
    std::pair<QByteArray, QByteArray> named{"[Proxy] URL", setting};
    // The setting is the settings file's Shift-JIS, the environment UTF-8, and so is the
    // system's setting as it comes here.
    HostName::TEncoding encoding = HostName::TEncoding::ShiftJis;
    quint16 defaultPort = 1080;
    const bool tls = HttpRequest::UsesTls(target);
    if (setting.isEmpty()) {
        encoding = HostName::TEncoding::Utf8;
        named =
            tls ? FirstSet(environment, {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
                : FirstSet(environment, {"http_proxy", "all_proxy", "ALL_PROXY"});
        // The system's setting only when the environment names no proxy at all, so that
        // one source decides for every scheme.
        if (FirstSet(environment, ProxyVariables).first.isEmpty()) {
            const QString server = SystemProxy::ServerFor(system, tls);
            if (!server.isEmpty() && SystemProxy::Bypasses(system.Override, target.Host))
                return std::optional<TProxy>();
            named = {SystemProxy::SourceName, server.toUtf8()};
            // As the system's own clients read it.
            defaultPort = 80;
        }
    }
    if (named.second.isEmpty())
        return std::optional<TProxy>();
    if (Bypasses(FirstSet(environment, {"no_proxy", "NO_PROXY"}).second, target.Host))
        return std::optional<TProxy>();
    Result<TProxy> proxy = ParseProxyUrl(named.second, encoding, defaultPort);
    if (!proxy)
        return Fail(QStringLiteral("Proxy URL in ") + QString::fromLatin1(named.first) +
                    QStringLiteral(": ") + proxy.error());
    return std::optional<TProxy>(*proxy);
}

Result<TProxy> ProxyRoute::ParseProxyUrl(const QByteArray &url)
{
    return ParseProxyUrl(url, HostName::TEncoding::ShiftJis);
}

Result<TProxy> ProxyRoute::ParseProxyUrl(const QByteArray &url, HostName::TEncoding encoding,
                                         quint16 defaultPort)
{
    QByteArray rest = url;
    // "://" ends a scheme only before the first "/".
    if (const qsizetype sep = url.indexOf("://"); sep >= 0 && !url.first(sep).contains('/')) {
        const QByteArray scheme = url.first(sep);
        if (scheme.compare("http", Qt::CaseInsensitive) != 0) {
            // Named only when it is a scheme: text before "://" could be part of a password.
            const bool name =
                !scheme.isEmpty() && std::all_of(scheme.begin(), scheme.end(), [](char c) {
                    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' ||
                           c == '.';
                });
            return Fail((name ? QStringLiteral("unsupported scheme \"") +
                                    QString::fromLatin1(scheme) + QStringLiteral("\"")
                              : QStringLiteral("unsupported scheme")) +
                        QStringLiteral(" (only http:// proxies are supported)"));
        }
        rest = url.sliced(sep + 3);
    }
    qsizetype end = 0;
    while (end < rest.size() && rest[end] != '/' && rest[end] != '?' && rest[end] != '#')
        ++end;
    QByteArray authority = rest.first(end);
    TProxy proxy;
    if (const qsizetype at = HostName::UserInfoEnd(authority, encoding); at >= 0) {
        const QByteArray userInfo = authority.first(at);
        const qsizetype colon = userInfo.indexOf(':');
        proxy.User = QByteArray::fromPercentEncoding(userInfo.first(colon < 0 ? at : colon));
        if (colon >= 0)
            proxy.Password = QByteArray::fromPercentEncoding(userInfo.sliced(colon + 1));
        authority = authority.sliced(at + 1);
    }
    // The host and port are read as those of any URL; only the default port differs.
    const Result<THttpTarget> target = HttpRequest::ParseUrl("http://" + authority, encoding);
    if (!target) {
        // "Invalid URL (<why>)": the reason alone.
        QString why = target.error();
        why = why.mid(why.indexOf(u'(') + 1);
        why.chop(1);
        return Fail(why);
    }
    proxy.Host = target->Host;
    const qsizetype colon = authority.indexOf(':', authority.lastIndexOf(']') + 1);
    const bool namesPort = colon >= 0 && colon + 1 < authority.size();
    proxy.Port = namesPort ? target->Port : defaultPort;
    return proxy;
}

bool ProxyRoute::Bypasses(const QByteArray &noProxy, const QByteArray &host)
{
    if (noProxy.trimmed() == "*")
        return true;
    QByteArray name = host;
    if (name.startsWith('[') && name.endsWith(']'))
        name = name.sliced(1, name.size() - 2);
    const QByteArray address = Address(name);
    if (address.isEmpty() && name.endsWith('.'))
        name.chop(1);
    if (name.isEmpty())
        return false;
    QByteArrayView rest(noProxy);
    while (!rest.isEmpty()) {
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != ',' && !IsBlank(rest[end]))
            ++end;
        const QByteArrayView pattern = rest.first(end);
        rest = rest.sliced(end < rest.size() ? end + 1 : end);
        if (pattern.isEmpty())
            continue;
        if (!address.isEmpty()) {
            if (AddressMatches(address, pattern))
                return true;
            continue;
        }
        // The host is in its ASCII form; a name written in Japanese in the list (UTF-8, as
        // the environment holds it) is compared in the same form.
        const std::optional<QByteArray> ascii = HostName::ToAscii(
            pattern.startsWith('.') ? pattern.sliced(1) : pattern, HostName::TEncoding::Utf8);
        if (ascii && NameMatches(name, *ascii))
            return true;
    }
    return false;
}

TProxyEnvironment ProxyRoute::ProcessEnvironment()
{
    TProxyEnvironment environment;
    for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            environment.insert(name, value);
    }
    return environment;
}

QByteArray ProxyRoute::ConnectRequest(const THttpTarget &origin, const TProxy &proxy,
                                      const QByteArray &agent)
{
    QByteArray r = "CONNECT " + Authority(origin) + " HTTP/1.1\r\n";
    r += "Host: " + Authority(origin) + "\r\n";
    r += "User-Agent: " + agent + "\r\n";
    if (!proxy.User.isEmpty())
        r += BasicCredentials(proxy);
    r += "\r\n";
    return r;
}

QByteArray ProxyRoute::ForProxy(const QByteArray &request, const THttpTarget &target,
                                const TProxy &proxy)
{
    // The request line is "GET /path HTTP/1.0": the scheme and authority go before the path.
    QByteArray authority = "http://" + target.Host;
    if (target.Port != 80)
        authority += ':' + QByteArray::number(target.Port);
    QByteArray r = request;
    r.insert(4, authority);
    if (!proxy.User.isEmpty())
        r.insert(r.size() - 2, BasicCredentials(proxy));
    return r;
}

QByteArray ProxyRoute::CannotConnectText(const TProxy &proxy, const QByteArray &reason)
{
    return "can't connect to proxy " + proxy.Shown() + ": " + reason;
}

QByteArray ProxyRoute::RefusedText(int status, const QByteArray &reason)
{
    QByteArray text = "Proxy refused: " + QByteArray::number(status);
    if (!reason.isEmpty())
        text += ' ' + reason;
    if (status == 407)
        text += ": the proxy wants a user name and password (give them in the proxy URL)";
    else if (status == 401)
        text += ": the proxy did not accept the user name and password of the proxy URL";
    return text;
}
