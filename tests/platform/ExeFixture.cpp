#include "ExeFixture.h"

#include "app/platform/TVerInf.h"

#include <QFile>
#include <QtEndian>

namespace ExeFixture {

namespace {

constexpr qint64 PeOffset = 0x40;
constexpr qint64 CoffOffset = PeOffset + 4;
constexpr qint64 OptionalOffset = CoffOffset + 20;
constexpr qint64 FileAlignment = 0x200;
constexpr quint32 SectionRva = 0x1000;

qint64 AlignUp(qint64 value, qint64 alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Appends zero bytes up to `size`.
void Grow(QByteArray &bytes, qint64 size)
{
    if (bytes.size() < size)
        bytes.append(QByteArray(size - bytes.size(), '\0'));
}

template <class T> void Put(QByteArray &bytes, qint64 offset, T value, bool bigEndian)
{
    Grow(bytes, offset + qint64(sizeof(T)));
    if (bigEndian)
        qToBigEndian(value, bytes.data() + offset);
    else
        qToLittleEndian(value, bytes.data() + offset);
}

// A resource directory at `at` with id entries (id, offset).
qint64 Directory(QByteArray &rsrc, qint64 at, const QList<std::pair<quint32, quint32>> &entries)
{
    Put16(rsrc, at + 14, static_cast<quint16>(entries.size()));
    qint64 entry = at + 16;
    for (const auto &[id, offset] : entries) {
        Put32(rsrc, entry, id);
        Put32(rsrc, entry + 4, offset);
        entry += 8;
    }
    Grow(rsrc, entry);
    return entry;
}

} // namespace

void Put16(QByteArray &bytes, qint64 offset, quint16 value, bool bigEndian)
{
    Put(bytes, offset, value, bigEndian);
}

void Put32(QByteArray &bytes, qint64 offset, quint32 value, bool bigEndian)
{
    Put(bytes, offset, value, bigEndian);
}

void Put64(QByteArray &bytes, qint64 offset, quint64 value, bool bigEndian)
{
    Put(bytes, offset, value, bigEndian);
}

TPe Pe(const QByteArray &versionBlock, bool pe32Plus)
{
    constexpr quint32 Subdirectory = 0x80000000;
    // The resource section: type directory, two empty types around the version type,
    // its name and language directories, the data entry and the block.
    QByteArray rsrc;
    const qint64 icons = 0x28, manifests = 0x38, names = 0x48, languages = 0x60;
    const qint64 dataEntry = 0x78, block = 0x88;
    Directory(
        rsrc, 0,
        {{3, Subdirectory | icons}, {16, Subdirectory | names}, {24, Subdirectory | manifests}});
    Directory(rsrc, icons, {});
    Directory(rsrc, manifests, {});
    Directory(rsrc, names, {{1, Subdirectory | languages}});
    Directory(rsrc, languages, {{0x0411, dataEntry}});
    Put32(rsrc, dataEntry, SectionRva + block);
    Put32(rsrc, dataEntry + 4, static_cast<quint32>(versionBlock.size()));
    Grow(rsrc, block);
    rsrc.append(versionBlock);

    const qint64 optionalSize = pe32Plus ? 240 : 224;
    const qint64 sectionTable = OptionalOffset + optionalSize;
    const qint64 countAt = OptionalOffset + (pe32Plus ? 108 : 92);
    const qint64 rawSize = AlignUp(rsrc.size(), FileAlignment);

    QByteArray pe;
    pe.append("MZ");
    Put32(pe, 0x3C, PeOffset);
    pe.append(QByteArray("PE\0\0", 4));
    Put16(pe, CoffOffset, pe32Plus ? 0x8664 : 0x014C);
    Put16(pe, CoffOffset + 2, 1);
    Put16(pe, CoffOffset + 16, static_cast<quint16>(optionalSize));
    Put16(pe, CoffOffset + 18, pe32Plus ? 0x0022 : 0x0102);
    Put16(pe, OptionalOffset, pe32Plus ? 0x20B : 0x10B);
    Put32(pe, OptionalOffset + 32, 0x1000);        // section alignment
    Put32(pe, OptionalOffset + 36, FileAlignment); // file alignment
    Put16(pe, OptionalOffset + 40, 4);             // operating system 4.0
    Put16(pe, OptionalOffset + 48, 4);             // subsystem 4.0
    Put32(pe, OptionalOffset + 56, SectionRva + AlignUp(rsrc.size(), 0x1000)); // image size
    Put32(pe, OptionalOffset + 60, FileAlignment);                             // header size
    Put16(pe, OptionalOffset + 68, 2); // graphical subsystem
    Put32(pe, countAt, 16);
    Put32(pe, countAt + 4 + 2 * 8, SectionRva);
    Put32(pe, countAt + 4 + 2 * 8 + 4, static_cast<quint32>(rsrc.size()));
    Grow(pe, sectionTable);
    pe.append(QByteArray(".rsrc\0\0\0", 8));
    Put32(pe, sectionTable + 8, static_cast<quint32>(rsrc.size()));
    Put32(pe, sectionTable + 12, SectionRva);
    Put32(pe, sectionTable + 16, static_cast<quint32>(rawSize));
    Put32(pe, sectionTable + 20, FileAlignment);
    Put32(pe, sectionTable + 36, 0x40000040); // initialised data, readable
    Grow(pe, FileAlignment);
    pe.append(rsrc);
    Grow(pe, FileAlignment + rawSize);

    TPe result;
    result.Bytes = pe;
    result.SectionCount = CoffOffset + 2;
    result.OptionalSize = CoffOffset + 16;
    result.Magic = OptionalOffset;
    result.DirectoryCount = countAt;
    result.ResourceDirectory = countAt + 4 + 2 * 8;
    result.RootIdCount = FileAlignment + 14;
    result.VersionTypeEntry = FileAlignment + 16 + 8;
    result.LanguageEntry = FileAlignment + languages + 16;
    result.DataEntry = FileAlignment + dataEntry;
    result.Block = FileAlignment + block;
    return result;
}

TElf Elf(const QByteArray &name, const QByteArray &contents, bool elf32BigEndian)
{
    const bool big = elf32BigEndian;
    const bool wide = !elf32BigEndian;
    const qint64 headerSize = wide ? 64 : 52;
    const qint64 entrySize = wide ? 64 : 40;

    QByteArray elf("\x7F"
                   "ELF");
    elf.append(char(wide ? 2 : 1));
    elf.append(char(big ? 2 : 1));
    elf.append(char(1)); // ELF version
    Grow(elf, headerSize);
    const QByteArray names = QByteArray("\0.shstrtab\0", 11) + name + '\0';
    const qint64 namesAt = headerSize;
    elf.append(names);
    const qint64 contentsAt = AlignUp(elf.size(), 4);
    Grow(elf, contentsAt);
    elf.append(contents);
    const qint64 table = AlignUp(elf.size(), 8);
    Grow(elf, table + 3 * entrySize);

    Put16(elf, 16, 2, big);                    // executable
    Put16(elf, 18, wide ? 62 : 20, big);       // x86-64, or PowerPC
    Put32(elf, 20, 1, big);                    // version
    const qint64 entrySizeAt = wide ? 58 : 46; // e_shentsize, e_shnum, e_shstrndx
    if (wide)
        Put64(elf, 40, table, big);
    else
        Put32(elf, 32, static_cast<quint32>(table), big);
    Put16(elf, entrySizeAt - 6, static_cast<quint16>(headerSize), big);
    Put16(elf, entrySizeAt, static_cast<quint16>(entrySize), big);
    Put16(elf, entrySizeAt + 2, 3, big);
    Put16(elf, entrySizeAt + 4, 1, big);

    // Section 0 stays empty; 1 holds the names, 2 the contents.
    const auto section = [&](int index, quint32 nameAt, quint32 type, quint64 flags, qint64 offset,
                             qint64 size) {
        const qint64 at = table + index * entrySize;
        Put32(elf, at, nameAt, big);
        Put32(elf, at + 4, type, big);
        if (wide) {
            Put64(elf, at + 8, flags, big);
            Put64(elf, at + 24, offset, big);
            Put64(elf, at + 32, size, big);
        } else {
            Put32(elf, at + 8, static_cast<quint32>(flags), big);
            Put32(elf, at + 16, static_cast<quint32>(offset), big);
            Put32(elf, at + 20, static_cast<quint32>(size), big);
        }
    };
    section(1, 1, 3, 0, namesAt, names.size());
    section(2, 11, 1, 2, contentsAt, contents.size());

    TElf result;
    result.Bytes = elf;
    result.SectionTable = wide ? 40 : 32;
    result.EntrySize = entrySizeAt;
    result.Names = table + entrySize;
    result.Section = table + 2 * entrySize;
    return result;
}

TVersionBlockFields Fields(quint32 translation, const QString &tag)
{
    TVersionBlockFields fields;
    fields.FileVersion = {1, 2, 3, 4};
    fields.ProductVersion = {1, 2, 0, 0};
    fields.Translations = {translation};
    TVersionBlockFields::StringTable table;
    table.Name = QStringLiteral("%1%2")
                     .arg(translation & 0xFFFF, 4, 16, QLatin1Char('0'))
                     .arg(translation >> 16, 4, 16, QLatin1Char('0'))
                     .toUpper();
    const QStringList texts = Texts(tag);
    for (int i = 0; i < TVerInf::KeyCount; ++i)
        table.Strings.append({TVerInf::Key(i), texts[i]});
    fields.StringTables = {table};
    return fields;
}

QStringList Texts(const QString &tag)
{
    QStringList texts;
    for (int i = 0; i < TVerInf::KeyCount; ++i)
        texts << tag + QLatin1Char(' ') + TVerInf::Key(i);
    return texts;
}

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

} // namespace ExeFixture
