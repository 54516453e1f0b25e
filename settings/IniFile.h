#pragma once

#include "util/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// An INI text with the rules of the Windows private-profile functions: case-insensitive
// section and key names, values cut at 2,047 bytes, a section exists only with a key in
// it. Everything the program does not write (comments, blank lines, unknown keys and
// sections) survives byte for byte.
//
// Names match with ASCII letters folded, never the second byte of a Shift-JIS
// character. Key names and values are read without the spaces and tabs around them.
// Where a name occurs twice, the first section and the first key of that name count.
//
// Files are Shift-JIS. A file that starts with a UTF-8 or UTF-16 byte-order mark is read
// as that encoding and saved in it again; names and values then cross the interface as
// Shift-JIS, a character Shift-JIS lacks reading as "?" and surviving as long as its
// value is not changed.
//
// The text is held as one buffer with an offset per section, and a section is copied
// out only when it is edited, so that a file of millions of lines stays compact.
class IniFile
{
public:
    static constexpr int MaxValueBytes = 2047;
    // Larger files are refused rather than loaded: no settings file comes near this.
    static constexpr qint64 MaxFileBytes = qint64(512) * 1024 * 1024;

    enum class Encoding
    {
        ShiftJis,
        Utf8Bom,
        Utf16LE,
        Utf16BE,
    };

    IniFile();

    // A missing file reads as an empty one. Anything else that cannot be read (no
    // permission, a folder, a FIFO, a device or other file that is not a regular one, a
    // file over MaxFileBytes) fails with the reason in the system's words. Never blocks.
    static Result<IniFile> Load(const QString &path);
    static IniFile FromBytes(const QByteArray &bytes);

    // The file's bytes, in its encoding.
    QByteArray ToBytes() const;
    // All or nothing: written beside the file, flushed and renamed over it.
    // Fails with FileMessage::CannotWrite and the reason.
    // Creates the missing folders; a new file is readable by its owner only.
    Result<void> Save(const QString &path) const;

    Encoding encoding() const { return m_encoding; }
    // A UTF-16 file that would not come back byte for byte; Save refuses it.
    bool Lossy() const { return m_lossy; }

    bool SectionExists(const QByteArray &section) const;
    // The names of the sections in file order, as they are written there.
    QList<QByteArray> SectionNames() const;
    // Calls `visit` with each section's name in file order, without making a list.
    void VisitSections(const std::function<void(QByteArrayView name)> &visit) const;
    std::optional<QByteArray> Value(const QByteArray &section, const QByteArray &key) const;
    QByteArray Read(const QByteArray &section, const QByteArray &key,
                    const QByteArray &fallback) const;
    // A LF in `value` becomes a space: a value is one line. CR and NUL bytes, which only a
    // value read from a file can hold, are written as they are, so that it reads back so.
    void Write(const QByteArray &section, const QByteArray &key, const QByteArray &value);
    // Removes every section of that name with all its lines.
    void EraseSection(const QByteArray &section);
    // The same for many sections at once, in one pass over the file.
    void EraseSections(const QList<QByteArray> &sections);
    // Removes every section whose name `erase` picks; each name is judged once, before
    // anything is removed.
    void EraseSectionsWhere(const std::function<bool(QByteArrayView name)> &erase);

private:
    struct TLine;

    void Parse();
    qsizetype Count() const { return qsizetype(m_erased.size()); }
    QByteArrayView Text(qsizetype section) const;
    QByteArray &OwnText(qsizetype section);
    QByteArrayView HeaderName(qsizetype section) const;
    qsizetype Find(QByteArrayView name) const;
    void IndexSection(qsizetype section, QByteArrayView name);
    QByteArrayView NameOf(qsizetype section) const;
    void Rehash(qsizetype capacity);
    std::optional<TLine> FindKey(QByteArrayView text, QByteArrayView key) const;
    bool HasKey(QByteArrayView text) const;
    void EndLastLine();
    quint32 Hash(QByteArrayView name) const;
    bool SameName(QByteArrayView a, QByteArrayView b) const;
    QByteArray ToWorking(const QByteArray &sjis) const;
    QByteArray FromWorking(QByteArrayView text) const;
    QByteArray WorkingText() const;

    Encoding m_encoding = Encoding::ShiftJis;
    bool m_lossy = false;      // a UTF-16 file that would not come back byte for byte
    QByteArray m_text;         // the file as read: Shift-JIS, or UTF-8 for a Unicode file
    QByteArray m_eol = "\r\n"; // for the lines this object adds
    // Section 0 holds the lines before the first header; each other one starts with its
    // header line. Sections [0, m_begin.size()) lie in m_text in order, from their begin
    // to the next one's; sections added later, and edited ones, have their text in m_own.
    std::vector<quint32> m_begin;
    QHash<qsizetype, QByteArray> m_own;
    std::vector<bool> m_erased;
    // Open addressing by folded name: section index + 1 of the first section of a name.
    std::vector<quint32> m_slots;
    qsizetype m_used = 0;
    mutable QByteArray m_nameBuffer; // NameOf's converted name
};
