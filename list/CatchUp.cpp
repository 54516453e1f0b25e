#include "list/CatchUp.h"

#include <algorithm>

namespace CatchUp {

namespace {

QDate FirstDate(const TCompleted &completed, QDate today)
{
    // Nothing known that can be trusted: the whole window.
    if (!Trusted(completed, today))
        return today.addDays(1 - MaxDays);
    if (completed.Kind == TCompleted::TKind::Nothing || completed.Last == today)
        return today;
    return std::max(completed.Last.addDays(1), today.addDays(1 - MaxDays));
}

} // namespace

bool Trusted(const TCompleted &completed, QDate today)
{
    switch (completed.Kind) {
    case TCompleted::TKind::Nothing:
        return true;
    case TCompleted::TKind::Through:
        return completed.Last.isValid() && completed.Last <= today;
    case TCompleted::TKind::Unknown:
        break;
    }
    return false;
}

QList<QDate> Dates(const TCompleted &completed, QDate today)
{
    QList<QDate> dates;
    for (QDate d = FirstDate(completed, today); d <= today; d = d.addDays(1))
        dates.append(d);
    return dates;
}

TCompleted Advanced(const TCompleted &completed, QDate date, QDate today)
{
    if (date.isValid() && date == FirstDate(completed, today))
        return TCompleted::Through(date);
    return completed;
}

bool Completed(const QList<TListRow> &rows)
{
    const QByteArray fetched = RowCaption::Fetched();
    const QByteArray notDue = RowCaption::NotDue();
    return std::all_of(rows.cbegin(), rows.cend(), [&](const TListRow &row) {
        return row.Caption == fetched || row.Caption == notDue;
    });
}

} // namespace CatchUp
