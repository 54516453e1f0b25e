#include "app/TFormMain.h"

#include "about/TFormVer.h"
#include "app/AppIdentity.h"
#include "app/CommandKeysFilter.h"
#include "app/DatePickerCalendar.h"
#include "app/DesignFont.h"
#include "app/DesktopOpener.h"
#include "app/DialogFrame.h"
#include "app/FetchRowsBinding.h"
#include "app/GuardedCall.h"
#include "app/HelpPage.h"
#include "app/HolidayCalendarMarks.h"
#include "app/PlainTextDelegate.h"
#include "app/ResultTip.h"
#include "app/RunNotification.h"
#include "app/SettingsSaver.h"
#include "app/StatusPanels.h"
#include "app/TFormCfg.h"
#include "app/TFormHistory.h"
#include "app/TFormProper.h"
#include "app/TFramePos.h"
#include "app/TImageList.h"
#include "fetch/FetchRun.h"
#include "fetch/HttpClient.h"
#include "fetch/RunRecorder.h"
#include "list/ListRows.h"
#include "list/RowsModel.h"
#include "settings/CompletedDateRecord.h"
#include "settings/FileMessage.h"
#include "settings/RunHistory.h"
#include "util/SjisCodec.h"

#include "ui_TFormMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStatusTipEvent>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

TFormMain::TFormMain(const TAppPaths &paths, std::function<QDate()> today, QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::TFormMain>()), m_today(std::move(today)),
      m_workspace(paths)
{
    m_ui->setupUi(this);
    setWindowTitle(AppIdentity::Caption());
    m_placements = std::make_unique<TFramePos>(
        *this,
        TFramePosStore(true, QString(), paths.SettingsFile,
                       QDir::cleanPath(paths.ConfigDir + QStringLiteral("..")), paths.BaseName));
    SetUpWidgets();
    SetUpActions();
    Guarded([this] { FormCreate(); });
}

TFormMain::~TFormMain()
{
    // Tearing down the widgets moves the focus; nothing of ours may react any more.
    qApp->disconnect(this);
    m_ui->ListView1->selectionModel()->disconnect(this);
    m_rows->disconnect(this);
    // The run refers to the settings and the paths: it goes before them.
    m_fetch->disconnect(this);
    m_fetch->disconnect(m_notification);
    delete m_fetch;
    delete m_client;
}

void TFormMain::UseFormCfg(TFormCfg &formCfg)
{
    m_formCfg = &formCfg;
}

void TFormMain::UseFormProper(TFormProper &formProper)
{
    m_formProper = &formProper;
}

TFormCfg &TFormMain::FormCfg() const
{
    if (!m_formCfg)
        throw std::logic_error("環境設定のダイアログが作られていません");
    return *m_formCfg;
}

TFormProper &TFormMain::FormProper() const
{
    if (!m_formProper)
        throw std::logic_error("アイテムのプロパティのダイアログが作られていません");
    return *m_formProper;
}

void TFormMain::SetFormVer(TFormVer *form)
{
    m_formVer = form;
    if (form) {
        form->SetHintSwitch({[this] { return m_hintAssigned; },
                             [this](bool attached) { m_hintAssigned = attached; }});
    }
}

template <class F> void TFormMain::Guarded(F &&handler)
{
    GuardedCall(this, std::forward<F>(handler));
}

