#include "FetchRunFixture.h"
#include "ScriptedServer.h"
#include "util/SjisCodec.h"

#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(ServerScript)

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

class FetchRunTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ::umask(022); }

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
        QTest::newRow("a reply that is no HTTP: the client's own 404")
            << ServerScript().Send("garbage\r\n\r\n").Close() << quint16(404) << false;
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
        QObject::connect(&f.run, &FetchRun::RowRefused,
                         [&](int, quint16 refused) { codes.append(refused); });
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
        // The stored file is the user's data: ordinary permissions, not the work file's 0600.
        QCOMPARE(QFileInfo(f.SavePath(QStringLiteral("A.txt"))).permissions() & 0x0777,
                 QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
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
        QCOMPARE(permissions & 0x0777, QFile::ReadUser | QFile::WriteUser);
        QVERIFY(f.NoWorkFileLeft());
        QCOMPARE(FetchRunFixture::ReadFile(f.SavePath(QStringLiteral("A.txt"))),
                 QByteArray("partrest"));
    }

    void otherFailuresEndTheRun()
    {
        ScriptedRun r({ServerScript().Send("HTTP/1.0 2x0 OK\r\n\r\nbody")});
        FetchRunFixture &f = r.f;
        ScriptedServer &server = r.server;
        f.rows = {FetchRunFixture::Ticked("A.txt"), FetchRunFixture::Ticked("B.txt")};

        QVERIFY(f.RunToEnd());
        QCOMPARE(f.failures.size(), 1);
        // Row 0 started and was cut short: it has no result of its own.
        QCOMPARE(f.started, QList<int>{0});
        QVERIFY(f.results.isEmpty());
        QCOMPARE(server.Connections(), 1);
        QVERIFY(!f.run.Running());
        QVERIFY(f.NoWorkFileLeft());
    }

    void saveFolderMustExistUnlessItIsTheDefault()
    {
        ScriptedRun r({ServerScript().Send(Reply("HTTP/1.0 200 OK", "data"))});
        FetchRunFixture &f = r.f;
        f.settings.SaveDir = (f.root.path() + QStringLiteral("/nowhere/")).toUtf8();
        f.rows = {FetchRunFixture::Ticked("A.txt")};
        QVERIFY(f.RunToEnd());
        QCOMPARE(f.ResultOf(0), QByteArray("System Error: No such file or directory"));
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
        QCOMPARE(f.ResultOf(0), QByteArray("System Error: Is a directory"));
        QCOMPARE(f.failures.size(), 1);
        QCOMPARE(f.ResultOf(1), QByteArray());
        QVERIFY(QFileInfo(f.SavePath(QStringLiteral("A.txt/inner"))).isDir());
        QVERIFY(f.NoWorkFileLeft());
    }

    void unusableFileNamesFailOnlyTheirRow_data()
    {
        QTest::addColumn<QByteArray>("expansion");
        QTest::addColumn<QString>("reason"); // empty: the name is fine

        const int nameMax =
            int(::pathconf(QFile::encodeName(QDir::tempPath()).constData(), _PC_NAME_MAX));
        QVERIFY(nameMax > 0);
        const QString tooLong = QStringLiteral("the name takes %1 bytes on disk; the save "
                                               "folder allows %2");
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
        // 表 takes two bytes in Shift-JIS and three in UTF-8 on disk.
        const int kanji = nameMax / 2;
        QTest::newRow("short in Shift-JIS, too long on disk")
            << "a/" + QByteArray("\x95\x5c").repeated(kanji) << tooLong.arg(3 * kanji).arg(nameMax);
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
        const auto twoBlocks = [](const QByteArray &headers) {
            return ServerScript()
                .Send(Reply("HTTP/1.0 200 OK", "", headers))
                .Pause(30)
                .Send("abc")
                .Pause(30)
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
        // An unannounced size is reported as -1; a ticked row without a URL finishes
        // without starting.
        QCOMPARE(events, (QStringList{
                             QStringLiteral("run"),
                             QStringLiteral("start 0"),
                             QStringLiteral("bytes 3/6"),
                             QStringLiteral("bytes 6/6"),
                             QStringLiteral("finish 0 OK stored"),
                             QStringLiteral("start 1"),
                             QStringLiteral("bytes 3/-1"),
                             QStringLiteral("bytes 6/-1"),
                             QStringLiteral("finish 1 OK stored"),
                             QStringLiteral("finish 3 URL Error"),
                             QStringLiteral("start 4"),
                             QStringLiteral("finish 4 Not Found"),
                             QStringLiteral("end"),
                         }));
    }
};

QTEST_GUILESS_MAIN(FetchRunTest)
#include "FetchRunTest.moc"
