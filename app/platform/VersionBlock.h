#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Lookups in a version-information block (VS_VERSIONINFO with its StringFileInfo and
// VarFileInfo children: nodes of length, value length, type, UTF-16 key, value and
// children, each aligned to four bytes from the start of the block).
//
// A path names one node from the root, its keys separated by backslashes, such as
// "\\VarFileInfo\\Translation" or "\\StringFileInfo\\041103A4\\ProductName"; keys are
// compared without regard to case, like the platform's own lookup. A node that does
// not fit inside its parent ends the search in that parent: nothing is ever read
// outside the block.
namespace VersionBlock {

// The name of the string table of a translation entry (language in the low 16 bits,
// code page in the high ones): eight uppercase hexadecimal digits, language first,
// so language 0x0411 with code page 0x03A4 gives "041103A4".
QString TableName(quint32 translation);

// The value bytes of the node at `path`; nothing when a node on the way is missing.
std::optional<QByteArray> Value(QByteArrayView block, QStringView path);

// The value of the node at `path` read as UTF-16 text up to its first terminating
// zero (or the end of the value when there is none).
std::optional<QString> Text(QByteArrayView block, QStringView path);

} // namespace VersionBlock