void TFormMain::SetUpWidgets()
{
    // Menus are windows of their own: let them take the window font too.
    const QList<QMenu *> menus = findChildren<QMenu *>();
    for (QMenu *menu : menus)
        menu->setAttribute(Qt::WA_WindowPropagation);
    setFont(DesignFont());
    DatePickerCalendar::SetUp(*m_ui->DateTimePicker1);
    // Holidays in red with their names, on the Japanese calendar set up just before.
    new HolidayCalendarMarks(*m_ui->DateTimePicker1->calendarWidget());

    m_images = new TImageList(this);
    m_images->setObjectName(QStringLiteral("ImageList1"));

    m_rows = new RowsModel(this);
    // A failed row's tool tip explains the failure in Japanese.
    m_rows->SetResultTip(&ResultTip::Of);
    m_ui->ListView1->setModel(m_rows);
    m_ui->ListView1->setItemDelegate(new PlainTextDelegate(m_ui->ListView1));
    // Columns keep their places: the settings store widths by position.
    m_ui->ListView1->header()->setSectionsMovable(false);

    // The date band is no tool bar the user could switch off.
    m_ui->Panel1->toggleViewAction()->setVisible(false);

    m_status = std::make_unique<StatusPanels>(*m_ui->StatusBar1);
    m_saver =
        std::make_unique<SettingsSaver>(m_workspace, *m_ui->ListView1->header(), *this, *m_status);

    m_opener = new DesktopOpener(this);
    m_opener->setObjectName(QStringLiteral("DesktopOpener1"));

    m_client = new HttpClient(this);
    m_client->setObjectName(QStringLiteral("HttpCli1"));
    m_fetch = new FetchRun(*m_client, m_workspace.Settings(), m_workspace.Paths(), this);
    m_fetch->setObjectName(QStringLiteral("FetchRun1"));
    m_fetch->PageWords = QStringLiteral("データではなく HTML のページが返されました");
    m_binding = new FetchRowsBinding(*m_rows, *m_fetch, this);
    m_recorder = std::make_unique<RunRecorder>(*m_fetch, THistoryRun::Window);
    m_notification = new RunNotification(
        *m_fetch, *this, [this](int row) { return SjisCodec::ToUnicode(m_rows->Row(row).Title); },
        this);
    m_notification->setObjectName(QStringLiteral("RunNotification1"));
}

