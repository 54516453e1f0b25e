#include "fetch/HttpClient.h"
#include "ClientFetch.h"
#include "ScriptedServer.h"
#include "TestSystem.h"
#include "fetch/HtmlPage.h"
#include "util/SjisCodec.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

Q_DECLARE_METATYPE(ServerScript)
Q_DECLARE_METATYPE(TTransferOutcome::Next)

namespace {

// The system's error numbers in the messages: errno on Linux, Winsock's codes on Windows.
#ifdef Q_OS_WIN
const QByteArray ResetMessage = "Connection reset by peer (Error #10054)";
const QByteArray RefusedMessage = "Connection refused (Error #10061)";
#else
const QByteArray ResetMessage = "Connection reset by peer (Error #104)";
const QByteArray RefusedMessage = "Connection refused (Error #111)";
#endif

using Next = TTransferOutcome::Next;

const QByteArray Ok200 = "HTTP/1.1 200 OK\r\n";

QByteArray AuthLine(const QByteArray &userColonPassword)
{
    return "Authorization: Basic " + userColonPassword.toBase64() + "\r\n";
}

} // namespace

class HttpClientTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sendsExactRequestBytes_data();
    void sendsExactRequestBytes();
    void endsAsTheReplySays_data();
    void endsAsTheReplySays();
    void failsWhenNoFileCame_data();
    void failsWhenNoFileCame();
    void closesAtOnceOnAnErrorStatus();
    void followsRelativeRedirectsWithoutReadingTheBody();
    void resolvesEachKindOfLocation_data();
    void resolvesEachKindOfLocation();
    void withholdsCredentialsFromAnotherHostForTheRestOfTheChain();
    void tellsARefusedLoginFromAFilesOwn401_data();
    void tellsARefusedLoginFromAFilesOwn401();
    void refusesAnHtmlPageUnreadBeyondItsStart_data();
    void refusesAnHtmlPageUnreadBeyondItsStart();
    void stopsAfterTooManyRedirects_data();
    void stopsAfterTooManyRedirects();
    void reportsConnectionFailures_data();
    void reportsConnectionFailures();
    void reportsABadUrlFromTheEventLoop();
    void endsAResponseBelowTheMinimumRate_data();
    void endsAResponseBelowTheMinimumRate();
    void boundsADripBeforeTheBody_data();
    void boundsADripBeforeTheBody();
    void readsWhenToTryAgain_data();
    void readsWhenToTryAgain();
    void countsBlocksAndContentLength();
    void abortsFromInsideBodyWritten();
    void abortsWhileWaitingForTheHeader();
    void startsTheNextGetFromTheFinishedSlot();
    void failsWhenTheStreamRefusesData();
};

void HttpClientTest::sendsExactRequestBytes_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("username");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("expected");

    // The server's port is not the default one, so the Host line names it.
    const QByteArray common = "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
                              "User-Agent: Quarvin/1.0\r\n"
                              "Host: 127.0.0.1:<port>\r\n"
                              "Pragma: no-cache\r\n";
    QTest::newRow("a home URL with /data/ and the expansion a/A20000516.lzh")
        << QByteArray("/data/a/A20000516.lzh") << QByteArray("12345") << QByteArray("pw")
        << "GET /data/a/A20000516.lzh HTTP/1.0\r\n" + common + AuthLine("12345:pw") + "\r\n";
    QTest::newRow("no user name, no Authorization line")
        << QByteArray("/a.lzh") << QByteArray() << QByteArray("pw")
        << "GET /a.lzh HTTP/1.0\r\n" + common + "\r\n";
    QTest::newRow("a user with an empty password")
        << QByteArray("/a.lzh") << QByteArray("user") << QByteArray()
        << "GET /a.lzh HTTP/1.0\r\n" + common + "Authorization: Basic dXNlcjo=\r\n\r\n";
    QTest::newRow("control bytes in the path are percent-encoded")
        << QByteArray("/a\r\nX: y\x01.lzh") << QByteArray() << QByteArray()
        << "GET /a%0D%0AX:%20y%01.lzh HTTP/1.0\r\n" + common + "\r\n";
    QTest::newRow("a query goes along unchanged")
        << QByteArray("/cgi?d=20000516&k=%41") << QByteArray() << QByteArray()
        << "GET /cgi?d=20000516&k=%41 HTTP/1.0\r\n" + common + "\r\n";
}

void HttpClientTest::sendsExactRequestBytes()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, username);
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, expected);

    ScriptedServer server;
    QVERIFY(server.Listen());
    expected.replace("<port>", QByteArray::number(server.Port()));
    server.AddReply(ServerScript().Send(Ok200 + "\r\n"));
    HttpClient client;
    client.Username = username;
    client.Password = password;
    const TFetch f = Fetch(client, server.Url(path));
    QCOMPARE(f.result.Then, Next::StoreBody);
    QCOMPARE(server.Requests().size(), 1);
    QCOMPARE(server.Requests().at(0), expected);
    QCOMPARE(client.LastRequest(), expected);
}

