#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// A stand-in for xdg-open, first on the search path while it lives: a real program that notes
// each path it is asked to open, one a line, and ends with `exitCode` (xdg-open ends with 3
// when the desktop has no program for the file).
class FakeOpener
{
public:
    explicit FakeOpener(int exitCode = 0) : m_searchPath(qgetenv("PATH"))
    {
        const QString script = m_dir.filePath(QStringLiteral("xdg-open"));
        QFile file(script);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" +
                       QFile::encodeName(m_dir.filePath(QStringLiteral("opened"))) + "'\nexit " +
                       QByteArray::number(exitCode) + "\n");
            file.close();
        }
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_searchPath);
    }
    ~FakeOpener() { qputenv("PATH", m_searchPath); }

    // The paths it was asked to open, in order.
    QStringList Opened() const
    {
        QFile file(m_dir.filePath(QStringLiteral("opened")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_searchPath;
};
