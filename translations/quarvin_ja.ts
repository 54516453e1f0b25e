<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>CommandLine</name>
    <message>
        <source>the provision date (default: today)</source>
        <translation>提供日（既定: 今日）</translation>
    </message>
    <message>
        <source>the settings file (default: as the window finds it); only read</source>
        <translation>設定ファイル（既定: ウィンドウと同じ）。読むだけで書き換えない</translation>
    </message>
    <message>
        <source>print failures only</source>
        <translation>失敗だけを表示</translation>
    </message>
    <message>
        <source>every date not yet completed of the last 31, and today (the
first time: today only)</source>
        <translation>直近 31 日のうち未完了の日付と今日（初回は今日だけ）</translation>
    </message>
    <message>
        <source>a desktop notification when a file failed: how many, the first reason</source>
        <translation>失敗したファイルがあればデスクトップに通知（件数と最初の理由）</translation>
    </message>
    <message>
        <source>how often a file is tried again after a passing failure (default 2;
0: never): waits 1, 4, then 16 s, or what the server asks up to 120 s</source>
        <translation>一時的な失敗のあと再試行する回数（既定 2、0 で再試行しない）。
待ち時間は 1、4、16 秒、またはサーバーの指定（120 秒まで）</translation>
    </message>
    <message>
        <source>history: only the runs with a failure, and their failed files</source>
        <translation>history: 失敗を含む実行と、その失敗したファイルだけを表示</translation>
    </message>
    <message>
        <source>history: only the runs started on that date or later</source>
        <translation>history: その日付以降に始まった実行だけを表示</translation>
    </message>
    <message>
        <source>fetch every file due on the date and not yet in the save folder;
with --from/--to every date in turn (--to defaults to today)</source>
        <translation>指定日の取得対象で、まだ保存フォルダにないファイルをすべて取得。
--from/--to では各日付を順に（--to の既定は今日）</translation>
    </message>
    <message>
        <source>show the rows for the dates as fetch would take them: status, data
name, URL; nothing is fetched</source>
        <translation>fetch が取得する行を日付ごとに表示（状態、データ名、URL）。
何も取得しない</translation>
    </message>
    <message>
        <source>show the runs of the window and of fetch, newest first, each with
its files and what became of them</source>
        <translation>ウィンドウと fetch の実行を新しい順に、各ファイルの結果とともに
表示</translation>
    </message>
    <message>
        <source>--settings needs a file name</source>
        <translation>--settings にはファイル名が必要です</translation>
    </message>
    <message>
        <source>bad count for --retries: &quot;%1&quot; (expected 0 to %2)</source>
        <translation>--retries の回数が不正です: &quot;%1&quot;（0 から %2 まで）</translation>
    </message>
    <message>
        <source>bad date for %1: &quot;%2&quot; (expected YYYY-MM-DD, YYYYMMDD, today, yesterday or -N for N days before today)</source>
        <translation>%1 の日付が不正です: &quot;%2&quot;（YYYY-MM-DD、YYYYMMDD、today、yesterday、-N（N 日前）のいずれか）</translation>
    </message>
    <message>
        <source>--date cannot be combined with --from or --to</source>
        <translation>--date は --from や --to と一緒に指定できません</translation>
    </message>
    <message>
        <source>--catch-up cannot be combined with --date, --from or --to</source>
        <translation>--catch-up は --date、--from、--to と一緒に指定できません</translation>
    </message>
    <message>
        <source>--to needs --from</source>
        <translation>--to には --from が必要です</translation>
    </message>
    <message>
        <source>--from %1 is after --to %2</source>
        <translation>--from %1 が --to %2 より後です</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>コマンドが指定されていません</translation>
    </message>
    <message>
        <source>%1 takes no arguments</source>
        <translation>%1 は引数を取りません</translation>
    </message>
    <message>
        <source>unexpected argument %1 after the window&apos;s options</source>
        <translation>ウィンドウのオプションの後に余計な引数があります: %1</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>不明なオプションです: %1</translation>
    </message>
    <message>
        <source>unknown command %1</source>
        <translation>不明なコマンドです: %1</translation>
    </message>
    <message>
        <source>usage: %1
       %1 fetch [--date DATE | --from DATE [--to DATE] | --catch-up]
              [--settings FILE] [-q | --quiet] [--notify] [--retries N]
       %1 list [--date DATE | --from DATE [--to DATE] | --catch-up]
              [--settings FILE]
       %1 history [--failed] [--since DATE] [--settings FILE]
       %1 -h | --help | -V | --version

