#include "CliFixture.h"
#include "ScriptedServer.h"

#include "app/platform/TDupCheck.h"

#include <QTcpServer>

#include <csignal>
#include <sys/stat.h>

Q_DECLARE_METATYPE(ServerScript)

namespace {

const QStringList FetchSunday = {QStringLiteral("fetch"), QStringLiteral("--date"),
                                 QStringLiteral("2000-05-14")};
const QStringList ListSunday = {QStringLiteral("list"), QStringLiteral("--date"),
                                QStringLiteral("2000-05-14")};

QStringList With(const QStringList &args, const CliFixture &fx)
{
    return args + QStringList{QStringLiteral("--settings"), fx.SettingsFile()};
}

// 40 KB in ten pieces over about half a second: long enough for a live bar.
void AddSlowReply(ScriptedServer &server)
{
    server.AddReply(ServerScript()
                        .Send("HTTP/1.0 200 OK\r\nContent-Length: 40960\r\n\r\n")
                        .SendChunks(QByteArray(40960, 'x'), 4096, 50));
}

// Runs the program on a terminal of its own, which script (util-linux) gives it; Out is
// what the terminal showed, standard output and error together.
TCliResult RunOnATerminal(const CliFixture &fx, const QStringList &args,
                          const QProcessEnvironment &env = {})
{
    QString command = QLatin1Char('\'') + QString::fromUtf8(QUARVIN_EXE) + QLatin1Char('\'');
    for (const QString &arg : args)
        command += QStringLiteral(" '") + arg + QLatin1Char('\'');
    const std::unique_ptr<QProcess> process =
        fx.Start({QStringLiteral("-qec"), command, QStringLiteral("/dev/null")},
                 QStringLiteral("/usr/bin/script"), env);
    process->closeWriteChannel();
    return CliFixture::Wait(*process);
}

} // namespace

// The command line's fetch and list, run as the real program against a scripted server.
class CliFetchTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fetchesTheDueMissingRowsOfADate();
    void failedFilesEndWithExitCodeOne_data();
    void failedFilesEndWithExitCodeOne();
    void aFileThatCannotBeStoredEndsTheFetch();
    void aReplyThatCannotBeReadFailsOnlyItsFile();
    void aRefusedLoginRequestsNothingMore();
    void aPageInsteadOfTheDataFailsItsFile_data();
    void aPageInsteadOfTheDataFailsItsFile();
    void usageErrorsEndWithExitCodeTwo_data();
    void usageErrorsEndWithExitCodeTwo();
    void shortFormsActAsTheLongOnes_data();
    void shortFormsActAsTheLongOnes();
    void stopSignalsEndTheTransferAtOnce_data();
    void stopSignalsEndTheTransferAtOnce();
    void aFetchRemovesWorkFilesNoRunningFetchHolds();
    void warnsWhenCredentialsTravelInTheClear_data();
    void warnsWhenCredentialsTravelInTheClear();
    void listPrintsTheRowsAligned();
    void listFindsTheSettingsAsTheWindowDoes_data();
    void listFindsTheSettingsAsTheWindowDoes();
    void showsALiveBarOnATerminal();
    void writesNoEscapeSequenceToADumbTerminal();
    void linesIntoTheJournalCarryTheirPriority();
};

void CliFetchTest::fetchesTheDueMissingRowsOfADate()
{
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "first")));
    server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "second")));
    CliFixture fx;
    const QByteArray settings = fx.Settings(server.Url("/data/"),
                                            {{"Present", "p/P%0D.txt", "1111111"},
                                             {"Sundays", "s/S%0D.txt", "1000000"},
                                             {"Mondays", "m/M%0D.txt", "0100000"},
                                             {"Daily", "d/D%0D.txt", "1111111"}},
                                            "12345", "secret");
    QVERIFY(CliFixture::Write(fx.SettingsFile(), settings));
    QVERIFY(CliFixture::Write(fx.SaveDir() + QStringLiteral("P20000514.txt"), "kept"));
    // The window of the same program holds its single-instance lock meanwhile.
    TDupCheck window(QStringLiteral("quarvin"), QStringLiteral("Quorvin"), fx.RuntimeDir());
    QCOMPARE(window.Role(), TDupCheck::TRole::First);

    const TCliResult r = fx.Run(With(FetchSunday, fx));
    QVERIFY(r.Finished);
    QCOMPARE(r.Err, QByteArray());
    QCOMPARE(r.Out, QByteArray("2000-05-14\tSundays\ts/S20000514.txt\tOK\n"
                               "2000-05-14\tDaily\td/D20000514.txt\tOK\n"
                               "2 fetched, 1 already there, 0 skipped, 0 failed\n"));
    QCOMPARE(r.ExitCode, 0);
    QCOMPARE(server.Requests().size(), 2);
    QVERIFY(server.Requests().at(0).startsWith("GET /data/s/S20000514.txt HTTP/1.0\r\n"));
    QVERIFY(server.Requests().at(1).contains("\r\nAuthorization: Basic " +
                                             QByteArray("12345:secret").toBase64() + "\r\n"));
    QCOMPARE(fx.Saved(),
             (QStringList{QStringLiteral("D20000514.txt"), QStringLiteral("P20000514.txt"),
                          QStringLiteral("S20000514.txt")}));
    QCOMPARE(CliFixture::Read(fx.SaveDir() + QStringLiteral("S20000514.txt")), "first");
    QCOMPARE(CliFixture::Read(fx.SaveDir() + QStringLiteral("P20000514.txt")), "kept");
    // Only read: not a byte of the settings file changes.
    QCOMPARE(CliFixture::Read(fx.SettingsFile()), settings);
}

