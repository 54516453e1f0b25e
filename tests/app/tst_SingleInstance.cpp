#include "FormFixture.h"
#include "MessageBoxAnswerer.h"

#include "app/AppIdentity.h"
#include "app/ApplicationSetUp.h"
#include "app/SingleInstance.h"
#include "app/platform/TDupCheck.h"

#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace {

const QDate Sunday(2000, 5, 14);
const QByteArray Settings = "[HP]\r\nURL=http://127.0.0.1/\r\n"
                            "[URL0]\r\nTITLE=Daily\r\nURL=d/A%0D.txt\r\nSTAT=1111111\r\n";
constexpr int Patience = 30000; // an upper bound for slow machines, never a measurement

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A private world for real instances of the program: copies of the executable in
// folders of their own, each with a settings file beside it (so each runs portable),
// and one runtime folder for all of them.
class InstanceWorld
{
public:
    InstanceWorld()
    {
        for (const char *sub : {"run", "home", "config", "tmp"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(RuntimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    ~InstanceWorld()
    {
        for (const auto &process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(Patience);
            }
        }
    }

    QString RuntimeDir() const { return m_dir.path() + QStringLiteral("/run"); }

    // Copies the program to `relativePath` with a settings file beside it; returns the
    // copy's full path.
    QString Install(const QString &relativePath)
    {
        const QString exe = m_dir.path() + QLatin1Char('/') + relativePath;
        QDir().mkpath(QFileInfo(exe).absolutePath());
        if (!QFile::copy(QString::fromUtf8(QUARVIN_EXE), exe))
            qFatal("cannot copy the program");
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile settings(SettingsOf(exe));
        if (!settings.open(QIODevice::WriteOnly) || settings.write(Settings) != Settings.size())
            qFatal("cannot write the settings");
        return exe;
    }

    static QString SettingsOf(const QString &exe) { return exe + QStringLiteral(".INI"); }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), m_dir.path() + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("TMPDIR"), m_dir.path() + QStringLiteral("/tmp"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeDir());
        env.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
        return env;
    }

    QProcess *Start(const QString &exe, const QProcessEnvironment &env)
    {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess *process = m_processes.back().get();
        process->setProcessEnvironment(env);
        process->setProgram(exe);
        process->start();
        if (!process->waitForStarted(Patience))
            qFatal("cannot start the program");
        return process;
    }

    QProcess *Start(const QString &exe) { return Start(exe, Environment()); }

    // Waits until `process` holds the lock of `exe`'s name and listens beside it, or
    // has ended.
    bool HoldsTheLock(QProcess &process, const QString &exe) const
    {
        const QString name = TDupCheck::NameOf(exe);
        QLockFile lock(TDupCheck::LockPath(RuntimeDir(), name));
        for (int waited = 0; waited < Patience; waited += 20) {
            qint64 pid = 0;
            QString host, app;
            if (lock.getLockInfo(&pid, &host, &app) && pid == process.processId() &&
                QFile::exists(TDupCheck::ServerPath(RuntimeDir(), name)))
                return true;
            if (process.state() == QProcess::NotRunning)
                return false;
            QTest::qWait(20);
        }
        return false;
    }

    // Runs `exe` to its end; true when it ended by itself with exit code 0.
    static bool EndsWithSuccess(QProcess &process)
    {
        QSignalSpy finished(&process, &QProcess::finished);
        if (process.state() != QProcess::NotRunning && !finished.wait(Patience))
            return false;
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

private:
    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void secondStart_data();
    void secondStart();
    void laterStartBringsTheFirstForward_data();
    void laterStartBringsTheFirstForward();
    void lockOfACrashedInstanceIsTakenOver();
    void guardThatCannotBeSetUpEndsWithAnError_data();
    void guardThatCannotBeSetUpEndsWithAnError();

private:
    QTemporaryDir m_home;
};

void TestSingleInstance::initTestCase()
{
    QVERIFY(m_home.isValid());
    IsolateUserFolders(m_home);
    SetUpApplication(*qApp);
}

void TestSingleInstance::secondStart_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("secondEnds");

    QTest::newRow("the same executable again: the second ends")
        << QStringLiteral("bin/quarvin") << QStringLiteral("bin/quarvin") << true;
    QTest::newRow("a same-named copy in another folder: the second ends")
        << QStringLiteral("one/quarvin") << QStringLiteral("two/quarvin") << true;
    QTest::newRow("a copy under another name runs beside the first")
        << QStringLiteral("bin/quarvin") << QStringLiteral("bin/dl") << false;
}

void TestSingleInstance::secondStart()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, secondEnds);

    InstanceWorld world;
    const QString firstExe = world.Install(first);
    const QString secondExe = first == second ? firstExe : world.Install(second);
    QProcess *one = world.Start(firstExe);
    QVERIFY(world.HoldsTheLock(*one, firstExe));
    const QByteArray firstSettings = ReadFile(InstanceWorld::SettingsOf(firstExe));
    const QByteArray secondSettings = ReadFile(InstanceWorld::SettingsOf(secondExe));

    QProcess *two = world.Start(secondExe);
    if (secondEnds) {
        QVERIFY(InstanceWorld::EndsWithSuccess(*two));
        // It wrote nothing: no settings, no placements, in neither file.
        QCOMPARE(ReadFile(InstanceWorld::SettingsOf(secondExe)), secondSettings);
        QCOMPARE(ReadFile(InstanceWorld::SettingsOf(firstExe)), firstSettings);
    } else {
        QVERIFY(world.HoldsTheLock(*two, secondExe));
    }
    QCOMPARE(one->state(), QProcess::Running);
}

