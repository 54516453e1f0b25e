#pragma once

#include <QString>

// The texts that tell why a settings file could not be read or written, each naming the
// file by its full path and giving the system's reason when there is one.
namespace FileMessage {

// "<full path> に書き込めません: <reason>"; without ": <reason>" when `reason` is empty.
QString CannotWrite(const QString &path, const QString &reason = {});
// "<full path> を読み込めません: <reason>"; without ": <reason>" when `reason` is empty.
QString CannotRead(const QString &path, const QString &reason = {});
// What the window says once at start when the settings file is there but cannot be read:
// CannotRead, and that nothing will be written over the file.
QString NothingWrittenOver(const QString &path, const QString &reason);
// The system's text for an errno value ("Permission denied").
QString SystemReason(int errnum);

} // namespace FileMessage