void CliFetchTest::failedFilesEndWithExitCodeOne_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    // Results on standard output, failures on standard error.
    QTest::newRow("a refused login is reported and the next file still fetched")
        << false << QStringList()
        << QByteArray("2000-05-14\tB\tb/B20000514.txt\tOK\n"
                      "1 fetched, 0 already there, 0 skipped, 1 failed\n")
        << QByteArray("2000-05-14\tA\ta/A20000514.txt\tUnauthorized\n");
    QTest::newRow("quiet prints the failures only")
        << false << QStringList{QStringLiteral("--quiet")} << QByteArray()
        << QByteArray("2000-05-14\tA\ta/A20000514.txt\tUnauthorized\n");
    QTest::newRow("-q as --quiet") << false << QStringList{QStringLiteral("-q")} << QByteArray()
                                   << QByteArray("2000-05-14\tA\ta/A20000514.txt\tUnauthorized\n");
    QTest::newRow("a refused connection fails every file")
        << true << QStringList{QStringLiteral("--retries"), QStringLiteral("0")}
        << QByteArray("0 fetched, 0 already there, 0 skipped, 2 failed\n")
        << QByteArray("2000-05-14\tA\ta/A20000514.txt\tConnection refused (Error #111)\n"
                      "2000-05-14\tB\tb/B20000514.txt\tConnection refused (Error #111)\n");
}

void CliFetchTest::failedFilesEndWithExitCodeOne()
{
    QFETCH(bool, refused);
    QFETCH(QStringList, extra);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 401 Unauthorized", "no")));
    server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "b")));
    CliFixture fx;
    QVERIFY(CliFixture::Write(
        fx.SettingsFile(),
        fx.Settings(refused ? RefusingUrl() : server.Url("/"),
                    {{"A", "a/A%0D.txt", "1111111"}, {"B", "b/B%0D.txt", "1111111"}})));

    const TCliResult r = fx.Run(With(FetchSunday + extra, fx));
    QVERIFY(r.Finished);
    QCOMPARE(r.Out, out);
    QCOMPARE(r.Err, err);
    QCOMPARE(r.ExitCode, 1);
    QVERIFY(!fx.Saved().contains(QStringLiteral("A20000514.txt")));
}

void CliFetchTest::aFileThatCannotBeStoredEndsTheFetch()
{
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "data")));
    CliFixture fx;
    QVERIFY(CliFixture::Write(fx.SettingsFile(),
                              fx.Settings(server.Url("/"), {{"A", "a/A%0D.txt", "1111111"},
                                                            {"B", "b/B%0D.txt", "1111111"}})));
    QVERIFY(QDir(fx.SaveDir()).removeRecursively());

    const TCliResult r = fx.Run(
        With({QStringLiteral("fetch"), QStringLiteral("--from"), QStringLiteral("2000-05-14"),
              QStringLiteral("--to"), QStringLiteral("2000-05-15")},
             fx));
    QVERIFY(r.Finished);
    QCOMPARE(r.ExitCode, 1);
    // Neither the next file nor the next date is tried.
    QCOMPARE(r.Out, QByteArray("0 fetched, 0 already there, 3 skipped, 1 failed\n"));
    const QList<QByteArray> err = r.Err.split('\n');
    QCOMPARE(err.size(), 3);
    QCOMPARE(err[0], "2000-05-14\tA\ta/A20000514.txt\tSystem Error: No such file or directory");
    QVERIFY2(err[1].startsWith("quarvin: ") && err[1].contains(QFile::encodeName(fx.SaveDir())),
             r.Err.constData());
    QCOMPARE(err[2], QByteArray());
    QCOMPARE(server.Connections(), 0);
}

