#include "cli/Console.h"

#include "cli/TerminalText.h"

#include <sys/ioctl.h>
#include <unistd.h>

Console::Console(std::FILE *out, std::FILE *err) : Console(out, err, ::isatty(::fileno(out)) == 1)
{
}

Console::Console(std::FILE *out, std::FILE *err, bool terminal)
    : m_out(out), m_err(err), m_terminal(terminal)
{
}

Console::~Console()
{
    EndLiveLine();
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
    if (m_live) {
        // The finished line takes the live line's place.
        Write(m_out, QStringLiteral("\r\x1b[K") + line + u'\n');
        m_live = false;
        return;
    }
    Write(m_out, line + u'\n');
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
    EndLiveLine();
    Write(m_err, line + u'\n');
}

void Console::EndLiveLine()
{
    if (!m_live)
        return;
    Write(m_out, QStringLiteral("\n"));
    m_live = false;
}

void Console::Write(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}
