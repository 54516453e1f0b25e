#include "cli/Console.h"

#include "cli/TerminalText.h"

#include <QStringList>

namespace {

// Back to the start of the live line, cleared to its end.
const QLatin1String EraseLiveLine("\r\x1b[K");

} // namespace

Console::Console(std::FILE *out, std::FILE *err)
    : Console(out, err, TakesEscapes(out),
              TJournal{IsJournalStream(out, qgetenv("JOURNAL_STREAM")),
                       IsJournalStream(err, qgetenv("JOURNAL_STREAM"))})
{
}

Console::Console(std::FILE *out, std::FILE *err, bool terminal)
    : Console(out, err, terminal, TJournal())
{
}

Console::Console(std::FILE *out, std::FILE *err, bool terminal, TJournal journal)
    : m_out(out), m_err(err), m_terminal(terminal), m_journal(journal)
{
}

Console::~Console()
{
    // The last state of the live line stays in view.
    if (m_live)
        Write(m_out, QStringLiteral("\n"));
}

void Console::Print(const QString &line)
{
    // The finished line takes the live line's place.
    if (m_live)
        Write(m_out, EraseLiveLine);
    m_live = false;
    WriteLines(m_out, m_journal.Out, TPriority::Info, line);
}

void Console::Show(const QString &line)
{
    if (!m_terminal)
        return;
    // One column spare: a line that fills the last column would wrap on some terminals.
    Write(m_out,
          QStringLiteral("\r") + TerminalText::Fit(line, Columns() - 1) + QStringLiteral("\x1b[K"));
    m_live = true;
}

void Console::Error(const QString &line)
{
    WriteToErr(TPriority::Error, line);
}

void Console::Warning(const QString &line)
{
    WriteToErr(TPriority::Warning, line);
}

void Console::WriteToErr(TPriority priority, const QString &line)
{
    if (m_live) {
        Write(m_out, EraseLiveLine);
        m_live = false;
    }
    WriteLines(m_err, m_journal.Err, priority, line);
}

void Console::WriteLines(std::FILE *stream, bool journal, TPriority priority, const QString &text)
{
    if (!journal) {
        Write(stream, text + u'\n');
        return;
    }
    // The journal reads the priority at the start of each line.
    const QString prefix = u'<' + QString::number(int(priority)) + u'>';
    QString marked;
    for (const QString &line : text.split(u'\n'))
        marked += prefix + line + u'\n';
    Write(stream, marked);
}