// Three items over three dates, and one reply among them that cannot be read: the other
// eight files are fetched.
void CliFetchTest::aReplyThatCannotBeReadFailsOnlyItsFile()
{
    ScriptedServer server;
    QVERIFY(server.Listen());
    const ServerScript ok = ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "data"));
    for (int i = 0; i < 4; ++i)
        server.AddReply(ok);
    server.AddReply(ServerScript().Send("HTTP/1.1 200 OK\r\nContent-Length: 3, 3\r\n\r\nabc"));
    server.AddReply(ok);
    CliFixture fx;
    QVERIFY(CliFixture::Write(fx.SettingsFile(),
                              fx.Settings(server.Url("/"), {{"A", "a/A%0D.txt", "1111111"},
                                                            {"B", "b/B%0D.txt", "1111111"},
                                                            {"C", "c/C%0D.txt", "1111111"}})));

    const TCliResult r = fx.Run(
        With({QStringLiteral("fetch"), QStringLiteral("--from"), QStringLiteral("2000-05-14"),
              QStringLiteral("--to"), QStringLiteral("2000-05-16")},
             fx));
    QVERIFY(r.Finished);
    QCOMPARE(r.ExitCode, 1);
    QCOMPARE(server.Requests().size(), 9);
    QCOMPARE(r.Err, QByteArray("2000-05-15\tB\tb/B20000515.txt\tThe server sent a Content-Length "
                               "that is not a number\n"));
    QVERIFY2(r.Out.endsWith("\n8 fetched, 0 already there, 0 skipped, 1 failed\n"),
             r.Out.constData());
    QCOMPARE(fx.Saved().size(), 8);
    QVERIFY(!fx.Saved().contains(QStringLiteral("B20000515.txt")));
}

void CliFetchTest::aRefusedLoginRequestsNothingMore()
{
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 401 Unauthorized", "no")));
    CliFixture fx;
    QVERIFY(CliFixture::Write(fx.SettingsFile(), fx.Settings(server.Url("/"),
                                                             {{"A", "a/A%0D.txt", "1111111"},
                                                              {"B", "b/B%0D.txt", "1111111"},
                                                              {"C", "c/C%0D.txt", "1111111"}},
                                                             "12345", "wrong")));
    QVERIFY(CliFixture::Write(fx.SaveDir() + QStringLiteral("C20000515.txt"), "kept"));

    const TCliResult r = fx.Run(
        With({QStringLiteral("fetch"), QStringLiteral("--from"), QStringLiteral("2000-05-14"),
              QStringLiteral("--to"), QStringLiteral("2000-05-15")},
             fx));
    QVERIFY(r.Finished);
    QCOMPARE(r.ExitCode, 1);
    // One request carried the credentials; the other four due files were never asked for.
    QCOMPARE(server.Requests().size(), 1);
    QVERIFY(server.Requests().at(0).contains("\r\nAuthorization: Basic "));
    QCOMPARE(r.Out, QByteArray("0 fetched, 1 already there, 4 skipped, 1 failed\n"));
    const QList<QByteArray> err = r.Err.split('\n');
    QCOMPARE(err.size(), 3);
    QCOMPARE(err[0], "2000-05-14\tA\ta/A20000514.txt\tUnauthorized");
    QVERIFY2(err[1].startsWith("quarvin: the site refused the member number or password") &&
                 err[1].contains(QStringLiteral("オプション → 環境設定").toUtf8()),
             r.Err.constData());
    QVERIFY(!r.Err.contains("wrong"));
}

void CliFetchTest::aPageInsteadOfTheDataFailsItsFile_data()
{
    QTest::addColumn<QByteArray>("htmlIsData"); // the line in [HP], if any
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("the page fails its file")
        << QByteArray() << QByteArray("0 fetched, 0 already there, 0 skipped, 1 failed\n")
        << QByteArray("2000-05-14\tH\th/H20000514.csv\tan HTML page came instead of the data: "
                      "Session expired - Members & guests\n")
        << 1;
    QTest::newRow("HtmlIsData=0 leaves the check on")
        << QByteArray("HtmlIsData=0\r\n")
        << QByteArray("0 fetched, 0 already there, 0 skipped, 1 failed\n")
        << QByteArray("2000-05-14\tH\th/H20000514.csv\tan HTML page came instead of the data: "
                      "Session expired - Members & guests\n")
        << 1;
    QTest::newRow("HtmlIsData=1 takes the page as the data")
        << QByteArray("HtmlIsData=1\r\n")
        << QByteArray("2000-05-14\tH\th/H20000514.csv\tOK\n"
                      "1 fetched, 0 already there, 0 skipped, 0 failed\n")
        << QByteArray() << 0;
}

