#pragma once

#include <QtGlobal>

// Why a row's last fetch failed, kept beside its result text (TListRow) so that a front end
// can explain the failure in its own words. The kinds follow what the member can do about
// them; the result text stays the server's reason phrase or the client's own message.
enum class TFailureKind : quint8
{
    None,             // no failure: fetched, not fetched yet, or not due
    HttpStatus,       // the site answered a status of 400 or more (the code is kept too)
    NoFile,           // the site's reply brought no file: 204, 304, a redirect without a
                      // usable Location (the code is kept too)
    TooManyRedirects, // redirects without end
    ProxyRefused,     // the proxy refused to open the tunnel to the site (its code is kept too)
    ProxyUnreachable, // the proxy could not be reached, did not answer or closed the connection
    ProxySetting,     // the proxy URL of the settings, environment or system is unusable
    NotResolved,      // the host name was not found
    ConnectionRefused,
    Unreachable,     // no route to the host, or no network
    TimedOut,        // no answer, or no data for the time limit
    TooSlow,         // too little data in the time window
    ConnectionReset, // the connection was reset or broken off
    CutShort,        // the reply ended before its header or body was complete
    SocketError,     // the system would not make the connection (its resources, rights)
    Tls,             // the TLS handshake failed (the certificate among others), or TLS broke
    BadReply,        // a reply that cannot be read, or no HTTP at all
    Page,            // an HTML page came instead of the data
    Aborted,         // the transfer was cancelled
    NoUrl,           // the row's URL is empty ("URL Error")
    InvalidName,     // the file name cannot be stored ("Invalid file name")
    SaveFailed,      // the file could not be stored ("System Error")
};

// The kinds from first to last, for tables over all of them.
inline constexpr TFailureKind LastFailureKind = TFailureKind::SaveFailed;
