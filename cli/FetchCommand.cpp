#include "cli/FetchCommand.h"

#include "cli/DesktopNotifier.h"
#include "cli/FetchOutput.h"
#include "fetch/HttpRequest.h"
#include "settings/CompletedDateRecord.h"
#include "settings/RunHistory.h"
#include "settings/Workspace.h"
#include "util/SjisCodec.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The site root as it is fetched, without any user information written into it: a
// password there must not reach a log.
QString SiteRootShown(const QByteArray &homeUrl)
{
    const THttpTarget t = HttpRequest::ParseUrl(homeUrl).value_or({});
    QByteArray shown = (t.Scheme.isEmpty() ? QByteArray("http") : t.Scheme) + "://" + t.Host;
    if (t.Port != 80)
        shown += ':' + QByteArray::number(t.Port);
    return SjisCodec::ToUnicode(shown + t.Path);
}

} // namespace

FetchCommand::FetchCommand(Workspace &workspace, QList<QDate> dates, QDate today,
                           FetchOutput &output)
    : m_workspace(workspace), m_dates(std::move(dates)), m_today(today), m_output(output),
      m_run(m_client, workspace.Settings(), workspace.Paths())
{
    connect(&m_run, &FetchRun::RowStarted, this, &FetchCommand::OnRowStarted);
    connect(&m_run, &FetchRun::BytesReceived, this,
            [this](qint64 received, qint64 total) { m_output.BytesReceived(received, total); });
    connect(&m_run, &FetchRun::LoginRefused, this, [this] { m_loginRefused = true; });
    connect(&m_run, &FetchRun::RowNotFound, this, &FetchCommand::OnRowNotFound);
    connect(&m_run, &FetchRun::RowRetrying, this, &FetchCommand::OnRowRetrying);
    connect(&m_run, &FetchRun::RowWaitTooLong, this, &FetchCommand::OnRowWaitTooLong);
    connect(&m_run, &FetchRun::RowFinished, this, &FetchCommand::OnRowFinished);
    connect(&m_run, &FetchRun::RunEnded, this, &FetchCommand::OnRunEnded);
    connect(&m_stopSignals, &StopSignals::Stop, this, &FetchCommand::OnStop);
}

FetchCommand::~FetchCommand() = default;

int FetchCommand::Run()
{
    if (m_workspace.PasswordUnreadable()) {
        m_output.Message(
            tr("%1: the stored password cannot be opened with %2; fetching without it")
                .arg(QCoreApplication::applicationName(), m_workspace.Paths().KeyFile));
    }
    // The window's dialog says the same where the site root is entered.
    const TSettings &settings = m_workspace.Settings();
    if (!settings.UserName.isEmpty() && HttpRequest::ExposesCredentials(settings.HomeUrl)) {
        m_output.Warning(
            tr("%1: warning: the site root %2 is plain http: the member number and "
               "password travel unencrypted; switch it to https://")
                .arg(QCoreApplication::applicationName(), SiteRootShown(settings.HomeUrl)));
    }
    m_run.Retries = Retries;
    m_run.RetrySecondMs = RetrySecondMs;
    m_run.PageWords = tr("an HTML page came instead of the data");
    QMetaObject::invokeMethod(this, &FetchCommand::StartDate, Qt::QueuedConnection);
    m_loop.exec();
    RecordHistory();
    m_output.Summary();
    if (Notify && m_failed && !m_stopSignal)
        NotifyFailure();
    if (Notify && m_output.Tally().GivenUp > 0)
        NotifyGivenUp();
    if (m_stopSignal)
        return StopSignals::ExitCode(m_stopSignal);
    return m_failed ? FileFailed : Success;
}

void FetchCommand::StartDate()
{
    if (m_stopSignal || m_next >= m_dates.size()) {
        m_loop.quit();
        return;
    }
    m_date = m_dates.at(m_next++);
    m_startedRow = -1;
    m_lastRow = -1;
    m_notFoundRow = -1;
    m_notFound.clear();
    m_rows = m_workspace.RowsFor(m_date);
    if (const std::optional<QString> closed =
            ClosedDays::Reason(m_workspace.Settings().Closed, m_date))
        m_output.DateClosed(m_date, *closed);
    m_output.Tally().AddAlreadyThere(m_rows);
    LeaveOutRows();
    m_recorder.AddDate(m_date, m_rows);
    // A date with nothing to fetch ends its run before Start returns.
    m_run.Start(m_rows);
}

