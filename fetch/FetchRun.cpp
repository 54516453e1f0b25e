#include "fetch/FetchRun.h"

#include "fetch/HttpClient.h"
#include "list/RowsModel.h"
#include "settings/Settings.h"
#include "util/AppPaths.h"
#include "util/SjisCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

const QByteArray ResultOk = "OK";
const QByteArray ResultUrlError = "URL Error";
const QByteArray ResultSystemError = "System Error";
// "取得中" in Shift-JIS
const QByteArray Fetching = "\x8e\xe6\x93\xbe\x92\x86";

QString ErrnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// A file name that would leave SaveDir, or name no file at all, is never moved to.
bool IsPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// The fetched file gets the permissions of a newly created file, not the work file's 0600.
void ApplyUmaskPermissions(const QString &path)
{
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask);
}

} // namespace

FetchRun::FetchRun(RowsModel &rows, HttpClient &client, const TSettings &settings,
                   const TAppPaths &paths, QObject *parent)
    : QObject(parent), m_rows(rows), m_client(client), m_settings(settings), m_paths(paths)
{
    connect(&m_client, &HttpClient::DocData, this, &FetchRun::OnDocData);
    connect(&m_client, &HttpClient::Finished, this, &FetchRun::OnFinished);
}

FetchRun::~FetchRun()
{
    if (m_client.Busy())
        m_client.Abort();
    DropWorkFile();
}

qint64 FetchRun::ContentLength() const
{
    return m_client.ContentLength();
}

QString FetchRun::PanelText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_panel[panel] : QString();
}

QString FetchRun::WorkFilePath() const
{
    return m_workFile ? m_workFile->fileName() : QString();
}

void FetchRun::Start()
{
    if (!m_execGetEnabled || m_running)
        return;
    m_client.Username = m_settings.UserName;
    m_client.Password = m_settings.Password;
    m_running = true;
    SetCommands(false, true);
    m_cancelRequested = false;
    m_rows.ClearResults();
    m_rowCount = m_rows.Count();
    m_row = -1;
    NextRow();
}

void FetchRun::Cancel()
{
    if (!m_cancelEnabled)
        return;
    SetCommands(true, false);
    ClearPanels();
    m_cancelRequested = true;
    // Stop the transfer under way now rather than at its next block: a stalled server
    // would otherwise keep the run alive.
    if (m_running && m_client.Busy())
        m_client.Abort();
}

void FetchRun::NextRow()
{
    while (++m_row < qMin(m_rowCount, m_rows.Count())) {
        const TListRow &row = m_rows.Row(m_row);
        if (!row.Checked)
            continue;
        const QByteArray expansion = row.Expansion;
        if (expansion.isEmpty()) {
            m_rows.SetResult(m_row, ResultUrlError);
            continue;
        }
        m_fileName = FileNameOf(expansion);
        SetPanel(1, SjisCodec::ToUnicode(row.Title) + SjisCodec::ToUnicode(Fetching));
        m_rows.SetResult(m_row, Fetching);
        m_receivedBytes = 0;
        // On success OnFinished goes on with the run; on failure it has already ended.
        FetchOne(m_settings.HomeUrl + expansion);
        return;
    }
    EndRun();
}

bool FetchRun::FetchOne(const QByteArray &requestUrl)
{
    DropWorkFile();
    // A fresh private file per transfer: unpredictable name, created exclusively, 0600.
    auto file =
        std::make_unique<QTemporaryFile>(m_paths.TempDir + QStringLiteral("Quorvin-XXXXXX.$$$"));
    if (!file->open()) {
        Fail(QStringLiteral("作業ファイル %1 を作成できません: %2")
                 .arg(file->fileTemplate(), file->errorString()));
        return false;
    }
    m_workFile = std::move(file);
    m_client.Get(requestUrl, m_workFile.get());
    return true;
}

void FetchRun::OnDocData(qint64 length)
{
    if (!m_running)
        return;
    // The block that meets a cancel is still counted before the abort ends the row.
    if (m_client.ContentLength() > 0) {
        m_receivedBytes += length;
        SetPanel(2, QString::number(m_receivedBytes));
    }
    if (m_cancelRequested && m_client.Busy())
        m_client.Abort();
}

