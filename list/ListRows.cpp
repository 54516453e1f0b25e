#include "list/ListRows.h"

#include "list/ExpandTemplate.h"
#include "list/SaveDirProbe.h"
#include "util/NativeFile.h"
#include "util/SjisCodec.h"

namespace RowCaption {
QByteArray Fetched()
{
    return QByteArrayLiteral("\x8e\xe6\x93\xbe\x8d\xcf\x82\xdd");
}
QByteArray ToFetch()
{
    return QByteArrayLiteral("\x8e\xe6\x93\xbe\x82\xb7\x82\xe9");
}
QByteArray NotDue()
{
    return QByteArrayLiteral("\x8e\xe6\x93\xbe\x82\xb5\x82\xc8\x82\xa2");
}
} // namespace RowCaption

int WeekdayOf(QDate date)
{
    return date.dayOfWeek() % 7 + 1;
}

QByteArray FileNameOf(const QByteArray &expansion)
{
    return expansion.mid(expansion.lastIndexOf('/') + 1);
}

QString LocalPath(const QByteArray &saveDir, const QByteArray &fileName)
{
    return SjisCodec::ToUnicode(saveDir + fileName);
}

bool FileExistsIn(const QByteArray &saveDir, const QByteArray &fileName)
{
    // An empty name would test SaveDir itself, which is a folder. One system call per due
    // item: a rebuild of a long list is dominated by these calls, and QFileInfo would add
    // its own path handling and caching around the same call.
    return !fileName.isEmpty() && NativeFile::IsRegularFile(LocalPath(saveDir, fileName));
}

QList<TListRow> ComputeRows(const TUrlList &items, QDate date, int selectedWeekday,
                            const QByteArray &saveDir)
{
    const bool weekdayValid = selectedWeekday >= 1 && selectedWeekday <= 7;
    const SaveDirProbe probe(saveDir);
    QList<TListRow> rows;
    rows.reserve(items.size());
    for (const TUrlRec &item : items) {
        TListRow row;
        row.Title = item.Title;
        row.Expansion = ExpandTemplate(item.Url, date);
        if (weekdayValid && item.DayFlags[static_cast<std::size_t>(selectedWeekday - 1)]) {
            if (probe.HasFile(FileNameOf(row.Expansion))) {
                row.Caption = RowCaption::Fetched();
            } else {
                row.Caption = RowCaption::ToFetch();
                row.Checked = true;
            }
        } else {
            row.Caption = RowCaption::NotDue();
        }
        rows.append(std::move(row));
    }
    return rows;
}

QList<TListRow> ComputeRows(const TUrlList &items, QDate date, int selectedWeekday,
                            const QByteArray &saveDir, const TClosedDays &closed)
{
    const std::optional<QString> reason = ClosedDays::Reason(closed, date);
    if (!reason)
        return ComputeRows(items, date, selectedWeekday, saveDir);
    // Holiday names are all in Shift-JIS.
    const QByteArray result = SjisCodec::FromUnicodeLossy(*reason);
    QList<TListRow> rows;
    rows.reserve(items.size());
    for (const TUrlRec &item : items) {
        TListRow row;
        row.Caption = RowCaption::NotDue();
        row.Title = item.Title;
        row.Expansion = ExpandTemplate(item.Url, date);
        row.Result = result;
        rows.append(std::move(row));
    }
    return rows;
}
