#pragma once

// One command of the command line, run to its end over an opened workspace.
class Command
{
public:
    // Exit codes shared by the commands.
    static constexpr int Success = 0;
    static constexpr int FileFailed = 1;
    static constexpr int UsageError = 2;
    // EX_TEMPFAIL of sysexits.h: nothing was done, and a later try may succeed.
    static constexpr int TemporaryFailure = 75;

    virtual ~Command() = default;
    // Does the command's work and gives the process's exit code.
    virtual int Run() = 0;
};
