#pragma once

// Runs the command that the arguments name, without any display: a QCoreApplication
// only. Gives the process's exit code. The settings file is only read.
int RunCommandLine(int argc, char *argv[]);
