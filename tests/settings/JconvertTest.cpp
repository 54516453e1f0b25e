#include "settings/jconvert.h"

#include <QTest>

#include <vector>

class JconvertTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void encodes_data();
    void encodes();
    void decodes_data();
    void decodes();
    void roundTripsEveryByteAtEveryLength();
};

void JconvertTest::encodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("text");
    // The test vectors of RFC 4648, section 10.
    QTest::newRow("empty input gives empty text") << QByteArray() << QByteArray();
    QTest::newRow("f") << QByteArray("f") << QByteArray("Zg==");
    QTest::newRow("fo") << QByteArray("fo") << QByteArray("Zm8=");
    QTest::newRow("foo") << QByteArray("foo") << QByteArray("Zm9v");
    QTest::newRow("foob") << QByteArray("foob") << QByteArray("Zm9vYg==");
    QTest::newRow("fooba") << QByteArray("fooba") << QByteArray("Zm9vYmE=");
    QTest::newRow("foobar") << QByteArray("foobar") << QByteArray("Zm9vYmFy");
    QTest::newRow("high bytes use plus and slash")
        << QByteArray("\xfb\xff\xbf") << QByteArray("+/+/");
    QTest::newRow("long input has no line breaks")
        << QByteArray(100, 'x') << QByteArray("eHh4").repeated(33) + "eA==";
}

void JconvertTest::encodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, text);
    QCOMPARE(jconvert::EncodeBase64(bytes), text);
    QCOMPARE(jconvert::DecodeBase64(text), bytes);
}

void JconvertTest::decodes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes");

    auto row = [](const char *name, const QByteArray &text, const QByteArray &bytes) {
        QTest::newRow(name) << text << bytes;
    };
    row("two groups separated by CR LF", "Zm9v\r\nYmFy", "foobar");
    row("a group ending in CR LF", "Zm9vYg==\r\n", "foob");
    row("lone LF between groups", "Zm9v\nYmFy", "foobar");
    row("line breaks before the first group", "\r\n\r\nZm9v", "foo");
    row("a last group of three characters gives two bytes", "Zm9vYmE", "fooba");
    row("a last group of two characters gives one byte", "Zm9vYg", "foob");
    row("a single leftover character gives nothing", "Zm9vY", "foo");
    row("only a single character gives nothing", "Z", "");
    row("a padded group of three characters gives one byte", "Zg=", "f");
    row("only line breaks give nothing", "\r\n", "");
    row("only padding gives nothing", "====", "");
    row("cut after a pad in the third place", "Zm9vYm=", "foob");
    // Not well-formed: the length still follows the count of characters, and
    // characters outside the alphabet count as 0.
    row("a character outside the alphabet counts as zero", "Z*==", QByteArray("\x64", 1));
    row("padding in the third place ends the group early", "Zg=x", QByteArray("f\0", 2));
    row("a padded group in the middle leaves zero bytes at the end",
        "Zg==Zg==", QByteArray("ff\0", 3));
    row("a line break inside a group counts as zero", "Zm\r\n9v", QByteArray("f`\0", 3));
}

void JconvertTest::decodes()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    // An exact-size heap copy without a terminator, so that a sanitizer sees any read
    // past the end.
    const std::vector<char> exact(text.begin(), text.end());
    const QByteArray input = QByteArray::fromRawData(exact.data(), qsizetype(exact.size()));
    QCOMPARE(jconvert::DecodeBase64(input), bytes);
}

void JconvertTest::roundTripsEveryByteAtEveryLength()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    for (qsizetype length = 0; length <= all.size(); ++length) {
        const QByteArray bytes = all.right(length);
        const QByteArray text = jconvert::EncodeBase64(bytes);
        QCOMPARE(text.size(), 4 * ((length + 2) / 3));
        QCOMPARE(jconvert::DecodeBase64(text), bytes);
    }
}

QTEST_GUILESS_MAIN(JconvertTest)
#include "JconvertTest.moc"
