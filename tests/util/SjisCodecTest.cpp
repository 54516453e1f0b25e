#include "util/SjisCodec.h"

#include <QTest>

#include <thread>
#include <vector>

class SjisCodecTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrips_data();
    void roundTrips();
    void unmappedBytesBecomeReplacementCharacters_data();
    void unmappedBytesBecomeReplacementCharacters();
    void refusesCharactersWithoutCp932Form_data();
    void refusesCharactersWithoutCp932Form();
    void messageNamesEachRefusedCharacterOnce();
    void messageIsEmptyWhenEverythingFits();
    void editedText_data();
    void editedText();
    void leadBytes_data();
    void leadBytes();
    void convertsOnSeveralThreadsAtOnce();
};

void SjisCodecTest::roundTrips_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("sjis");

    auto row = [](const char *name, const char16_t *text, const QByteArray &sjis) {
        QTest::newRow(name) << QString::fromUtf16(text) << sjis;
    };
    row("empty text is empty bytes", u"", QByteArray());
    row("ASCII stays as it is", u"Data/A%0D.txt", "Data/A%0D.txt");
    row("backslash stays 0x5C", u"D:\\Data\\", "D:\\Data\\");
    row("tilde stays 0x7E", u"~", "~");
    row("double-byte characters", u"日本語", "\x93\xfa\x96\x7b\x8c\xea");
    row("hyo has 0x5C as its second byte", u"表", "\x95\x5c");
    row("so has 0x5C as its second byte", u"ソフト表", "\x83\x5c\x83\x74\x83\x67\x95\x5c");
    row("half-width katakana are single bytes", u"ｶﾀｶﾅ", "\xb6\xc0\xb6\xc5");
    row("mixed widths and ASCII", u"A表ｱ1",
        "A\x95\x5c\xb1"
        "1");
    row("NEC special characters", u"①Ⅰ", "\x87\x40\x87\x54");
    row("IBM extension characters", u"髙", "\xfb\xfc");
    row("full-width tilde", u"～", "\x81\x60");
}

void SjisCodecTest::roundTrips()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, sjis);
    QCOMPARE(SjisCodec::FromUnicode(text), std::optional<QByteArray>(sjis));
    QCOMPARE(SjisCodec::ToUnicode(sjis), text);
}

void SjisCodecTest::unmappedBytesBecomeReplacementCharacters_data()
{
    QTest::addColumn<QByteArray>("sjis");
    QTest::addColumn<QString>("text");

    auto row = [](const char *name, const QByteArray &sjis, const char16_t *text) {
        QTest::newRow(name) << sjis << QString::fromUtf16(text);
    };
    row("an unassigned single byte", "a\x80z", u"a\uFFFDz");
    row("bytes above the lead range", "\xfd\xfe\xff", u"\uFFFD\uFFFD\uFFFD");
    row("an unassigned double-byte pair is one character", "a\x85\x40z", u"a\uFFFDz");
    row("a lead byte at the very end", "ab\x93", u"ab\uFFFD");
    row("a lead byte before a line break keeps the break", "\x93\nx", u"\uFFFD\nx");
}

void SjisCodecTest::unmappedBytesBecomeReplacementCharacters()
{
    QFETCH(QByteArray, sjis);
    QFETCH(QString, text);
    QCOMPARE(SjisCodec::ToUnicode(sjis), text);
}

void SjisCodecTest::refusesCharactersWithoutCp932Form_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("an emoji") << QString::fromUtf16(u"abc😀");
    QTest::newRow("the euro sign") << QString::fromUtf16(u"€100");
    QTest::newRow("a Latin letter with accent") << QString::fromUtf16(u"café");
    QTest::newRow("a hangul syllable") << QString::fromUtf16(u"한");
    QTest::newRow("a lone surrogate") << QString(QChar(0xD800));
    QTest::newRow("the replacement character itself") << QString(QChar::ReplacementCharacter);
}

void SjisCodecTest::refusesCharactersWithoutCp932Form()
{
    QFETCH(QString, text);
    QCOMPARE(SjisCodec::FromUnicode(text), std::nullopt);
    QVERIFY(!SjisCodec::UnmappableMessage(text).isEmpty());
}

