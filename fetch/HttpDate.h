#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

// Reads an HTTP date (RFC 9110 section 5.6.7) in any of its three forms, always GMT:
//   IMF-fixdate  "Sun, 06 Nov 1994 08:49:37 GMT"
//   RFC 850      "Sunday, 06-Nov-94 08:49:37 GMT"
//   asctime      "Sun Nov  6 08:49:37 1994"
// Day and month names are read in either letter case; the day name is not checked
// against the date. Anything else, a day the month does not have or a time out of range
// included, is no date.
class HttpDate
{
public:
    // The seconds since 1970-01-01 00:00:00 UTC that `text` names. `nowSeconds`, on the
    // same scale, places the two-digit year of the RFC 850 form: the year with those
    // digits from 49 years before now to 50 years after it, so a date that would lie more
    // than 50 years ahead is taken from the past century, as RFC 9110 asks.
    static std::optional<qint64> Parse(QByteArrayView text, qint64 nowSeconds);

    // The days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
    static qint64 DaysFromCivil(qint64 year, int month, int day);
};
