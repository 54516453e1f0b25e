#pragma once

#include "cli/Command.h"
#include "fetch/FetchRun.h"
#include "fetch/HttpClient.h"
#include "fetch/RunRecorder.h"
#include "list/CatchUp.h"
#include "list/ListRows.h"
#include "util/StopSignals.h"

#include <QDate>
#include <QEventLoop>
#include <QObject>

class FetchOutput;
class Workspace;

// Fetches, date by date in the order given, every row that the window would tick for
// that date, with the window's fetch run. The rows of a date are computed when its turn
// comes, so a file fetched for an earlier date counts as present for the later ones.
// A failure that ends a run ends the command; so does a stop signal, which aborts the
// transfer under way first. After each date's run the date is remembered as completed
// when the rule of CompletedDateRecord allows it. A login refused by the site (401 to the
// member's credentials), which ends the run (see FetchRun), ends the command at once, its
// remaining files skipped.
//
// On a day the provider publishes nothing (the settings' [Calendar]) no file is due, and
// the date says so. "Not Found" (404 or 410) from the server is no failure for today's
// file, which the provider may publish later in the day ("not yet published"), nor for a
// past date's file not found on CatchUp::GiveUpDays different days, which is taken as never
// published ("given up"): said once, and notified once. A past date's file not found on
// fewer days is a failure, as any other.
class FetchCommand : public QObject, public Command
{
    Q_OBJECT
public:
    FetchCommand(Workspace &workspace, QList<QDate> dates, QDate today, FetchOutput &output);

    // At the end of a run in which a file failed, or the run itself, one notification
    // on the desktop: how many files failed and the first reason.
    bool Notify = false;
    // How often a file is tried again after a passing failure (see FetchRun::Retries).
    int Retries = 0;
    // A past date's file already "Not Found" today is not asked for again before tomorrow
    // (a timer's runs through the day would each count a failure for it).
    bool OnceADay = false;
    // What is remembered of the completed dates, as read under the state's lock, which
    // the caller holds for the whole run; moved on as dates complete.
    CatchUp::TCompleted Completed;
    // How long one second of the retry waits lasts (see FetchRun::RetrySecondMs).
    int RetrySecondMs = 1000;
    ~FetchCommand() override;

    // 0 when every due file was fetched, already there, not yet published or given up, 1
    // when one failed, 128 + n after signal n.
    int Run() override;

private:
    void StartDate();
    void OnRowStarted(int row);
    void OnRowNotFound(int row);
    // Unticks the rows of m_date that are not to be asked for: given up, or (OnceADay) not
    // found earlier today.
    void LeaveOutRows();
    void OnRowRetrying(int row, const QByteArray &reason, int waitSeconds, int retry);
    void OnRowWaitTooLong(int row, const QByteArray &reason, int retryAfterSeconds);
    void OnRowFinished(int row, const QByteArray &result, bool stored);
    void SkipTheRest();
    void OnRunEnded(const QString &failure);
    void OnStop(int signal);
    void PrintRow(int row, const QString &result, bool stored);
    void NotifyFailure() const;
    void RecordHistory();
    void NotifyGivenUp() const;

    Workspace &m_workspace;
    QList<QDate> m_dates;
    qsizetype m_next = 0; // the position in m_dates of the date after m_date
    QDate m_date;
    QDate m_today;
    FetchOutput &m_output;
    QList<TListRow> m_rows; // the rows of m_date, as the run was given them
    HttpClient m_client;
    FetchRun m_run;
    RunRecorder m_recorder{m_run, THistoryRun::CommandLine}; // for the run history
    StopSignals m_stopSignals;
    QEventLoop m_loop;
    int m_startedRow = -1;
    bool m_failed = false;
    QString m_runFailure;        // the failure that ended a run, when no file took it as its result
    bool m_loginRefused = false; // the site refused the member's credentials
    int m_lastRow = -1;          // the last row of m_rows that the run reached
    int m_notFoundRow = -1;      // the row the server has just answered "Not Found" for
    QList<QByteArray> m_notFound; // the expansions of m_date "Not Found" in its run
    int m_stopSignal = 0;
};
