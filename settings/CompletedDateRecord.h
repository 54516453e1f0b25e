#pragma once

#include "list/CatchUp.h"
#include "util/Result.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

class Workspace;

// The one rule by which every fetch (the window's, a plain or a catch-up fetch of the
// command line) records what it completed, and which files the provider answered "Not
// Found" for.
namespace CompletedDateRecord {

// What the state of the workspace's settings file says, as a catch-up takes it.
struct TState
{
    CatchUp::TCompleted Completed;
    // Why it cannot be trusted, for the caller to tell once: the state file cannot be read
    // (Completed is then unknown), or it names a date after today. Empty when it can.
    QString Problem;
};

// Reads the state of the workspace's settings file as of `today`.
TState Read(const Workspace &workspace, QDate today);

// After a run over the rows of `date`: counts a "Not Found" today for each file of
// `notFound` (expansions of `date`), then, when every file due that date is now in the save
// folder or taken as never published (CatchUp::GivenUp), counts the date as completed
// (CatchUp::Advanced); a run over today that did not complete it leaves it open for later
// (CatchUp::Begun). Remembers the result for the workspace's settings file when it changed,
// and gives it back. An error: the state file cannot be written, and stays as it was
// (`before`); for a warning only, the fetch itself is not affected by it.
Result<CatchUp::TCompleted> AfterRun(const Workspace &workspace, QDate date, QDate today,
                                     const CatchUp::TCompleted &before,
                                     const QList<QByteArray> &notFound = {});

// As above, with the state read afresh (the window's fetch). A state that cannot be read
// is left as it is, and is the error.
Result<void> AfterRun(const Workspace &workspace, QDate date, QDate today,
                      const QList<QByteArray> &notFound = {});

} // namespace CompletedDateRecord
