#include "fetch/HttpResponseParser.h"

#include <QTest>

using State = HttpResponseParser::State;
Q_DECLARE_METATYPE(HttpResponseParser::State)

namespace {

// Feeds `bytes` in pieces of `piece` bytes until the parser leaves the Header state and
// returns how many bytes it took in all.
qsizetype FeedInPieces(HttpResponseParser &p, const QByteArray &bytes, qsizetype piece)
{
    qsizetype used = 0;
    for (qsizetype at = 0; at < bytes.size() && p.state() == State::Header; at += piece) {
        const QByteArrayView part =
            QByteArrayView(bytes).sliced(at, qMin(piece, bytes.size() - at));
        const qsizetype took = p.Feed(part);
        used += took;
        if (took < part.size())
            break;
    }
    return used;
}

} // namespace

class HttpResponseParserTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsHeaders_data();
    void readsHeaders();
    void readsTheFinalResponseAfterInterimOnes_data();
    void readsTheFinalResponseAfterInterimOnes();
    void refusesWhatIsNotAnHttpResponse_data();
    void refusesWhatIsNotAnHttpResponse();
    void rejectsMalformedValues_data();
    void rejectsMalformedValues();
    void boundsLineAndHeaderSize_data();
    void boundsLineAndHeaderSize();
    void startsOverAfterReset();
    void readsWhenToTryAgain_data();
    void readsWhenToTryAgain();
};

void HttpResponseParserTest::readsHeaders_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<State>("state");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<qint64>("contentLength");
    QTest::addColumn<QByteArray>("location"); // "-" when none
    QTest::addColumn<QByteArray>("rest");     // what is left for the body

    QTest::newRow("an ordinary reply with a body")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nServer: x\r\n\r\nbody")
        << State::Complete << 200 << QByteArray("OK") << qint64(4) << QByteArray("-")
        << QByteArray("body");
    QTest::newRow("a refused login stops right after the status line")
        << QByteArray("HTTP/1.0 401 Unauthorized\r\nContent-Length: zz\r\n\r\n") << State::Rejected
        << 401 << QByteArray("Unauthorized") << qint64(-1) << QByteArray("-")
        << QByteArray("Content-Length: zz\r\n\r\n");
    QTest::newRow("a reason phrase keeps its inner spaces and Shift-JIS bytes")
        << QByteArray("HTTP/1.1 404 Not  Found \x82\xa0\r\n\r\n") << State::Rejected << 404
        << QByteArray("Not  Found \x82\xa0") << qint64(-1) << QByteArray("-") << QByteArray("\r\n");
    QTest::newRow("a later minor version of HTTP/1 is read as HTTP/1.1")
        << QByteArray("HTTP/1.2 200 OK\r\n\r\n") << State::Complete << 200 << QByteArray("OK")
        << qint64(-1) << QByteArray("-") << QByteArray();
    QTest::newRow("header names ignore letter case and values skip leading spaces")
        << QByteArray("HTTP/1.1 302 Found\r\ncontent-LENGTH:    0\r\nlOcAtIoN:   /new\r\n\r\n")
        << State::Complete << 302 << QByteArray("Found") << qint64(0) << QByteArray("/new")
        << QByteArray();
    QTest::newRow("a 64-bit Content-Length")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n\r\n") << State::Complete
        << 200 << QByteArray("OK") << qint64(5000000000) << QByteArray("-") << QByteArray();
    QTest::newRow("the last Content-Length wins")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n")
        << State::Complete << 200 << QByteArray("OK") << qint64(2) << QByteArray("-")
        << QByteArray();
    QTest::newRow("bare LF line ends")
        << QByteArray("HTTP/1.0 200 OK\nContent-Length: 2\n\nhi") << State::Complete << 200
        << QByteArray("OK") << qint64(2) << QByteArray("-") << QByteArray("hi");
    QTest::newRow("a status line without a reason")
        << QByteArray("HTTP/1.1 204\r\n\r\n") << State::Complete << 204 << QByteArray()
        << qint64(-1) << QByteArray("-") << QByteArray();
    QTest::newRow("a status line with an empty reason")
        << QByteArray("HTTP/1.1 200 \r\n\r\n") << State::Complete << 200 << QByteArray()
        << qint64(-1) << QByteArray("-") << QByteArray();
    QTest::newRow("an empty Location names nowhere")
        << QByteArray("HTTP/1.1 302 Found\r\nLocation: /x\r\nLocation:  \t\r\n\r\n")
        << State::Complete << 302 << QByteArray("Found") << qint64(-1) << QByteArray("-")
        << QByteArray();
    QTest::newRow("blanks around a Location are not part of it")
        << QByteArray("HTTP/1.1 302 Found\r\nLocation: \t/x \t\r\n\r\n") << State::Complete << 302
        << QByteArray("Found") << qint64(-1) << QByteArray("/x") << QByteArray();
    QTest::newRow("lines without a colon and cookies are ignored")
        << QByteArray("HTTP/1.1 200 OK\r\ngarbage\r\nSet-Cookie: a=b\r\n\r\n") << State::Complete
        << 200 << QByteArray("OK") << qint64(-1) << QByteArray("-") << QByteArray();
    QTest::newRow("a header that has not ended yet")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n") << State::Header << 200
        << QByteArray("OK") << qint64(9) << QByteArray("-") << QByteArray();
}

