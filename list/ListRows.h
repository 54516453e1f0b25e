#pragma once

#include "list/ClosedDays.h"
#include "list/FailureKind.h"
#include "list/UrlRec.h"

#include <QDate>
#include <QList>
#include <QString>

// What one row of the download list shows.
struct TListRow
{
    QByteArray Caption;   // "取得済み", "取得する" or "取得しない" (Shift-JIS)
    bool Checked = false; // fetch this row
    QByteArray Title;     // sub-item 0
    QByteArray Expansion; // sub-item 1: the template expanded for the provision date
    QByteArray Result;    // sub-item 2: result of the last fetch
    // Why the last fetch failed, and the status code of the server or proxy that refused
    // (HttpStatus, NoFile, ProxyRefused; else 0).
    TFailureKind Failure = TFailureKind::None;
    quint16 FailureCode = 0;

    friend bool operator==(const TListRow &, const TListRow &) = default;
};

namespace RowCaption {
QByteArray Fetched(); // "取得済み"
QByteArray ToFetch(); // "取得する"
QByteArray NotDue();  // "取得しない"
} // namespace RowCaption

// 1 for a Sunday ... 7 for a Saturday; only the calendar date counts.
int WeekdayOf(QDate date);

// The part of an expansion after its last '/'; all of it without '/'; empty when it
// ends with '/'.
QByteArray FileNameOf(const QByteArray &expansion);

// The local path of SaveDir + file name (both Shift-JIS bytes), joined as bytes: SaveDir
// ends with its separator, and an empty SaveDir means bare file names.
QString LocalPath(const QByteArray &saveDir, const QByteArray &fileName);

// True when a regular file (a folder does not count) of that name is in `saveDir`.
// An empty file name is never there.
bool FileExistsIn(const QByteArray &saveDir, const QByteArray &fileName);

// The rows for the provision date: expansion for `date`, due test on `selectedWeekday`
// (1..7; anything else makes no item due), one existence test per due item. Results
// are empty.
QList<TListRow> ComputeRows(const TUrlList &items, QDate date, int selectedWeekday,
                            const QByteArray &saveDir);

// As above, on a day the provider publishes nothing (ClosedDays::Reason): then every row
// is "取得しない", unticked, with the reason as its result, and no file is looked for.
QList<TListRow> ComputeRows(const TUrlList &items, QDate date, int selectedWeekday,
                            const QByteArray &saveDir, const TClosedDays &closed);