void HttpClientTest::endsAsTheReplySays_data()
{
    QTest::addColumn<ServerScript>("script");
    QTest::addColumn<int>("inactivityMs");
    QTest::addColumn<Next>("next");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("contentLength");

    const int noLimit = 60000;
    QTest::newRow("a 200 with its announced length")
        << ServerScript().Send(Ok200 + "Content-Length: 5\r\n\r\nhello") << noLimit
        << Next::StoreBody << 200 << QByteArray() << QByteArray("hello") << qint64(5);
    QTest::newRow("without Content-Length the body ends when the server closes")
        << ServerScript().Send(Ok200 + "\r\nab").Pause(50).Send("cd") << noLimit << Next::StoreBody
        << 200 << QByteArray() << QByteArray("abcd") << qint64(-1);
    QTest::newRow("a body sent in small pieces arrives whole")
        << ServerScript()
               .Send(Ok200 + "Content-Length: 26\r\n\r\n")
               .SendChunks("abcdefghijklmnopqrstuvwxyz", 5, 10)
        << noLimit << Next::StoreBody << 200 << QByteArray()
        << QByteArray("abcdefghijklmnopqrstuvwxyz") << qint64(26);
    QTest::newRow("a header split across pauses")
        << ServerScript().SendChunks(Ok200 + "Content-Length: 2\r\n\r\nok", 3, 5) << noLimit
        << Next::StoreBody << 200 << QByteArray() << QByteArray("ok") << qint64(2);
    QTest::newRow("bytes past the announced length are not part of the file")
        << ServerScript().Send(Ok200 + "Content-Length: 2\r\n\r\nabcdef") << noLimit
        << Next::StoreBody << 200 << QByteArray() << QByteArray("ab") << qint64(2);
    // A short silence limit, so that a client that waits for the close fails quickly.
    QTest::newRow("a complete body on a connection the server keeps open ends at once")
        << ServerScript().Send(Ok200 + "Content-Length: 5\r\n\r\nhello").Stall() << 3000
        << Next::StoreBody << 200 << QByteArray() << QByteArray("hello") << qint64(5);
    QTest::newRow("a Content-Length of 0 on an open connection ends at once")
        << ServerScript().Send(Ok200 + "Content-Length: 0\r\n\r\n").Stall() << 3000
        << Next::StoreBody << 200 << QByteArray() << QByteArray() << qint64(0);
    QTest::newRow("a 100 Continue before the real response is skipped")
        << ServerScript().Send("HTTP/1.1 100 Continue\r\n\r\n" + Ok200 +
                               "Content-Length: 2\r\n\r\nhi")
        << noLimit << Next::StoreBody << 200 << QByteArray() << QByteArray("hi") << qint64(2);
    const QByteArray chunked = Ok200 + "Transfer-Encoding: chunked\r\n\r\n";
    QTest::newRow("a chunked body is stored without its framing")
        << ServerScript().Send(chunked + "5\r\nhello\r\n1;x=y\r\n!\r\n0\r\nT: t\r\n\r\n").Stall()
        << 3000 << Next::StoreBody << 200 << QByteArray() << QByteArray("hello!") << qint64(-1);
    QTest::newRow("a chunked body in small pieces")
        << ServerScript().Send(chunked).SendChunks("3\r\nabc\r\n3\r\ndef\r\n0\r\n\r\n", 2, 5)
        << noLimit << Next::StoreBody << 200 << QByteArray() << QByteArray("abcdef") << qint64(-1);
    QTest::newRow("a chunked body cut short is a failure")
        << ServerScript().Send(chunked + "5\r\nhel") << noLimit << Next::RowFailed << 404
        << QByteArray("Connection closed before the end of the chunked body") << QByteArray("hel")
        << qint64(-1);
    QTest::newRow("a malformed chunk size")
        << ServerScript().Send(chunked + "2\r\nok\r\nnext\r\n") << noLimit << Next::RowFailed << 404
        << QByteArray("The server sent a chunk size that is not a number") << QByteArray("ok")
        << qint64(-1);
    QTest::newRow("a transfer coding that is not chunked")
        << ServerScript().Send(Ok200 + "Transfer-Encoding: gzip\r\n\r\n\x1f\x8b") << noLimit
        << Next::RowFailed << 404
        << QByteArray("The server sent a body in a transfer coding other than chunked")
        << QByteArray() << qint64(-1);
    QTest::newRow("a refused login gives 401 and the reason phrase")
        << ServerScript().Send("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic\r\n\r\nno")
        << noLimit << Next::RowFailed << 401 << QByteArray("Unauthorized") << QByteArray()
        << qint64(-1);
    QTest::newRow("a missing file gives 404 Not Found")
        << ServerScript().Send("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found")
        << noLimit << Next::RowFailed << 404 << QByteArray("Not Found") << QByteArray()
        << qint64(-1);
    QTest::newRow("a body cut short of its announced length is a failure")
        << ServerScript().Send(Ok200 + "Content-Length: 10\r\n\r\nabc") << noLimit
        << Next::RowFailed << 404 << QByteArray("Connection closed after 3 of 10 bytes")
        << QByteArray("abc") << qint64(10);
    QTest::newRow("counts beyond 32 bits in the short-body message")
        << ServerScript().Send(Ok200 + "Content-Length: 5000000000\r\n\r\nabcd") << noLimit
        << Next::RowFailed << 404 << QByteArray("Connection closed after 4 of 5000000000 bytes")
        << QByteArray("abcd") << qint64(5000000000);
    QTest::newRow("a reset in the middle of the body")
        << ServerScript().Send(Ok200 + "Content-Length: 100\r\n\r\npart").Pause(100).Reset()
        << noLimit << Next::RowFailed << 404 << ResetMessage << QByteArray("part") << qint64(100);
    QTest::newRow("a reset before any reply")
        << ServerScript().Reset() << noLimit << Next::RowFailed << 404 << ResetMessage
        << QByteArray() << qint64(-1);
    QTest::newRow("a close before the header has ended")
        << ServerScript().Send(Ok200 + "Content-Le") << noLimit << Next::RowFailed << 404
        << QByteArray("Connection closed before the end of the response header") << QByteArray()
        << qint64(-1);
    QTest::newRow("a close without a single byte")
        << ServerScript().Close() << noLimit << Next::RowFailed << 404
        << QByteArray("Connection closed before the end of the response header") << QByteArray()
        << qint64(-1);
    QTest::newRow("a server that stalls in the body")
        << ServerScript().Send(Ok200 + "Content-Length: 10\r\n\r\nab").Stall() << 300
        << Next::RowFailed << 404 << QByteArray("Connection timed out (no data for 0.3 seconds)")
        << QByteArray("ab") << qint64(10);
    QTest::newRow("a server that never answers")
        << ServerScript().Stall() << 2000 << Next::RowFailed << 404
        << QByteArray("Connection timed out (no data for 2 seconds)") << QByteArray() << qint64(-1);
    QTest::newRow("a status that is not a number")
        << ServerScript().Send("HTTP/1.1 2x0 OK\r\n\r\nbody") << noLimit << Next::RowFailed << 404
        << QByteArray("The server sent a status that is not a number") << QByteArray()
        << qint64(-1);
    QTest::newRow("a Content-Length that is not a number")
        << ServerScript().Send(Ok200 + "Content-Length: ten\r\n\r\nbody") << noLimit
        << Next::RowFailed << 404
        << QByteArray("The server sent a Content-Length that is not a number") << QByteArray()
        << qint64(-1);
    QTest::newRow("a Content-Length given as a list")
        << ServerScript().Send(Ok200 + "Content-Length: 3, 3\r\n\r\nabc") << noLimit
        << Next::RowFailed << 404
        << QByteArray("The server sent a Content-Length that is not a number") << QByteArray()
        << qint64(-1);
    QTest::newRow("a header line beyond 100 KiB")
        << ServerScript().Send(Ok200 + "X: " + QByteArray(200 * 1024, 'x')).Stall() << noLimit
        << Next::RowFailed << 404 << QByteArray("Response header line longer than 102400 bytes")
        << QByteArray() << qint64(-1);
    QByteArray manyLines;
    for (int i = 0; i < 400; ++i)
        manyLines += "X-Filler: " + QByteArray(1000, 'f') + "\r\n";
    QTest::newRow("a header beyond 300 KiB")
        << ServerScript().Send(Ok200 + manyLines).Stall() << noLimit << Next::RowFailed << 404
        << QByteArray("Response header longer than 307200 bytes") << QByteArray() << qint64(-1);
}

