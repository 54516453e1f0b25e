#pragma once

#include "fetch/HtmlPage.h"
#include "list/ListRows.h"
#include "util/Result.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class HttpClient;
class SaveFolderFile;
struct TAppPaths;
struct TSettings;
struct TTransferOutcome;

// The batch fetch over the ticked rows: one transfer at a time into a private work
// file in SaveDir, put in place under the file name by a rename once it is complete.
// The run works on the rows handed to it and changes none of them; what happens is
// reported by the signals below, which each front end follows in its own way (the window
// writes the results, ticks and captions into its list). Driven by the client's signals;
// never waits.
//
// A login the site refuses (a 401 to a request that carried the member's credentials)
// ends the run after its row: many sites lock an account after a few refused logins, so
// nothing more is requested. A 2xx reply that is an HTML page, where the file name is not
// that of a page (".htm", ".html") and the settings do not say that pages are the data
// (HtmlIsData), fails its row and stores nothing.
class FetchRun : public QObject
{
    Q_OBJECT
public:
    FetchRun(HttpClient &client, const TSettings &settings, const TAppPaths &paths,
             QObject *parent = nullptr);
    ~FetchRun() override;

    // Starts a run over `rows`, of which it reads each row's tick and expansion only when
    // it reaches that row; row numbers in the signals are positions in `rows`. Does
    // nothing while a run is under way. First removes the work files that a run which
    // never ended left in the save folder. A run with nothing to fetch ends before Start
    // returns.
    void Start(QList<TListRow> rows);
    // A tick changed (by hand) while the run is under way: it counts if the run has not
    // reached row `row` yet. Does nothing when no run is under way or `row` is none of
    // its rows.
    void SetTicked(int row, bool ticked);
    // Ends the run at once: the transfer under way is aborted and its row is not stored,
    // the rows after it are not visited. Does nothing unless a run is under way and has
    // not been cancelled yet.
    void Cancel();

    // How often a file is asked for again after a passing failure (see
    // TTransferOutcome::Temporary), each time into a new work file; 0: never.
    int Retries = 0;
    // How long one second of the retry waits lasts; tests shorten it.
    int RetrySecondMs = 1000;
    // The words of a row's result when an HTML page came instead of the data; the page's
    // title follows after ": ". Each front end says it in its own language.
    QString PageWords = QString::fromLatin1(HtmlPage::Words);
    static constexpr int MaxRetryAfterSeconds = 120;
    // The wait before retry `retry` (1 for the first): the run's own step, 1, 4, then 16
    // seconds, or longer when a Retry-After of at most MaxRetryAfterSeconds asked for it;
    // never shorter, so that "Retry-After: 0" or a date in the past cannot make a storm of
    // requests with the member's credentials. -1 when the server asked for a longer wait:
    // the file is then not tried again in this run.
    static int RetryWaitSeconds(int retry, int retryAfterSeconds);

    // True from Start until RunEnded.
    bool Running() const { return m_running; }
    // The work file of the transfer under way; empty between transfers.
    QString WorkFilePath() const;

Q_SIGNALS:
    // A run begins: results of an earlier run are void.
    void RunStarted();
    // Row `row`'s transfer begins: it is being fetched ("取得中"). Again at each retry.
    void RowStarted(int row);
    // After each block of the body: the bytes of this transfer so far, and the announced
    // size (-1 when none has been announced).
    void BytesReceived(qint64 received, qint64 total);
    // Row `row` failed for a passing reason and is tried again in `waitSeconds`; this is
    // its retry number `retry`. RowStarted follows when the new try begins.
    void RowRetrying(int row, const QByteArray &reason, int waitSeconds, int retry);
    // Row `row` failed for a passing reason and has tries left, but the server asked for a
    // wait of `retryAfterSeconds`, longer than MaxRetryAfterSeconds: it is not tried again in
    // this run. Its RowFinished follows.
    void RowWaitTooLong(int row, const QByteArray &reason, int retryAfterSeconds);
    // A row is done with: `result` is its result text, `stored` tells whether its file is
    // now in the save folder (so the row is fetched and no longer to be fetched). Also for
    // a ticked row with nothing to fetch ("URL Error") and for one whose file name could
    // never be stored ("Invalid file name: " and why), which have no RowStarted and send
    // no request.
    void RowFinished(int row, const QByteArray &result, bool stored);
    // The site refused the member's credentials for row `row`: after its RowFinished, just
    // before RunEnded. The rows after it are not visited.
    void LoginRefused(int row);
    // Just before the RowFinished of a failed row: what kind of failure it was, and the status
    // code of the server or proxy that refused (see TListRow::FailureCode; else 0).
    void RowFailed(int row, TFailureKind kind, quint16 code);
    // Just before RowFinished when the server answered "Not Found" for the row's file: 404
    // or 410 (not the client's own failures). The provider has not published it (yet).
    void RowNotFound(int row);
    // The run is over. A non-empty `failure` is the failure that ended it; a row that
    // started and did not finish was cut short by it.
    void RunEnded(const QString &failure);

private:
    void NextRow();
    bool FetchOne(const QByteArray &requestUrl);
    void OnBodyWritten(qint64 bytes);
    void OnFinished(const TTransferOutcome &outcome);
    bool RetryLater(const TTransferOutcome &outcome);
    void OnRetryDue();
    // A failed row says why first (RowFailed), then RowFinished.
    void FinishRow(const QByteArray &result, bool stored, TFailureKind kind = TFailureKind::None,
                   quint16 code = 0);
    Result<void> MoveIntoSaveDir(const QByteArray &fileName);
    void FailToStore(const QString &reason);
    void EndRun(const QString &failure = {});
    void DropWorkFile();

    HttpClient &m_client;
    const TSettings &m_settings;
    const TAppPaths &m_paths;

    bool m_running = false;
    bool m_cancelRequested = false;
    qint64 m_receivedBytes = 0;
    QList<TListRow> m_rows;
    int m_row = -1;
    QByteArray m_fileName;
    QByteArray m_requestUrl;
    int m_retry = 0;          // the retries of the row so far
    QByteArray m_retryReason; // why the row waits for its next try
    TFailureKind m_retryKind = TFailureKind::None;
    quint16 m_retryCode = 0;
    QTimer m_retryTimer;
    std::unique_ptr<SaveFolderFile> m_workFile;
};
