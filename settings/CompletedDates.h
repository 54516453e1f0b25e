#pragma once

#include "util/Result.h"

#include <QDate>
#include <QString>

#include <optional>

// The last completed provision date of each settings file, kept in the user's state folder
// (TAppPaths::StateDir) in one small text file per settings file:
//
//     # Quorvin: the last provision date whose every due file was in the save folder
//     completed=2000-05-17
//     settings=/home/member/.config/quarvin/quarvin.INI
//
// The file is named from a hash of the settings file's canonical absolute path, so that
// each settings file keeps its own date whatever name it is given by; the path inside is
// for whoever reads the file. A new date is written to a new file, synced to disk and
// renamed over the old one, so the file always holds one whole date. The folder is made
// readable by its owner only.
class CompletedDates
{
public:
    explicit CompletedDates(QString stateDir);

    // The state file of `settingsFile`.
    QString FileFor(const QString &settingsFile) const;

    // The date remembered for `settingsFile`; none when nothing is remembered yet. A state
    // file that cannot be read or holds no date is an error whose text says so, to be shown
    // as a warning: the caller goes on as if nothing were remembered.
    Result<std::optional<QDate>> Last(const QString &settingsFile) const;

    // Remembers `date` as the last completed date of `settingsFile`. On failure the date
    // remembered before stays as it was.
    Result<void> Remember(const QString &settingsFile, QDate date) const;

private:
    QString m_stateDir;
};
