#pragma once

#include <QString>

// Creates `dir` and any missing parents, each readable by its owner only (0700);
// folders that exist already keep their permissions. True when `dir` is a folder
// at the end.
bool EnsurePrivateFolder(const QString &dir);

// Makes the entries of `dir` (a file just renamed or linked into it) last through a
// crash; best effort.
void SyncFolder(const QString &dir);
