#include "app/WindowMain.h"

#include "app/AppIdentity.h"
#include "app/AppWindows.h"
#include "app/ApplicationSetUp.h"
#include "app/DialogFrame.h"
#include "app/GuardedCall.h"
#include "app/SingleInstance.h"
#include "app/TFormMain.h"
#include "app/platform/TDupCheck.h"
#include "util/AppPaths.h"
#include "util/StopSignals.h"

#include <QApplication>
#include <QDate>
#include <QProcessEnvironment>

int RunWindow(int &argc, char *argv[], const std::function<void(TFormMain &)> &shown)
{
    QApplication app(argc, argv);
    SetUpApplication(app);

    // From here a stop signal no longer kills the process. Until the main window exists
    // it dismisses the box that may be open (the guard's error); then it ends the window
    // as a close does.
    StopSignals stopSignals;
    const QMetaObject::Connection beforeWindow = QObject::connect(
        &stopSignals, &StopSignals::Stop, &app, [] { DialogFrame::RejectModalDialogs(); });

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
        const AppWindows windows(paths, [] { return QDate::currentDate(); });
        TFormMain &formMain = *windows.Main;
        QObject::disconnect(beforeWindow);
        QObject::connect(&stopSignals, &StopSignals::Stop, &formMain, &TFormMain::EndOnStop);
        formMain.show();
        if (shown)
            shown(formMain);
        exitCode = app.exec();
        if (exitCode == 0)
            exitCode = formMain.ExitCode();
    });
    return exitCode;
}