void TFormMain::SetUpActions()
{
    struct Binding
    {
        QAction *action;
        Handler handler;
    };
    const Binding bindings[] = {
        {m_ui->ActionContent, &TFormMain::ActionContentExecute},
        {m_ui->ActionAbout, &TFormMain::ActionAboutExecute},
        {m_ui->ActionExit, &TFormMain::ActionExitExecute},
        {m_ui->ActionExecGet, &TFormMain::ActionExecGetExecute},
        {m_ui->ActionCancel, &TFormMain::ActionCancelExecute},
        {m_ui->ActionCfg, &TFormMain::ActionCfgExecute},
        {m_ui->ActionDate, &TFormMain::ActionDateExecute},
        {m_ui->ActionItemAdd, &TFormMain::ActionItemAddExecute},
        {m_ui->ActionItemDel, &TFormMain::ActionItemDelExecute},
        {m_ui->ActionItemUp, &TFormMain::ActionItemUpExecute},
        {m_ui->ActionItemDown, &TFormMain::ActionItemDownExecute},
        {m_ui->ActionItemProperty, &TFormMain::ActionItemPropertyExecute},
    };
    for (const Binding &b : bindings) {
        b.action->setIcon(m_images->Icon(b.action->property("imageIndex").toInt()));
        BindAction(b.action, b.handler);
    }

    // Alt+Enter or F2 for the properties; F5 rebuilds the rows as a date change does.
    m_ui->ActionItemProperty->setShortcuts(
        {Qt::ALT | Qt::Key_Return, Qt::ALT | Qt::Key_Enter, Qt::Key_F2});
    addAction(m_ui->ActionRefresh);
    BindAction(m_ui->ActionRefresh, &TFormMain::DateTimePicker1Change);
    // The day before, the day after and today, from the list as from the picker, whose
    // editor would otherwise keep Ctrl+←, Ctrl+→ and Ctrl+Home for itself.
    BindAction(m_ui->ActionPrevDay, &TFormMain::ActionPrevDayExecute);
    BindAction(m_ui->ActionNextDay, &TFormMain::ActionNextDayExecute);
    BindAction(m_ui->ActionToday, &TFormMain::ActionTodayExecute);
    auto *dateKeys =
        new CommandKeysFilter({m_ui->ActionPrevDay, m_ui->ActionNextDay, m_ui->ActionToday}, this);
    dateKeys->Watch(*m_ui->DateTimePicker1);
    BindAction(m_ui->ActionHistory, &TFormMain::ActionHistoryExecute);
    BindAction(m_ui->ActionOpenSaveDir, &TFormMain::ActionOpenSaveDirExecute);
    BindAction(m_ui->ActionOpenFile, &TFormMain::ActionOpenFileExecute);
    BindAction(m_ui->ActionOpenFolder, &TFormMain::ActionOpenFolderExecute);

    connect(m_ui->MToolBar, &QAction::triggered, this,
            [this] { Guarded([this] { MToolBarClick(); }); });
    connect(m_ui->MOption, &QMenu::aboutToShow, this,
            [this] { Guarded([this] { MOptionClick(); }); });
    connect(m_ui->MItem, &QMenu::aboutToShow, this,
            [this] { Guarded([this] { ActionList1Update(); }); });
    connect(m_ui->PopupMenu1, &QMenu::aboutToShow, this,
            [this] { Guarded([this] { ActionList1Update(); }); });

    connect(m_ui->DateTimePicker1, &QDateEdit::dateChanged, this,
            [this] { Guarded([this] { DateTimePicker1Change(); }); });
    connect(m_ui->ListView1, &QAbstractItemView::doubleClicked, this,
            [this] { Guarded([this] { ListView1DblClick(); }); });
    connect(m_ui->ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { Guarded([&] { ListView1ContextMenu(pos); }); });

    // The enable rule runs whenever what it reads may have changed.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { Guarded([&] { OnFocusChanged(now); }); });
    const auto update = [this] { Guarded([this] { ActionList1Update(); }); };
    QItemSelectionModel *selection = m_ui->ListView1->selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this, update);
    connect(selection, &QItemSelectionModel::currentChanged, this, update);
    connect(m_rows, &QAbstractItemModel::modelReset, this, update);
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, update);
    connect(m_rows, &QAbstractItemModel::rowsRemoved, this, update);
    // A tick by hand changes what a run would fetch: the last run's line no longer tells.
    // The run's own unticks come while it runs.
    connect(m_rows, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                if (roles.contains(Qt::CheckStateRole) && !m_fetch->Running())
                    m_status->ForgetRun();
            });

    m_status->Follow(*m_fetch,
                     [this](int row) { return SjisCodec::ToUnicode(m_rows->Row(row).Title); });
    connect(m_fetch, &FetchRun::RunStarted, this, [this] { Guarded([this] { OnRunStarted(); }); });
    connect(m_fetch, &FetchRun::RunEnded, this, [this] { Guarded([this] { OnRunEnded(); }); });
    // Shown once the run has wound up, as an error leaving the command would be.
    connect(
        m_fetch, &FetchRun::RunEnded, this,
        [this](const QString &failure) {
            if (!failure.isEmpty())
                Guarded([&] { ShowErrorBox(this, failure); });
        },
        Qt::QueuedConnection);
    connect(
        m_fetch, &FetchRun::LoginRefused, this, [this] { Guarded([this] { OnLoginRefused(); }); },
        Qt::QueuedConnection);
}

// A command's handler runs only while the command is enabled, judged by the enable
// rule at the moment it is asked for.
void TFormMain::BindAction(QAction *action, Handler handler)
{
    connect(action, &QAction::triggered, this, [this, action, handler] {
        Guarded([&] {
            ActionList1Update();
            if (action->isEnabled())
                (this->*handler)();
        });
    });
}

void TFormMain::FormCreate()
{
    RestorePlacements();
    m_helpFile = m_workspace.Paths().HelpFile;
    m_hintAssigned = true;
    // The program's folder is in the workspace's paths; then come the settings and the
    // items.
    m_workspace.LoadOrDefaults();
    // Said once, over the window once it shows; the close then writes nothing.
    if (!m_workspace.Unreadable().isEmpty())
        ShowErrorBoxLater(this, FileMessage::NothingWrittenOver(m_workspace.Paths().SettingsFile,
                                                                m_workspace.Unreadable()));
    m_saver->Loaded();

    {
        // Setting the date is no user change; the rows are built just below.
        const QSignalBlocker blocker(m_ui->DateTimePicker1);
        m_ui->DateTimePicker1->setDate(m_today());
    }
    DateTimePicker1Change();
}