void CliFetchTest::aPageInsteadOfTheDataFailsItsFile()
{
    QFETCH(QByteArray, htmlIsData);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, exitCode);
    const QByteArray page =
        "<html><head><title>Session expired -\n Members &amp; guests</title></head></html>";
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send(
        HttpReply("HTTP/1.0 200 OK", page, "Content-Type: text/html; charset=iso-8859-1\r\n")));
    CliFixture fx;
    QByteArray settings = fx.Settings(server.Url("/"), {{"H", "h/H%0D.csv", "1111111"}});
    settings.replace("[HP]\r\n", "[HP]\r\n" + htmlIsData);
    QVERIFY(CliFixture::Write(fx.SettingsFile(), settings));

    const TCliResult r = fx.Run(With(FetchSunday, fx));
    QVERIFY(r.Finished);
    QCOMPARE(r.Out, out);
    QCOMPARE(r.Err, err);
    QCOMPARE(r.ExitCode, exitCode);
    QCOMPARE(fx.Saved(),
             exitCode == 0 ? QStringList{QStringLiteral("H20000514.csv")} : QStringList());
}

void CliFetchTest::usageErrorsEndWithExitCodeTwo_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString settings = QStringLiteral("<settings>");
    QTest::newRow("a date that is not YYYY-MM-DD")
        << QStringList{QStringLiteral("fetch"), QStringLiteral("--date"),
                       QStringLiteral("2000-5-14"), QStringLiteral("--settings"), settings}
        << QStringLiteral("bad date for --date");
    QTest::newRow("a day that is not in the calendar")
        << QStringList{QStringLiteral("fetch"), QStringLiteral("--from"),
                       QStringLiteral("2000-02-30"), QStringLiteral("--settings"), settings}
        << QStringLiteral("bad date for --from");
    QTest::newRow("a settings file that is not there")
        << QStringList{QStringLiteral("fetch"), QStringLiteral("--date"),
                       QStringLiteral("2000-05-14"), QStringLiteral("--settings"),
                       QStringLiteral("missing.ini")}
        << QStringLiteral("missing.ini: No such file or directory");
    QTest::newRow("a settings file that is a folder")
        << QStringList{QStringLiteral("list"), QStringLiteral("--settings"), QStringLiteral("save")}
        << QStringLiteral("save: Is a directory");
    QTest::newRow("an unknown command")
        << QStringList{QStringLiteral("get")} << QStringLiteral("unknown command get");
    QTest::newRow("an unknown short option without a command")
        << QStringList{QStringLiteral("-x")} << QStringLiteral("unknown option -x");
    QTest::newRow("an unknown long option without a command")
        << QStringList{QStringLiteral("--bogus")} << QStringLiteral("unknown option --bogus");
    QTest::newRow("an unknown short option of a command")
        << QStringList{QStringLiteral("fetch"), QStringLiteral("-x")}
        << QStringLiteral("unknown option -x for fetch");
    QTest::newRow("an unknown option after Qt's own")
        << QStringList{QStringLiteral("-style"), QStringLiteral("Fusion"), QStringLiteral("-x")}
        << QStringLiteral("unexpected argument -x after the window's options");
    // The fixture's environment has no display: the window cannot open.
    const QString noDisplay = QStringLiteral(
        "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); quarvin "
        "fetch works without one");
    QTest::newRow("the window without a display") << QStringList{} << noDisplay;
    QTest::newRow("the window with Qt's options and without a display")
        << QStringList{QStringLiteral("-style"), QStringLiteral("Fusion")} << noDisplay;
    QTest::newRow("the window on X without a display")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")} << noDisplay;
    QTest::newRow("a password on the command line")
        << QStringList{QStringLiteral("fetch"), QStringLiteral("--password"),
                       QStringLiteral("secret")}
        << QStringLiteral("unknown option --password");
    // What the user typed is shown as the fetch output shows texts: every control
    // character a "?", so that no escape sequence reaches the terminal.
    QTest::newRow("an unknown command with a title-setting sequence")
        << QStringList{QStringLiteral("\x1b]0;owned\x07get")}
        << QStringLiteral("unknown command ?]0;owned?get");
    QTest::newRow("an unknown option with a line break")
        << QStringList{QStringLiteral("fetch"), QStringLiteral("--x\nquarvin: forged")}
        << QStringLiteral("unknown option --x?quarvin: forged for fetch");
    QTest::newRow("a bad date with a C1 control sequence introducer")
        << QStringList{QStringLiteral("fetch"), QStringLiteral("--date"),
                       QStringLiteral("\u009b31m2000")}
        << QStringLiteral("bad date for --date: \"?31m2000\"");
    QTest::newRow("a stray argument with a carriage return")
        << QStringList{QStringLiteral("fetch"), QStringLiteral("a\rb")}
        << QStringLiteral("unexpected argument a?b");
    QTest::newRow("a settings file name that clears the screen")
        << QStringList{QStringLiteral("list"), QStringLiteral("--settings"),
                       QStringLiteral("\x1b[2Jgone.ini")}
        << QStringLiteral("?[2Jgone.ini: No such file or directory");
}