void HttpClientTest::endsAsTheReplySays()
{
    QFETCH(ServerScript, script);
    QFETCH(int, inactivityMs);
    QFETCH(Next, next);
    QFETCH(int, code);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, body);
    QFETCH(qint64, contentLength);
    if (message == ResetMessage && TestSystem::UnderWine())
        QSKIP("Wine reports a connection reset by the peer as an orderly close");

    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(script);
    HttpClient client;
    client.InactivityTimeoutMs = inactivityMs;
    const TFetch f = Fetch(client, server.Url("/file.lzh"));
    QCOMPARE(f.finishedCount, 1);
    QCOMPARE(f.result.Message, message);
    QCOMPARE(f.result.Then, next);
    QCOMPARE(int(f.result.Code), code);
    QCOMPARE(f.body, body);
    QCOMPARE(client.ContentLength(), contentLength);
    QVERIFY(f.blocksWrittenFirst);
    QVERIFY(!client.Busy());

    // Whatever happened, the client takes the next request.
    server.AddReply(ServerScript().Send(Ok200 + "\r\nnext"));
    const TFetch again = Fetch(client, server.Url("/next"));
    QCOMPARE(again.result.Then, Next::StoreBody);
    QCOMPARE(again.body, QByteArray("next"));
}

void HttpClientTest::failsWhenNoFileCame_data()
{
    QTest::addColumn<ServerScript>("script");
    QTest::addColumn<Next>("next");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("body");

    const QByteArray notHttp = "Not an HTTP response";
    // An SSH server says who it is and waits: the client must not wait with it.
    QTest::newRow("an SSH server's greeting")
        << ServerScript().Send("SSH-2.0-OpenSSH_9.2\r\n").Stall() << Next::RowFailed << 404
        << notHttp << QByteArray();
    QTest::newRow("an HTTP/0.9-style reply that is only the file")
        << ServerScript().Send("raw file bytes") << Next::RowFailed << 404 << notHttp
        << QByteArray();
    QTest::newRow("header lines without a status line")
        << ServerScript().Send("Content-Length: 3\r\n\r\nraw") << Next::RowFailed << 404 << notHttp
        << QByteArray();
    QTest::newRow("a 204 No Content")
        << ServerScript().Send("HTTP/1.1 204 No Content\r\n\r\n").Stall() << Next::RowFailed << 204
        << QByteArray("204 No Content: no file was sent") << QByteArray();
    QTest::newRow("a 304 Not Modified")
        << ServerScript().Send("HTTP/1.0 304 Not Modified\r\n\r\n") << Next::RowFailed << 304
        << QByteArray("304 Not Modified: no file was sent") << QByteArray();
    QTest::newRow("a 302 without Location, its body not taken for the file")
        << ServerScript().Send("HTTP/1.1 302 Moved\r\nContent-Length: 3\r\n\r\nxyz")
        << Next::RowFailed << 302 << QByteArray("302 Found without a Location") << QByteArray();
    QTest::newRow("a 3xx without a standard name and without Location")
        << ServerScript().Send("HTTP/1.1 399 Odd\r\n\r\n") << Next::RowFailed << 399
        << QByteArray("399 without a Location") << QByteArray();
    QTest::newRow("an empty Location is no Location")
        << ServerScript().Send("HTTP/1.1 301 Moved\r\nLocation: \r\n\r\n") << Next::RowFailed << 301
        << QByteArray("301 Moved Permanently without a Location") << QByteArray();
    QTest::newRow("a Location with control bytes")
        << ServerScript().Send("HTTP/1.1 302 Found\r\nLocation: /a\x01"
                               "b\r\n\r\n")
        << Next::RowFailed << 302
        << QByteArray("302 Found with a Location that cannot be followed (control characters)")
        << QByteArray();
    QTest::newRow("a Location without a host")
        << ServerScript().Send("HTTP/1.1 301 Moved\r\nLocation: http://:80/x\r\n\r\n")
        << Next::RowFailed << 301
        << QByteArray(
               "301 Moved Permanently with a Location that cannot be followed (no host name)")
        << QByteArray();
    QTest::newRow("a Location to another scheme")
        << ServerScript().Send("HTTP/1.1 303 See Other\r\nLocation: ftp://h/a.lzh\r\n\r\n")
        << Next::RowFailed << 303
        << QByteArray("303 See Other with a Location that cannot be followed (unsupported scheme "
                      "\"ftp\")")
        << QByteArray();
    // Every other 2xx is the file.
    QTest::newRow("a status line without a reason phrase")
        << ServerScript().Send("HTTP/1.1 200\r\n\r\nfile") << Next::StoreBody << 200 << QByteArray()
        << QByteArray("file");
    QTest::newRow("a 203 is the file")
        << ServerScript().Send("HTTP/1.0 203 X\r\n\r\nfile") << Next::StoreBody << 203
        << QByteArray() << QByteArray("file");
    QTest::newRow("a 200 with an empty Location is the file")
        << ServerScript().Send("HTTP/1.0 200 OK\r\nLocation:\r\n\r\nfile") << Next::StoreBody << 200
        << QByteArray() << QByteArray("file");
}

