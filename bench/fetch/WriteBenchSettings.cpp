// Writes a settings file for the command line's fetch: one item per line of a list of
// relative paths, due every day, with the password sealed under the given key file.
//
// usage: quorvin_bench_cli_settings <settings-file> <key-file> <home-url> <save-dir> <user>
//                               <password> <list-file>

#include "settings/PasswordStore.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 8) {
        std::fprintf(stderr,
                     "usage: %s <settings-file> <key-file> <home-url> <save-dir> <user> "
                     "<password> <list-file>\n",
                     argv[0]);
        return 2;
    }
    TSettings settings;
    settings.HomeUrl = args[3].toLocal8Bit();
    settings.SaveDir = args[4].toLocal8Bit();
    settings.UserName = args[5].toLocal8Bit();
    settings.Password = args[6].toLocal8Bit();

    QFile list(args[7]);
    if (!list.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[7]);
        return 2;
    }
    TUrlList items;
    while (!list.atEnd()) {
        const QByteArray line = list.readLine().trimmed();
        if (line.isEmpty())
            continue;
        TUrlRec item;
        item.DayFlags.fill(true);
        item.Url = line;
        item.Title = line;
        items.append(item);
    }
    const Result<TSettingsSaved> saved =
        SaveSettings(args[1], settings, items, PasswordStore(args[2]));
    if (!saved || !saved->PasswordWarning.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(saved ? saved->PasswordWarning : saved.error()));
        return 1;
    }
    return 0;
}
