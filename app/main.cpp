#include "about/TFormVer.h"
#include "app/AppIdentity.h"
#include "app/GuardedCall.h"
#include "app/TFormMain.h"
#include "util/AppPaths.h"

#include <QApplication>
#include <QDate>

int main(int argc, char *argv[])
{
    // The single-instance guard plugs in here, before the application object.
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(AppIdentity::Title());
    QApplication::setApplicationVersion(AppIdentity::Version());
    QApplication::setWindowIcon(AppIdentity::Icon());

    // An error that escapes start-up is shown and ends the process with exit code 1.
    int exitCode = 1;
    GuardedCall(nullptr, [&] {
        const TAppPaths paths = TAppPaths::Resolve(QCoreApplication::applicationFilePath(),
                                                   QProcessEnvironment::systemEnvironment());
        TFormMain formMain(paths, QDate::currentDate());
        TFormVer formVer(paths.ExePath, &formMain);
        formMain.SetFormVer(&formVer);
        // The access settings and item property dialogs are created here, hidden until
        // their commands show them.
        formMain.show();
        exitCode = app.exec();
    });
    return exitCode;
}
