#pragma once

#include "util/Result.h"

#include <QIODevice>
#include <QString>

#include <memory>

// A file received straight into the save folder under a hidden private name and put in
// place by one rename once it is complete. So the old file of that name is replaced only
// by a complete new one, a symbolic link of that name is replaced rather than followed,
// nothing is ever written outside the folder, and a large file is written once, on the
// file system where it stays.
//
// Linux (SaveFolderFile_posix.cpp): names are taken relative to the folder's descriptor
// (openat, renameat), a work file is locked with flock. Windows (SaveFolderFile_win.cpp):
// names are taken relative to the folder's handle (NtCreateFile and the rename of the
// open file with a root folder), a link or junction at a name is opened as itself and never
// followed, and a work file is held open without sharing, which is its lock.
class SaveFolderFile
{
public:
    SaveFolderFile();
    ~SaveFolderFile(); // removes the hidden file unless it was put in place
    SaveFolderFile(const SaveFolderFile &) = delete;
    SaveFolderFile &operator=(const SaveFolderFile &) = delete;

    // Creates ".Quorvin-<random>.$$$" in `folder` (the current folder when empty),
    // exclusively and readable by its owner only (on Windows: hidden, and open to nobody
    // else while it lives), and holds an exclusive lock on it for as long as it lives, so
    // that RemoveOrphans elsewhere leaves it alone. Fails with the system's reason.
    Result<void> Create(const QString &folder);

    // Removes from `folder` the work files that nobody holds: left by a process that was
    // killed or lost its power. Only regular files of this user named exactly as Create
    // names them, whose lock can be had at once, are removed; links are never followed,
    // and nothing else in the folder is touched. Gives the number removed.
    static int RemoveOrphans(const QString &folder);

    // Why a file `fileName` could not be put in `folder`, as far as can be told before it
    // is fetched: longer than the folder's file system allows, or a folder of that name
    // is there; on Windows also a character or a name that Windows file names cannot
    // have. Empty when nothing stands in the way. `fileName` is a plain name.
    static QString NameProblem(const QString &folder, const QString &fileName);

    // Write-only and unbuffered: every write reaches the system at once, a short write is
    // retried, and any failure (a full disk, say) fails that write with the system's
    // reason, which WriteError() keeps.
    QIODevice &Device();
    // Empty unless a write failed.
    QString WriteError() const;
    QString Folder() const { return m_folder; }
    QString Path() const;

    // Gives the file the permissions of a newly created file (on Windows: no longer
    // hidden), flushes it to disk when it replaces one, and renames it over `fileName` in
    // the folder. Fails with the system's reason, and the old file of that name is then
    // as it was.
    Result<void> Commit(const QString &fileName);

    // Copies everything received so far into `other`, checking every write. Fails with
    // the system's reason.
    Result<void> CopyTo(SaveFolderFile &other);

private:
    void Close();
    // A new work file name: ".Quorvin-", RandomLength letters and digits, ".$$$".
    static QByteArray RandomName();
    // True for a name that RandomName could have given.
    static bool IsWorkFileName(QByteArrayView name);

    QString m_folder;
    QByteArray m_name;   // the hidden name, ASCII
    qintptr m_dir = -1;  // the folder held open (a descriptor, or on Windows a handle)
    qintptr m_file = -1; // the work file held open
    bool m_committed = false;
    class Writer;
    std::unique_ptr<Writer> m_device;
};
