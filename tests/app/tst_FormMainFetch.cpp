#include "FormFixture.h"
#include "MessageBoxAnswerer.h"
#include "ModalAnswerer.h"
#include "ScriptedServer.h"
#include "TestCertificates.h"
#include "WindowsFixture.h"

#include "app/AppIdentity.h"
#include "app/ApplicationSetUp.h"
#include "app/ProgressPanel.h"
#include "app/TFormCfg.h"
#include "app/TFormHistory.h"
#include "app/TFormMain.h"
#include "fetch/FetchRun.h"
#include "list/ListRows.h"
#include "list/RowsModel.h"
#include "settings/RunHistory.h"

#include <QAction>
#include <QDateEdit>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusTipEvent>
#include <QTcpServer>
#include <QTest>
#include <QToolBar>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>

namespace {

const QDate Sunday(2000, 5, 14);
const QColor Navy(0, 0, 128);

} // namespace

// The window's side of a fetch run: commands, locks, status panels and errors.
class TestFormMainFetch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void runLocksTheListAndShowsProgressUntilCancelled();
    void failedRunShowsItsErrorAfterwards();
    void listShowsWhatTheRunDidAndTicksByHandCount();
    void progressPanelShowsOnlyAnnouncedSizes_data();
    void progressPanelShowsOnlyAnnouncedSizes();
    void textFromOutsideShowsAsPlainText();
    void aRunIsInTheHistoryForTheWindowAndTheCommandLine();
    void aRefusedLoginStopsTheRunAndOffersTheSettings_data();
    void aRefusedLoginStopsTheRunAndOffersTheSettings();
    void aPageInsteadOfTheDataFailsItsRow_data();
    void aPageInsteadOfTheDataFailsItsRow();
    void closingDuringARunCancelsItWhenTheAnswerIsYes();
    void keysStartAndCancelARun();
    void failedRowsExplainThemselves_data();
    void failedRowsExplainThemselves();
    void theRunsLineStaysUntilTheRowsChange_data();
    void theRunsLineStaysUntilTheRowsChange();
    void aCancelIsNoFailure_data();
    void aCancelIsNoFailure();

private:
    QTemporaryDir m_home;
};

void TestFormMainFetch::initTestCase()
{
    QVERIFY(m_home.isValid());
    IsolateUserFolders(m_home);
    SetUpApplication(*qApp);
}

