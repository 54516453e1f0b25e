#pragma once

#include "list/FailureKind.h"

#include <QByteArray>
#include <QList>
#include <QObject>

class FetchRun;
class QModelIndex;
class RowsModel;

// Keeps the window's rows and its fetch run in step. What the run reports is written into
// the rows: a run clears every result, a row being fetched reads "取得中", a finished row
// shows its result with the kind of failure behind it, and a stored row is unticked and reads
// "取得済み". A tick changed by hand during a run goes to the run, which reads each row's tick when
// it reaches the row. The files the server answered "Not Found" for in the last run are kept for
// the catch-up state (CompletedDateRecord::AfterRun); the rows show the server's reason as any
// failure.
class FetchRowsBinding : public QObject
{
    Q_OBJECT
public:
    // Connects to both at once. Made before anything else follows the run, so that the
    // rows are up to date when the others hear of a row.
    FetchRowsBinding(RowsModel &rows, FetchRun &run, QObject *parent = nullptr);

    // The expansions of the rows "Not Found" since the last run started.
    const QList<QByteArray> &NotFound() const { return m_notFound; }

private:
    void OnRowFinished(int row, const QByteArray &result, bool stored);
    void OnRowsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                       const QList<int> &roles);

    RowsModel &m_rows;
    FetchRun &m_run;
    // Why the row about to finish failed (RowFailed comes just before RowFinished).
    int m_failedRow = -1;
    TFailureKind m_failure = TFailureKind::None;
    quint16 m_failureCode = 0;
    QList<QByteArray> m_notFound;
};
