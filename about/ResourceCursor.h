#pragma once

#include <QCursor>
#include <QString>

#include <optional>

// The cursor that the program file carries as a resource of that name, where the system
// keeps cursors among a program's resources (Windows); none elsewhere, or when the
// program has no such resource.
std::optional<QCursor> ResourceCursor(const QString &name);
