#include "fetch/FetchRun.h"

#include "fetch/HttpClient.h"
#include "fetch/SaveFolderFile.h"
#include "settings/Settings.h"
#include "util/AppPaths.h"
#include "util/SjisCodec.h"

#include <QDir>

#include <iterator>

namespace {

const QByteArray ResultOk = "OK";
const QByteArray ResultUrlError = "URL Error";
const QByteArray ResultSystemError = "System Error";
const QByteArray ResultInvalidName = "Invalid file name";

// Why the file name of a row can never be stored in `folder`, or empty when it can:
// told before anything is fetched, so that no file is fetched with the member's
// credentials only to be thrown away, and a name that would leave the save folder is
// never written to.
QString FileNameProblem(const QString &folder, const QByteArray &fileName)
{
    if (fileName.isEmpty())
        return QStringLiteral("the URL ends with \"/\" and names no file");
    if (fileName == "." || fileName == "..")
        return QStringLiteral("\"%1\" names a folder, not a file").arg(QLatin1String(fileName));
    if (fileName.contains('\0'))
        return QStringLiteral("the name holds a NUL byte");
    const QString name = SjisCodec::ToUnicode(fileName);
    if (name.contains(QLatin1Char('/')))
        return QStringLiteral("the name holds a \"/\"");
    return SaveFolderFile::NameProblem(folder, name);
}

// The status code that refused a file, when a server or proxy answered with one; 0 for the
// client's own failures, whose code is no answer.
quint16 CodeShown(const TTransferOutcome &outcome)
{
    switch (outcome.Kind) {
    case TFailureKind::HttpStatus:
    case TFailureKind::NoFile:
    case TFailureKind::ProxyRefused:
        return outcome.Code;
    default:
        return 0;
    }
}

// A result text with its reason, in the rows' code page.
QByteArray WithReason(const QByteArray &result, const QString &reason)
{
    return result + ": " + SjisCodec::FromUnicode(reason).value_or(reason.toLatin1());
}

} // namespace

FetchRun::FetchRun(HttpClient &client, const TSettings &settings, const TAppPaths &paths,
                   QObject *parent)
    : QObject(parent), m_client(client), m_settings(settings), m_paths(paths)
{
    connect(&m_client, &HttpClient::BodyWritten, this, &FetchRun::OnBodyWritten);
    connect(&m_client, &HttpClient::Finished, this, &FetchRun::OnFinished);
    m_retryTimer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early: never sooner than the server asked.
    m_retryTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_retryTimer, &QTimer::timeout, this, &FetchRun::OnRetryDue);
}

int FetchRun::RetryWaitSeconds(int retry, int retryAfterSeconds)
{
    if (retryAfterSeconds > MaxRetryAfterSeconds)
        return -1;
    static constexpr int Waits[] = {1, 4, 16};
    return qMax(Waits[qBound(1, retry, int(std::size(Waits))) - 1], retryAfterSeconds);
}

FetchRun::~FetchRun()
{
    // The abort of a transfer under way must not go on with the run or report anything.
    m_running = false;
    disconnect(&m_client, nullptr, this, nullptr);
    if (m_client.Busy())
        m_client.Abort();
    DropWorkFile();
}

QString FetchRun::WorkFilePath() const
{
    return m_workFile ? m_workFile->Path() : QString();
}

void FetchRun::Start(QList<TListRow> rows)
{
    if (m_running)
        return;
    m_client.Username = m_settings.UserName;
    m_client.Password = m_settings.Password;
    m_client.ProxySetting = m_settings.ProxyUrl;
    m_running = true;
    m_cancelRequested = false;
    // Work files left by a run that never ended (a crash, a kill, a power cut) go now;
    // those of a run under way elsewhere are held by it, and stay.
    SaveFolderFile::RemoveOrphans(LocalPath(m_settings.SaveDir, {}));
    m_rows = std::move(rows);
    m_row = -1;
    Q_EMIT RunStarted();
    NextRow();
}

