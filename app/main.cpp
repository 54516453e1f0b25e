#include "app/AppIdentity.h"
#include "app/AppWindows.h"
#include "app/GuardedCall.h"
#include "app/SingleInstance.h"
#include "app/TFormMain.h"
#include "app/platform/TDupCheck.h"
#include "cli/CommandLineMain.h"
#include "util/AppPaths.h"

#include <QApplication>
#include <QDate>

int main(int argc, char *argv[])
{
    // A command runs without any display and without the window's single-instance guard,
    // so it can run beside the window.
    if (const std::optional<int> exitCode = RunWithoutWindow(argc, argv))
        return *exitCode;

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(AppIdentity::Title());
    QApplication::setApplicationVersion(AppIdentity::Version());
    QApplication::setWindowIcon(AppIdentity::Icon());
    QApplication::setDesktopFileName(AppIdentity::DesktopFileName());

    // One instance per executable name. The guard comes after the application object,
    // which its socket and its error box need and which opens no window and touches no
    // file of ours; it decides before the main window exists, so a later start never
    // builds the window and never runs the close that writes the settings.
    TDupCheck dupCheck(TDupCheck::NameOf(QCoreApplication::applicationFilePath()),
                       AppIdentity::Title(), TDupCheck::RuntimeFolder());
    if (const std::optional<int> endNow = SettleInstance(dupCheck))
        return *endNow;

    // An error that escapes start-up is shown and ends the process with exit code 1.
    int exitCode = 1;
    GuardedCall(nullptr, [&] {
        const TAppPaths paths = TAppPaths::Resolve(QCoreApplication::applicationFilePath(),
                                                   QProcessEnvironment::systemEnvironment());
        const AppWindows windows(paths, QDate::currentDate());
        windows.Main->show();
        exitCode = app.exec();
    });
    return exitCode;
}
