#include "about/ResourceCursor.h"

std::optional<QCursor> ResourceCursor(const QString &)
{
    // ELF programs carry no cursor resources: the caller draws its own.
    return std::nullopt;
}
