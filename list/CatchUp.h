#pragma once

#include "list/ListRows.h"

#include <QByteArray>
#include <QDate>
#include <QList>

// Which provision dates a catch-up fetches, which dates count as completed, and when a file
// the provider answers "Not Found" for is taken as never published. Pure: today's date is
// always given.
//
// A catch-up fetches every date not yet completed from the day after the last date through
// which all are completed up to today, oldest first, and no more than the MaxDays newest of
// them. Each date completes on its own: a date that stays open (a file failed) does not hold
// back the dates after it, which are remembered as completed and not fetched again. It always
// includes today, as a plain fetch does (with today completed its files are there and cost
// no request): with nothing remembered (the first catch-up) it fetches today only. When what is
// remembered cannot be trusted (the state cannot be read, or names a date after today: the clock
// was set back), it fetches all MaxDays dates, so that no missed date is lost; a date whose files
// are all there sends no request.
namespace CatchUp {

// The most dates one catch-up fetches: today and the 30 days before it.
constexpr int MaxDays = 31;
// A file of a past date that is "Not Found" on this many different days is taken as never
// published.
constexpr int GiveUpDays = 3;

// A file that the provider answered "Not Found" (404 or 410) for, on how many different
// days.
struct TNotFound
{
    QDate Date;           // the provision date
    QByteArray Expansion; // which file: the item's template expanded for Date (Shift-JIS)
    int Days = 0;         // the different days it was not found, 1..GiveUpDays
    QDate LastDay;        // the last of those days

    friend bool operator==(const TNotFound &, const TNotFound &) = default;
};

// What is remembered of the dates completed before.
struct TCompleted
{
    enum class TKind
    {
        Nothing, // nothing yet: the first catch-up
        Through, // every date through Last, and the dates in Also
        Unknown, // the state cannot be read
    };
    TKind Kind = TKind::Nothing;
    QDate Last;                // Through: every date through it is completed
    QList<QDate> Also;         // Through: the dates after Last completed on their own, ascending
    QList<TNotFound> NotFound; // Through: the files not found, by date, of open dates

    static TCompleted Through(QDate last, QList<QDate> also = {})
    {
        return {TKind::Through, last, std::move(also), {}};
    }
    static TCompleted Unknown() { return {TKind::Unknown, {}, {}, {}}; }
    bool operator==(const TCompleted &) const = default;
};

// False when `completed` cannot be trusted as of `today`: unknown, or a date after today
// (or no valid date).
bool Trusted(const TCompleted &completed, QDate today);

// True when `date` is remembered as completed.
bool IsCompleted(const TCompleted &completed, QDate date);

// The dates to fetch, oldest first; never empty.
QList<QDate> Dates(const TCompleted &completed, QDate today);

// What to remember once the date `date` has completed: it counts as completed, and Last
// moves on over every completed date that follows it without a gap. Dates before the
// MaxDays window count as given up; a date after today, or one before the window, changes
// nothing. From nothing remembered only today counts (a date done by hand before the first
// catch-up says nothing of the dates before it); from a state that cannot be trusted, the
// dates before the window count as completed.
TCompleted Advanced(const TCompleted &completed, QDate date, QDate today);

// What to remember after a run over today that did not complete it: from nothing
// remembered, the dates through yesterday, so that today stays open for the next catch-up
// even when that comes tomorrow. Anything else is kept.
TCompleted Begun(const TCompleted &completed, QDate today);

// What a state that holds more than it does now starts from: nothing remembered the dates
// through yesterday; a state that cannot be trusted the dates before the window (the whole
// window is being caught up). A trusted state is kept. The counts of files not found stay.
TCompleted Rebased(const TCompleted &completed, QDate today);

// The different days the file `expansion` of `date` has been "Not Found" on, counting
// `today` as one of them when it was not found today (`foundMissingToday`).
int NotFoundDays(const TCompleted &completed, QDate date, const QByteArray &expansion, QDate today,
                 bool foundMissingToday = false);
// Counts a "Not Found" today for the file `expansion` of `date` (from a Rebased state); a
// second one on the same day counts once. A date after today, or one before the window,
// is not counted.
TCompleted CountNotFound(const TCompleted &completed, QDate date, const QByteArray &expansion,
                         QDate today);
// True when the file `expansion` of `date`, a date before today, has been "Not Found" on
// GiveUpDays different days: it is taken as never published.
bool GivenUp(const TCompleted &completed, QDate date, const QByteArray &expansion, QDate today);

// Drops what no catch-up needs any more: the dates before the window and the counts of
// completed dates, of dates before the window and of dates after today. A state that
// cannot be trusted is kept as it is.
TCompleted Pruned(const TCompleted &completed, QDate today);

// True when every file due on the rows' date is in the save folder: no row is due
// ("取得する") without its file. `rows` are the date's rows after its run, as the run left
// them or as ComputeRows gives them afresh. A date with nothing due is complete; a due
// row whose file name is empty never is.
bool Completed(const QList<TListRow> &rows);
// As above, with the files of `date` that are taken as never published (GivenUp) counting
// as there.
bool Completed(const QList<TListRow> &rows, const TCompleted &completed, QDate date, QDate today);

} // namespace CatchUp
