#pragma once

#include "fetch/FetchRun.h"
#include "fetch/HttpClient.h"
#include "list/RowsModel.h"
#include "settings/Settings.h"
#include "util/AppPaths.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// A fetch run over a rows model, with its own save and temporary folders.
struct FetchRunFixture
{
    QTemporaryDir root;
    TSettings settings;
    TAppPaths paths;
    RowsModel rows;
    HttpClient client;
    FetchRun run{rows, client, settings, paths};
    QStringList failures;

    FetchRunFixture()
    {
        QDir(root.path()).mkpath(QStringLiteral("save"));
        QDir(root.path()).mkpath(QStringLiteral("tmp"));
        settings.SaveDir = (root.path() + QStringLiteral("/save/")).toUtf8();
        paths.DefaultSaveDir = root.path() + QStringLiteral("/downloads/quarvin/");
        client.InactivityTimeoutMs = 5000;
        QObject::connect(&run, &FetchRun::RunEnded, [this](const QString &failure) {
            if (!failure.isEmpty())
                failures.append(failure);
        });
    }

    QString SavePath(const QString &name) const
    {
        return root.path() + QStringLiteral("/save/") + name;
    }
    QString TempDir() const { return root.path() + QStringLiteral("/tmp"); }

    // No work file is left behind: nothing in the temporary folder, no hidden file in the
    // save folder.
    bool NoWorkFileLeft() const
    {
        const QStringList hidden = QDir(root.path() + QStringLiteral("/save"))
                                       .entryList({QStringLiteral(".Quorvin-*")},
                                                  QDir::Files | QDir::Hidden | QDir::System);
        return QDir(TempDir()).isEmpty() && hidden.isEmpty();
    }

    static TListRow Ticked(const QByteArray &expansion, const QByteArray &title = "data")
    {
        return TListRow{RowCaption::ToFetch(), true, title, expansion, {}};
    }

    // Starts the run and waits for its end; false when it never ends.
    bool RunToEnd(int timeoutMs = 20000)
    {
        QSignalSpy ended(&run, &FetchRun::RunEnded);
        run.Start();
        return ended.count() > 0 || ended.wait(timeoutMs);
    }

    static QByteArray ReadFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};