void FetchRun::SetTicked(int row, bool ticked)
{
    if (m_running && row >= 0 && row < m_rows.size())
        m_rows[row].Checked = ticked;
}

void FetchRun::Cancel()
{
    if (!m_running || m_cancelRequested)
        return;
    m_cancelRequested = true;
    // A row waiting for its next try ends with the failure it waits after.
    if (m_retryTimer.isActive()) {
        m_retryTimer.stop();
        FinishRow(m_retryReason, false, m_retryKind, m_retryCode);
        EndRun();
        return;
    }
    // The transfer under way stops now rather than at its next block: a stalled server
    // would otherwise keep the run alive. Its end then ends the run.
    if (m_client.Busy())
        m_client.Abort();
}

void FetchRun::NextRow()
{
    while (!m_cancelRequested && ++m_row < m_rows.size()) {
        const TListRow &row = m_rows.at(m_row);
        if (!row.Checked)
            continue;
        const QByteArray expansion = row.Expansion;
        if (expansion.isEmpty()) {
            FinishRow(ResultUrlError, false, TFailureKind::NoUrl);
            continue;
        }
        m_fileName = FileNameOf(expansion);
        const QString problem = FileNameProblem(LocalPath(m_settings.SaveDir, {}), m_fileName);
        if (!problem.isEmpty()) {
            FinishRow(WithReason(ResultInvalidName, problem), false, TFailureKind::InvalidName);
            continue;
        }
        m_receivedBytes = 0;
        m_retry = 0;
        m_requestUrl = m_settings.HomeUrl + expansion;
        Q_EMIT RowStarted(m_row);
        // On success OnFinished goes on with the run; on failure it has already ended.
        FetchOne(m_requestUrl);
        return;
    }
    EndRun();
}

bool FetchRun::FetchOne(const QByteArray &requestUrl)
{
    DropWorkFile();
    // The default save folder is made on first use; any other must already exist.
    const QString folder = LocalPath(m_settings.SaveDir, {});
    if (!m_paths.DefaultSaveDir.isEmpty() && folder == m_paths.DefaultSaveDir)
        QDir().mkpath(m_paths.DefaultSaveDir);
    // A fresh private file per transfer in the save folder itself: unpredictable name,
    // created exclusively, 0600.
    auto file = std::make_unique<SaveFolderFile>();
    if (const Result<void> created = file->Create(folder); !created) {
        FailToStore(created.error());
        return false;
    }
    m_workFile = std::move(file);
    // A page is the data only where its name says so, or where the settings say so.
    m_client.RefuseHtmlPages = !m_settings.HtmlIsData && !HtmlPage::NamesPage(m_fileName);
    m_client.Get(requestUrl, &m_workFile->Device());
    return true;
}

void FetchRun::OnBodyWritten(qint64 bytes)
{
    if (!m_running)
        return;
    // The block that meets a cancel is still counted before the abort ends the row.
    m_receivedBytes += bytes;
    Q_EMIT BytesReceived(m_receivedBytes, m_client.ContentLength());
    if (m_cancelRequested && m_client.Busy())
        m_client.Abort();
}

void FetchRun::OnFinished(const TTransferOutcome &outcome)
{
    if (!m_running || m_row < 0)
        return;
    switch (outcome.Then) {
    case TTransferOutcome::Next::StoreBody: {
        if (const Result<void> moved = MoveIntoSaveDir(m_fileName); !moved) {
            FailToStore(moved.error());
            return;
        }
        FinishRow(ResultOk, true);
        break;
    }
    case TTransferOutcome::Next::RowFailed:
        if (RetryLater(outcome))
            return;
        if (outcome.FromServer && (outcome.Code == 404 || outcome.Code == 410))
            Q_EMIT RowNotFound(m_row);
        FinishRow(outcome.PageInsteadOfData ? SjisCodec::FromUnicodeLossy(HtmlPage::ResultText(
                                                  PageWords, outcome.PageTitle))
                                            : outcome.Message,
                  false, outcome.Kind, CodeShown(outcome));
        if (outcome.LoginRefused) {
            m_cancelRequested = true;
            Q_EMIT LoginRefused(m_row);
            EndRun();
            return;
        }
        break;
    case TTransferOutcome::Next::RunEnds:
        // The work file refused the data: a full disk, say. The row tells why.
        if (m_workFile && !m_workFile->WriteError().isEmpty()) {
            const QString reason = m_workFile->WriteError();
            FailToStore(reason);
            return;
        }
        // Any other failure ends the run; the row stays started, without a result.
        m_cancelRequested = true;
        EndRun(SjisCodec::ToUnicode(outcome.Message));
        return;
    }
    DropWorkFile();
    NextRow();
}

