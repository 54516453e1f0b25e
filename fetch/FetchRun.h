#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class HttpClient;
class SaveFolderFile;
class RowsModel;
struct TAppPaths;
struct TSettings;
struct THttpResult;

// The batch fetch over the ticked rows: one transfer at a time into a private work
// file in SaveDir, put in place under the file name by a rename once it is complete.
// Each row's result text, check box and caption are written into the rows; what happens
// is reported by the signals below, which each front end shows in its own way.
// Driven by the client's signals; never waits.
class FetchRun : public QObject
{
    Q_OBJECT
public:
    FetchRun(RowsModel &rows, HttpClient &client, const TSettings &settings, const TAppPaths &paths,
             QObject *parent = nullptr);
    ~FetchRun() override;

    // Starts a run over the rows as they are now; does nothing while a run is under way.
    // First removes the work files that a run which never ended left in the save folder.
    // A run with nothing to fetch ends before Start returns.
    void Start();
    // Ends the run at once: the transfer under way is aborted and its row is not stored,
    // the rows after it are not visited. Does nothing unless a run is under way and has
    // not been cancelled yet.
    void Cancel();

    // True from Start until RunEnded; the rows must not change meanwhile.
    bool Running() const { return m_running; }
    // The work file of the transfer under way; empty between transfers.
    QString WorkFilePath() const;

Q_SIGNALS:
    void RunStarted();
    // Row `row`'s transfer begins; its result reads "取得中".
    void RowStarted(int row);
    // After each block of the body: the bytes of this transfer so far, and the announced
    // size (-1 when none has been announced).
    void BytesReceived(qint64 received, qint64 total);
    // A row is done with: `result` is its result text, `stored` tells whether its file is
    // now in the save folder. Also for a ticked row with nothing to fetch ("URL Error")
    // and for one whose file name could never be stored ("Invalid file name: " and why),
    // which have no RowStarted and send no request.
    void RowFinished(int row, const QByteArray &result, bool stored);
    // The run is over. A non-empty `failure` is the failure that ended it; a row that
    // started and did not finish was cut short by it.
    void RunEnded(const QString &failure);

private:
    void NextRow();
    bool FetchOne(const QByteArray &requestUrl);
    void OnDocData(qint64 length);
    void OnFinished(const THttpResult &result);
    void FinishRow(const QByteArray &result, bool stored);
    bool MoveIntoSaveDir(const QByteArray &fileName, QString &reason);
    void FailToStore(const QString &reason);
    void EndRun(const QString &failure = {});
    void DropWorkFile();

    RowsModel &m_rows;
    HttpClient &m_client;
    const TSettings &m_settings;
    const TAppPaths &m_paths;

    bool m_running = false;
    bool m_cancelRequested = false;
    qint64 m_receivedBytes = 0;
    int m_rowCount = 0;
    int m_row = -1;
    QByteArray m_fileName;
    std::unique_ptr<SaveFolderFile> m_workFile;
};
