#include "settings/Settings.h"

#include "settings/PasswordStore.h"

// placeholder implementation
QByteArray DefaultHomeUrl() { return QByteArray("http://www.example.jp/"); }
QByteArray ReduceToFolder(const QByteArray &path) { return path; }
void LoadSettings(const QString &, const QByteArray &defaultSaveDir, const PasswordStore &,
                  TSettings &settings, TUrlList &)
{
    settings = TSettings{};
    settings.HomeUrl = DefaultHomeUrl();
    settings.SaveDir = defaultSaveDir;
}
bool SaveSettings(const QString &, const TSettings &, const TUrlList &, const PasswordStore &, QString &) { return true; }
