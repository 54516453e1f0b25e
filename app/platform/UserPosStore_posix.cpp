#include "app/platform/UserPosStore.h"

#include "settings/FileMessage.h"
#include "settings/IniFile.h"

#include <QDir>

// Linux: a file of the user's own in the INI form of the settings file, section "Pos".

namespace {

const QByteArray Section = "Pos";

} // namespace

TUserPosStore::TUserPosStore(const QString &keyName, const QString &exeBaseName,
                             const QString &configHome)
    : m_keyName(keyName), m_exeBaseName(exeBaseName), m_configHome(configHome)
{
}

QString TUserPosStore::KeyPath() const
{
    if (m_keyName.isEmpty())
        return QStringLiteral("ZEL/") + m_exeBaseName;
    QString path = m_keyName;
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString TUserPosStore::Where() const
{
    return QDir::cleanPath(m_configHome + QLatin1Char('/') + KeyPath()) + QStringLiteral(".ini");
}

QByteArray TUserPosStore::Read(const QByteArray &name) const
{
    const Result<IniFile> ini = IniFile::Load(Where());
    if (!ini)
        return {};
    return ini->Value(Section, name).value_or(QByteArray());
}

Result<void> TUserPosStore::Write(const QByteArray &name, const QByteArray &value) const
{
    const QString path = Where();
    // The write keeps what it does not write, so a file it cannot read is not replaced.
    Result<IniFile> ini = IniFile::Load(path);
    if (!ini)
        return Fail(FileMessage::CannotWrite(path));
    ini->Write(Section, name, value);
    return ini->Save(path);
}