void HttpClientTest::failsWhenNoFileCame()
{
    QFETCH(ServerScript, script);
    QFETCH(Next, next);
    QFETCH(int, code);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, body);

    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(script);
    HttpClient client;
    const TFetch f = Fetch(client, server.Url("/file.lzh"), 5000);
    QCOMPARE(f.finishedCount, 1);
    QCOMPARE(f.result.Message, message);
    QCOMPARE(f.result.Then, next);
    QCOMPARE(int(f.result.Code), code);
    QCOMPARE(f.body, body);
    QCOMPARE(server.Requests().size(), 1);
}

void HttpClientTest::closesAtOnceOnAnErrorStatus()
{
    // The rest of the header never comes; the status line alone ends the transfer.
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send("HTTP/1.0 403 Forbidden\r\n").Stall());
    HttpClient client;
    const TFetch f = Fetch(client, server.Url("/x"), 5000);
    QCOMPARE(f.result.Then, Next::RowFailed);
    QCOMPARE(f.result.Code, quint16(403));
    QCOMPARE(f.result.Message, QByteArray("Forbidden"));
    QTRY_COMPARE(server.ClosedByPeer(), 1);
}

void HttpClientTest::followsRelativeRedirectsWithoutReadingTheBody()
{
    ScriptedServer server;
    QVERIFY(server.Listen());
    // The redirect's body never ends: the client must not wait for it.
    server.AddReply(ServerScript()
                        .Send("HTTP/1.1 302 Found\r\nContent-Length: 999\r\nLocation: /new/b.lzh"
                              "\r\n\r\nhalf a bo")
                        .Stall());
    server.AddReply(ServerScript().Send(Ok200 + "\r\nfinal"));
    HttpClient client;
    client.Username = "member";
    client.Password = "pw";
    const TFetch f = Fetch(client, server.Url("/old/a.lzh"), 5000);
    QCOMPARE(f.result.Then, Next::StoreBody);
    QCOMPARE(f.body, QByteArray("final"));
    QCOMPARE(client.Redirects(), 1);
    // The next response named no length, so the redirect's value stays.
    QCOMPARE(client.ContentLength(), qint64(999));
    QCOMPARE(server.Requests().size(), 2);
    QVERIFY(server.Requests().at(1).startsWith("GET /new/b.lzh HTTP/1.0\r\n"));
    QVERIFY(server.Requests().at(1).contains(AuthLine("member:pw")));
}

void HttpClientTest::resolvesEachKindOfLocation_data()
{
    QTest::addColumn<QByteArray>("location"); // <other>: host and port of the other server
    QTest::addColumn<bool>("toOther");
    QTest::addColumn<QByteArray>("requestLine");

    QTest::newRow("a relative path")
        << QByteArray("auth/r9.txt") << false << QByteArray("GET /data/auth/r9.txt HTTP/1.0");
    QTest::newRow("a parent folder")
        << QByteArray("../b/./c.lzh?d=1#f") << false << QByteArray("GET /b/c.lzh?d=1 HTTP/1.0");
    QTest::newRow("a query alone")
        << QByteArray("?d=20000516") << false << QByteArray("GET /data/a.lzh?d=20000516 HTTP/1.0");
    QTest::newRow("an absolute path")
        << QByteArray("/x/y.lzh") << false << QByteArray("GET /x/y.lzh HTTP/1.0");
    QTest::newRow("a network-path reference to another host")
        << QByteArray("//<other>/there/a.lzh") << true << QByteArray("GET /there/a.lzh HTTP/1.0");
    QTest::newRow("an absolute URL")
        << QByteArray("http://<other>/abs") << true << QByteArray("GET /abs HTTP/1.0");
}

void HttpClientTest::resolvesEachKindOfLocation()
{
    QFETCH(QByteArray, location);
    QFETCH(bool, toOther);
    QFETCH(QByteArray, requestLine);

    ScriptedServer home;
    ScriptedServer other;
    QVERIFY(home.Listen());
    QVERIFY(other.Listen());
    location.replace("<other>", "127.0.0.1:" + QByteArray::number(other.Port()));
    home.AddReply(ServerScript().Send("HTTP/1.1 302 Found\r\nLocation: " + location + "\r\n\r\n"));
    home.AddReply(ServerScript().Send(Ok200 + "\r\nhome"));
    other.AddReply(ServerScript().Send(Ok200 + "\r\nother"));

    HttpClient client;
    client.Username = "member";
    client.Password = "pw";
    const TFetch f = Fetch(client, home.Url("/data/a.lzh"));
    QCOMPARE(f.result.Then, Next::StoreBody);
    QCOMPARE(f.body, toOther ? QByteArray("other") : QByteArray("home"));
    const QByteArray request = toOther ? other.Requests().value(0) : home.Requests().value(1);
    QVERIFY2(request.startsWith(requestLine + "\r\n"), request.constData());
    // Credentials go along only to the same scheme, host and port.
    QCOMPARE(request.contains("\r\nAuthorization: "), !toOther);
}

