#include "list/CatchUp.h"

#include <algorithm>

namespace CatchUp {

namespace {

QDate WindowStart(QDate today)
{
    return today.addDays(1 - MaxDays);
}

// The first date a catch-up would fetch: the day after Last, or the window's first day.
QDate FirstDate(const TCompleted &completed, QDate today)
{
    // Nothing known that can be trusted: the whole window.
    if (!Trusted(completed, today))
        return WindowStart(today);
    if (completed.Kind == TCompleted::TKind::Nothing || completed.Last == today)
        return today;
    return std::max(completed.Last.addDays(1), WindowStart(today));
}

// Moves Last over the dates before the window and over the completed dates that follow it
// without a gap; keeps in Also only the dates after Last.
void Close(TCompleted &c, QDate today)
{
    c.Last = std::max(c.Last, WindowStart(today).addDays(-1));
    std::sort(c.Also.begin(), c.Also.end());
    c.Also.erase(std::unique(c.Also.begin(), c.Also.end()), c.Also.end());
    qsizetype taken = 0;
    while (taken < c.Also.size() && c.Also[taken] <= c.Last.addDays(1)) {
        c.Last = std::max(c.Last, c.Also[taken]);
        ++taken;
    }
    c.Also.remove(0, taken);
}

const TNotFound *Find(const TCompleted &c, QDate date, const QByteArray &expansion)
{
    const auto found =
        std::find_if(c.NotFound.cbegin(), c.NotFound.cend(), [&](const TNotFound &n) {
            return n.Date == date && n.Expansion == expansion;
        });
    return found == c.NotFound.cend() ? nullptr : &*found;
}

} // namespace

bool Trusted(const TCompleted &completed, QDate today)
{
    switch (completed.Kind) {
    case TCompleted::TKind::Nothing:
        return true;
    case TCompleted::TKind::Through:
        return completed.Last.isValid() && completed.Last <= today &&
               std::all_of(completed.Also.cbegin(), completed.Also.cend(),
                           [&](QDate d) { return d.isValid() && d <= today; });
    case TCompleted::TKind::Unknown:
        break;
    }
    return false;
}

bool IsCompleted(const TCompleted &completed, QDate date)
{
    return completed.Kind == TCompleted::TKind::Through && date.isValid() &&
           (date <= completed.Last || completed.Also.contains(date));
}

QList<QDate> Dates(const TCompleted &completed, QDate today)
{
    const bool trusted = Trusted(completed, today);
    QList<QDate> dates;
    for (QDate d = FirstDate(completed, today); d <= today; d = d.addDays(1)) {
        if (d == today || !trusted || !completed.Also.contains(d))
            dates.append(d);
    }
    return dates;
}

TCompleted Advanced(const TCompleted &completed, QDate date, QDate today)
{
    if (!date.isValid() || date > today || date < WindowStart(today))
        return completed;
    if (completed.Kind == TCompleted::TKind::Nothing && date != today)
        return completed;
    if (Trusted(completed, today) && IsCompleted(completed, date))
        return completed;
    TCompleted after = Rebased(completed, today);
    after.Also.append(date);
    Close(after, today);
    return Pruned(after, today);
}

TCompleted Begun(const TCompleted &completed, QDate today)
{
    if (completed.Kind != TCompleted::TKind::Nothing || !today.isValid())
        return completed;
    return Pruned(Rebased(completed, today), today);
}

TCompleted Rebased(const TCompleted &completed, QDate today)
{
    TCompleted rebased = completed;
    if (completed.Kind == TCompleted::TKind::Nothing)
        rebased = TCompleted::Through(today.addDays(-1));
    else if (!Trusted(completed, today))
        rebased = TCompleted::Through(WindowStart(today).addDays(-1));
    rebased.NotFound = completed.NotFound;
    return rebased;
}

int NotFoundDays(const TCompleted &completed, QDate date, const QByteArray &expansion, QDate today,
                 bool foundMissingToday)
{
    const TNotFound *found = Find(completed, date, expansion);
    const int days = found ? found->Days : 0;
    const bool newDay = foundMissingToday && date <= today && (!found || found->LastDay != today);
    return std::min(days + (newDay ? 1 : 0), GiveUpDays);
}

TCompleted CountNotFound(const TCompleted &completed, QDate date, const QByteArray &expansion,
                         QDate today)
{
    if (!date.isValid() || date > today || date < WindowStart(today))
        return completed;
    TCompleted after = Rebased(completed, today);
    const int days = NotFoundDays(completed, date, expansion, today, true);
    const auto found =
        std::find_if(after.NotFound.begin(), after.NotFound.end(), [&](const TNotFound &n) {
            return n.Date == date && n.Expansion == expansion;
        });
    if (found != after.NotFound.end()) {
        found->Days = days;
        found->LastDay = today;
    } else {
        after.NotFound.append(TNotFound{date, expansion, days, today});
        std::stable_sort(after.NotFound.begin(), after.NotFound.end(),
                         [](const TNotFound &a, const TNotFound &b) { return a.Date < b.Date; });
    }
    return after;
}

bool GivenUp(const TCompleted &completed, QDate date, const QByteArray &expansion, QDate today)
{
    return date < today && NotFoundDays(completed, date, expansion, today) >= GiveUpDays;
}

TCompleted Pruned(const TCompleted &completed, QDate today)
{
    if (completed.Kind != TCompleted::TKind::Through || !Trusted(completed, today))
        return completed;
    TCompleted pruned = completed;
    Close(pruned, today);
    pruned.NotFound.removeIf([&](const TNotFound &n) {
        return n.Date < WindowStart(today) || n.Date > today || IsCompleted(pruned, n.Date);
    });
    return pruned;
}

bool Completed(const QList<TListRow> &rows)
{
    const QByteArray fetched = RowCaption::Fetched();
    const QByteArray notDue = RowCaption::NotDue();
    return std::all_of(rows.cbegin(), rows.cend(), [&](const TListRow &row) {
        return row.Caption == fetched || row.Caption == notDue;
    });
}

bool Completed(const QList<TListRow> &rows, const TCompleted &completed, QDate date, QDate today)
{
    const QByteArray fetched = RowCaption::Fetched();
    const QByteArray notDue = RowCaption::NotDue();
    return std::all_of(rows.cbegin(), rows.cend(), [&](const TListRow &row) {
        return row.Caption == fetched || row.Caption == notDue ||
               (row.Caption == RowCaption::ToFetch() && !FileNameOf(row.Expansion).isEmpty() &&
                GivenUp(completed, date, row.Expansion, today));
    });
}

} // namespace CatchUp