void TestFormMainFetch::runLocksTheListAndShowsProgressUntilCancelled()
{
    // Half of the announced body arrives, then the server goes quiet.
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(
        ServerScript()
            .Send("HTTP/1.0 200 OK\r\nContent-Length: 2048\r\n\r\n" + QByteArray(1024, 'x'))
            .Stall());
    FormFixture fx;
    fx.WriteSettings({{"Daily", "a/A%0D.txt", "1111111"}, {"Weekly", "b/B%0D.txt", "1111111"}},
                     server.Url("/"));
    auto form = fx.Open(Sunday);
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto *list = Child<QTreeView>(form.get(), "ListView1");
    auto *picker = Child<QDateEdit>(form.get(), "DateTimePicker1");
    auto *panel1 = Child<QLabel>(form.get(), "StatusPanel1");
    auto *panel2 = Child<ProgressPanel>(form.get(), "StatusPanel2");
    RowsModel *rows = Rows(form.get());
    QCOMPARE(rows->Count(), 2);
    list->setFocus();
    list->setCurrentIndex(rows->index(1, 0));
    QCOMPARE(ItemCommands(form.get()), QStringLiteral("11101"));

    Action(form.get(), "ActionExecGet")->trigger();
    QVERIFY(!Action(form.get(), "ActionExecGet")->isEnabled());
    QVERIFY(Action(form.get(), "ActionCancel")->isEnabled());
    QVERIFY(!picker->isEnabled());
    const QStringList dateCommands = {
        QStringLiteral("ActionPrevDay"), QStringLiteral("ActionNextDay"),
        QStringLiteral("ActionToday"), QStringLiteral("ActionRefresh")};
    for (const QString &name : dateCommands)
        QVERIFY2(!Action(form.get(), qPrintable(name))->isEnabled(), qPrintable(name));
    // Nor does the key step the date under the run.
    QTest::keyClick(list, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(picker->date(), Sunday);
    QCOMPARE(ItemCommands(form.get()), QStringLiteral("00000"));
    QVERIFY(list->isEnabled()); // ticks can still be changed by hand

    QTRY_COMPARE(panel2->Text(), QStringLiteral("1024"));
    QCOMPARE(panel1->text(), QStringLiteral("Daily取得中"));
    QCOMPARE(server.Requests().size(), 1);
    QVERIFY(server.Requests().at(0).startsWith("GET /a/A20000514.txt HTTP/1.0\r\n"));

    // Half of 2 KB: a navy bar over the left half of the panel, which as the last one
    // reaches the status bar's right edge.
    const int panelWidth = panel2->parentWidget()->width() - panel2->x();
    QVERIFY2(panelWidth > 2 * ProgressPanel::PanelWidth, qPrintable(QString::number(panelWidth)));
    const QImage image = panel2->grab().toImage();
    const int bottom = image.height() - 1;
    QCOMPARE(image.pixelColor(3, bottom), Navy);
    QCOMPARE(image.pixelColor(panelWidth / 2 - 1, bottom), Navy);
    QVERIFY(image.pixelColor(panelWidth / 2 + 1, bottom) != Navy);

    // A close during the run asks first; いいえ, the default, keeps the run and the window.
    auto *panel0 = Child<QLabel>(form.get(), "StatusPanel0");
    {
        MessageBoxAnswerer boxes;
        QVERIFY(!form->close());
        QCoreApplication::processEvents();
        QCOMPARE(boxes.Texts, QStringList{QStringLiteral("取得中です。中止して終了しますか？")});
        QCOMPARE(boxes.DefaultButtons, QStringList{QStringLiteral("いいえ")});
        QVERIFY(Action(form.get(), "ActionCancel")->isEnabled());
        QCOMPARE(rows->Row(0).Result, QByteArray("\x8e\xe6\x93\xbe\x92\x86")); // 取得中
    }
    // As a window manager does, the window and its list get the focus back after the box.
    QVERIFY(Activate(form.get()));
    list->setFocus();

    Action(form.get(), "ActionCancel")->trigger();
    QVERIFY(Action(form.get(), "ActionExecGet")->isEnabled());
    QVERIFY(!Action(form.get(), "ActionCancel")->isEnabled());
    QTRY_VERIFY(picker->isEnabled());
    for (const QString &name : dateCommands)
        QVERIFY2(Action(form.get(), qPrintable(name))->isEnabled(), qPrintable(name));
    QVERIFY(panel1->text().isEmpty());
    QVERIFY(panel2->Text().isEmpty());
    QCOMPARE(rows->Row(0).Result, QByteArray("Connection aborted on request"));
    QVERIFY(rows->Row(0).Checked);
    QVERIFY(rows->Row(1).Result.isEmpty());
    QCOMPARE(ItemCommands(form.get()), QStringLiteral("11101"));
    // A cancel is no failure: panel 0 says the run was cancelled.
    QTRY_COMPARE(panel0->text(), QStringLiteral("中止しました（取得 0 件）"));
    // The history has the cancelled row as stopped, the row never reached as skipped.
    const THistory history =
        RunHistory(fx.Paths.StateDir).Read(fx.Paths.SettingsFile).value_or(THistory());
    QCOMPARE(history.Runs.size(), 1);
    QCOMPARE(history.Runs[0].FrontEnd, THistoryRun::Window);
    QCOMPARE(history.Runs[0].Files.size(), 2);
    QCOMPARE(history.Runs[0].Files[0].Outcome, THistoryOutcome::Stopped);
    QCOMPARE(history.Runs[0].Files[1].Outcome, THistoryOutcome::Skipped);

    QVERIFY(form->close());
}

void TestFormMainFetch::failedRunShowsItsErrorAfterwards()
{
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\ndata"));
    FormFixture fx;
    fx.WriteSettings({{"Daily", "a/A%0D.txt", "1111111"}}, server.Url("/"));
    QVERIFY(QDir(fx.SaveDir()).removeRecursively()); // nowhere to store the file
    auto form = fx.Open(Sunday);
    form->show();
    RowsModel *rows = Rows(form.get());
    QCOMPARE(rows->Count(), 1);

    MessageBoxAnswerer boxes;
    Action(form.get(), "ActionExecGet")->trigger();
    QTRY_COMPARE(boxes.Titles, QStringList{AppIdentity::Title()});
    QVERIFY2(boxes.Texts[0].contains(fx.SaveDir() + QStringLiteral("A20000514.txt")),
             qPrintable(boxes.Texts[0]));
    QCOMPARE(rows->Row(0).Result, QByteArray("System Error: No such file or directory"));
    QVERIFY(Action(form.get(), "ActionExecGet")->isEnabled());
    QVERIFY(!Action(form.get(), "ActionCancel")->isEnabled());
    QVERIFY(Child<QDateEdit>(form.get(), "DateTimePicker1")->isEnabled());
    QCOMPARE(Child<QLabel>(form.get(), "StatusPanel0")->text(),
             QStringLiteral("取得 0 件、失敗 1 件"));
}

// The list follows the run: results cleared at its start, "取得中" while a row is fetched,
// each row's result, a stored row unticked and "取得済み". A tick changed by hand during the
// run counts when the run reaches that row.
void TestFormMainFetch::listShowsWhatTheRunDidAndTicksByHandCount()
{
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send("HTTP/1.0 200 OK\r\n\r\na"));
    server.AddReply(ServerScript().Send("HTTP/1.0 404 Not Found\r\n\r\n"));
    server.AddReply(ServerScript().Send("HTTP/1.0 200 OK\r\n\r\nd"));
    FormFixture fx;
    fx.WriteSettings({{"A", "a/A%0D.txt", "1111111"},
                      {"B", "b/B%0D.txt", "1111111"},
                      {"C", "c/C%0D.txt", "1111111"},
                      {"D", "d/D%0D.txt", "0000000"}},
                     server.Url("/"));
    auto form = fx.Open(Sunday);
    form->show();
    RowsModel *rows = Rows(form.get());
    QCOMPARE(rows->Count(), 4);
    rows->SetResult(1, "old");
    auto *fetch = form->findChild<FetchRun *>(QStringLiteral("FetchRun1"));
    QByteArray resultWhileFetched;
    connect(fetch, &FetchRun::RowStarted, this, [&](int row) {
        if (row != 0)
            return;
        resultWhileFetched = rows->Row(0).Result;
        // As the list view's check boxes do.
        rows->setData(rows->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
        rows->setData(rows->index(3, 0), Qt::Checked, Qt::CheckStateRole);
    });

    Action(form.get(), "ActionExecGet")->trigger();
    QTRY_VERIFY(Action(form.get(), "ActionExecGet")->isEnabled());

    QCOMPARE(resultWhileFetched, QByteArray("\x8e\xe6\x93\xbe\x92\x86")); // 取得中
    const QList<TListRow> expected = {
        {RowCaption::Fetched(), false, "A", "a/A20000514.txt", "OK"},
        {RowCaption::ToFetch(), false, "B", "b/B20000514.txt", {}},
        {RowCaption::ToFetch(), true, "C", "c/C20000514.txt", "Not Found", TFailureKind::HttpStatus,
         404},
        {RowCaption::Fetched(), false, "D", "d/D20000514.txt", "OK"},
    };
    QCOMPARE(rows->Rows(), expected);
    QCOMPARE(server.Requests().size(), 3);
    QVERIFY(server.Requests().at(1).startsWith("GET /c/C20000514.txt HTTP/1.0\r\n"));
    QVERIFY(server.Requests().at(2).startsWith("GET /d/D20000514.txt HTTP/1.0\r\n"));
    // Until the next hint, panel 0 sums the run up.
    auto *panel0 = Child<QLabel>(form.get(), "StatusPanel0");
    QCOMPARE(panel0->text(), QStringLiteral("取得 2 件、失敗 1 件"));
    QStatusTipEvent hint(QStringLiteral("ヒント"));
    QApplication::sendEvent(form.get(), &hint);
    QCOMPARE(panel0->text(), QStringLiteral("ヒント"));
    QVERIFY(form->close());
}

void TestFormMainFetch::progressPanelShowsOnlyAnnouncedSizes_data()
{
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<QString>("count");
    QTest::newRow("an announced size shows the count")
        << QByteArray("Content-Length: 6\r\n") << QStringLiteral("3");
    QTest::newRow("without a size the panel stays empty") << QByteArray() << QString();
}

void TestFormMainFetch::progressPanelShowsOnlyAnnouncedSizes()
{
    QFETCH(QByteArray, headers);
    QFETCH(QString, count);
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send("HTTP/1.0 200 OK\r\n" + headers + "\r\nabc").Stall());
    FormFixture fx;
    fx.WriteSettings({{"\x83\x66\x81\x5b\x83\x5e", "A%0D.txt", "1111111"}}, server.Url("/"));
    auto form = fx.Open(Sunday);
    form->show();
    auto *fetch = form->findChild<FetchRun *>(QStringLiteral("FetchRun1"));
    QSignalSpy blocks(fetch, &FetchRun::BytesReceived);

    Action(form.get(), "ActionExecGet")->trigger();
    QVERIFY(blocks.count() > 0 || blocks.wait());
    QCOMPARE(Child<QLabel>(form.get(), "StatusPanel1")->text(), QStringLiteral("データ取得中"));
    QCOMPARE(Child<ProgressPanel>(form.get(), "StatusPanel2")->Text(), count);

    Action(form.get(), "ActionCancel")->trigger();
    QVERIFY(form->close());
}

