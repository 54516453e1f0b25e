#include "settings/CompletedDates.h"

#include "settings/FileMessage.h"
#include "settings/PrivateFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray DateKey = "completed=";
const QByteArray SettingsKey = "settings=";

// A state file is a few lines; anything much longer is not one.
constexpr qint64 MaxStateBytes = 64 * 1024;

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
    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // mode 0600
    if (fd < 0)
        return Fail(
            QStringLiteral("cannot write %1: %2").arg(path, FileMessage::SystemReason(errno)));
    QString reason;
    {
        QFile file;
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle) ||
            file.write(bytes) != bytes.size() || !file.flush())
            reason = file.errorString();
    }
    if (reason.isEmpty() && ::fsync(fd) != 0)
        reason = FileMessage::SystemReason(errno);
    if (::close(fd) != 0 && reason.isEmpty())
        reason = FileMessage::SystemReason(errno);
    if (reason.isEmpty() && ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0)
        reason = FileMessage::SystemReason(errno);
    if (!reason.isEmpty()) {
        ::unlink(temp.constData());
        return Fail(QStringLiteral("cannot write %1: %2").arg(path, reason));
    }
    SyncFolder(QFileInfo(path).absolutePath());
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

Result<std::optional<QDate>> CompletedDates::Last(const QString &settingsFile) const
{
    const QString path = FileFor(settingsFile);
    const auto unreadable = [&](const QString &why) {
        return Fail(QStringLiteral("the last completed date in %1 cannot be read (%2); "
                                   "taken as nothing remembered")
                        .arg(path, why));
    };
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return std::optional<QDate>();
    // Not opened unless it is a regular file: a pipe or a device there could block the read.
    if (!info.isFile())
        return unreadable(QStringLiteral("not a regular file"));
    if (info.size() > MaxStateBytes)
        return unreadable(QStringLiteral("too long to be a state file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(file.errorString());
    const QByteArray text = file.read(MaxStateBytes);
    for (const QByteArray &line : text.split('\n')) {
        if (!line.startsWith(DateKey))
            continue;
        const QDate date =
            QDate::fromString(QString::fromLatin1(line.mid(DateKey.size()).trimmed()), Qt::ISODate);
        if (!date.isValid())
            break;
        return std::optional<QDate>(date);
    }
    return unreadable(QStringLiteral("no date in it"));
}

Result<void> CompletedDates::Remember(const QString &settingsFile, QDate date) const
{
    if (!date.isValid())
        return Fail(QStringLiteral("no valid date to remember"));
    if (const Result<void> made = EnsurePrivateFolder(m_stateDir); !made)
        return Fail(
            QStringLiteral("cannot create the state folder %1: %2").arg(m_stateDir, made.error()));
    const QByteArray text =
        "# Quorvin: the last provision date whose every due file was in the save folder\n" +
        DateKey + date.toString(Qt::ISODate).toLatin1() + '\n' + SettingsKey +
        OneLine(QFile::encodeName(CanonicalPath(settingsFile))) + '\n';
    return ReplaceFile(FileFor(settingsFile), text);
}
