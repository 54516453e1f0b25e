#pragma once

#include <QByteArray>
#include <QDateTime>

// What a final response that is not followed as a redirect means for a download, and the
// texts that name a status. A data file was asked for: a response that cannot carry it
// is a failure of that file, never an empty or stray file saved as if it were the one.
class ResponseStatus
{
public:
    // "302 Found", "204 No Content"; the number alone for a status without a standard name.
    static QByteArray Name(int status);
    // Why a response of `status` without a Location brings no file: "204 No Content: no
    // file was sent", "304 Not Modified: no file was sent", "302 Found without a Location"
    // (any other 3xx). Empty for every other status.
    static QByteArray NoFile(int status);
    // A refusal that may pass: 408, 429, 500, 502, 503, 504.
    static bool Temporary(int status);
    // The seconds a Retry-After value asks for, as delta-seconds or as an HTTP date seen
    // from `now`; a date in the past asks for 0. -1 for anything else.
    static int RetryAfterSeconds(const QByteArray &value, const QDateTime &now);
    // "302 Found with a Location that cannot be followed (<problem>)".
    static QByteArray UnusableLocation(int status, const QByteArray &problem);
};
