#pragma once

#include <QString>

#include <cstdio>

// The command line's output: results on standard output, errors and failures on standard
// error, and on a terminal one live line that the next output replaces. Only that live
// line writes escape sequences. Every line is flushed at once, so a log shows it even if
// the process is stopped. A reader that went away (a closed pipe) costs nothing but the
// output.
class Console
{
public:
    // Standard output counts as a terminal when it is one and TERM is not "dumb".
    Console(std::FILE *out = stdout, std::FILE *err = stderr);
    Console(std::FILE *out, std::FILE *err, bool terminal);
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

private:
    void Write(std::FILE *stream, const QString &text);

    std::FILE *m_out;
    std::FILE *m_err;
    bool m_terminal = false;
    bool m_live = false;
};
