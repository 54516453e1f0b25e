#include "FetchRunFixture.h"
#include "ScriptedServer.h"
#include "TestSystem.h"
#include "util/SjisCodec.h"

#include <QElapsedTimer>

#include <numeric>

Q_DECLARE_METATYPE(ServerScript)

using namespace Qt::StringLiterals;

namespace {

const QByteArray Aborted = "Connection aborted on request";

QByteArray Reply(const QByteArray &statusLine, const QByteArray &body,
                 const QByteArray &headers = {})
{
    return statusLine + "\r\n" + headers + "\r\n" + body;
}

// A fetch run whose home URL is a scripted server with the given replies.
struct ScriptedRun
{
    ScriptedServer server;
    FetchRunFixture f;

    explicit ScriptedRun(const QList<ServerScript> &replies)
    {
        const bool listening = server.Listen();
        Q_ASSERT(listening);
        Q_UNUSED(listening);
        for (const ServerScript &reply : replies)
            server.AddReply(reply);
        f.settings.HomeUrl = server.Url("/");
    }
};

} // namespace

// A row's result for a failure the system reports: on Linux in the words of errno;
// Windows has words of its own.
void SystemErrorIs(const QByteArray &result, const char *linuxWords)
{
#ifdef Q_OS_WIN
    Q_UNUSED(linuxWords);
    QVERIFY2(result.startsWith("System Error: ") && result.size() > 14, result.constData());
#else
    QCOMPARE(result, "System Error: " + QByteArray(linuxWords));
#endif
}

class FetchRunTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSystem::UsualFileMask(); }

    void runWithoutTickedRowsRequestsNothing()
    {
        ScriptedRun r({});
        FetchRunFixture &f = r.f;
        ScriptedServer &server = r.server;
        TListRow row = FetchRunFixture::Ticked("a.txt");
        row.Checked = false;
        f.rows = {row, row};

        QVERIFY(f.RunToEnd());
        QCOMPARE(server.Connections(), 0);
        QVERIFY(f.started.isEmpty());
        QVERIFY(f.results.isEmpty());
        QVERIFY(!f.run.Running());
    }

    void storesOrReportsEachRow_data()
    {
        QTest::addColumn<ServerScript>("script");
        QTest::addColumn<QByteArray>("expansion");
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QByteArray>("stored"); // "<missing>" when nothing may be stored
        QTest::addColumn<bool>("stillTicked");

        QTest::newRow("a 200 reply is stored under the name after the last slash")
            << ServerScript().Send(Reply("HTTP/1.0 200 OK", "hello", "Content-Length: 5\r\n"))
            << QByteArray("a/A20000516.lzh") << QByteArray("OK") << QStringLiteral("A20000516.lzh")
            << QByteArray("hello") << false;
        QTest::newRow("a reply without Content-Length is stored when the connection closes")
            << ServerScript().Send(Reply("HTTP/1.1 200 OK", "no length")) << QByteArray("A.txt")
            << QByteArray("OK") << QStringLiteral("A.txt") << QByteArray("no length") << false;
        QTest::newRow("a refused login leaves the row ticked with the reason phrase")
            << ServerScript().Send(Reply("HTTP/1.0 401 Unauthorized", "denied"))
            << QByteArray("A.txt") << QByteArray("Unauthorized") << QStringLiteral("A.txt")
            << QByteArray("<missing>") << true;
        QTest::newRow("a 304 brings no file: the row fails and the run goes on")
            << ServerScript().Send(Reply("HTTP/1.0 304 Not Modified", "")) << QByteArray("A.txt")
            << QByteArray("304 Not Modified: no file was sent") << QStringLiteral("A.txt")
            << QByteArray("<missing>") << true;
    }

    void storesOrReportsEachRow()
    {
        QFETCH(ServerScript, script);
        QFETCH(QByteArray, expansion);
        QFETCH(QByteArray, result);
        QFETCH(QString, storedName);
        QFETCH(QByteArray, stored);
        QFETCH(bool, stillTicked);

        ScriptedRun r({script});
        FetchRunFixture &f = r.f;
        f.rows = {FetchRunFixture::Ticked(expansion), FetchRunFixture::Ticked("later.txt")};

        QVERIFY(f.RunToEnd());
        QCOMPARE(f.ResultOf(0), result);
        QCOMPARE(f.stored.contains(0), !stillTicked);
        QCOMPARE(FetchRunFixture::ReadFile(f.SavePath(storedName)), stored);
        QVERIFY(f.failures.isEmpty());
        QVERIFY(!f.ResultOf(1).isEmpty());
        QVERIFY(!f.run.Running());
        QVERIFY(f.NoWorkFileLeft());
    }

    // "Not Found" from the server, which may mean a file not published, is told apart from
    // the client's own failures, which the run also reports with the code 404.
    void theServersNotFoundIsToldApart_data()
    {
        QTest::addColumn<ServerScript>("script");
        QTest::addColumn<quint16>("code");
        QTest::addColumn<bool>("notFound");
        QTest::newRow("404") << ServerScript().Send(Reply("HTTP/1.0 404 Not Found", ""))
                             << quint16(404) << true;
        QTest::newRow("410") << ServerScript().Send(
                                    Reply("HTTP/1.1 410 Gone", "", "Content-Length: 0\r\n"))
                             << quint16(410) << true;
        QTest::newRow("403") << ServerScript().Send(Reply("HTTP/1.0 403 Forbidden", ""))
                             << quint16(403) << false;
        QTest::newRow("a reply that is no HTTP: the client's own failure, no code")
            << ServerScript().Send("garbage\r\n\r\n").Close() << quint16(0) << false;
    }

    void theServersNotFoundIsToldApart()
    {
        QFETCH(ServerScript, script);
        QFETCH(quint16, code);
        QFETCH(bool, notFound);
        ScriptedRun r({script});
        FetchRunFixture &f = r.f;
        f.rows = {FetchRunFixture::Ticked("A.txt")};
        QList<int> notFoundRows;
        QList<quint16> codes;
        QObject::connect(&f.run, &FetchRun::RowNotFound,
                         [&](int row) { notFoundRows.append(row); });
        QObject::connect(&f.run, &FetchRun::RowFailed,
                         [&](int, TFailureKind, quint16 refused) { codes.append(refused); });
        QVERIFY(f.RunToEnd());
        QCOMPARE(codes, QList<quint16>{code});
        QCOMPARE(notFoundRows, notFound ? QList<int>{0} : QList<int>{});
    }

    void requestJoinsHomeUrlAndExpansionWithCredentials()
    {
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(ServerScript().Send(Reply("HTTP/1.0 200 OK", "x")));
        FetchRunFixture f;
        f.settings.HomeUrl = server.Url("/data/");
        f.settings.UserName = "12345";
        f.settings.Password = "pw";
        f.rows = {FetchRunFixture::Ticked("a/A20000516.lzh")};

        QVERIFY(f.RunToEnd());
        QCOMPARE(server.Requests().size(), 1);
        const QByteArray request = server.Requests().at(0);
        QVERIFY2(request.startsWith("GET /data/a/A20000516.lzh HTTP/1.0\r\n"), request.constData());
        QVERIFY(
            request.contains("\r\nHost: 127.0.0.1:" + QByteArray::number(server.Port()) + "\r\n"));
        QVERIFY(request.contains("\r\nAuthorization: Basic " + QByteArray("12345:pw").toBase64() +
                                 "\r\n"));
        QCOMPARE(FetchRunFixture::ReadFile(f.SavePath(QStringLiteral("A20000516.lzh"))),
                 QByteArray("x"));
    }

    void failedRowsDoNotStopTheRun()
    {
        ScriptedRun r({ServerScript().Send(Reply("HTTP/1.0 401 Unauthorized", "")),
                       ServerScript().Send(Reply("HTTP/1.0 200 OK", "second"))});
        FetchRunFixture &f = r.f;
        ScriptedServer &server = r.server;
        TListRow unticked = FetchRunFixture::Ticked("skip.txt");
        unticked.Checked = false;
        f.rows = {FetchRunFixture::Ticked("first.txt"), FetchRunFixture::Ticked(""), unticked,
                  FetchRunFixture::Ticked("second.txt")};

        QVERIFY(f.RunToEnd());
        QCOMPARE(server.Connections(), 2);
        QCOMPARE(f.ResultOf(0), QByteArray("Unauthorized"));
        QCOMPARE(f.ResultOf(1), QByteArray("URL Error"));
        QVERIFY(!f.stored.contains(1));
        QCOMPARE(f.ResultOf(2), QByteArray());
        QCOMPARE(f.ResultOf(3), QByteArray("OK"));
        QCOMPARE(FetchRunFixture::ReadFile(f.SavePath(QStringLiteral("second.txt"))),
                 QByteArray("second"));
        QVERIFY(f.failures.isEmpty());
    }

    // Sites lock an account after a few refused logins: a 401 to the member's credentials
    // is the last request of the run. Without credentials a 401 is the file's own answer.
    void aRefusedLoginEndsTheRun_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<bool>("ends");
        QTest::newRow("with a member number the run ends") << QByteArray("12345") << true;
        QTest::newRow("without one the run goes on") << QByteArray() << false;
    }

    void aRefusedLoginEndsTheRun()
    {
        QFETCH(QByteArray, user);
        QFETCH(bool, ends);
        ScriptedRun r({ServerScript().Send(Reply("HTTP/1.0 401 Unauthorized", "denied")),
                       ServerScript().Send(Reply("HTTP/1.0 200 OK", "data"))});
        FetchRunFixture &f = r.f;
        f.settings.UserName = user;
        f.settings.Password = "wrong";
        f.rows = {FetchRunFixture::Ticked("A.txt"), FetchRunFixture::Ticked("B.txt"),
                  FetchRunFixture::Ticked("C.txt")};
        QSignalSpy refused(&f.run, &FetchRun::LoginRefused);
        QList<QByteArray> order;
        QObject::connect(&f.run, &FetchRun::RowFinished, [&] { order.append("row"); });
        QObject::connect(&f.run, &FetchRun::LoginRefused, [&] { order.append("refused"); });
        QObject::connect(&f.run, &FetchRun::RunEnded, [&] { order.append("ended"); });

        QVERIFY(f.RunToEnd());
        QCOMPARE(f.ResultOf(0), QByteArray("Unauthorized"));
        QVERIFY(!f.stored.contains(0));
        QVERIFY(f.failures.isEmpty());
        QVERIFY(f.NoWorkFileLeft());
        if (ends) {
            QCOMPARE(r.server.Requests().size(), 1);
            QCOMPARE(f.started, QList<int>{0});
            QCOMPARE(refused.count(), 1);
            QCOMPARE(refused.at(0).at(0).toInt(), 0);
            QCOMPARE(order, (QList<QByteArray>{"row", "refused", "ended"}));
            // The rows after it are not visited: no result, nothing stored.
            QCOMPARE(f.results.size(), 1);
            QVERIFY(!QFile::exists(f.SavePath(QStringLiteral("B.txt"))));
        } else {
            QCOMPARE(r.server.Requests().size(), 3);
            QCOMPARE(refused.count(), 0);
            QCOMPARE(f.ResultOf(1), QByteArray("OK"));
            QCOMPARE(f.ResultOf(2), QByteArray("OK"));
        }
    }

    // A members-only site may answer an expired session or its maintenance with a page and
    // status 200: it must not pass for the data. The row fails with the page's title, the
    // file of that name stays as it was, and the run goes on.
    void anHtmlPageFailsItsRowUnlessItIsTheData_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("fileName");
        QTest::addColumn<bool>("htmlIsData");
        QTest::addColumn<QByteArray>("result");

        const QByteArray words = "an HTML page came instead of the data";
        const QByteArray page = "<html><head><title>Maintenance &amp;\n upgrade</title>";
        const QByteArray sjisTitle = "\x83\x81\x83\x93\x83\x65\x83\x69\x83\x93\x83\x58\x92\x86";
        QTest::newRow("text/html for a data file fails the row")
            << QByteArray("text/html") << page << QByteArray("H20261214.csv") << false
            << words + ": Maintenance & upgrade";
        QTest::newRow("a Shift_JIS title in capitals and with a charset")
            << QByteArray("TEXT/HTML; charset=Shift_JIS") << "<title>" + sjisTitle + "</title>"
            << QByteArray("H20261214.csv") << false << words + ": " + sjisTitle;
        QTest::newRow("a page without a title")
            << QByteArray("text/html") << QByteArray("<p>Please log in</p>")
            << QByteArray("H20261214.csv") << false << words;
        QTest::newRow("XHTML is taken as data")
            << QByteArray("application/xhtml+xml") << page << QByteArray("H20261214.csv") << false
            << QByteArray("OK");
        QTest::newRow("a page is the data of a .HTML file")
            << QByteArray("text/html") << page << QByteArray("INDEX.HTML") << false
            << QByteArray("OK");
        QTest::newRow("a page is the data of a .htm file")
            << QByteArray("text/html") << page << QByteArray("news.htm") << false
            << QByteArray("OK");
        QTest::newRow("HtmlIsData takes every page as data")
            << QByteArray("text/html") << page << QByteArray("H20261214.csv") << true
            << QByteArray("OK");
    }

    void anHtmlPageFailsItsRowUnlessItIsTheData()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, fileName);
        QFETCH(bool, htmlIsData);
        QFETCH(QByteArray, result);
        const bool stored = result == "OK";

        ScriptedRun r(
            {ServerScript().Send(
                 Reply("HTTP/1.0 200 OK", page, "Content-Type: " + contentType + "\r\n")),
             ServerScript().Send(Reply("HTTP/1.0 200 OK", "1,2\n", "Content-Type: text/csv\r\n"))});
        FetchRunFixture &f = r.f;
        f.settings.HtmlIsData = htmlIsData;
        const QString name = QString::fromLatin1(fileName);
        QFile old(f.SavePath(name));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("yesterday");
        old.close();
        f.rows = {FetchRunFixture::Ticked("d/" + fileName), FetchRunFixture::Ticked("next.csv")};

        QVERIFY(f.RunToEnd());
        QCOMPARE(f.ResultOf(0), result);
        QCOMPARE(f.stored.contains(0), stored);
        QCOMPARE(FetchRunFixture::ReadFile(f.SavePath(name)),
                 stored ? page : QByteArray("yesterday"));
        QCOMPARE(f.ResultOf(1), QByteArray("OK"));
        QVERIFY(f.failures.isEmpty());
        QVERIFY(f.NoWorkFileLeft());
    }

    // The run reads a row's tick when it reaches the row: one cleared by hand before then
    // is skipped, one set by hand before then is fetched.
    void ticksChangedDuringTheRunCountWhenTheRowIsReached()
    {
        ScriptedRun r({ServerScript().Send(Reply("HTTP/1.0 200 OK", "data"))});
        FetchRunFixture &f = r.f;
        ScriptedServer &server = r.server;
        TListRow unticked = FetchRunFixture::Ticked("C.txt");
        unticked.Checked = false;
        f.rows = {FetchRunFixture::Ticked("A.txt"), FetchRunFixture::Ticked("B.txt"), unticked};
        QObject::connect(&f.run, &FetchRun::RowStarted, [&](int row) {
            if (row != 0)
                return;
            f.run.SetTicked(1, false);
            f.run.SetTicked(2, true);
            f.run.SetTicked(3, true); // no such row
        });

        QVERIFY(f.RunToEnd());
        QCOMPARE(f.started, (QList<int>{0, 2}));
        QCOMPARE(f.ResultOf(1), QByteArray());
        QCOMPARE(f.ResultOf(2), QByteArray("OK"));
        QCOMPARE(server.Requests().size(), 2);
        QVERIFY(server.Requests().at(1).startsWith("GET /C.txt HTTP/1.0\r\n"));
    }

    void replacesAFileAlreadyInTheSaveFolder()
    {
        ScriptedRun r({ServerScript().Send(Reply("HTTP/1.0 200 OK", "new"))});
        FetchRunFixture &f = r.f;
        QFile old(f.SavePath(QStringLiteral("A.txt")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content");
        old.close();
        TListRow row = FetchRunFixture::Ticked("A.txt");
        row.Caption = RowCaption::Fetched();
        f.rows = {row};

        QVERIFY(f.RunToEnd());
        QCOMPARE(FetchRunFixture::ReadFile(f.SavePath(QStringLiteral("A.txt"))), QByteArray("new"));
#ifndef Q_OS_WIN // no permission bits there
        // The stored file is the user's data: ordinary permissions, not the work file's 0600.
        QCOMPARE(QFileInfo(f.SavePath(QStringLiteral("A.txt"))).permissions() & 0x0777,
                 QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
#endif
    }

    void failedTransfersKeepTheOldFile_data()
    {
        QTest::addColumn<ServerScript>("script");
        QTest::newRow("a body shorter than announced")
            << ServerScript()
                   .Send(Reply("HTTP/1.0 200 OK", "abc", "Content-Length: 10\r\n"))
                   .Close();
        QTest::newRow("a reset in mid-body")
            << ServerScript()
                   .Send(Reply("HTTP/1.0 200 OK", "abc", "Content-Length: 10\r\n"))
                   .Pause(50)
                   .Reset();
        QTest::newRow("a 404") << ServerScript().Send(Reply("HTTP/1.0 404 Not Found", "gone"));
    }

    void failedTransfersKeepTheOldFile()
    {
        QFETCH(ServerScript, script);
        ScriptedRun r({script});
        FetchRunFixture &f = r.f;
        QFile old(f.SavePath(QStringLiteral("A.txt")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content");
        old.close();
        f.rows = {FetchRunFixture::Ticked("A.txt")};

        QVERIFY(f.RunToEnd());
        QVERIFY(f.ResultOf(0) != "OK");
        QVERIFY(!f.ResultOf(0).isEmpty());
        QVERIFY(!f.stored.contains(0));
        QCOMPARE(FetchRunFixture::ReadFile(f.SavePath(QStringLiteral("A.txt"))),
                 QByteArray("old content"));
        QVERIFY(f.NoWorkFileLeft());
    }

    void cancelAbortsTheTransferAtOnce_data()
    {
        QTest::addColumn<ServerScript>("script");
        QTest::addColumn<bool>("whenBodyArrives");
        QTest::newRow("while the body arrives")
            << ServerScript()
                   .Send(Reply("HTTP/1.0 200 OK", QByteArray(1000, 'x'),
                               "Content-Length: 100000\r\n"))
                   .Stall()
            << true;
        QTest::newRow("while the server has not answered yet") << ServerScript().Stall() << false;
    }

    void cancelAbortsTheTransferAtOnce()
    {
        QFETCH(ServerScript, script);
        QFETCH(bool, whenBodyArrives);
        ScriptedRun r({script});
        FetchRunFixture &f = r.f;
        ScriptedServer &server = r.server;
        f.rows = {FetchRunFixture::Ticked("A.txt"), FetchRunFixture::Ticked("B.txt")};
        QString workFile;
        if (whenBodyArrives) {
            QObject::connect(&f.run, &FetchRun::BytesReceived, [&] {
                if (workFile.isEmpty()) {
                    workFile = f.run.WorkFilePath();
                    f.run.Cancel();
                }
            });
        } else {
            QObject::connect(&server, &ScriptedServer::RequestReceived, [&] {
                workFile = f.run.WorkFilePath();
                f.run.Cancel();
            });
        }

        QVERIFY(f.RunToEnd());
        QCOMPARE(f.ResultOf(0), Aborted);
        QCOMPARE(f.ResultOf(1), QByteArray());
        QVERIFY(f.stored.isEmpty());
        QCOMPARE(server.Connections(), 1);
        QVERIFY(!QFileInfo::exists(f.SavePath(QStringLiteral("A.txt"))));
        QVERIFY(!workFile.isEmpty());
        QVERIFY(!QFileInfo::exists(workFile));
        QVERIFY(!f.run.Running());
    }

    void workFileIsPrivateToTheRun()
    {
        ScriptedRun r({ServerScript()
                           .Send(Reply("HTTP/1.0 200 OK", "part", "Content-Length: 8\r\n"))
                           .Pause(100)
                           .Send("rest")});
        FetchRunFixture &f = r.f;
        f.rows = {FetchRunFixture::Ticked("A.txt")};
        QString workFile;
        QFile::Permissions permissions;
        QObject::connect(&f.run, &FetchRun::BytesReceived, [&] {
            if (workFile.isEmpty()) {
                workFile = f.run.WorkFilePath();
                permissions = QFileInfo(workFile).permissions();
            }
        });

        QVERIFY(f.RunToEnd());
        // Hidden in the save folder itself, so that putting it in place is one rename.
        QVERIFY(workFile.startsWith(f.SavePath(QStringLiteral(".Quorvin-"))));
        QVERIFY(workFile.endsWith(QStringLiteral(".$$$")));
#ifndef Q_OS_WIN // there it is private by being held open without sharing
        QCOMPARE(permissions & 0x0777, QFile::ReadUser | QFile::WriteUser);
#endif
        QVERIFY(f.NoWorkFileLeft());
        QCOMPARE(FetchRunFixture::ReadFile(f.SavePath(QStringLiteral("A.txt"))),
                 QByteArray("partrest"));
    }

    // A site root that no row can be fetched from ends the run at its first row.
    void otherFailuresEndTheRun()
    {
        ScriptedRun r({ServerScript().Send(Reply("HTTP/1.0 200 OK", "data"))});
        FetchRunFixture &f = r.f;
        ScriptedServer &server = r.server;
        f.settings.HomeUrl = "ftp://127.0.0.1:" + QByteArray::number(server.Port()) + '/';
        f.rows = {FetchRunFixture::Ticked("A.txt"), FetchRunFixture::Ticked("B.txt")};

        QVERIFY(f.RunToEnd());
        QCOMPARE(f.failures,
                 QStringList{QStringLiteral("Invalid URL (unsupported scheme \"ftp\")")});
        // Row 0 started and was cut short: it has no result of its own.
        QCOMPARE(f.started, QList<int>{0});
        QVERIFY(f.results.isEmpty());
        QCOMPARE(server.Connections(), 0);
        QVERIFY(!f.run.Running());
        QVERIFY(f.NoWorkFileLeft());
    }

    // A reply that cannot be read is the failure of its own row; the rows after it are
    // fetched.
    void aReplyThatCannotBeReadFailsOnlyItsRow_data()
    {
        QTest::addColumn<ServerScript>("script");
        QTest::addColumn<QByteArray>("result");

        const QByteArray ok = "HTTP/1.1 200 OK\r\n";
        QByteArray manyLines;
        for (int i = 0; i < 400; ++i)
            manyLines += "X-Filler: " + QByteArray(1000, 'f') + "\r\n";
        QTest::newRow("a Content-Length given as a list")
            << ServerScript().Send(ok + "Content-Length: 3, 3\r\n\r\nabc")
            << QByteArray("The server sent a Content-Length that is not a number");
        QTest::newRow("a negative Content-Length")
            << ServerScript().Send(ok + "Content-Length: -1\r\n\r\nabc")
            << QByteArray("The server sent a negative Content-Length");
        QTest::newRow("a status that is not a number")
            << ServerScript().Send("HTTP/1.0 2x0 OK\r\n\r\nbody")
            << QByteArray("The server sent a status that is not a number");
        QTest::newRow("a header line beyond 100 KiB")
            << ServerScript().Send(ok + "X: " + QByteArray(200 * 1024, 'x')).Stall()
            << QByteArray("Response header line longer than 102400 bytes");
        QTest::newRow("a header beyond 300 KiB")
            << ServerScript().Send(ok + manyLines).Stall()
            << QByteArray("Response header longer than 307200 bytes");
        QTest::newRow("bad chunk framing")
            << ServerScript().Send(ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nokX\r\n0\r\n\r\n")
            << QByteArray("The server sent a chunk longer than its size");
        QTest::newRow("a chunk size that is not a number")
            << ServerScript().Send(ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\n")
            << QByteArray("The server sent a chunk size that is not a number");
        QTest::newRow("a transfer coding other than chunked")
            << ServerScript().Send(ok + "Transfer-Encoding: gzip\r\n\r\n\x1f\x8b")
            << QByteArray("The server sent a body in a transfer coding other than chunked");
    }

    void aReplyThatCannotBeReadFailsOnlyItsRow()
    {
        QFETCH(ServerScript, script);
        QFETCH(QByteArray, result);
        ScriptedRun r({ServerScript().Send(Reply("HTTP/1.0 200 OK", "first")), script,
                       ServerScript().Send(Reply("HTTP/1.0 200 OK", "third"))});
        FetchRunFixture &f = r.f;
        f.rows = {FetchRunFixture::Ticked("A.txt"), FetchRunFixture::Ticked("B.txt"),
                  FetchRunFixture::Ticked("C.txt")};

        QVERIFY(f.RunToEnd());
        QVERIFY2(f.failures.isEmpty(), qPrintable(f.failures.join(u'\n')));
        QCOMPARE(f.started, (QList<int>{0, 1, 2}));
        QCOMPARE(f.ResultOf(0), QByteArray("OK"));
        QCOMPARE(f.ResultOf(1), result);
        QCOMPARE(f.ResultOf(2), QByteArray("OK"));
        QCOMPARE(f.stored, (QSet<int>{0, 2}));
        QCOMPARE(FetchRunFixture::ReadFile(f.SavePath(QStringLiteral("C.txt"))),
                 QByteArray("third"));
        QVERIFY(!QFileInfo::exists(f.SavePath(QStringLiteral("B.txt"))));
        QVERIFY(f.NoWorkFileLeft());
    }

    void waitsItsStepOrWhatTheServerAsks_data()
    {
        QTest::addColumn<int>("retry");
        QTest::addColumn<int>("retryAfter"); // -1: none that could be read
        QTest::addColumn<int>("wait");       // -1: not again in this run

        QTest::newRow("the first step") << 1 << -1 << 1;
        QTest::newRow("the second step") << 2 << -1 << 4;
        QTest::newRow("the third step") << 3 << -1 << 16;
        QTest::newRow("later retries keep the last step") << 7 << -1 << 16;
        QTest::newRow("Retry-After 0 still waits the step") << 1 << 0 << 1;
        QTest::newRow("Retry-After 0 on the third retry waits 16 s") << 3 << 0 << 16;
        QTest::newRow("a Retry-After shorter than the step waits the step") << 3 << 10 << 16;
        QTest::newRow("a Retry-After longer than the step") << 1 << 30 << 30;
        QTest::newRow("the longest Retry-After waited for") << 2 << 120 << 120;
        QTest::newRow("a longer one is not waited for") << 1 << 121 << -1;
    }

    void waitsItsStepOrWhatTheServerAsks()
    {
        QFETCH(int, retry);
        QFETCH(int, retryAfter);
        QFETCH(int, wait);
        QCOMPARE(FetchRun::RetryWaitSeconds(retry, retryAfter), wait);
    }

    // Through the client: what each Retry-After asks for, read against the client's clock,
    // and never shorter than the run's own step. A second lasts 10 ms here.
    void retriesWaitAsLongAsTheyMust_data()
    {
        QTest::addColumn<QByteArray>("fields"); // of each of three 503 replies
        QTest::addColumn<QList<int>>("waits");  // in seconds
        QTest::addColumn<int>("requests");

        QTest::newRow("no Retry-After") << QByteArray() << QList<int>{1, 4, 16} << 4;
        QTest::newRow("Retry-After 0 is no storm")
            << QByteArray("Retry-After: 0\r\n") << QList<int>{1, 4, 16} << 4;
        QTest::newRow("a date in the past is no storm")
            << QByteArray("Retry-After: Thu, 17 Dec 2026 13:00:00 GMT\r\n") << QList<int>{1, 4, 16}
            << 4;
        QTest::newRow("seconds longer than a step")
            << QByteArray("Retry-After: 7\r\n") << QList<int>{7, 7, 16} << 4;
        QTest::newRow("a date 30 seconds ahead")
            << QByteArray("Retry-After: Thu, 17 Dec 2026 14:00:35 GMT\r\n")
            << QList<int>{30, 30, 30} << 4;
        QTest::newRow("a date five minutes ahead is left to the next run")
            << QByteArray("Retry-After: Thu, 17 Dec 2026 14:05:05 GMT\r\n") << QList<int>{} << 1;
        QTest::newRow("two values: the longer")
            << QByteArray("Retry-After: 2\r\nRetry-After: Thu, 17 Dec 2026 14:00:15 GMT\r\n")
            << QList<int>{10, 10, 16} << 4;
    }

    void retriesWaitAsLongAsTheyMust()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QList<int>, waits);
        QFETCH(int, requests);
        const ServerScript down = ServerScript().Send(
            Reply("HTTP/1.1 503 Service Unavailable", "", fields + "Content-Length: 0\r\n"));
        ScriptedRun r({down, down, down, ServerScript().Send(Reply("HTTP/1.0 200 OK", "data"))});
        FetchRunFixture &f = r.f;
        f.client.UtcNow = [] { return qint64(1797516005); }; // 2026-12-17 14:00:05 UTC
        f.run.Retries = 3;
        f.run.RetrySecondMs = 10;
        f.rows = {FetchRunFixture::Ticked("A.txt")};
        QList<int> waited;
        QObject::connect(
            &f.run, &FetchRun::RowRetrying,
            [&](int, const QByteArray &, int seconds, int) { waited.append(seconds); });
        QElapsedTimer elapsed;
        elapsed.start();

        QVERIFY(f.RunToEnd());
        QCOMPARE(waited, waits);
        QCOMPARE(r.server.Requests().size(), requests);
        QCOMPARE(f.stored.contains(0), !waits.isEmpty());
        QCOMPARE(f.ResultOf(0), QByteArray(waits.isEmpty() ? "Service Unavailable" : "OK"));
        QVERIFY(elapsed.elapsed() >= std::accumulate(waits.cbegin(), waits.cend(), 0) * 10);
        QVERIFY(f.NoWorkFileLeft());
    }

    void saveFolderMustExistUnlessItIsTheDefault()
    {
        ScriptedRun r({ServerScript().Send(Reply("HTTP/1.0 200 OK", "data"))});
        FetchRunFixture &f = r.f;
        f.settings.SaveDir = (f.root.path() + QStringLiteral("/nowhere/")).toUtf8();
        f.rows = {FetchRunFixture::Ticked("A.txt")};
        QVERIFY(f.RunToEnd());
        SystemErrorIs(f.ResultOf(0), "No such file or directory");
        QCOMPARE(f.failures.size(), 1);

        f.failures.clear();
        f.settings.SaveDir = f.paths.DefaultSaveDir.toUtf8();
        QVERIFY(f.RunToEnd());
        QCOMPARE(f.ResultOf(0), QByteArray("OK"));
        QCOMPARE(FetchRunFixture::ReadFile(f.paths.DefaultSaveDir + QStringLiteral("A.txt")),
                 QByteArray("data"));
    }

    void aFolderChangedDuringATransferGetsThatFile()
    {
        ScriptedRun r({ServerScript()
                           .Send(Reply("HTTP/1.0 200 OK", "first", "Content-Length: 10\r\n"))
                           .Pause(100)
                           .Send("-half")});
        FetchRunFixture &f = r.f;
        const QString other = f.root.path() + QStringLiteral("/other/");
        QVERIFY(QDir().mkpath(other));
        f.rows = {FetchRunFixture::Ticked("A.txt")};
        QObject::connect(&f.run, &FetchRun::BytesReceived,
                         [&] { f.settings.SaveDir = other.toUtf8(); });
        QVERIFY(f.RunToEnd());
        QCOMPARE(f.ResultOf(0), QByteArray("OK"));
        QCOMPARE(FetchRunFixture::ReadFile(other + QStringLiteral("A.txt")),
                 QByteArray("first-half"));
        QVERIFY(!QFileInfo::exists(f.SavePath(QStringLiteral("A.txt"))));
        QVERIFY(f.NoWorkFileLeft());
        QCOMPARE(QDir(other).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("A.txt")});
    }

    // A folder of the file's name made while the file arrives is a failure to store it.
    void aFolderOfTheFileNameIsNotReplaced()
    {
        ScriptedRun r({ServerScript().Send(Reply("HTTP/1.0 200 OK", "data"))});
        FetchRunFixture &f = r.f;
        f.rows = {FetchRunFixture::Ticked("A.txt"), FetchRunFixture::Ticked("B.txt")};
        QObject::connect(&f.run, &FetchRun::BytesReceived,
                         [&] { QDir(f.root.path()).mkpath(QStringLiteral("save/A.txt/inner")); });
        QVERIFY(f.RunToEnd());
        SystemErrorIs(f.ResultOf(0), "Is a directory");
        QCOMPARE(f.failures.size(), 1);
        QCOMPARE(f.ResultOf(1), QByteArray());
        QVERIFY(QFileInfo(f.SavePath(QStringLiteral("A.txt/inner"))).isDir());
        QVERIFY(f.NoWorkFileLeft());
    }

    void unusableFileNamesFailOnlyTheirRow_data()
    {
        QTest::addColumn<QByteArray>("expansion");
        QTest::addColumn<QString>("reason"); // empty: the name is fine

        const int nameMax = TestSystem::NameMax(QDir::tempPath());
        QVERIFY(nameMax > 0);
#ifdef Q_OS_WIN // names on disk are counted in UTF-16 units there
        const QString tooLong = QStringLiteral("the name takes %1 characters on disk; the save "
                                               "folder allows %2");
#else
        const QString tooLong = QStringLiteral("the name takes %1 bytes on disk; the save "
                                               "folder allows %2");
#endif
        QTest::newRow("an expansion ending with a slash")
            << QByteArray("dir/") << QStringLiteral("the URL ends with \"/\" and names no file");
        QTest::newRow("the parent folder")
            << QByteArray("a/..") << QStringLiteral("\"..\" names a folder, not a file");
        QTest::newRow("the folder itself")
            << QByteArray("a/.") << QStringLiteral("\".\" names a folder, not a file");
        QTest::newRow("a dot without a slash")
            << QByteArray(".") << QStringLiteral("\".\" names a folder, not a file");
        QTest::newRow("a NUL byte")
            << QByteArray("a/x\0y.txt", 9) << QStringLiteral("the name holds a NUL byte");
        QTest::newRow("one byte longer than the file system allows")
            << "a/" + QByteArray(nameMax + 1, 'n') << tooLong.arg(nameMax + 1).arg(nameMax);
#ifndef Q_OS_WIN
        // 表 takes two bytes in Shift-JIS and three in UTF-8 on disk.
        const int kanji = nameMax / 2;
        QTest::newRow("short in Shift-JIS, too long on disk")
            << "a/" + QByteArray("\x95\x5c").repeated(kanji) << tooLong.arg(3 * kanji).arg(nameMax);
#endif
        QTest::newRow("a folder of that name in the save folder")
            << QByteArray("a/sub") << QStringLiteral("a folder of that name is in the save folder");
        QTest::newRow("as long as the file system allows is fine")
            << "a/" + QByteArray(nameMax, 'n') << QString();
        QTest::newRow("a link to a folder is replaced, not followed")
            << QByteArray("a/linked") << QString();
    }

    // The name is checked before anything is requested: a row whose file could never be
    // stored sends no request, and the run goes on with the next row.
    void unusableFileNamesFailOnlyTheirRow()
    {
        QFETCH(QByteArray, expansion);
        QFETCH(QString, reason);
        ScriptedRun r({ServerScript().Send(Reply("HTTP/1.0 200 OK", "data"))});
        FetchRunFixture &f = r.f;
        ScriptedServer &server = r.server;
        QVERIFY(QDir(f.root.path()).mkpath(QStringLiteral("save/sub/inner")));
        QVERIFY(QDir(f.root.path()).mkpath(QStringLiteral("elsewhere")));
        QVERIFY(QFile::link(f.root.path() + QStringLiteral("/elsewhere"),
                            f.SavePath(QStringLiteral("linked"))));
        f.rows = {FetchRunFixture::Ticked(expansion), FetchRunFixture::Ticked("next.txt")};

        QVERIFY(f.RunToEnd());
        QVERIFY(f.failures.isEmpty());
        QCOMPARE(f.ResultOf(1), QByteArray("OK"));
        QCOMPARE(FetchRunFixture::ReadFile(f.SavePath(QStringLiteral("next.txt"))),
                 QByteArray("data"));
        QVERIFY(QFileInfo(f.SavePath(QStringLiteral("sub/inner"))).isDir());
        QVERIFY(QDir(f.root.path() + QStringLiteral("/elsewhere")).isEmpty());
        QVERIFY(f.NoWorkFileLeft());
        if (reason.isEmpty()) {
            QCOMPARE(f.ResultOf(0), QByteArray("OK"));
            QCOMPARE(server.Requests().size(), 2);
            return;
        }
        QCOMPARE(f.ResultOf(0), "Invalid file name: " + reason.toLatin1());
        QVERIFY(!f.stored.contains(0));
        QCOMPARE(server.Requests().size(), 1);
        QVERIFY(server.Requests().at(0).startsWith("GET /next.txt HTTP/1.0\r\n"));
        // Nothing but the next row's file came into the save folder.
        QCOMPARE(
            QDir(f.SavePath({}))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name),
            (QStringList{QStringLiteral("linked"), QStringLiteral("next.txt"),
                         QStringLiteral("sub")}));
    }

    void storesShiftJisFileNamesUnderTheirLocalNames()
    {
        ScriptedRun r({ServerScript().Send(Reply("HTTP/1.0 200 OK", "sjis"))});
        FetchRunFixture &f = r.f;
        ScriptedServer &server = r.server;
        const QByteArray name = "\x95\x5c.txt"; // 表.txt, second byte 0x5C
        f.rows = {FetchRunFixture::Ticked("d/" + name)};
        QVERIFY(f.RunToEnd());
        QCOMPARE(f.ResultOf(0), QByteArray("OK"));
        QCOMPARE(FetchRunFixture::ReadFile(f.SavePath(QStringLiteral("表.txt"))),
                 QByteArray("sjis"));
        QVERIFY(server.Requests().at(0).startsWith("GET /d/\x95\x5c.txt HTTP/1.0\r\n"));
    }

    void reportsRowsAndBlocksInOrder()
    {
        // Pauses long enough that the client reads each block on its own, also on a busy
        // machine or under Wine.
        const auto twoBlocks = [](const QByteArray &headers) {
            return ServerScript()
                .Send(Reply("HTTP/1.0 200 OK", "", headers))
                .Pause(150)
                .Send("abc")
                .Pause(150)
                .Send("def");
        };
        ScriptedRun r({twoBlocks("Content-Length: 6\r\n"), twoBlocks({}),
                       ServerScript().Send(Reply("HTTP/1.0 404 Not Found", "gone"))});
        FetchRunFixture &f = r.f;
        TListRow unticked = FetchRunFixture::Ticked("skip.txt");
        unticked.Checked = false;
        f.rows = {FetchRunFixture::Ticked("A.txt"), FetchRunFixture::Ticked("B.txt"), unticked,
                  FetchRunFixture::Ticked(""), FetchRunFixture::Ticked("C.txt")};
        QStringList events;
        QObject::connect(&f.run, &FetchRun::RunStarted, [&] { events << QStringLiteral("run"); });
        QObject::connect(&f.run, &FetchRun::RowStarted,
                         [&](int row) { events << QStringLiteral("start %1").arg(row); });
        QObject::connect(&f.run, &FetchRun::BytesReceived, [&](qint64 received, qint64 total) {
            events << QStringLiteral("bytes %1/%2").arg(received).arg(total);
        });
        QObject::connect(&f.run, &FetchRun::RowFinished,
                         [&](int row, const QByteArray &result, bool stored) {
                             events << QStringLiteral("finish %1 %2%3")
                                           .arg(row)
                                           .arg(QString::fromLatin1(result),
                                                stored ? QStringLiteral(" stored") : QString());
                         });
        QObject::connect(&f.run, &FetchRun::RunEnded, [&](const QString &failure) {
            events << QStringLiteral("end") + failure;
        });

        QVERIFY(f.RunToEnd());
        // How many progress reports a row gets depends on how the blocks arrive (on a busy
        // machine they may be read together, with the end of the reply): each one comes
        // between its row's start and finish, with the size announced or -1, and the row
        // results come in row order.
        QStringList rowEvents;
        QString current;
        for (const QString &event : std::as_const(events)) {
            if (event.startsWith(QStringLiteral("start ")))
                current = event.mid(6);
            else if (event.startsWith(QStringLiteral("finish ")))
                current.clear();
            if (!event.startsWith(QStringLiteral("bytes "))) {
                rowEvents << event;
                continue;
            }
            QVERIFY2(current == u"0"_s || current == u"1"_s, qPrintable(events.join(u'|')));
            const QString expectedTotal = current == u"0"_s ? u"/6"_s : u"/-1"_s;
            QVERIFY2(event.endsWith(expectedTotal), qPrintable(events.join(u'|')));
        }
        // An unannounced size is reported as -1; a ticked row without a URL finishes
        // without starting.
        QCOMPARE(rowEvents.join(u'|'), (QStringList{
                                           QStringLiteral("run"),
                                           QStringLiteral("start 0"),
                                           QStringLiteral("finish 0 OK stored"),
                                           QStringLiteral("start 1"),
                                           QStringLiteral("finish 1 OK stored"),
                                           QStringLiteral("finish 3 URL Error"),
                                           QStringLiteral("start 4"),
                                           QStringLiteral("finish 4 Not Found"),
                                           QStringLiteral("end"),
                                       }
                                            .join(u'|')));
        // When the machine keeps up, each block is its own report.
        if (events.size() == rowEvents.size() + 4)
            QCOMPARE(events.mid(2, 2), (QStringList{u"bytes 3/6"_s, u"bytes 6/6"_s}));
    }
};

QTEST_GUILESS_MAIN(FetchRunTest)
#include "FetchRunTest.moc"
