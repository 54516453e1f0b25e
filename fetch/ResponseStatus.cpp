#include "fetch/ResponseStatus.h"

#include "fetch/HttpDate.h"
#include "util/StrParse.h"

#include <limits>

namespace {

// The reason phrases of RFC 9110 for the statuses a GET may end with below 400.
const char *StandardReason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 203:
        return "Non-Authoritative Information";
    case 204:
        return "No Content";
    case 205:
        return "Reset Content";
    case 206:
        return "Partial Content";
    case 300:
        return "Multiple Choices";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 305:
        return "Use Proxy";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    default:
        return nullptr;
    }
}

} // namespace

QByteArray ResponseStatus::Name(int status)
{
    const QByteArray number = QByteArray::number(status);
    const char *reason = StandardReason(status);
    return reason ? number + ' ' + reason : number;
}

QByteArray ResponseStatus::NoFile(int status)
{
    if (status == 204 || status == 304)
        return Name(status) + ": no file was sent";
    if (status >= 300 && status < 400)
        return Name(status) + " without a Location";
    return {};
}

QByteArray ResponseStatus::UnusableLocation(int status, const QByteArray &problem)
{
    return Name(status) + " with a Location that cannot be followed (" + problem + ')';
}

bool ResponseStatus::Temporary(int status)
{
    switch (status) {
    case 408: // Request Timeout
    case 429: // Too Many Requests
    case 500: // Internal Server Error
    case 502: // Bad Gateway
    case 503: // Service Unavailable
    case 504: // Gateway Timeout
        return true;
    default:
        return false;
    }
}

int ResponseStatus::RetryAfterSeconds(const QList<QByteArray> &values, qint64 nowSeconds)
{
    const int most = std::numeric_limits<int>::max();
    int longest = -1;
    for (const QByteArray &value : values) {
        const StrParse::TNumber seconds = StrParse::Decimal(value, most);
        if (seconds.Ok()) {
            longest = qMax(longest, int(seconds.Value));
        } else if (seconds.Error == StrParse::NumberError::TooLarge) {
            longest = most;
        } else if (const std::optional<qint64> at = HttpDate::Parse(value, nowSeconds)) {
            // Seen from this machine's clock, as curl does.
            longest = qMax(longest, int(qBound(qint64(0), *at - nowSeconds, qint64(most))));
        }
    }
    return longest;
}
