#include "app/FetchRowsBinding.h"

#include "fetch/FetchRun.h"
#include "list/RowsModel.h"

namespace {

const QByteArray Fetching = "\x8e\xe6\x93\xbe\x92\x86"; // "取得中" in Shift-JIS

} // namespace

FetchRowsBinding::FetchRowsBinding(RowsModel &rows, FetchRun &run, QObject *parent)
    : QObject(parent), m_rows(rows), m_run(run)
{
    connect(&m_run, &FetchRun::RunStarted, &m_rows, &RowsModel::ClearResults);
    connect(&m_run, &FetchRun::RunStarted, this, [this] { m_notFound.clear(); });
    connect(&m_run, &FetchRun::RowNotFound, this,
            [this](int row) { m_notFound.append(m_rows.Row(row).Expansion); });
    connect(&m_run, &FetchRun::RowStarted, this,
            [this](int row) { m_rows.SetResult(row, Fetching); });
    connect(&m_run, &FetchRun::RowFailed, this, [this](int row, TFailureKind kind, quint16 code) {
        m_failedRow = row;
        m_failure = kind;
        m_failureCode = code;
    });
    connect(&m_run, &FetchRun::RowFinished, this, &FetchRowsBinding::OnRowFinished);
    connect(&m_rows, &RowsModel::dataChanged, this, &FetchRowsBinding::OnRowsChanged);
}

void FetchRowsBinding::OnRowFinished(int row, const QByteArray &result, bool stored)
{
    if (stored) {
        m_rows.SetChecked(row, false);
        m_rows.SetCaption(row, RowCaption::Fetched());
    }
    if (row == m_failedRow)
        m_rows.SetResult(row, result, m_failure, m_failureCode);
    else
        m_rows.SetResult(row, result);
    m_failedRow = -1;
}

void FetchRowsBinding::OnRowsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                     const QList<int> &roles)
{
    // The check box is in column 0.
    if (!m_run.Running() || topLeft.column() > 0 ||
        (!roles.isEmpty() && !roles.contains(Qt::CheckStateRole)))
        return;
    for (int row = topLeft.row(); row <= bottomRight.row() && row < m_rows.Count(); ++row)
        m_run.SetTicked(row, m_rows.Row(row).Checked);
}
