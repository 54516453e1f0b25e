#include "app/platform/ElfSection.h"

#include "app/platform/BoundedFile.h"
#include "app/platform/ByteReader.h"

namespace {

constexpr unsigned char Class32 = 1;
constexpr unsigned char Class64 = 2;
constexpr unsigned char LittleEndian = 1;
constexpr unsigned char BigEndian = 2;
constexpr quint32 NoBitsType = 8; // SHT_NOBITS: takes no room in the file

// Where the fields sit in the headers of one ELF class.
struct Layout
{
    qint64 HeaderSize;
    qint64 SectionTableOffsetAt;
    qint64 EntrySizeAt; // e_shentsize, followed by e_shnum and e_shstrndx
    qint64 EntrySize;   // the least a section header can be
    qint64 SectionOffsetAt;
    qint64 SectionSizeAt;
    bool Wide;
};

constexpr Layout Elf32{52, 0x20, 0x2E, 40, 16, 20, false};
constexpr Layout Elf64{64, 0x28, 0x3A, 64, 24, 32, true};

struct Header
{
    quint32 Name;
    quint32 Type;
    quint64 Offset;
    quint64 Size;
};

std::optional<quint64> Word(const ByteReader &bytes, qint64 at, bool wide)
{
    if (wide)
        return bytes.U64(at);
    const auto value = bytes.U32(at);
    return value ? std::optional<quint64>(*value) : std::nullopt;
}

std::optional<QByteArray> Contents(BoundedFile &file, const Header &h, qint64 maxSize)
{
    if (h.Type == NoBitsType || h.Size > quint64(maxSize) || h.Offset > quint64(file.Size()))
        return std::nullopt;
    return file.Read(qint64(h.Offset), qint64(h.Size));
}

} // namespace

namespace ElfSection {

std::optional<QByteArray> Read(BoundedFile &file, QByteArrayView name, qint64 maxSize)
{
    const auto ident = file.Read(0, 16);
    if (!ident || !ident->startsWith("\x7F"
                                     "ELF"))
        return std::nullopt;
    const auto elfClass = static_cast<unsigned char>(ident->at(4));
    const auto order = static_cast<unsigned char>(ident->at(5));
    if ((elfClass != Class32 && elfClass != Class64) ||
        (order != LittleEndian && order != BigEndian))
        return std::nullopt;
    const Layout &layout = elfClass == Class64 ? Elf64 : Elf32;
    const bool big = order == BigEndian;

    const auto headerBytes = file.Read(0, layout.HeaderSize);
    if (!headerBytes)
        return std::nullopt;
    const ByteReader header(*headerBytes, big);
    const quint64 tableOffset = *Word(header, layout.SectionTableOffsetAt, layout.Wide);
    const quint16 entrySize = *header.U16(layout.EntrySizeAt);
    const quint16 count = *header.U16(layout.EntrySizeAt + 2);
    const quint16 namesIndex = *header.U16(layout.EntrySizeAt + 4);
    if (entrySize < layout.EntrySize || namesIndex >= count || tableOffset > quint64(file.Size()))
        return std::nullopt;
    const auto tableBytes = file.Read(qint64(tableOffset), qint64(count) * entrySize);
    if (!tableBytes)
        return std::nullopt;
    const ByteReader table(*tableBytes, big);

    const auto section = [&](qint64 index) {
        const qint64 at = index * entrySize;
        return Header{*table.U32(at), *table.U32(at + 4),
                      *Word(table, at + layout.SectionOffsetAt, layout.Wide),
                      *Word(table, at + layout.SectionSizeAt, layout.Wide)};
    };
    const auto names = Contents(file, section(namesIndex), BoundedFile::MaxRead);
    if (!names)
        return std::nullopt;

    for (qint64 i = 0; i < count; ++i) {
        const Header h = section(i);
        if (h.Name >= quint64(names->size()))
            continue;
        const qsizetype end = names->indexOf('\0', qsizetype(h.Name));
        if (end < 0)
            continue; // a name without its terminating zero
        if (QByteArrayView(*names).sliced(h.Name, end - h.Name) == name)
            return Contents(file, h, maxSize);
    }
    return std::nullopt;
}

} // namespace ElfSection