void TestFormMainFetch::textFromOutsideShowsAsPlainText()
{
    // Markup from a server, in a reason phrase and in a redirect's location, and in a data
    // name from the settings file: all of it shows as the characters it is.
    const QByteArray reason =
        "<font size=7 color=red>Your membership is suspended <a href=\"mailto:x@y\">click here</a>";
    const QByteArray location =
        "<font size=7 color=red>Suspended<br><a href=mailto:x@y>here<i>://h/";
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send("HTTP/1.0 503 " + reason + "\r\n\r\n").Pause(300));
    server.AddReply(
        ServerScript().Send("HTTP/1.0 302 Found\r\nLocation: " + location + "\r\n\r\n"));
    FormFixture fx;
    fx.WriteSettings({{"<b>Bold</b>", "a/A%0D.txt", "1111111"}, {"B", "b/B%0D.txt", "1111111"}},
                     server.Url("/"));
    auto form = fx.Open(Sunday);
    form->show();
    auto *fetch = form->findChild<FetchRun *>(QStringLiteral("FetchRun1"));
    auto *panel1 = Child<QLabel>(form.get(), "StatusPanel1");
    QSignalSpy started(fetch, &FetchRun::RowStarted);
    QSignalSpy ended(fetch, &FetchRun::RunEnded);

    MessageBoxAnswerer boxes;
    Action(form.get(), "ActionExecGet")->trigger();
    QVERIFY(started.count() > 0 || started.wait());
    QCOMPARE(panel1->text(), QStringLiteral("<b>Bold</b>取得中"));
    QCOMPARE(panel1->textFormat(), Qt::PlainText);
    QVERIFY(ended.count() > 0 || ended.wait());
    QCoreApplication::processEvents(); // the failure's box comes once the run has ended

    // The row and its tool tip.
    RowsModel *rows = Rows(form.get());
    QCOMPARE(rows->Row(0).Result, reason);
    auto *list = Child<QTreeView>(form.get(), "ListView1");
    const QRect cell = list->visualRect(rows->index(0, 3));
    QHelpEvent help(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(list->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    // Escaped: the tip shows the characters, and no markup remains.
    QVERIFY2(QToolTip::text().contains(QLatin1String("&lt;font size=7 color=red&gt;")) &&
                 !QToolTip::text().contains(QLatin1String("<font")),
             qPrintable(QToolTip::text()));
    QToolTip::hideText();

    // The box of the failure that ended the run, if the location made one.
    for (qsizetype i = 0; i < boxes.Texts.size(); ++i) {
        QCOMPARE(boxes.Formats[i], Qt::PlainText);
        if (boxes.Texts[i].contains(QLatin1String("font")))
            QVERIFY2(boxes.Texts[i].contains(QLatin1String("<font size=7 color=red>")),
                     qPrintable(boxes.Texts[i]));
    }
    QVERIFY(form->close());
}

// A window run goes into the history: 取得履歴 shows it, and so does the real program's
// quarvin history with the same settings file.
void TestFormMainFetch::aRunIsInTheHistoryForTheWindowAndTheCommandLine()
{
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send("HTTP/1.0 200 OK\r\n\r\nabc"));
    server.AddReply(ServerScript().Send("HTTP/1.0 404 Not Found\r\n\r\n"));
    FormFixture fx;
    fx.WriteSettings({{"A", "a/A%0D.txt", "1111111"},
                      {"B", "b/B%0D.txt", "1111111"},
                      {"C", "c/C%0D.txt", "0000000"},
                      {"D", "d/D%0D.txt", "1111111"}},
                     server.Url("/"));
    QFile there(fx.SaveDir() + QStringLiteral("D20000514.txt"));
    QVERIFY(there.open(QIODevice::WriteOnly));
    there.close();
    auto form = fx.Open(Sunday);
    form->show();
    Action(form.get(), "ActionExecGet")->trigger();
    QTRY_VERIFY(Action(form.get(), "ActionExecGet")->isEnabled());

    Action(form.get(), "ActionHistory")->trigger();
    auto *dialog = form->findChild<TFormHistory *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    auto *tree = dialog->findChild<QTreeWidget *>(QStringLiteral("TreeHistory"));
    QCOMPARE(tree->topLevelItemCount(), 1);
    const QTreeWidgetItem *run = tree->topLevelItem(0);
    QCOMPARE(run->text(1), QStringLiteral("2000-05-14"));
    QCOMPARE(run->text(2), QStringLiteral("ウィンドウ"));
    QCOMPARE(run->text(4), QStringLiteral("取得 1 件、取得済み 1 件、失敗 1 件"));
    QCOMPARE(run->childCount(), 3);
    QCOMPARE(run->child(0)->text(4), QStringLiteral("取得 (3 バイト)"));
    QCOMPARE(run->child(1)->text(4), QStringLiteral("失敗: Not Found"));
    QCOMPARE(run->child(2)->text(4), QStringLiteral("取得済み"));

    // A second run while the dialog is open shows in it at once.
    Action(form.get(), "ActionExecGet")->trigger();
    QTRY_VERIFY(Action(form.get(), "ActionExecGet")->isEnabled());
    QCOMPARE(tree->topLevelItemCount(), 2);

    QProcess history;
    history.setProcessEnvironment(fx.Environment());
    history.start(QStringLiteral(QUARVIN_EXE),
                  {QStringLiteral("history"), QStringLiteral("--settings"), fx.Paths.SettingsFile});
    QVERIFY(history.waitForFinished(30000));
    QCOMPARE(history.exitCode(), 0);
    QCOMPARE(history.readAllStandardError(), QByteArray());
    QByteArrayList files;
    for (const QByteArray &line : history.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            files.append(line.split('\t').mid(2).join(' '));
    }
    QCOMPARE(files, (QByteArrayList{
                        "window 2000-05-14 A A20000514.txt already-there ",
                        "window 2000-05-14 B B20000514.txt failed Not Found",
                        "window 2000-05-14 D D20000514.txt already-there ",
                        "window 2000-05-14 A A20000514.txt fetched 3",
                        "window 2000-05-14 B B20000514.txt failed Not Found",
                        "window 2000-05-14 D D20000514.txt already-there ",
                    }));
    QVERIFY(form->close());
}

