#pragma once

#include "util/Result.h"

#include <QString>

// Creates `dir` and any missing parents, each for its owner only (as MakePrivateFolder
// of util/NativeFile.h makes them); folders that exist already keep their permissions.
// Succeeds when `dir` is a folder at the end; otherwise the error is the system's reason.
Result<void> EnsurePrivateFolder(const QString &dir);

// Makes the entries of `dir` (a file just renamed or linked into it) last through a
// crash; best effort.
void SyncFolder(const QString &dir);
