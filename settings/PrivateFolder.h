#pragma once

#include <QString>

// Creates `dir` and any missing parents, each readable by its owner only (0700);
// folders that exist already keep their permissions. True when `dir` is a folder
// at the end; otherwise `reason`, when given, is the system's reason.
bool EnsurePrivateFolder(const QString &dir, QString *reason = nullptr);

// Makes the entries of `dir` (a file just renamed or linked into it) last through a
// crash; best effort.
void SyncFolder(const QString &dir);
