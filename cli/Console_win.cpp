#include "cli/Console.h"

#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// The console behind `stream`; nullptr when it goes elsewhere (a pipe, a file, NUL).
HANDLE ConsoleOf(std::FILE *stream)
{
    const int fd = ::_fileno(stream);
    if (fd < 0)
        return nullptr;
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) ? handle : nullptr;
}

} // namespace

// A console takes escape sequences once asked to (Windows 10 and later); an older one
// gets the plain lines, as a pipe does.
bool Console::TakesEscapes(std::FILE *out)
{
    HANDLE console = ConsoleOf(out);
    DWORD mode = 0;
    if (console == nullptr || qgetenv("TERM") == "dumb" || !::GetConsoleMode(console, &mode))
        return false;
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

int Console::Columns() const
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    HANDLE console = m_terminal ? ConsoleOf(m_out) : nullptr;
    if (console != nullptr && ::GetConsoleScreenBufferInfo(console, &info)) {
        const int columns = info.srWindow.Right - info.srWindow.Left + 1;
        if (columns > 1)
            return columns;
    }
    return 80;
}

bool Console::IsJournalStream(std::FILE *, const QByteArray &)
{
    return false; // Windows has no journal
}

void Console::Write(std::FILE *stream, const QString &text)
{
    // A console gets the text as UTF-16, which it shows whatever its code page is, and
    // without changing that code page for the programs that share the console.
    if (HANDLE console = ConsoleOf(stream)) {
        std::fflush(stream);
        const auto *data = reinterpret_cast<const wchar_t *>(text.utf16());
        qsizetype left = text.size();
        while (left > 0) {
            DWORD chunk = DWORD(qMin<qsizetype>(left, 8192));
            // A character of two code units is never cut in two.
            if (qsizetype(chunk) < left && QChar::isHighSurrogate(data[chunk - 1]))
                --chunk;
            DWORD written = 0;
            if (!::WriteConsoleW(console, data, chunk, &written, nullptr) || written == 0)
                return;
            data += written;
            left -= written;
        }
        return;
    }
    // Elsewhere the bytes are those of Linux: UTF-8, lines ended by LF alone.
    ::_setmode(::_fileno(stream), _O_BINARY);
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}