void SjisCodecTest::messageNamesEachRefusedCharacterOnce()
{
    const QString message = SjisCodec::UnmappableMessage(QString::fromUtf16(u"表😀a€😀"));
    QVERIFY2(message.contains(QString::fromUtf16(u"「😀」(U+1F600)")), qPrintable(message));
    QVERIFY2(message.contains(QString::fromUtf16(u"「€」(U+20AC)")), qPrintable(message));
    QCOMPARE(message.count(QString::fromUtf16(u"「")), 2);
}

void SjisCodecTest::messageIsEmptyWhenEverythingFits()
{
    QCOMPARE(SjisCodec::UnmappableMessage(QString::fromUtf16(u"日経ｶﾀｶﾅ abc")), QString());
    QCOMPARE(SjisCodec::UnmappableFieldMessage(QStringLiteral("URL"), QStringLiteral("a")),
             QString());
}

void SjisCodecTest::editedText_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QByteArray>>("bytes");

    const QByteArray unassigned = "a\x85\x40";
    // 0xED 0x40 and 0xFA 0x5C both stand for U+7E8A; the conversion picks the second.
    const QByteArray necSelected = "\xed\x40";
    QTest::newRow("an untouched text without a character keeps its bytes")
        << unassigned << SjisCodec::ToUnicode(unassigned) << std::optional(unassigned);
    QTest::newRow("an untouched character with two codes keeps its code")
        << necSelected << SjisCodec::ToUnicode(necSelected) << std::optional(necSelected);
    QTest::newRow("an edited text is converted afresh")
        << necSelected << SjisCodec::ToUnicode(necSelected) + QLatin1Char('x')
        << std::optional(QByteArray("\xfa\x5cx"));
    QTest::newRow("an edited text that has lost a character is refused")
        << unassigned << SjisCodec::ToUnicode(unassigned) + QLatin1Char('x')
        << std::optional<QByteArray>();
    QTest::newRow("a text typed into an empty box is converted")
        << QByteArray() << QStringLiteral("表") << std::optional(QByteArray("\x95\x5c"));
}

void SjisCodecTest::editedText()
{
    QFETCH(QByteArray, original);
    QFETCH(QString, text);
    QFETCH(std::optional<QByteArray>, bytes);
    QCOMPARE(SjisCodec::FromEditedText(text, original), bytes);
}

void SjisCodecTest::leadBytes_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<bool>("lead");
    QTest::newRow("0x80 is no lead byte") << 0x80 << false;
    QTest::newRow("0x81 starts the first lead range") << 0x81 << true;
    QTest::newRow("0x9F ends the first lead range") << 0x9F << true;
    QTest::newRow("0xA0 is no lead byte") << 0xA0 << false;
    QTest::newRow("half-width katakana 0xB6 is no lead byte") << 0xB6 << false;
    QTest::newRow("0xDF is no lead byte") << 0xDF << false;
    QTest::newRow("0xE0 starts the second lead range") << 0xE0 << true;
    QTest::newRow("0xFC ends the second lead range") << 0xFC << true;
    QTest::newRow("0xFD is no lead byte") << 0xFD << false;
    QTest::newRow("backslash is no lead byte") << 0x5C << false;
}

void SjisCodecTest::leadBytes()
{
    QFETCH(int, byte);
    QFETCH(bool, lead);
    QCOMPARE(SjisCodec::IsLeadByte(static_cast<unsigned char>(byte)), lead);
}

void SjisCodecTest::convertsOnSeveralThreadsAtOnce()
{
    const QString text = QString::fromUtf16(u"ソフト表ｶﾀｶﾅ/Data\\①").repeated(50);
    const QByteArray sjis = *SjisCodec::FromUnicode(text);
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                if (SjisCodec::ToUnicode(sjis) != text || SjisCodec::FromUnicode(text) != sjis)
                    ++failures[size_t(t)];
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    QCOMPARE(failures, std::vector<int>(4, 0));
}

QTEST_GUILESS_MAIN(SjisCodecTest)
#include "SjisCodecTest.moc"
