#pragma once

#include "util/Result.h"

#include <QDate>

class Workspace;

// The one rule by which every fetch (the window's, a plain or a catch-up fetch of the
// command line) moves the remembered last completed date on.
namespace CompletedDateRecord {

// After a run over the rows of `date`: when every file due that date is now in the save
// folder, remembers the date as CatchUp::Advanced allows, for the workspace's settings
// file. An error (a state file that cannot be read or written) is for a warning only:
// the fetch itself is not affected by it.
Result<void> AfterRun(const Workspace &workspace, QDate date, QDate today);

} // namespace CompletedDateRecord
