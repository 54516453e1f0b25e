#include "app/platform/TVerInf.h"

#include "app/platform/BoundedFile.h"
#include "app/platform/ByteReader.h"
#include "app/platform/ElfSection.h"
#include "app/platform/PeVersionResource.h"
#include "app/platform/VersionBlock.h"

#include <optional>

namespace {

// "LegalTradeMarks" with a capital M; keys are compared without regard to case.
constexpr std::array<const char *, TVerInf::KeyCount> Keys = {
    "CompanyName",     "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTradeMarks", "OriginalFilename", "ProductName", "ProductVersion", "Comments"};

std::optional<QByteArray> ReadBlock(const QString &fileName)
{
    BoundedFile file(fileName);
    const auto magic = file.Read(0, 4);
    if (!magic)
        return std::nullopt;
    if (magic->startsWith("MZ"))
        return PeVersionResource::Read(file, TVerInf::MaxBlockSize);
    if (*magic == "\x7F"
                  "ELF")
        return ElfSection::Read(file, TVerInf::VersionSection, TVerInf::MaxBlockSize);
    return std::nullopt;
}

} // namespace

TVerInf::TVerInf(const QString &fileName)
{
    const std::optional<QByteArray> block = ReadBlock(fileName);
    if (!block)
        return;
    const std::optional<QByteArray> translations =
        VersionBlock::Value(*block, u"\\VarFileInfo\\Translation");
    // Only the first entry counts: language in its low half, code page in its high one.
    const auto first = translations ? ByteReader(*translations).U32(0) : std::nullopt;
    if (!first)
        return;
    const QString table =
        QStringLiteral("\\StringFileInfo\\") + VersionBlock::TableName(*first) + QLatin1Char('\\');
    for (int i = 0; i < KeyCount; ++i)
        m_values[i] = VersionBlock::Text(*block, table + Key(i)).value_or(QString());
    m_valid = true;
}

QString TVerInf::Key(int index)
{
    return index >= 0 && index < KeyCount ? QString::fromLatin1(Keys[index]) : QString();
}

QString TVerInf::Values(int index) const
{
    return index >= 0 && index < KeyCount ? m_values[index] : QString();
}
