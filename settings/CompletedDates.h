#pragma once

#include "list/CatchUp.h"
#include "util/FileLock.h"
#include "util/Result.h"

#include <QDate>
#include <QString>

#include <chrono>
#include <optional>

// What each settings file's catch-up has completed (see CatchUp::TCompleted), kept in the
// user's state folder (TAppPaths::StateDir) in one small text file per settings file, its
// catch-up state; the text is CatchUpStateText's:
//
//     # Quorvin: the catch-up state of one settings file
//     format=2
//     completed=2000-05-14
//     also=2000-05-16,2000-05-17
//     notfound=2000-05-15 2 2000-05-16 d/D20000515.txt
//     settings=/home/member/.config/quarvin/quarvin.INI
//
// The file is named from a hash of the settings file's canonical absolute path, so that
// each settings file keeps its own state whatever name it is given by; the path inside is
// for whoever reads the file. A new state is written to a new file, synced to disk and
// renamed over the old one, so the file always holds one whole state. The folder is made
// readable by its owner only.
//
// The format is lines of key=value, comment lines starting with '#' and empty lines, in
// this version and every later one; a later one that adds keys says so with a higher
// format= number. A file without format= is of format 1, as written before it was there;
// format 1 files (one completed date) are read as before. A file is read strictly (see
// CatchUpStateText): anything this version would not write makes it unreadable. A file of
// a higher format is not read, and says so, but is not taken for damaged.
class CompletedDates
{
public:
    // A state file is a few lines, and a line for each file not found of a 31-day window;
    // anything longer is not one, and is not read. The writer keeps within it.
    static constexpr qint64 MaxStateBytes = 256 * 1024;

    explicit CompletedDates(QString stateDir);

    // The state file of `settingsFile`.
    QString FileFor(const QString &settingsFile) const;

    // The state remembered for `settingsFile` (a Through state); none when nothing is
    // remembered yet. A state file that cannot be read (not a regular file, longer than
    // MaxStateBytes, damaged or of a newer format) is an error whose text names it and says
    // why.
    Result<std::optional<CatchUp::TCompleted>> Read(const QString &settingsFile) const;
    // Its date through which every date is completed, as Read.
    Result<std::optional<QDate>> Last(const QString &settingsFile) const;

    // Takes the lock that keeps a second fetch with `settingsFile` out while one runs: a
    // file of its own beside the state file (which is replaced, not written in place),
    // made with the state folder when missing. Waits up to `patience` while another
    // process holds it, then gives back a FileLock that holds nothing. An error names the
    // lock file and says why it cannot be taken.
    Result<FileLock> Lock(const QString &settingsFile, std::chrono::milliseconds patience) const;

    // Remembers `completed`, a Through state, for `settingsFile`. On failure the state
    // remembered before stays as it was.
    Result<void> Remember(const QString &settingsFile, const CatchUp::TCompleted &completed) const;
    // Remembers every date through `date` as completed, and nothing more.
    Result<void> Remember(const QString &settingsFile, QDate date) const;

private:
    QString m_stateDir;
};
