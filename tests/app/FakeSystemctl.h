#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// A stand-in for systemctl, first on the search path while it lives: a real program that
// keeps the state of the user timer in a file, answers `--user is-enabled`, `enable --now`
// and `disable --now` as systemd 252 does, and notes each call's arguments, one call a
// line. Absent: no systemctl on the search path at all.
class FakeSystemctl
{
public:
    enum class TState
    {
        Enabled,
        Disabled,
        NotInstalled, // the unit file is not there
        Masked,
        Absent,
    };

    explicit FakeSystemctl(TState state) : m_searchPath(qgetenv("PATH"))
    {
        if (state == TState::Absent) {
            qputenv("PATH", QFile::encodeName(m_dir.path()));
            return;
        }
        const QByteArray dir = QFile::encodeName(m_dir.path());
        WriteFile(QStringLiteral("state"), state == TState::Enabled        ? "enabled\n"
                                           : state == TState::Disabled     ? "disabled\n"
                                           : state == TState::NotInstalled ? "not-installed\n"
                                                                           : "masked\n");
        WriteFile(
            QStringLiteral("systemctl"),
            "#!/bin/sh\n"
            "dir='" +
                dir +
                "'\n"
                "printf '%s\\n' \"$*\" >> \"$dir/calls\"\n"
                "case \"$2\" in\n"
                "is-enabled)\n"
                "    state=$(cat \"$dir/state\")\n"
                "    case \"$state\" in\n"
                "    enabled) echo enabled; exit 0 ;;\n"
                "    not-installed) echo \"Failed to get unit file state for $3: No such file "
                "or directory\" >&2; exit 1 ;;\n"
                "    *) echo \"$state\"; exit 1 ;;\n"
                "    esac ;;\n"
                "enable|disable)\n"
                "    if [ -f \"$dir/refusal\" ]; then cat \"$dir/refusal\" >&2; exit 1; fi\n"
                "    echo \"${2}d\" > \"$dir/state\"; exit 0 ;;\n"
                "esac\n"
                "echo \"unexpected: $*\" >&2\n"
                "exit 1\n");
        QFile::setPermissions(m_dir.filePath(QStringLiteral("systemctl")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", dir + ':' + m_searchPath);
    }
    ~FakeSystemctl() { qputenv("PATH", m_searchPath); }

    // `enable` and `disable` fail from now on, with `message` on standard error.
    void Refuse(const QByteArray &message) { WriteFile(QStringLiteral("refusal"), message + '\n'); }

    // The arguments of each call, in order.
    QStringList Calls() const
    {
        return QString::fromLocal8Bit(ReadFile(QStringLiteral("calls")))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The timer's state now: "enabled", "disabled", ...
    QByteArray State() const { return ReadFile(QStringLiteral("state")).trimmed(); }

private:
    void WriteFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(m_dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    QByteArray ReadFile(const QString &name) const
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QByteArray m_searchPath;
};
