#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// What became of one due file in a run.
enum class THistoryOutcome
{
    Fetched,         // stored in the save folder by the run
    AlreadyThere,    // in the save folder before the run
    Failed,          // requested, or meant to be, and not stored
    GivenUp,         // failed for a passing reason and not tried again in the run
    NotYetPublished, // not on the site yet; a later run fetches it
    Stopped,         // its transfer, or the wait for its next try, was stopped by hand or signal
    Skipped,         // due, and never requested (the run ended before it, or it was unticked)
    Unknown,         // a name this version does not know, written by a newer one
};

// One file of a run.
struct THistoryFile
{
    QDate Date;       // the provision date it was due for
    QString Title;    // the data name
    QString FileName; // the file name in the save folder; empty when the item expands to none
    THistoryOutcome Outcome = THistoryOutcome::Unknown;
    QString OutcomeName; // the name as written, for an Unknown outcome
    qint64 Size = -1;    // bytes stored, for Fetched; -1 when not known
    QString Reason;      // why it failed, gave up or stopped; empty otherwise

    // Failed or given up: what the history marks as a failure.
    bool IsFailure() const
    {
        return Outcome == THistoryOutcome::Failed || Outcome == THistoryOutcome::GivenUp;
    }

    friend bool operator==(const THistoryFile &, const THistoryFile &) = default;
};

// One run of a front end over one or more provision dates.
struct THistoryRun
{
    static inline const QString Window = QStringLiteral("window");
    static inline const QString CommandLine = QStringLiteral("command");

    QDateTime Start;  // with the offset from UTC that the clock had where it ran
    QDateTime End;    // likewise
    QString FrontEnd; // Window or CommandLine (or a newer version's name)
    QList<QDate> Dates;
    QList<THistoryFile> Files;
    // Files left out because the record would have grown past its bound.
    int FilesLeftOut = 0;
    // What ended the run, when something did; empty otherwise.
    QString Failure;

    // A failed file, or a failure that ended the run.
    bool HasFailure() const
    {
        if (!Failure.isEmpty())
            return true;
        for (const THistoryFile &file : Files) {
            if (file.IsFailure())
                return true;
        }
        return false;
    }

    // The failure that ended the run, unless a file of the run gives it as its reason
    // (the file it cut short); empty when there is none.
    QString FailureOfItsOwn() const;

    friend bool operator==(const THistoryRun &, const THistoryRun &) = default;
};

// The runs to show, the newest first (by start time; among runs that started at the same
// moment the one written last): those started on `since` or later by the clock where they
// ran (every run for an invalid date), and when `failedOnly` only the runs with a failure,
// each with its failed files only.
QList<THistoryRun> HistoryToShow(const QList<THistoryRun> &written, bool failedOnly, QDate since);

// The names of the outcomes as the history file and the command line write them:
// "fetched", "already-there", "failed", "given-up", "not-yet-published", "stopped",
// "skipped".
namespace HistoryOutcomeName {
QString Of(THistoryOutcome outcome);
// Unknown for a name that is none of these.
THistoryOutcome Parse(const QString &name);
} // namespace HistoryOutcomeName
