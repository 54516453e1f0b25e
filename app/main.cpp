#include "app/WindowMain.h"
#include "cli/CommandLineMain.h"

#include <optional>

int main(int argc, char *argv[])
{
    // A command runs without any display and without the window's single-instance guard,
    // so it can run beside the window.
    if (const std::optional<int> exitCode = RunWithoutWindow(argc, argv))
        return *exitCode;
    return RunWindow(argc, argv);
}