void HttpClientTest::withholdsCredentialsFromAnotherHostForTheRestOfTheChain()
{
    ScriptedServer home;
    ScriptedServer other;
    QVERIFY(home.Listen());
    QVERIFY(other.Listen());
    home.AddReply(
        ServerScript().Send("HTTP/1.1 301 Moved\r\nLocation: " + other.Url("/there") + "\r\n\r\n"));
    other.AddReply(
        ServerScript().Send("HTTP/1.1 302 Found\r\nLocation: " + home.Url("/back") + "\r\n\r\n"));
    home.AddReply(ServerScript().Send("HTTP/1.1 302 Found\r\nLocation: /again\r\n\r\n"));
    home.AddReply(ServerScript().Send(Ok200 + "\r\ndone"));

    HttpClient client;
    client.Username = "member";
    client.Password = "pw";
    const TFetch f = Fetch(client, home.Url("/start"));
    QCOMPARE(f.result.Then, Next::StoreBody);
    QCOMPARE(f.body, QByteArray("done"));
    QCOMPARE(home.Requests().size(), 3);
    QCOMPARE(other.Requests().size(), 1);
    QVERIFY(home.Requests().at(0).contains("Authorization: "));
    QVERIFY(!other.Requests().at(0).contains("Authorization: "));
    QVERIFY(home.Requests().at(1).startsWith("GET /back "));
    QVERIFY(!home.Requests().at(1).contains("Authorization: "));
    QVERIFY(!home.Requests().at(2).contains("Authorization: "));

    // A new Get starts a new chain with credentials again.
    home.AddReply(ServerScript().Send(Ok200 + "\r\n"));
    Fetch(client, home.Url("/fresh"));
    QVERIFY(home.Requests().last().contains(AuthLine("member:pw")));
}

void HttpClientTest::tellsARefusedLoginFromAFilesOwn401_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<bool>("redirected"); // to another port, where no credentials go
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<bool>("loginRefused");

    QTest::newRow("a 401 to the member's credentials")
        << QByteArray("member") << false << QByteArray("401 Unauthorized") << true;
    QTest::newRow("a 401 without a member number is the file's own answer")
        << QByteArray() << false << QByteArray("401 Unauthorized") << false;
    QTest::newRow("a 401 from another host that got no credentials")
        << QByteArray("member") << true << QByteArray("401 Unauthorized") << false;
    QTest::newRow("a 403 to the credentials is no refused login")
        << QByteArray("member") << false << QByteArray("403 Forbidden") << false;
}

void HttpClientTest::tellsARefusedLoginFromAFilesOwn401()
{
    QFETCH(QByteArray, user);
    QFETCH(bool, redirected);
    QFETCH(QByteArray, status);
    QFETCH(bool, loginRefused);

    ScriptedServer home;
    ScriptedServer other;
    QVERIFY(home.Listen());
    QVERIFY(other.Listen());
    const ServerScript refusal =
        ServerScript().Send("HTTP/1.1 " + status + "\r\nWWW-Authenticate: Basic\r\n\r\n");
    if (redirected) {
        home.AddReply(
            ServerScript().Send("HTTP/1.1 302 Found\r\nLocation: " + other.Url("/a") + "\r\n\r\n"));
        other.AddReply(refusal);
    } else {
        home.AddReply(refusal);
    }
    HttpClient client;
    client.Username = user;
    client.Password = "pw";
    const TFetch f = Fetch(client, home.Url("/a"));
    QCOMPARE(f.result.Then, Next::RowFailed);
    QCOMPARE(int(f.result.Code), status.left(3).toInt());
    QCOMPARE(f.result.LoginRefused, loginRefused);
    QVERIFY(!f.result.Temporary);
}

void HttpClientTest::refusesAnHtmlPageUnreadBeyondItsStart_data()
{
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<ServerScript>("script");
    QTest::addColumn<Next>("next");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("body");

    const QByteArray html = "Content-Type: text/html\r\n";
    const QByteArray expired = "<html><head><title>Session expired</title></head><body>";
    const QByteArray maintenanceSjis = "\x83\x81\x83\x93\x83\x65\x83\x69\x83\x93\x83\x58\x92\x86";
    // Far more than is ever read of a page: the server then keeps the connection open and
    // silent, so only a client that stops reading on its own ever finishes.
    const QByteArray huge = expired + QByteArray(256 * 1024, ' ');

    QTest::newRow("a 200 page with its title")
        << true << ServerScript().Send(Ok200 + html + "\r\n" + expired) << Next::RowFailed << 200
        << QStringLiteral("Session expired") << QByteArray();
    QTest::newRow("a Shift_JIS title named by the header")
        << true
        << ServerScript().Send(Ok200 + "Content-Type: TEXT/HTML; charset=Shift_JIS\r\n\r\n<title>" +
                               maintenanceSjis + "</title>")
        << Next::RowFailed << 200 << QStringLiteral("メンテナンス中") << QByteArray();
    QTest::newRow("a title split across reads")
        << true << ServerScript().Send(Ok200 + html + "\r\n").SendChunks(expired, 3, 10)
        << Next::RowFailed << 200 << QStringLiteral("Session expired") << QByteArray();
    QTest::newRow("a chunked page is decoded before its title is read")
        << true
        << ServerScript().Send(Ok200 + html +
                               "Transfer-Encoding: chunked\r\n\r\n8\r\n<title>M\r\n"
                               "9\r\naintained\r\n8\r\n</title>\r\n0\r\n\r\n")
        << Next::RowFailed << 200 << QStringLiteral("Maintained") << QByteArray();
    QTest::newRow("an empty page has no title")
        << true << ServerScript().Send(Ok200 + html + "Content-Length: 0\r\n\r\n")
        << Next::RowFailed << 200 << QString() << QByteArray();
    QTest::newRow("a huge page is not read beyond its start")
        << true << ServerScript().Send(Ok200 + html + "\r\n" + huge).Stall() << Next::RowFailed
        << 200 << QStringLiteral("Session expired") << QByteArray();
    QTest::newRow("a title after the start is not looked for")
        << true
        << ServerScript().Send(Ok200 + html + "\r\n" + QByteArray(HtmlPage::ScanBytes, ' ') +
                               "<title>Late</title>")
        << Next::RowFailed << 200 << QString() << QByteArray();
    QTest::newRow("a page that is cut short is still a page")
        << true
        << ServerScript()
               .Send(Ok200 + html + "Content-Length: 1000\r\n\r\n" + expired)
               .Pause(50)
               .Reset()
        << Next::RowFailed << 200 << QStringLiteral("Session expired") << QByteArray();
    QTest::newRow("a 203 page is refused as a 200 one")
        << true
        << ServerScript().Send("HTTP/1.1 203 Non-Authoritative Information\r\n" + html + "\r\n" +
                               expired)
        << Next::RowFailed << 203 << QStringLiteral("Session expired") << QByteArray();
    QTest::newRow("the page of a refusal is the refusal")
        << true << ServerScript().Send("HTTP/1.1 404 Not Found\r\n" + html + "\r\n" + expired)
        << Next::RowFailed << 404 << QString() << QByteArray();
    QTest::newRow("a redirect's page is not the reply")
        << true
        << ServerScript().Send("HTTP/1.1 302 Found\r\nLocation: /data\r\n" + html + "\r\n" +
                               expired)
        << Next::StoreBody << 200 << QString() << QByteArray("a,b\r\n");
    QTest::newRow("XHTML is data")
        << true
        << ServerScript().Send(Ok200 + "Content-Type: application/xhtml+xml\r\n\r\n" + expired)
        << Next::StoreBody << 200 << QString() << expired;
    QTest::newRow("a page is data when pages are not refused")
        << false << ServerScript().Send(Ok200 + html + "\r\n" + expired) << Next::StoreBody << 200
        << QString() << expired;
}

