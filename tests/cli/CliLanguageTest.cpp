#include "DailyItemWorld.h"
#include "ScriptedServer.h"

#include "settings/RunHistory.h"

#include <csignal>

namespace {

const QString Japanese = QStringLiteral("ja_JP.UTF-8");
const QString English = QStringLiteral("C.UTF-8");

// What the program is asked to do, with the world it finds.
enum class TScene
{
    Help,
    UnknownOption,
    BadDate,
    NoSettingsForList,
    NoSettingsForFetch,
    Summary,
    RetryLine,
    LongRetryAfter,
    StateFolderWarning,
    LockBusy,
    NotYetPublished,
    GivenUp,
    Stopped,
    HistoryDamaged,
    UntrustedState,
    HtmlPage,
    LoginRefused,
};

// True when one of the lines of `text` is `line`, where a "*" stands for any text (a reason
// in the system's words).
bool HasLine(const QByteArray &text, const QByteArray &line)
{
    const QList<QByteArray> parts = line.split('*');
    for (const QByteArray &candidate : text.split('\n')) {
        const QByteArray whole = candidate + '\n';
        qsizetype at = 0;
        bool matches = whole.startsWith(parts.first()) && whole.endsWith(parts.last());
        for (const QByteArray &part : parts) {
            at = matches ? whole.indexOf(part, at) : -1;
            matches = at >= 0;
            at += part.size();
        }
        if (matches && at <= whole.size())
            return true;
    }
    return false;
}

QByteArray Reply(const QByteArray &statusLine, const QByteArray &fields = {})
{
    return HttpReply(statusLine, "data", fields);
}

} // namespace

Q_DECLARE_METATYPE(TScene)

