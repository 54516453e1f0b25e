#pragma once

#include <QByteArray>

#include <optional>

class BoundedFile;

// The version resource of a PE program file (.exe, .dll).
namespace PeVersionResource {

// The bytes of the first version resource (type 16, first name, first language), at
// most `maxSize` of them; nothing when the file is no PE file, has no such resource,
// or a header, directory or data entry on the way points outside the file or the
// resource is longer than `maxSize`.
std::optional<QByteArray> Read(BoundedFile &file, qint64 maxSize);

} // namespace PeVersionResource
