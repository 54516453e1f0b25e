#include "app/platform/FramePosStore.h"

#include "settings/FileMessage.h"
#include "settings/IniFile.h"

namespace {

const QByteArray Section = "Pos";

} // namespace

TFramePosStore::TFramePosStore(bool useIni, const QString &keyName, const QString &settingsFile,
                               const QString &configHome, const QString &exeBaseName)
    : m_useIni(useIni), m_keyName(keyName), m_settingsFile(settingsFile),
      m_user(keyName, exeBaseName, configHome)
{
}

QString TFramePosStore::KeyPath() const
{
    return m_user.KeyPath();
}

QString TFramePosStore::Where() const
{
    return m_useIni ? m_settingsFile : m_user.Where();
}

QByteArray TFramePosStore::ReadPos(const QByteArray &name) const
{
    if (!m_useIni)
        return m_user.Read(name);
    const Result<IniFile> ini = IniFile::Load(m_settingsFile);
    if (!ini)
        return {};
    return ini->Value(Section, name).value_or(QByteArray());
}

Result<void> TFramePosStore::WritePos(const QByteArray &name, const QByteArray &value) const
{
    if (!m_useIni)
        return m_user.Write(name, value);
    // The write keeps what it does not write, so a file it cannot read is not replaced.
    Result<IniFile> ini = IniFile::Load(m_settingsFile);
    if (!ini)
        return Fail(FileMessage::CannotWrite(m_settingsFile));
    ini->Write(Section, name, value);
    return ini->Save(m_settingsFile);
}
