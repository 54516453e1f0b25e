#include "app/AppIdentity.h"
#include "app/GuardedCall.h"
#include "app/TFormCfg.h"
#include "app/TFormMain.h"
#include "app/TFormProper.h"
#include "util/AppPaths.h"

#include <QApplication>
#include <QDate>

int main(int argc, char *argv[])
{
    // The single-instance guard plugs in here, before the application object.
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(AppIdentity::Title());

    // An error that escapes start-up is shown and ends the process with exit code 1.
    int exitCode = 1;
    GuardedCall(nullptr, [&] {
        const TAppPaths paths = TAppPaths::Resolve(QCoreApplication::applicationFilePath(),
                                                   QProcessEnvironment::systemEnvironment());
        TFormMain formMain(paths, QDate::currentDate());
        // The dialogs follow the main window, hidden until their commands show them.
        // The about dialog is created here, before the access settings dialog.
        TFormCfg formCfg(&formMain);
        formMain.UseFormCfg(formCfg);
        TFormProper formProper(&formMain);
        formMain.UseFormProper(formProper);
        formMain.show();
        exitCode = app.exec();
    });
    return exitCode;
}
