#include "app/platform/FramePosStore.h"

#include "settings/FileMessage.h"
#include "settings/IniFile.h"

#include <QDir>

namespace {

const QByteArray Section = "Pos";

} // namespace

TFramePosStore::TFramePosStore(bool useIni, const QString &keyName, const QString &settingsFile,
                               const QString &configHome, const QString &exeBaseName)
    : m_useIni(useIni), m_keyName(keyName), m_settingsFile(settingsFile), m_configHome(configHome),
      m_exeBaseName(exeBaseName)
{
}

QString TFramePosStore::KeyPath() const
{
    if (m_keyName.isEmpty())
        return QStringLiteral("ZEL/") + m_exeBaseName;
    QString path = m_keyName;
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString TFramePosStore::FilePath() const
{
    if (m_useIni)
        return m_settingsFile;
    return QDir::cleanPath(m_configHome + QLatin1Char('/') + KeyPath()) + QStringLiteral(".ini");
}

QByteArray TFramePosStore::ReadPos(const QByteArray &name) const
{
    const Result<IniFile> ini = IniFile::Load(FilePath());
    if (!ini)
        return {};
    return ini->Value(Section, name).value_or(QByteArray());
}

Result<void> TFramePosStore::WritePos(const QByteArray &name, const QByteArray &value) const
{
    const QString path = FilePath();
    // The write keeps what it does not write, so a file it cannot read is not replaced.
    Result<IniFile> ini = IniFile::Load(path);
    if (!ini)
        return Fail(FileMessage::CannotWrite(path));
    ini->Write(Section, name, value);
    return ini->Save(path);
}