Without arguments the window opens. The commands need no display.
DATE: YYYY-MM-DD, YYYYMMDD, today, yesterday, or -N for N days before today.

</source>
        <translation>使い方: %1
        %1 fetch [--date 日付 | --from 日付 [--to 日付] | --catch-up]
               [--settings ファイル] [-q | --quiet] [--notify] [--retries N]
        %1 list [--date 日付 | --from 日付 [--to 日付] | --catch-up]
               [--settings ファイル]
        %1 history [--failed] [--since 日付] [--settings ファイル]
        %1 -h | --help | -V | --version

引数がなければウィンドウが開きます。コマンドはディスプレイなしで動きます。
日付: YYYY-MM-DD、YYYYMMDD、today、yesterday、または -N（N 日前）

</translation>
    </message>
    <message>
        <source>
Exit status: 0 every due file is there or not (yet) published, 1 a file failed,
2 usage error, bad date, no or unreadable settings file or no display for the
window, 75 another fetch with the same settings file kept running for 5 s,
128 + n after signal n (130 Ctrl-C, 143 SIGTERM).
</source>
        <translation>
終了コード: 0 取得対象のファイルがすべてそろったか未公開、1 失敗したファイル
がある、2 使い方の誤り、日付の誤り、設定ファイルがないか読めない、ウィンドウを
開くディスプレイがない、75 同じ設定ファイルで別の fetch が 5 秒たっても終わら
ない、128 + n シグナル n で終了（130 Ctrl-C、143 SIGTERM）。
</translation>
    </message>
</context>
<context>
    <name>CommandLineMain</name>
    <message>
        <source>%1: %2; catching up over the last %3 days</source>
        <translation>%1: %2。直近 %3 日をすべて対象に取得します</translation>
    </message>
    <message>
        <source>%1: warning: %2; the next catch-up goes over the last %3 days</source>
        <translation>%1: 警告: %2。次回の --catch-up では直近 %3 日をすべて対象にします</translation>
    </message>
    <message>
        <source>%1: %2 (see %1 --help)</source>
        <translation>%1: %2。%1 --help を参照してください</translation>
    </message>
    <message>
        <source>%1: no settings file yet: start %2 and set it up under 環境設定 (or name one with --settings)</source>
        <translation>%1: 設定ファイルがありません。%2 を起動して環境設定で設定してください（--settings で指定も可）</translation>
    </message>
    <message>
        <source>%1: warning: %2; fetching without it</source>
        <translation>%1: 警告: %2。ロックなしで取得します</translation>
    </message>
    <message>
        <source>%1: another fetch is running with the settings file %2; nothing was fetched, try again later</source>
        <translation>%1: 設定ファイル %2 を使う別の取得が実行中です。何も取得していません。しばらくしてからやり直してください</translation>
    </message>
    <message>
        <source>%1: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); %1 fetch works without one, see %1 --help</source>
        <translation>%1: ウィンドウを開くディスプレイがありません（DISPLAY も WAYLAND_DISPLAY も未設定）。%1 fetch はディスプレイなしで使えます。%1 --help を参照してください</translation>
    </message>
    <message>
        <source>%1: a command is needed, such as %1 fetch (see %1 --help); the window is the other program, %2</source>
        <translation>%1: %1 fetch などのコマンドが必要です（%1 --help を参照）。ウィンドウはもう一つのプログラム %2 です</translation>
    </message>
