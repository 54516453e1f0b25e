#pragma once

#include "settings/Workspace.h"
#include "util/AppPaths.h"

#include <QDate>
#include <QMainWindow>
#include <QPointer>

#include <array>

#include <memory>

namespace Ui {
class TFormMain;
}
class FetchRun;
class HttpClient;
class QAction;
class QLabel;
class QPainter;
class ProgressPanel;
class RowsModel;
class TFormCfg;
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
    // `today` becomes the provision date at start-up.
    TFormMain(const TAppPaths &paths, QDate today, QWidget *parent = nullptr);
    ~TFormMain() override;

    // The dialogs are created once after the window and handed over here; the
    // commands that show them do nothing useful before.
    void UseFormCfg(TFormCfg &formCfg);
    void UseFormProper(TFormProper &formProper);

    // The about box that the about command shows; it detaches the hint display
    // while it is shown. It must outlive this window's use of it.
    void SetFormVer(TFormVer *form);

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
    void DisplayHint(const QString &hint);
    void ActionList1Update();
    bool ListView1Focused() const;
    void OnFocusChanged(QWidget *now);
    void MOptionClick();
    void MToolBarClick();
    void ListView1DblClick();
    void ListView1ContextMenu(const QPoint &pos);
    void DateTimePicker1Change();
    void RebuildList();
    // Gives row r the focus mark and the selection, and the list the keyboard focus.
    void FocusRow(int r);
    // The selected row, or -1.
    int SelectedRow() const;
    TFormCfg &FormCfg() const;
    TFormProper &FormProper() const;
    void StatusBar1DrawPanel(QPainter &painter, const QRect &rect);

    // What the window shows of a fetch run: the two fetch commands, the locked date,
    // the data name in panel 1 and the progress in panel 2.
    void SetFetchCommands(bool execGet, bool cancel);
    void ClearStatusPanels();
    void OnRunStarted();
    void OnRowStarted(int row);
    void OnBytesReceived(qint64 received, qint64 total);
    void OnRowFinished(int row);
    void OnRunEnded();

    void ActionContentExecute();
    void ActionAboutExecute();
    void ActionExitExecute();
    void ActionExecGetExecute();
    void ActionCancelExecute();
    void ActionCfgExecute();
    void ActionDateExecute();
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
    const QDate m_today;

    QString m_helpFile;
    bool m_hintAssigned = false;

    // Paths, settings and items. Loaded once the placements are restored; a close writes
    // the settings only while it is loaded, so a creation that ended early never
    // overwrites the file with defaults.
    Workspace m_workspace;
    // The columns' widths as first shown: a column still that wide keeps its width as read.
    std::array<int, 4> m_shownWidths{};
    int m_selectedWeekday = 1;

    TFormCfg *m_formCfg = nullptr;
    TFormProper *m_formProper = nullptr;

    std::unique_ptr<TFramePos> m_placements;
    TImageList *m_images = nullptr;
    RowsModel *m_rows = nullptr;
    QLabel *m_statusPanel0 = nullptr;
    QLabel *m_statusPanel1 = nullptr;
    ProgressPanel *m_statusPanel2 = nullptr;
    HttpClient *m_client = nullptr;
    FetchRun *m_fetch = nullptr;
    // The progress panel draws these: the bytes of the transfer under way and its
    // announced size, counted only while a size is announced.
    qint64 m_receivedBytes = 0;
    qint64 m_contentLength = -1;
    // The row whose transfer the status panels show; -1 when none.
    int m_fetchingRow = -1;
    TFormVer *m_formVer = nullptr;
    // The last widget of ours that held the focus, menus and the menu bar aside:
    // opening a menu from the list must not count as leaving the list.
    QPointer<QWidget> m_lastFocus;
};
