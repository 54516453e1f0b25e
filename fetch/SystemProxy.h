#pragma once

#include <QByteArray>
#include <QString>

// The user's proxy setting of the system, the one the browser uses, as the system keeps
// it. On Windows these are the values "ProxyEnable", "ProxyServer" and "ProxyOverride" of
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Internet Settings
// (SystemProxy_win.cpp); an automatic configuration script ("AutoConfigURL") is not run.
// Linux has none of its own (SystemProxy_posix.cpp): there the desktop's proxy reaches
// programs through the environment.
struct TSystemProxy
{
    bool Enabled = false; // "ProxyEnable" is there and not 0
    QString Server;       // "ProxyServer"
    QString Override;     // "ProxyOverride"
};

// Reading the setting, and what it says for one request (pure, the same on every system).
class SystemProxy
{
public:
    // How messages name the setting: "Proxy URL in Windows proxy setting: ...".
    static constexpr const char *SourceName = "Windows proxy setting";

    // This user's setting now. Disabled where the system has none, or where it cannot be
    // read.
    static TSystemProxy Read();

    // The proxy that `setting` names for requests over TLS (https) or not (http), as
    // written ("[http://]host[:port]"); empty for none. "ProxyServer" is either one proxy
    // for every scheme ("proxy.example:8080") or entries per scheme separated by ";" or
    // blanks ("http=p:80;https=p:443;ftp=p:21;socks=p:1080"): the entry of the request's
    // scheme (named in any letter case), else an entry without a scheme, else none. Other
    // schemes' entries, socks among them, and entries without a value are ignored.
    static QString ServerFor(const TSystemProxy &setting, bool tls);

    // True when "ProxyOverride" says `host` (as THttpTarget::Host: ASCII, an IPv6 literal in
    // brackets) is reached directly. Patterns are separated by ";" or blanks and compared
    // with the whole host, letter case ignored; "*" stands for any run of characters, dots
    // included ("*.example.co.jp", "192.168.*"), and a pattern without one names that host
    // only. "<local>" names every host name without a dot (never an IP address). A pattern
    // written in Japanese is compared in its IDNA ASCII form.
    static bool Bypasses(const QString &override, const QByteArray &host);
};
