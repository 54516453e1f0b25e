#include "fetch/HttpRequest.h"

#include "settings/jconvert.h"

#include <QHostAddress>

#include <cctype>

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

// The host and port of an authority ("user@host:port"), checked. User information is
// dropped: credentials only ever come from the client's own Username and Password.
// `t.Port` must hold the scheme's default port; a named port replaces it.
void ParseAuthority(QByteArray authority, TParsedUrl &out)
{
    THttpTarget &t = out.Target;
    const qsizetype at = authority.lastIndexOf('@');
    if (at >= 0)
        authority = authority.mid(at + 1);

    QByteArray portText;
    bool hasPort = false;
    if (authority.startsWith('[')) {
        const qsizetype close = authority.indexOf(']');
        if (close < 0) {
            out.Problem = "unterminated IPv6 address";
            return;
        }
        t.Host = authority.left(close + 1);
        const QByteArray rest = authority.mid(close + 1);
        if (!rest.isEmpty()) {
            if (rest[0] != ':') {
                out.Problem = "bad port number";
                return;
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
        return;
    }
    for (const char c : std::as_const(t.Host)) {
        if (IsControl(c) || c == ' ') {
            out.Problem = "control characters or spaces in the host name";
            return;
        }
    }

    if (hasPort && !portText.isEmpty()) {
        bool digitsOnly = portText.size() <= 5;
        for (const char c : std::as_const(portText))
            digitsOnly = digitsOnly && c >= '0' && c <= '9';
        const int port = digitsOnly ? portText.toInt() : 0;
        if (port < 1 || port > 65535) {
            out.Problem = "bad port number";
            return;
        }
        t.Port = static_cast<quint16>(port);
        out.PortNamed = true;
    }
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
    t.Path = url.mid(end);
    if (t.Path.isEmpty())
        t.Path = "/";
    else if (t.Path[0] != '/')
        t.Path.prepend('/');
    ParseAuthority(url.mid(start, end - start), out);
    return out;
}

// A URI reference split as RFC 3986 section 3 says, its fragment dropped (it is never
// sent). Text before the first ":" is a scheme only when it is a scheme name and comes
// before any "/" or "?": "127.0.0.1:8080/x" is a relative path.
struct TReference
{
    bool HasScheme = false;
    QByteArray Scheme;
    bool HasAuthority = false;
    QByteArray Authority;
    QByteArray Path;
    bool HasQuery = false;
    QByteArray Query;
};

bool IsSchemeName(QByteArrayView text)
{
    if (text.isEmpty() || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

TReference SplitReference(QByteArrayView ref)
{
    TReference r;
    if (const qsizetype hash = ref.indexOf('#'); hash >= 0)
        ref = ref.first(hash);
    qsizetype end = 0;
    while (end < ref.size() && ref[end] != ':' && ref[end] != '/' && ref[end] != '?')
        ++end;
    if (end < ref.size() && ref[end] == ':' && IsSchemeName(ref.first(end))) {
        r.HasScheme = true;
        r.Scheme = ref.first(end).toByteArray();
        ref = ref.sliced(end + 1);
    }
    if (ref.startsWith("//")) {
        ref = ref.sliced(2);
        end = 0;
        while (end < ref.size() && ref[end] != '/' && ref[end] != '?')
            ++end;
        r.HasAuthority = true;
        r.Authority = ref.first(end).toByteArray();
        ref = ref.sliced(end);
    }
    const qsizetype question = ref.indexOf('?');
    r.Path = (question < 0 ? ref : ref.first(question)).toByteArray();
    if (question >= 0) {
        r.HasQuery = true;
        r.Query = ref.sliced(question + 1).toByteArray();
    }
    return r;
}

// Schemes compared as a client reads them: letter case ignored, none meaning http.
bool SameScheme(const QByteArray &a, const QByteArray &b)
{
    return IsTls(a) == IsTls(b) && IsKnownScheme(a) && IsKnownScheme(b);
}

// RFC 3986 section 5.2.3, for a base path that starts with "/".
QByteArray Merge(QByteArrayView basePath, const QByteArray &path)
{
    return basePath.first(basePath.lastIndexOf('/') + 1).toByteArray() + path;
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
    if (HasControlBytes(location))
        return {false, {}, "control characters"};
    const TReference ref = SplitReference(location);
    TParsedUrl out;
    THttpTarget &t = out.Target;
    QByteArray path;
    bool hasQuery = ref.HasQuery;
    QByteArray query = ref.Query;
    // "http:g" seen from an http URL is a relative reference (section 5.2.2, the reading
    // kept for backward compatibility).
    const bool otherScheme = ref.HasScheme && !SameScheme(ref.Scheme, current.Scheme);
    if (otherScheme && !IsKnownScheme(ref.Scheme))
        return {false, {}, "unsupported scheme \"" + ref.Scheme + '"'};
    if (otherScheme && !ref.HasAuthority)
        return {false, {}, "no host name"};
    if (ref.HasAuthority) {
        t.Scheme = ref.HasScheme ? ref.Scheme : current.Scheme;
        t.Port = DefaultPort(t.Scheme);
        ParseAuthority(ref.Authority, out);
        if (!out.Problem.isEmpty())
            return {false, {}, out.Problem};
        // A full URL of the current scheme that names no port keeps the current one; a
        // network-path reference ("//host/path") is the scheme's default port.
        if (!out.PortNamed && ref.HasScheme && !otherScheme)
            t.Port = current.Port;
        path = RemoveDotSegments(ref.Path);
    } else {
        t.Scheme = current.Scheme;
        t.Host = current.Host;
        t.Port = current.Port;
        // The current path and query, without a fragment of the URL it came from.
        QByteArrayView base(current.Path);
        if (const qsizetype hash = base.indexOf('#'); hash >= 0)
            base = base.first(hash);
        const qsizetype question = base.indexOf('?');
        const QByteArrayView basePath = question < 0 ? base : base.first(question);
        if (ref.Path.isEmpty()) {
            path = basePath.toByteArray();
            if (!hasQuery && question >= 0) {
                hasQuery = true;
                query = base.sliced(question + 1).toByteArray();
            }
        } else if (ref.Path.startsWith('/')) {
            path = RemoveDotSegments(ref.Path);
        } else {
            path = RemoveDotSegments(Merge(basePath, ref.Path));
        }
    }
    t.Path = (path.startsWith('/') ? path : '/' + path) + (hasQuery ? '?' + query : QByteArray());
    return {true, t, {}};
}

QByteArray HttpRequest::RemoveDotSegments(const QByteArray &path)
{
    // Section 5.2.4, with `in` moving along the input instead of shrinking a copy.
    QByteArrayView in(path);
    QByteArray out;
    out.reserve(path.size());
    const auto dropLastSegment = [&out] { out.truncate(qMax<qsizetype>(out.lastIndexOf('/'), 0)); };
    while (!in.isEmpty()) {
        if (in.startsWith("../")) {
            in = in.sliced(3);
        } else if (in.startsWith("./") || in.startsWith("/./")) {
            in = in.sliced(2);
        } else if (in == "/.") {
            out += '/';
            break;
        } else if (in.startsWith("/../")) {
            in = in.sliced(3);
            dropLastSegment();
        } else if (in == "/..") {
            dropLastSegment();
            out += '/';
            break;
        } else if (in == "." || in == "..") {
            break;
        } else {
            qsizetype end = in.indexOf('/', 1);
            if (end < 0)
                end = in.size();
            out += in.first(end);
            in = in.sliced(end);
        }
    }
    return out;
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
    r += "Host: " + target.Host;
    // The port only when it is not the scheme's own (RFC 9110 section 7.2).
    if (target.Port != DefaultPort(target.Scheme))
        r += ':' + QByteArray::number(target.Port);
    r += "\r\n";
    if (noCache)
        r += "Pragma: no-cache\r\n";
    if (!username.isEmpty())
        r += "Authorization: Basic " + jconvert::EncodeBase64(username + ':' + password) + "\r\n";
    r += "\r\n";
    return r;
}
