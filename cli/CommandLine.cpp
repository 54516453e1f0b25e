#include "cli/CommandLine.h"

#include "cli/OptionTable.h"
#include "util/StrParse.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <span>

namespace CommandLine {

namespace {

using TCommand = TCommandLine::TCommand;

// The texts of the command line's parser, under one name in the message catalogue.
struct TTexts
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

// The options before any command.
const TOptionDef Help{"--help", 'h'};
const TOptionDef Version{"--version", 'V'};

// The options of the commands.
// The help texts are translated where the usage text is made (QT_TRANSLATE_NOOP marks them
// for the catalogue).
const TOptionDef Date{"--date", 0, true,
                      QT_TRANSLATE_NOOP("CommandLine", "the provision date (default: today)")};
const TOptionDef From{"--from", 0, true};
const TOptionDef To{"--to", 0, true};
const TOptionDef Settings{
    "--settings", 0, true,
    QT_TRANSLATE_NOOP("CommandLine",
                      "the settings file (default: as the window finds it); only read")};
const TOptionDef Quiet{"--quiet", 'q', false,
                       QT_TRANSLATE_NOOP("CommandLine", "print failures only")};
const TOptionDef CatchUp{"--catch-up", 0, false,
                         QT_TRANSLATE_NOOP("CommandLine",
                                           "every date not yet completed of the last 31, and "
                                           "today (the\nfirst time: today only)")};

const TOptionDef Notify{
    "--notify", 0, false,
    QT_TRANSLATE_NOOP("CommandLine",
                      "a desktop notification when a file failed: how many, the first reason")};

const TOptionDef Retries{
    "--retries", 0, true,
    QT_TRANSLATE_NOOP("CommandLine",
                      "how often a file is tried again after a passing failure (default 2;\n0: "
                      "never): waits 1, 4, then 16 s, or what the server asks up to 120 s")};

const TOptionDef Failed{
    "--failed", 0, false,
    QT_TRANSLATE_NOOP("CommandLine",
                      "history: only the runs with a failure, and their failed files")};
const TOptionDef Since{
    "--since", 0, true,
    QT_TRANSLATE_NOOP("CommandLine", "history: only the runs started on that date or later")};

const TOptionDef *const FetchOptions[] = {&Date,     &From,  &To,     &CatchUp,
                                          &Settings, &Quiet, &Notify, &Retries};
const TOptionDef *const ListOptions[] = {&Date, &From, &To, &CatchUp, &Settings};
const TOptionDef *const HistoryOptions[] = {&Failed, &Since, &Settings};

// One command with the options it takes, as --help tells of it.
struct TCommandDef
{
    const char *Name;
    TCommand Command;
    std::span<const TOptionDef *const> Options;
    const char *Help;
};

const TCommandDef Commands[] = {
    {"fetch", TCommand::Fetch, FetchOptions,
     QT_TRANSLATE_NOOP("CommandLine",
                       "fetch every file due on the date and not yet in the save folder;\nwith "
                       "--from/--to every date in turn (--to defaults to today)")},
    {"list", TCommand::List, ListOptions,
     QT_TRANSLATE_NOOP("CommandLine", "show the rows for the dates as fetch would take them: "
                                      "status, data\nname, URL; nothing is fetched")},
    {"history", TCommand::History, HistoryOptions,
     QT_TRANSLATE_NOOP("CommandLine", "show the runs of the window and of fetch, newest first, "
                                      "each with\nits files and what became of them")},
};

// Qt's own options for the window, which Qt takes out of the arguments.
struct TWindowOption
{
    const char *Name;
    bool TakesValue;
};

const TWindowOption WindowOptions[] = {
    {"-platform", true},        {"-platformpluginpath", true},
    {"-platformtheme", true},   {"-plugin", true},
    {"-qwindowgeometry", true}, {"-qwindowicon", true},
    {"-qwindowtitle", true},    {"-session", true},
    {"-display", true},         {"-geometry", true},
    {"-style", true},           {"-stylesheet", true},
    {"-reverse", false},        {"-widgetcount", false},
};

// Qt's options that carry their value after "=".
const char *const JoinedWindowOptions[] = {"-style=", "-stylesheet=", "-qmljsdebugger="};

// Platforms that open the window without any X or Wayland display.
const char *const DisplaylessPlatforms[] = {"offscreen", "minimal", "minimalegl",  "vnc",
                                            "eglfs",     "linuxfb", "vkkhrdisplay"};

// How many of the leading arguments are Qt's window options with their values.
qsizetype WindowOptionCount(const QStringList &args)
{
    qsizetype i = 0;
    while (i < args.size()) {
        const QString &arg = args[i];
        const auto named = [&](const TWindowOption &o) { return arg == QLatin1String(o.Name); };
        const TWindowOption *option =
            std::find_if(std::begin(WindowOptions), std::end(WindowOptions), named);
        if (option != std::end(WindowOptions)) {
            // A value left out at the end is Qt's to overlook.
            i += option->TakesValue ? 2 : 1;
            continue;
        }
        const auto joined = [&](const char *prefix) {
            return arg.startsWith(QLatin1String(prefix));
        };
        if (std::none_of(std::begin(JoinedWindowOptions), std::end(JoinedWindowOptions), joined))
            break;
        ++i;
    }
    return qMin(i, args.size());
}

TCommandLine Asking(TCommand command)
{
    TCommandLine line;
    line.Command = command;
    return line;
}

Result<TCommandLine> Interpret(TCommand command, const QList<TGivenOption> &given, QDate today)
{
    TCommandLine line = Asking(command);
    std::optional<QDate> date, from, to;
    for (const TGivenOption &option : given) {
        if (option.Def == &Settings) {
            if (option.Value.isEmpty())
                return Fail(TTexts::tr("--settings needs a file name"));
            line.SettingsFile = option.Value;
            continue;
        }
        if (option.Def == &Quiet) {
            line.Quiet = true;
            continue;
        }
        if (option.Def == &CatchUp) {
            line.CatchUp = true;
            continue;
        }
        if (option.Def == &Notify) {
            line.Notify = true;
            continue;
        }
        if (option.Def == &Failed) {
            line.FailedOnly = true;
            continue;
        }
        if (option.Def == &Retries) {
            const StrParse::TNumber n =
                StrParse::Decimal(option.Value.toLatin1(), TCommandLine::MaxRetries);
            if (!n.Ok())
                return Fail(TTexts::tr("bad count for --retries: \"%1\" (expected 0 to %2)")
                                .arg(option.Value)
                                .arg(TCommandLine::MaxRetries));
            line.Retries = int(n.Value);
            continue;
        }
        // The rest are dates: --date, --from, --to, --since.
        const std::optional<QDate> parsed = ParseDateAsWritten(option.Value, today);
        if (!parsed) {
            return Fail(TTexts::tr("bad date for %1: \"%2\" (expected YYYY-MM-DD, YYYYMMDD, today, "
                                   "yesterday or -N for N days before today)")
                            .arg(QLatin1String(option.Def->Long), option.Value));
        }
        if (option.Def == &Since)
            line.Since = *parsed;
        else
            (option.Def == &Date ? date : option.Def == &From ? from : to) = parsed;
    }
    if (date && (from || to))
        return Fail(TTexts::tr("--date cannot be combined with --from or --to"));
    if (line.CatchUp && (date || from || to))
        return Fail(TTexts::tr("--catch-up cannot be combined with --date, --from or --to"));
    if (to && !from)
        return Fail(TTexts::tr("--to needs --from"));
    line.First = date ? *date : from ? *from : today;
    line.Last = date ? *date : to ? *to : today;
    if (line.First > line.Last) {
        return Fail(TTexts::tr("--from %1 is after --to %2")
                        .arg(line.First.toString(Qt::ISODate), line.Last.toString(Qt::ISODate)));
    }
    return line;
}

// The commands, then each option that has a help line of its own, in the tables' order,
// their texts in one column.
QString HelpLines()
{
    QList<std::pair<QString, QString>> entries;
    for (const TCommandDef &command : Commands)
        entries.append({QLatin1String(command.Name), TTexts::tr(command.Help)});
    for (const TCommandDef &command : Commands) {
        for (const TOptionDef *option : command.Options) {
            const QString name = QLatin1String(option->Long);
            const auto listed = [&](const auto &entry) { return entry.first == name; };
            if (option->Help && std::none_of(entries.begin(), entries.end(), listed))
                entries.append({name, TTexts::tr(option->Help)});
        }
    }
    qsizetype width = 0;
    for (const auto &entry : std::as_const(entries))
        width = qMax(width, entry.first.size());
    QString text;
    for (const auto &[name, help] : std::as_const(entries)) {
        const QStringList lines = help.split(u'\n');
        text += QStringLiteral("  ") + name.leftJustified(width) + QStringLiteral("  ") +
                lines.first() + u'\n';
        for (qsizetype i = 1; i < lines.size(); ++i)
            text += QString(width + 4, u' ') + lines[i] + u'\n';
    }
    return text;
}

} // namespace

bool IsCommand(int argc, const char *const *argv)
{
    QStringList args;
    for (int i = 1; i < argc && argv[i]; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return WindowOptionCount(args) < args.size();
}

bool HasDisplay(const QStringList &args, const QProcessEnvironment &environment)
{
    QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("-display"))
            return true;
        if (args[i] == QLatin1String("-platform"))
            platform = args[i + 1];
    }
    // "name:options", or several such tried in turn, separated by ";".
    for (const QString &entry : platform.split(u';')) {
        const QString name = entry.section(u':', 0, 0).trimmed();
        const auto same = [&](const char *p) { return name == QLatin1String(p); };
        if (std::any_of(std::begin(DisplaylessPlatforms), std::end(DisplaylessPlatforms), same))
            return true;
    }
    return !environment.value(QStringLiteral("DISPLAY")).isEmpty() ||
           !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

std::optional<QDate> ParseDate(const QString &text)
{
    // Exactly four, two and two ASCII digits: no signs, spaces, times or other digits.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDate> ParseDateAsWritten(const QString &text, QDate today)
{
    if (text.compare(QLatin1String("today"), Qt::CaseInsensitive) == 0)
        return today;
    if (text.compare(QLatin1String("yesterday"), Qt::CaseInsensitive) == 0)
        return today.addDays(-1);
    static const QRegularExpression daysBefore(QStringLiteral("^-([0-9]{1,5})$"));
    if (const QRegularExpressionMatch m = daysBefore.match(text); m.hasMatch()) {
        const QDate date = today.addDays(-m.captured(1).toInt());
        return date.isValid() ? std::optional(date) : std::nullopt;
    }
    static const QRegularExpression compact(QStringLiteral("^([0-9]{4})([0-9]{2})([0-9]{2})$"));
    if (const QRegularExpressionMatch m = compact.match(text); m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        return date.isValid() ? std::optional(date) : std::nullopt;
    }
    return ParseDate(text);
}

Result<TCommandLine> Parse(const QStringList &args, QDate today)
{
    const auto asksForHelp = [](const QString &arg) { return OptionTable::Names(Help, arg); };
    if (std::any_of(args.begin(), args.end(), asksForHelp))
        return Asking(TCommand::Help);
    if (args.isEmpty())
        return Fail(TTexts::tr("no command given"));
    const QString &first = args.first();
    if (OptionTable::Names(Version, first)) {
        if (args.size() > 1)
            return Fail(TTexts::tr("%1 takes no arguments").arg(first));
        return Asking(TCommand::Version);
    }
    const auto named = [&](const TCommandDef &c) { return first == QLatin1String(c.Name); };
    const TCommandDef *command = std::find_if(std::begin(Commands), std::end(Commands), named);
    if (command == std::end(Commands)) {
        // The window's own options go with no command.
        const qsizetype window = WindowOptionCount(args);
        if (window > 0 && window < args.size())
            return Fail(
                TTexts::tr("unexpected argument %1 after the window's options").arg(args[window]));
        return Fail(first.startsWith(u'-') ? TTexts::tr("unknown option %1").arg(first)
                                           : TTexts::tr("unknown command %1").arg(first));
    }
    const Result<QList<TGivenOption>> given =
        OptionTable::Parse(args.mid(1), command->Options, first);
    if (!given)
        return Fail(given.error());
    return Interpret(command->Command, *given, today);
}

QString Usage(const QString &program)
{
    return TTexts::tr(
               "usage: %1\n"
               "       %1 fetch [--date DATE | --from DATE [--to DATE] | --catch-up]\n"
               "              [--settings FILE] [-q | --quiet] [--notify] [--retries N]\n"
               "       %1 list [--date DATE | --from DATE [--to DATE] | --catch-up]\n"
               "              [--settings FILE]\n"
               "       %1 history [--failed] [--since DATE] [--settings FILE]\n"
               "       %1 -h | --help | -V | --version\n"
               "\n"
               "Without arguments the window opens. The commands need no display.\n"
               "DATE: YYYY-MM-DD, YYYYMMDD, today, yesterday, or -N for N days before today.\n"
               "\n")
               .arg(program) +
           HelpLines() +
           TTexts::tr(
               "\n"
               "Exit status: 0 every due file is there or not (yet) published, 1 a file failed,\n"
               "2 usage error, bad date, no or unreadable settings file or no display for the\n"
               "window, 75 another fetch with the same settings file kept running for 5 s,\n"
               "128 + n after signal n (130 Ctrl-C, 143 SIGTERM).\n");
}

} // namespace CommandLine
