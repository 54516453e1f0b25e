#pragma once

#include "cli/FetchTally.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QString>

#include <functional>

class Console;

// What a fetch shows of its work. On a terminal: one line per file, which shows a live bar
// while the file arrives and its result once it is done. Otherwise one plain line per
// finished file, its fields separated by tabs. The lines of stored files go to standard
// output; those of failed files, and messages, to standard error. Quiet: standard error
// only, without warnings. Counts the finished files for the line that sums the run up.
class FetchOutput
{
    Q_DECLARE_TR_FUNCTIONS(FetchOutput)

public:
    enum class TMode
    {
        Terminal,
        Plain,
        Quiet,
    };
    // The live bar is redrawn at most this often.
    static constexpr qint64 RedrawIntervalMs = 100;
    static constexpr int BarCells = 20;

    // `clockMs` gives a steady time in milliseconds; by default the process's own.
    FetchOutput(Console &console, TMode mode, std::function<qint64()> clockMs = {});

    void RowStarted(QDate date, const QString &title, const QString &expansion);
    void BytesReceived(qint64 received, qint64 total);
    void RowFinished(QDate date, const QString &title, const QString &expansion,
                     const QString &result, bool stored);
    // A file that a stop signal ended, in its transfer or in the wait for its next try:
    // shown as a file that was not stored, with `result`, and counted as stopped.
    void RowStopped(QDate date, const QString &title, const QString &expansion,
                    const QString &result);
    // A file that failed for a passing reason: its line with the reason and what comes of
    // it, `next` ("trying again in 4 s (2 of 2)", or why it is not tried again in this run),
    // on standard error; not when quiet.
    void RowRetrying(QDate date, const QString &title, const QString &expansion,
                     const QString &reason, const QString &next);
    // A file the provider has not published yet (see TFetchTally::NotYetPublished): its line
    // with `result`, on standard output unless quiet; not a failure.
    void RowNotPublished(QDate date, const QString &title, const QString &expansion,
                         const QString &result);
    // A file taken as never published: its line with `result`, said once, so on standard
    // error at the journal's warning priority even when quiet; not a failure.
    void RowGivenUp(QDate date, const QString &title, const QString &expansion,
                    const QString &result);
    // A date the provider publishes nothing on, and why: "2027-01-11  祝日（成人の日）:
    // nothing to fetch", on standard output unless quiet.
    void DateClosed(QDate date, const QString &reason);
    void Message(const QString &text);
    // A message that --quiet leaves out.
    void Warning(const QString &text);
    // The last line of a run, on standard output unless quiet: "3 fetched, 2 already
    // there, 0 skipped, 1 failed" (see TFetchTally::SummaryLine).
    void Summary();

    // The files counted so far. RowFinished counts the fetched and failed ones, RowStopped
    // the stopped ones; the files
    // already there and the skipped ones are the caller's to add.
    TFetchTally &Tally() { return m_tally; }
    const TFetchTally &Tally() const { return m_tally; }

    // The line of a file: date, data name, expansion and, when there is one, result.
    static QString RowLine(TMode mode, QDate date, const QString &title, const QString &expansion,
                           const QString &result);
    // The bar and the counts: "[#####     ]  1000/2000KB   50%", or "1000KB" when the
    // size was not announced.
    static QString ProgressText(qint64 received, qint64 total);

private:
    void ShowFinished(QDate date, const QString &title, const QString &expansion,
                      const QString &result, bool stored);

    Console &m_console;
    TMode m_mode;
    std::function<qint64()> m_clockMs;
    QElapsedTimer m_elapsed;
    QString m_liveLabel;
    qint64 m_lastDrawMs = 0;
    TFetchTally m_tally;
};
