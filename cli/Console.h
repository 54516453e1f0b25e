#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

// The command line's output: results on standard output, errors and failures on standard
// error, and on a terminal one live line that the next output replaces. Only that live
// line writes escape sequences. Every line is flushed at once, so a log shows it even if
// the process is stopped. A reader that went away (a closed pipe) costs nothing but the
// output. A pipe or a file gets the text in the locale's encoding (UTF-8), on Windows
// UTF-8 too; a Windows console gets it through WriteConsoleW (Console_win.cpp).
//
// A stream that is the systemd journal's (JOURNAL_STREAM names it) gets each line marked
// with its priority, as sd-daemon(3) describes: "<3>" for an error or a failure, "<4>" for
// a warning, "<6>" for an ordinary line, so that `journalctl -p err` shows the failures.
class Console
{
public:
    // Which of the two streams are the journal's.
    struct TJournal
    {
        bool Out = false;
        bool Err = false;
    };

    // Standard output counts as a terminal when it is one and TERM is not "dumb"; a stream
    // is the journal's when JOURNAL_STREAM names it.
    Console(std::FILE *out = stdout, std::FILE *err = stderr);
    Console(std::FILE *out, std::FILE *err, bool terminal);
    Console(std::FILE *out, std::FILE *err, bool terminal, TJournal journal);
    ~Console();
    Console(const Console &) = delete;
    Console &operator=(const Console &) = delete;

    // True when standard output is a terminal that takes escape sequences.
    bool IsTerminal() const { return m_terminal; }
    // The terminal's width in columns; 80 when it does not say.
    int Columns() const;

    // A finished line on standard output.
    void Print(const QString &line);
    // On a terminal: shows `line` in place of the live line, cut to the terminal's width.
    void Show(const QString &line);
    // A message or a failure on standard error; on a terminal it takes the live line's
    // place.
    void Error(const QString &line);
    // A warning on standard error, as Error but of a lower priority in the journal.
    void Warning(const QString &line);

    // True when `stream` is the one that `journalStream`, the value of JOURNAL_STREAM
    // ("<device>:<inode>"), names. A shell started from a service inherits the variable
    // with other streams, which stay unmarked. Never on Windows, which has no journal.
    static bool IsJournalStream(std::FILE *stream, const QByteArray &journalStream);

private:
    // The parts that differ by system (Console_posix.cpp, Console_win.cpp): whether `out`
    // is a terminal that takes escape sequences, and the writing itself.
    static bool TakesEscapes(std::FILE *out);

    enum class TPriority
    {
        Error = 3,
        Warning = 4,
        Info = 6,
    };

    void WriteLines(std::FILE *stream, bool journal, TPriority priority, const QString &text);
    void WriteToErr(TPriority priority, const QString &line);
    void Write(std::FILE *stream, const QString &text);

    std::FILE *m_out;
    std::FILE *m_err;
    bool m_terminal = false;
    TJournal m_journal;
    bool m_live = false;
};
