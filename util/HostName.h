#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Host names as URLs write them and as the network needs them. The settings hold URLs as
// Shift-JIS bytes, a server's Location header and the environment as UTF-8; a host
// written with Japanese (or any non-ASCII) characters goes to DNS, the Host line and the
// TLS name check in its IDNA ASCII form ("例え.jp" is "xn--r8jz45g.jp"), as curl sends it.
namespace HostName {

enum class TEncoding
{
    ShiftJis, // the settings file's bytes
    Utf8,     // a server's header, the environment
};

// The host's bytes read as text in `encoding`; bytes that are no text there come out as
// U+FFFD. For messages.
QString Shown(QByteArrayView host, TEncoding encoding);

// The ASCII form of a host name (without brackets or port). A name of ASCII bytes comes
// back as it is. Any other is read in `encoding` and converted by IDNA as curl converts
// it (UTS #46, nontransitional): full-width letters and dots ("例え。ｊｐ") are mapped,
// letter case folded. Nothing when it has no such form: bytes that are not text in
// `encoding`, a character IDNA does not allow (a space, "_", a full-width "/"), an empty
// label, or a label that would be too long or start or end with "-".
std::optional<QByteArray> ToAscii(QByteArrayView host, TEncoding encoding);

// A DNS name: labels of ASCII letters, digits and "-", none empty, none starting or
// ending with "-", none longer than 63 characters, separated by "."; one final "." may
// follow; at most 253 characters besides it.
bool IsDnsName(QByteArrayView name);

// An IPv4 address as RFC 3986 writes it: four decimal numbers from 0 to 255 without
// leading zeros, separated by ".".
bool IsIpv4Address(QByteArrayView text);

// An IPv6 address as RFC 3986 writes it between brackets (without them): eight groups of
// one to four hex digits, "::" for one or more groups of zeros, the last two groups
// possibly written as an IPv4 address. No zone.
bool IsIpv6Address(QByteArrayView text);

// The index of the "@" that ends the user information of a URL's authority, -1 when it
// has none. A Shift-JIS character's second byte may be "@" (0x40); it ends nothing.
qsizetype UserInfoEnd(QByteArrayView authority, TEncoding encoding);

} // namespace HostName