void TestFormMainFetch::aRefusedLoginStopsTheRunAndOffersTheSettings_data()
{
    QTest::addColumn<QString>("press");
    QTest::newRow("closing the box") << QStringLiteral("閉じる");
    QTest::newRow("opening the access settings") << QStringLiteral("環境設定を開く");
}

// Sites lock an account after a few refused logins: the first 401 to the member's
// credentials ends the run, and a box says so.
void TestFormMainFetch::aRefusedLoginStopsTheRunAndOffersTheSettings()
{
    QFETCH(QString, press);
    const bool openSettings = press == QStringLiteral("環境設定を開く");
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send("HTTP/1.0 401 Unauthorized\r\n\r\n"));
    server.AddReply(ServerScript().Send("HTTP/1.0 200 OK\r\n\r\ndata"));
    FormFixture fx;
    fx.WriteSettings({{"A", "a/A%0D.txt", "1111111"},
                      {"B", "b/B%0D.txt", "1111111"},
                      {"C", "c/C%0D.txt", "1111111"}},
                     server.Url("/"));
    {
        QFile file(fx.Paths.SettingsFile);
        QVERIFY(file.open(QIODevice::Append));
        file.write("[User]\nName=12345\n");
    }
    TWindows w = OpenWindows(fx, Sunday);
    w.Main->show();
    RowsModel *rows = Rows(w.Main.get());
    QCOMPARE(rows->Count(), 3);

    ModalAnswerer answer;
    QMessageBox *box = nullptr;
    QString text, defaultButton;
    QStringList buttons;
    bool runOverWhenAsked = false;
    bool settingsShown = false;
    answer.Then([&](QDialog &d) {
        box = qobject_cast<QMessageBox *>(&d);
        QVERIFY(box);
        text = box->text();
        runOverWhenAsked = Action(w.Main.get(), "ActionExecGet")->isEnabled();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        QAbstractButton *pressed = nullptr;
        const QList<QAbstractButton *> all = box->buttons();
        for (QAbstractButton *button : all) {
            buttons << button->text();
            if (button->text() == press)
                pressed = button;
        }
        QVERIFY(pressed);
        pressed->click();
    });
    if (openSettings) {
        answer.Then([&](QDialog &d) {
            settingsShown = qobject_cast<TFormCfg *>(&d) != nullptr;
            d.reject();
        });
    }

    Action(w.Main.get(), "ActionExecGet")->trigger();
    QTRY_COMPARE(answer.Pending(), 0);
    QCOMPARE(answer.Unexpected, 0);
    QCOMPARE(text, QStringLiteral("会員番号またはパスワードが認証されませんでした。"
                                  "環境設定を確認してください。"));
    QCOMPARE(buttons.size(), 2);
    QVERIFY(buttons.contains(QStringLiteral("環境設定を開く")));
    QCOMPARE(defaultButton, QStringLiteral("閉じる"));
    QVERIFY(runOverWhenAsked);
    QCOMPARE(settingsShown, openSettings);

    // One request; the refused row shows the site's answer, the rows after it stay ticked
    // and untouched.
    QCOMPARE(server.Requests().size(), 1);
    QVERIFY(server.Requests().at(0).contains("\r\nAuthorization: Basic "));
    const QList<TListRow> expected = {
        {RowCaption::ToFetch(), true, "A", "a/A20000514.txt", "Unauthorized",
         TFailureKind::HttpStatus, 401},
        {RowCaption::ToFetch(), true, "B", "b/B20000514.txt", {}},
        {RowCaption::ToFetch(), true, "C", "c/C20000514.txt", {}},
    };
    QCOMPARE(rows->Rows(), expected);
    QVERIFY(Action(w.Main.get(), "ActionExecGet")->isEnabled());
    QVERIFY(!Action(w.Main.get(), "ActionCancel")->isEnabled());
    QVERIFY(w.Main->close());
}

