#include "fetch/HttpRequest.h"

#include "settings/jconvert.h"

#include <QHostAddress>

namespace {

struct TParsedUrl
{
    THttpTarget Target;
    bool PortNamed = false;
    QByteArray Problem; // empty when the URL is usable
};

bool IsControl(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}

bool IsTls(const QByteArray &scheme)
{
    return scheme.compare("https", Qt::CaseInsensitive) == 0;
}

bool IsKnownScheme(const QByteArray &scheme)
{
    return scheme.isEmpty() || IsTls(scheme) || scheme.compare("http", Qt::CaseInsensitive) == 0;
}

quint16 DefaultPort(const QByteArray &scheme)
{
    return IsTls(scheme) ? 443 : 80;
}

TParsedUrl Parse(const QByteArray &url)
{
    TParsedUrl out;
    THttpTarget &t = out.Target;

    // "://" counts as the end of a scheme only before any "/", "?" or "#", so that a URL
    // given without a scheme may still carry "://" in its query.
    qsizetype start = 0;
    const qsizetype sep = url.indexOf("://");
    if (sep >= 0) {
        const QByteArray head = url.left(sep);
        if (!head.contains('/') && !head.contains('?') && !head.contains('#')) {
            t.Scheme = head;
            start = sep + 3;
        }
    }
    // Anything but HTTP over TCP or TLS would otherwise be sent an HTTP request, with the
    // member's credentials, to port 80.
    if (!IsKnownScheme(t.Scheme)) {
        out.Problem = "unsupported scheme \"" + t.Scheme + '"';
        return out;
    }
    t.Port = DefaultPort(t.Scheme);

    qsizetype end = start;
    while (end < url.size() && url[end] != '/' && url[end] != '?' && url[end] != '#')
        ++end;
    QByteArray authority = url.mid(start, end - start);
    t.Path = url.mid(end);
    if (t.Path.isEmpty())
        t.Path = "/";
    else if (t.Path[0] != '/')
        t.Path.prepend('/');

    const qsizetype at = authority.lastIndexOf('@');
    if (at >= 0)
        authority = authority.mid(at + 1);

    QByteArray portText;
    bool hasPort = false;
    if (authority.startsWith('[')) {
        const qsizetype close = authority.indexOf(']');
        if (close < 0) {
            out.Problem = "unterminated IPv6 address";
            return out;
        }
        t.Host = authority.left(close + 1);
        const QByteArray rest = authority.mid(close + 1);
        if (!rest.isEmpty()) {
            if (rest[0] != ':') {
                out.Problem = "bad port number";
                return out;
            }
            hasPort = true;
            portText = rest.mid(1);
        }
    } else {
        const qsizetype colon = authority.indexOf(':');
        if (colon >= 0) {
            hasPort = true;
            portText = authority.mid(colon + 1);
            t.Host = authority.left(colon);
        } else {
            t.Host = authority;
        }
    }

    if (HttpRequest::ConnectHost(t).isEmpty()) {
        out.Problem = "no host name";
        return out;
    }
    for (const char c : std::as_const(t.Host)) {
        if (IsControl(c) || c == ' ') {
            out.Problem = "control characters or spaces in the host name";
            return out;
        }
    }

    if (hasPort && !portText.isEmpty()) {
        bool digitsOnly = portText.size() <= 5;
        for (const char c : std::as_const(portText))
            digitsOnly = digitsOnly && c >= '0' && c <= '9';
        const int port = digitsOnly ? portText.toInt() : 0;
        if (port < 1 || port > 65535) {
            out.Problem = "bad port number";
            return out;
        }
        t.Port = static_cast<quint16>(port);
        out.PortNamed = true;
    }
    return out;
}

} // namespace

THttpTargetResult HttpRequest::ParseUrl(const QByteArray &url)
{
    const TParsedUrl parsed = Parse(url);
    if (!parsed.Problem.isEmpty())
        return {false, {}, "Invalid URL (" + parsed.Problem + ")"};
    return {true, parsed.Target, {}};
}

THttpTargetResult HttpRequest::ResolveLocation(const THttpTarget &current,
                                               const QByteArray &location)
{
    if (location.startsWith('/')) {
        THttpTarget t = current;
        t.Path = location;
        return {true, t, {}};
    }
    const TParsedUrl parsed = Parse(location);
    if (!parsed.Problem.isEmpty())
        return {false, {}, "Invalid redirect location (" + parsed.Problem + ")"};
    THttpTarget t = parsed.Target;
    if (t.Scheme.isEmpty())
        t.Scheme = current.Scheme;
    if (!parsed.PortNamed && UsesTls(t) == UsesTls(current))
        t.Port = current.Port;
    return {true, t, {}};
}

bool HttpRequest::UsesTls(const THttpTarget &target)
{
    return IsTls(target.Scheme);
}

bool HttpRequest::ExposesCredentials(const QByteArray &url)
{
    const THttpTargetResult parsed = ParseUrl(url);
    if (!parsed.Ok || UsesTls(parsed.Target))
        return false;
    const QByteArray host = ConnectHost(parsed.Target);
    if (host.compare("localhost", Qt::CaseInsensitive) == 0)
        return false;
    return !QHostAddress(QString::fromLatin1(host)).isLoopback();
}

bool HttpRequest::HasControlBytes(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (IsControl(c))
            return true;
    }
    return false;
}

QByteArray HttpRequest::EscapePath(const QByteArray &path)
{
    qsizetype unsafe = 0;
    for (const char c : path)
        unsafe += (IsControl(c) || c == ' ') ? 1 : 0;
    if (unsafe == 0)
        return path;

    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(path.size() + 2 * unsafe);
    for (const char c : path) {
        if (IsControl(c) || c == ' ') {
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

bool HttpRequest::SameOrigin(const THttpTarget &a, const THttpTarget &b)
{
    return a.Port == b.Port && a.Scheme.compare(b.Scheme, Qt::CaseInsensitive) == 0 &&
           a.Host.compare(b.Host, Qt::CaseInsensitive) == 0;
}

QByteArray HttpRequest::ConnectHost(const THttpTarget &target)
{
    if (target.Host.startsWith('[') && target.Host.endsWith(']'))
        return target.Host.mid(1, target.Host.size() - 2);
    return target.Host;
}

QByteArray HttpRequest::Build(const THttpTarget &target, const QByteArray &accept,
                              const QByteArray &agent, bool noCache, const QByteArray &username,
                              const QByteArray &password)
{
    QByteArray r;
    r.reserve(256 + target.Path.size() + 2 * (username.size() + password.size()));
    r += "GET " + EscapePath(target.Path) + " HTTP/1.0\r\n";
    r += "Accept: " + accept + "\r\n";
    r += "User-Agent: " + agent + "\r\n";
    r += "Host: " + target.Host + "\r\n";
    if (noCache)
        r += "Pragma: no-cache\r\n";
    if (!username.isEmpty())
        r += "Authorization: Basic " + jconvert::EncodeBase64(username + ':' + password) + "\r\n";
    r += "\r\n";
    return r;
}
