#include "settings/CompletedDates.h"

#include "settings/CatchUpStateText.h"
#include "settings/FileMessage.h"
#include "settings/PrivateFolder.h"
#include "util/BoundedFile.h"
#include "util/NativeFile.h"
#include "util/StrParse.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <limits>

namespace {

// The settings file as the file system knows it: symbolic links resolved, or, while it
// does not exist yet, its absolute path without "." and "..".
QString CanonicalPath(const QString &settingsFile)
{
    const QFileInfo info(settingsFile);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The path as one line of text: a line break or other control character in a file name
// must not start a line of its own.
QByteArray OneLine(QByteArray bytes)
{
    for (char &c : bytes) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return bytes;
}

// Puts `bytes` in place as `path` in one step: a private temporary file beside it,
// written and synced, then renamed over it.
Result<void> ReplaceFile(const QString &path, const QByteArray &bytes)
{
    if (Result<void> replaced = NativeFile::ReplaceAtomically(path, bytes); !replaced)
        return Fail(QCoreApplication::translate("CompletedDates", "cannot write %1: %2")
                        .arg(path, replaced.error()));
    return Ok();
}

} // namespace

CompletedDates::CompletedDates(QString stateDir) : m_stateDir(std::move(stateDir)) {}

QString CompletedDates::FileFor(const QString &settingsFile) const
{
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(CanonicalPath(settingsFile)),
                                                     QCryptographicHash::Sha256);
    return QDir(m_stateDir)
        .filePath(QStringLiteral("completed-") + QString::fromLatin1(hash.toHex()));
}

Result<std::optional<CatchUp::TCompleted>> CompletedDates::Read(const QString &settingsFile) const
{
    const QString path = FileFor(settingsFile);
    const Result<std::optional<QByteArray>> text = BoundedFile::Read(path, MaxStateBytes);
    if (!text)
        return Fail(QCoreApplication::translate("CompletedDates",
                                                "the catch-up state %1 cannot be read (%2)")
                        .arg(path, text.error()));
    if (!*text)
        return std::optional<CatchUp::TCompleted>();
    const Result<CatchUp::TCompleted> state = CatchUpStateText::Parse(**text);
    if (!state)
        return Fail(QStringLiteral("the catch-up state %1 %2").arg(path, state.error()));
    return std::optional<CatchUp::TCompleted>(*state);
}

Result<std::optional<QDate>> CompletedDates::Last(const QString &settingsFile) const
{
    const Result<std::optional<CatchUp::TCompleted>> state = Read(settingsFile);
    if (!state)
        return Fail(state.error());
    if (!*state)
        return std::optional<QDate>();
    return std::optional<QDate>((*state)->Last);
}

Result<FileLock> CompletedDates::Lock(const QString &settingsFile,
                                      std::chrono::milliseconds patience) const
{
    const QString path = FileFor(settingsFile) + QStringLiteral(".lock");
    if (const Result<void> made = EnsurePrivateFolder(m_stateDir); !made)
        return Fail(
            QCoreApplication::translate("CompletedDates", "cannot create the state folder %1: %2")
                .arg(m_stateDir, made.error()));
    Result<FileLock> lock = FileLock::Take(path, patience);
    if (!lock)
        return Fail(QCoreApplication::translate("CompletedDates", "cannot lock %1: %2")
                        .arg(path, lock.error()));
    return lock;
}

Result<void> CompletedDates::Remember(const QString &settingsFile, QDate date) const
{
    return Remember(settingsFile, CatchUp::TCompleted::Through(date));
}

Result<void> CompletedDates::Remember(const QString &settingsFile,
                                      const CatchUp::TCompleted &completed) const
{
    if (completed.Kind != CatchUp::TCompleted::TKind::Through || !completed.Last.isValid())
        return Fail(QStringLiteral("no valid date to remember"));
    if (const Result<void> made = EnsurePrivateFolder(m_stateDir); !made)
        return Fail(
            QCoreApplication::translate("CompletedDates", "cannot create the state folder %1: %2")
                .arg(m_stateDir, made.error()));
    const QByteArray text = CatchUpStateText::Text(
        completed, OneLine(QFile::encodeName(CanonicalPath(settingsFile))), MaxStateBytes);
    return ReplaceFile(FileFor(settingsFile), text);
}
