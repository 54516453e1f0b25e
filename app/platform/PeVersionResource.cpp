#include "app/platform/PeVersionResource.h"

#include "app/platform/BoundedFile.h"
#include "app/platform/ByteReader.h"

#include <QList>

namespace {

constexpr quint16 Pe32Magic = 0x10B;
constexpr quint16 Pe32PlusMagic = 0x20B;
constexpr quint32 ResourceDirectoryIndex = 2;
constexpr qint64 SectionHeaderSize = 40;
constexpr qint64 DirectoryHeaderSize = 16;
constexpr qint64 DirectoryEntrySize = 8;
constexpr qint64 DataEntrySize = 16;
constexpr quint32 VersionType = 16;
constexpr quint32 HighBit = 0x80000000;

struct Section
{
    quint32 VirtualAddress;
    quint32 RawSize;
    quint32 RawOffset;
};

class PeImage
{
public:
    explicit PeImage(BoundedFile &file) : m_file(file) {}

    // Reads the headers; false when the file is no PE image with a resource table.
    bool Open()
    {
        const auto dos = m_file.Read(0, 64);
        if (!dos || !dos->startsWith("MZ"))
            return false;
        const auto peOffset = ByteReader(*dos).U32(0x3C);
        const auto pe = m_file.Read(*peOffset, 24);
        if (!pe || !pe->startsWith(QByteArrayView("PE\0\0", 4)))
            return false;
        const ByteReader coff(*pe);
        const quint16 sectionCount = *coff.U16(6);
        const quint16 optionalSize = *coff.U16(20);
        const auto optional = m_file.Read(qint64(*peOffset) + 24, optionalSize);
        if (!optional)
            return false;
        const ByteReader opt(*optional);
        const auto magic = opt.U16(0);
        qint64 countAt = 0;
        if (magic == Pe32Magic)
            countAt = 92;
        else if (magic == Pe32PlusMagic)
            countAt = 108;
        else
            return false;
        const auto dirCount = opt.U32(countAt);
        if (!dirCount || *dirCount <= ResourceDirectoryIndex)
            return false;
        const auto rva = opt.U32(countAt + 4 + ResourceDirectoryIndex * 8);
        if (!rva || *rva == 0)
            return false;
        m_resourceRva = *rva;

        const auto table = m_file.Read(qint64(*peOffset) + 24 + optionalSize,
                                       qint64(sectionCount) * SectionHeaderSize);
        if (!table)
            return false;
        const ByteReader sections(*table);
        for (qint64 i = 0; i < sectionCount; ++i) {
            const qint64 at = i * SectionHeaderSize;
            m_sections.append(
                {*sections.U32(at + 12), *sections.U32(at + 16), *sections.U32(at + 20)});
        }
        return true;
    }

    // `length` bytes at a virtual address, from the section whose file data holds them.
    std::optional<QByteArray> ReadRva(quint64 rva, qint64 length)
    {
        for (const Section &s : m_sections) {
            if (rva < s.VirtualAddress || rva - s.VirtualAddress >= s.RawSize)
                continue;
            const quint64 within = rva - s.VirtualAddress;
            if (quint64(length) > s.RawSize - within)
                return std::nullopt;
            return m_file.Read(qint64(s.RawOffset) + qint64(within), length);
        }
        return std::nullopt;
    }

    // The entries of the resource directory at `offset` within the resource table,
    // as (name or id, offset to data) pairs.
    std::optional<QList<std::pair<quint32, quint32>>> Directory(quint32 offset)
    {
        const quint64 at = quint64(m_resourceRva) + offset;
        const auto header = ReadRva(at, DirectoryHeaderSize);
        if (!header)
            return std::nullopt;
        const ByteReader h(*header);
        const qint64 count = qint64(*h.U16(12)) + *h.U16(14);
        const auto entries = ReadRva(at + DirectoryHeaderSize, count * DirectoryEntrySize);
        if (!entries)
            return std::nullopt;
        const ByteReader e(*entries);
        QList<std::pair<quint32, quint32>> list;
        for (qint64 i = 0; i < count; ++i)
            list.append({*e.U32(i * DirectoryEntrySize), *e.U32(i * DirectoryEntrySize + 4)});
        return list;
    }

    quint32 ResourceRva() const { return m_resourceRva; }

private:
    BoundedFile &m_file;
    quint32 m_resourceRva = 0;
    QList<Section> m_sections;
};

// The subdirectory an entry points to; nothing when it points to data instead.
std::optional<quint32> Subdirectory(quint32 offsetToData)
{
    if (!(offsetToData & HighBit))
        return std::nullopt;
    return offsetToData & ~HighBit;
}

} // namespace

namespace PeVersionResource {

std::optional<QByteArray> Read(BoundedFile &file, qint64 maxSize)
{
    PeImage image(file);
    if (!image.Open())
        return std::nullopt;

    // Type, then name, then language: three levels, the last pointing to the data.
    const auto types = image.Directory(0);
    if (!types)
        return std::nullopt;
    std::optional<quint32> names;
    for (const auto &[id, offset] : *types) {
        if (id == VersionType) {
            names = Subdirectory(offset);
            break;
        }
    }
    if (!names)
        return std::nullopt;
    const auto nameEntries = image.Directory(*names);
    if (!nameEntries || nameEntries->isEmpty())
        return std::nullopt;
    const auto languages = Subdirectory(nameEntries->first().second);
    if (!languages)
        return std::nullopt;
    const auto languageEntries = image.Directory(*languages);
    if (!languageEntries || languageEntries->isEmpty() ||
        Subdirectory(languageEntries->first().second))
        return std::nullopt;

    const auto dataEntry = image.ReadRva(
        quint64(image.ResourceRva()) + languageEntries->first().second, DataEntrySize);
    if (!dataEntry)
        return std::nullopt;
    const ByteReader entry(*dataEntry);
    const quint32 dataRva = *entry.U32(0);
    const quint32 size = *entry.U32(4);
    if (size > maxSize)
        return std::nullopt;
    return image.ReadRva(dataRva, size);
}

} // namespace PeVersionResource
