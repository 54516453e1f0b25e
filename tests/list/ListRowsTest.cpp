#include "list/ListRows.h"
#include "util/SjisCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Shown by QCOMPARE when two rows differ.
char *toString(const TListRow &row)
{
    return QTest::toString(QByteArray("{" + row.Caption.toHex() +
                                      (row.Checked ? ", ticked, " : ", clear, ") + row.Title +
                                      ", " + row.Expansion + ", " + row.Result + "}"));
}

namespace {

const QDate Sun14(2000, 5, 14);
const QDate Mon15(2000, 5, 15);
const QDate Tue16(2000, 5, 16);
const QDate Wed17(2000, 5, 17);
const QDate Sat01(2000, 1, 1);

// "1000001": due on Sunday and Saturday.
TUrlRec Item(const char *days, const QByteArray &url, const QByteArray &title = "title")
{
    TUrlRec rec;
    for (std::size_t d = 0; d < 7; ++d)
        rec.DayFlags[d] = days[d] == '1';
    rec.Url = url;
    rec.Title = title;
    return rec;
}

QByteArray Sjis(const QString &text)
{
    return SjisCodec::FromUnicode(text).value_or(QByteArray());
}

bool CreateFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

} // namespace

class ListRowsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void weekdayCountsFromSunday_data();
    void weekdayCountsFromSunday();
    void fileNameIsTheLastSegment_data();
    void fileNameIsTheLastSegment();

    void emptyListGivesNoRows();
    void rowStatus_data();
    void rowStatus();
    void rowsFollowTheItemsInOrder();
    void deletingTheFileTicksTheRowAgain();
    void weekdayOutOfRangeMakesNothingDue();
    void shiftJisNamesAreFoundUnderTheirUnicodeNames();
    void onAClosedDayNoRowIsDueAndEachSaysWhy_data();
    void onAClosedDayNoRowIsDueAndEachSaysWhy();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_saveDir;
};

void ListRowsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_saveDir = Sjis(m_dir->path() + QLatin1Char('/'));
    QVERIFY(!m_saveDir.isEmpty());
}

void ListRowsTest::weekdayCountsFromSunday_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("weekday");
    QTest::newRow("a Sunday is 1") << Sun14 << 1;
    QTest::newRow("a Monday is 2") << Mon15 << 2;
    QTest::newRow("a Tuesday is 3") << Tue16 << 3;
    QTest::newRow("a Saturday is 7") << Sat01 << 7;
    QTest::newRow("the day before a Sunday is 7") << QDate(2000, 5, 13) << 7;
}

void ListRowsTest::weekdayCountsFromSunday()
{
    QFETCH(QDate, date);
    QFETCH(int, weekday);
    QCOMPARE(WeekdayOf(date), weekday);
}

void ListRowsTest::fileNameIsTheLastSegment_data()
{
    QTest::addColumn<QByteArray>("expansion");
    QTest::addColumn<QByteArray>("fileName");
    QTest::newRow("the part after the slash")
        << QByteArray("data/A20000516.txt") << QByteArray("A20000516.txt");
    QTest::newRow("all of it without a slash")
        << QByteArray("A20000516.txt") << QByteArray("A20000516.txt");
    QTest::newRow("the part after the last of several slashes")
        << QByteArray("a/b/c.lzh") << QByteArray("c.lzh");
    QTest::newRow("nothing after a trailing slash") << QByteArray("data/") << QByteArray();
    QTest::newRow("nothing from nothing") << QByteArray() << QByteArray();
    QTest::newRow("a 0x5C second byte is no separator")
        << QByteArray("d/\x95\x5c.txt") << QByteArray("\x95\x5c.txt");
}

void ListRowsTest::fileNameIsTheLastSegment()
{
    QFETCH(QByteArray, expansion);
    QFETCH(QByteArray, fileName);
    QCOMPARE(FileNameOf(expansion), fileName);
}

void ListRowsTest::emptyListGivesNoRows()
{
    QVERIFY(ComputeRows({}, Tue16, WeekdayOf(Tue16), m_saveDir).isEmpty());
}

