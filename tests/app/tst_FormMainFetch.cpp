#include "FormFixture.h"
#include "MessageBoxAnswerer.h"
#include "ScriptedServer.h"

#include "app/AppIdentity.h"
#include "app/ApplicationSetUp.h"
#include "app/ProgressPanel.h"
#include "app/TFormMain.h"
#include "fetch/FetchRun.h"
#include "list/ListRows.h"
#include "list/RowsModel.h"

#include <QAction>
#include <QDateEdit>
#include <QHelpEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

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

    // A close during the run is refused without a box; panel 0 says why.
    auto *panel0 = Child<QLabel>(form.get(), "StatusPanel0");
    {
        MessageBoxAnswerer boxes;
        QVERIFY(!form->close());
        QCoreApplication::processEvents();
        QVERIFY(boxes.Texts.isEmpty());
        QCOMPARE(panel0->text(),
                 QStringLiteral("取得中は終了できません。中止してから終了してください。"));
        // The panel keeps its width, and the progress panel its room: the line shows cut
        // short, whole in the panel's tool tip.
        QCOMPARE(panel0->width(), 200);
        QCOMPARE(panel2->parentWidget()->width() - panel2->x(), panelWidth);
    }

    Action(form.get(), "ActionCancel")->trigger();
    QVERIFY(Action(form.get(), "ActionExecGet")->isEnabled());
    QVERIFY(!Action(form.get(), "ActionCancel")->isEnabled());
    QTRY_VERIFY(picker->isEnabled());
    QVERIFY(panel1->text().isEmpty());
    QVERIFY(panel2->Text().isEmpty());
    QCOMPARE(rows->Row(0).Result, QByteArray("Connection aborted on request"));
    QVERIFY(rows->Row(0).Checked);
    QVERIFY(rows->Row(1).Result.isEmpty());
    QCOMPARE(ItemCommands(form.get()), QStringLiteral("11101"));
    // The cancelled row counts as failed; the row never reached counts as neither.
    QTRY_COMPARE(panel0->text(), QStringLiteral("取得 0 件、失敗 1 件"));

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
        {RowCaption::ToFetch(), true, "C", "c/C20000514.txt", "Not Found"},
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

QTEST_MAIN(TestFormMainFetch)
#include "tst_FormMainFetch.moc"
