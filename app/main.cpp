#include "list/UrlRec.h"
#include "settings/PasswordStore.h"
#include "settings/Settings.h"
#include "util/AppPaths.h"
#include "util/SjisCodec.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const TAppPaths paths = TAppPaths::Resolve(QCoreApplication::applicationFilePath(),
                                               QProcessEnvironment::systemEnvironment());
    PasswordStore passwords(paths.KeyFile);
    TSettings settings;
    TUrlList urlList;
    LoadSettings(paths.SettingsFile, SjisCodec::FromUnicode(paths.DefaultSaveDir).value_or(QByteArray()),
                 passwords, settings, urlList);
    return 0;
}
