#pragma once

#include "list/ListRows.h"
#include "settings/HistoryRun.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>

class FetchRun;

// Follows a fetch run and keeps what it did with each due file, for the run history. One
// record may span several runs of the fetch run, one per provision date (a catch-up of the
// command line), or one (the window's).
//
// A date's rows are recorded as they stand when its run starts: a row whose file is there
// is "already there", a row that is due or ticked is "skipped" until the run finishes it
// (fetched with the bytes received, failed with its reason, or stopped), and a row neither
// due nor ticked is left out. A row ticked by hand during the run is added when the run
// finishes it.
class RunRecorder : public QObject
{
    Q_OBJECT
public:
    // `frontEnd` is THistoryRun::Window or THistoryRun::CommandLine; `now` gives the time of
    // the start and the end, by default the clock's.
    RunRecorder(FetchRun &run, QString frontEnd, std::function<QDateTime()> now = {},
                QObject *parent = nullptr);

    // The rows of `date` as they are handed to the run, just before it starts; or the rows
    // of a date that no run will reach. The first date starts the record's clock.
    void AddDate(QDate date, const QList<TListRow> &rows);
    // The run is stopped from outside (中止, a stop signal): a file that it then ends
    // without storing was stopped, not failed.
    void Stopping();
    // The record so far, with the end time, and a fresh start for the next.
    THistoryRun Take();

private:
    void OnRowStarted(int row);
    void OnBytesReceived(qint64 received);
    void OnRowFinished(int row, const QByteArray &result, bool stored);
    void OnRunEnded(const QString &failure);
    // The file of row `row` of the current date, added when it is not recorded yet.
    THistoryFile &FileOf(int row);

    QString m_frontEnd;
    std::function<QDateTime()> m_now;
    THistoryRun m_record;
    QDate m_date;
    QList<TListRow> m_rows;   // the current date's rows
    QList<qsizetype> m_index; // per row, its place in m_record.Files, or -1
    int m_startedRow = -1;    // the row whose transfer is under way
    qint64 m_received = 0;    // the bytes of that transfer so far
    bool m_stopping = false;
};