void TestFormMainFetch::aPageInsteadOfTheDataFailsItsRow_data()
{
    QTest::addColumn<bool>("htmlIsData");
    QTest::newRow("the page fails its row") << false;
    QTest::newRow("HtmlIsData=1: the page is the data") << true;
}

// A members-only site's page with status 200 (an expired session, maintenance) is not
// saved as the day's data; the row says what came, in Japanese, with the page's title.
void TestFormMainFetch::aPageInsteadOfTheDataFailsItsRow()
{
    QFETCH(bool, htmlIsData);
    const QByteArray page = "<html><head><title>メンテナンス中のお知らせ</title></head></html>";
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send(
        "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\n\r\n" + page));
    FormFixture fx;
    fx.WriteSettings({{"H", "h/H%0D.csv", "1111111"}}, server.Url("/"));
    if (htmlIsData) {
        QByteArray ini = fx.ReadSettings();
        ini.replace("[HP]\n", "[HP]\nHtmlIsData=1\n");
        QFile file(fx.Paths.SettingsFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(ini);
    }
    auto form = fx.Open(Sunday);
    form->show();
    RowsModel *rows = Rows(form.get());
    QCOMPARE(rows->Count(), 1);

    MessageBoxAnswerer boxes;
    Action(form.get(), "ActionExecGet")->trigger();
    QTRY_VERIFY(Action(form.get(), "ActionExecGet")->isEnabled());
    QCoreApplication::processEvents();
    QCOMPARE(boxes.Texts, QStringList());
    const QString saved = fx.SaveDir() + QStringLiteral("H20000514.csv");
    if (htmlIsData) {
        QCOMPARE(rows->Row(0).Result, QByteArray("OK"));
        QVERIFY(QFile::exists(saved));
    } else {
        QCOMPARE(SjisCodec::ToUnicode(rows->Row(0).Result),
                 QStringLiteral("データではなく HTML のページが返されました: "
                                "メンテナンス中のお知らせ"));
        QVERIFY(rows->Row(0).Checked);
        QVERIFY(!QFile::exists(saved));
        QCOMPARE(
            QDir(fx.SaveDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }
    QVERIFY(form->close());
    // The window only reads the setting: its line stays as it was.
    QCOMPARE(fx.ReadSettings().contains("\nHtmlIsData=1\n"), htmlIsData);
}

// はい to the close's question cancels the transfer under way and closes as after 中止: the row
// is stopped in the history, and the settings are written.
void TestFormMainFetch::closingDuringARunCancelsItWhenTheAnswerIsYes()
{
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(
        ServerScript()
            .Send("HTTP/1.0 200 OK\r\nContent-Length: 2048\r\n\r\n" + QByteArray(1024, 'x'))
            .Stall());
    FormFixture fx;
    fx.WriteSettings({{"Daily", "a/A%0D.txt", "1111111"}}, server.Url("/"));
    auto form = fx.Open(Sunday);
    form->show();
    auto *fetch = form->findChild<FetchRun *>(QStringLiteral("FetchRun1"));
    QSignalSpy received(fetch, &FetchRun::BytesReceived);
    Action(form.get(), "ActionExecGet")->trigger();
    QVERIFY(received.count() > 0 || received.wait());
    const QString workFile = fetch->WorkFilePath();
    QVERIFY(QFile::exists(workFile));

    MessageBoxAnswerer boxes(QStringLiteral("はい"));
    QVERIFY(form->close());
    QCOMPARE(boxes.Texts, QStringList{QStringLiteral("取得中です。中止して終了しますか？")});
    QVERIFY(!fetch->Running());
    QVERIFY(!QFile::exists(workFile));
    QVERIFY(!QFile::exists(fx.SaveDir() + QStringLiteral("A20000514.txt")));
    QCOMPARE(Rows(form.get())->Row(0).Result, QByteArray("Connection aborted on request"));
    QVERIFY(fx.ReadSettings().contains("[URL0]"));
    const THistory history =
        RunHistory(fx.Paths.StateDir).Read(fx.Paths.SettingsFile).value_or(THistory());
    QCOMPARE(history.Runs.size(), 1);
    QCOMPARE(history.Runs[0].Files.value(0).Outcome, THistoryOutcome::Stopped);
}

// Ctrl+G starts ファイルの取得 and Esc cancels it, from the list as from anywhere in the
// window; Esc without a run does nothing. Both keys show in the 実行 menu.
void TestFormMainFetch::keysStartAndCancelARun()
{
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(
        ServerScript()
            .Send("HTTP/1.0 200 OK\r\nContent-Length: 2048\r\n\r\n" + QByteArray(1024, 'x'))
            .Stall());
    FormFixture fx;
    fx.WriteSettings({{"Daily", "a/A%0D.txt", "1111111"}, {"Weekly", "b/B%0D.txt", "1111111"}},
                     server.Url("/"));
    auto form = fx.Open(Sunday);
    QVERIFY(Activate(form.get()));
    SelectRow(form.get(), 0);
    auto *fetch = form->findChild<FetchRun *>(QStringLiteral("FetchRun1"));
    QAction *get = Action(form.get(), "ActionExecGet");
    QAction *cancel = Action(form.get(), "ActionCancel");
    QCOMPARE(get->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
    QCOMPARE(cancel->shortcut(), QKeySequence(Qt::Key_Escape));
    auto *exec = Child<QMenu>(form.get(), "MExec");
    QVERIFY(exec->actions().contains(get) && exec->actions().contains(cancel));

    // Esc with no run under way: nothing happens, and the rows stay as they are.
    Rows(form.get())->SetResult(1, "mark");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!fetch->Running());
    QCOMPARE(Rows(form.get())->Row(1).Result, QByteArray("mark"));

    QSignalSpy received(fetch, &FetchRun::BytesReceived);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
    QVERIFY(fetch->Running());
    QVERIFY(received.count() > 0 || received.wait());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!fetch->Running());
    QVERIFY(get->isEnabled());
    QCOMPARE(Rows(form.get())->Row(0).Result, QByteArray("Connection aborted on request"));
    QVERIFY(Rows(form.get())->Row(1).Result.isEmpty());
    QCOMPARE(server.Requests().size(), 1);
    QVERIFY(form->close());
}

Q_DECLARE_METATYPE(TFailureKind)

void TestFormMainFetch::failedRowsExplainThemselves_data()
{
    QTest::addColumn<QString>("setUp"); // what the test sets up, see below
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("url"); // the item's template
    QTest::addColumn<TFailureKind>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("result"); // how the result starts
    QTest::addColumn<QString>("says");      // the tip's line after the result

    using K = TFailureKind;
    const QByteArray file = "a/A%0D.txt";
    const auto row = [&](const char *name, const char *setUp, const QByteArray &reply,
                         const QByteArray &url, K kind, int code, const char *result,
                         const char *says) {
        QTest::newRow(name) << QString::fromLatin1(setUp) << reply << url << kind << code
                            << QByteArray(result) << QString::fromUtf8(says);
    };
    row("a refused login", "server", "HTTP/1.0 401 Unauthorized\r\n\r\n", file, K::HttpStatus, 401,
        "Unauthorized", "ステータス 401: 会員番号とパスワードを確認してください");
    row("a file not there", "server", "HTTP/1.0 404 Not Found\r\n\r\n", file, K::HttpStatus, 404,
        "Not Found", "ステータス 404: その日のファイルがまだ提供されていないか、休業日です");
    row("a server out of order", "server", "HTTP/1.0 503 Service Unavailable\r\n\r\n", file,
        K::HttpStatus, 503, "Service Unavailable", "ステータス 503: サーバーが一時的に");
    row("a reply without a file", "server", "HTTP/1.0 304 Not Modified\r\n\r\n", file, K::NoFile,
        304, "304 Not Modified", "ステータス 304: サーバーがファイルを返しませんでした");
    row("redirects without end", "server", "HTTP/1.0 302 Found\r\nLocation: /loop\r\n\r\n", file,
        K::TooManyRedirects, 0, "Too many redirects", "転送が繰り返され");
    row("no HTTP at all", "server", "SSH-2.0-OpenSSH_9.2\r\n\r\n", file, K::BadReply, 0,
        "Not an HTTP response", "応答を読み取れませんでした");
    row("a header that cannot be read", "server",
        "HTTP/1.0 200 OK\r\nContent-Length: 3, 3\r\n\r\nabc", file, K::BadReply, 0,
        "The server sent a Content-Length", "応答を読み取れませんでした");
    row("a body cut short", "server", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nabc", file,
        K::CutShort, 0, "", "途中までしか届かなかった");
    row("a header cut short", "server", "HTTP/1.0 200 OK\r\nX-A: b", file, K::CutShort, 0,
        "Connection closed before the end of the response header", "途中までしか届かなかった");
    row("a reset connection", "reset", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nabc", file,
        K::ConnectionReset, 0, "Connection reset by peer", "途中で切れました");
    row("a page instead of the data", "server",
        "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<title>Login</title>", file, K::Page, 0,
        "データではなく HTML のページが返されました", "ウェブページ");
    row("a refused connection", "closed port", {}, file, K::ConnectionRefused, 0,
        "Connection refused", "接続先 URL（ホスト名とポート番号）とネットワークを確認");
    row("the proxy refuses the tunnel", "proxy", "HTTP/1.0 403 Forbidden\r\n\r\n", file,
        K::ProxyRefused, 403, "Proxy refused: 403 Forbidden",
        "ステータス 403: プロキシがサイトへの接続を断りました");
    row("a self-signed certificate", "self-signed", {}, file, K::Tls, 0,
        "TLS handshake failed: ", "自己署名");
    row("no file name", "server", {}, "a/", K::InvalidName, 0,
        "Invalid file name: ", "ファイル名が決まりません");
    row("no URL", "server", {}, "", K::NoUrl, 0, "URL Error", "URL が空です");
}

// Each failed row keeps its text and explains it in its tool tip, through the real client
// and run against loopback servers.
void TestFormMainFetch::failedRowsExplainThemselves()
{
    QFETCH(QString, setUp);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, url);
    QFETCH(TFailureKind, kind);
    QFETCH(int, code);
    QFETCH(QByteArray, result);
    QFETCH(QString, says);

    QTemporaryDir certificates;
    ScriptedServer server;
    if (setUp == QLatin1String("self-signed")) {
        TestCertificates made(certificates.path());
        QVERIFY2(made.Make(TestCertificates::Server::SelfSigned), qPrintable(made.ErrorString()));
        QVERIFY(server.UseTls(made.CertificateFile(), made.KeyFile()));
    }
    QVERIFY(server.Listen());
    ServerScript script = ServerScript().Send(reply);
    server.AddReply(setUp == QLatin1String("reset") ? script.Reset() : script.Close());
    QByteArray site = server.Url("/");
    if (setUp == QLatin1String("closed port")) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        site = "http://127.0.0.1:" + QByteArray::number(closed.serverPort()) + '/';
    } else if (setUp == QLatin1String("proxy")) {
        site = "https://localhost:1/";
    }
    FormFixture fx;
    fx.WriteSettings({{"A", url, "1111111"}}, site);
    if (setUp == QLatin1String("proxy")) {
        QFile ini(fx.Paths.SettingsFile);
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("[Proxy]\nURL=" + server.Url("") + "\n");
    }
    auto form = fx.Open(Sunday);
    form->show();
    auto *fetch = form->findChild<FetchRun *>(QStringLiteral("FetchRun1"));
    QSignalSpy ended(fetch, &FetchRun::RunEnded);
    MessageBoxAnswerer boxes;
    Action(form.get(), "ActionExecGet")->trigger();
    QVERIFY(ended.count() > 0 || ended.wait(30000));

    RowsModel *rows = Rows(form.get());
    const TListRow &done = rows->Row(0);
    QVERIFY2(SjisCodec::ToUnicode(done.Result).startsWith(QString::fromUtf8(result)),
             qPrintable(SjisCodec::ToUnicode(done.Result)));
    QCOMPARE(done.Failure, kind);
    QCOMPARE(int(done.FailureCode), code);
    const QString tip = rows->data(rows->index(0, 3), Qt::ToolTipRole).toString();
    const QString first = SjisCodec::ToUnicode(done.Result) + QLatin1Char('\n');
    QVERIFY2(tip.startsWith(first) && tip.indexOf(says) >= first.size(), qPrintable(tip));
    QCOMPARE(tip.count(QLatin1Char('\n')), done.Result.contains('\n') ? 2 : 1);
    // The column itself keeps the text alone.
    QCOMPARE(rows->data(rows->index(0, 3), Qt::DisplayRole).toString(),
             SjisCodec::ToUnicode(done.Result));
    // A new run clears the explanation with the result.
    rows->ClearResults();
    QCOMPARE(rows->Row(0).Failure, TFailureKind::None);
    QVERIFY(form->close());
}

