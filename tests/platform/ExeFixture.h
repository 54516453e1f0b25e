#pragma once

#include "app/platform/VersionBlockWriter.h"

#include <QByteArray>
#include <QString>

// Small program files made at test time: a PE image whose resources hold a version
// block, and an ELF file with a section of given contents. Each comes with the
// offsets of the fields that tests break on purpose.
namespace ExeFixture {

struct TPe
{
    QByteArray Bytes;
    qint64 SectionCount;      // COFF NumberOfSections (16 bits)
    qint64 OptionalSize;      // COFF SizeOfOptionalHeader (16 bits)
    qint64 Magic;             // optional header magic (16 bits)
    qint64 DirectoryCount;    // NumberOfRvaAndSizes
    qint64 ResourceDirectory; // data directory 2: RVA, then size
    qint64 RootIdCount;       // id entry count of the root resource directory (16 bits)
    qint64 VersionTypeEntry;  // root entry of type 16: id, then offset
    qint64 LanguageEntry;     // the language entry: id, then offset to the data entry
    qint64 DataEntry;         // RVA, then size of the version block
    qint64 Block;             // the version block itself
};

// A 32-bit (or 64-bit) Windows program with one resource section, which holds an
// empty icon type, the version block (type 16, name 1, language 0x0411) and an empty
// manifest type.
TPe Pe(const QByteArray &versionBlock, bool pe32Plus = false);

struct TElf
{
    QByteArray Bytes;
    qint64 SectionTable; // e_shoff
    qint64 EntrySize;    // e_shentsize, then e_shnum and e_shstrndx (16 bits each)
    qint64 Names;        // the section header of the section names
    qint64 Section;      // the section header of the named section
};

// A 64-bit little-endian (or 32-bit big-endian) ELF file with a section `name`.
TElf Elf(const QByteArray &name, const QByteArray &contents, bool elf32BigEndian = false);

// Overwrites bytes at `offset`, little-endian unless `bigEndian`.
void Put16(QByteArray &bytes, qint64 offset, quint16 value, bool bigEndian = false);
void Put32(QByteArray &bytes, qint64 offset, quint32 value, bool bigEndian = false);
void Put64(QByteArray &bytes, qint64 offset, quint64 value, bool bigEndian = false);

// Version data with the ten standard keys, each text prefixed by `tag`, in one string
// table named after `translation`, which is also the only translation.
TVersionBlockFields Fields(quint32 translation, const QString &tag);

// The ten texts that Fields() gives for `tag`, in key order.
QStringList Texts(const QString &tag);

// Writes `bytes` to `path`; false when it cannot.
bool Write(const QString &path, const QByteArray &bytes);

} // namespace ExeFixture
