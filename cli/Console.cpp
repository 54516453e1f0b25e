#include "cli/Console.h"

#include "cli/TerminalText.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// A terminal that shows escape sequences as text, as Emacs's shell buffer and many
// build consoles do, says so with TERM=dumb.
bool TakesEscapes(std::FILE *out)
{
    return ::isatty(::fileno(out)) == 1 && qgetenv("TERM") != "dumb";
}

// Back to the start of the live line, cleared to its end.
const QLatin1String EraseLiveLine("\r\x1b[K");

} // namespace

Console::Console(std::FILE *out, std::FILE *err) : Console(out, err, TakesEscapes(out)) {}

Console::Console(std::FILE *out, std::FILE *err, bool terminal)
    : m_out(out), m_err(err), m_terminal(terminal)
{
}

Console::~Console()
{
    // The last state of the live line stays in view.
    if (m_live)
        Write(m_out, QStringLiteral("\n"));
}

int Console::Columns() const
{
    winsize size{};
    if (m_terminal && ::ioctl(::fileno(m_out), TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
        return size.ws_col;
    return 80;
}

void Console::Print(const QString &line)
{
    // The finished line takes the live line's place.
    Write(m_out, (m_live ? QString(EraseLiveLine) : QString()) + line + u'\n');
    m_live = false;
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
    if (m_live) {
        Write(m_out, EraseLiveLine);
        m_live = false;
    }
    Write(m_err, line + u'\n');
}

void Console::Write(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}