bool TFormMain::event(QEvent *event)
{
    // Hints go to the first status panel, not to Qt's temporary message area, which
    // would cover the other panels.
    if (event->type() == QEvent::StatusTip) {
        if (m_hintAssigned)
            Guarded([&] { DisplayHint(static_cast<QStatusTipEvent *>(event)->tip()); });
        return true;
    }
    return QMainWindow::event(event);
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    if (!GuardedCall(this, [&] { FormClose(event); }))
        event->ignore();
}

void TFormMain::FormClose(QCloseEvent *event)
{
    if (m_closing) {
        // A second close while the first waits in its box: the first decides.
        event->ignore();
        return;
    }
    const QScopedValueRollback<bool> closing(m_closing, true);
    if (!m_ui->ActionExecGet->isEnabled()) {
        // A stop that comes while the question is open answers it: the run is cancelled.
        const bool cancel =
            m_stopping || AskYesNo(this, QStringLiteral("取得中です。中止して終了しますか？"));
        if (!cancel && !m_stopping) {
            event->ignore();
            return;
        }
        // As after 中止; the run may have ended by itself while the question was open.
        if (m_fetch->Running())
            ActionCancelExecute();
    }
    QString error;
    if (!SaveAtClose(error)) {
        // The default answer keeps the window open, as a failed write always did.
        const bool discard = !m_stopping && AskToCloseWithoutSaving(this, error);
        if (m_stopping) {
            // A stop by a signal (also one that came while the box was open) has nobody
            // to ask: it ends without the writes and says why.
            std::fprintf(stderr, "%s\n", qUtf8Printable(error));
            m_exitCode = 1;
        } else if (!discard) {
            event->ignore();
            return;
        }
    }
    // Written once: a further close request must not write a released list.
    m_workspace.DropItemsAfterSave();
    // The fetch run's work file is private to it and removed by it.
    event->accept();
}

