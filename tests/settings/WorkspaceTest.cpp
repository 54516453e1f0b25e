#include "InPlaceOfFile.h"

#include "settings/Workspace.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

class WorkspaceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadExistingTakesOnlyARegularFile_data();
    void loadExistingTakesOnlyARegularFile();
};

void WorkspaceTest::loadExistingTakesOnlyARegularFile_data()
{
    // A FIFO is refused without waiting for a writer, a link to /dev/zero without
    // reading it.
    AddUnreadableRows();
    QTest::newRow("no file") << QStringLiteral("none")
                             << QStringLiteral("No such file or directory");
    QTest::newRow("a regular file is read") << QStringLiteral("file") << QString(); // no reason
}

void WorkspaceTest::loadExistingTakesOnlyARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    if (!StopsThisUser(kind))
        QSKIP("file permissions do not stop root");

    QTemporaryDir dir;
    TAppPaths paths =
        TAppPaths::Resolve(dir.filePath(QStringLiteral("bin/quarvin")), QProcessEnvironment());
    paths.SettingsFile = dir.filePath(QStringLiteral("quarvin.INI"));
    QVERIFY(MakeInPlaceOfFile(kind, paths.SettingsFile,
                              "[HP]\r\nURL=http://h/\r\n[URL0]\r\nTITLE=A\r\n"));
    std::optional<FifoUnblocker> unblocker;
    if (kind == QLatin1String("fifo"))
        unblocker.emplace(paths.SettingsFile);

    Workspace workspace(paths);
    const Result<void> result = workspace.LoadRequired();
    const bool loaded = result.has_value();
    const QString error = result.error();
    QCOMPARE(loaded, reason.isEmpty());
    if (reason.isEmpty()) {
        QCOMPARE(workspace.Settings().HomeUrl, QByteArray("http://h/"));
        QCOMPARE(workspace.Items().size(), 1);
        return;
    }
    QCOMPARE(
        error,
        QStringLiteral("cannot read the settings file %1: %2").arg(paths.SettingsFile, reason));
    QVERIFY(!workspace.IsLoaded());
    QVERIFY(workspace.Items().isEmpty());
}

QTEST_GUILESS_MAIN(WorkspaceTest)
#include "WorkspaceTest.moc"