void TestFormMainFetch::theRunsLineStaysUntilTheRowsChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("stays");
    for (const char *kept :
         {"a hint over it", "a row selected", "the access settings accepted unchanged"})
        QTest::newRow(kept) << QString::fromUtf8(kept) << true;
    for (const char *gone :
         {"another date picked", "the day after by its key", "F5", "an item added",
          "an item deleted", "an item moved", "an item's properties accepted", "a tick by hand",
          "items changed in the file come in", "the next run"})
        QTest::newRow(gone) << QString::fromUtf8(gone) << false;
}

// What the last run did stays in panel 0 while the rows are those it worked on: a hint shows
// over it, and it comes back when the pointer leaves. Another date, a changed item or a tick
// by hand make other rows, and the line goes.
void TestFormMainFetch::theRunsLineStaysUntilTheRowsChange()
{
    QFETCH(QString, change);
    QFETCH(bool, stays);
    ScriptedServer server;
    QVERIFY(server.Listen());
    for (int run = 0; run < 2; ++run) {
        server.AddReply(ServerScript().Send("HTTP/1.0 200 OK\r\n\r\na"));
        server.AddReply(ServerScript().Send("HTTP/1.0 404 Not Found\r\n\r\n"));
    }
    FormFixture fx;
    fx.WriteSettings({{"A", "a/A%0D.txt", "1111111"},
                      {"B", "b/B%0D.txt", "1111111"},
                      {"C", "c/C%0D.txt", "0000000"}},
                     server.Url("/"));
    TWindows w = OpenWindows(fx, Sunday);
    TFormMain *form = w.Main.get();
    QVERIFY(Activate(form));
    auto *panel0 = Child<QLabel>(form, "StatusPanel0");
    auto *list = Child<QTreeView>(form, "ListView1");
    RowsModel *rows = Rows(form);
    Action(form, "ActionExecGet")->trigger();
    QTRY_VERIFY(Action(form, "ActionExecGet")->isEnabled());
    const QString line = QStringLiteral("取得 1 件、失敗 1 件");
    QCOMPARE(panel0->text(), line);

    // Runs `command` with its dialog answered by `step`.
    const auto answered = [form](const char *command, const ModalAnswerer::Step &step) {
        ModalAnswerer answer;
        answer.Then(step);
        Action(form, command)->trigger();
        QCOMPARE(answer.Pending(), 0);
        QCOMPARE(answer.Unexpected, 0);
    };
    const auto ok = [](QDialog &d) { QTest::mouseClick(Button(&d, "Button1"), Qt::LeftButton); };
    if (change == QLatin1String("a hint over it")) {
        // Pointing at a tool button, then leaving it; a menu command, then no command.
        QWidget *button =
            Child<QToolBar>(form, "ToolBar1")->widgetForAction(Action(form, "ActionItemAdd"));
        QTest::mouseMove(button);
        QTRY_COMPARE(panel0->text(), QStringLiteral("アイテムを追加します"));
        QTest::mouseMove(list->viewport());
        QTRY_COMPARE(panel0->text(), line);
        Action(form, "ActionToday")->showStatusText(Child<QMenuBar>(form, "MenuBar1"));
        QCOMPARE(panel0->text(), QStringLiteral("提供日を今日の日付にします"));
        QStatusTipEvent none{QString()};
        QApplication::sendEvent(form, &none);
    } else if (change == QLatin1String("a row selected")) {
        SelectRow(form, 1);
    } else if (change == QLatin1String("the access settings accepted unchanged")) {
        answered("ActionCfg", ok);
    } else if (change == QLatin1String("another date picked")) {
        Child<QDateEdit>(form, "DateTimePicker1")->setDate(Sunday.addDays(7));
    } else if (change == QLatin1String("the day after by its key")) {
        QTest::keyClick(list, Qt::Key_Right, Qt::ControlModifier);
    } else if (change == QLatin1String("F5")) {
        QTest::keyClick(list, Qt::Key_F5);
    } else if (change == QLatin1String("an item added")) {
        SelectRow(form, 1);
        AddItemThroughTheDialog(form, QStringLiteral("D"));
    } else if (change == QLatin1String("an item deleted")) {
        SelectRow(form, 1);
        answered("ActionItemDel", [](QDialog &box) { QTest::keyClick(&box, Qt::Key_Return); });
    } else if (change == QLatin1String("an item moved")) {
        SelectRow(form, 1);
        Action(form, "ActionItemUp")->trigger();
    } else if (change == QLatin1String("an item's properties accepted")) {
        SelectRow(form, 1);
        answered("ActionItemProperty", ok);
    } else if (change == QLatin1String("a tick by hand")) {
        // As the list view's check box does.
        rows->setData(rows->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    } else if (change == QLatin1String("items changed in the file come in")) {
        QFile file(fx.Paths.SettingsFile);
        QVERIFY(file.open(QIODevice::Append));
        file.write("[URL3]\nTITLE=E\nURL=e/E%0D.txt\nSTAT=1111111\n");
        file.close();
        answered("ActionCfg", ok);
        QCOMPARE(Titles(form).size(), 4);
    } else if (change == QLatin1String("the next run")) {
        auto *fetch = form->findChild<FetchRun *>(QStringLiteral("FetchRun1"));
        QStringList during;
        connect(fetch, &FetchRun::RowStarted, this, [&] { during << panel0->text(); });
        Action(form, "ActionExecGet")->trigger();
        QTRY_VERIFY(Action(form, "ActionExecGet")->isEnabled());
        // Only B was left ticked: the server's 200 fetches it.
        QCOMPARE(during, QStringList{QString()});
        QCOMPARE(panel0->text(), QStringLiteral("取得 1 件、失敗 0 件"));
        QVERIFY(form->close());
        return;
    } else {
        QFAIL("unknown change");
    }
    QCOMPARE(panel0->text(), stays ? line : QString());

    // A hint that comes and goes later leaves what is there now.
    QStatusTipEvent hint(QStringLiteral("ヒント"));
    QApplication::sendEvent(form, &hint);
    QCOMPARE(panel0->text(), QStringLiteral("ヒント"));
    QStatusTipEvent none{QString()};
    QApplication::sendEvent(form, &none);
    QCOMPARE(panel0->text(), stays ? line : QString());
    QVERIFY(form->close());
}

void TestFormMainFetch::aCancelIsNoFailure_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("中止") << QStringLiteral("中止");
    QTest::newRow("Esc") << QStringLiteral("Esc");
    QTest::newRow("closing the window with はい") << QStringLiteral("はい");
}

