#pragma once

#include "util/Result.h"

#include <QByteArray>

// The rules for the two URLs the user types into the settings: the site root and the
// proxy. They take a URL as the fetch reads it (a URL without "://" is plain HTTP) and
// refuse what it could not use, with a message that names the problem. The text is the
// value's Shift-JIS bytes; spaces around it are dropped.
namespace SiteUrlCheck {

// An "http://" or "https://" URL with a host, an optional port, a path, and no user
// information, query or fragment. The value comes back with "http://" in front when it
// had no scheme, the scheme in lower case, and a final "/" added when it had none: every
// item's URL is appended to it.
Result<QByteArray> SiteRoot(const QByteArray &text);

// Empty (the proxy comes from the environment), "-" (no proxy), or "http://host[:port]"
// with at most a "/" after it. A proxy's user name and password are refused: they go in
// the environment only. The value comes back with "http://" in front when it had no
// scheme and the scheme in lower case; a final "/" is kept as typed.
Result<QByteArray> Proxy(const QByteArray &text);

} // namespace SiteUrlCheck
