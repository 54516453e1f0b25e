#pragma once

#include <optional>

// Decides, before any application object exists, whether the window opens. When the
// arguments name a command, runs it without any display (a QCoreApplication only; the
// settings file is only read); when they are refused, or no display is there for the
// window, says so in one line on standard error. Gives the process's exit code then;
// nothing when the window is to open.
std::optional<int> RunWithoutWindow(int argc, char *argv[]);

// The console program of the Windows build (quarvinc.exe), made of the same commands:
// runs the command that the arguments name, reading the settings file of the window
// program (quarvin.INI beside quarvin.exe); without a command, says that the window is
// the other program. Gives the process's exit code.
int RunConsoleProgram(int argc, char *argv[]);
