#pragma once

#include "util/FileLock.h"
#include "util/Result.h"

#include <QDate>
#include <QString>

#include <chrono>
#include <optional>

// The last completed provision date of each settings file, kept in the user's state folder
// (TAppPaths::StateDir) in one small text file per settings file, its catch-up state:
//
//     # Quorvin: the catch-up state of one settings file
//     format=1
//     completed=2000-05-17
//     settings=/home/member/.config/quarvin/quarvin.INI
//
// The file is named from a hash of the settings file's canonical absolute path, so that
// each settings file keeps its own date whatever name it is given by; the path inside is
// for whoever reads the file. A new date is written to a new file, synced to disk and
// renamed over the old one, so the file always holds one whole date. The folder is made
// readable by its owner only.
//
// The format is lines of key=value, comment lines starting with '#' and empty lines, in
// this version and every later one; a later one that adds keys says so with a higher
// format= number. A file without format= is of format 1, as written before it was there.
// A file of format 1 is read strictly: any other key, a key twice, a line without '=' or
// a date that is not exactly YYYY-MM-DD of the calendar makes it unreadable. A file of a
// higher format is not read, and says so, but is not taken for damaged.
class CompletedDates
{
public:
    // The format this version writes and reads.
    static constexpr int Format = 1;
    // A state file is a few lines; anything longer is not one, and is not read.
    static constexpr qint64 MaxStateBytes = 64 * 1024;

    explicit CompletedDates(QString stateDir);

    // The state file of `settingsFile`.
    QString FileFor(const QString &settingsFile) const;

    // The date remembered for `settingsFile`; none when nothing is remembered yet. A state
    // file that cannot be read (not a regular file, longer than MaxStateBytes, damaged or of
    // a newer format) is an error whose text names it and says why.
    Result<std::optional<QDate>> Last(const QString &settingsFile) const;

    // Takes the lock that keeps a second fetch with `settingsFile` out while one runs: a
    // file of its own beside the state file (which is replaced, not written in place),
    // made with the state folder when missing. Waits up to `patience` while another
    // process holds it, then gives back a FileLock that holds nothing. An error names the
    // lock file and says why it cannot be taken.
    Result<FileLock> Lock(const QString &settingsFile, std::chrono::milliseconds patience) const;

    // Remembers `date` as the last completed date of `settingsFile`. On failure the date
    // remembered before stays as it was.
    Result<void> Remember(const QString &settingsFile, QDate date) const;

private:
    QString m_stateDir;
};