// Waits for the next try of a row that failed for a passing reason, when it has tries left.
bool FetchRun::RetryLater(const TTransferOutcome &outcome)
{
    if (!outcome.Temporary || m_retry >= Retries || m_cancelRequested)
        return false;
    const int wait = RetryWaitSeconds(m_retry + 1, outcome.RetryAfterSeconds);
    if (wait < 0) {
        Q_EMIT RowWaitTooLong(m_row, outcome.Message, outcome.RetryAfterSeconds);
        return false;
    }
    ++m_retry;
    DropWorkFile();
    m_retryReason = outcome.Message;
    m_retryKind = outcome.Kind;
    m_retryCode = CodeShown(outcome);
    m_retryTimer.start(wait * RetrySecondMs);
    Q_EMIT RowRetrying(m_row, outcome.Message, wait, m_retry);
    return true;
}

void FetchRun::OnRetryDue()
{
    if (!m_running || m_cancelRequested || m_row < 0)
        return;
    m_receivedBytes = 0;
    Q_EMIT RowStarted(m_row);
    FetchOne(m_requestUrl);
}

void FetchRun::FinishRow(const QByteArray &result, bool stored, TFailureKind kind, quint16 code)
{
    if (!stored)
        Q_EMIT RowFailed(m_row, kind, code);
    Q_EMIT RowFinished(m_row, result, stored);
}

Result<void> FetchRun::MoveIntoSaveDir(const QByteArray &fileName)
{
    // The name was checked before the transfer (FileNameProblem).
    const QString name = SjisCodec::ToUnicode(fileName);
    if (!m_workFile)
        return Fail(QStringLiteral("no work file"));

    // The save folder may have been changed while the file arrived: it then goes to the
    // new folder by a checked copy into a work file there, and a rename.
    const QString folder = LocalPath(m_settings.SaveDir, {});
    if (folder != m_workFile->Folder()) {
        if (!m_paths.DefaultSaveDir.isEmpty() && folder == m_paths.DefaultSaveDir)
            QDir().mkpath(m_paths.DefaultSaveDir);
        auto moved = std::make_unique<SaveFolderFile>();
        if (Result<void> created = moved->Create(folder); !created)
            return created;
        if (Result<void> copied = m_workFile->CopyTo(*moved); !copied)
            return copied;
        m_workFile = std::move(moved);
    }
    if (Result<void> committed = m_workFile->Commit(name); !committed)
        return committed;
    m_workFile.reset();
    return Ok();
}

// A file that cannot be stored ends the run, and the row and the failure say why.
void FetchRun::FailToStore(const QString &reason)
{
    m_cancelRequested = true;
    if (m_row >= 0)
        FinishRow(WithReason(ResultSystemError, reason), false, TFailureKind::SaveFailed);
    EndRun(QStringLiteral("%1 に保存できません: %2")
               .arg(LocalPath(m_settings.SaveDir, m_fileName), reason));
}

void FetchRun::EndRun(const QString &failure)
{
    m_retryTimer.stop();
    DropWorkFile();
    m_running = false;
    m_row = -1;
    Q_EMIT RunEnded(failure);
}

void FetchRun::DropWorkFile()
{
    m_workFile.reset(); // removes the hidden file unless it was put in place
}
