#include "ScriptedServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

constexpr int Patience = 30000; // an upper bound for slow machines, never a measurement

// A private world for one window process: the program copied to bin/quarvin with its
// settings file beside it (so it runs portable), a save folder, and folders of its own
// for everything the environment names.
class WindowWorld
{
public:
    WindowWorld()
    {
        for (const char *sub : {"bin", "save", "run", "home", "config", "tmp"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(Path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString Path(const char *relative) const
    {
        return m_dir.path() + QLatin1Char('/') + QString::fromLatin1(relative);
    }
    QString Exe() const { return Path("bin/quarvin"); }
    QString SettingsFile() const { return Path("bin/quarvin.INI"); }

    bool Install(const QString &program, const QByteArray &homeUrl) const
    {
        if (!QFile::copy(program, Exe()))
            return false;
        const QByteArray ini = "[HP]\r\nURL=" + homeUrl +
                               "\r\nSaveDir=" + QFile::encodeName(Path("save")) +
                               "/\r\n[URL0]\r\nTITLE=Daily\r\nURL=d/A%0D.txt\r\nSTAT=1111111\r\n";
        QFile file(SettingsFile());
        return file.open(QIODevice::WriteOnly) && file.write(ini) == ini.size();
    }

    QByteArray Settings() const
    {
        QFile file(SettingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Everything in the save folder, hidden files included.
    QStringList Saved() const
    {
        return QDir(Path("save"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<QProcess> Start() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), Path("home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("config"));
        env.insert(QStringLiteral("TMPDIR"), Path("tmp"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("run"));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->start(Exe(), {});
        if (!process->waitForStarted(Patience))
            qFatal("cannot start the program");
        return process;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

// SIGTERM, SIGHUP and SIGINT end the window as a close after a cancel does.
class TestStopSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stopSignalEndsTheWindowAsACloseDoes_data();
    void stopSignalEndsTheWindowAsACloseDoes();
};

void TestStopSignals::stopSignalEndsTheWindowAsACloseDoes_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("fetching");

    QTest::newRow("SIGTERM during a transfer") << int(SIGTERM) << true;
    QTest::newRow("SIGHUP during a transfer") << int(SIGHUP) << true;
    QTest::newRow("SIGINT during a transfer") << int(SIGINT) << true;
    QTest::newRow("SIGTERM to the program at rest") << int(SIGTERM) << false;
}

void TestStopSignals::stopSignalEndsTheWindowAsACloseDoes()
{
    QFETCH(int, signal);
    QFETCH(bool, fetching);

    // A large body that trickles: the transfer is under way when the signal comes.
    ScriptedServer server;
    QVERIFY(server.Listen());
    server.AddReply(
        ServerScript()
            .Send("HTTP/1.0 200 OK\r\nContent-Length: 100000000\r\n\r\n" + QByteArray(65536, 'x'))
            .SendChunks(QByteArray(1 << 20, 'y'), 1024, 50));
    WindowWorld world;
    // The driver is the program's window with a fetch started at once; the program
    // itself is started to check its own entry.
    QVERIFY(world.Install(QString::fromUtf8(fetching ? QUORVIN_WINDOW_DRIVER : QUARVIN_EXE),
                          server.Url("/")));
    const std::unique_ptr<QProcess> process = world.Start();
    if (fetching) {
        QTRY_VERIFY_WITH_TIMEOUT(world.Saved().size() == 1 &&
                                     world.Saved().at(0).startsWith(QStringLiteral(".Quorvin-")),
                                 Patience);
    } else {
        // Up once its single-instance socket listens.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(world.Path("run/quarvin.socket")), Patience);
    }
    QVERIFY(!world.Settings().contains("[Pos]"));

    ::kill(pid_t(process->processId()), signal);
    QSignalSpy finished(process.get(), &QProcess::finished);
    QVERIFY(process->state() == QProcess::NotRunning || finished.wait(Patience));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    // The work file went with the transfer; placements and settings were saved.
    QCOMPARE(world.Saved(), QStringList());
    const QByteArray settings = world.Settings();
    QVERIFY2(settings.contains("[Pos]\r\nFormMain=") && settings.contains("[URL0]\r\nTITLE=Daily"),
             settings.constData());
    QCOMPARE(server.Connections(), fetching ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestStopSignals)
#include "tst_StopSignals.moc"
