#include "fetch/HttpDate.h"

#include "util/StrParse.h"

#include <array>

namespace {

using StrParse::TCursor;

constexpr std::array<const char *, 7> ShortDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char *, 7> LongDays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                  "Friday", "Saturday", "Sunday"};
constexpr std::array<const char *, 12> Months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr qint64 SecondsPerDay = 24 * 60 * 60;

// Takes one of `names` (either letter case) and returns its index, or -1.
template <std::size_t N> int TakeName(TCursor &at, const std::array<const char *, N> &names)
{
    for (std::size_t i = 0; i < N; ++i) {
        const QByteArrayView name(names[i]);
        const QByteArrayView rest = at.Rest();
        if (rest.size() >= name.size() &&
            rest.first(name.size()).compare(name, Qt::CaseInsensitive) == 0) {
            at.Take(rest.first(name.size()));
            return int(i);
        }
    }
    return -1;
}

// Exactly `count` decimal digits.
std::optional<int> TakeDigits(TCursor &at, int count)
{
    const qsizetype start = at.Pos();
    const StrParse::TNumber n = at.Decimal(9999);
    if (!n.Ok() || at.Pos() - start != count)
        return std::nullopt;
    return int(n.Value);
}

struct TTime
{
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

// "08:49:37"; a second of 60 is a leap second.
std::optional<TTime> TakeTime(TCursor &at)
{
    const std::optional<int> hour = TakeDigits(at, 2);
    if (!hour || !at.Take(":"))
        return std::nullopt;
    const std::optional<int> minute = TakeDigits(at, 2);
    if (!minute || !at.Take(":"))
        return std::nullopt;
    const std::optional<int> second = TakeDigits(at, 2);
    if (!second || *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    return TTime{*hour, *minute, *second};
}

bool LeapYear(qint64 year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(qint64 year, int month)
{
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapYear(year) ? 29 : Days[month - 1];
}

std::optional<qint64> Seconds(qint64 year, int month, int day, const TTime &time)
{
    if (day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    return HttpDate::DaysFromCivil(year, month, day) * SecondsPerDay + time.Hour * 3600 +
           time.Minute * 60 + time.Second;
}

// The year of the proleptic Gregorian calendar in which `seconds` after 1970 fall.
qint64 YearOf(qint64 seconds)
{
    qint64 days = seconds / SecondsPerDay - (seconds % SecondsPerDay < 0 ? 1 : 0);
    // Howard Hinnant's civil_from_days, only as far as the year.
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthIndex = (5 * dayOfYear + 2) / 153; // March is 0
    return yearOfEra + era * 400 + (monthIndex >= 10 ? 1 : 0);
}

// "06 Nov 1994 08:49:37 GMT", after "Sun, ".
std::optional<qint64> ImfFixdate(TCursor &at)
{
    const std::optional<int> day = TakeDigits(at, 2);
    if (!day || !at.Take(" "))
        return std::nullopt;
    const int month = TakeName(at, Months);
    if (month < 0 || !at.Take(" "))
        return std::nullopt;
    const std::optional<int> year = TakeDigits(at, 4);
    if (!year || !at.Take(" "))
        return std::nullopt;
    const std::optional<TTime> time = TakeTime(at);
    if (!time || !at.Take(" GMT") || !at.AtEnd())
        return std::nullopt;
    return Seconds(*year, month + 1, *day, *time);
}

// "06-Nov-94 08:49:37 GMT", after "Sunday, ".
std::optional<qint64> Rfc850Date(TCursor &at, qint64 nowSeconds)
{
    const std::optional<int> day = TakeDigits(at, 2);
    if (!day || !at.Take("-"))
        return std::nullopt;
    const int month = TakeName(at, Months);
    if (month < 0 || !at.Take("-"))
        return std::nullopt;
    const std::optional<int> shortYear = TakeDigits(at, 2);
    if (!shortYear || !at.Take(" "))
        return std::nullopt;
    const std::optional<TTime> time = TakeTime(at);
    if (!time || !at.Take(" GMT") || !at.AtEnd())
        return std::nullopt;
    const qint64 now = YearOf(nowSeconds);
    qint64 year = now - now % 100 + *shortYear; // may be negative only far before 1970
    if (year > now + 50)
        year -= 100;
    else if (year < now - 49)
        year += 100;
    return Seconds(year, month + 1, *day, *time);
}

// "Nov  6 08:49:37 1994", after "Sun ".
std::optional<qint64> AsctimeDate(TCursor &at)
{
    const int month = TakeName(at, Months);
    if (month < 0 || !at.Take(" "))
        return std::nullopt;
    const std::optional<int> day = at.Take(" ") ? TakeDigits(at, 1) : TakeDigits(at, 2);
    if (!day || !at.Take(" "))
        return std::nullopt;
    const std::optional<TTime> time = TakeTime(at);
    if (!time || !at.Take(" "))
        return std::nullopt;
    const std::optional<int> year = TakeDigits(at, 4);
    if (!year || !at.AtEnd())
        return std::nullopt;
    return Seconds(*year, month + 1, *day, *time);
}

} // namespace

std::optional<qint64> HttpDate::Parse(QByteArrayView text, qint64 nowSeconds)
{
    TCursor at(text);
    // The long names first: each begins with its short one.
    if (TakeName(at, LongDays) >= 0)
        return at.Take(", ") ? Rfc850Date(at, nowSeconds) : std::nullopt;
    if (TakeName(at, ShortDays) < 0)
        return std::nullopt;
    if (at.Take(", "))
        return ImfFixdate(at);
    if (at.Take(" "))
        return AsctimeDate(at);
    return std::nullopt;
}

qint64 HttpDate::DaysFromCivil(qint64 year, int month, int day)
{
    // Howard Hinnant's days_from_civil: years counted from March, so that the leap day
    // comes last.
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}
