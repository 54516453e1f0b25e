#include "fetch/RunRecorder.h"

#include "fetch/FetchRun.h"
#include "util/SjisCodec.h"

RunRecorder::RunRecorder(FetchRun &run, QString frontEnd, std::function<QDateTime()> now,
                         QObject *parent)
    : QObject(parent), m_frontEnd(std::move(frontEnd)), m_now(std::move(now))
{
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTime(); };
    m_record.FrontEnd = m_frontEnd;
    connect(&run, &FetchRun::RowStarted, this, &RunRecorder::OnRowStarted);
    connect(&run, &FetchRun::BytesReceived, this,
            [this](qint64 received, qint64) { OnBytesReceived(received); });
    connect(&run, &FetchRun::RowFinished, this, &RunRecorder::OnRowFinished);
    connect(&run, &FetchRun::RunEnded, this, &RunRecorder::OnRunEnded);
}

void RunRecorder::AddDate(QDate date, const QList<TListRow> &rows)
{
    if (!m_record.Start.isValid())
        m_record.Start = m_now();
    m_record.Dates.append(date);
    m_date = date;
    m_rows = rows;
    m_index.clear();
    m_startedRow = -1;
    for (const TListRow &row : rows) {
        const bool there = !row.Checked && row.Caption == RowCaption::Fetched();
        if (!there && !row.Checked && row.Caption != RowCaption::ToFetch()) {
            m_index.append(-1);
            continue;
        }
        m_index.append(m_record.Files.size());
        THistoryFile file;
        file.Date = date;
        file.Title = SjisCodec::ToUnicode(row.Title);
        file.FileName = SjisCodec::ToUnicode(FileNameOf(row.Expansion));
        file.Outcome = there ? THistoryOutcome::AlreadyThere : THistoryOutcome::Skipped;
        m_record.Files.append(file);
    }
}

void RunRecorder::Stopping()
{
    m_stopping = true;
}

THistoryRun RunRecorder::Take()
{
    THistoryRun record = std::move(m_record);
    if (!record.Start.isValid())
        record.Start = m_now();
    record.End = m_now();
    m_record = THistoryRun();
    m_record.FrontEnd = m_frontEnd;
    m_rows.clear();
    m_index.clear();
    m_startedRow = -1;
    m_stopping = false;
    return record;
}

void RunRecorder::OnRowStarted(int row)
{
    m_startedRow = row;
    m_received = 0;
}

void RunRecorder::OnBytesReceived(qint64 received)
{
    m_received = received;
}

void RunRecorder::OnRowFinished(int row, const QByteArray &result, bool stored)
{
    if (row < 0 || row >= m_rows.size())
        return;
    THistoryFile &file = FileOf(row);
    if (stored) {
        file.Outcome = THistoryOutcome::Fetched;
        // A row stored without a transfer of its own has no count of bytes.
        file.Size = row == m_startedRow ? m_received : -1;
        file.Reason.clear();
    } else {
        file.Outcome = m_stopping ? THistoryOutcome::Stopped : THistoryOutcome::Failed;
        file.Reason = SjisCodec::ToUnicode(result);
    }
    m_startedRow = -1;
}

void RunRecorder::OnRunEnded(const QString &failure)
{
    // A transfer that the failure cut short takes it as its reason.
    if (m_startedRow >= 0 && m_startedRow < m_rows.size()) {
        THistoryFile &file = FileOf(m_startedRow);
        file.Outcome =
            m_stopping || failure.isEmpty() ? THistoryOutcome::Stopped : THistoryOutcome::Failed;
        file.Reason = failure;
    }
    m_startedRow = -1;
    if (!failure.isEmpty())
        m_record.Failure = failure;
}

THistoryFile &RunRecorder::FileOf(int row)
{
    if (m_index[row] < 0) {
        const TListRow &r = m_rows[row];
        m_index[row] = m_record.Files.size();
        THistoryFile file;
        file.Date = m_date;
        file.Title = SjisCodec::ToUnicode(r.Title);
        file.FileName = SjisCodec::ToUnicode(FileNameOf(r.Expansion));
        m_record.Files.append(file);
    }
    return m_record.Files[m_index[row]];
}
