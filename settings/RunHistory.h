#pragma once

#include "settings/HistoryRun.h"
#include "util/Result.h"

#include <QList>
#include <QString>

#include <chrono>

// What a history file holds.
struct THistory
{
    QList<THistoryRun> Runs; // in the order written, the oldest first
    int Damaged = 0;         // lines skipped because they failed their check
};

// The runs of each settings file, one record per run (see HistoryRecord), in one file per
// settings file in the user's state folder (TAppPaths::StateDir), named as the catch-up
// state is, from a hash of the settings file's canonical path: history-<hash>.jsonl.
//
// A run is added with one write at the end of the file while the writer holds the lock
// file history-<hash>.lock (util/FileLock), so that two processes never interleave their
// lines. A line cut short by a crash is skipped by the reader, and the next writer starts
// its own line after it. The file is kept to the runs of the last MaxDays days and to
// MaxBytes: when the oldest run is older, or the new run would take the file past MaxBytes,
// the runs that are kept are written to a new file that is renamed over the old one (down
// to PruneToBytes when the size was the reason, so that this is not done at every run).
class RunHistory
{
public:
    static constexpr int MaxDays = 90;
    static constexpr qint64 MaxBytes = 10 * 1024 * 1024;
    static constexpr qint64 PruneToBytes = 8 * 1024 * 1024;
    // How long Append waits for another writer to let go of the lock.
    static constexpr std::chrono::milliseconds LockPatience{10000};

    explicit RunHistory(QString stateDir);

    // The history file of `settingsFile`.
    QString FileFor(const QString &settingsFile) const;

    // Adds `run` at the end of the history of `settingsFile`, dropping the runs that end
    // more than MaxDays days before `run` ends (its end is "now"). An error says why the
    // run was not added (nothing at that name but a regular file is written to or
    // replaced); the history stays as it was.
    Result<void> Append(const QString &settingsFile, const THistoryRun &run) const;

    // The runs of `settingsFile`; none when there is no history yet. Of a file longer than
    // MaxBytes only the last MaxBytes are read. An error: something other than a regular
    // file at its name, or a file that cannot be read; the text names it and says why.
    Result<THistory> Read(const QString &settingsFile) const;

private:
    QString m_stateDir;
};