void FetchRun::OnFinished(const THttpResult &result)
{
    if (!m_running || m_row < 0)
        return;
    if (result.kind == THttpResult::Kind::Failure) {
        Fail(SjisCodec::ToUnicode(result.Message));
        return;
    }
    const bool ok = result.kind == THttpResult::Kind::Ok;
    const bool rowExists = m_row < m_rows.Count();
    if (rowExists)
        m_rows.SetResult(m_row, ok ? ResultOk : result.Message);
    ClearPanels();

    if (ok && rowExists) {
        QString error;
        if (!MoveIntoSaveDir(m_fileName, error)) {
            Cancel();
            m_rows.SetResult(m_row, ResultSystemError);
            Fail(error);
            return;
        }
        m_rows.SetChecked(m_row, false);
        m_rows.SetCaption(m_row, RowCaption::Fetched());
    }
    DropWorkFile();
    if (m_cancelRequested) {
        EndRun();
        return;
    }
    NextRow();
}

bool FetchRun::MoveIntoSaveDir(const QByteArray &fileName, QString &error)
{
    const QString name = SjisCodec::ToUnicode(fileName);
    const QString target = LocalPath(m_settings.SaveDir, fileName);
    if (!IsPlainFileName(name)) {
        error = QStringLiteral("ファイル名がありません: %1 に保存できません").arg(target);
        return false;
    }
    // The default save folder is made on first use; any other must already exist.
    if (!m_paths.DefaultSaveDir.isEmpty() &&
        SjisCodec::ToUnicode(m_settings.SaveDir) == m_paths.DefaultSaveDir)
        QDir().mkpath(m_paths.DefaultSaveDir);
    if (!m_workFile || !m_workFile->flush()) {
        error = QStringLiteral("%1 に保存できません: 作業ファイルに書き込めません").arg(target);
        return false;
    }

    // Same file system: one rename replaces the old file atomically.
    const QByteArray from = QFile::encodeName(m_workFile->fileName());
    const QByteArray to = QFile::encodeName(target);
    if (QFileInfo(target).isDir()) {
        error = QStringLiteral("%1 に保存できません: 同じ名前のフォルダがあります").arg(target);
        return false;
    }
    if (::rename(from.constData(), to.constData()) == 0) {
        m_workFile->setAutoRemove(false);
        m_workFile.reset();
        ApplyUmaskPermissions(target);
        return true;
    }
    if (errno != EXDEV) {
        error = QStringLiteral("%1 に保存できません: %2").arg(target, ErrnoText(errno));
        return false;
    }

    // Another file system: copy beside the target under a temporary name, then rename.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || !m_workFile->seek(0)) {
        error = QStringLiteral("%1 に保存できません: %2").arg(target, out.errorString());
        return false;
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = m_workFile->read(buffer.data(), buffer.size());
        if (n < 0) {
            out.cancelWriting();
            error =
                QStringLiteral("%1 に保存できません: %2").arg(target, m_workFile->errorString());
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n)
            break;
    }
    if (!out.commit()) {
        error = QStringLiteral("%1 に保存できません: %2").arg(target, out.errorString());
        return false;
    }
    ApplyUmaskPermissions(target);
    return true;
}

void FetchRun::Fail(const QString &message)
{
    // As the failure paths of the command did: the cancel command first, then the error.
    Cancel();
    EndRun(message);
}

void FetchRun::EndRun(const QString &failure)
{
    DropWorkFile();
    m_running = false;
    m_row = -1;
    SetCommands(true, false);
    Q_EMIT CommandsChanged();
    if (!failure.isEmpty())
        Q_EMIT Failed(failure);
    Q_EMIT Ended();
}

void FetchRun::DropWorkFile()
{
    m_workFile.reset(); // QTemporaryFile removes its file
}

void FetchRun::SetCommands(bool execGet, bool cancel)
{
    if (m_execGetEnabled == execGet && m_cancelEnabled == cancel)
        return;
    m_execGetEnabled = execGet;
    m_cancelEnabled = cancel;
    Q_EMIT CommandsChanged();
}

void FetchRun::SetPanel(int panel, const QString &text)
{
    m_panel[panel] = text;
    Q_EMIT PanelTextChanged(panel, text);
}

void FetchRun::ClearPanels()
{
    for (int p = 0; p < 3; ++p)
        SetPanel(p, QString());
}
