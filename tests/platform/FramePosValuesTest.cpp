#include "app/platform/FramePosValues.h"

#include <QTest>

using Fields = QList<QByteArray>;
using Numbers = QList<std::optional<int>>;

class FramePosValuesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void splitsCommaText_data();
    void splitsCommaText();
    void readsWholeNumbers_data();
    void readsWholeNumbers();
    void readsFlags_data();
    void readsFlags();
    void readsFormValues_data();
    void readsFormValues();
    void writesFormValues();
    void readsBandValues_data();
    void readsBandValues();
    void writesBandValues();
};

void FramePosValuesTest::splitsCommaText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Fields>("fields");

    QTest::newRow("a form value gives nine fields")
        << QByteArray("10,20,610,420,-1,-1,-1,-1,2")
        << Fields{"10", "20", "610", "420", "-1", "-1", "-1", "-1", "2"};
    QTest::newRow("empty text has no fields") << QByteArray() << Fields{};
    QTest::newRow("blanks alone have no fields") << QByteArray(" \t ") << Fields{};
    QTest::newRow("leading blanks are skipped") << QByteArray("  a,b") << Fields{"a", "b"};
    QTest::newRow("blanks around a comma are skipped") << QByteArray("a , b") << Fields{"a", "b"};
    QTest::newRow("a blank ends a field") << QByteArray("a b") << Fields{"a", "b"};
    QTest::newRow("control characters end a field")
        << QByteArray("a\tb\x01") + "c" << Fields{"a", "b", "c"};
    QTest::newRow("two commas in a row give an empty field")
        << QByteArray("a,,b") << Fields{"a", "", "b"};
    QTest::newRow("a leading comma gives an empty first field")
        << QByteArray(",a") << Fields{"", "a"};
    QTest::newRow("a comma at the very end adds no field")
        << QByteArray("a,b,") << Fields{"a", "b"};
    QTest::newRow("a quoted field keeps commas and blanks")
        << QByteArray("\"a, b\",c") << Fields{"a, b", "c"};
    QTest::newRow("a doubled quote stands for one")
        << QByteArray("\"say \"\"hi\"\"\",x") << Fields{"say \"hi\"", "x"};
    QTest::newRow("an empty quoted field") << QByteArray("\"\",x") << Fields{"", "x"};
    QTest::newRow("text after the closing quote is a field of its own")
        << QByteArray("\"ab\"cd,e") << Fields{"ab", "cd", "e"};
    QTest::newRow("an unclosed quote runs to the end")
        << QByteArray("x,\"ab,c") << Fields{"x", "ab,c"};
    QTest::newRow("a NUL byte ends the text") << QByteArray("a,b\0,c", 6) << Fields{"a", "b"};
    QTest::newRow("Shift-JIS bytes stay in their field")
        << QByteArray("\x95\x5c,\x83\x5c") << Fields{"\x95\x5c", "\x83\x5c"};
}

void FramePosValuesTest::splitsCommaText()
{
    QFETCH(QByteArray, text);
    QFETCH(Fields, fields);
    QCOMPARE(SplitCommaText(text), fields);
}

void FramePosValuesTest::readsWholeNumbers_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<std::optional<int>>("number");

    QTest::newRow("zero") << QByteArray("0") << std::optional<int>(0);
    QTest::newRow("negative") << QByteArray("-1") << std::optional<int>(-1);
    QTest::newRow("with a plus sign") << QByteArray("+5") << std::optional<int>(5);
    QTest::newRow("leading zeros") << QByteArray("007") << std::optional<int>(7);
    QTest::newRow("largest int") << QByteArray("2147483647") << std::optional<int>(2147483647);
    QTest::newRow("smallest int") << QByteArray("-2147483648")
                                  << std::optional<int>(-2147483647 - 1);
    QTest::newRow("one past the largest int") << QByteArray("2147483648") << std::optional<int>();
    QTest::newRow("far too long") << QByteArray("99999999999999999999") << std::optional<int>();
    QTest::newRow("a letter") << QByteArray("x") << std::optional<int>();
    QTest::newRow("a number followed by a letter") << QByteArray("1x") << std::optional<int>();
    QTest::newRow("a sign alone") << QByteArray("-") << std::optional<int>();
    QTest::newRow("empty") << QByteArray() << std::optional<int>();
    QTest::newRow("a fraction") << QByteArray("1.5") << std::optional<int>();
}

void FramePosValuesTest::readsWholeNumbers()
{
    QFETCH(QByteArray, field);
    QFETCH(std::optional<int>, number);
    QCOMPARE(ParseWholeNumber(field), number);
}