void CliFetchTest::usageErrorsEndWithExitCodeTwo()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    ScriptedServer server;
    QVERIFY(server.Listen());
    CliFixture fx;
    QVERIFY(CliFixture::Write(fx.SettingsFile(),
                              fx.Settings(server.Url("/"), {{"A", "a/A%0D.txt", "1111111"}})));
    args.replaceInStrings(QStringLiteral("<settings>"), fx.SettingsFile());

    const TCliResult r = fx.Run(args);
    QVERIFY(r.Finished);
    QCOMPARE(r.ExitCode, 2);
    QCOMPARE(r.Out, QByteArray());
    QVERIFY2(r.Err.startsWith("quarvin: ") && r.Err.count('\n') == 1 && r.Err.endsWith('\n'),
             r.Err.constData());
    QVERIFY2(QString::fromUtf8(r.Err).contains(message), r.Err.constData());
    const QString line = QString::fromUtf8(r.Err).chopped(1);
    QVERIFY2(std::none_of(line.begin(), line.end(),
                          [](QChar c) { return c < u' ' || (c >= u'\x7f' && c <= u'\x9f'); }),
             r.Err.toPercentEncoding(" :/\"").constData());
    QCOMPARE(server.Connections(), 0);
}

void CliFetchTest::shortFormsActAsTheLongOnes_data()
{
    QTest::addColumn<QStringList>("shortForm");
    QTest::addColumn<QStringList>("longForm");
    QTest::addColumn<QByteArray>("out"); // how the output starts
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")}
                        << QStringList{QStringLiteral("--help")} << QByteArray("usage: quarvin\n");
    QTest::newRow("-h after a command")
        << QStringList{QStringLiteral("list"), QStringLiteral("-h")}
        << QStringList{QStringLiteral("list"), QStringLiteral("--help")}
        << QByteArray("usage: quarvin\n");
    QTest::newRow("-V") << QStringList{QStringLiteral("-V")}
                        << QStringList{QStringLiteral("--version")} << QByteArray("quarvin 1.");
}

void CliFetchTest::shortFormsActAsTheLongOnes()
{
    QFETCH(QStringList, shortForm);
    QFETCH(QStringList, longForm);
    QFETCH(QByteArray, out);
    CliFixture fx;
    const TCliResult s = fx.Run(shortForm);
    const TCliResult l = fx.Run(longForm);
    QVERIFY(s.Finished && l.Finished);
    QCOMPARE(s.ExitCode, 0);
    QVERIFY2(s.Out.startsWith(out), s.Out.constData());
    QCOMPARE(s.Err, QByteArray());
    QCOMPARE(s.Out, l.Out);
    QCOMPARE(l.ExitCode, 0);
}

void CliFetchTest::stopSignalsEndTheTransferAtOnce_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
    QTest::newRow("Ctrl-C") << int(SIGINT) << 130;
}

void CliFetchTest::stopSignalsEndTheTransferAtOnce()
{
    QFETCH(int, signal);
    QFETCH(int, exitCode);
    // Part of the body arrives, then the server keeps the connection open and silent.
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(
        ServerScript()
            .Send("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" + QByteArray(1000, 'x'))
            .Stall());
    CliFixture fx;
    QVERIFY(CliFixture::Write(fx.SettingsFile(),
                              fx.Settings(server.Url("/"), {{"A", "a/A%0D.txt", "1111111"},
                                                            {"B", "b/B%0D.txt", "1111111"}})));

    const std::unique_ptr<QProcess> process = fx.Start(With(FetchSunday, fx));
    // The work file is there once the transfer is under way.
    QTRY_COMPARE_WITH_TIMEOUT(fx.Saved().size(), 1, CliFixture::Patience);
    QVERIFY(fx.Saved().at(0).startsWith(QStringLiteral(".Quorvin-")));
    ::kill(pid_t(process->processId()), signal);

    const TCliResult r = CliFixture::Wait(*process);
    QVERIFY(r.Finished);
    QCOMPARE(r.ExitCode, exitCode);
    QCOMPARE(fx.Saved(), QStringList());
    QCOMPARE(server.Connections(), 1);
    // The file cut short counts as stopped, not failed; the one after it as skipped.
    QCOMPARE(r.Out, QByteArray("0 fetched, 0 already there, 1 skipped, 0 failed, 1 stopped\n"));
    QCOMPARE(r.Err, QByteArray("2000-05-14\tA\ta/A20000514.txt\tConnection aborted on request\n"));
}

