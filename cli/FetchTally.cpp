#include "cli/FetchTally.h"

#include <algorithm>

void TFetchTally::AddFinished(QDate date, const QString &title, const QString &expansion,
                              const QString &result, bool stored)
{
    if (stored) {
        ++Fetched;
        return;
    }
    if (++Failed == 1)
        FirstFailure = {date, title, expansion, result};
}

void TFetchTally::AddStopped()
{
    ++Stopped;
}

void TFetchTally::AddAlreadyThere(const QList<TListRow> &rows)
{
    const QByteArray fetched = RowCaption::Fetched();
    AlreadyThere += int(std::count_if(rows.cbegin(), rows.cend(),
                                      [&](const TListRow &row) { return row.Caption == fetched; }));
}

QString TFetchTally::SummaryLine() const
{
    QString line = tr("%1 fetched, %2 already there, %3 skipped, %4 failed")
                       .arg(Fetched)
                       .arg(AlreadyThere)
                       .arg(Skipped)
                       .arg(Failed);
    // Only a stopped run has it, so the usual line stays as scripts read it.
    if (Stopped > 0)
        line += tr(", %1 stopped").arg(Stopped);
    if (NotYetPublished > 0)
        line += tr(", %1 not yet published").arg(NotYetPublished);
    if (GivenUp > 0)
        line += tr(", %1 taken as not published").arg(GivenUp);
    return line;
}
