#include "app/ApplicationSetUp.h"

#include "app/AppIdentity.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

void SetUpApplication(QApplication &app)
{
    QApplication::setApplicationVersion(AppIdentity::Version());
    QApplication::setWindowIcon(AppIdentity::Icon());
    QApplication::setDesktopFileName(AppIdentity::DesktopFileName());
    InstallQtJapanese(app);
}

bool InstallQtJapanese(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
