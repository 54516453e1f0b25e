#pragma once

#include "util/Result.h"

#include <QByteArray>
#include <QString>

// Where window and band placements are kept: section "Pos" of an INI file, one key per
// window or band. Every read and every write opens the file and lets it go again;
// nothing is cached, and a write keeps every other line of the file byte for byte.
class TFramePosStore
{
public:
    // INI mode keeps the values in `settingsFile`, the program's settings file. The other
    // mode keeps them in a file of their own for this user: `KeyPath` under `configHome`,
    // with ".ini" appended.
    TFramePosStore(bool useIni, const QString &keyName, const QString &settingsFile,
                   const QString &configHome, const QString &exeBaseName);

    bool UseIni() const { return m_useIni; }
    const QString &KeyName() const { return m_keyName; }

    // "ZEL/<executable base name>" when KeyName is empty, KeyName otherwise; a backslash
    // in KeyName counts as a folder separator.
    QString KeyPath() const;
    // The file that holds section "Pos" in the mode in use.
    QString FilePath() const;

    // The stored text; empty when there is none or the file cannot be read.
    QByteArray ReadPos(const QByteArray &name) const;
    // Writes all or nothing. Fails with FileMessage::CannotWrite, with the system's
    // reason when the write itself failed; the file is then as it was. A file
    // that exists but cannot be read is never replaced.
    Result<void> WritePos(const QByteArray &name, const QByteArray &value) const;

private:
    bool m_useIni;
    QString m_keyName;
    QString m_settingsFile;
    QString m_configHome;
    QString m_exeBaseName;
};