void HttpResponseParserTest::readsHeaders()
{
    QFETCH(QByteArray, response);
    QFETCH(State, state);
    QFETCH(int, status);
    QFETCH(QByteArray, reason);
    QFETCH(qint64, contentLength);
    QFETCH(QByteArray, location);
    QFETCH(QByteArray, rest);

    // Every way of splitting the bytes gives the same result.
    for (qsizetype piece = 1; piece <= response.size(); ++piece) {
        HttpResponseParser p;
        const qsizetype used = FeedInPieces(p, response, piece);
        const QByteArray context = "in pieces of " + QByteArray::number(piece);
        QVERIFY2(p.state() == state, context.constData());
        QCOMPARE(p.Status(), status);
        QCOMPARE(p.Reason(), reason);
        QCOMPARE(p.ContentLength(), contentLength);
        QCOMPARE(p.HasLocation(), location != "-");
        if (location != "-")
            QCOMPARE(p.Location(), location);
        if (state != State::Header)
            QCOMPARE(response.mid(used), rest);
    }
}

void HttpResponseParserTest::readsTheFinalResponseAfterInterimOnes_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("contentLength");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<QByteArray>("rest");

    QTest::newRow("a 100 Continue before the real status")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n"
                      "\r\nhi")
        << 200 << qint64(2) << false << QByteArray("hi");
    QTest::newRow("several interim responses, their fields ignored")
        << QByteArray("HTTP/1.1 100 Continue\r\nContent-Length: 99\r\n\r\n"
                      "HTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\nLocation: /x\r\n\r\n"
                      "HTTP/1.0 200 OK\r\n\r\nbody")
        << 200 << qint64(-1) << false << QByteArray("body");
    QTest::newRow("an interim response before a refusal")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 401 Unauthorized\r\n\r\n") << 401
        << qint64(-1) << false << QByteArray("\r\n");
    QTest::newRow("a chunked body")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n2\r\nhi\r\n0\r\n\r\n")
        << 200 << qint64(-1) << true << QByteArray("2\r\nhi\r\n0\r\n\r\n");
    QTest::newRow("identity before chunked, and a Content-Length beside it")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nTransfer-Encoding: identity, "
                      "chunked\r\n\r\n")
        << 200 << qint64(5) << true << QByteArray();
}

void HttpResponseParserTest::readsTheFinalResponseAfterInterimOnes()
{
    QFETCH(QByteArray, response);
    QFETCH(int, status);
    QFETCH(qint64, contentLength);
    QFETCH(bool, chunked);
    QFETCH(QByteArray, rest);
    for (qsizetype piece = 1; piece <= response.size(); ++piece) {
        HttpResponseParser p;
        const qsizetype used = FeedInPieces(p, response, piece);
        QVERIFY(p.state() == State::Complete || p.state() == State::Rejected);
        QCOMPARE(p.Status(), status);
        QCOMPARE(p.ContentLength(), contentLength);
        QCOMPARE(p.Chunked(), chunked);
        QVERIFY(!p.HasLocation());
        QCOMPARE(response.mid(used), rest);
    }
}

void HttpResponseParserTest::refusesWhatIsNotAnHttpResponse_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<qsizetype>("decidedAfter"); // bytes fed when the parser can tell

    QTest::newRow("an SSH server's greeting")
        << QByteArray("SSH-2.0-OpenSSH_9.2\r\n") << qsizetype(1);
    QTest::newRow("an HTTP/0.9-style reply that is only the file")
        << QByteArray("LZH data\x00\x01") << qsizetype(1);
    QTest::newRow("header lines without a status line")
        << QByteArray("Content-Length: 3\r\nLocation: /x\r\n\r\nabc") << qsizetype(1);
    QTest::newRow("an empty line first")
        << QByteArray("\r\nHTTP/1.1 200 OK\r\n\r\n") << qsizetype(1);
    QTest::newRow("HTTP/2") << QByteArray("HTTP/2 200 OK\r\n\r\n") << qsizetype(6);
    QTest::newRow("a version in small letters")
        << QByteArray("http/1.1 200 OK\r\n\r\n") << qsizetype(1);
    QTest::newRow("a version without its minor number")
        << QByteArray("HTTP/1. 200 OK\r\n\r\n") << qsizetype(8);
    QTest::newRow("a status line that is only the start of one")
        << QByteArray("HTTP/1\r\n") << qsizetype(7);
    QTest::newRow("a status below 100") << QByteArray("HTTP/1.1 099 Odd\r\n\r\n") << qsizetype(18);
    QTest::newRow("the response after an interim one")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nSSH-2.0\r\n") << qsizetype(26);
}

