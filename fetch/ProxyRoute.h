#pragma once

#include "fetch/HttpRequest.h"
#include "fetch/SystemProxy.h"
#include "util/Result.h"

#include <QByteArray>
#include <QMap>
#include <optional>

// An HTTP proxy that a request goes through.
struct TProxy
{
    QByteArray Host; // ASCII as THttpTarget::Host, brackets kept around an IPv6 literal
    quint16 Port = 1080;
    QByteArray User;     // percent-decoded; empty: the proxy is sent no credentials
    QByteArray Password; // a secret: never logged, never shown

    // The host to connect to: Host without the brackets of an IPv6 literal.
    QByteArray ConnectHost() const;
    // "host:port": how a message names the proxy, never with its credentials.
    QByteArray Shown() const;
};

// The process environment, or the part of it that names proxies: variable name to value.
using TProxyEnvironment = QMap<QByteArray, QByteArray>;

// Which proxy, if any, a request goes through, chosen as curl chooses it, and the bytes
// that differ when it does. Pure: the environment is handed in.
class ProxyRoute
{
public:
    // The settings value that turns every proxy off, the environment's included.
    static constexpr const char *NoProxySetting = "-";

    // The proxy for a request to `target`, or none for a direct connection.
    //  - `setting` ([Proxy] URL) "-": none at all; any other non-empty value is the proxy
    //    URL, in place of the environment's.
    //  - Otherwise the environment: "https_proxy" (then "HTTPS_PROXY") for https,
    //    "http_proxy" for http (never "HTTP_PROXY", which a web server's CGI sets from a
    //    request header), then "all_proxy" (then "ALL_PROXY"). An empty variable counts
    //    as unset.
    //  - When neither names a proxy (no proxy variable of the environment is set, for any
    //    scheme), the system's setting `system` (see SystemProxy): its server for the
    //    request's scheme, port 80 when none is named, unless its "ProxyOverride" names
    //    the host.
    //  - "no_proxy" (then "NO_PROXY") lists the hosts reached directly whichever proxy
    //    was named (see Bypasses).
    // The error names the setting or variable whose URL cannot be used, never the URL
    // itself, which may hold a password: "Proxy URL in https_proxy: unsupported scheme
    // "socks5" (only http:// proxies are supported)", "Proxy URL in Windows proxy
    // setting: bad port number".
    static Result<std::optional<TProxy>> For(const THttpTarget &target, const QByteArray &setting,
                                             const TProxyEnvironment &environment,
                                             const TSystemProxy &system = {});

    // "[http://][user[:password]@]host[:port][/...]": port 1080 when none is named, user
    // and password percent-decoded, any path ignored. Any scheme but http is refused:
    // "unsupported scheme "<scheme>" (only http:// proxies are supported)"; otherwise the
    // errors of a URL's host and port ("no host name", "bad port number", ...).
    // A host that is not ASCII is read as Shift-JIS (the settings file) and converted as
    // HttpRequest::ParseUrl converts it.
    static Result<TProxy> ParseProxyUrl(const QByteArray &url);
    // The same for a URL whose bytes are text in `encoding` (UTF-8: the environment), with
    // `defaultPort` when it names none.
    static Result<TProxy> ParseProxyUrl(const QByteArray &url, HostName::TEncoding encoding,
                                        quint16 defaultPort = 1080);

    // True when `noProxy` says that `host` (as THttpTarget::Host, ASCII, without a port)
    // is reached directly. A name in the list written in Japanese (UTF-8) is compared in
    // its IDNA ASCII form. The list is separated by commas or blanks. "*" alone names every host.
    // A name matches the host itself and every host below it ("example.com" and
    // ".example.com" both match "example.com" and "www.example.com", not
    // "badexample.com"), letter case and a trailing dot ignored. A host given as an IP
    // address is matched only by addresses, each with an optional prefix length
    // ("10.0.0.0/8", "::1", "[::1]" is not an address). Host names are never looked up.
    static bool Bypasses(const QByteArray &noProxy, const QByteArray &host);

    // The proxy variables of this process.
    static TProxyEnvironment ProcessEnvironment();

    // The request that opens a tunnel to `origin`: "CONNECT host:port HTTP/1.1", a Host
    // line naming the same, the User-Agent, and Proxy-Authorization when the proxy has
    // credentials.
    static QByteArray ConnectRequest(const THttpTarget &origin, const TProxy &proxy,
                                     const QByteArray &agent);
    // A plain-HTTP request as HttpRequest::Build made it, for a proxy: the target in
    // absolute form ("GET http://host[:port]/path HTTP/1.0") and Proxy-Authorization when
    // the proxy has credentials.
    static QByteArray ForProxy(const QByteArray &request, const THttpTarget &target,
                               const TProxy &proxy);

    // The row texts about a proxy.
    // "can't connect to proxy host:port: <reason>".
    static QByteArray CannotConnectText(const TProxy &proxy, const QByteArray &reason);
    // "Proxy refused: <status> <reason>", and for 407 and 401 what they mean here.
    static QByteArray RefusedText(int status, const QByteArray &reason);
};