void CliFetchTest::aFetchRemovesWorkFilesNoRunningFetchHolds()
{
    // The first two transfers stay open and silent after part of the body.
    const ServerScript stalls =
        ServerScript()
            .Send("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" + QByteArray(1000, 'x'))
            .Stall();
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(stalls);
    server.AddReply(stalls);
    server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "whole")));
    CliFixture fx;
    QVERIFY(CliFixture::Write(fx.SettingsFile(),
                              fx.Settings(server.Url("/"), {{"A", "a/A%0D.txt", "1111111"}})));

    // A fetch killed outright leaves its work file behind.
    const std::unique_ptr<QProcess> killed = fx.Start(With(FetchSunday, fx));
    // Each fetch's request has arrived before the next starts: they take the replies in turn.
    QTRY_VERIFY_WITH_TIMEOUT(server.Requests().size() == 1 && fx.Saved().size() == 1,
                             CliFixture::Patience);
    const QString orphan = fx.Saved().at(0);
    QVERIFY(orphan.startsWith(QStringLiteral(".Quorvin-")));
    ::kill(pid_t(killed->processId()), SIGKILL);
    CliFixture::Wait(*killed);
    QCOMPARE(fx.Saved(), QStringList{orphan});

    // The next fetch removes it when it starts.
    const std::unique_ptr<QProcess> running = fx.Start(With(FetchSunday, fx));
    QTRY_VERIFY_WITH_TIMEOUT(server.Requests().size() == 2 && fx.Saved().size() == 1 &&
                                 fx.Saved().at(0) != orphan,
                             CliFixture::Patience);
    const QString held = fx.Saved().at(0);

    // A fetch while that one still runs leaves its work file alone: one with another
    // settings file for the same save folder, as one with the same settings file waits.
    const QString other = fx.Root() + QStringLiteral("/other.ini");
    QVERIFY(QFile::copy(fx.SettingsFile(), other));
    const TCliResult third = fx.Run(FetchSunday + QStringList{QStringLiteral("--settings"), other});
    QVERIFY(third.Finished);
    QCOMPARE(third.ExitCode, 0);
    QCOMPARE(fx.Saved(), (QStringList{held, QStringLiteral("A20000514.txt")}));
    QCOMPARE(CliFixture::Read(fx.SaveDir() + QStringLiteral("A20000514.txt")), "whole");

    ::kill(pid_t(running->processId()), SIGTERM);
    const TCliResult stopped = CliFixture::Wait(*running);
    QVERIFY(stopped.Finished);
    QCOMPARE(stopped.ExitCode, 143);
    QCOMPARE(fx.Saved(), QStringList{QStringLiteral("A20000514.txt")});
}

void CliFetchTest::warnsWhenCredentialsTravelInTheClear_data()
{
    QTest::addColumn<QByteArray>("homeUrl");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<QByteArray>("shown"); // the site root the warning names; empty: none

    QTest::newRow("plain http to another machine")
        << QByteArray("http://example.jp/data/") << QByteArray("12345") << false
        << QByteArray("http://example.jp/data/");
    QTest::newRow("a site root without a scheme is plain http")
        << QByteArray("example.jp/data/") << QByteArray("12345") << false
        << QByteArray("http://example.jp/data/");
    QTest::newRow("a password written into the URL is not shown")
        << QByteArray("HTTP://me:hunter2@Example.JP:8080/data/") << QByteArray("12345") << false
        << QByteArray("HTTP://Example.JP:8080/data/");
    QTest::newRow("--quiet") << QByteArray("http://example.jp/data/") << QByteArray("12345") << true
                             << QByteArray();
    QTest::newRow("no member number, no credentials")
        << QByteArray("http://example.jp/data/") << QByteArray() << false << QByteArray();
    QTest::newRow("https") << QByteArray("https://example.jp/data/") << QByteArray("12345") << false
                           << QByteArray();
    QTest::newRow("the loopback address")
        << QByteArray("http://127.0.0.1:8080/") << QByteArray("12345") << false << QByteArray();
    QTest::newRow("localhost") << QByteArray("http://localhost/") << QByteArray("12345") << false
                               << QByteArray();
    QTest::newRow("the IPv6 loopback address")
        << QByteArray("http://[::1]/") << QByteArray("12345") << false << QByteArray();
}

