#pragma once

#include "util/Result.h"

#include <QString>

// Creates `dir` and any missing parents, each readable by its owner only (0700);
// folders that exist already keep their permissions. Succeeds when `dir` is a folder
// at the end; otherwise the error is the system's reason.
Result<void> EnsurePrivateFolder(const QString &dir);

// Makes the entries of `dir` (a file just renamed or linked into it) last through a
// crash; best effort.
void SyncFolder(const QString &dir);
