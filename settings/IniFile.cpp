#include "settings/IniFile.h"

// placeholder implementation
std::optional<IniFile> IniFile::Load(const QString &, QString *) { return IniFile{}; }
IniFile IniFile::FromBytes(const QByteArray &) { return {}; }
QByteArray IniFile::ToBytes() const { return {}; }
bool IniFile::Save(const QString &, QString *) const { return true; }
bool IniFile::SectionExists(const QByteArray &) const { return false; }
std::optional<QByteArray> IniFile::Value(const QByteArray &, const QByteArray &) const { return {}; }
QByteArray IniFile::Read(const QByteArray &, const QByteArray &, const QByteArray &fallback) const { return fallback; }
void IniFile::Write(const QByteArray &, const QByteArray &, const QByteArray &) {}
void IniFile::EraseSection(const QByteArray &) {}
