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
// Driven by the client's signals; never waits.
class FetchRun : public QObject
{
    Q_OBJECT
public:
    FetchRun(RowsModel &rows, HttpClient &client, const TSettings &settings, const TAppPaths &paths,
             QObject *parent = nullptr);
    ~FetchRun() override;

    // The work of the get-files command; does nothing unless ExecGetEnabled().
    void Start();
    // The work of the cancel command; does nothing unless CancelEnabled().
    void Cancel();

    bool ExecGetEnabled() const { return m_execGetEnabled; }
    bool CancelEnabled() const { return m_cancelEnabled; }
    // True from Start until the run has ended; the rows must not change meanwhile.
    bool Running() const { return m_running; }

    qint64 ReceivedBytes() const { return m_receivedBytes; }
    qint64 ContentLength() const;
    // Texts of the status panels as the run last set them.
    QString PanelText(int panel) const;
    // The work file of the transfer under way; empty between transfers.
    QString WorkFilePath() const;

Q_SIGNALS:
    void CommandsChanged();                                // enabled states or Running changed
    void PanelTextChanged(int panel, const QString &text); // a panel 2 change means repaint
    void Failed(const QString &message);                   // a failure that ended the run
    void Ended();

private:
    void NextRow();
    bool FetchOne(const QByteArray &requestUrl);
    void OnDocData(qint64 length);
    void OnFinished(const THttpResult &result);
    bool MoveIntoSaveDir(const QByteArray &fileName, QString &reason, QString &error);
    void FailToStore(const QString &reason, const QString &error);
    void Fail(const QString &message);
    // A non-empty `failure` is reported by Failed before Ended.
    void EndRun(const QString &failure = {});
    void DropWorkFile();
    void SetCommands(bool execGet, bool cancel);
    void SetPanel(int panel, const QString &text);
    void ClearPanels();

    RowsModel &m_rows;
    HttpClient &m_client;
    const TSettings &m_settings;
    const TAppPaths &m_paths;

    bool m_execGetEnabled = true;
    bool m_cancelEnabled = false;
    bool m_running = false;
    bool m_cancelRequested = false;
    qint64 m_receivedBytes = 0;
    int m_rowCount = 0;
    int m_row = -1;
    QByteArray m_fileName;
    std::unique_ptr<SaveFolderFile> m_workFile;
    QString m_panel[3];
};
