#pragma once

#include "CliFixture.h"

#include "settings/CompletedDates.h"

// A world with one daily item on the site root `homeUrl`, in which the real program's runs
// take Today (unless told otherwise) as today; the last completed date is remembered in its own
// state folder.
class DailyItemWorld
{
public:
    // A Wednesday.
    static inline const QDate Today{2000, 5, 17};

    explicit DailyItemWorld(const QByteArray &homeUrl, const QByteArray &user = {},
                            const QByteArray &password = {})
    {
        if (!CliFixture::Write(
                Fx.SettingsFile(),
                Fx.Settings(homeUrl, {{"Daily", "d/D%0D.txt", "1111111"}}, user, password)))
            qFatal("cannot write the settings file");
    }

    CompletedDates Dates() const
    {
        return CompletedDates(Fx.Root() + QStringLiteral("/state/quarvin/"));
    }
    std::optional<QDate> Last() const
    {
        return Dates()
            .Last(QFileInfo(Fx.SettingsFile()).absoluteFilePath())
            .value_or(QDate(1, 1, 1));
    }
    bool Remember(QDate date) const
    {
        return bool(Dates().Remember(QFileInfo(Fx.SettingsFile()).absoluteFilePath(), date));
    }

    // When 0 or more, a second of the program's retry waits lasts this many milliseconds.
    int RetrySecondMs = -1;
    // The locale whose language the program's messages follow ("ja_JP.UTF-8").
    QString Lang = QStringLiteral("C.UTF-8");

    // Starts the program with `args` and this world's settings file; the caller keeps the
    // event loop running until it ends.
    std::unique_ptr<QProcess> Start(const QStringList &args, QDate today = Today) const
    {
        QProcessEnvironment env = Fx.Environment(Lang);
        env.insert(QStringLiteral("QUARVIN_TEST_TODAY"), today.toString(Qt::ISODate));
        if (RetrySecondMs >= 0)
            env.insert(QStringLiteral("QUARVIN_TEST_RETRY_SECOND_MS"),
                       QString::number(RetrySecondMs));
        return Fx.Start(args + QStringList{QStringLiteral("--settings"), Fx.SettingsFile()},
                        QString::fromUtf8(QUARVIN_EXE), env);
    }
    TCliResult Run(const QStringList &args, QDate today = Today) const
    {
        return CliFixture::Wait(*Start(args, today));
    }

    CliFixture Fx;
};