void FramePosValuesTest::readsFlags_data()
{
    QTest::addColumn<std::optional<int>>("field");
    QTest::addColumn<bool>("set");

    QTest::newRow("1 is set") << std::optional<int>(1) << true;
    QTest::newRow("0 is clear") << std::optional<int>(0) << false;
    QTest::newRow("no number counts as set") << std::optional<int>() << true;
    QTest::newRow("256 has a zero lowest byte") << std::optional<int>(256) << false;
    QTest::newRow("257 has a lowest byte of 1") << std::optional<int>(257) << true;
    QTest::newRow("-1 is set") << std::optional<int>(-1) << true;
}

void FramePosValuesTest::readsFlags()
{
    QFETCH(std::optional<int>, field);
    QFETCH(bool, set);
    QCOMPARE(FlagOf(field), set);
}

void FramePosValuesTest::readsFormValues_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("used");
    QTest::addColumn<Numbers>("numbers");
    QTest::addColumn<QByteArray>("state");

    const Numbers all{10, 20, 610, 420, -1, -1, -1, -1};
    QTest::newRow("nine fields") << QByteArray("10,20,610,420,-1,-1,-1,-1,2") << true << all
                                 << QByteArray("2");
    QTest::newRow("ten fields: the tenth is ignored")
        << QByteArray("10,20,610,420,-1,-1,-1,-1,2,99") << true << all << QByteArray("2");
    QTest::newRow("eight fields are ignored entirely")
        << QByteArray("10,20,610,420,-1,-1,-1,-1") << false << Numbers{} << QByteArray();
    QTest::newRow("no value is ignored") << QByteArray() << false << Numbers{} << QByteArray();
    QTest::newRow("x in field 1 reads as no number")
        << QByteArray("x,20,610,420,-1,-1,-1,-1,0") << true
        << Numbers{std::nullopt, 20, 610, 420, -1, -1, -1, -1} << QByteArray("0");
    QTest::newRow("the window state is kept as written")
        << QByteArray("10,20,610,420,-1,-1,-1,-1,x") << true << all << QByteArray("x");
}

void FramePosValuesTest::readsFormValues()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, used);
    QFETCH(Numbers, numbers);
    QFETCH(QByteArray, state);

    const std::optional<TStoredFormPos> stored = ParseFormPos(text);
    QCOMPARE(stored.has_value(), used);
    if (!stored)
        return;
    QCOMPARE(Numbers(stored->Fields.begin(), stored->Fields.end()), numbers);
    QCOMPARE(stored->WindowState, state);
}

void FramePosValuesTest::writesFormValues()
{
    const TFormPos pos{10, 20, 610, 420, -1, -2, -3, -4, TFormPos::Maximized};
    QCOMPARE(FormatFormPos(pos), QByteArray("10,20,610,420,-1,-2,-3,-4,2"));
    const std::optional<TStoredFormPos> back = ParseFormPos(FormatFormPos(pos));
    QVERIFY(back);
    QCOMPARE(back->Fields[5], std::optional<int>(-2));
}

void FramePosValuesTest::readsBandValues_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("used");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("docked");
    QTest::addColumn<QByteArray>("container");

    QTest::newRow("docked and hidden") << QByteArray("0,1,2,11,151,21,151,21,ControlBar1") << true
                                       << false << true << QByteArray("ControlBar1");
    QTest::newRow("floating and shown") << QByteArray("1,0,300,200,250,40,250,40,nil") << true
                                        << true << false << QByteArray("nil");
    QTest::newRow("a docked flag that is no number counts as docked")
        << QByteArray("1,x,300,200,250,40,250,40,nil") << true << true << true << QByteArray("nil");
    QTest::newRow("a visible flag that is no number counts as shown")
        << QByteArray("?,1,2,11,151,21,151,21,ControlBar1") << true << true << true
        << QByteArray("ControlBar1");
    QTest::newRow("eight fields are ignored")
        << QByteArray("0,1,2,11,151,21,151,21") << false << false << false << QByteArray();
}

void FramePosValuesTest::readsBandValues()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, used);
    QFETCH(bool, visible);
    QFETCH(bool, docked);
    QFETCH(QByteArray, container);

    const std::optional<TStoredBandPos> stored = ParseBandPos(text);
    QCOMPARE(stored.has_value(), used);
    if (!stored)
        return;
    QCOMPARE(stored->Visible(), visible);
    QCOMPARE(stored->Docked(), docked);
    QCOMPARE(stored->Container, container);
}

void FramePosValuesTest::writesBandValues()
{
    const TBandPos docked{false, true, 2, 11, 151, 21, 151, 21, "ControlBar1"};
    QCOMPARE(FormatBandPos(docked), QByteArray("0,1,2,11,151,21,151,21,ControlBar1"));
    const TBandPos floating{true, false, 300, 200, 250, 40, 250, 40, "nil"};
    QCOMPARE(FormatBandPos(floating), QByteArray("1,0,300,200,250,40,250,40,nil"));
}

QTEST_APPLESS_MAIN(FramePosValuesTest)
#include "FramePosValuesTest.moc"
