#pragma once

#include "util/HostName.h"
#include "util/Result.h"

#include <QByteArray>

// Where one request goes: the parts of a URL that the client uses.
struct THttpTarget
{
    QByteArray Scheme; // the text before "://" as written; empty when the URL has none
    QByteArray Host;   // ASCII: a Japanese name in its IDNA form ("xn--..."), brackets kept
                       // around an IPv6 literal, any other name as written
    quint16 Port = 80; // when the URL names none: 443 for https, otherwise 80
    QByteArray Path;   // from the first "/" after the host to the end, query included; "/" if none
};

// The pure side of a request: URL parsing and the exact bytes sent.
class HttpRequest
{
public:
    // "scheme://host:port/path?query". The scheme is "http" or "https" in any letter
    // case; any other is refused. A URL without "://" starts with the host and is fetched
    // over plain HTTP. User information before "@" is dropped: credentials only ever come
    // from the client's own Username and Password. The error is "Invalid URL (<why>)":
    // "unsupported scheme "<scheme>"", "no host name", "unterminated IPv6 address",
    // "control characters or spaces in the host name", "bad IPv6 address", "host name
    // "<host>" cannot be converted to ASCII by IDNA", "bad port number". The URL is the
    // settings' Shift-JIS bytes: a host written in other than ASCII is read so and
    // converted by IDNA ("例え.jp" is "xn--r8jz45g.jp"), as curl converts it.
    static Result<THttpTarget> ParseUrl(const QByteArray &url);
    // The same for a URL whose bytes are text in `encoding`.
    static Result<THttpTarget> ParseUrl(const QByteArray &url, HostName::TEncoding encoding);

    // A "Location" value resolved against `current` as RFC 3986 section 5.2 says: "/p" is
    // a new path on the same host and port; "p", "./p", "../p" are relative to the current
    // path; "?q" is a new query for the current path; "//host/p" is another host with the
    // current scheme, on that scheme's default port unless it names one. An absolute URL
    // replaces host and path; one of the current scheme that names no port keeps the
    // current port, one that moves between http and https without naming a port goes to
    // the default port of its scheme. "http:p" seen from an http URL is a relative
    // reference (the reading that section 5.2.2 keeps for backward compatibility). Dot
    // segments are removed from the path and a fragment ("#...") is dropped: it is never
    // sent. A host that is not ASCII is read as UTF-8 and converted as ParseUrl converts
    // it. The error names why the location cannot be followed: "control characters",
    // "unsupported scheme "<scheme>"", "no host name", "bad port number", ...
    static Result<THttpTarget> ResolveLocation(const THttpTarget &current,
                                               const QByteArray &location);

    // RFC 3986 section 5.2.4: "/a/./b/../c" becomes "/a/c".
    static QByteArray RemoveDotSegments(const QByteArray &path);

    // True when the target is fetched over TLS (scheme "https").
    static bool UsesTls(const THttpTarget &target);

    // True when credentials sent to `url` could be read on the way: the URL is fetched
    // over plain HTTP from a host other than this machine's loopback. False for a URL
    // that is not fetched at all.
    static bool ExposesCredentials(const QByteArray &url);

    // True when `bytes` holds a byte below 0x20 or 0x7F.
    static bool HasControlBytes(const QByteArray &bytes);

    // The path with the bytes that would break the request line (controls, space, DEL)
    // as %XX; every other byte, "%" and bytes of 0x80 and above included, stays.
    static QByteArray EscapePath(const QByteArray &path);

    // Same scheme (ignoring case), host (ignoring case) and port.
    static bool SameOrigin(const THttpTarget &a, const THttpTarget &b);

    // The host to connect to: Host without the brackets of an IPv6 literal.
    static QByteArray ConnectHost(const THttpTarget &target);

    // The GET request for `target`, CRLF line ends. The Host line names the port only when
    // it is not the scheme's default. An Authorization line is added only when `username`
    // is not empty.
    static QByteArray Build(const THttpTarget &target, const QByteArray &accept,
                            const QByteArray &agent, bool noCache, const QByteArray &username,
                            const QByteArray &password);
};
