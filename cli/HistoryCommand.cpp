#include "cli/HistoryCommand.h"

#include "cli/Console.h"
#include "cli/TerminalText.h"
#include "settings/RunHistory.h"

#include <QStringList>

#include <array>

namespace {

// The outcome as the plain lines give it: its name in the history file.
QString OutcomeName(const THistoryFile &file)
{
    if (file.Outcome == THistoryOutcome::Unknown)
        return file.OutcomeName;
    return HistoryOutcomeName::Of(file.Outcome);
}

// The outcome in words, for a terminal.
QString OutcomeText(const THistoryFile &file)
{
    switch (file.Outcome) {
    case THistoryOutcome::Fetched:
        return HistoryCommand::tr("fetched");
    case THistoryOutcome::AlreadyThere:
        return HistoryCommand::tr("already there");
    case THistoryOutcome::Failed:
        return HistoryCommand::tr("failed");
    case THistoryOutcome::GivenUp:
        return HistoryCommand::tr("given up");
    case THistoryOutcome::NotYetPublished:
        return HistoryCommand::tr("not yet published");
    case THistoryOutcome::Stopped:
        return HistoryCommand::tr("stopped");
    case THistoryOutcome::Skipped:
        return HistoryCommand::tr("skipped");
    case THistoryOutcome::Unknown:
        break;
    }
    // A later version's outcome, by its name.
    return QString(file.OutcomeName).replace(u'-', u' ');
}

// The size of a fetched file, or the reason of any other outcome.
QString Detail(const THistoryFile &file)
{
    if (file.Outcome == THistoryOutcome::Fetched)
        return file.Size >= 0 ? QString::number(file.Size) : QString();
    return file.Reason;
}

QString FrontEndText(const QString &frontEnd)
{
    if (frontEnd == THistoryRun::Window)
        return HistoryCommand::tr("window");
    if (frontEnd == THistoryRun::CommandLine)
        return HistoryCommand::tr("command line");
    return frontEnd;
}

QString Plain(const QString &text)
{
    return TerminalText::Printable(text);
}

// The lines of one run, fields separated by tabs.
QStringList PlainLines(const THistoryRun &run)
{
    const QStringList head{Plain(run.Start.toString(Qt::ISODate)),
                           Plain(run.End.toString(Qt::ISODate)), Plain(run.FrontEnd)};
    QStringList lines;
    for (const THistoryFile &file : run.Files) {
        lines.append((head + QStringList{file.Date.toString(Qt::ISODate), Plain(file.Title),
                                         Plain(file.FileName), Plain(OutcomeName(file)),
                                         Plain(Detail(file))})
                         .join(u'\t'));
    }
    const QString failure = run.FailureOfItsOwn();
    if (lines.isEmpty() || !failure.isEmpty()) {
        lines.append((head + QStringList{QString(), QString(), QString(),
                                         failure.isEmpty() ? QStringLiteral("none")
                                                           : QStringLiteral("failed"),
                                         Plain(failure)})
                         .join(u'\t'));
    }
    return lines;
}

QString DatesText(const QList<QDate> &dates)
{
    if (dates.isEmpty())
        return HistoryCommand::tr("no date");
    if (dates.size() == 1)
        return dates.first().toString(Qt::ISODate);
    return HistoryCommand::tr("%1 to %2 (%3 dates)")
        .arg(dates.first().toString(Qt::ISODate), dates.last().toString(Qt::ISODate),
             QString::number(dates.size()));
}

// A run as a terminal shows it: a line for the run, then its files in aligned columns.
QStringList TerminalLines(const THistoryRun &run)
{
    const QString end = run.End.date() == run.Start.date()
                            ? run.End.toString(QStringLiteral("HH:mm:ss"))
                            : run.End.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QStringList lines{HistoryCommand::tr("%1 to %2  %3  %4")
                          .arg(run.Start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                               run.End.isValid() ? end : QStringLiteral("?"),
                               Plain(FrontEndText(run.FrontEnd)), DatesText(run.Dates))};
    using TLine = std::array<QString, 5>;
    QList<TLine> files;
    for (const THistoryFile &file : run.Files) {
        const QString outcome = OutcomeText(file);
        QString detail = Detail(file);
        if (file.Outcome == THistoryOutcome::Fetched && !detail.isEmpty())
            detail = HistoryCommand::tr("%1 bytes").arg(detail);
        files.append({outcome, file.Date.toString(Qt::ISODate), Plain(file.Title),
                      Plain(file.FileName), Plain(detail)});
    }
    std::array<int, 4> widths{};
    for (const TLine &line : std::as_const(files)) {
        for (size_t c = 0; c < widths.size(); ++c)
            widths[c] = qMax(widths[c], TerminalText::Width(line[c]));
    }
    for (const TLine &line : std::as_const(files)) {
        QString text = QStringLiteral("  ");
        for (size_t c = 0; c < widths.size(); ++c)
            text += TerminalText::PadRight(line[c], widths[c]) + QStringLiteral("  ");
        lines.append((text + line[4]).trimmed().prepend(QStringLiteral("  ")));
    }
    if (const QString failure = run.FailureOfItsOwn(); !failure.isEmpty())
        lines.append(QStringLiteral("  ") +
                     HistoryCommand::tr("the run ended: %1").arg(Plain(failure)));
    if (run.FilesLeftOut > 0)
        lines.append(
            QStringLiteral("  ") +
            HistoryCommand::tr("... and %1 more files, not recorded").arg(run.FilesLeftOut));
    return lines;
}

} // namespace

HistoryCommand::HistoryCommand(const RunHistory &history, QString settingsFile, Console &console,
                               QString program)
    : m_history(history), m_settingsFile(std::move(settingsFile)), m_console(console),
      m_program(std::move(program))
{
}

int HistoryCommand::Run()
{
    const Result<THistory> history = m_history.Read(m_settingsFile);
    if (!history) {
        m_console.Error(Plain(m_program + QStringLiteral(": ") + history.error()));
        return UsageError;
    }
    if (history->Damaged > 0) {
        m_console.Warning(Plain(tr("%1: warning: %2 damaged line(s) of %3 skipped")
                                    .arg(m_program, QString::number(history->Damaged),
                                         m_history.FileFor(m_settingsFile))));
    }
    const QList<THistoryRun> runs = HistoryToShow(history->Runs, FailedOnly, Since);
    if (runs.isEmpty()) {
        if (m_console.IsTerminal())
            m_console.Print(history->Runs.isEmpty() ? tr("No run has been recorded yet.")
                                                    : tr("No run matches."));
        return Success;
    }
    for (const THistoryRun &run : std::as_const(runs)) {
        const QStringList lines = m_console.IsTerminal() ? TerminalLines(run) : PlainLines(run);
        for (const QString &line : lines)
            m_console.Print(line);
    }
    return Success;
}
