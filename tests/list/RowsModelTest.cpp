#include "list/RowsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

QList<TListRow> ThreeRows()
{
    return {
        {RowCaption::ToFetch(), true, "first", "a/A20000516.txt", {}},
        {RowCaption::NotDue(), false, "second", "B000516.txt", {}},
        {RowCaption::Fetched(), false, "third", "C20000516.txt", "OK"},
    };
}

} // namespace

class RowsModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void passesTheModelTester();
    void headers_data();
    void headers();
    void onlyColumnZeroCarriesTheCheckBox();
    void setRowsResetsOnce();
    void settersSignalOnlyChanges_data();
    void settersSignalOnlyChanges();
    void clearResultsSignalsOnce();
    void spaceInAViewTogglesTheCheckBox();
    void rebuildTicksAgainAndEmptiesResults();
};

void RowsModelTest::passesTheModelTester()
{
    RowsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetRows(ThreeRows());
    model.SetCaption(1, RowCaption::Fetched());
    model.SetChecked(0, false);
    QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    model.SetResult(2, "Not Found");
    model.ClearResults();
    model.SetRows({});
    model.SetRows(ThreeRows());
}

void RowsModelTest::headers_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("text");
    QTest::newRow("status") << 0 << QStringLiteral("状態");
    QTest::newRow("data name") << 1 << QStringLiteral("データ名");
    QTest::newRow("url") << 2 << QStringLiteral("URL");
    QTest::newRow("result") << 3 << QStringLiteral("結果");
}

void RowsModelTest::headers()
{
    QFETCH(int, section);
    QFETCH(QString, text);
    RowsModel model;
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.headerData(section, Qt::Horizontal, Qt::DisplayRole).toString(), text);
}

void RowsModelTest::onlyColumnZeroCarriesTheCheckBox()
{
    RowsModel model;
    model.SetRows(ThreeRows());
    QCOMPARE(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
    for (int column = 1; column < 4; ++column) {
        const QModelIndex cell = model.index(0, column);
        QVERIFY(!model.data(cell, Qt::CheckStateRole).isValid());
        QVERIFY(!model.flags(cell).testFlag(Qt::ItemIsUserCheckable));
        QVERIFY(!model.setData(cell, Qt::Unchecked, Qt::CheckStateRole));
    }
    for (int column = 0; column < 4; ++column)
        QVERIFY(!model.flags(model.index(0, column)).testFlag(Qt::ItemIsEditable));
    QCOMPARE(model.data(model.index(2, 3), Qt::DisplayRole).toString(), QStringLiteral("OK"));
    QCOMPARE(model.data(model.index(0, 2), Qt::DisplayRole).toString(),
             QStringLiteral("a/A20000516.txt"));
}

void RowsModelTest::setRowsResetsOnce()
{
    RowsModel model;
    model.SetRows(ThreeRows());
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QList<TListRow> two = ThreeRows();
    two.removeLast();
    model.SetRows(two);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.Rows(), two);
}

void RowsModelTest::settersSignalOnlyChanges_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("what"); // 0 caption, 1 check, 2 result
    QTest::addColumn<bool>("same");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("signalCount");

    QTest::newRow("a new caption signals column 0") << 0 << 0 << false << 0 << 1;
    QTest::newRow("the same caption signals nothing") << 0 << 0 << true << 0 << 0;
    QTest::newRow("a new check state signals column 0") << 0 << 1 << false << 0 << 1;
    QTest::newRow("the same check state signals nothing") << 0 << 1 << true << 0 << 0;
    QTest::newRow("a new result signals column 3") << 2 << 2 << false << 3 << 1;
    QTest::newRow("the same result signals nothing") << 2 << 2 << true << 3 << 0;
    QTest::newRow("a row past the end is ignored") << 3 << 2 << false << 3 << 0;
    QTest::newRow("a negative row is ignored") << -1 << 1 << false << 0 << 0;
}

void RowsModelTest::settersSignalOnlyChanges()
{
    QFETCH(int, row);
    QFETCH(int, what);
    QFETCH(bool, same);
    QFETCH(int, column);
    QFETCH(int, signalCount);

    RowsModel model;
    model.SetRows(ThreeRows());
    const QList<TListRow> before = model.Rows();
    const TListRow current = row >= 0 && row < 3 ? before[row] : TListRow{};
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    switch (what) {
    case 0:
        model.SetCaption(row, same ? current.Caption : QByteArray("other"));
        break;
    case 1:
        model.SetChecked(row, same ? current.Checked : !current.Checked);
        break;
    case 2:
        model.SetResult(row, same ? current.Result : QByteArray("Not Found"));
        break;
    }

    QCOMPARE(changed.size(), signalCount);
    if (signalCount == 0) {
        QCOMPARE(model.Rows(), before);
        return;
    }
    const QModelIndex cell = model.index(row, column);
    QCOMPARE(changed.first().at(0).value<QModelIndex>(), cell);
    QCOMPARE(changed.first().at(1).value<QModelIndex>(), cell);
}

void RowsModelTest::clearResultsSignalsOnce()
{
    RowsModel model;
    QList<TListRow> rows = ThreeRows();
    rows[0].Result = "Not Found";
    model.SetRows(rows);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.ClearResults();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).value<QModelIndex>(), model.index(0, 3));
    QCOMPARE(changed.first().at(1).value<QModelIndex>(), model.index(2, 3));
    for (const TListRow &row : model.Rows())
        QVERIFY(row.Result.isEmpty());
    model.ClearResults();
    QCOMPARE(changed.size(), 1);

    // The reason of a row not due on a closed day stays.
    rows[1].Result = "\x8b\x78\x8b\xc6\x93\xfa"; // "休業日"
    model.SetRows(rows);
    model.ClearResults();
    QCOMPARE(model.Row(0).Result, QByteArray());
    QCOMPARE(model.Row(1).Result, rows[1].Result);
}

void RowsModelTest::spaceInAViewTogglesTheCheckBox()
{
    RowsModel model;
    model.SetRows(ThreeRows());
    QTreeView view;
    view.setModel(&model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    view.setCurrentIndex(model.index(0, 0));
    QTest::keyClick(view.viewport(), Qt::Key_Space);
    QVERIFY(!model.Row(0).Checked);
    QTest::keyClick(view.viewport(), Qt::Key_Space);
    QVERIFY(model.Row(0).Checked);
}

void RowsModelTest::rebuildTicksAgainAndEmptiesResults()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray saveDir = QFile::encodeName(dir.path() + QLatin1Char('/'));
    TUrlRec item;
    item.DayFlags.fill(true);
    item.Url = "A%0D.txt";
    const QDate date(2000, 5, 16);

    RowsModel model;
    model.SetRows(ComputeRows({item}, date, WeekdayOf(date), saveDir));
    QVERIFY(model.Row(0).Checked);
    QVERIFY(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    model.SetResult(0, "Not Found");
    QVERIFY(!model.Row(0).Checked);

    model.SetRows(ComputeRows({item}, date, WeekdayOf(date), saveDir));
    QVERIFY(model.Row(0).Checked);
    QVERIFY(model.Row(0).Result.isEmpty());
}

QTEST_MAIN(RowsModelTest)
#include "RowsModelTest.moc"