void ListRowsTest::rowStatus_data()
{
    QTest::addColumn<QByteArray>("days");
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("onDisk"); // "name" a file, "name/" a folder, "" nothing
    QTest::addColumn<QByteArray>("expansion");
    QTest::addColumn<QByteArray>("caption");
    QTest::addColumn<bool>("checked");

    const QByteArray fetched = RowCaption::Fetched();
    const QByteArray toFetch = RowCaption::ToFetch();
    const QByteArray notDue = RowCaption::NotDue();
    const QString file16 = QStringLiteral("A20000516.txt");

    QTest::newRow("Sunday entry decides on a Sunday")
        << QByteArray("1000000") << QByteArray("A%0D.txt") << Sun14 << QString()
        << QByteArray("A20000514.txt") << toFetch << true;
    QTest::newRow("a Sunday item is not due on a Monday")
        << QByteArray("1000000") << QByteArray("A%0D.txt") << Mon15 << QString()
        << QByteArray("A20000515.txt") << notDue << false;
    QTest::newRow("Saturday entry decides on a Saturday")
        << QByteArray("0000001") << QByteArray("A%0D.txt") << Sat01 << QString()
        << QByteArray("A20000101.txt") << toFetch << true;
    QTest::newRow("every day but Saturday is not due on a Saturday")
        << QByteArray("1111110") << QByteArray("A%0D.txt") << Sat01 << QString()
        << QByteArray("A20000101.txt") << notDue << false;
    QTest::newRow("due with its file present is fetched and clear")
        << QByteArray("0010000") << QByteArray("A%0D.txt") << Tue16 << file16
        << QByteArray("A20000516.txt") << fetched << false;
    QTest::newRow("not due with its file present is not due and clear")
        << QByteArray("1101111") << QByteArray("A%0D.txt") << Tue16 << file16
        << QByteArray("A20000516.txt") << notDue << false;
    QTest::newRow("a folder bearing the file's name is not the file")
        << QByteArray("0010000") << QByteArray("A%0D.txt") << Tue16 << file16 + QLatin1Char('/')
        << QByteArray("A20000516.txt") << toFetch << true;
    QTest::newRow("a path in the expansion tests only the last segment in SaveDir")
        << QByteArray("0010000") << QByteArray("data/A%0D.txt") << Tue16 << file16
        << QByteArray("data/A20000516.txt") << fetched << false;
    QTest::newRow("a file in a subfolder named by the path does not count")
        << QByteArray("0010000") << QByteArray("data/A%0D.txt") << Tue16
        << QStringLiteral("data/A20000516.txt") << QByteArray("data/A20000516.txt") << toFetch
        << true;
    QTest::newRow("an expansion ending with a slash names no file and is ticked")
        << QByteArray("0010000") << QByteArray("data/") << Tue16 << QStringLiteral("data/")
        << QByteArray("data/") << toFetch << true;
    QTest::newRow("an empty template names no file and is ticked")
        << QByteArray("0010000") << QByteArray() << Tue16 << QString() << QByteArray() << toFetch
        << true;
    QTest::newRow("the URL column and the tested name follow the provision date")
        << QByteArray("0001000") << QByteArray("A%0D.txt") << Wed17 << file16
        << QByteArray("A20000517.txt") << toFetch << true;
    QTest::newRow("a shifted escape finds the earlier date's file")
        << QByteArray("0001000") << QByteArray("A%1D.txt") << Wed17 << file16
        << QByteArray("A20000516.txt") << fetched << false;
}

void ListRowsTest::rowStatus()
{
    QFETCH(QByteArray, days);
    QFETCH(QByteArray, url);
    QFETCH(QDate, date);
    QFETCH(QString, onDisk);
    QFETCH(QByteArray, expansion);
    QFETCH(QByteArray, caption);
    QFETCH(bool, checked);

    if (onDisk.endsWith(QLatin1Char('/'))) {
        QVERIFY(QDir(m_dir->path()).mkpath(onDisk));
    } else if (!onDisk.isEmpty()) {
        QVERIFY(QDir(m_dir->path()).mkpath(QFileInfo(onDisk).path()));
        QVERIFY(CreateFile(m_dir->filePath(onDisk)));
    }

    const QList<TListRow> rows =
        ComputeRows({Item(days.constData(), url, "name")}, date, WeekdayOf(date), m_saveDir);
    QCOMPARE(rows.size(), 1);
    const TListRow expected{caption, checked, "name", expansion, {}};
    QCOMPARE(rows.first(), expected);
}

void ListRowsTest::rowsFollowTheItemsInOrder()
{
    QVERIFY(CreateFile(m_dir->filePath(QStringLiteral("B20000516.txt"))));
    const TUrlList items{Item("0010000", "A%0D.txt", "first"), Item("0000000", "B%0D.txt", ""),
                         Item("1111111", "x/B%0D.txt", "third")};

    const QList<TListRow> rows = ComputeRows(items, Tue16, 3, m_saveDir);

    const QList<TListRow> expected{
        {RowCaption::ToFetch(), true, "first", "A20000516.txt", {}},
        {RowCaption::NotDue(), false, "", "B20000516.txt", {}},
        {RowCaption::Fetched(), false, "third", "x/B20000516.txt", {}},
    };
    QCOMPARE(rows, expected);
}

