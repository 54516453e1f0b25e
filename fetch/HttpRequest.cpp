#include "fetch/HttpRequest.h"

#include "settings/jconvert.h"
#include "util/HostName.h"
#include "util/SjisCodec.h"
#include "util/StrParse.h"

#include <QHostAddress>

#include <cctype>
#include <optional>

namespace {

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

Unexpected UnsupportedScheme(const QByteArray &scheme)
{
    return Fail(QStringLiteral("unsupported scheme \"") + SjisCodec::ToUnicode(scheme) + u'"');
}

Unexpected BadPort()
{
    return Fail(QStringLiteral("bad port number"));
}

// A URL is read in steps, as a request line is: the scheme, the authority (user
// information, host, port), the path. Each step takes its part from the front of `url`.

// The scheme before "://", empty when there is none. "://" counts as the end of a scheme
// only before any "/", "?" or "#", so that a URL given without a scheme may still carry
// "://" in its query.
Result<QByteArray> TakeScheme(QByteArrayView &url)
{
    QByteArray scheme;
    const qsizetype sep = url.indexOf("://");
    if (sep >= 0) {
        const QByteArrayView head = url.first(sep);
        if (!head.contains('/') && !head.contains('?') && !head.contains('#')) {
            scheme = head.toByteArray();
            url = url.sliced(sep + 3);
        }
    }
    // Anything but HTTP over TCP or TLS would otherwise be sent an HTTP request, with the
    // member's credentials, to port 80.
    if (!IsKnownScheme(scheme))
        return UnsupportedScheme(scheme);
    return scheme;
}

// Everything up to the first "/", "?" or "#".
QByteArrayView TakeAuthority(QByteArrayView &url)
{
    qsizetype end = 0;
    while (end < url.size() && url[end] != '/' && url[end] != '?' && url[end] != '#')
        ++end;
    const QByteArrayView authority = url.first(end);
    url = url.sliced(end);
    return authority;
}

// What is left after the authority, query included, with a "/" in front; "/" when
// nothing is left.
QByteArray RequestPath(QByteArrayView rest)
{
    if (rest.startsWith('/'))
        return rest.toByteArray();
    return '/' + rest.toByteArray();
}

// User information before "@" is dropped: credentials only ever come from the client's
// own Username and Password.
QByteArrayView WithoutUserInfo(QByteArrayView authority, HostName::TEncoding encoding)
{
    const qsizetype at = HostName::UserInfoEnd(authority, encoding);
    return at < 0 ? authority : authority.sliced(at + 1);
}

// The host and, after a ":", the port of an authority, as written: brackets kept around
// an IPv6 literal.
struct THostAndPort
{
    QByteArrayView Host;
    std::optional<QByteArrayView> Port;
};

Result<THostAndPort> SplitHostAndPort(QByteArrayView authority)
{
    if (!authority.startsWith('[')) {
        const qsizetype colon = authority.indexOf(':');
        if (colon < 0)
            return THostAndPort{authority, std::nullopt};
        return THostAndPort{authority.first(colon), authority.sliced(colon + 1)};
    }
    const qsizetype close = authority.indexOf(']');
    if (close < 0)
        return Fail(QStringLiteral("unterminated IPv6 address"));
    const QByteArrayView rest = authority.sliced(close + 1);
    if (rest.isEmpty())
        return THostAndPort{authority.first(close + 1), std::nullopt};
    if (rest[0] != ':')
        return BadPort();
    return THostAndPort{authority.first(close + 1), rest.sliced(1)};
}

// The host without the brackets of an IPv6 literal.
QByteArrayView BareHost(QByteArrayView host)
{
    if (host.startsWith('[') && host.endsWith(']'))
        return host.sliced(1, host.size() - 2);
    return host;
}

// The host as the request names it: an IPv6 literal in its brackets, any other in its
// ASCII form, so that a Japanese name is looked up, sent and checked against the
// certificate as "xn--...", never as its Shift-JIS bytes.
Result<QByteArray> CheckHost(QByteArrayView host, HostName::TEncoding encoding)
{
    if (BareHost(host).isEmpty())
        return Fail(QStringLiteral("no host name"));
    for (const char c : host) {
        if (IsControl(c) || c == ' ')
            return Fail(QStringLiteral("control characters or spaces in the host name"));
    }
    if (host.startsWith('[')) {
        if (!HostName::IsIpv6Address(BareHost(host)))
            return Fail(QStringLiteral("bad IPv6 address"));
        return host.toByteArray();
    }
    const std::optional<QByteArray> ascii = HostName::ToAscii(host, encoding);
    if (!ascii)
        return Fail(QStringLiteral("host name \"%1\" cannot be converted to ASCII by IDNA")
                        .arg(HostName::Shown(host, encoding)));
    return *ascii;
}

// No port when none is named or the text after ":" is empty: the scheme's default then.
Result<std::optional<quint16>> ReadPort(std::optional<QByteArrayView> text)
{
    if (!text || text->isEmpty())
        return std::optional<quint16>();
    // Digits only, at most five of them ("00080" is 80), from 1 to 65535.
    if (text->size() > 5)
        return BadPort();
    const StrParse::TNumber port = StrParse::Decimal(*text, 65535);
    if (!port.Ok() || port.Value < 1)
        return BadPort();
    return std::optional<quint16>(static_cast<quint16>(port.Value));
}

// Where an authority ("user@host:port") points; Port is empty when it names none.
struct TAuthority
{
    QByteArray Host;
    std::optional<quint16> Port;
};

Result<TAuthority> ReadAuthority(QByteArrayView authority, HostName::TEncoding encoding)
{
    const Result<THostAndPort> parts = SplitHostAndPort(WithoutUserInfo(authority, encoding));
    if (!parts)
        return Fail(parts.error());
    const Result<QByteArray> host = CheckHost(parts->Host, encoding);
    if (!host)
        return Fail(host.error());
    const Result<std::optional<quint16>> port = ReadPort(parts->Port);
    if (!port)
        return Fail(port.error());
    return TAuthority{*host, *port};
}

Result<THttpTarget> ReadUrl(QByteArrayView url, HostName::TEncoding encoding)
{
    const Result<QByteArray> scheme = TakeScheme(url);
    if (!scheme)
        return Fail(scheme.error());
    const Result<TAuthority> authority = ReadAuthority(TakeAuthority(url), encoding);
    if (!authority)
        return Fail(authority.error());
    return THttpTarget{*scheme, authority->Host, authority->Port.value_or(DefaultPort(*scheme)),
                       RequestPath(url)};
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

Result<THttpTarget> HttpRequest::ParseUrl(const QByteArray &url)
{
    return ParseUrl(url, HostName::TEncoding::ShiftJis);
}

Result<THttpTarget> HttpRequest::ParseUrl(const QByteArray &url, HostName::TEncoding encoding)
{
    Result<THttpTarget> target = ReadUrl(url, encoding);
    if (!target)
        return Fail(QStringLiteral("Invalid URL (") + target.error() + u')');
    return target;
}

Result<THttpTarget> HttpRequest::ResolveLocation(const THttpTarget &current,
                                                 const QByteArray &location)
{
    if (HasControlBytes(location))
        return Fail(QStringLiteral("control characters"));
    const TReference ref = SplitReference(location);
    THttpTarget t;
    QByteArray path;
    bool hasQuery = ref.HasQuery;
    QByteArray query = ref.Query;
    // "http:g" seen from an http URL is a relative reference (section 5.2.2, the reading
    // kept for backward compatibility).
    const bool otherScheme = ref.HasScheme && !SameScheme(ref.Scheme, current.Scheme);
    if (otherScheme && !IsKnownScheme(ref.Scheme))
        return UnsupportedScheme(ref.Scheme);
    if (otherScheme && !ref.HasAuthority)
        return Fail(QStringLiteral("no host name"));
    if (ref.HasAuthority) {
        t.Scheme = ref.HasScheme ? ref.Scheme : current.Scheme;
        // A server writes a name that is not ASCII in UTF-8, as browsers read it.
        const Result<TAuthority> authority =
            ReadAuthority(ref.Authority, HostName::TEncoding::Utf8);
        if (!authority)
            return Fail(authority.error());
        t.Host = authority->Host;
        // A full URL of the current scheme that names no port keeps the current one; a
        // network-path reference ("//host/path") is the scheme's default port.
        const bool keepsPort = ref.HasScheme && !otherScheme;
        t.Port = authority->Port.value_or(keepsPort ? current.Port : DefaultPort(t.Scheme));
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
    return t;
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
    const Result<THttpTarget> parsed = ParseUrl(url);
    if (!parsed || UsesTls(*parsed))
        return false;
    const QByteArray host = ConnectHost(*parsed);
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
    return BareHost(target.Host).toByteArray();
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