// Every family of the command line's messages, run as the real program, in Japanese under a
// ja_* locale and in English under C.UTF-8; the fields of the tab-separated lines, the exit
// codes and the option names stay as they are.
class CliLanguageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void messagesFollowTheLocale_data()
    {
        QTest::addColumn<TScene>("scene");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("onStdout");
        // A line of the output; %SETTINGS%, %STATEDIR%, %STATE% and %HISTORY% stand for the
        // files and folders of the run's world, "*" for a reason in the system's words.
        QTest::addColumn<QByteArray>("line");
        const auto both = [](const char *name, TScene scene, int exitCode, bool onStdout,
                             const QByteArray &english, const QByteArray &japanese) {
            QTest::addRow("%s in English", name)
                << scene << English << exitCode << onStdout << english;
            QTest::addRow("%s in Japanese", name)
                << scene << Japanese << exitCode << onStdout << japanese;
        };
        both("usage", TScene::Help, 0, true, "usage: quarvin\n", "使い方: quarvin\n");
        both("usage error", TScene::UnknownOption, 2, false,
             "quarvin: unknown option --bogus for fetch (see quarvin --help)\n",
             "quarvin: fetch に --bogus というオプションはありません。quarvin --help を参照して"
             "ください\n");
        both("bad date", TScene::BadDate, 2, false,
             "quarvin: bad date for --date: \"2000-5-17\" (expected YYYY-MM-DD, YYYYMMDD, today, "
             "yesterday or -N for N days before today) (see quarvin --help)\n",
             "quarvin: --date の日付が不正です: \"2000-5-17\"（YYYY-MM-DD、YYYYMMDD、today、"
             "yesterday、-N（N 日前）のいずれか）。quarvin --help を参照してください\n");
        const QByteArray noSettingsEnglish = "quarvin: no settings file yet: start quarvin and set "
                                             "it up under 環境設定 (or name one with --settings)\n";
        const QByteArray noSettingsJapanese = "quarvin: 設定ファイルがありません。quarvin を起動"
                                              "して環境設定で設定してください（--settings で指定"
                                              "も可）\n";
        both("settings missing, list", TScene::NoSettingsForList, 2, false, noSettingsEnglish,
             noSettingsJapanese);
        both("settings missing, fetch", TScene::NoSettingsForFetch, 2, false, noSettingsEnglish,
             noSettingsJapanese);
        both("summary", TScene::Summary, 0, true,
             "1 fetched, 0 already there, 0 skipped, 0 failed\n",
             "取得 1 件、取得済み 0 件、未取得 0 件、失敗 0 件\n");
        both("retry line", TScene::RetryLine, 0, false,
             "2000-05-17\tDaily\td/D20000517.txt\tService Unavailable; trying again in 1 s (1 of "
             "2)\n",
             "2000-05-17\tDaily\td/D20000517.txt\tService Unavailable; 1 秒後に再試行します"
             "（1/2 回目）\n");
        both("long Retry-After", TScene::LongRetryAfter, 1, false,
             "2000-05-17\tDaily\td/D20000517.txt\tService Unavailable; the server asked to wait "
             "121 s: not tried again in this run; the next catch-up fetches the file\n",
             "2000-05-17\tDaily\td/D20000517.txt\tService Unavailable; サーバーが 121 秒待つよう"
             "求めたため、今回は再試行しません。次回の --catch-up で取得します\n");
        both(
            "warning", TScene::StateFolderWarning, 0, false,
            "quarvin: warning: cannot create the state folder %STATEDIR%: *; fetching without "
            "it\n",
            "quarvin: 警告: 状態フォルダ %STATEDIR% を作成できません: *。ロックなしで取得します\n");
        both("lock busy", TScene::LockBusy, 75, false,
             "quarvin: another fetch is running with the settings file %SETTINGS%; nothing was "
             "fetched, try again later\n",
             "quarvin: 設定ファイル %SETTINGS% を使う別の取得が実行中です。何も取得していません。"
             "しばらくしてからやり直してください\n");
        both("not yet published", TScene::NotYetPublished, 0, true,
             "2000-05-17\tDaily\td/D20000517.txt\tnot yet published\n",
             "2000-05-17\tDaily\td/D20000517.txt\t未公開\n");
        both("given up", TScene::GivenUp, 0, false,
             "2000-05-15\tDaily\td/D20000515.txt\tgiven up: not published (404 on 3 days)\n",
             "2000-05-15\tDaily\td/D20000515.txt\t提供されていないとみなしました（3 日にわたり "
             "404）\n");
        both("given up, in the summary", TScene::GivenUp, 0, true,
             "0 fetched, 0 already there, 0 skipped, 0 failed, 1 taken as not published\n",
             "取得 0 件、取得済み 0 件、未取得 0 件、失敗 0 件、提供されていないとみなした "
             "1 件\n");
        both("stopped", TScene::Stopped, 143, true,
             "0 fetched, 0 already there, 0 skipped, 0 failed, 1 stopped\n",
             "取得 0 件、取得済み 0 件、未取得 0 件、失敗 0 件、中止 1 件\n");
        both("history", TScene::HistoryDamaged, 0, false,
             "quarvin: warning: 1 damaged line(s) of %HISTORY% skipped\n",
             "quarvin: 警告: %HISTORY% の壊れた 1 行を読み飛ばしました\n");
        both("untrusted catch-up state", TScene::UntrustedState, 0, false,
             "quarvin: the catch-up state %STATE% names 2000-05-20, after today; catching up "
             "over the last 31 days\n",
             "quarvin: 完了日の記録 %STATE% に今日より後の日付 2000-05-20 があります。直近 31 "
             "日をすべて対象に取得します\n");
        both("HTML page instead of the data", TScene::HtmlPage, 1, false,
             "2000-05-17\tDaily\td/D20000517.txt\tan HTML page came instead of the data: "
             "Maintenance\n",
             "2000-05-17\tDaily\td/D20000517.txt\tデータではなく HTML のページが返されました: "
             "Maintenance\n");
        both("login refused", TScene::LoginRefused, 1, false,
             "quarvin: the site refused the member number or password (401); nothing more was "
             "requested. Change them in the window under オプション → 環境設定\n",
             "quarvin: サイトが会員番号またはパスワードを拒否しました（401）。以降の要求は送って"
             "いません。ウィンドウのオプション → 環境設定で変更してください\n");
    }

    void messagesFollowTheLocale()
    {
        QFETCH(TScene, scene);
        QFETCH(QString, lang);
        QFETCH(int, exitCode);
        QFETCH(bool, onStdout);
        QFETCH(QByteArray, line);

        ScriptedServer server;
        QVERIFY(server.Listen());
        const bool member = scene == TScene::LoginRefused;
        DailyItemWorld world(server.Url("/"), member ? "12345" : "", member ? "secret" : "");
        world.Lang = lang;
        world.RetrySecondMs = 10;
        const QString settings = QFileInfo(world.Fx.SettingsFile()).absoluteFilePath();
        const QString stateDir = world.Fx.Root() + QStringLiteral("/state/quarvin/");
        const RunHistory history(stateDir);
        QStringList args{QStringLiteral("fetch")};
        std::optional<FileLock> lock;
        TCliResult r;
        switch (scene) {
        case TScene::Help:
            args = {QStringLiteral("--help")};
            break;
        case TScene::UnknownOption:
            args.append(QStringLiteral("--bogus"));
            break;
        case TScene::BadDate:
            args += {QStringLiteral("--date"), QStringLiteral("2000-5-17")};
            break;
        case TScene::NoSettingsForList:
        case TScene::NoSettingsForFetch: {
            // Found as the window finds it, and not there.
            const QStringList plain{scene == TScene::NoSettingsForList ? QStringLiteral("list")
                                                                       : QStringLiteral("fetch")};
            r = CliFixture::Wait(
                *world.Fx.Start(plain, QString::fromUtf8(QUARVIN_EXE), world.Fx.Environment(lang)));
            break;
        }
        case TScene::Summary:
            server.AddReply(ServerScript().Send(Reply("HTTP/1.0 200 OK")));
            break;
        case TScene::StateFolderWarning:
            // A file where the state folder's parent should be.
            QVERIFY(CliFixture::Write(world.Fx.Root() + QStringLiteral("/state"), "file"));
            server.AddReply(ServerScript().Send(Reply("HTTP/1.0 200 OK")));
            break;
        case TScene::RetryLine:
            server.AddReply(ServerScript().Send(Reply("HTTP/1.1 503 Service Unavailable")));
            server.AddReply(ServerScript().Send(Reply("HTTP/1.0 200 OK")));
            break;
        case TScene::LongRetryAfter:
            server.AddReply(ServerScript().Send(
                Reply("HTTP/1.1 503 Service Unavailable", "Retry-After: 121\r\n")));
            break;
        case TScene::LockBusy: {
            Result<FileLock> taken = world.Dates().Lock(settings, std::chrono::milliseconds(0));
            QVERIFY2(taken && taken->Held(), qPrintable(taken.error()));
            lock.emplace(std::move(*taken));
            break;
        }
        case TScene::NotYetPublished:
            server.AddReply(ServerScript().Send(Reply("HTTP/1.0 404 Not Found")));
            break;
        case TScene::GivenUp: {
            // Not found on two days before this one.
            CatchUp::TCompleted state = CatchUp::TCompleted::Through(QDate(2000, 5, 14));
            state.NotFound = {{QDate(2000, 5, 15), "d/D20000515.txt", 2, QDate(2000, 5, 16)}};
            QVERIFY(world.Dates().Remember(settings, state));
            server.AddReply(ServerScript().Send(Reply("HTTP/1.0 404 Not Found")));
            args += {QStringLiteral("--date"), QStringLiteral("2000-05-15")};
            break;
        }
        case TScene::Stopped: {
            server.AddReply(
                ServerScript().Send("HTTP/1.0 200 OK\r\nContent-Length: 8\r\n\r\nhalf").Stall());
            const std::unique_ptr<QProcess> running = world.Start(args);
            QTRY_VERIFY_WITH_TIMEOUT(server.Requests().size() == 1, CliFixture::Patience);
            ::kill(pid_t(running->processId()), SIGTERM);
            r = CliFixture::Wait(*running);
            break;
        }
        case TScene::HistoryDamaged:
            QVERIFY(CliFixture::Write(history.FileFor(settings), "not a record\n"));
            args = {QStringLiteral("history")};
            break;
        case TScene::UntrustedState:
            QVERIFY(world.Remember(QDate(2000, 5, 20)));
            args = {QStringLiteral("list"), QStringLiteral("--catch-up")};
            break;
        case TScene::HtmlPage:
            server.AddReply(ServerScript().Send(HttpReply(
                "HTTP/1.0 200 OK", "<title>Maintenance</title>", "Content-Type: text/html\r\n")));
            break;
        case TScene::LoginRefused:
            server.AddReply(ServerScript().Send(Reply("HTTP/1.0 401 Unauthorized")));
            break;
        }
        if (scene != TScene::Stopped && scene != TScene::NoSettingsForList &&
            scene != TScene::NoSettingsForFetch)
            r = world.Run(args);

        line.replace("%STATEDIR%", QFile::encodeName(stateDir));
        line.replace("%SETTINGS%", QFile::encodeName(settings));
        line.replace("%STATE%", QFile::encodeName(world.Dates().FileFor(settings)));
        line.replace("%HISTORY%", QFile::encodeName(history.FileFor(settings)));
        QVERIFY(r.Finished);
        const QByteArray &stream = onStdout ? r.Out : r.Err;
        QVERIFY2(HasLine(stream, line), stream.constData());
        QCOMPARE(r.ExitCode, exitCode);
    }
};

QTEST_GUILESS_MAIN(CliLanguageTest)
#include "CliLanguageTest.moc"
