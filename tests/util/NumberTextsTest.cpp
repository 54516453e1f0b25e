#include "app/platform/FramePosValues.h"
#include "fetch/HttpRequest.h"
#include "settings/IniFile.h"
#include "settings/PasswordStore.h"
#include "settings/Settings.h"
#include "util/StrParse.h"

#include <QTest>

#include <limits>
#include <optional>

using StrParse::NumberError;

// The number reader and the grammars its callers build on it. The callers differ on
// purpose: a port is plain digits, a placement field and a column width take a sign,
// and only a column width takes hexadecimal.
class NumberTextsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cursorReadsAndAdvances_data();
    void cursorReadsAndAdvances();
    void wholeTextForms_data();
    void wholeTextForms();
    void callersVerdicts_data();
    void callersVerdicts();
};

void NumberTextsTest::cursorReadsAndAdvances_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<int>("error");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QByteArray>("rest");

    const auto row = [](const char *name, QByteArray text, bool hex, qint64 max, NumberError error,
                        qint64 value, QByteArray rest) {
        QTest::newRow(name) << text << hex << max << int(error) << value << rest;
    };
    row("digits then more", "123,4", false, 1000, NumberError::None, 123, ",4");
    row("all digits", "65535", false, 65535, NumberError::None, 65535, "");
    row("leading zeros", "007x", false, 10, NumberError::None, 7, "x");
    row("no digit at the position", ",1", false, 10, NumberError::Empty, 0, ",1");
    row("empty text", "", false, 10, NumberError::Empty, 0, "");
    row("a blank is no digit", " 1", false, 10, NumberError::Empty, 0, " 1");
    row("a sign is no digit", "-1", false, 10, NumberError::Empty, 0, "-1");
    row("over the maximum stays put", "65536;", false, 65535, NumberError::TooLarge, 0, "65536;");
    row("far over the maximum", "99999999999999999999999", false,
        std::numeric_limits<qint64>::max(), NumberError::TooLarge, 0, "99999999999999999999999");
    row("hexadecimal, either case", "fFz", true, 255, NumberError::None, 255, "z");
    row("hexadecimal over the maximum", "100", true, 255, NumberError::TooLarge, 0, "100");
    row("decimal stops at a hex letter", "12ab", false, 100, NumberError::None, 12, "ab");
}

void NumberTextsTest::cursorReadsAndAdvances()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, hex);
    QFETCH(qint64, max);
    QFETCH(int, error);
    QFETCH(qint64, value);
    QFETCH(QByteArray, rest);

    StrParse::TCursor at(text);
    const StrParse::TNumber n = hex ? at.Hex(max) : at.Decimal(max);
    QCOMPARE(int(n.Error), error);
    QCOMPARE(n.Value, value);
    QCOMPARE(at.Rest().toByteArray(), rest);
}

void NumberTextsTest::wholeTextForms_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("error");
    QTest::addColumn<qint64>("value");

    QTest::newRow("digits") << QByteArray("42") << int(NumberError::None) << qint64(42);
    QTest::newRow("empty") << QByteArray() << int(NumberError::Empty) << qint64(0);
    QTest::newRow("a letter") << QByteArray("x") << int(NumberError::NotDigits) << qint64(0);
    QTest::newRow("digits then a letter")
        << QByteArray("4x") << int(NumberError::NotDigits) << qint64(0);
    QTest::newRow("too large") << QByteArray("1000") << int(NumberError::TooLarge) << qint64(0);
    // A stray character is the worse fault, even after digits that are already too many.
    QTest::newRow("too large then a letter")
        << QByteArray("1000x") << int(NumberError::NotDigits) << qint64(0);
}

void NumberTextsTest::wholeTextForms()
{
    QFETCH(QByteArray, text);
    QFETCH(int, error);
    QFETCH(qint64, value);

    const StrParse::TNumber n = StrParse::Decimal(text, 999);
    QCOMPARE(int(n.Error), error);
    QCOMPARE(n.Value, value);
}

namespace {

// A port in "https://h:<text>/": the scheme's 443 when the text is empty.
std::optional<int> PortVerdict(const QByteArray &text)
{
    const Result<THttpTarget> target = HttpRequest::ParseUrl("https://h:" + text + "/");
    return target ? std::optional<int>(target->Port) : std::nullopt;
}

// The first field of a stored window placement.
std::optional<int> PlacementVerdict(const QByteArray &text)
{
    const std::optional<TStoredFormPos> pos = ParseFormPos(text + ",0,0,0,0,0,0,0,0");
    return pos ? pos->Fields[0] : std::nullopt;
}

// The first column width of a settings file. A width that is refused reads as the
// default 80, which no text of the table spells.
std::optional<int> ColumnWidthVerdict(const QByteArray &text)
{
    TSettings settings;
    TUrlList items;
    ReadSettingsFrom(IniFile::FromBytes("[Columns]\r\nCol0=" + text + "\r\n"), {},
                     PasswordStore(QString()), settings, items);
    const int width = settings.ColWidths[0];
    return width == 80 ? std::nullopt : std::optional<int>(width);
}

} // namespace

void NumberTextsTest::callersVerdicts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::optional<int>>("port");
    QTest::addColumn<std::optional<int>>("placement");
    QTest::addColumn<std::optional<int>>("columnWidth");

    const std::optional<int> no;
    const auto row = [](const QByteArray &text, std::optional<int> port,
                        std::optional<int> placement, std::optional<int> width) {
        QTest::newRow(text.isEmpty() ? "(empty)" : text.constData())
            << text << port << placement << width;
    };
    //  text           port    placement  column width
    row("+1", no, 1, 1);
    row("-0", no, 0, 0);
    row("$FFFFFFFF", no, no, -1); // 32 bits wrap into the signed range
    row("-$FFFFFFFF", no, no, 1);
    row("65536", no, 65536, 65536);
    row("65535", 65535, 65535, 65535);
    row("", 443, no, no); // an empty port is the scheme's
    // The settings file and the placement splitter drop the blanks around a value
    // before the number is read; a URL keeps them.
    row(" 1", no, 1, 1);
    row("0x10", no, no, 16);
    row("0X10", no, no, 16);
    row("007", 7, 7, 7);
    row("00081", 81, 81, 81);
    row("000081", no, 81, 81); // a port has at most five digits
    row("0", no, 0, 0);
    row("-", no, no, no);
    row("1-", no, no, no);
    row("99999999999", no, no, no);
    row("2147483648", no, no, no);
    row("-2147483648", no, -2147483647 - 1, -2147483647 - 1);
}

void NumberTextsTest::callersVerdicts()
{
    QFETCH(QByteArray, text);
    QFETCH(std::optional<int>, port);
    QFETCH(std::optional<int>, placement);
    QFETCH(std::optional<int>, columnWidth);

    QCOMPARE(PortVerdict(text), port);
    QCOMPARE(PlacementVerdict(text), placement);
    QCOMPARE(ColumnWidthVerdict(text), columnWidth);
}

QTEST_GUILESS_MAIN(NumberTextsTest)
#include "NumberTextsTest.moc"
