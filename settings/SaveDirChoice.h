#pragma once

#include <QString>

// The save folder as the access settings dialog chooses it.
namespace SaveDirChoice {

// The folder the chooser opens at: `shown` when it names an existing folder; for one not
// there yet (the default save folder is made on first use) or a file, the nearest folder
// above it that exists; for an empty one (bare file names), the process's current folder.
QString StartFolder(const QString &shown);

// A chosen folder as the save folder keeps it: ending with one '/', tested on the last
// character; the root stays "/".
QString WithSeparator(const QString &folder);

} // namespace SaveDirChoice
