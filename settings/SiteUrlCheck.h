#pragma once

#include "util/Result.h"

#include <QByteArray>

// The rules for the two URLs the user types into the settings: the site root and the
// proxy. They take a URL as the fetch reads it (a URL without "://" is plain HTTP) and
// refuse what it could not use, with a message that names the problem. The text is the
// value's Shift-JIS bytes; spaces around it are dropped.
namespace SiteUrlCheck {

// The one rule for a site root, the settings dialog's and the build's
// (-DQUORVIN_SITE_ROOT, checked by a program built from this source):
//  - the scheme "http://" or "https://" in any letter case, or none (plain HTTP);
//  - a host: a DNS name (labels of letters, digits and "-", none starting or ending with
//    "-"), an IPv4 address ("192.0.2.1"; a name ending in a number must be one), an IPv6
//    address in brackets ("[::1]"), or a name in Japanese that IDNA converts to a DNS
//    name ("例え.jp", which the fetch sends as "xn--r8jz45g.jp");
//  - an optional port from 1 to 65535 (nothing after ":" is the scheme's own);
//  - a path in which "%" starts an escape of two hex digits;
//  - no user information ("user:password@"), "?" or "#".
// The value comes back as typed, with "http://" in front when it had no scheme, the
// scheme in lower case, and a final "/" added when it had none: every item's URL is
// appended to it.
Result<QByteArray> SiteRoot(const QByteArray &text);

// Empty (the proxy comes from the environment), "-" (no proxy), or "http://host[:port]"
// with at most a "/" after it, the host as a site root's. A proxy's user name and password are
// refused: they go in the environment only. The value comes back with "http://" in front when it
// had no scheme and the scheme in lower case; a final "/" is kept as typed.
Result<QByteArray> Proxy(const QByteArray &text);

} // namespace SiteUrlCheck
