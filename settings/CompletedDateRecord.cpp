#include "settings/CompletedDateRecord.h"

#include "settings/CompletedDates.h"
#include "settings/Workspace.h"

#include <QCoreApplication>

namespace CompletedDateRecord {

TState Read(const Workspace &workspace, QDate today)
{
    const CompletedDates dates(workspace.Paths().StateDir);
    const Result<std::optional<CatchUp::TCompleted>> read =
        dates.Read(workspace.Paths().SettingsFile);
    if (!read)
        return {CatchUp::TCompleted::Unknown(), read.error()};
    if (!*read)
        return {};
    TState state{**read, {}};
    if (!CatchUp::Trusted(state.Completed, today)) {
        QDate newest = state.Completed.Last;
        for (const QDate &d : std::as_const(state.Completed.Also))
            newest = std::max(newest, d);
        state.Problem =
            QCoreApplication::translate("CompletedDates", "the catch-up state %1 names %2, after "
                                                          "today")
                .arg(dates.FileFor(workspace.Paths().SettingsFile), newest.toString(Qt::ISODate));
    }
    return state;
}

Result<CatchUp::TCompleted> AfterRun(const Workspace &workspace, QDate date, QDate today,
                                     const CatchUp::TCompleted &before,
                                     const QList<QByteArray> &notFound)
{
    CatchUp::TCompleted after = before;
    for (const QByteArray &expansion : notFound)
        after = CatchUp::CountNotFound(after, date, expansion, today);
    // The rows afresh: the files as the save folder holds them now.
    if (CatchUp::Completed(workspace.RowsFor(date), after, date, today))
        after = CatchUp::Advanced(after, date, today);
    else if (date == today)
        after = CatchUp::Begun(after, today);
    after = CatchUp::Pruned(after, today);
    // Nothing that can be written: nothing remembered yet, or a state that cannot be read
    // and gained nothing.
    if (after == before || after.Kind != CatchUp::TCompleted::TKind::Through)
        return before;
    const Result<void> remembered =
        CompletedDates(workspace.Paths().StateDir).Remember(workspace.Paths().SettingsFile, after);
    if (!remembered)
        return Fail(remembered.error());
    return after;
}

Result<void> AfterRun(const Workspace &workspace, QDate date, QDate today,
                      const QList<QByteArray> &notFound)
{
    const TState state = Read(workspace, today);
    const Result<CatchUp::TCompleted> after =
        AfterRun(workspace, date, today, state.Completed, notFound);
    if (!after)
        return Fail(after.error());
    // A state that cannot be trusted is told after the run.
    if (!state.Problem.isEmpty())
        return Fail(state.Problem);
    return Ok();
}

} // namespace CompletedDateRecord
