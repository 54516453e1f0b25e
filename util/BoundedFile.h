#pragma once

#include "util/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Reads a small file whole, whatever may stand at its name.
namespace BoundedFile {

// The bytes of the regular file `path`; none when nothing is at that name (nor at the
// folder it would be in). A symbolic link at the name is not followed, a pipe or a device
// there is not read (so the read never waits for a writer), and no more than `maxBytes`
// are taken: each of these is an error, as is any other failure to read, with the reason
// as its text ("a symbolic link, not followed", "not a regular file", "longer than N
// bytes", or the system's words).
Result<std::optional<QByteArray>> Read(const QString &path, qint64 maxBytes);

} // namespace BoundedFile