bool TFormMain::SaveAtClose(QString &error)
{
    // A settings file that could not be read at start is left exactly as it is.
    if (!m_workspace.Unreadable().isEmpty())
        return true;
    try {
        SavePlacements();
    } catch (const EFramePosError &e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
    const Result<bool> saved = m_saver->Save(SettingsSaver::TMoment::Close, m_stopping);
    error = saved.error();
    return saved.has_value();
}

void TFormMain::SaveNow()
{
    using enum SettingsSaver::TMoment;
    const Result<bool> saved = m_saver->Save(m_fetch->Running() ? DuringRun : Change, m_stopping);
    if (!saved) {
        ShowErrorBox(this, saved.error());
    } else if (*saved) {
        // Items from the file came in: the selection stays on its row where it can.
        const int r = SelectedRow();
        RebuildList();
        if (r >= 0 && m_rows->Count() > 0)
            FocusRow(std::min(r, m_rows->Count() - 1));
    }
}

void TFormMain::EndOnStop()
{
    m_stopping = true;
    // Nobody is there to answer a dialog or a box, and a close that waits in its box goes
    // on as this stop.
    DialogFrame::RejectModalDialogs();
    if (m_closing)
        return;
    if (m_fetch->Running())
        ActionCancelExecute();
    close();
}

void TFormMain::DisplayHint(const QString &hint)
{
    m_status->ShowHint(hint);
}

bool TFormMain::ListView1Focused() const
{
    QWidget *focus = QApplication::focusWidget();
    if (focus == m_ui->ListView1)
        return true;
    const bool inMenu = !focus || qobject_cast<QMenu *>(focus) || qobject_cast<QMenuBar *>(focus);
    return inMenu && m_lastFocus == m_ui->ListView1;
}

void TFormMain::OnFocusChanged(QWidget *now)
{
    if (now && !qobject_cast<QMenu *>(now) && !qobject_cast<QMenuBar *>(now))
        m_lastFocus = now;
    ActionList1Update();
}

void TFormMain::ActionList1Update()
{
    bool add = false, del = false, up = false, down = false, property = false;
    const QModelIndexList selected = m_ui->ListView1->selectionModel()->selectedRows();
    if (m_fetch->Running()) {
        // The run walks the rows by position: nothing may add, remove or move one.
    } else if (ListView1Focused() && !selected.isEmpty()) {
        const int row = selected.first().row();
        add = del = property = true;
        up = row > 0;
        down = row < m_rows->Count() - 1;
    } else {
        add = m_workspace.IsLoaded() && m_workspace.Items().isEmpty();
    }
    m_ui->ActionItemAdd->setEnabled(add);
    m_ui->ActionItemDel->setEnabled(del);
    m_ui->ActionItemUp->setEnabled(up);
    m_ui->ActionItemDown->setEnabled(down);
    m_ui->ActionItemProperty->setEnabled(property);
    // A row's file can be opened once it is in the save folder, also during a run: a file is
    // only there once it is complete.
    const bool fileThere = !SelectedFile().isEmpty();
    m_ui->ActionOpenFile->setEnabled(fileThere);
    m_ui->ActionOpenFolder->setEnabled(fileThere);
}

void TFormMain::MOptionClick()
{
    if (m_ui->ToolBar1->isHidden())
        m_ui->MToolBar->setChecked(false);
}

void TFormMain::MToolBarClick()
{
    // The check mark has already been inverted by the checkable action.
    m_ui->ToolBar1->setVisible(m_ui->MToolBar->isChecked());
}

void TFormMain::ListView1DblClick()
{
    ActionList1Update();
    if (m_ui->ActionItemProperty->isEnabled())
        m_ui->ActionItemProperty->trigger();
}

void TFormMain::ListView1ContextMenu(const QPoint &pos)
{
    m_ui->PopupMenu1->popup(m_ui->ListView1->viewport()->mapToGlobal(pos));
}

void TFormMain::DateTimePicker1Change()
{
    m_selectedWeekday = WeekdayOf(m_ui->DateTimePicker1->date());
    RebuildList();
}

void TFormMain::SetProvisionDate(QDate date)
{
    // The picker's own change signal rebuilds the rows, as for a date picked by hand.
    m_ui->DateTimePicker1->setDate(date);
}

void TFormMain::RebuildList()
{
    // Another date or changed items: the last run's line spoke of other rows.
    m_status->ForgetRun();
    if (!m_workspace.IsLoaded()) {
        m_rows->SetRows({});
        return;
    }
    m_rows->SetRows(ComputeRows(m_workspace.Items(), m_ui->DateTimePicker1->date(),
                                m_selectedWeekday, m_workspace.Settings().SaveDir,
                                m_workspace.Settings().Closed));
}

void TFormMain::SetFetchCommands(bool execGet, bool cancel)
{
    m_ui->ActionExecGet->setEnabled(execGet);
    m_ui->ActionCancel->setEnabled(cancel);
    // A new provision date would rebuild the rows under the run.
    m_ui->DateTimePicker1->setEnabled(!m_fetch->Running());
    m_ui->ActionRefresh->setEnabled(!m_fetch->Running());
    for (QAction *step : {m_ui->ActionPrevDay, m_ui->ActionNextDay, m_ui->ActionToday})
        step->setEnabled(!m_fetch->Running());
    ActionList1Update();
}

void TFormMain::OnRunStarted()
{
    SetFetchCommands(false, true);
}

void TFormMain::OnRunEnded()
{
    // A completed date is not fetched again by a catch-up; failing to note it is only logged.
    if (m_workspace.IsLoaded()) {
        const Result<void> remembered =
            CompletedDateRecord::AfterRun(m_workspace, m_ui->DateTimePicker1->date(),
                                          QDate::currentDate(), m_binding->NotFound());
        if (!remembered)
            qWarning("%s", qUtf8Printable(remembered.error()));
    }
    const RunHistory history(m_workspace.Paths().StateDir);
    if (const Result<void> kept =
            history.Append(m_workspace.Paths().SettingsFile, m_recorder->Take());
        !kept)
        qWarning("%s", qUtf8Printable(kept.error()));
    if (m_formHistory && m_formHistory->isVisible())
        ActionHistoryExecute();
    SetFetchCommands(true, false);
}

void TFormMain::OnLoginRefused()
{
    // Nobody is there to answer once a stop signal came.
    if (m_stopping)
        return;
    if (AskErrorWithCommand(
            this,
            QStringLiteral(
                "会員番号またはパスワードが認証されませんでした。環境設定を確認してください。"),
            QStringLiteral("環境設定を開く")))
        m_ui->ActionCfg->trigger();
}

void TFormMain::ActionContentExecute()
{
    OpenHelpPage(*m_opener, this, m_helpFile);
}

QString TFormMain::SaveFolder() const
{
    const QString folder = LocalPath(m_workspace.Settings().SaveDir, {});
    return folder.isEmpty() ? QDir::currentPath() : folder;
}

QString TFormMain::SelectedFile() const
{
    const QModelIndexList selected = m_ui->ListView1->selectionModel()->selectedRows();
    if (selected.isEmpty() || !m_workspace.IsLoaded() || selected.first().row() >= m_rows->Count())
        return {};
    const QByteArray name = FileNameOf(m_rows->Row(selected.first().row()).Expansion);
    if (!FileExistsIn(m_workspace.Settings().SaveDir, name))
        return {};
    return QDir::cleanPath(
        QDir::current().absoluteFilePath(LocalPath(m_workspace.Settings().SaveDir, name)));
}

void TFormMain::OpenWithDesktop(const QString &path)
{
    m_opener->Open(path, [this, path] {
        if (!m_stopping)
            ShowErrorBox(this,
                         QStringLiteral("%1 を開けません。開くプログラムがありません").arg(path));
    });
}

void TFormMain::ActionOpenSaveDirExecute()
{
    const QString folder = SaveFolder();
    // The default save folder is made on first use, as a fetch makes it.
    if (folder == m_workspace.Paths().DefaultSaveDir)
        QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir()) {
        ShowErrorBox(this, QStringLiteral("保存フォルダ %1 がありません").arg(folder));
        return;
    }
    OpenWithDesktop(QDir::cleanPath(QDir::current().absoluteFilePath(folder)));
}

