#include "cli/CommandLine.h"

#include <QRegularExpression>

#include <cstring>

namespace CommandLine {

namespace {

// An option with its value, written "--name value" or "--name=value".
struct TOption
{
    QString Name;
    QString Value;
};

bool TakesValue(const QString &name)
{
    return name == QLatin1String("--date") || name == QLatin1String("--from") ||
           name == QLatin1String("--to") || name == QLatin1String("--settings");
}

} // namespace

bool IsCommand(int argc, const char *const *argv)
{
    if (argc < 2 || !argv[1])
        return false;
    const char *first = argv[1];
    // Qt's own options for the window are single-dash words (-platform, -style ...).
    return first[0] != '-' || std::strncmp(first, "--", 2) == 0 || std::strcmp(first, "-h") == 0;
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

std::optional<TCommandLine> Parse(const QStringList &args, QDate today, QString &error)
{
    TCommandLine line;
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        line.Command = TCommandLine::TCommand::Help;
        return line;
    }
    if (args.isEmpty()) {
        error = QStringLiteral("no command given");
        return std::nullopt;
    }
    const QString command = args.first();
    if (command == QLatin1String("--version")) {
        if (args.size() > 1) {
            error = QStringLiteral("--version takes no arguments");
            return std::nullopt;
        }
        line.Command = TCommandLine::TCommand::Version;
        return line;
    }
    if (command == QLatin1String("fetch")) {
        line.Command = TCommandLine::TCommand::Fetch;
    } else if (command == QLatin1String("list")) {
        line.Command = TCommandLine::TCommand::List;
    } else {
        error = command.startsWith(QLatin1Char('-'))
                    ? QStringLiteral("unknown option %1").arg(command)
                    : QStringLiteral("unknown command %1").arg(command);
        return std::nullopt;
    }
    const bool fetch = line.Command == TCommandLine::TCommand::Fetch;

    const QStringList allowed =
        fetch ? QStringList{QStringLiteral("--date"), QStringLiteral("--from"),
                            QStringLiteral("--to"), QStringLiteral("--settings"),
                            QStringLiteral("--quiet")}
              : QStringList{QStringLiteral("--date"), QStringLiteral("--settings")};
    QList<TOption> options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        const qsizetype equals = arg.startsWith(QLatin1String("--")) ? arg.indexOf(u'=') : -1;
        TOption option{equals > 0 ? arg.left(equals) : arg, {}};
        if (!allowed.contains(option.Name)) {
            error = arg.startsWith(u'-')
                        ? QStringLiteral("unknown option %1 for %2").arg(option.Name, command)
                        : QStringLiteral("unexpected argument %1").arg(arg);
            return std::nullopt;
        }
        for (const TOption &seen : std::as_const(options)) {
            if (seen.Name == option.Name) {
                error = QStringLiteral("%1 given twice").arg(option.Name);
                return std::nullopt;
            }
        }
        if (!TakesValue(option.Name)) {
            if (equals > 0) {
                error = QStringLiteral("%1 takes no value").arg(option.Name);
                return std::nullopt;
            }
        } else if (equals > 0) {
            option.Value = arg.mid(equals + 1);
        } else if (i + 1 < args.size()) {
            option.Value = args[++i];
        } else {
            error = QStringLiteral("%1 needs a value").arg(option.Name);
            return std::nullopt;
        }
        options.append(option);
    }

    std::optional<QDate> date, from, to;
    for (const TOption &option : std::as_const(options)) {
        if (option.Name == QLatin1String("--settings")) {
            if (option.Value.isEmpty()) {
                error = QStringLiteral("--settings needs a file name");
                return std::nullopt;
            }
            line.SettingsFile = option.Value;
            continue;
        }
        if (option.Name == QLatin1String("--quiet")) {
            line.Quiet = true;
            continue;
        }
        const std::optional<QDate> parsed = ParseDate(option.Value);
        if (!parsed) {
            error = QStringLiteral("bad date for %1: \"%2\" (expected YYYY-MM-DD)")
                        .arg(option.Name, option.Value);
            return std::nullopt;
        }
        if (option.Name == QLatin1String("--date"))
            date = parsed;
        else if (option.Name == QLatin1String("--from"))
            from = parsed;
        else
            to = parsed;
    }
    if (date && (from || to)) {
        error = QStringLiteral("--date cannot be combined with --from or --to");
        return std::nullopt;
    }
    if (to && !from) {
        error = QStringLiteral("--to needs --from");
        return std::nullopt;
    }
    line.First = date ? *date : from ? *from : today;
    line.Last = date ? *date : to ? *to : today;
    if (line.First > line.Last) {
        error = QStringLiteral("--from %1 is after --to %2")
                    .arg(line.First.toString(Qt::ISODate), line.Last.toString(Qt::ISODate));
        return std::nullopt;
    }
    return line;
}

QString Usage(const QString &program)
{
    return QStringLiteral(
               "usage: %1\n"
               "       %1 fetch [--date YYYY-MM-DD | --from YYYY-MM-DD [--to YYYY-MM-DD]]\n"
               "              [--settings FILE] [--quiet]\n"
               "       %1 list [--date YYYY-MM-DD] [--settings FILE]\n"
               "       %1 --help | --version\n"
               "\n"
               "Without arguments the window opens. The commands need no display.\n"
               "\n"
               "  fetch       fetch every file due on the date and not yet in the save folder;\n"
               "              with --from/--to every date in turn (--to defaults to today)\n"
               "  list        show the rows for the date: status, data name, URL\n"
               "  --date      the provision date (default: today)\n"
               "  --settings  the settings file (default: as the window finds it); only read\n"
               "  --quiet     print failures only\n"
               "\n"
               "Exit status: 0 every due file is there, 1 a file failed, 2 usage error, bad date\n"
               "or unreadable settings, 128 + n after signal n (130 Ctrl-C, 143 SIGTERM).\n")
        .arg(program);
}

} // namespace CommandLine