void ListRowsTest::deletingTheFileTicksTheRowAgain()
{
    const QString path = m_dir->filePath(QStringLiteral("A20000516.txt"));
    QVERIFY(CreateFile(path));
    const TUrlList items{Item("0010000", "A%0D.txt")};

    QList<TListRow> rows = ComputeRows(items, Tue16, 3, m_saveDir);
    QCOMPARE(rows.first().Caption, RowCaption::Fetched());
    QVERIFY(!rows.first().Checked);

    QVERIFY(QFile::remove(path));
    rows = ComputeRows(items, Tue16, 3, m_saveDir);
    QCOMPARE(rows.first().Caption, RowCaption::ToFetch());
    QVERIFY(rows.first().Checked);
}

void ListRowsTest::weekdayOutOfRangeMakesNothingDue()
{
    const TUrlList items{Item("1111111", "A%0D.txt")};
    for (int weekday : {0, 8, -1}) {
        const QList<TListRow> rows = ComputeRows(items, Tue16, weekday, m_saveDir);
        QCOMPARE(rows.first().Caption, RowCaption::NotDue());
        QVERIFY(!rows.first().Checked);
    }
}

void ListRowsTest::shiftJisNamesAreFoundUnderTheirUnicodeNames()
{
    // 表 is 0x95 0x5C: its second byte is a backslash when read as ASCII.
    const QString hyo = QStringLiteral("表");
    QVERIFY(QDir(m_dir->path()).mkdir(hyo));
    QVERIFY(CreateFile(m_dir->filePath(hyo + QLatin1Char('/') + hyo + QStringLiteral(".txt"))));

    const QByteArray saveDir = m_saveDir + QByteArray("\x95\x5c/");
    QCOMPARE(LocalPath(saveDir, QByteArray("\x95\x5c.txt")),
             m_dir->path() + QStringLiteral("/表/表.txt"));
    const QList<TListRow> rows =
        ComputeRows({Item("0010000", QByteArray("data/\x95\x5c.txt"))}, Tue16, 3, saveDir);
    QCOMPARE(rows.first().Caption, RowCaption::Fetched());
    QVERIFY(!rows.first().Checked);
}

QTEST_GUILESS_MAIN(ListRowsTest)
#include "ListRowsTest.moc"

void ListRowsTest::onAClosedDayNoRowIsDueAndEachSaysWhy_data()
{
    QTest::addColumn<bool>("holidays");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("reason"); // empty: the rows as any other day
    // 2027-01-11 is 成人の日, a Monday; 2027-01-12 a Tuesday.
    QTest::newRow("a holiday with holidays on")
        << true << QDate(2027, 1, 11) << QStringLiteral("祝日（成人の日）");
    QTest::newRow("a holiday with holidays off") << false << QDate(2027, 1, 11) << QString();
    QTest::newRow("a closed day, holidays off")
        << false << QDate(2026, 12, 31) << QStringLiteral("休業日");
    QTest::newRow("a working day") << true << QDate(2027, 1, 12) << QString();
}

void ListRowsTest::onAClosedDayNoRowIsDueAndEachSaysWhy()
{
    QFETCH(bool, holidays);
    QFETCH(QDate, date);
    QFETCH(QString, reason);
    TClosedDays closed;
    closed.NationalHolidays = holidays;
    closed.Yearly = {TMonthDay{12, 31}};
    // Due every day; the first one's file is there already.
    const TUrlList items{Item("1111111", "A%0D.txt", "A"), Item("1111111", "B%0D.txt", "B"),
                         Item("0000000", "C%0D.txt", "C")};
    QVERIFY(CreateFile(m_dir->filePath(date.toString(QStringLiteral("'A'yyyyMMdd'.txt'")))));

    const QList<TListRow> rows = ComputeRows(items, date, WeekdayOf(date), m_saveDir, closed);
    const QList<TListRow> plain = ComputeRows(items, date, WeekdayOf(date), m_saveDir);
    if (reason.isEmpty()) {
        QCOMPARE(rows, plain);
        return;
    }
    QCOMPARE(rows.size(), 3);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].Caption, RowCaption::NotDue());
        QVERIFY(!rows[i].Checked);
        QCOMPARE(rows[i].Title, plain[i].Title);
        QCOMPARE(rows[i].Expansion, plain[i].Expansion);
        QCOMPARE(SjisCodec::ToUnicode(rows[i].Result), reason);
    }
}
