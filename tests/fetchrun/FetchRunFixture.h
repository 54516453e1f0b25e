#pragma once

#include "fetch/FetchRun.h"
#include "fetch/HttpClient.h"
#include "list/ListRows.h"
#include "settings/Settings.h"
#include "util/AppPaths.h"

#include <QDir>
#include <QMap>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// A fetch run with its own save and temporary folders, and what it reported of the rows
// it was handed.
struct FetchRunFixture
{
    QTemporaryDir root;
    TSettings settings;
    TAppPaths paths;
    QList<TListRow> rows; // handed to the run by Start and RunToEnd
    HttpClient client;
    FetchRun run{client, settings, paths};
    QStringList failures;
    // Of the last run: the rows whose transfer started, in order; the result text of each
    // finished row; the rows whose file was stored.
    QList<int> started;
    QMap<int, QByteArray> results;
    QSet<int> stored;

    FetchRunFixture()
    {
        QDir(root.path()).mkpath(QStringLiteral("save"));
        QDir(root.path()).mkpath(QStringLiteral("tmp"));
        settings.SaveDir = (root.path() + QStringLiteral("/save/")).toUtf8();
        paths.DefaultSaveDir = root.path() + QStringLiteral("/downloads/quarvin/");
        client.InactivityTimeoutMs = 5000;
        QObject::connect(&run, &FetchRun::RunStarted, [this] {
            started.clear();
            results.clear();
            stored.clear();
        });
        QObject::connect(&run, &FetchRun::RowStarted, [this](int row) { started.append(row); });
        QObject::connect(&run, &FetchRun::RowFinished,
                         [this](int row, const QByteArray &result, bool wasStored) {
                             results.insert(row, result);
                             if (wasStored)
                                 stored.insert(row);
                         });
        QObject::connect(&run, &FetchRun::RunEnded, [this](const QString &failure) {
            if (!failure.isEmpty())
                failures.append(failure);
        });
    }

    // The result text of row `row` in the last run; empty when it did not finish.
    QByteArray ResultOf(int row) const { return results.value(row); }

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

    void Start() { run.Start(rows); }

    // Starts the run and waits for its end; false when it never ends.
    bool RunToEnd(int timeoutMs = 20000)
    {
        QSignalSpy ended(&run, &FetchRun::RunEnded);
        Start();
        return ended.count() > 0 || ended.wait(timeoutMs);
    }

    static QByteArray ReadFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};