</context>
<context>
    <name>CompletedDates</name>
    <message>
        <source>the catch-up state %1 names %2, after today</source>
        <translation>完了日の記録 %1 に今日より後の日付 %2 があります</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 に書き込めません: %2</translation>
    </message>
    <message>
        <source>the catch-up state %1 cannot be read (%2)</source>
        <translation>完了日の記録 %1 を読めません（%2）</translation>
    </message>
    <message>
        <source>cannot create the state folder %1: %2</source>
        <translation>状態フォルダ %1 を作成できません: %2</translation>
    </message>
    <message>
        <source>cannot lock %1: %2</source>
        <translation>%1 をロックできません: %2</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>%1: 1 file failed</source>
        <translation>%1: 1 件のファイルを取得できませんでした</translation>
    </message>
    <message>
        <source>%1: %2 files failed</source>
        <translation>%1: %2 件のファイルを取得できませんでした</translation>
    </message>
    <message>
        <source>yyyy-MM-dd</source>
        <extracomment>How the provision date is written in a notification, as a QDate format.</extracomment>
        <translation>yyyy年M月d日</translation>
    </message>
    <message>
        <source>%1 (%2): %3</source>
        <translation>%1（%2）: %3</translation>
    </message>
    <message>
        <source>%1: 1 file taken as not published</source>
        <translation>%1: 1 件のファイルを提供されていないとみなしました</translation>
    </message>
    <message>
        <source>%1: %2 files taken as not published</source>
        <translation>%1: %2 件のファイルを提供されていないとみなしました</translation>
    </message>
    <message>
        <source>%1 (404 on %2 days)</source>
        <translation>%1（%2 日にわたり 404）</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 ほか %2 件</translation>
    </message>
</context>
<context>
    <name>FetchCommand</name>
    <message>
        <source>%1: the stored password cannot be opened with %2; fetching without it</source>
        <translation>%1: 保存されたパスワードを %2 で開けません。パスワードなしで取得します</translation>
    </message>
    <message>
        <source>%1: warning: the site root %2 is plain http: the member number and password travel unencrypted; switch it to https://</source>
        <translation>%1: 警告: 接続先 URL %2 は http:// のため、会員番号とパスワードが暗号化されずに送られます。https:// に変えてください</translation>
    </message>
    <message>
        <source>an HTML page came instead of the data</source>
        <translation>データではなく HTML のページが返されました</translation>
    </message>
    <message>
        <source>not yet published (404 on %1 of %2 days; asked again tomorrow)</source>
        <translation>未公開（404 は %2 日中 %1 日目。明日もう一度確認します）</translation>
    </message>
    <message>
        <source>trying again in %1 s (%2 of %3)</source>
        <translation>%1 秒後に再試行します（%2/%3 回目）</translation>
    </message>
    <message>
        <source>the server asked to wait %1 s: not tried again in this run; the next catch-up fetches the file</source>
        <translation>サーバーが %1 秒待つよう求めたため、今回は再試行しません。次回の --catch-up で取得します</translation>
    </message>
    <message>
        <source>not yet published</source>
        <translation>未公開</translation>
    </message>
    <message>
        <source>given up: not published (404 on %1 days)</source>
        <translation>提供されていないとみなしました（%1 日にわたり 404）</translation>
    </message>
    <message>
        <source>%1: the site refused the member number or password (401); nothing more was requested. Change them in the window under オプション → 環境設定</source>
        <translation>%1: サイトが会員番号またはパスワードを拒否しました（401）。以降の要求は送っていません。ウィンドウのオプション → 環境設定で変更してください</translation>
    </message>
    <message>
        <source>%1: warning: %2</source>
        <translation>%1: 警告: %2</translation>
    </message>
