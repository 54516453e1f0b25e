#pragma once

#include "list/ListRows.h"

#include <QDate>
#include <QList>

#include <optional>

// Which provision dates a catch-up fetches, and when the remembered last completed date
// moves on. Pure: today's date is always given.
//
// A catch-up fetches every date from the day after the last completed one through today,
// oldest first, and no more than the MaxDays newest of them. It always includes today,
// as a plain fetch does: with today remembered, or nothing, or a date after today (the
// clock was set back, so the date is not trusted), it fetches today only. A fetch of
// today when every file is there sends no request.
namespace CatchUp {

// The most dates one catch-up fetches: today and the 30 days before it.
constexpr int MaxDays = 31;

// The dates to fetch, oldest first; never empty.
QList<QDate> Dates(std::optional<QDate> lastCompleted, QDate today);

// The last completed date to remember once `completed` has completed. It moves to
// `completed` only when that is the first date a catch-up would fetch now, so that no
// date before it is left out: a date completed by hand after a gap, or after a date that
// failed, leaves it where it was (its files are there, so a later catch-up sends no
// request for them). Dates beyond the MaxDays limit count as given up.
std::optional<QDate> Advanced(std::optional<QDate> lastCompleted, QDate completed, QDate today);

// True when every file due on the rows' date is in the save folder: no row is due
// ("取得する") without its file. `rows` are the date's rows after its run, as the run left
// them or as ComputeRows gives them afresh. A date with nothing due is complete; a due
// row whose file name is empty never is.
bool Completed(const QList<TListRow> &rows);

} // namespace CatchUp
