#pragma once

#include <functional>

class TFormMain;

// The window's entry sequence: the application object, the single-instance guard, the
// main window with its dialogs, the event loop. SIGTERM, SIGHUP and SIGINT end the window
// as a close does (TFormMain::EndOnStop). `shown`, when given, runs once the main window
// is shown; a test program drives the real sequence with it. Returns the exit code.
int RunWindow(int &argc, char *argv[], const std::function<void(TFormMain &)> &shown = {});
