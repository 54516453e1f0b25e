#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <utility>

// What a version-information block holds, for writing one.
struct TVersionBlockFields
{
    struct StringTable
    {
        QString Name; // "041103A4": language then code page, in hexadecimal
        QList<std::pair<QString, QString>> Strings;
    };

    std::array<quint16, 4> FileVersion{};
    std::array<quint16, 4> ProductVersion{};
    quint32 FileOs = 0x00000004;   // 32-bit Windows
    quint32 FileType = 0x00000001; // application
    QList<StringTable> StringTables;
    // Each entry: language in the low 16 bits, code page in the high 16 bits.
    QList<quint32> Translations;
    // Without it the block has no VarFileInfo at all; with it and no entries, the
    // translation table is empty.
    bool HasTranslationTable = true;
};

namespace VersionBlockWriter {

// The block in the platform's published layout (VS_VERSIONINFO, 32-bit form); empty
// when it would be longer than the 65535 bytes its lengths can express.
QByteArray Build(const TVersionBlockFields &fields);

} // namespace VersionBlockWriter