void HttpClientTest::refusesAnHtmlPageUnreadBeyondItsStart()
{
    QFETCH(bool, refuse);
    QFETCH(ServerScript, script);
    QFETCH(Next, next);
    QFETCH(int, code);
    QFETCH(QString, title);
    QFETCH(QByteArray, body);

    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(script);
    server.AddReply(ServerScript().Send(Ok200 + "Content-Type: text/csv\r\n\r\na,b\r\n"));
    HttpClient client;
    client.RefuseHtmlPages = refuse;
    const TFetch f = Fetch(client, server.Url("/H20261214.csv"));
    QCOMPARE(f.finishedCount, 1);
    QCOMPARE(f.result.Then, next);
    QCOMPARE(int(f.result.Code), code);
    QCOMPARE(f.body, body);
    QVERIFY(f.blocksWrittenFirst);
    const bool refused = next == Next::RowFailed && code / 100 == 2;
    QCOMPARE(f.result.PageInsteadOfData, refused);
    if (!refused)
        return;
    // Not a byte of the page went to the stream.
    QVERIFY(f.blocks.isEmpty());
    QVERIFY(!f.result.Temporary);
    QCOMPARE(f.result.PageTitle, title);
    const QString words = QStringLiteral("an HTML page came instead of the data");
    QCOMPARE(SjisCodec::ToUnicode(f.result.Message),
             title.isEmpty() ? words : words + QStringLiteral(": ") + title);
}

void HttpClientTest::stopsAfterTooManyRedirects_data()
{
    QTest::addColumn<int>("maxRedirects");
    QTest::newRow("the default limit of 20") << 20;
    QTest::newRow("a limit of 0 follows none") << 0;
}

void HttpClientTest::stopsAfterTooManyRedirects()
{
    QFETCH(int, maxRedirects);
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send("HTTP/1.1 302 Found\r\nLocation: /loop\r\n\r\n"));
    HttpClient client;
    QCOMPARE(client.MaxRedirects, 20);
    client.MaxRedirects = maxRedirects;
    const TFetch f = Fetch(client, server.Url("/loop"));
    QCOMPARE(f.result.Then, Next::RowFailed);
    QCOMPARE(f.result.Code, quint16(404));
    QCOMPARE(f.result.Message,
             "Too many redirects (more than " + QByteArray::number(maxRedirects) + ")");
    QCOMPARE(server.Requests().size(), maxRedirects + 1);
}

void HttpClientTest::reportsConnectionFailures_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("message");

    // A port that was free a moment ago: nothing listens there.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const QByteArray closedPort = QByteArray::number(probe.serverPort());
    probe.close();
    QTest::newRow("a refused connection")
        << "http://127.0.0.1:" + closedPort + "/a.lzh" << RefusedMessage;
    // Empty labels make the name invalid before any resolver is asked.
    QTest::newRow("a host name that cannot be resolved")
        << QByteArray("http://no..such..host/a.lzh")
        << QByteArray("can't resolve hostname to IP address");
}

void HttpClientTest::reportsConnectionFailures()
{
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, message);
    HttpClient client;
    const TFetch f = Fetch(client, url);
    QCOMPARE(f.finishedCount, 1);
    QCOMPARE(f.result.Then, Next::RowFailed);
    QCOMPARE(f.result.Code, quint16(404));
    QCOMPARE(f.result.Message, message);
    QVERIFY(!client.Busy());
}

void HttpClientTest::reportsABadUrlFromTheEventLoop()
{
    HttpClient client;
    QSignalSpy finished(&client, &HttpClient::Finished);
    QVERIFY(client.Get("/no/host/here", nullptr));
    QCOMPARE(finished.size(), 0);
    QVERIFY(client.Busy());
    QVERIFY(!client.Get("http://127.0.0.1/", nullptr)); // one request at a time
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.size(), 1);
    const auto r = finished.at(0).at(0).value<TTransferOutcome>();
    QCOMPARE(r.Then, Next::RunEnds);
    QCOMPARE(r.Message, QByteArray("Invalid URL (no host name)"));
    QVERIFY(!client.Busy());
    QCOMPARE(client.ContentLength(), qint64(-1));

    // Bytes of the URL in the message are those of the URL.
    const QByteArray scheme = "\x83\x65\x83\x58\x83\x67"; // テスト in Shift-JIS
    QVERIFY(client.Get(scheme + "://h/a.lzh", nullptr));
    QVERIFY(finished.wait(5000));
    const auto other = finished.at(1).at(0).value<TTransferOutcome>();
    QCOMPARE(other.Then, Next::RunEnds);
    QCOMPARE(other.Message, "Invalid URL (unsupported scheme \"" + scheme + "\")");
}

