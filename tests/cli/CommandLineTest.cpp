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
        QTest::newRow("--help wins over everything else")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("--bad"),
                           QStringLiteral("--help")}
            << int(C::Help) << QDate() << QDate() << QString() << false;
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << int(C::Version)
                                   << QDate() << QDate() << QString() << false;
    }

    void parsesCommands()
    {
        QFETCH(QStringList, args);
        QFETCH(int, command);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, settings);
        QFETCH(bool, quiet);
        QString error;
        const std::optional<TCommandLine> line = CommandLine::Parse(args, Today, error);
        QVERIFY2(line, qPrintable(error));
        QCOMPARE(int(line->Command), command);
        if (first.isValid()) {
            QCOMPARE(line->First, first);
            QCOMPARE(line->Last, last);
        }
        QCOMPARE(line->SettingsFile, settings);
        QCOMPARE(line->Quiet, quiet);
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
        QTest::newRow("a range for list")
            << QStringList{QStringLiteral("list"), QStringLiteral("--from"),
                           QStringLiteral("2000-05-14")}
            << QStringLiteral("unknown option --from for list");
        QTest::newRow("a stray word")
            << QStringList{QStringLiteral("fetch"), QStringLiteral("today")}
            << QStringLiteral("unexpected argument today");
        QTest::newRow("arguments after --version")
            << QStringList{QStringLiteral("--version"), QStringLiteral("x")}
            << QStringLiteral("--version takes no arguments");
    }

    void refusesWhatItCannotMeanWithOneLine()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        QString message;
        QVERIFY(!CommandLine::Parse(args, Today, message));
        QCOMPARE(message, error);
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