void CliFetchTest::warnsWhenCredentialsTravelInTheClear()
{
    QFETCH(QByteArray, homeUrl);
    QFETCH(QByteArray, user);
    QFETCH(bool, quiet);
    QFETCH(QByteArray, shown);
    CliFixture fx;
    // No item: nothing is requested, nothing leaves this machine.
    QVERIFY(CliFixture::Write(fx.SettingsFile(), fx.Settings(homeUrl, {}, user, "secret")));
    QStringList args = With(FetchSunday, fx);
    if (quiet)
        args.append(QStringLiteral("--quiet"));

    const TCliResult r = fx.Run(args);
    QVERIFY(r.Finished);
    QCOMPARE(r.ExitCode, 0);
    QCOMPARE(r.Out, quiet ? QByteArray()
                          : QByteArray("0 fetched, 0 already there, 0 skipped, 0 failed\n"));
    QCOMPARE(r.Err, shown.isEmpty() ? QByteArray()
                                    : "quarvin: warning: the site root " + shown +
                                          " is plain http: the member number and password travel "
                                          "unencrypted; switch it to https://\n");
}

void CliFetchTest::listPrintsTheRowsAligned()
{
    CliFixture fx;
    // データ and 週報 in Shift-JIS: two columns a character on a terminal.
    QVERIFY(CliFixture::Write(
        fx.SettingsFile(),
        fx.Settings("http://127.0.0.1/", {{"\x83\x66\x81\x5b\x83\x5e", "a/A%0D.txt", "1111111"},
                                          {"\x8f\x54\x95\xf1", "w/W%0d.lzh", "0100000"},
                                          {"Daily", "d/D%0D.txt", "1111111"}})));
    QVERIFY(CliFixture::Write(fx.SaveDir() + QStringLiteral("D20000514.txt"), "there"));

    const TCliResult r = fx.Run(With(ListSunday, fx));
    QVERIFY(r.Finished);
    QCOMPARE(r.ExitCode, 0);
    QCOMPARE(QString::fromUtf8(r.Out), QStringLiteral("状態        データ名  URL\n"
                                                      "取得する    データ    a/A20000514.txt\n"
                                                      "取得しない  週報      w/W000514.lzh\n"
                                                      "取得済み    Daily     d/D20000514.txt\n"));
    QCOMPARE(r.Err, QByteArray());
}

void CliFetchTest::listFindsTheSettingsAsTheWindowDoes_data()
{
    QTest::addColumn<bool>("portable");
    QTest::newRow("the per-user file") << false;
    QTest::newRow("a file beside the program comes first") << true;
}

void CliFetchTest::listFindsTheSettingsAsTheWindowDoes()
{
    QFETCH(bool, portable);
    CliFixture fx;
    const QString exe = fx.Root() + QStringLiteral("/bin/quarvin");
    QVERIFY(QDir().mkpath(fx.Root() + QStringLiteral("/bin")));
    QVERIFY(QFile::copy(QString::fromUtf8(QUARVIN_EXE), exe));
    QVERIFY(CliFixture::Write(fx.Root() + QStringLiteral("/config/quarvin/quarvin.INI"),
                              fx.Settings("http://127.0.0.1/", {{"PerUser", "u.txt", "1111111"}})));
    if (portable) {
        QVERIFY(
            CliFixture::Write(fx.Root() + QStringLiteral("/bin/quarvin.INI"),
                              fx.Settings("http://127.0.0.1/", {{"Beside", "b.txt", "1111111"}})));
    }

    const std::unique_ptr<QProcess> process = fx.Start(ListSunday, exe);
    const TCliResult r = CliFixture::Wait(*process);
    QVERIFY(r.Finished);
    QCOMPARE(r.ExitCode, 0);
    QVERIFY2(r.Out.contains(portable ? "Beside" : "PerUser"), r.Out.constData());
    QVERIFY(!r.Out.contains(portable ? "PerUser" : "Beside"));
}