void HttpResponseParserTest::refusesWhatIsNotAnHttpResponse()
{
    QFETCH(QByteArray, response);
    QFETCH(qsizetype, decidedAfter);
    for (qsizetype piece = 1; piece <= response.size(); ++piece) {
        HttpResponseParser p;
        FeedInPieces(p, response, piece);
        QCOMPARE(p.state(), State::NotHttp);
        QCOMPARE(p.Status(), 0);
    }
    // Byte by byte: refused as soon as the bytes show it, without waiting for a line end.
    HttpResponseParser p;
    p.Feed(QByteArrayView(response).first(decidedAfter - 1));
    QCOMPARE(p.state(), State::Header);
    p.Feed(QByteArrayView(response).sliced(decidedAfter - 1, 1));
    QCOMPARE(p.state(), State::NotHttp);
}

void HttpResponseParserTest::rejectsMalformedValues_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QByteArray>("error");

    const QByteArray badStatus = "The server sent a status that is not a number";
    const QByteArray badLength = "The server sent a Content-Length that is not a number";
    QTest::newRow("letters where the status goes")
        << QByteArray("HTTP/1.1 abc Bad\r\n\r\n") << badStatus;
    QTest::newRow("a status line that ends before its status")
        << QByteArray("HTTP/1.1\r\n\r\n") << badStatus;
    QTest::newRow("a status with a space inside its three characters")
        << QByteArray("HTTP/1.1 20 OK\r\n\r\n") << badStatus;
    QTest::newRow("a status line that ends inside its status")
        << QByteArray("HTTP/1.1 20\r\n\r\n") << badStatus;
    QTest::newRow("a negative Content-Length")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n")
        << QByteArray("The server sent a negative Content-Length");
    QTest::newRow("a Content-Length with a plus sign")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: +5\r\n\r\n")
        << QByteArray("The server sent a Content-Length with a plus sign, which is not allowed");
    QTest::newRow("an empty Content-Length")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\n")
        << QByteArray("The server sent an empty Content-Length");
    QTest::newRow("a Content-Length beyond 64 bits")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n")
        << QByteArray("The server sent a Content-Length too large for any file");
    QTest::newRow("a Content-Length with a unit")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 12kB\r\n\r\n") << badLength;
    QTest::newRow("a sign and nothing after it")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -\r\n\r\n") << badLength;
    QTest::newRow("a sign before letters")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -x1\r\n\r\n") << badLength;
    const QByteArray badCoding = "The server sent a body in a transfer coding other than chunked";
    QTest::newRow("a compressed transfer coding")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n") << badCoding;
    QTest::newRow("chunked applied twice")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n"
                      "Transfer-Encoding: chunked\r\n\r\n")
        << badCoding;
}

void HttpResponseParserTest::rejectsMalformedValues()
{
    QFETCH(QByteArray, response);
    QFETCH(QByteArray, error);
    HttpResponseParser p;
    p.Feed(response);
    QCOMPARE(p.state(), State::Malformed);
    QCOMPARE(p.Error(), error);
}

void HttpResponseParserTest::boundsLineAndHeaderSize_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<State>("state");
    QTest::addColumn<QByteArray>("error");

    const qsizetype line = HttpResponseParser::MaxLineBytes;
    const QByteArray longLine = "HTTP/1.1 200 OK\r\nX: ";
    const QByteArray lineError = "Response header line longer than 102400 bytes";
    const QByteArray headerError = "Response header longer than 307200 bytes";

    QTest::newRow("a line of exactly the limit is accepted")
        << longLine + QByteArray(line - 3, 'a') + "\r\n\r\n"
        << State::Complete << QByteArray();
    QTest::newRow("one byte more is refused") << longLine + QByteArray(line - 2, 'a') + "\r\n\r\n"
                                              << State::Malformed << lineError;
    QTest::newRow("a line that never ends is refused once past the limit")
        << longLine + QByteArray(4 * line, 'a') << State::Malformed << lineError;
    QByteArray many = "HTTP/1.1 200 OK\r\n";
    while (many.size() <= HttpResponseParser::MaxHeaderBytes)
        many += "X-Filler: " + QByteArray(1000, 'f') + "\r\n";
    QTest::newRow("many short lines past the header limit are refused")
        << many + "\r\n"
        << State::Malformed << headerError;
}

