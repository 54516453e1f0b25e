#include "settings/CompletedDateRecord.h"

#include "list/CatchUp.h"
#include "settings/CompletedDates.h"
#include "settings/Workspace.h"

namespace CompletedDateRecord {

Result<void> AfterRun(const Workspace &workspace, QDate date, QDate today)
{
    // The rows afresh: the files as the save folder holds them now.
    if (!CatchUp::Completed(workspace.RowsFor(date)))
        return Ok();
    const QString &settingsFile = workspace.Paths().SettingsFile;
    const CompletedDates dates(workspace.Paths().StateDir);
    const Result<std::optional<QDate>> last = dates.Last(settingsFile);
    // An unreadable state file counts as nothing remembered, and is told.
    const std::optional<QDate> before = last ? *last : std::nullopt;
    const std::optional<QDate> after = CatchUp::Advanced(before, date, today);
    if (after && after != before) {
        const Result<void> remembered = dates.Remember(settingsFile, *after);
        if (!remembered)
            return remembered;
    }
    if (!last)
        return Fail(last.error());
    return Ok();
}

} // namespace CompletedDateRecord
