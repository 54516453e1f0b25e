#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// Japan's national holidays as the national holidays law (国民の祝日に関する法律) and the
// laws beside it made them, each year by the rules in force that year: the fixed days and
// their changes, the Monday holidays (from 2000 and 2003), 春分の日 and 秋分の日 by the
// astronomical formula, the substitute holiday (from 1973-04-12), the day between two
// holidays (from 1985-12-27), the one-off days, and the days moved for the Tokyo games
// (2020, 2021).
//
// Only 1948-07-20, the day the law came into force, through 2099-12-31 is covered:
// before and after, no day is a holiday. The government names each year's equinox days
// the February before; the formula gives every one of them published so far (through
// 2027), and is all there is for the years after.
//
// Names are those of the Cabinet Office's list (syukujitsu.csv): a substitute holiday
// and a day between two holidays are both "休日", the days of the enthronement in 2019
// are "休日（祝日扱い）", the royal weddings "結婚の儀", and 2019's second Monday of
// October "体育の日（スポーツの日）". HolidayKind tells the first two apart.
//
// Pure functions: nothing is kept between calls, so any thread may call them. One call
// works out the year it needs (about 20 days) on the stack.

enum class HolidayKind
{
    National,   // a 国民の祝日, or a day a law of its own made a holiday (treated as one)
    Substitute, // 振替休日: for a national holiday on a Sunday (law art. 3 (2))
    Between,    // 国民の休日: a day between two national holidays (law art. 3 (3))
};

struct TJapaneseHoliday
{
    QDate Date;
    QString Name;
    HolidayKind Kind = HolidayKind::National;

    friend bool operator==(const TJapaneseHoliday &, const TJapaneseHoliday &) = default;
};

namespace JapaneseHolidays {

// The first and the last day covered.
QDate FirstCovered();
QDate LastCovered();

} // namespace JapaneseHolidays

// The holiday's name when `date` is one; nothing for any other day, an invalid date, or
// a date outside the covered years.
std::optional<QString> JapaneseHolidayName(QDate date);

// Every holiday from `first` through `last`, in date order; empty when either is invalid
// or `first` is after `last`. For a calendar month or a catch-up's dates in one call.
QList<TJapaneseHoliday> JapaneseHolidaysBetween(QDate first, QDate last);

// The name to show a person: the list's name, except that a substitute holiday reads
// "振替休日", a day between two holidays "国民の休日", and the two days of the
// enthronement in 2019 the names their law gave them: "天皇の即位の日" (05-01) and
// "即位礼正殿の儀の行われる日" (10-22).
QString HolidayDisplayName(const TJapaneseHoliday &holiday);

// HolidayDisplayName of the holiday on `date`; nothing on any other day.
std::optional<QString> JapaneseHolidayDisplayName(QDate date);
