#include "app/ApplicationSetUp.h"
#include "app/TFormHistory.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

namespace {

THistoryRun Run(int day, const QString &frontEnd, QList<THistoryFile> files)
{
    THistoryRun run;
    run.Start = QDateTime(QDate(2000, 5, day), QTime(7, 0), Qt::OffsetFromUTC, 9 * 3600);
    run.End = run.Start.addSecs(5);
    run.FrontEnd = frontEnd;
    run.Dates = {run.Start.date()};
    run.Files = std::move(files);
    return run;
}

THistoryFile File(const QString &title, THistoryOutcome outcome, const QString &reason = {})
{
    return {QDate(2000, 5, 16),
            title,
            title + QStringLiteral(".txt"),
            outcome,
            {},
            outcome == THistoryOutcome::Fetched ? 1234 : -1,
            reason};
}

// What the tree shows: one line per run ("<time> <front end> <result>"), its files below
// it indented ("  <data name> <result>"), a failure marked with "!" where it has its icon
// and its colour.
QStringList Shown(const QTreeWidget &tree)
{
    const auto line = [](const QTreeWidgetItem &item, int first) {
        const bool marked = !item.icon(4).isNull() && item.foreground(4).color() != QColor();
        return (marked ? QStringLiteral("! ") : QString()) + item.text(first) + u' ' + item.text(4);
    };
    QStringList lines;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem &run = *tree.topLevelItem(i);
        lines.append(line(run, 0) + QStringLiteral(" (") + run.text(2) + u')');
        for (int c = 0; c < run.childCount(); ++c)
            lines.append(QStringLiteral("  ") + line(*run.child(c), 2));
    }
    return lines;
}

} // namespace

// 取得履歴 through its real widgets: order, marks and the filter.
class TestFormHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { SetUpApplication(*qApp); }

    void showsRunsNewestFirstAndFiltersTheFailures()
    {
        using enum THistoryOutcome;
        THistory history;
        history.Runs = {
            Run(16, THistoryRun::CommandLine,
                {File(QStringLiteral("A"), Fetched),
                 File(QStringLiteral("B"), Failed, QStringLiteral("<b>Not Found</b>")),
                 File(QStringLiteral("C"), AlreadyThere)}),
            Run(14, THistoryRun::Window, {File(QStringLiteral("D"), Stopped, QStringLiteral("x"))}),
            Run(17, THistoryRun::Window,
                {File(QStringLiteral("E"), Skipped), File(QStringLiteral("F"), GivenUp)}),
        };
        history.Runs[1].Failure = QStringLiteral("保存できません");
        TFormHistory form;
        form.Show(history);
        form.show();
        auto *tree = form.findChild<QTreeWidget *>(QStringLiteral("TreeHistory"));
        auto *failedOnly = form.findChild<QCheckBox *>(QStringLiteral("CheckFailedOnly"));
        auto *status = form.findChild<QLabel *>(QStringLiteral("LabelStatus"));
        QCOMPARE(failedOnly->text(), QStringLiteral("失敗のみ(&F)"));
        QVERIFY(!failedOnly->isChecked());
        QCOMPARE(Shown(*tree),
                 (QStringList{
                     QStringLiteral("! 2000-05-17 07:00:00 失敗 1 件、未取得 1 件 (ウィンドウ)"),
                     QStringLiteral("  E 未取得"),
                     QStringLiteral("  ! F 失敗 (再試行を断念)"),
                     QStringLiteral("! 2000-05-16 07:00:00 取得 1 件、取得済み 1 件、失敗 1 件 "
                                    "(コマンドライン)"),
                     QStringLiteral("  A 取得 (1234 バイト)"),
                     QStringLiteral("  ! B 失敗: <b>Not Found</b>"),
                     QStringLiteral("  C 取得済み"),
                     QStringLiteral("! 2000-05-14 07:00:00 中止 1 件。失敗: 保存できません "
                                    "(ウィンドウ)"),
                     QStringLiteral("  D 中止: x"),
                 }));
        QVERIFY(status->isHidden());

        QTest::mouseClick(failedOnly, Qt::LeftButton, {}, QPoint(5, failedOnly->height() / 2));
        QVERIFY(failedOnly->isChecked());
        QCOMPARE(Shown(*tree),
                 (QStringList{
                     QStringLiteral("! 2000-05-17 07:00:00 失敗 1 件 (ウィンドウ)"),
                     QStringLiteral("  ! F 失敗 (再試行を断念)"),
                     QStringLiteral("! 2000-05-16 07:00:00 失敗 1 件 (コマンドライン)"),
                     QStringLiteral("  ! B 失敗: <b>Not Found</b>"),
                     QStringLiteral("! 2000-05-14 07:00:00 対象なし。失敗: 保存できません "
                                    "(ウィンドウ)"),
                 }));
        // The runs with a failure are open.
        QVERIFY(tree->topLevelItem(0)->isExpanded());
    }

    void saysWhenThereIsNothingOrTheHistoryCannotBeRead_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("failedOnly");
        QTest::addColumn<QString>("status");
        QTest::newRow("no history yet")
            << true << false << QStringLiteral("取得履歴はまだありません。");
        QTest::newRow("no failure") << true << true << QStringLiteral("失敗した取得はありません。");
        QTest::newRow("an unreadable history")
            << false << false
            << QStringLiteral("the history /h cannot be read (not a regular file)");
    }

    void saysWhenThereIsNothingOrTheHistoryCannotBeRead()
    {
        QFETCH(bool, readable);
        QFETCH(bool, failedOnly);
        QFETCH(QString, status);
        THistory history;
        if (failedOnly)
            history.Runs = {Run(16, THistoryRun::Window,
                                {File(QStringLiteral("A"), THistoryOutcome::Fetched)})};
        TFormHistory form;
        form.findChild<QCheckBox *>(QStringLiteral("CheckFailedOnly"))->setChecked(failedOnly);
        form.Show(readable ? Result<THistory>(history)
                           : Result<THistory>(Fail(QStringLiteral(
                                 "the history /h cannot be read (not a regular file)"))));
        form.show();
        auto *label = form.findChild<QLabel *>(QStringLiteral("LabelStatus"));
        QCOMPARE(label->text(), status);
        QVERIFY(label->isVisible());
        QCOMPARE(form.findChild<QTreeWidget *>(QStringLiteral("TreeHistory"))->topLevelItemCount(),
                 0);
    }
};

QTEST_MAIN(TestFormHistory)
#include "tst_FormHistory.moc"
