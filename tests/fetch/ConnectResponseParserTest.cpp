#include "fetch/ConnectResponseParser.h"

#include <QTest>

Q_DECLARE_METATYPE(ConnectResponseParser::State)

namespace {

using State = ConnectResponseParser::State;

// What the parser made of `answer`, fed at once or a byte at a time.
struct TRead
{
    State state;
    int status;
    QByteArray text; // the reason, or the error when malformed
    qsizetype used;
};

TRead Read(const QByteArray &answer, bool byteByByte)
{
    ConnectResponseParser parser;
    qsizetype used = 0;
    if (byteByByte) {
        for (qsizetype i = 0; i < answer.size() && parser.state() == State::Header; ++i)
            used += parser.Feed(QByteArrayView(answer).sliced(i, 1));
    } else {
        used = parser.Feed(answer);
    }
    return {parser.state(), parser.Status(),
            parser.state() == State::Malformed ? parser.Error() : parser.Reason(), used};
}

} // namespace

class ConnectResponseParserTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTheAnswer_data();
    void readsTheAnswer();
    void staysWithinItsLimits();
};

void ConnectResponseParserTest::readsTheAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<State>("state");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("used"); // -1: the whole answer

    QTest::newRow("established") << QByteArray("HTTP/1.1 200 Connection established\r\n\r\n")
                                 << State::Established << 200
                                 << QByteArray("Connection established") << -1;
    QTest::newRow("established with header fields, LF line ends")
        << QByteArray("HTTP/1.0 200 OK\nProxy-Agent: x\nContent-Length: 5\n\n")
        << State::Established << 200 << QByteArray("OK") << -1;
    QTest::newRow("the bytes after the answer are left")
        << QByteArray("HTTP/1.1 200 OK\r\n\r\n\x16\x03") << State::Established << 200
        << QByteArray("OK") << 19;
    QTest::newRow("an interim answer first")
        << QByteArray("HTTP/1.1 100 Continue\r\nX: y\r\n\r\nHTTP/1.1 204 Tunnel\r\n\r\n")
        << State::Established << 204 << QByteArray("Tunnel") << -1;
    QTest::newRow("refused at the status line")
        << QByteArray("HTTP/1.1 403 Forbidden\r\nContent-Length: 10\r\n\r\n") << State::Refused
        << 403 << QByteArray("Forbidden") << 24;
    QTest::newRow("credentials wanted")
        << QByteArray("HTTP/1.0 407 Proxy Authentication Required\r\n") << State::Refused << 407
        << QByteArray("Proxy Authentication Required") << -1;
    QTest::newRow("a redirect opens no tunnel")
        << QByteArray("HTTP/1.1 302 Found\r\nLocation: /\r\n\r\n") << State::Refused << 302
        << QByteArray("Found") << 20;
    QTest::newRow("a status without a reason")
        << QByteArray("HTTP/1.1 502\r\n") << State::Refused << 502 << QByteArray() << -1;
    QTest::newRow("an incomplete answer waits") << QByteArray("HTTP/1.1 200 OK\r\nVia: p\r\n")
                                                << State::Header << 200 << QByteArray("OK") << -1;
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n") << State::Malformed << 0
                              << QByteArray("The proxy's answer to CONNECT is not HTTP") << -1;
    QTest::newRow("a status that is not a number")
        << QByteArray("HTTP/1.1 2x0 OK\r\n\r\n") << State::Malformed << 0
        << QByteArray("The proxy's answer to CONNECT is not HTTP") << 17;
    QTest::newRow("a status below 100")
        << QByteArray("HTTP/1.1 099 Odd\r\n\r\n") << State::Malformed << 0
        << QByteArray("The proxy's answer to CONNECT is not HTTP") << 18;
}

void ConnectResponseParserTest::readsTheAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(State, state);
    QFETCH(int, status);
    QFETCH(QByteArray, text);
    QFETCH(int, used);

    for (const bool byteByByte : {false, true}) {
        const TRead r = Read(answer, byteByByte);
        QCOMPARE(r.state, state);
        QCOMPARE(r.status, status);
        QCOMPARE(r.text, text);
        if (state != State::Malformed || !byteByByte)
            QCOMPARE(r.used, used < 0 ? answer.size() : used);
    }
}

void ConnectResponseParserTest::staysWithinItsLimits()
{
    const QByteArray longLine =
        "HTTP/1.1 200 OK\r\nX: " + QByteArray(ConnectResponseParser::MaxLineBytes, 'a');
    TRead r = Read(longLine, false);
    QCOMPARE(r.state, State::Malformed);
    QCOMPARE(r.text,
             QByteArray("The proxy's answer to CONNECT has a line longer than 16384 bytes"));

    QByteArray many = "HTTP/1.1 200 OK\r\n";
    while (many.size() <= ConnectResponseParser::MaxHeaderBytes)
        many += "X-Filler: " + QByteArray(1000, 'b') + "\r\n";
    for (const bool byteByByte : {false, true}) {
        r = Read(many, byteByByte);
        QCOMPARE(r.state, State::Malformed);
        QCOMPARE(r.text, QByteArray("The proxy's answer to CONNECT is longer than 65536 bytes"));
    }
}

QTEST_GUILESS_MAIN(ConnectResponseParserTest)
#include "ConnectResponseParserTest.moc"
