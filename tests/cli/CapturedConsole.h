#pragma once

#include "cli/Console.h"

#include <QByteArray>

#include <cstdio>
#include <memory>

// A console over two temporary files, read back after the output.
struct CapturedConsole
{
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    std::unique_ptr<Console> console;

    explicit CapturedConsole(bool terminal, Console::TJournal journal = Console::TJournal())
        : console(std::make_unique<Console>(out, err, terminal, journal))
    {
    }
    ~CapturedConsole()
    {
        console.reset();
        std::fclose(out);
        std::fclose(err);
    }
    CapturedConsole(const CapturedConsole &) = delete;
    CapturedConsole &operator=(const CapturedConsole &) = delete;

    static QByteArray ReadAll(std::FILE *file)
    {
        std::fflush(file);
        std::rewind(file);
        QByteArray bytes;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, qsizetype(n));
        return bytes;
    }
    QByteArray Out() { return ReadAll(out); }
    QByteArray Err() { return ReadAll(err); }
};
