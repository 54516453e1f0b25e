#pragma once

#include "util/Result.h"

#include <QByteArray>
#include <QString>

// The plain file operations whose system calls differ by system, with the same rules on
// each (NativeFile_posix.cpp, NativeFile_win.cpp). Paths are Qt paths, with '/' between
// folders; a reason is the system's own words for what went wrong. No name here is one
// that windows.h makes a macro of (ReplaceFile, CreateFile, DeleteFile...).
namespace NativeFile {

// What a path names, links followed.
enum class TKind
{
    Missing,     // nothing by that name, or a parent that is no folder
    RegularFile, // a file on a disk
    Folder,
    Other,   // a device, a FIFO, a socket
    Unknown, // the system would not say: no access to a parent, a link that loops
};

struct TStatus
{
    TKind Kind = TKind::Missing;
    QString Reason; // for Missing and Unknown
};

TStatus Status(const QString &path);

// True when `path` names a regular file, links followed. Makes no reason text, as a
// rebuild of a long list asks once per due item and most of them are not there.
bool IsRegularFile(const QString &path);

struct TRead
{
    enum class TOutcome
    {
        Read,
        Missing, // as for TKind::Missing
        Folder,
        NotRegular, // a FIFO, a device, a socket
        TooLarge,
        Failed,
    };
    TOutcome Outcome = TOutcome::Failed;
    QByteArray Bytes; // when Read
    QString Reason;   // when Folder or Failed
};

// Reads the regular file `path`, links followed, without ever blocking: a FIFO, a device
// or a folder in its place is refused before a byte is read, and so is a file of more
// than `maxBytes`, also one that grows past them while it is read.
TRead ReadRegularFile(const QString &path, qint64 maxBytes);

// Puts `bytes` in place as the file `path` in one step: a temporary file beside it
// (Linux: mode 0600; Windows: the folder's permissions, opened to nobody else while it is
// written), written, flushed to disk and renamed over whatever has that name (a link is
// replaced, not followed). On failure the old file is as it was and no temporary file
// is left behind. Fails with the reason.
Result<void> ReplaceAtomically(const QString &path, const QByteArray &bytes);

// Fails with the reason unless the file `path`, which exists, may be written.
Result<void> CheckWritable(const QString &path);

// Creates the folder `path`, whose parent exists, for its owner only (Linux: mode 0700;
// Windows: the permissions it inherits, which are private under the user's profile).
// Succeeds when a folder is there already, made at the same moment by another process;
// fails with the reason when anything else stands there.
Result<void> MakePrivateFolder(const QString &path);

// Makes the entries of the folder `dir` (a file just renamed or linked into it) last
// through a crash; best effort.
void SyncFolder(const QString &dir);

// The system's words for one of its error numbers: an errno value on Linux, a
// GetLastError() value on Windows.
QString ErrorText(int code);

} // namespace NativeFile
