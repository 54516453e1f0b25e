#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

class BoundedFile;

// Named sections of an ELF file (32 or 64 bits, either byte order).
namespace ElfSection {

// The contents of the first section called `name`; nothing when the file is no ELF
// file, has no such section with contents in the file, the section is longer than
// `maxSize`, or the section table or its names point outside the file.
std::optional<QByteArray> Read(BoundedFile &file, QByteArrayView name, qint64 maxSize);

} // namespace ElfSection
