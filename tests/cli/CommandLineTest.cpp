#include "cli/CommandLine.h"

#include <QTest>

namespace {

const QDate Today(2000, 5, 16);

} // namespace

class CommandLineTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commandOrWindow_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("command");
        QTest::newRow("no arguments open the window") << QStringList{} << false;
        QTest::newRow("Qt's own options open the window")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")} << false;
        QTest::newRow("a command word") << QStringList{QStringLiteral("fetch")} << true;
        QTest::newRow("an unknown word is a command, to be refused")
            << QStringList{QStringLiteral("fech")} << true;
        QTest::newRow("a double-dash option") << QStringList{QStringLiteral("--version")} << true;
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << true;
        QTest::newRow("-V") << QStringList{QStringLiteral("-V")} << true;
        QTest::newRow("an unknown short option, to be refused")
            << QStringList{QStringLiteral("-x")} << true;
        QTest::newRow("Qt's option with its value joined")
            << QStringList{QStringLiteral("-style=Fusion"), QStringLiteral("-reverse")} << false;
        QTest::newRow("an unknown option after Qt's own, to be refused")
            << QStringList{QStringLiteral("-style"), QStringLiteral("Fusion"), QStringLiteral("-x")}
            << true;
        QTest::newRow("a command after Qt's own options, to be refused")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                           QStringLiteral("fetch")}
            << true;
    }

    void commandOrWindow()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, command);
        QList<QByteArray> bytes{"quarvin"};
        for (const QString &arg : std::as_const(args))
            bytes.append(arg.toUtf8());
        std::vector<const char *> argv;
        for (const QByteArray &b : std::as_const(bytes))
            argv.push_back(b.constData());
        argv.push_back(nullptr);
        QCOMPARE(CommandLine::IsCommand(int(bytes.size()), argv.data()), command);
    }

    void datesAreStrictlyYearMonthDay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date"); // invalid: refused
        QTest::newRow("a plain date") << QStringLiteral("2000-05-14") << QDate(2000, 5, 14);
        QTest::newRow("a leap day") << QStringLiteral("2000-02-29") << QDate(2000, 2, 29);
        QTest::newRow("no leap day in 1900") << QStringLiteral("1900-02-29") << QDate();
        QTest::newRow("month 13") << QStringLiteral("2000-13-01") << QDate();
        QTest::newRow("day 0") << QStringLiteral("2000-05-00") << QDate();
        QTest::newRow("one-digit month") << QStringLiteral("2000-5-14") << QDate();
        QTest::newRow("a time after the date") << QStringLiteral("2000-05-14T00:00") << QDate();
        QTest::newRow("a space after the date") << QStringLiteral("2000-05-14 ") << QDate();
        QTest::newRow("a sign") << QStringLiteral("+2000-05-14") << QDate();
        QTest::newRow("digits of another script") << QStringLiteral("２０００-05-14") << QDate();
        QTest::newRow("slashes") << QStringLiteral("2000/05/14") << QDate();
        QTest::newRow("empty") << QString() << QDate();
    }

    void datesAreStrictlyYearMonthDay()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        const std::optional<QDate> parsed = CommandLine::ParseDate(text);
        QCOMPARE(parsed.has_value(), date.isValid());
        if (parsed)
            QCOMPARE(*parsed, date);
    }

    // Today is fixed at 2000-05-16 here; the real program's runs get theirs from
    // QUARVIN_TEST_TODAY (CliDateFormsTest).
    void datesAsPeopleWriteThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("date"); // invalid: refused
        const QDate leapMarch(2000, 3, 1);
        QTest::newRow("YYYY-MM-DD") << QStringLiteral("2000-05-14") << Today << QDate(2000, 5, 14);
        QTest::newRow("YYYYMMDD, as file names carry it")
            << QStringLiteral("20000514") << Today << QDate(2000, 5, 14);
        QTest::newRow("today") << QStringLiteral("today") << Today << Today;
        QTest::newRow("yesterday") << QStringLiteral("yesterday") << Today << QDate(2000, 5, 15);
        QTest::newRow("words in any letter case")
            << QStringLiteral("YesterDay") << Today << QDate(2000, 5, 15);
        QTest::newRow("-3: three days before today")
            << QStringLiteral("-3") << Today << QDate(2000, 5, 13);
        QTest::newRow("-0 is today") << QStringLiteral("-0") << Today << Today;
        QTest::newRow("yesterday across a leap day")
            << QStringLiteral("yesterday") << leapMarch << QDate(2000, 2, 29);
        QTest::newRow("-366 across a year boundary")
            << QStringLiteral("-366") << leapMarch << QDate(1999, 3, 1);
        QTest::newRow("-N of five digits")
            << QStringLiteral("-99999") << Today << Today.addDays(-99999);
        QTest::newRow("-N of six digits is refused")
            << QStringLiteral("-100000") << Today << QDate();
        QTest::newRow("YYYYMMDD that names no day")
            << QStringLiteral("20000230") << Today << QDate();
        QTest::newRow("seven digits") << QStringLiteral("2000514") << Today << QDate();
        QTest::newRow("nine digits") << QStringLiteral("200005140") << Today << QDate();
        QTest::newRow("+N") << QStringLiteral("+1") << Today << QDate();
        QTest::newRow("a lone minus") << QStringLiteral("-") << Today << QDate();
        QTest::newRow("a space inside -N") << QStringLiteral("- 1") << Today << QDate();
        QTest::newRow("tomorrow") << QStringLiteral("tomorrow") << Today << QDate();
        QTest::newRow("today with a space") << QStringLiteral("today ") << Today << QDate();
        QTest::newRow("digits of another script")
            << QStringLiteral("２００００５１４") << Today << QDate();
        QTest::newRow("empty") << QString() << Today << QDate();
    }

    void datesAsPeopleWriteThem()
    {
        QFETCH(QString, text);
        QFETCH(QDate, today);
        QFETCH(QDate, date);
        const std::optional<QDate> parsed = CommandLine::ParseDateAsWritten(text, today);
        QCOMPARE(parsed.has_value(), date.isValid());
        if (parsed)
            QCOMPARE(*parsed, date);
    }

    void parsesCommands_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("command");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("quiet");
        using C = TCommandLine::TCommand;
        const QDate d14(2000, 5, 14);
        QTest::newRow("fetch defaults to today")
            << QStringList{QStringLiteral("fetch")} << int(C::Fetch) << Today << Today << QString()
            << false;
        QTest::newRow("fetch one date, quiet, settings")
            << QStringList{QStringLiteral("fetch"),      QStringLiteral("--quiet"),
                           QStringLiteral("--date"),     QStringLiteral("2000-05-14"),
                           QStringLiteral("--settings"), QStringLiteral("a.ini")}
            << int(C::Fetch) << d14 << d14 << QStringLiteral("a.ini") << true;
        QTest::newRow("a range runs to today without --to")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("--from=2000-05-14")}
            << int(C::Fetch) << d14 << Today << QString() << false;
        QTest::newRow("a range of one day")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("--from"),
                           QStringLiteral("2000-05-14"), QStringLiteral("--to"),
                           QStringLiteral("2000-05-14")}
            << int(C::Fetch) << d14 << d14 << QString() << false;
        QTest::newRow("list with a date")
            << QStringList{QStringLiteral("list"), QStringLiteral("--date"),
                           QStringLiteral("2000-05-14")}
            << int(C::List) << d14 << d14 << QString() << false;
        QTest::newRow("list with a range")
            << QStringList{QStringLiteral("list"), QStringLiteral("--from"),
                           QStringLiteral("2000-05-14")}
            << int(C::List) << d14 << Today << QString() << false;
        QTest::newRow("a range in the other forms")
            << QStringList{QStringLiteral("list"), QStringLiteral("--from"), QStringLiteral("-2"),
                           QStringLiteral("--to=yesterday")}
            << int(C::List) << d14 << QDate(2000, 5, 15) << QString() << false;
        QTest::newRow("--help wins over everything else")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("--bad"),
                           QStringLiteral("--help")}
            << int(C::Help) << QDate() << QDate() << QString() << false;
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << int(C::Version)
                                   << QDate() << QDate() << QString() << false;
        QTest::newRow("-q for --quiet")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("-q")} << int(C::Fetch) << Today
            << Today << QString() << true;
        QTest::newRow("-h after a command")
            << QStringList{QStringLiteral("list"), QStringLiteral("-h")} << int(C::Help) << QDate()
            << QDate() << QString() << false;
        QTest::newRow("-V") << QStringList{QStringLiteral("-V")} << int(C::Version) << QDate()
                            << QDate() << QString() << false;
    }

    void parsesCommands()
    {
        QFETCH(QStringList, args);
        QFETCH(int, command);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, settings);
        QFETCH(bool, quiet);
        const Result<TCommandLine> line = CommandLine::Parse(args, Today);
        QVERIFY2(line, qPrintable(line.error()));
        QCOMPARE(int(line->Command), command);
        if (first.isValid()) {
            QCOMPARE(line->First, first);
            QCOMPARE(line->Last, last);
        }
        QCOMPARE(line->SettingsFile, settings);
        QCOMPARE(line->Quiet, quiet);
        QVERIFY(!line->CatchUp);
    }

    void parsesCatchUp_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("fetch") << QStringList{QStringLiteral("fetch"),
                                              QStringLiteral("--catch-up")};
        QTest::newRow("list") << QStringList{QStringLiteral("list"), QStringLiteral("--catch-up")};
    }

    void parsesCatchUp()
    {
        QFETCH(QStringList, args);
        const Result<TCommandLine> line = CommandLine::Parse(args, Today);
        QVERIFY2(line, qPrintable(line.error()));
        QVERIFY(line->CatchUp);
    }

    void parsesHistory_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("failedOnly");
        QTest::addColumn<QDate>("since");
        QTest::newRow("every run") << QStringList{QStringLiteral("history")} << false << QDate();
        QTest::newRow("failed runs since a date, joined")
            << QStringList{QStringLiteral("history"), QStringLiteral("--failed"),
                           QStringLiteral("--since=2000-05-14")}
            << true << QDate(2000, 5, 14);
    }

    void parsesHistory()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, failedOnly);
        QFETCH(QDate, since);
        const Result<TCommandLine> line = CommandLine::Parse(args, Today);
        QVERIFY2(line, qPrintable(line.error()));
        QCOMPARE(line->Command, TCommandLine::TCommand::History);
        QCOMPARE(line->FailedOnly, failedOnly);
        QCOMPARE(line->Since, since);
    }

    void readsTheRetryCount_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("retries");
        QTest::newRow("two by default") << QStringList{QStringLiteral("fetch")} << 2;
        QTest::newRow("none") << QStringList{QStringLiteral("fetch"), QStringLiteral("--retries"),
                                             QStringLiteral("0")}
                              << 0;
        QTest::newRow("the most, joined")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("--retries=100")} << 100;
    }

    void readsTheRetryCount()
    {
        QFETCH(QStringList, args);
        QFETCH(int, retries);
        const Result<TCommandLine> line = CommandLine::Parse(args, Today);
        QVERIFY2(line, qPrintable(line.error()));
        QCOMPARE(line->Retries, retries);
    }

    void refusesWhatItCannotMeanWithOneLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("no command") << QStringList{} << QStringLiteral("no command given");
        QTest::newRow("--date and --from together")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("--date"),
                           QStringLiteral("2000-05-14"), QStringLiteral("--from"),
                           QStringLiteral("2000-05-14")}
            << QStringLiteral("--date cannot be combined with --from or --to");
        QTest::newRow("--to without --from")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("--to"),
                           QStringLiteral("2000-05-14")}
            << QStringLiteral("--to needs --from");
        QTest::newRow("a range that runs backwards")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("--from"),
                           QStringLiteral("2000-05-17")}
            << QStringLiteral("--from 2000-05-17 is after --to 2000-05-16");
        QTest::newRow("an option given twice")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("--quiet"),
                           QStringLiteral("--quiet")}
            << QStringLiteral("--quiet given twice");
        QTest::newRow("an option without its value")
            << QStringList{QStringLiteral("list"), QStringLiteral("--settings")}
            << QStringLiteral("--settings needs a value");
        QTest::newRow("an empty settings name")
            << QStringList{QStringLiteral("list"), QStringLiteral("--settings=")}
            << QStringLiteral("--settings needs a file name");
        QTest::newRow("a value for a switch")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("--quiet=yes")}
            << QStringLiteral("--quiet takes no value");
        QTest::newRow("--catch-up with a date")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("--catch-up"),
                           QStringLiteral("--date"), QStringLiteral("2000-05-14")}
            << QStringLiteral("--catch-up cannot be combined with --date, --from or --to");
        QTest::newRow("--catch-up with a range, for list")
            << QStringList{QStringLiteral("list"), QStringLiteral("--from"),
                           QStringLiteral("2000-05-14"), QStringLiteral("--catch-up")}
            << QStringLiteral("--catch-up cannot be combined with --date, --from or --to");
        QTest::newRow("a bad date for --since")
            << QStringList{QStringLiteral("history"), QStringLiteral("--since"),
                           QStringLiteral("2000-5-14")}
            << QStringLiteral("bad date for --since: \"2000-5-14\" (expected YYYY-MM-DD, "
                              "YYYYMMDD, today, yesterday or -N for N days before today)");
        QTest::newRow("a range that runs backwards in the other forms")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("--from"),
                           QStringLiteral("today"), QStringLiteral("--to"), QStringLiteral("-1")}
            << QStringLiteral("--from 2000-05-16 is after --to 2000-05-15");
        QTest::newRow("--since is history's only")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("--since"),
                           QStringLiteral("2000-05-14")}
            << QStringLiteral("unknown option --since for fetch");
        QTest::newRow("a stray word")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("today")}
            << QStringLiteral("unexpected argument today");
        QTest::newRow("arguments after --version")
            << QStringList{QStringLiteral("--version"), QStringLiteral("x")}
            << QStringLiteral("--version takes no arguments");
        QTest::newRow("arguments after -V")
            << QStringList{QStringLiteral("-V"), QStringLiteral("-q")}
            << QStringLiteral("-V takes no arguments");
        QTest::newRow("an unknown short option without a command")
            << QStringList{QStringLiteral("-x")} << QStringLiteral("unknown option -x");
        QTest::newRow("a short option of fetch without a command")
            << QStringList{QStringLiteral("-q")} << QStringLiteral("unknown option -q");
        QTest::newRow("an unknown short option of a command")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("-d")}
            << QStringLiteral("unknown option -d for fetch");
        QTest::newRow("-q is fetch's only")
            << QStringList{QStringLiteral("list"), QStringLiteral("-q")}
            << QStringLiteral("unknown option -q for list");
        QTest::newRow("the short and the long form together")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("--quiet"), QStringLiteral("-q")}
            << QStringLiteral("-q given twice");
        QTest::newRow("a short form takes no joined value")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("-q=1")}
            << QStringLiteral("unknown option -q=1 for fetch");
        for (const char *count : {"-1", "101", "two", "", "1.5"}) {
            QTest::addRow("a retry count of \"%s\"", count)
                << QStringList{QStringLiteral("fetch"),
                               QStringLiteral("--retries=") + QLatin1String(count)}
                << QStringLiteral("bad count for --retries: \"%1\" (expected 0 to 100)")
                       .arg(QLatin1String(count));
        }
        QTest::newRow("--retries is fetch's only")
            << QStringList{QStringLiteral("list"), QStringLiteral("--retries"), QStringLiteral("1")}
            << QStringLiteral("unknown option --retries for list");
        QTest::newRow("an unknown option after Qt's own")
            << QStringList{QStringLiteral("-style"), QStringLiteral("Fusion"),
                           QStringLiteral("--bogus")}
            << QStringLiteral("unexpected argument --bogus after the window's options");
    }

    void refusesWhatItCannotMeanWithOneLine()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        const Result<TCommandLine> line = CommandLine::Parse(args, Today);
        QVERIFY(!line);
        QCOMPARE(line.error(), error);
    }

    void windowNeedsADisplayOrAPlatformWithoutOne_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("environment"); // NAME=value
        QTest::addColumn<bool>("display");
        QTest::newRow("nothing at all") << QStringList{} << QStringList{} << false;
        QTest::newRow("an empty DISPLAY")
            << QStringList{} << QStringList{QStringLiteral("DISPLAY=")} << false;
        QTest::newRow("X") << QStringList{} << QStringList{QStringLiteral("DISPLAY=:0")} << true;
        QTest::newRow("Wayland") << QStringList{}
                                 << QStringList{QStringLiteral("WAYLAND_DISPLAY=wayland-0")}
                                 << true;
        QTest::newRow("offscreen, as the tests run the window")
            << QStringList{} << QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen")} << true;
        QTest::newRow("vnc with its options")
            << QStringList{} << QStringList{QStringLiteral("QT_QPA_PLATFORM=vnc:size=800x600")}
            << true;
        QTest::newRow("X, then offscreen when X fails")
            << QStringList{} << QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb;offscreen")}
            << true;
        QTest::newRow("X asked for without a display")
            << QStringList{} << QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb")} << false;
        QTest::newRow("-platform offscreen")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")}
            << QStringList{} << true;
        QTest::newRow("-platform xcb over an offscreen environment")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")}
            << QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen")} << false;
        QTest::newRow("-display") << QStringList{QStringLiteral("-display"), QStringLiteral(":1")}
                                  << QStringList{} << true;
    }

    void windowNeedsADisplayOrAPlatformWithoutOne()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, environment);
        QFETCH(bool, display);
        QProcessEnvironment env;
        for (const QString &entry : std::as_const(environment))
            env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        QCOMPARE(CommandLine::HasDisplay(args, env), display);
    }

    // The lines under the synopsis come from the option tables.
    void usageReadsAsWritten()
    {
        QCOMPARE(
            CommandLine::Usage(QStringLiteral("quarvin")),
            QStringLiteral(
                "usage: quarvin\n"
                "       quarvin fetch [--date DATE | --from DATE [--to DATE] | --catch-up]\n"
                "              [--settings FILE] [-q | --quiet] [--notify] [--retries N]\n"
                "       quarvin list [--date DATE | --from DATE [--to DATE] | --catch-up]\n"
                "              [--settings FILE]\n"
                "       quarvin history [--failed] [--since DATE] [--settings FILE]\n"
                "       quarvin -h | --help | -V | --version\n"
                "\n"
                "Without arguments the window opens. The commands need no display.\n"
                "DATE: YYYY-MM-DD, YYYYMMDD, today, yesterday, or -N for N days before today.\n"
                "\n"
                "  fetch       fetch every file due on the date and not yet in the save folder;\n"
                "              with --from/--to every date in turn (--to defaults to today)\n"
                "  list        show the rows for the dates as fetch would take them: status, data\n"
                "              name, URL; nothing is fetched\n"
                "  history     show the runs of the window and of fetch, newest first, each with\n"
                "              its files and what became of them\n"
                "  --date      the provision date (default: today)\n"
                "  --catch-up  every date not yet completed of the last 31, and today (the\n"
                "              first time: today only)\n"
                "  --settings  the settings file (default: as the window finds it); only read\n"
                "  --quiet     print failures only\n"
                "  --notify    a desktop notification when a file failed: how many, the first "
                "reason\n"
                "  --retries   how often a file is tried again after a passing failure (default "
                "2;\n"
                "              0: never): waits 1, 4, then 16 s, or what the server asks up to 120 "
                "s\n"
                "  --failed    history: only the runs with a failure, and their failed files\n"
                "  --since     history: only the runs started on that date or later\n"
                "\n"
                "Exit status: 0 every due file is there or not (yet) published, 1 a file failed,\n"
                "2 usage error, bad date, no or unreadable settings file or no display for the\n"
                "window, 75 another fetch with the same settings file kept running for 5 s,\n"
                "128 + n after signal n (130 Ctrl-C, 143 SIGTERM).\n"));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
