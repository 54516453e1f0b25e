#pragma once

#include "list/ListRows.h"

#include <QDate>
#include <QList>

// Which provision dates a catch-up fetches, and when the remembered last completed date
// moves on. Pure: today's date is always given.
//
// A catch-up fetches every date from the day after the last completed one through today,
// oldest first, and no more than the MaxDays newest of them. It always includes today,
// as a plain fetch does: with today remembered, or nothing (the first catch-up), it
// fetches today only. When what is remembered cannot be trusted (the state cannot be
// read, or names a date after today: the clock was set back), it fetches all MaxDays
// dates, so that no missed date is lost; a date whose files are all there sends no
// request.
namespace CatchUp {

// The most dates one catch-up fetches: today and the 30 days before it.
constexpr int MaxDays = 31;

// What is remembered of the dates completed before.
struct TCompleted
{
    enum class TKind
    {
        Nothing, // nothing yet: the first catch-up
        Through, // every date through Last
        Unknown, // the state cannot be read
    };
    TKind Kind = TKind::Nothing;
    QDate Last; // Through: the last completed date

    static TCompleted Through(QDate last) { return {TKind::Through, last}; }
    static TCompleted Unknown() { return {TKind::Unknown, {}}; }
    bool operator==(const TCompleted &) const = default;
};

// False when `completed` cannot be trusted as of `today`: unknown, or a date after today
// (or no valid date).
bool Trusted(const TCompleted &completed, QDate today);

// The dates to fetch, oldest first; never empty.
QList<QDate> Dates(const TCompleted &completed, QDate today);

// What to remember once the date `date` has completed. The last completed date moves to
// `date` only when that is the first date a catch-up would fetch now, so that no date
// before it is left out: a date completed by hand after a gap, or after a date that
// failed, leaves it where it was (its files are there, so a later catch-up sends no
// request for them). Dates beyond the MaxDays limit count as given up.
TCompleted Advanced(const TCompleted &completed, QDate date, QDate today);

// True when every file due on the rows' date is in the save folder: no row is due
// ("取得する") without its file. `rows` are the date's rows after its run, as the run left
// them or as ComputeRows gives them afresh. A date with nothing due is complete; a due
// row whose file name is empty never is.
bool Completed(const QList<TListRow> &rows);

} // namespace CatchUp