void HttpResponseParserTest::boundsLineAndHeaderSize()
{
    QFETCH(QByteArray, response);
    QFETCH(State, state);
    QFETCH(QByteArray, error);
    for (const qsizetype piece : {qsizetype(1000), qsizetype(65536), response.size()}) {
        HttpResponseParser p;
        const qsizetype used = FeedInPieces(p, response, piece);
        QCOMPARE(p.state(), state);
        QCOMPARE(p.Error(), error);
        // It stops reading once it has refused, whatever more is offered.
        QVERIFY(used <= HttpResponseParser::MaxHeaderBytes + piece);
    }
}

void HttpResponseParserTest::startsOverAfterReset()
{
    HttpResponseParser p;
    p.Feed("HTTP/1.1 302 Found\r\nLocation: /a\r\nContent-Length: 7\r\n\r\n");
    QCOMPARE(p.state(), State::Complete);
    p.Reset();
    QCOMPARE(p.state(), State::Header);
    p.Feed("HTTP/1.1 200 OK\r\n\r\n");
    QCOMPARE(p.Status(), 200);
    QVERIFY(!p.HasLocation());
    QCOMPARE(p.ContentLength(), qint64(-1));
}

void HttpResponseParserTest::readsWhenToTryAgain_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<bool>("connectionEnds"); // the connection ends after these bytes
    QTest::addColumn<State>("state");
    QTest::addColumn<QList<QByteArray>>("retryAfter");

    QTest::newRow("a 503 asks for two seconds")
        << QByteArray("HTTP/1.1 503 Service Unavailable\r\nRetry-After:  2 \r\n\r\n") << false
        << State::Rejected << QList<QByteArray>{"2"};
    QTest::newRow("a 429 gives a date")
        << QByteArray("HTTP/1.1 429 Too Many\r\nretry-after: Fri, 31 Dec 1999 23:59:59 GMT\r\n\r\n")
        << false << State::Rejected << QList<QByteArray>{"Fri, 31 Dec 1999 23:59:59 GMT"};
    QTest::newRow("two values are both kept, in order")
        << QByteArray("HTTP/1.1 503 Service Unavailable\r\nRetry-After: 30\r\n"
                      "Retry-After: Thu, 17 Dec 2026 14:00:05 GMT\r\n\r\n")
        << false << State::Rejected << QList<QByteArray>{"30", "Thu, 17 Dec 2026 14:00:05 GMT"};
    QTest::newRow("those of an interim response are not kept")
        << QByteArray("HTTP/1.1 100 Continue\r\nRetry-After: 9\r\n\r\n"
                      "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 2\r\n\r\n")
        << false << State::Rejected << QList<QByteArray>{"2"};
    QTest::newRow("a passing refusal waits for the end of its header")
        << QByteArray("HTTP/1.1 503 Service Unavailable\r\nRetry-After: 2\r\n") << false
        << State::Header << QList<QByteArray>{"2"};
    QTest::newRow("a passing refusal whose connection ends early stands with what came")
        << QByteArray("HTTP/1.1 503 Service Unavailable\r\nRetry-After: 7\r\nX-") << true
        << State::Rejected << QList<QByteArray>{"7"};
    QTest::newRow("a passing refusal with a bad Content-Length stands")
        << QByteArray("HTTP/1.1 502 Bad Gateway\r\nContent-Length: zz\r\nRetry-After: 1\r\n\r\n")
        << false << State::Rejected << QList<QByteArray>{"1"};
    QTest::newRow("a passing refusal with an overlong header stands")
        << QByteArray("HTTP/1.1 503 Service Unavailable\r\nRetry-After: 3\r\nX: ") +
               QByteArray(HttpResponseParser::MaxLineBytes + 10, 'a')
        << false << State::Rejected << QList<QByteArray>{"3"};
    QTest::newRow("any other refusal ends at its status line")
        << QByteArray("HTTP/1.1 404 Not Found\r\nRetry-After: 2\r\n\r\n") << false
        << State::Rejected << QList<QByteArray>{};
    QTest::newRow("a success whose connection ends early is no refusal")
        << QByteArray("HTTP/1.1 200 OK\r\nRetry-After: 2\r\n") << true << State::Header
        << QList<QByteArray>{"2"};
}

void HttpResponseParserTest::readsWhenToTryAgain()
{
    QFETCH(QByteArray, response);
    QFETCH(bool, connectionEnds);
    QFETCH(State, state);
    QFETCH(QList<QByteArray>, retryAfter);
    HttpResponseParser p;
    p.Feed(response);
    if (connectionEnds)
        p.EndOfInput();
    QCOMPARE(p.state(), state);
    QCOMPARE(p.RetryAfter(), retryAfter);
    QCOMPARE(p.Error(), QByteArray());
}

QTEST_GUILESS_MAIN(HttpResponseParserTest)
#include "HttpResponseParserTest.moc"
