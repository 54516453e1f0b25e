#include "list/CatchUp.h"

#include <algorithm>

namespace CatchUp {

namespace {

// A remembered date counts only while it is not after today.
std::optional<QDate> Trusted(std::optional<QDate> lastCompleted, QDate today)
{
    if (lastCompleted && lastCompleted->isValid() && *lastCompleted <= today)
        return lastCompleted;
    return std::nullopt;
}

QDate FirstDate(std::optional<QDate> lastCompleted, QDate today)
{
    const std::optional<QDate> last = Trusted(lastCompleted, today);
    if (!last || *last == today)
        return today;
    return std::max(last->addDays(1), today.addDays(1 - MaxDays));
}

} // namespace

QList<QDate> Dates(std::optional<QDate> lastCompleted, QDate today)
{
    QList<QDate> dates;
    for (QDate d = FirstDate(lastCompleted, today); d <= today; d = d.addDays(1))
        dates.append(d);
    return dates;
}

std::optional<QDate> Advanced(std::optional<QDate> lastCompleted, QDate completed, QDate today)
{
    if (completed.isValid() && completed == FirstDate(lastCompleted, today))
        return completed;
    return lastCompleted;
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