void HttpClientTest::endsAResponseBelowTheMinimumRate_data()
{
    QTest::addColumn<ServerScript>("script");
    QTest::addColumn<int>("minRateBytes");
    QTest::addColumn<Next>("next");
    QTest::addColumn<QByteArray>("message");

    // Windows of 0.3 s; a byte every 100 ms never falls silent for the 60 s limit.
    const ServerScript trickle = ServerScript()
                                     .Send(Ok200 + "Content-Length: 200\r\n\r\n")
                                     .SendChunks(QByteArray(200, 't'), 1, 100);
    QTest::newRow("a trickle of a byte at a time is ended")
        << trickle << 1024 << Next::RowFailed
        << QByteArray("Connection too slow (less than 1024 bytes in 0.3 seconds)");
    QTest::newRow("a server that sends the header and then trickles is ended")
        << ServerScript().SendChunks(Ok200 + "Content-Length: 2\r\n\r\nok", 1, 100) << 1024
        << Next::RowFailed
        << QByteArray("Connection too slow (less than 1024 bytes in 0.3 seconds)");
    QTest::newRow("a slow sender that keeps the minimum rate goes on to the end")
        << ServerScript()
               .Send(Ok200 + "Content-Length: 12\r\n\r\n")
               .SendChunks("twelve bytes", 1, 50)
        << 1 << Next::StoreBody << QByteArray();
}

void HttpClientTest::endsAResponseBelowTheMinimumRate()
{
    QFETCH(ServerScript, script);
    QFETCH(int, minRateBytes);
    QFETCH(Next, next);
    QFETCH(QByteArray, message);

    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(script);
    HttpClient client;
    QCOMPARE(client.MinRateBytes, 1024);
    QCOMPARE(client.MinRateWindowMs, 60000);
    client.MinRateBytes = minRateBytes;
    client.MinRateWindowMs = 300;
    const TFetch f = Fetch(client, server.Url("/slow"), 20000);
    QCOMPARE(f.result.Then, next);
    QCOMPARE(f.result.Message, message);
    if (next == Next::RowFailed) {
        QCOMPARE(f.result.Code, quint16(404));
        QTRY_COMPARE(server.ClosedByPeer(), 1);
    } else {
        QCOMPARE(f.body, QByteArray("twelve bytes"));
    }
}

void HttpClientTest::boundsADripBeforeTheBody_data()
{
    QTest::addColumn<ServerScript>("script");
    QTest::addColumn<QByteArray>("scheme");
    QTest::addColumn<bool>("asProxy");       // the server is the proxy of an https URL
    QTest::addColumn<QByteArray>("message"); // "<proxy>" stands for the proxy's host:port

    // A byte every 25 ms: never silent for the inactivity limit, far below the minimum rate.
    const QByteArray drip(2000, 'd');
    const QByteArray tooSlow = "Connection too slow (less than 1024 bytes in 0.5 seconds)";
    QTest::newRow("a proxy's answer to CONNECT")
        << ServerScript().Send("HTTP/1.1 200 OK\r\nX-Drip: ").SendChunks(drip, 1, 25)
        << QByteArray("https") << true << "can't connect to proxy <proxy>: " + tooSlow;
    // A handshake record of 16 KiB announced, then its bytes one by one.
    QTest::newRow("a TLS handshake")
        << ServerScript().Send("\x16\x03\x03\x40\x00").SendChunks(drip, 1, 25)
        << QByteArray("https") << false << tooSlow;
    QTest::newRow("the response header of a plain server")
        << ServerScript().Send(Ok200 + "X-Drip: ").SendChunks(drip, 1, 25) << QByteArray("http")
        << false << tooSlow;
}

// From the moment the TCP connection is made, the minimum rate holds: a proxy or server
// that sends what comes before the body a byte at a time cannot hold the run.
void HttpClientTest::boundsADripBeforeTheBody()
{
    QFETCH(ServerScript, script);
    QFETCH(QByteArray, scheme);
    QFETCH(bool, asProxy);
    QFETCH(QByteArray, message);

    ScriptedServer server;
    // A TLS client's first bytes hold no empty line: the fake server speaks first.
    if (scheme == "https" && !asProxy)
        server.RunAtConnect();
    QVERIFY(server.Listen());
    server.AddReply(script);
    HttpClient client;
    client.InactivityTimeoutMs = 5000;
    client.MinRateWindowMs = 500;
    const QByteArray port = QByteArray::number(server.Port());
    if (asProxy)
        client.ProxyEnvironment = {{"https_proxy", server.Url()}};
    const QByteArray url = scheme + "://127.0.0.1:" + (asProxy ? "1" : port) + "/a.lzh";
    const TFetch f = Fetch(client, url, 10000);
    QCOMPARE(f.finishedCount, 1);
    QCOMPARE(f.result.Message, message.replace("<proxy>", "127.0.0.1:" + port));
    QCOMPARE(f.result.Then, Next::RowFailed);
    QVERIFY(f.result.Temporary);
    QTRY_COMPARE(server.ClosedByPeer(), 1);
}

void HttpClientTest::readsWhenToTryAgain_data()
{
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<int>("seconds");

    QTest::newRow("no Retry-After") << QByteArray() << -1;
    QTest::newRow("seconds") << QByteArray("Retry-After: 7\r\n") << 7;
    QTest::newRow("a date five minutes ahead")
        << QByteArray("Retry-After: Thu, 17 Dec 2026 14:00:05 GMT\r\n") << 300;
    QTest::newRow("a date in the past")
        << QByteArray("Retry-After: Thu, 17 Dec 2026 13:00:00 GMT\r\n") << 0;
    QTest::newRow("two values: the longer wait")
        << QByteArray("Retry-After: Thu, 17 Dec 2026 14:00:05 GMT\r\nRetry-After: 2\r\n") << 300;
}

