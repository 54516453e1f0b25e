#include "list/ExpandTemplate.h"

#include <QTest>

class ExpandTemplateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void expands_data();
    void expands();
    void neverReadsPastTheTemplate_data();
    void neverReadsPastTheTemplate();
    void eachCallStartsFromTheGivenDate();
};

namespace {
const QDate May16(2000, 5, 16);
}

void ExpandTemplateTest::expands_data()
{
    QTest::addColumn<QByteArray>("tmpl");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QByteArray>("expected");

    auto row = [](const char *name, const QByteArray &tmpl, QDate date,
                  const QByteArray &expected) { QTest::newRow(name) << tmpl << date << expected; };

    row("shift 0 prints the date itself", "A%0D.txt", May16, "A20000516.txt");
    row("D goes one day back", "A%1D.txt", May16, "A20000515.txt");
    row("I goes two days forward", "A%2I.txt", May16, "A20000518.txt");
    row("d prints a two-digit year", "A%0d.txt", May16, "A000516.txt");
    row("i goes forward with a two-digit year", "A%3i.txt", May16, "A000519.txt");
    row("shifts accumulate", "B%1d_%1d.txt", May16, "B000515_000514.txt");
    row("escapes in several path segments", "%0D/%1I.lzh", May16, "20000516/20000517.lzh");
    row("back one then forward one from there", "%1D%1I", May16, "2000051520000516");
    row("nine is the largest shift", "dat/%9D", May16, "dat/20000507");
    row("X is no escape letter so the digit stays", "A%1X.txt", May16, "A1X.txt");
    row("a percent before a dot only drops the percent", "100%.txt", May16, "100.txt");
    row("the template ends after the byte that follows the percent", "50%5", May16, "505");
    row("a percent copied as c1 is not scanned again", "%%1D", May16, "%1D");
    row("a copied digit is followed by a real escape", "%1%2D", May16, "120000514");
    row("D as c1 without a c2 is copied", "%D", May16, "D");
    row("a non-digit before an escape letter ends the expansion", "x%DD", May16, "x");
    row("an escape that ends at once leaves nothing", "%xD.txt", May16, "");
    row("a percent at the very end is dropped", "ab%", May16, "ab");

    row("d crosses the year end backwards", "%1d", QDate(2000, 1, 1), "991231");
    row("I crosses the year end forwards", "%2I", QDate(1999, 12, 31), "20000102");
    row("D lands on a leap day", "%1D", QDate(2000, 3, 1), "20000229");
    row("d prints 2005 as 05", "%0d", QDate(2005, 7, 4), "050704");
    row("i prints 2009 as 09", "%0i", QDate(2009, 1, 2), "090102");
    row("upper case prints the full year", "%0I", QDate(2005, 7, 4), "20050704");
    row("lower case escapes accumulate forwards", "%1i%1i", QDate(2000, 2, 28), "000229000301");

    row("an empty template gives an empty expansion", "", May16, "");
    row("a template without a percent is unchanged", "data/file.lzh", May16, "data/file.lzh");
    // "データ表.txt": 表 ends with 0x5C and ソ (0x83 0x5C) likewise.
    row("double-byte characters are copied unchanged",
        QByteArray("\x83\x66\x81\x5b\x83\x5e\x95\x5c\x83\x5c.txt"), May16,
        QByteArray("\x83\x66\x81\x5b\x83\x5e\x95\x5c\x83\x5c.txt"));
    row("double-byte characters around an escape are kept", QByteArray("\x95\x5c%0D\x95\x5c"),
        May16,
        QByteArray("\x95\x5c"
                   "20000516\x95\x5c"));
    // ゥ, オ, ヅ, ナ: second bytes D, I, d, i.
    row("percent before a character ending in D ends the expansion", QByteArray("a%\x83\x44z%0D"),
        May16, "a");
    row("percent before a character ending in I ends the expansion", QByteArray("a%\x83\x49z"),
        May16, "a");
    row("percent before a character ending in d ends the expansion", QByteArray("a%\x83\x64z"),
        May16, "a");
    row("percent before a character ending in i ends the expansion", QByteArray("a%\x83\x69z"),
        May16, "a");
    row("percent before another double-byte character copies its first byte",
        QByteArray("a%\x95\x5cz"), May16, QByteArray("a\x95\x5cz"));
}

void ExpandTemplateTest::expands()
{
    QFETCH(QByteArray, tmpl);
    QFETCH(QDate, date);
    QFETCH(QByteArray, expected);
    QCOMPARE(ExpandTemplate(tmpl, date), expected);
}

void ExpandTemplateTest::neverReadsPastTheTemplate_data()
{
    QTest::addColumn<QByteArray>("memory");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("expected");

    // The bytes after `length` would make an escape if they were read.
    QTest::newRow("a percent at the end stays the end")
        << QByteArray("ab%1D") << 3 << QByteArray("ab");
    QTest::newRow("a percent and a digit at the end")
        << QByteArray("50%5D") << 4 << QByteArray("505");
    QTest::newRow("an escape cut after its digit") << QByteArray("%1D") << 2 << QByteArray("1");
}

void ExpandTemplateTest::neverReadsPastTheTemplate()
{
    QFETCH(QByteArray, memory);
    QFETCH(int, length);
    QFETCH(QByteArray, expected);
    const QByteArray tmpl = QByteArray::fromRawData(memory.constData(), length);
    QCOMPARE(ExpandTemplate(tmpl, May16), expected);
}

void ExpandTemplateTest::eachCallStartsFromTheGivenDate()
{
    QDate date = May16;
    QCOMPARE(ExpandTemplate("%3D%3D", date), QByteArray("2000051320000510"));
    QCOMPARE(date, May16);
    QCOMPARE(ExpandTemplate("%3D%3D", date), QByteArray("2000051320000510"));
}

QTEST_GUILESS_MAIN(ExpandTemplateTest)
#include "ExpandTemplateTest.moc"