</context>
<context>
    <name>FetchOutput</name>
    <message>
        <source>%1: nothing to fetch</source>
        <translation>%1: 取得対象なし</translation>
    </message>
</context>
<context>
    <name>FetchTally</name>
    <message>
        <source>%1 fetched, %2 already there, %3 skipped, %4 failed</source>
        <translation>取得 %1 件、取得済み %2 件、未取得 %3 件、失敗 %4 件</translation>
    </message>
    <message>
        <source>, %1 stopped</source>
        <translation>、中止 %1 件</translation>
    </message>
    <message>
        <source>, %1 not yet published</source>
        <translation>、未公開 %1 件</translation>
    </message>
    <message>
        <source>, %1 taken as not published</source>
        <translation>、提供されていないとみなした %1 件</translation>
    </message>
</context>
<context>
    <name>HistoryCommand</name>
    <message>
        <source>fetched</source>
        <translation>取得</translation>
    </message>
    <message>
        <source>already there</source>
        <translation>取得済み</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>失敗</translation>
    </message>
    <message>
        <source>given up</source>
        <translation>提供されていないとみなした</translation>
    </message>
    <message>
        <source>not yet published</source>
        <translation>未公開</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>skipped</source>
        <translation>未取得</translation>
    </message>
    <message>
        <source>window</source>
        <translation>ウィンドウ</translation>
    </message>
    <message>
        <source>command line</source>
        <translation>コマンドライン</translation>
    </message>
    <message>
        <source>no date</source>
        <translation>日付なし</translation>
    </message>
    <message>
        <source>%1 to %2 (%3 dates)</source>
        <translation>%1 〜 %2（%3 日分）</translation>
    </message>
    <message>
        <source>%1 to %2  %3  %4</source>
        <translation>%1 〜 %2  %3  %4</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 バイト</translation>
    </message>
    <message>
        <source>the run ended: %1</source>
        <translation>実行が中断しました: %1</translation>
    </message>
    <message>
        <source>... and %1 more files, not recorded</source>
        <translation>... ほか %1 件のファイルは記録されていません</translation>
    </message>
    <message>
        <source>%1: warning: %2 damaged line(s) of %3 skipped</source>
        <translation>%1: 警告: %3 の壊れた %2 行を読み飛ばしました</translation>
    </message>
    <message>
        <source>No run has been recorded yet.</source>
        <translation>取得履歴はまだありません。</translation>
    </message>
    <message>
        <source>No run matches.</source>
        <translation>条件に合う実行はありません。</translation>
    </message>
</context>
<context>
    <name>OptionTable</name>
    <message>
        <source>unknown option %1 for %2</source>
        <translation>%2 に %1 というオプションはありません</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>余計な引数です: %1</translation>
    </message>
    <message>
        <source>%1 given twice</source>
        <translation>%1 が 2 回指定されています</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <translation>%1 は値を取りません</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 には値が必要です</translation>
    </message>
</context>
<context>
    <name>RunHistory</name>
    <message>
        <source>a symbolic link, not followed</source>
        <translation>シンボリックリンクなので辿りません</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>the run was not added to the history %1: %2</source>
        <translation>実行を履歴 %1 に追加できませんでした: %2</translation>
    </message>
    <message>
        <source>cannot lock %1: %2</source>
        <translation>%1 をロックできません: %2</translation>
    </message>
    <message>
        <source>another program kept it locked for %1 s</source>
        <translation>別のプログラムが %1 秒間ロックしたままでした</translation>
    </message>
    <message>
        <source>the history %1 cannot be read (%2)</source>
        <translation>履歴 %1 を読めません（%2）</translation>
    </message>
</context>
<context>
    <name>Workspace</name>
    <message>
        <source>cannot read the settings file %1: %2</source>
        <translation>設定ファイル %1 を読めません: %2</translation>
    </message>
</context>
</TS>
