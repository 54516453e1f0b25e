#include "fetch/ChunkedDecoder.h"

#include <QTest>

using State = ChunkedDecoder::State;
Q_DECLARE_METATYPE(ChunkedDecoder::State)

namespace {

struct TDecoded
{
    QByteArray content;
    State state = State::Body;
    QByteArray error;
};

// Feeds `body` in pieces of `piece` bytes, each decoded in place as the client does.
TDecoded Decode(const QByteArray &body, qsizetype piece)
{
    TDecoded d;
    ChunkedDecoder decoder;
    for (qsizetype at = 0; at < body.size() && decoder.state() == State::Body; at += piece) {
        QByteArray part = body.mid(at, piece);
        const qsizetype n = decoder.Feed(part, part.data());
        d.content += part.left(n);
    }
    d.state = decoder.state();
    d.error = decoder.Error();
    return d;
}

} // namespace

class ChunkedDecoderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decodesOnlyTheContent_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<State>("state");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("error");

        QTest::newRow("two chunks and the last one")
            << QByteArray("5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n") << State::Done
            << QByteArray("hello world") << QByteArray();
        QTest::newRow("hexadecimal sizes in either case")
            << QByteArray("a\r\n0123456789\r\nB\r\nabcdefghijk\r\n0\r\n\r\n") << State::Done
            << QByteArray("0123456789abcdefghijk") << QByteArray();
        QTest::newRow("extensions and blanks after the size are dropped")
            << QByteArray("3 ;name=value\r\nabc\r\n0;last\r\n\r\n") << State::Done
            << QByteArray("abc") << QByteArray();
        QTest::newRow("trailer fields never reach the content")
            << QByteArray("2\r\nok\r\n0\r\nExpires: never\r\nX-Sum: 1\r\n\r\n") << State::Done
            << QByteArray("ok") << QByteArray();
        QTest::newRow("bare LF line ends")
            << QByteArray("2\nok\n0\n\n") << State::Done << QByteArray("ok") << QByteArray();
        QTest::newRow("bytes after the end are ignored")
            << QByteArray("1\r\nx\r\n0\r\n\r\nHTTP/1.1 200 OK\r\n") << State::Done
            << QByteArray("x") << QByteArray();
        QTest::newRow("a body that stops in a chunk wants more")
            << QByteArray("9\r\nabc") << State::Body << QByteArray("abc") << QByteArray();
        QTest::newRow("a body that stops before its trailer ends wants more")
            << QByteArray("1\r\nx\r\n0\r\n") << State::Body << QByteArray("x") << QByteArray();
        QTest::newRow("a size that is not a number")
            << QByteArray("zz\r\nabc\r\n") << State::Malformed << QByteArray()
            << QByteArray("The server sent a chunk size that is not a number");
        QTest::newRow("an empty size line")
            << QByteArray("\r\n") << State::Malformed << QByteArray()
            << QByteArray("The server sent a chunk size that is not a number");
        QTest::newRow("a signed size")
            << QByteArray("-1\r\n") << State::Malformed << QByteArray()
            << QByteArray("The server sent a chunk size that is not a number");
        QTest::newRow("a size beyond 60 bits")
            << QByteArray("FFFFFFFFFFFFFFFFFF\r\n") << State::Malformed << QByteArray()
            << QByteArray("The server sent a chunk size that is too large");
        QTest::newRow("a chunk longer than its size")
            << QByteArray("2\r\nabc\r\n0\r\n\r\n") << State::Malformed << QByteArray("ab")
            << QByteArray("The server sent a chunk longer than its size");
        QTest::newRow("a size line beyond 100 KiB")
            << "1" + QByteArray(ChunkedDecoder::MaxLineBytes + 10, ' ') << State::Malformed
            << QByteArray() << QByteArray("The server sent a chunk size line that is too long");
        QByteArray manyTrailers = "0\r\n";
        while (manyTrailers.size() <= ChunkedDecoder::MaxTrailerBytes)
            manyTrailers += "X: " + QByteArray(1000, 't') + "\r\n";
        QTest::newRow("trailers beyond 300 KiB")
            << manyTrailers + "\r\n"
            << State::Malformed << QByteArray()
            << QByteArray("The server sent a trailer that is too long");
    }

    void decodesOnlyTheContent()
    {
        QFETCH(QByteArray, body);
        QFETCH(State, state);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, error);
        // Every way of splitting the bytes gives the same result.
        const qsizetype step = body.size() > 4096 ? 997 : 1;
        for (qsizetype piece = 1; piece <= body.size(); piece += step) {
            const TDecoded d = Decode(body, piece);
            const QByteArray context = "in pieces of " + QByteArray::number(piece);
            QVERIFY2(d.state == state, context.constData());
            QCOMPARE(d.content, content);
            QCOMPARE(d.error, error);
        }
    }

    void decodesALargeBodyInPlace()
    {
        QByteArray content;
        QByteArray body;
        for (int i = 0; i < 200; ++i) {
            const QByteArray chunk(1 + i * 37, char('a' + i % 26));
            content += chunk;
            body += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
        }
        body += "0\r\n\r\n";
        for (const qsizetype piece : {qsizetype(7), qsizetype(4096), body.size()}) {
            const TDecoded d = Decode(body, piece);
            QCOMPARE(d.state, State::Done);
            QVERIFY(d.content == content);
        }
    }
};

QTEST_GUILESS_MAIN(ChunkedDecoderTest)
#include "ChunkedDecoderTest.moc"