void TestSingleInstance::laterStartBringsTheFirstForward_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("token");

    QTest::newRow("a minimised first instance is restored")
        << int(Qt::WindowMinimized) << QByteArray();
    QTest::newRow("a first instance behind another window comes to the front in place")
        << int(Qt::WindowNoState) << QByteArray("launcher-token-1");
    QTest::newRow("a maximised first instance in the background stays maximised")
        << int(Qt::WindowMaximized) << QByteArray();
}

void TestSingleInstance::laterStartBringsTheFirstForward()
{
    QFETCH(int, state);
    QFETCH(QByteArray, token);

    // The first instance is this process, with the program's own guard and window; the
    // later one is the real program.
    InstanceWorld world;
    const QString exe = world.Install(QStringLiteral("bin/quarvin"));
    TDupCheck guard(QStringLiteral("quarvin"), AppIdentity::Title(), world.RuntimeDir());
    QCOMPARE(SettleInstance(guard), std::optional<int>());
    QSignalSpy requests(&guard, &TDupCheck::ComeForwardRequested);

    FormFixture fx;
    fx.Paths = TAppPaths::Resolve(exe, world.Environment());
    QCOMPARE(fx.Paths.SettingsFile, InstanceWorld::SettingsOf(exe));
    auto form = fx.Open(Sunday);
    form->setGeometry(40, 50, 500, 300);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QRect normal = form->normalGeometry();
    QWidget other;
    other.setGeometry(100, 100, 200, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    form->setWindowState(Qt::WindowStates(state));
    QTRY_COMPARE(int(form->windowState() & ~Qt::WindowActive), state);
    const QByteArray settings = ReadFile(fx.Paths.SettingsFile);

    QProcessEnvironment env = world.Environment();
    if (!token.isEmpty())
        env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QString::fromLatin1(token));
    QProcess *later = world.Start(exe, env);
    QVERIFY(InstanceWorld::EndsWithSuccess(*later));

    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).at(0).toByteArray(), token);
    QTRY_COMPARE(QApplication::activeWindow(), form.get());
    QVERIFY(!form->isMinimized());
    QCOMPARE(form->isMaximized(), state == Qt::WindowMaximized);
    QCOMPARE(form->normalGeometry(), normal);
    QCOMPARE(ReadFile(fx.Paths.SettingsFile), settings);
}

void TestSingleInstance::lockOfACrashedInstanceIsTakenOver()
{
    InstanceWorld world;
    const QString exe = world.Install(QStringLiteral("bin/quarvin"));
    QProcess *crashed = world.Start(exe);
    QVERIFY(world.HoldsTheLock(*crashed, exe));
    crashed->kill();
    QVERIFY(crashed->waitForFinished(Patience));
    // Its lock file and its socket are left behind.
    QVERIFY(QFile::exists(TDupCheck::LockPath(world.RuntimeDir(), QStringLiteral("quarvin"))));
    QVERIFY(QFile::exists(TDupCheck::ServerPath(world.RuntimeDir(), QStringLiteral("quarvin"))));

    QProcess *next = world.Start(exe);
    QVERIFY(world.HoldsTheLock(*next, exe));
    // And it is the first instance in full: a later start ends.
    QProcess *later = world.Start(exe);
    QVERIFY(InstanceWorld::EndsWithSuccess(*later));
    QCOMPARE(next->state(), QProcess::Running);
}

void TestSingleInstance::guardThatCannotBeSetUpEndsWithAnError_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("no runtime folder") << QString();
    QTest::newRow("the runtime folder lies under a regular file") << QStringLiteral("/file/run");
}

void TestSingleInstance::guardThatCannotBeSetUpEndsWithAnError()
{
    QFETCH(QString, folder);
    QTemporaryDir dir;
    QFile file(dir.path() + QStringLiteral("/file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    TDupCheck guard(QStringLiteral("quarvin"), AppIdentity::Title(),
                    folder.isEmpty() ? folder : dir.path() + folder);
    MessageBoxAnswerer boxes;
    QCOMPARE(SettleInstance(guard), std::optional<int>(1));
    QCOMPARE(boxes.Titles, QStringList{AppIdentity::Title()});
    QCOMPARE(boxes.Texts, QStringList{QStringLiteral("Can not Create Mutex")});
}

QTEST_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
