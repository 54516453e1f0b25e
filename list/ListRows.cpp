#include "list/ListRows.h"

#include "list/ExpandTemplate.h"
#include "util/SjisCodec.h"

namespace RowCaption {
QByteArray Fetched() { return QByteArray("\x8e\xe6\x93\xbe\x8d\xcf\x82\xdd"); }
QByteArray ToFetch() { return QByteArray("\x8e\xe6\x93\xbe\x82\xb7\x82\xe9"); }
QByteArray NotDue() { return QByteArray("\x8e\xe6\x93\xbe\x82\xb5\x82\xc8\x82\xa2"); }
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

QList<TListRow> ComputeRows(const TUrlList &items, QDate date, int, const QByteArray &)
{
    QList<TListRow> rows; // placeholder
    for (const TUrlRec &item : items)
        rows.append(TListRow{RowCaption::NotDue(), false, item.Title, ExpandTemplate(item.Url, date), {}});
    return rows;
}
