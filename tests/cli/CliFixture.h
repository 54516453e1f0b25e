#pragma once

#include "settings/PasswordStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

// One item as the settings file stores it.
struct TCliItem
{
    QByteArray Title;
    QByteArray Url;
    QByteArray Stat; // seven flags, Sunday first
};

// How a run of the program ended.
struct TCliResult
{
    bool Finished = false; // ended by itself within the patience
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

// A private world for runs of the real program's command line: home, config, temporary
// and save folders in one temporary folder, and an environment without any display.
class CliFixture
{
public:
    static constexpr int Patience = 30000; // an upper bound for slow machines

    CliFixture()
    {
        for (const char *sub : {"home", "config", "tmp", "save", "run"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(RuntimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString Root() const { return m_dir.path(); }
    QString SaveDir() const { return m_dir.path() + QStringLiteral("/save/"); }
    QString SettingsFile() const { return m_dir.path() + QStringLiteral("/settings.ini"); }
    QString RuntimeDir() const { return m_dir.path() + QStringLiteral("/run"); }
    // The key file of a program named quarvin in this world.
    QString KeyFile() const { return m_dir.path() + QStringLiteral("/config/quarvin/quarvin.key"); }

    // No display of any kind: the commands must not need one.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Nor a journal that a service running the tests would hand down, nor the
        // language of whoever runs them: English unless a test asks for another (Language).
        for (const char *var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "JOURNAL_STREAM",
                                "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            env.remove(QString::fromLatin1(var));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("HOME"), m_dir.path() + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.path() + QStringLiteral("/state"));
        env.insert(QStringLiteral("TMPDIR"), m_dir.path() + QStringLiteral("/tmp"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeDir());
        return env;
    }

    // This world's environment with the messages in the language of the locale `lang`
    // ("ja_JP.UTF-8", "C.UTF-8").
    QProcessEnvironment Environment(const QString &lang) const
    {
        QProcessEnvironment env = Environment();
        env.insert(QStringLiteral("LANG"), lang);
        return env;
    }

    // The settings file text for these items, with the password sealed by this world's key.
    QByteArray Settings(const QByteArray &homeUrl, const QList<TCliItem> &items,
                        const QByteArray &user = {}, const QByteArray &password = {}) const
    {
        const Result<QByteArray> sealed = PasswordStore(KeyFile()).EncodePassword(password);
        if (!sealed)
            qFatal("cannot seal the password: %s", qPrintable(sealed.error()));
        const QByteArray pass = *sealed;
        QByteArray ini = "[HP]\r\nURL=" + homeUrl + "\r\nSaveDir=" + QFile::encodeName(SaveDir()) +
                         "\r\n[User]\r\nName=" + user + "\r\nPass=" + pass + "\r\n";
        for (qsizetype i = 0; i < items.size(); ++i) {
            ini += "[URL" + QByteArray::number(i) + "]\r\nTITLE=" + items[i].Title +
                   "\r\nURL=" + items[i].Url + "\r\nSTAT=" + items[i].Stat + "\r\n";
        }
        return ini;
    }

    static bool Write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // What the save folder holds, hidden files included, sorted.
    QStringList Saved() const
    {
        return QDir(SaveDir()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System |
                                             QDir::NoDotAndDotDot,
                                         QDir::Name);
    }

    // Starts the program, in `env` when one is given; the caller keeps the event loop
    // running (servers of the test run on it) until it ends.
    std::unique_ptr<QProcess> Start(const QStringList &args,
                                    const QString &program = QString::fromUtf8(QUARVIN_EXE),
                                    const QProcessEnvironment &env = {}) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env.isEmpty() ? Environment() : env);
        process->setWorkingDirectory(m_dir.path());
        process->start(program, args);
        if (!process->waitForStarted(Patience))
            qFatal("cannot start %s", qPrintable(program));
        return process;
    }

    static TCliResult Wait(QProcess &process)
    {
        TCliResult result;
        QSignalSpy finished(&process, &QProcess::finished);
        if (process.state() != QProcess::NotRunning && !finished.wait(Patience)) {
            process.kill();
            process.waitForFinished(Patience);
            return result;
        }
        result.Finished = process.exitStatus() == QProcess::NormalExit;
        result.ExitCode = process.exitCode();
        result.Out = process.readAllStandardOutput();
        result.Err = process.readAllStandardError();
        return result;
    }

    TCliResult Run(const QStringList &args) const
    {
        const std::unique_ptr<QProcess> process = Start(args);
        return Wait(*process);
    }

private:
    QTemporaryDir m_dir;
};

// A whole HTTP reply with its Content-Length; `fields` are more header lines, each ending
// in CR LF.
inline QByteArray HttpReply(const QByteArray &statusLine, const QByteArray &body,
                            const QByteArray &fields = {})
{
    return statusLine + "\r\n" + fields + "Content-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

// A loopback port that refuses connections: taken, then let go.
inline QByteArray RefusingUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return "http://127.0.0.1:" + QByteArray::number(port) + "/";
}
