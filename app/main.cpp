#include "app/WindowMain.h"
#include "cli/CommandLine.h"
#include "cli/CommandLineMain.h"

int main(int argc, char *argv[])
{
    // A command runs without any display and without the window's single-instance guard,
    // so it can run beside the window.
    if (CommandLine::IsCommand(argc, argv))
        return RunCommandLine(argc, argv);
    return RunWindow(argc, argv);
}
