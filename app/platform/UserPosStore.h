#pragma once

#include "util/Result.h"

#include <QByteArray>
#include <QString>

// Where this user's placements are kept when the settings file does not keep them: on
// Linux section "Pos" of a file of their own, <configHome>/<KeyPath>.ini
// (UserPosStore_posix.cpp); on Windows one REG_SZ value per item in the registry key
// HKEY_CURRENT_USER\<KeyPath>\Pos (UserPosStore_win.cpp). Each read and each write opens
// the store and lets it go again; nothing is cached.
class TUserPosStore
{
public:
    // `keyName` may be empty; `exeBaseName` is the executable's file name without folder
    // and extension. `configHome` is the folder of the user's settings (Linux only).
    TUserPosStore(const QString &keyName, const QString &exeBaseName, const QString &configHome);

    // Linux: "ZEL/<exeBaseName>" when the key name is empty, otherwise the key name with
    // each backslash read as a folder separator. Windows: "Software\ZEL\<exeBaseName>",
    // otherwise "Software\<key name>".
    QString KeyPath() const;
    // What holds the values: the file (Linux), "HKEY_CURRENT_USER\<KeyPath>\Pos" (Windows).
    QString Where() const;

    // The stored text; empty when there is none or it cannot be read.
    QByteArray Read(const QByteArray &name) const;
    // Writes all or nothing. Fails with "<Where> に書き込めません[: <reason>]" (see
    // FileMessage::CannotWrite); what was stored is then as it was.
    Result<void> Write(const QByteArray &name, const QByteArray &value) const;

private:
    QString m_keyName;
    QString m_exeBaseName;
    QString m_configHome;
};
