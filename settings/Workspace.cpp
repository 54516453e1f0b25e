#include "settings/Workspace.h"

#include "util/NativeFile.h"
#include "util/SjisCodec.h"

#include <QCoreApplication>
#include <QFileInfo>

Workspace::Workspace(TAppPaths paths) : m_paths(std::move(paths)), m_passwords(m_paths.KeyFile) {}

void Workspace::LoadOrDefaults()
{
    m_settings = TSettings{};
    m_items.clear();
    LoadSettings(m_paths.SettingsFile, DefaultSaveDir(), m_passwords, m_settings, m_items,
                 &m_unreadable);
    m_loaded = true;
}

QByteArray Workspace::DefaultSaveDir() const
{
    // A default that Shift-JIS cannot name falls back to the program's folder.
    const QByteArray appDir = SjisCodec::FromUnicode(m_paths.AppDir).value_or(QByteArray());
    return SjisCodec::FromUnicode(m_paths.DefaultSaveDir).value_or(appDir);
}

Result<void> Workspace::LoadRequired()
{
    // The window takes a missing file for an empty one; a command needs the file.
    QString reason;
    const NativeFile::TStatus status = NativeFile::Status(m_paths.SettingsFile);
    if (status.Kind == NativeFile::TKind::Missing || status.Kind == NativeFile::TKind::Unknown) {
        reason = status.Reason;
    } else {
        LoadOrDefaults();
        reason = m_unreadable;
    }
    if (reason.isEmpty())
        return Ok();
    m_settings = TSettings{};
    m_items.clear();
    m_loaded = false;
    return Fail(QCoreApplication::translate("Workspace", "cannot read the settings file %1: %2")
                    .arg(QFileInfo(m_paths.SettingsFile).absoluteFilePath(), reason));
}

Result<TSettingsSaved> Workspace::Save(const TSettings &settings) const
{
    return SaveSettings(m_paths.SettingsFile, settings, m_items, m_passwords);
}

Result<TSettingsMergeSaved> Workspace::SaveMerged(const TSettingsState &base,
                                                  const TSettingsState &mine) const
{
    return SaveMergedSettings(m_paths.SettingsFile, DefaultSaveDir(), base, mine, m_passwords);
}

void Workspace::DropItemsAfterSave()
{
    m_items.clear();
    m_loaded = false;
}

bool Workspace::PasswordUnreadable() const
{
    return !m_settings.StoredPass.isEmpty() && m_settings.Password.isEmpty();
}

QList<TListRow> Workspace::RowsFor(QDate date) const
{
    return ComputeRows(m_items, date, WeekdayOf(date), m_settings.SaveDir, m_settings.Closed);
}
