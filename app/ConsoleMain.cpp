#include "cli/CommandLineMain.h"

// quarvinc.exe, the command line of the Windows build as a console program.
int main(int argc, char *argv[])
{
    return RunConsoleProgram(argc, argv);
}
