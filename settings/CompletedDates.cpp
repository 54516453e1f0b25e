#include "settings/CompletedDates.h"

#include "settings/FileMessage.h"
#include "settings/PrivateFolder.h"
#include "util/BoundedFile.h"
#include "util/NativeFile.h"
#include "util/StrParse.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstring>
#include <limits>

namespace {

const QByteArray FormatKey = "format";
const QByteArray DateKey = "completed";
const QByteArray SettingsKey = "settings";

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
        return Fail(QStringLiteral("cannot write %1: %2").arg(path, replaced.error()));
    return Ok();
}

// A date written exactly as YYYY-MM-DD that names a day of the calendar.
std::optional<QDate> StrictDate(const QByteArray &text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    }
    const QDate date(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// The completed date in the text of a state file; an error ends "the catch-up state
// <path> ...".
Result<QDate> Parse(const QByteArray &text)
{
    const auto damaged = [](const QString &why) {
        return Fail(QStringLiteral("cannot be read (%1)").arg(why));
    };
    // Every key=value line, whatever its key: a file of a newer format may hold keys that
    // this version does not know.
    QHash<QByteArray, QByteArray> entries;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            return damaged(QStringLiteral("line %1 is not key=value").arg(i + 1));
        const QByteArray key = line.left(equals);
        if (entries.contains(key))
            return damaged(QStringLiteral("line %1 repeats a key").arg(i + 1));
        entries.insert(key, line.mid(equals + 1));
    }
    const auto valueOf = [&](const QByteArray &key) -> std::optional<QByteArray> {
        const auto found = entries.constFind(key);
        return found == entries.cend() ? std::nullopt : std::optional<QByteArray>(*found);
    };
    if (const std::optional<QByteArray> format = valueOf(FormatKey)) {
        const StrParse::TNumber n = StrParse::Decimal(*format, std::numeric_limits<qint64>::max());
        if (!n.Ok() || n.Value < 1)
            return damaged(QStringLiteral("no format number in it"));
        if (n.Value > CompletedDates::Format)
            return Fail(QStringLiteral("was written by a newer version (format %1), which this "
                                       "version cannot read")
                            .arg(n.Value));
    }
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
        if (entry.key() != FormatKey && entry.key() != DateKey && entry.key() != SettingsKey)
            return damaged(QStringLiteral("a line it cannot hold"));
    }
    const std::optional<QByteArray> completed = valueOf(DateKey);
    if (!completed)
        return damaged(QStringLiteral("no completed date in it"));
    const std::optional<QDate> date = StrictDate(*completed);
    if (!date)
        return damaged(QStringLiteral("no date of the calendar in it"));
    return *date;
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
    const Result<std::optional<QByteArray>> text = BoundedFile::Read(path, MaxStateBytes);
    if (!text)
        return Fail(
            QStringLiteral("the catch-up state %1 cannot be read (%2)").arg(path, text.error()));
    if (!*text)
        return std::optional<QDate>();
    const Result<QDate> date = Parse(**text);
    if (!date)
        return Fail(QStringLiteral("the catch-up state %1 %2").arg(path, date.error()));
    return std::optional<QDate>(*date);
}

Result<FileLock> CompletedDates::Lock(const QString &settingsFile,
                                      std::chrono::milliseconds patience) const
{
    const QString path = FileFor(settingsFile) + QStringLiteral(".lock");
    if (const Result<void> made = EnsurePrivateFolder(m_stateDir); !made)
        return Fail(
            QStringLiteral("cannot create the state folder %1: %2").arg(m_stateDir, made.error()));
    Result<FileLock> lock = FileLock::Take(path, patience);
    if (!lock)
        return Fail(QStringLiteral("cannot lock %1: %2").arg(path, lock.error()));
    return lock;
}

Result<void> CompletedDates::Remember(const QString &settingsFile, QDate date) const
{
    if (!date.isValid())
        return Fail(QStringLiteral("no valid date to remember"));
    if (const Result<void> made = EnsurePrivateFolder(m_stateDir); !made)
        return Fail(
            QStringLiteral("cannot create the state folder %1: %2").arg(m_stateDir, made.error()));
    const QByteArray text = "# Quorvin: the catch-up state of one settings file\n" + FormatKey +
                            '=' + QByteArray::number(Format) + '\n' + DateKey + '=' +
                            date.toString(Qt::ISODate).toLatin1() + '\n' + SettingsKey + '=' +
                            OneLine(QFile::encodeName(CanonicalPath(settingsFile))) + '\n';
    return ReplaceFile(FileFor(settingsFile), text);
}
