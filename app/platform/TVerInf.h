#pragma once

#include <QString>

#include <array>

// The version information of a program file, read once when the object is made: the
// first translation (language and code page) and the ten standard texts of that
// translation's string table.
//
// The block is looked for in the resources of a PE program (.exe, .dll) and in the
// section VersionSection of an ELF program, where this program's build puts its own.
// A file without one, or whose structures point outside the file, reads as not
// Valid with every text empty; the file is never loaded whole.
class TVerInf
{
public:
    static constexpr int KeyCount = 10;
    // The ELF section that holds the version block.
    static constexpr char VersionSection[] = ".quorvin.version";
    // The longest block that is read: its lengths are 16 bits wide.
    static constexpr qint64 MaxBlockSize = 0x10000;

    explicit TVerInf(const QString &fileName);

    // The key of a field: 0 "CompanyName" ... 9 "Comments"; empty out of range.
    static QString Key(int index);

    // Whether the file has version information with a translation, so that the
    // texts were looked up.
    bool Valid() const { return m_valid; }

    // The text of the key of that index; empty where the key was not found, when not
    // Valid, or for an index out of range.
    QString Values(int index) const;

private:
    bool m_valid = false;
    std::array<QString, KeyCount> m_values;
};
