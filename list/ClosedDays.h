#pragma once

#include "util/Result.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

// A day of the year the provider closes every year ("Closed=12/31,01/02"). 02/29 is
// allowed and matches leap years only.
struct TMonthDay
{
    int Month = 1;
    int Day = 1;

    friend auto operator<=>(const TMonthDay &, const TMonthDay &) = default;
};

// The days the provider publishes nothing, from the settings' [Calendar] section:
//   Holidays=1                  national holidays (absent or 0: off)
//   Closed=12/31,01/02,01/03    days closed every year, MM/DD
//   ClosedDates=2027-05-06      single days closed, YYYY-MM-DD
// The lists are kept sorted and without repeats, so that two texts naming the same days
// give equal values.
struct TClosedDays
{
    bool NationalHolidays = false;
    QList<TMonthDay> Yearly;
    QList<QDate> Dates;

    friend bool operator==(const TClosedDays &, const TClosedDays &) = default;
};

namespace ClosedDays {

// The "Closed" text: entries MM/DD (one or two digits each) separated by commas, spaces
// and tabs around them allowed; an empty text is no day. An entry that is no day of any
// year (02/30, 13/01), is not of that form, holds a character outside ASCII (a
// full-width digit) or is empty (",," or a comma at either end) is refused with a
// message naming it.
Result<QList<TMonthDay>> ParseYearly(QStringView text);

// The "ClosedDates" text: entries YYYY-MM-DD (a four-digit year, one or two digits for
// the month and the day), otherwise as ParseYearly; 2027-02-29 is refused.
Result<QList<QDate>> ParseDates(QStringView text);

// The canonical texts to write back: sorted, zero-padded, joined by "," without spaces;
// empty for no day.
QString YearlyText(const QList<TMonthDay> &days);
QString DatesText(const QList<QDate> &dates);

// The one line of the settings dialog that holds both lists: entries separated by commas,
// each MM/DD (closed every year) or YYYY-MM-DD (closed once), told apart by their form
// ('-' makes a date); otherwise as ParseYearly and ParseDates, whose messages a faulty
// entry gets.
struct TClosedLine
{
    QList<TMonthDay> Yearly;
    QList<QDate> Dates;
};
Result<TClosedLine> ParseLine(QStringView text);
// The line for both lists: the yearly days, then the dates, each canonical as above.
QString LineText(const QList<TMonthDay> &yearly, const QList<QDate> &dates);

// Why the provider publishes nothing on `date`: "祝日（<name>）" when national
// holidays are on and it is one (JapaneseHolidayDisplayName), else "休業日" when it is a
// closed day; nothing on any other day.
std::optional<QString> Reason(const TClosedDays &closed, QDate date);

} // namespace ClosedDays