// A Retry-After date is read against the client's clock, here five minutes before it.
void HttpClientTest::readsWhenToTryAgain()
{
    QFETCH(QByteArray, fields);
    QFETCH(int, seconds);

    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send("HTTP/1.1 503 Service Unavailable\r\n" + fields +
                                        "Content-Length: 0\r\n\r\n"));
    HttpClient client;
    client.UtcNow = [] { return qint64(1797516005 - 300); }; // 2026-12-17 13:55:05 UTC
    const TFetch f = Fetch(client, server.Url("/a.lzh"));
    QCOMPARE(f.result.Then, Next::RowFailed);
    QCOMPARE(f.result.Code, quint16(503));
    QVERIFY(f.result.Temporary);
    QCOMPARE(f.result.RetryAfterSeconds, seconds);
}

void HttpClientTest::countsBlocksAndContentLength()
{
    ScriptedServer server;
    QVERIFY(server.Listen());
    const QByteArray body(3 * 1024 * 1024 + 17, 'z');
    server.AddReply(
        ServerScript()
            .Send(Ok200 + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n")
            .Pause(20)
            .SendChunks(body, 700 * 1024, 5));
    HttpClient client;
    qint64 lengthSeenInBodyWritten = 0;
    connect(&client, &HttpClient::BodyWritten, this,
            [&](qint64) { lengthSeenInBodyWritten = client.ContentLength(); });
    const TFetch f = Fetch(client, server.Url("/big"));
    QCOMPARE(f.result.Then, Next::StoreBody);
    QCOMPARE(f.body.size(), body.size());
    QVERIFY(f.body == body);
    qint64 sum = 0;
    for (const qint64 n : f.blocks) {
        QVERIFY(n > 0 && n <= HttpClient::BlockSize);
        sum += n;
    }
    QCOMPARE(sum, qint64(body.size()));
    QVERIFY(f.blocksWrittenFirst);
    QCOMPARE(lengthSeenInBodyWritten, qint64(body.size()));
    QVERIFY(f.blocks.size() >= body.size() / HttpClient::BlockSize);
}

void HttpClientTest::abortsFromInsideBodyWritten()
{
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send(Ok200 + "Content-Length: 100\r\n\r\nfirst").Stall());
    HttpClient client;
    bool finishedInsideAbort = false;
    bool inAbort = false;
    connect(&client, &HttpClient::BodyWritten, this, [&](qint64) {
        inAbort = true;
        client.Abort();
        inAbort = false;
        QVERIFY(!client.Busy());
    });
    connect(&client, &HttpClient::Finished, this,
            [&](const TTransferOutcome &) { finishedInsideAbort = inAbort; });
    const TFetch f = Fetch(client, server.Url("/a"));
    QCOMPARE(f.finishedCount, 1);
    QVERIFY(finishedInsideAbort);
    QCOMPARE(f.result.Then, Next::RowFailed);
    QCOMPARE(f.result.Code, quint16(404));
    QCOMPARE(f.result.Message, QByteArray("Connection aborted on request"));
    QCOMPARE(f.body, QByteArray("first"));
    QCOMPARE(f.blocks.size(), 1);
    QTRY_COMPARE(server.ClosedByPeer(), 1);
    client.Abort(); // idle: nothing happens
}

void HttpClientTest::abortsWhileWaitingForTheHeader()
{
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Stall());
    HttpClient client;
    QSignalSpy finished(&client, &HttpClient::Finished);
    QByteArray sink;
    QBuffer out(&sink);
    out.open(QIODevice::WriteOnly);
    client.Get(server.Url("/a"), &out);
    QTRY_COMPARE(server.Requests().size(), 1);
    client.Abort();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).value<TTransferOutcome>().Message,
             QByteArray("Connection aborted on request"));
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1); // nothing late from the dropped socket
}

void HttpClientTest::startsTheNextGetFromTheFinishedSlot()
{
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send(Ok200 + "\r\none"));
    server.AddReply(ServerScript().Send("HTTP/1.1 404 Not Found\r\n\r\n"));
    server.AddReply(ServerScript().Send(Ok200 + "\r\nthree"));

    HttpClient client;
    QList<QByteArray> bodies;
    QList<QByteArray> messages;
    QBuffer out;
    const QList<QByteArray> paths = {"/1", "/2", "/3"};
    qsizetype next = 0;
    auto startNext = [&] {
        out.close();
        out.setData(QByteArray());
        out.open(QIODevice::WriteOnly);
        QVERIFY(client.Get(server.Url(paths.at(next++)), &out));
    };
    connect(&client, &HttpClient::Finished, this, [&](const TTransferOutcome &r) {
        bodies.append(out.data());
        messages.append(r.Message);
        QVERIFY(!client.Busy());
        if (next < paths.size())
            startNext();
    });
    startNext();
    QTRY_COMPARE(bodies.size(), 3);
    QCOMPARE(bodies, (QList<QByteArray>{"one", "", "three"}));
    QCOMPARE(messages, (QList<QByteArray>{"", "Not Found", ""}));
    QVERIFY(server.Requests().at(2).startsWith("GET /3 "));
}

void HttpClientTest::failsWhenTheStreamRefusesData()
{
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send(Ok200 + "\r\nbody"));
    HttpClient client;
    QSignalSpy finished(&client, &HttpClient::Finished);
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    client.Get(server.Url("/a"), &readOnly);
    QVERIFY(finished.wait(5000));
    const auto r = finished.at(0).at(0).value<TTransferOutcome>();
    QCOMPARE(r.Then, Next::RunEnds);
    QVERIFY2(r.Message.startsWith("Writing the received data failed: "), r.Message.constData());
    QVERIFY(!client.Busy());
}

QTEST_GUILESS_MAIN(HttpClientTest)
#include "HttpClientTest.moc"