void TFormMain::ActionOpenFileExecute()
{
    const QString file = SelectedFile();
    if (!file.isEmpty())
        OpenWithDesktop(file);
}

void TFormMain::ActionOpenFolderExecute()
{
    const QString file = SelectedFile();
    if (!file.isEmpty())
        OpenWithDesktop(QFileInfo(file).absolutePath());
}

void TFormMain::ActionAboutExecute()
{
    if (m_formVer)
        m_formVer->exec();
}

void TFormMain::ActionExitExecute()
{
    close();
}

void TFormMain::ActionExecGetExecute()
{
    m_recorder->AddDate(m_ui->DateTimePicker1->date(), m_rows->Rows());
    m_fetch->Start(m_rows->Rows());
}

void TFormMain::ActionCancelExecute()
{
    // The commands and the panels show the cancel at once, whether or not the transfer
    // under way has ended yet.
    SetFetchCommands(true, false);
    m_status->Cancelling();
    m_recorder->Stopping();
    m_notification->Cancelled();
    m_fetch->Cancel();
}

void TFormMain::ActionCfgExecute()
{
    TFormCfg &dialog = FormCfg();
    TSettings &settings = m_workspace.Settings();
    dialog.Fill(settings);
    if (DialogFrame::ExecCentred(dialog) != QDialog::Accepted)
        return;
    // A run under way reads the site root and folder for each file, the credentials at its
    // start.
    const TClosedDays closed = settings.Closed;
    dialog.TakeInto(settings);
    SaveNow();
    // Rows that show a closed day, or should, follow a changed calendar at once; the others
    // keep their status until the next rebuild.
    if (settings.Closed != closed && !m_fetch->Running())
        RebuildList();
}

void TFormMain::ActionHistoryExecute()
{
    if (!m_formHistory)
        m_formHistory = new TFormHistory(this);
    m_formHistory->Show(
        RunHistory(m_workspace.Paths().StateDir).Read(m_workspace.Paths().SettingsFile));
    m_formHistory->show();
    m_formHistory->raise();
    m_formHistory->activateWindow();
}