// A cancelled run says so with what it fetched before the cancel, whichever way it was
// cancelled; the file cut short is said to be cancelled, and nothing counts as failed.
void TestFormMainFetch::aCancelIsNoFailure()
{
    QFETCH(QString, how);
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send("HTTP/1.0 200 OK\r\n\r\na"));
    server.AddReply(
        ServerScript()
            .Send("HTTP/1.0 200 OK\r\nContent-Length: 2048\r\n\r\n" + QByteArray(1024, 'x'))
            .Stall());
    FormFixture fx;
    fx.WriteSettings({{"A", "a/A%0D.txt", "1111111"},
                      {"B", "b/B%0D.txt", "1111111"},
                      {"C", "c/C%0D.txt", "1111111"}},
                     server.Url("/"));
    auto form = fx.Open(Sunday);
    QVERIFY(Activate(form.get()));
    SelectRow(form.get(), 0);
    auto *panel0 = Child<QLabel>(form.get(), "StatusPanel0");
    Action(form.get(), "ActionExecGet")->trigger();
    // B has come halfway.
    QTRY_COMPARE(Child<ProgressPanel>(form.get(), "StatusPanel2")->Text(), QStringLiteral("1024"));

    if (how == QLatin1String("中止")) {
        Action(form.get(), "ActionCancel")->trigger();
    } else if (how == QLatin1String("Esc")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        MessageBoxAnswerer boxes(QStringLiteral("はい"));
        QVERIFY(form->close());
        QCOMPARE(boxes.Texts, QStringList{QStringLiteral("取得中です。中止して終了しますか？")});
    }
    QVERIFY(!form->findChild<FetchRun *>(QStringLiteral("FetchRun1"))->Running());
    QCOMPARE(panel0->text(), QStringLiteral("中止しました（取得 1 件）"));

    RowsModel *rows = Rows(form.get());
    QCOMPARE(rows->Row(0).Result, QByteArray("OK"));
    QCOMPARE(rows->Row(1).Failure, TFailureKind::Aborted);
    const QString tip = rows->data(rows->index(1, 3), Qt::ToolTipRole).toString();
    QVERIFY2(tip.contains(QStringLiteral("取得を中止しました")), qPrintable(tip));
    QVERIFY(rows->Row(1).Checked); // still to be fetched
    QVERIFY(rows->Row(2).Result.isEmpty());
    QCOMPARE(rows->Row(2).Failure, TFailureKind::None);
    if (form->isVisible())
        QVERIFY(form->close());
}

QTEST_MAIN(TestFormMainFetch)
#include "tst_FormMainFetch.moc"
