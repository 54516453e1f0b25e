#pragma once

#include <QByteArray>
#include <QList>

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
    // The seconds the Retry-After values of one response ask for: the longest wait of
    // those that can be read, as delta-seconds or as an HTTP date (see HttpDate) seen from
    // `nowSeconds` (seconds since 1970 UTC); a date in the past asks for 0. -1 when no
    // value can be read.
    static int RetryAfterSeconds(const QList<QByteArray> &values, qint64 nowSeconds);
    // "302 Found with a Location that cannot be followed (<problem>)".
    static QByteArray UnusableLocation(int status, const QByteArray &problem);
};