void CliFetchTest::showsALiveBarOnATerminal()
{
    if (!QFileInfo(QStringLiteral("/usr/bin/script")).isExecutable())
        QSKIP("script (util-linux) is not installed");
    ScriptedServer server;
    QVERIFY(server.Listen());
    AddSlowReply(server);
    CliFixture fx;
    QVERIFY(CliFixture::Write(fx.SettingsFile(),
                              fx.Settings(server.Url("/"), {{"A", "a/A%0D.txt", "1111111"}})));

    const TCliResult r = RunOnATerminal(fx, With(FetchSunday, fx));
    QVERIFY(r.Finished);
    QCOMPARE(r.ExitCode, 0);
    // The line first shows the file, then its bar, and ends with the result in its place.
    const QByteArray label = "2000-05-14  A  a/A20000514.txt";
    QVERIFY2(r.Out.startsWith("\r" + label + "\x1b[K"), r.Out.constData());
    QVERIFY2(r.Out.contains(label + "  [##"), r.Out.constData());
    QVERIFY2(r.Out.contains("/40KB"), r.Out.constData());
    QVERIFY2(r.Out.endsWith("\r\x1b[K" + label + "  OK\r\n" +
                            "1 fetched, 0 already there, 0 skipped, 0 failed\r\n"),
             r.Out.constData());
}

void CliFetchTest::writesNoEscapeSequenceToADumbTerminal()
{
    if (!QFileInfo(QStringLiteral("/usr/bin/script")).isExecutable())
        QSKIP("script (util-linux) is not installed");
    // A file that arrives slowly enough for a bar, then one that fails.
    ScriptedServer server;
    QVERIFY(server.Listen());
    AddSlowReply(server);
    server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 404 Not Found", "no")));
    CliFixture fx;
    QVERIFY(CliFixture::Write(fx.SettingsFile(),
                              fx.Settings(server.Url("/"), {{"A", "a/A%0D.txt", "1111111"},
                                                            {"B", "b/B%0D.txt", "1111111"}})));
    QProcessEnvironment env = fx.Environment();
    env.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));

    const TCliResult r = RunOnATerminal(fx, With(FetchSunday, fx), env);
    QVERIFY(r.Finished);
    QCOMPARE(r.ExitCode, 1);
    // The plain lines, as into a pipe; the terminal ends each with CR LF.
    QCOMPARE(r.Out, QByteArray("2000-05-14\tA\ta/A20000514.txt\tOK\r\n"
                               "2000-05-14\tB\tb/B20000514.txt\tNot Found\r\n"
                               "1 fetched, 0 already there, 0 skipped, 1 failed\r\n"));
    QVERIFY(!r.Out.contains('\x1b'));
}

// As a systemd service runs it: standard output and error into one stream, which
// JOURNAL_STREAM names by device and inode; here a file.
void CliFetchTest::linesIntoTheJournalCarryTheirPriority()
{
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 200 OK", "data")));
    server.AddReply(ServerScript().Send(HttpReply("HTTP/1.0 404 Not Found", "no")));
    CliFixture fx;
    QVERIFY(CliFixture::Write(fx.SettingsFile(),
                              fx.Settings(server.Url("/"), {{"A", "a/A%0D.txt", "1111111"},
                                                            {"B", "b/B%0D.txt", "1111111"}})));
    const QString journal = fx.Root() + QStringLiteral("/journal");
    const auto run = [&](const QStringList &args) {
        QFile::remove(journal);
        QVERIFY(CliFixture::Write(journal, {}));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(journal).constData(), &st), 0);
        QProcessEnvironment env = fx.Environment();
        env.insert(QStringLiteral("JOURNAL_STREAM"),
                   QStringLiteral("%1:%2").arg(qulonglong(st.st_dev)).arg(qulonglong(st.st_ino)));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setStandardOutputFile(journal, QIODevice::Append);
        process.setStandardErrorFile(journal, QIODevice::Append);
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(QString::fromUtf8(QUARVIN_EXE), args);
        // The server of the test answers from this thread's event loop meanwhile.
        QVERIFY(finished.wait(CliFixture::Patience));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    };

    run(With(FetchSunday, fx));
    QCOMPARE(CliFixture::Read(journal),
             QByteArray("<6>2000-05-14\tA\ta/A20000514.txt\tOK\n"
                        "<3>2000-05-14\tB\tb/B20000514.txt\tNot Found\n"
                        "<6>1 fetched, 0 already there, 0 skipped, 1 failed\n"));
    run({QStringLiteral("-x")});
    QCOMPARE(CliFixture::Read(journal),
             QByteArray("<3>quarvin: unknown option -x (see quarvin --help)\n"));
}

QTEST_GUILESS_MAIN(CliFetchTest)
#include "CliFetchTest.moc"
