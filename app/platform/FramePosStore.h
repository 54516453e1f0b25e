#pragma once

#include "app/platform/UserPosStore.h"
#include "util/Result.h"

#include <QByteArray>
#include <QString>

// Where window and band placements are kept: one value per window or band, named like
// its key ("FormMain", "FormMain.ToolBar1"). Every read and every write opens the store
// and lets it go again; nothing is cached, and a write keeps everything else as it was.
class TFramePosStore
{
public:
    // INI mode keeps the values in section "Pos" of `settingsFile`, the program's settings
    // file. The other mode keeps them in a place of their own for this user (see
    // TUserPosStore): on Linux the file `KeyPath` under `configHome` with ".ini" appended,
    // on Windows the registry key HKEY_CURRENT_USER\<KeyPath>\Pos.
    TFramePosStore(bool useIni, const QString &keyName, const QString &settingsFile,
                   const QString &configHome, const QString &exeBaseName);

    bool UseIni() const { return m_useIni; }
    const QString &KeyName() const { return m_keyName; }

    // The key of the other mode (see TUserPosStore::KeyPath): on Linux "ZEL/<executable
    // base name>" when KeyName is empty, KeyName otherwise, a backslash in it counting as
    // a folder separator; on Windows "Software\ZEL\<executable base name>" or
    // "Software\<KeyName>".
    QString KeyPath() const;
    // What holds the values in the mode in use: the settings file, or the user's own
    // place (TUserPosStore::Where).
    QString Where() const;

    // The stored text; empty when there is none or the store cannot be read.
    QByteArray ReadPos(const QByteArray &name) const;
    // Writes all or nothing. Fails with FileMessage::CannotWrite (naming Where), with the
    // system's reason when the write itself failed; the store is then as it was. A file
    // that exists but cannot be read is never replaced.
    Result<void> WritePos(const QByteArray &name, const QByteArray &value) const;

private:
    bool m_useIni;
    QString m_keyName;
    QString m_settingsFile;
    TUserPosStore m_user;
};
