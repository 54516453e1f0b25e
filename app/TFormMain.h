#pragma once

#include "settings/Workspace.h"
#include "util/AppPaths.h"

#include <QDate>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

namespace Ui {
class TFormMain;
}
class DesktopOpener;
class FetchRun;
class HttpClient;
class QAction;
class FetchRowsBinding;
class RowsModel;
class RunNotification;
class RunRecorder;
class SettingsSaver;
class StatusPanels;
class TFormCfg;
class TFormHistory;
class TFormProper;
class TFramePos;
class TFormVer;
class TImageList;

// The main window: the download list for the provision date, the commands that steer
// it, and the start-up and close sequences around the settings file.
class TFormMain : public QMainWindow
{
    Q_OBJECT
public:
    // `today` gives today's date: the provision date at start-up, and again for 今日.
    TFormMain(const TAppPaths &paths, std::function<QDate()> today, QWidget *parent = nullptr);
    ~TFormMain() override;

    // The dialogs are created once after the window and handed over here; the
    // commands that show them do nothing useful before.
    void UseFormCfg(TFormCfg &formCfg);
    void UseFormProper(TFormProper &formProper);

    // The about box that the about command shows; it detaches the hint display
    // while it is shown. It must outlive this window's use of it.
    void SetFormVer(TFormVer *form);

    // A stop asked for from outside (SIGTERM, SIGHUP, SIGINT): the window ends as a close
    // does after a cancel. Open dialogs and boxes are dismissed, the transfer under way
    // stops and its work file goes, placements and settings are saved; a write that fails
    // is reported on stderr and the window ends all the same.
    void EndOnStop();
    // The process's exit code once the window has closed: 1 when a stop had to end it
    // without its writes, 0 otherwise.
    int ExitCode() const { return m_exitCode; }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    using Handler = void (TFormMain::*)();

    void SetUpWidgets();
    void SetUpActions();
    void BindAction(QAction *action, Handler handler);

    void FormCreate();
    void FormClose(QCloseEvent *event);
    // The writes of the close: placements, then settings. False with the error when one
    // fails. Writes nothing over a settings file that could not be read at start.
    bool SaveAtClose(QString &error);
    // Writes the settings after a command changed them; a failed write is shown in the
    // error box and the change stays for the next save.
    void SaveNow();
    void DisplayHint(const QString &hint);
    void ActionList1Update();
    bool ListView1Focused() const;
    void OnFocusChanged(QWidget *now);
    void MOptionClick();
    void MToolBarClick();
    void ListView1DblClick();
    void ListView1ContextMenu(const QPoint &pos);
    void DateTimePicker1Change();
    // Sets the provision date as the user does in the picker, which then rebuilds the rows.
    void SetProvisionDate(QDate date);
    void RebuildList();
    // Gives row r the focus mark and the selection, and the list the keyboard focus.
    void FocusRow(int r);
    // The selected row, or -1.
    int SelectedRow() const;
    TFormCfg &FormCfg() const;
    TFormProper &FormProper() const;

    // What the window shows of a fetch run: the two fetch commands, the locked date,
    // the data name in panel 1 and the progress in panel 2.
    void SetFetchCommands(bool execGet, bool cancel);
    void OnRunStarted();
    void OnRunEnded();
    // The site refused the member number or password: the box that says so and offers the
    // access settings dialog.
    void OnLoginRefused();

    void ActionContentExecute();
    void ActionAboutExecute();
    void ActionExitExecute();
    void ActionExecGetExecute();
    void ActionCancelExecute();
    void ActionCfgExecute();
    void ActionHistoryExecute();
    void ActionOpenSaveDirExecute();
    void ActionOpenFileExecute();
    void ActionOpenFolderExecute();
    // The save folder as a local path: the current folder for bare file names.
    QString SaveFolder() const;
    // The local path of the selected row's file when it is in the save folder; else empty.
    QString SelectedFile() const;
    // Opens `path` with the desktop's program; a failure is said in the error box.
    void OpenWithDesktop(const QString &path);
    void ActionDateExecute();
    void ActionPrevDayExecute();
    void ActionNextDayExecute();
    void ActionTodayExecute();
    void ActionItemAddExecute();
    void ActionItemDelExecute();
    void ActionItemUpExecute();
    void ActionItemDownExecute();
    void ActionItemPropertyExecute();

    // The window's placement and its two bands, kept in section "Pos" of the settings
    // file.
    void RestorePlacements();
    void SavePlacements();

    template <class F> void Guarded(F &&handler);

    std::unique_ptr<Ui::TFormMain> m_ui;
    const std::function<QDate()> m_today;

    QString m_helpFile;
    bool m_hintAssigned = false;

    // Paths, settings and items. Loaded once the placements are restored; a close writes
    // the settings only while it is loaded, so a creation that ended early never
    // overwrites the file with defaults.
    Workspace m_workspace;
    // Writes the settings and the items, and the column widths of the list.
    std::unique_ptr<SettingsSaver> m_saver;
    int m_selectedWeekday = 1;

    TFormCfg *m_formCfg = nullptr;
    TFormProper *m_formProper = nullptr;

    std::unique_ptr<TFramePos> m_placements;
    TImageList *m_images = nullptr;
    RowsModel *m_rows = nullptr;
    FetchRowsBinding *m_binding = nullptr;
    std::unique_ptr<StatusPanels> m_status;
    HttpClient *m_client = nullptr;
    FetchRun *m_fetch = nullptr;
    // What each run did, added to the run history at its end; shown by 取得履歴.
    std::unique_ptr<RunRecorder> m_recorder;
    // A desktop notification at the end of a run while the window is not the active one.
    RunNotification *m_notification = nullptr;
    TFormHistory *m_formHistory = nullptr;
    TFormVer *m_formVer = nullptr;
    // Opens the help page, the save folder and fetched files with the desktop's programs.
    DesktopOpener *m_opener = nullptr;
    // The last widget of ours that held the focus, menus and the menu bar aside:
    // opening a menu from the list must not count as leaving the list.
    QPointer<QWidget> m_lastFocus;
    bool m_closing = false;  // the close sequence runs (and may wait in its box)
    bool m_stopping = false; // a stop signal came: nothing may wait for an answer
    int m_exitCode = 0;
};
