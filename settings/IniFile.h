#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// An INI text held as lines of bytes, with the rules of the Windows private-profile
// functions: case-insensitive section and key names, values cut at 2,047 bytes,
// a section exists only with a key in it. Everything the program does not write
// (comments, blank lines, unknown keys and sections) survives byte for byte.
//
// Names match with ASCII letters folded, never the second byte of a Shift-JIS
// character. Key names and values are read without the spaces and tabs around them.
// Where a name occurs twice, the first section and the first key of that name count.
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
    // Creates the missing folders; a new file is readable by its owner only.
    bool Save(const QString &path, QString *error) const;

    bool SectionExists(const QByteArray &section) const;
    // The names of the sections in file order, as they are written there.
    QList<QByteArray> SectionNames() const;
    std::optional<QByteArray> Value(const QByteArray &section, const QByteArray &key) const;
    QByteArray Read(const QByteArray &section, const QByteArray &key,
                    const QByteArray &fallback) const;
    // Line breaks and NUL bytes in `value` become spaces: a value is one line.
    void Write(const QByteArray &section, const QByteArray &key, const QByteArray &value);
    // Removes every section of that name with all its lines.
    void EraseSection(const QByteArray &section);
    // The same for many sections at once, in one pass over the file.
    void EraseSections(const QList<QByteArray> &sections);

private:
    struct Line
    {
        enum Kind
        {
            Other,
            Header,
            Key
        };
        QByteArray raw; // with its own line ending, if it has one
        Kind kind = Other;
        QByteArray folded; // section or key name, folded for matching
        QByteArray name;   // section or key name as written
    };
    struct Section
    {
        QByteArray folded; // empty for the lines before the first header
        QList<Line> lines; // the header first, if there is one
        bool hasHeader = false;
    };

    static Line ParseLine(const QByteArray &raw);
    const Section *FindSection(const QByteArray &folded) const;
    Section *FindSection(const QByteArray &folded);
    void EndLastLine();
    void Reindex();

    QList<Section> m_sections{Section{}};
    QHash<QByteArray, qsizetype> m_index; // folded name -> first section of that name
    QByteArray m_eol = "\r\n";            // for the lines this object adds
};