void FetchCommand::OnRowStarted(int row)
{
    m_startedRow = row;
    m_lastRow = row;
    const TListRow &r = m_rows.at(row);
    m_output.RowStarted(m_date, SjisCodec::ToUnicode(r.Title), SjisCodec::ToUnicode(r.Expansion));
}

void FetchCommand::OnRowNotFound(int row)
{
    m_notFoundRow = row;
}

void FetchCommand::LeaveOutRows()
{
    for (TListRow &row : m_rows) {
        if (!row.Checked || m_date >= m_today)
            continue;
        if (CatchUp::GivenUp(Completed, m_date, row.Expansion, m_today)) {
            // Said and notified when it was given up.
            row.Checked = false;
            continue;
        }
        if (!OnceADay)
            continue;
        const auto found = std::find_if(Completed.NotFound.cbegin(), Completed.NotFound.cend(),
                                        [&](const CatchUp::TNotFound &n) {
                                            return n.Date == m_date && n.Expansion == row.Expansion;
                                        });
        if (found != Completed.NotFound.cend() && found->LastDay == m_today) {
            row.Checked = false;
            m_output.RowNotPublished(
                m_date, SjisCodec::ToUnicode(row.Title), SjisCodec::ToUnicode(row.Expansion),
                tr("not yet published (404 on %1 of %2 days; asked again tomorrow)")
                    .arg(found->Days)
                    .arg(CatchUp::GiveUpDays));
        }
    }
}

void FetchCommand::OnRowRetrying(int row, const QByteArray &reason, int waitSeconds, int retry)
{
    m_startedRow = -1;
    const TListRow &r = m_rows.at(row);
    m_output.RowRetrying(
        m_date, SjisCodec::ToUnicode(r.Title), SjisCodec::ToUnicode(r.Expansion),
        SjisCodec::ToUnicode(reason),
        tr("trying again in %1 s (%2 of %3)").arg(waitSeconds).arg(retry).arg(Retries));
}

void FetchCommand::OnRowWaitTooLong(int row, const QByteArray &reason, int retryAfterSeconds)
{
    const TListRow &r = m_rows.at(row);
    m_output.RowRetrying(m_date, SjisCodec::ToUnicode(r.Title), SjisCodec::ToUnicode(r.Expansion),
                         SjisCodec::ToUnicode(reason),
                         tr("the server asked to wait %1 s: not tried again in this run; the "
                            "next catch-up fetches the file")
                             .arg(retryAfterSeconds));
}

void FetchCommand::OnRowFinished(int row, const QByteArray &result, bool stored)
{
    m_startedRow = -1;
    m_lastRow = row;
    const bool notFound = !stored && m_notFoundRow == row;
    m_notFoundRow = -1;
    if (notFound) {
        const TListRow &r = m_rows.at(row);
        m_notFound.append(r.Expansion);
        const QString title = SjisCodec::ToUnicode(r.Title);
        const QString expansion = SjisCodec::ToUnicode(r.Expansion);
        if (m_date >= m_today) {
            m_output.RowNotPublished(m_date, title, expansion, tr("not yet published"));
            return;
        }
        if (CatchUp::NotFoundDays(Completed, m_date, r.Expansion, m_today, true) >=
            CatchUp::GiveUpDays) {
            m_output.RowGivenUp(
                m_date, title, expansion,
                tr("given up: not published (404 on %1 days)").arg(CatchUp::GiveUpDays));
            return;
        }
    }
    // A transfer that the stop aborted, or a wait for the next try that it ended, is no
    // failure of the file's own: the file counts as stopped.
    if (!stored && m_stopSignal) {
        const TListRow &r = m_rows.at(row);
        m_output.RowStopped(m_date, SjisCodec::ToUnicode(r.Title),
                            SjisCodec::ToUnicode(r.Expansion), SjisCodec::ToUnicode(result));
    } else {
        if (!stored)
            m_failed = true;
        PrintRow(row, SjisCodec::ToUnicode(result), stored);
    }
}

