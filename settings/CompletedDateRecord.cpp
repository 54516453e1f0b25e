#include "settings/CompletedDateRecord.h"

#include "settings/CompletedDates.h"
#include "settings/Workspace.h"

namespace CompletedDateRecord {

TState Read(const Workspace &workspace, QDate today)
{
    const Result<std::optional<QDate>> last =
        CompletedDates(workspace.Paths().StateDir).Last(workspace.Paths().SettingsFile);
    if (!last)
        return {CatchUp::TCompleted::Unknown(), last.error()};
    if (!*last)
        return {};
    TState state{CatchUp::TCompleted::Through(**last), {}};
    if (!CatchUp::Trusted(state.Completed, today)) {
        state.Problem = QStringLiteral("the catch-up state %1 names %2, after today")
                            .arg(CompletedDates(workspace.Paths().StateDir)
                                     .FileFor(workspace.Paths().SettingsFile),
                                 (*last)->toString(Qt::ISODate));
    }
    return state;
}

Result<CatchUp::TCompleted> AfterRun(const Workspace &workspace, QDate date, QDate today,
                                     const CatchUp::TCompleted &before)
{
    // The rows afresh: the files as the save folder holds them now.
    if (!CatchUp::Completed(workspace.RowsFor(date)))
        return before;
    const CatchUp::TCompleted after = CatchUp::Advanced(before, date, today);
    if (after == before)
        return before;
    const Result<void> remembered = CompletedDates(workspace.Paths().StateDir)
                                        .Remember(workspace.Paths().SettingsFile, after.Last);
    if (!remembered)
        return Fail(remembered.error());
    return after;
}

Result<void> AfterRun(const Workspace &workspace, QDate date, QDate today)
{
    const TState state = Read(workspace, today);
    const Result<CatchUp::TCompleted> after = AfterRun(workspace, date, today, state.Completed);
    if (!after)
        return Fail(after.error());
    // A state that cannot be trusted is told after the run.
    if (!state.Problem.isEmpty())
        return Fail(state.Problem);
    return Ok();
}

} // namespace CompletedDateRecord