void TFormMain::ActionDateExecute() {}

void TFormMain::ActionPrevDayExecute()
{
    SetProvisionDate(m_ui->DateTimePicker1->date().addDays(-1));
}

void TFormMain::ActionNextDayExecute()
{
    SetProvisionDate(m_ui->DateTimePicker1->date().addDays(1));
}

void TFormMain::ActionTodayExecute()
{
    SetProvisionDate(m_today());
}

int TFormMain::SelectedRow() const
{
    const QModelIndexList selected = m_ui->ListView1->selectionModel()->selectedRows();
    if (selected.isEmpty() || !m_workspace.IsLoaded() ||
        selected.first().row() >= m_workspace.Items().size())
        return -1;
    return selected.first().row();
}

void TFormMain::FocusRow(int r)
{
    QTreeView *list = m_ui->ListView1;
    list->selectionModel()->setCurrentIndex(
        m_rows->index(r, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->scrollTo(m_rows->index(r, 0));
    // The next item command works from the keyboard at once.
    list->setFocus();
}

void TFormMain::ActionItemAddExecute()
{
    if (!m_workspace.IsLoaded())
        return;
    const int selected = SelectedRow();
    if (selected < 0 && !m_workspace.Items().isEmpty())
        return;
    const int r = m_workspace.Items().isEmpty() ? 0 : selected;
    TFormProper &dialog = FormProper();
    dialog.Fill(QStringLiteral("アイテムの追加"), TUrlRec{}, m_workspace.Settings().HomeUrl,
                m_ui->DateTimePicker1->date());
    if (DialogFrame::ExecCentred(dialog) != QDialog::Accepted)
        return;
    m_workspace.Items().insert(r, dialog.Item());
    RebuildList();
    FocusRow(r);
    SaveNow();
}

void TFormMain::ActionItemDelExecute()
{
    int r = SelectedRow();
    if (r < 0)
        return;
    if (!AskOkCancel(this, QStringLiteral("確認"),
                     SjisCodec::ToUnicode(m_workspace.Items().at(r).Title) +
                         QStringLiteral("を削除してよろしいか？")))
        return;
    m_workspace.Items().removeAt(r);
    RebuildList();
    if (r > m_rows->Count() - 1)
        r = m_rows->Count() - 1;
    if (r >= 0)
        FocusRow(r);
    SaveNow();
}

void TFormMain::ActionItemUpExecute()
{
    const int r = SelectedRow();
    if (r <= 0)
        return;
    m_workspace.Items().swapItemsAt(r, r - 1);
    RebuildList();
    FocusRow(r - 1);
    SaveNow();
}

void TFormMain::ActionItemDownExecute()
{
    const int r = SelectedRow();
    if (r < 0 || r >= m_rows->Count() - 1)
        return;
    m_workspace.Items().swapItemsAt(r, r + 1);
    RebuildList();
    FocusRow(r + 1);
    SaveNow();
}

void TFormMain::ActionItemPropertyExecute()
{
    const int r = SelectedRow();
    if (r < 0)
        return;
    TFormProper &dialog = FormProper();
    dialog.Fill(QStringLiteral("プロパティの変更"), m_workspace.Items().at(r),
                m_workspace.Settings().HomeUrl, m_ui->DateTimePicker1->date());
    if (DialogFrame::ExecCentred(dialog) != QDialog::Accepted)
        return;
    m_workspace.Items()[r] = dialog.Item();
    RebuildList();
    FocusRow(r);
    SaveNow();
}

void TFormMain::RestorePlacements()
{
    m_placements->LoadFormPos();
    m_placements->LoadControlPos(*m_ui->ToolBar1);
    m_placements->LoadControlPos(*m_ui->Panel1);
}

// A failed write ends the close with the error box and leaves the window open.
void TFormMain::SavePlacements()
{
    m_placements->SaveFormPos();
    m_placements->SaveControlPos(*m_ui->ToolBar1);
    m_placements->SaveControlPos(*m_ui->Panel1);
}
