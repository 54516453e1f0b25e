#pragma once

#include "list/ListRows.h"

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QString>

// What a fetch did with the due files of its dates, for the line that sums the run up and
// for the notification of a failed run.
struct TFetchTally
{
    Q_DECLARE_TR_FUNCTIONS(FetchTally)

public:
    // A file that the run is done with, as the notification names it.
    struct TFile
    {
        QDate Date;
        QString Title;
        QString Expansion;
        QString Result;
    };

    int Fetched = 0;      // stored in the save folder by this run
    int AlreadyThere = 0; // due, and in the save folder before the run
    int Skipped = 0;      // due, and never requested
    int Failed = 0;       // requested, or meant to be, and not stored
    int Stopped = 0;      // cut short, or kept from its next try, by a stop signal
    TFile FirstFailure;   // the first failed file, each text in one printable line
    // "Not Found" and no failure: today's file, which the provider publishes later, or a
    // past date's file already not found earlier today, asked for again tomorrow.
    int NotYetPublished = 0;
    // "Not Found" on CatchUp::GiveUpDays days: taken as never published, no failure.
    int GivenUp = 0;
    QString FirstGivenUp; // "<date> <title>: <expansion>" of the first of them

    // Counts a file of the provision date `date` that the run is done with, and remembers the
    // first that failed.
    void AddFinished(QDate date, const QString &title, const QString &expansion,
                     const QString &result, bool stored);
    // Counts a file whose transfer, or the wait for its next try, a stop signal ended: the
    // file did not fail, the command was stopped.
    void AddStopped();
    // Counts the rows of a date, taken before its run, whose files are there already.
    void AddAlreadyThere(const QList<TListRow> &rows);

    // "3 fetched, 2 already there, 0 skipped, 1 failed", then ", 1 stopped" after it when a
    // stop signal ended a file, ", 1 not yet published" and ", 1 taken as not published"
    // when there are such files; in the language of the installed message catalogue.
    QString SummaryLine() const;
};
