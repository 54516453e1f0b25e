#pragma once

#include <QString>

// The save folder as the access settings dialog chooses it.
namespace SaveDirChoice {

// The folder the chooser opens at: `shown` when it names an existing folder, else the
// process's current folder.
QString StartFolder(const QString &shown);

// A chosen folder as the save folder keeps it: ending with one '/', tested on the last
// character; the root stays "/".
QString WithSeparator(const QString &folder);

} // namespace SaveDirChoice
