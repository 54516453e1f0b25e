#include "cli/Console.h"

#include <QList>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// A terminal that shows escape sequences as text, as Emacs's shell buffer and many
// build consoles do, says so with TERM=dumb.
bool Console::TakesEscapes(std::FILE *out)
{
    return ::isatty(::fileno(out)) == 1 && qgetenv("TERM") != "dumb";
}

int Console::Columns() const
{
    winsize size{};
    if (m_terminal && ::ioctl(::fileno(m_out), TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
        return size.ws_col;
    return 80;
}

bool Console::IsJournalStream(std::FILE *stream, const QByteArray &journalStream)
{
    const QList<QByteArray> ids = journalStream.split(':');
    if (ids.size() != 2)
        return false;
    bool deviceOk = false;
    bool inodeOk = false;
    const qulonglong device = ids[0].toULongLong(&deviceOk);
    const qulonglong inode = ids[1].toULongLong(&inodeOk);
    struct stat st;
    return deviceOk && inodeOk && ::fstat(::fileno(stream), &st) == 0 &&
           qulonglong(st.st_dev) == device && qulonglong(st.st_ino) == inode;
}

void Console::Write(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}
