#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// An INI text held as lines of bytes, with the rules of the Windows private-profile
// functions: case-insensitive section and key names, values cut at 2,047 bytes,
// a section exists only with a key in it. Everything the program does not write
// (comments, blank lines, unknown keys and sections) survives byte for byte.
class IniFile
{
public:
    static constexpr int MaxValueBytes = 2047;

    IniFile() = default;

    // A missing file reads as an empty one; any other read error gives nothing.
    static std::optional<IniFile> Load(const QString &path, QString *error = nullptr);
    static IniFile FromBytes(const QByteArray &bytes);

    QByteArray ToBytes() const;
    // All or nothing: written beside the file, flushed and renamed over it.
    // On failure returns "<path> に書き込めません" style text via `error`.
    bool Save(const QString &path, QString *error) const;

    bool SectionExists(const QByteArray &section) const;
    std::optional<QByteArray> Value(const QByteArray &section, const QByteArray &key) const;
    QByteArray Read(const QByteArray &section, const QByteArray &key,
                    const QByteArray &fallback) const;
    void Write(const QByteArray &section, const QByteArray &key, const QByteArray &value);
    void EraseSection(const QByteArray &section);

private:
    QList<QByteArray> m_lines; // without line endings
    QByteArray m_eol = "\r\n";
    bool m_finalEol = true;
};