// Counts the due files that a command ended early leaves unrequested: the rows of this
// date after the last one reached, and every due row of the dates still to come.
void FetchCommand::SkipTheRest()
{
    TFetchTally &tally = m_output.Tally();
    for (qsizetype i = m_lastRow + 1; i < m_rows.size(); ++i)
        tally.Skipped += m_rows.at(i).Checked ? 1 : 0;
    for (qsizetype d = m_next; d < m_dates.size(); ++d) {
        const QList<TListRow> rows = m_workspace.RowsFor(m_dates.at(d));
        tally.AddAlreadyThere(rows);
        m_recorder.AddDate(m_dates.at(d), rows);
        tally.Skipped += int(
            std::count_if(rows.cbegin(), rows.cend(), [](const TListRow &r) { return r.Checked; }));
    }
}

void FetchCommand::OnRunEnded(const QString &failure)
{
    if (m_loginRefused) {
        m_output.Message(tr("%1: the site refused the member number or password (401); nothing "
                            "more was requested. Change them in the window under オプション → "
                            "環境設定")
                             .arg(QCoreApplication::applicationName()));
    }
    if (!failure.isEmpty()) {
        m_failed = true;
        // A row cut short by the failure shows it as its result; otherwise it is a
        // message of its own.
        if (m_startedRow >= 0 && m_startedRow < m_rows.size())
            PrintRow(m_startedRow, failure, false);
        else {
            m_runFailure = failure;
            m_output.Message(QCoreApplication::applicationName() + QStringLiteral(": ") + failure);
        }
    }
    m_startedRow = -1;
    if (!m_stopSignal && !m_loginRefused) {
        // A state that cannot be written stays as it was, and so does Completed: no later
        // date of this run then moves it, and the warning comes once.
        const Result<CatchUp::TCompleted> remembered =
            CompletedDateRecord::AfterRun(m_workspace, m_date, m_today, Completed, m_notFound);
        if (remembered)
            Completed = *remembered;
        else
            m_output.Warning(
                tr("%1: warning: %2").arg(QCoreApplication::applicationName(), remembered.error()));
    }
    if (!failure.isEmpty() || m_stopSignal || m_loginRefused || m_next >= m_dates.size()) {
        SkipTheRest();
        m_loop.quit();
        return;
    }
    // Not from inside the run's own report: the next run starts on a fresh turn.
    QMetaObject::invokeMethod(this, &FetchCommand::StartDate, Qt::QueuedConnection);
}

void FetchCommand::OnStop(int signal)
{
    m_stopSignal = signal;
    m_recorder.Stopping();
    // Aborts the transfer under way and removes its work file; the run's end then ends
    // the command.
    if (m_run.Running())
        m_run.Cancel();
    else
        m_loop.quit();
}

void FetchCommand::PrintRow(int row, const QString &result, bool stored)
{
    const TListRow &r = m_rows.at(row);
    m_output.RowFinished(m_date, SjisCodec::ToUnicode(r.Title), SjisCodec::ToUnicode(r.Expansion),
                         result, stored);
}

void FetchCommand::NotifyFailure() const
{
    const TFetchTally &tally = m_output.Tally();
    const TFetchTally::TFile &first = tally.FirstFailure;
    // A failure that ended the run without any file failing is told as it is.
    const QString body =
        tally.Failed == 0
            ? m_runFailure
            : DesktopNotifier::FailedFile(first.Date, first.Title, first.Expansion, first.Result);
    // No service on the bus, or no bus at all, costs the notification only.
    const bool shown =
        DesktopNotifier().Notify(DesktopNotifier::FailureSummary(qMax(tally.Failed, 1)), body);
    Q_UNUSED(shown);
}

void FetchCommand::RecordHistory()
{
    // The history is for whoever looks later; failing to write it costs only a warning.
    const Result<void> kept = RunHistory(m_workspace.Paths().StateDir)
                                  .Append(m_workspace.Paths().SettingsFile, m_recorder.Take());
    if (!kept)
        m_output.Warning(
            tr("%1: warning: %2").arg(QCoreApplication::applicationName(), kept.error()));
}

void FetchCommand::NotifyGivenUp() const
{
    const TFetchTally &tally = m_output.Tally();
    const bool shown =
        DesktopNotifier().Notify(DesktopNotifier::GivenUpSummary(tally.GivenUp),
                                 DesktopNotifier::GivenUpFiles(tally.FirstGivenUp, tally.GivenUp));
    Q_UNUSED(shown);
}
