#include "settings/RunHistory.h"

#include "settings/HistoryRecord.h"
#include "settings/PrivateFolder.h"
#include "util/FileLock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace {

// The settings file as the file system knows it, as CompletedDates names its state file
// from it: symbolic links resolved, or, while it does not exist yet, its absolute path
// without "." and "..".
QString CanonicalPath(const QString &settingsFile)
{
    const QFileInfo info(settingsFile);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// What lies at the history file's name: nothing, or a regular file of `Size` bytes.
// Anything else is an error whose text is the reason.
Result<std::optional<qint64>> SizeAt(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return Fail(QCoreApplication::translate("RunHistory", "a symbolic link, not followed"));
    if (!info.exists())
        return std::optional<qint64>();
    // Not opened unless it is a regular file: opening a pipe would wait for its other end.
    if (!info.isFile())
        return Fail(QCoreApplication::translate("RunHistory", "not a regular file"));
    return std::optional<qint64>(info.size());
}

// The last `maxBytes` of an open file, from the start of a line.
Result<QByteArray> Tail(QFile &file, qint64 maxBytes)
{
    const qint64 size = file.size();
    const bool cut = size > maxBytes;
    if (cut && !file.seek(size - maxBytes))
        return Fail(file.errorString());
    QByteArray bytes = file.read(qMin(size, maxBytes));
    if (bytes.size() != qMin(size, maxBytes) && file.error() != QFileDevice::NoError)
        return Fail(file.errorString());
    if (cut) {
        // The first line is most likely cut in two: it is not counted as damaged.
        const qsizetype newline = bytes.indexOf('\n');
        bytes = newline < 0 ? QByteArray() : bytes.mid(newline + 1);
    }
    return bytes;
}

// The time by which a run's age counts.
QDateTime EndOf(const THistoryRun &run)
{
    return run.End.isValid() ? run.End : run.Start;
}

// A line of the file, with the run it holds when it passes its check.
struct TLine
{
    QByteArray Bytes; // with its '\n'
    std::optional<THistoryRun> Run;
};

QList<TLine> Lines(const QByteArray &bytes)
{
    QList<TLine> lines;
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', from);
        // A last line without its '\n' was cut short: it is damaged whatever it holds.
        const bool whole = end >= 0;
        if (!whole)
            end = bytes.size();
        TLine line{bytes.mid(from, end - from + (whole ? 1 : 0)), std::nullopt};
        if (whole)
            line.Run = HistoryRecord::Decode(bytes.mid(from, end - from));
        if (end > from)
            lines.append(line);
        from = end + 1;
    }
    return lines;
}

// Writes `bytes` as the whole new file at `path`, replacing the old one in one rename.
Result<void> Replace(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return Fail(file.errorString());
    return Ok();
}

} // namespace

RunHistory::RunHistory(QString stateDir) : m_stateDir(std::move(stateDir)) {}

QString RunHistory::FileFor(const QString &settingsFile) const
{
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(CanonicalPath(settingsFile)),
                                                     QCryptographicHash::Sha256);
    return QDir(m_stateDir)
        .filePath(QStringLiteral("history-") + QString::fromLatin1(hash.toHex()) +
                  QStringLiteral(".jsonl"));
}

Result<void> RunHistory::Append(const QString &settingsFile, const THistoryRun &run) const
{
    const QString path = FileFor(settingsFile);
    const auto cannot = [&](const QString &why) {
        return Fail(
            QCoreApplication::translate("RunHistory", "the run was not added to the history %1: %2")
                .arg(path, why));
    };
    if (const Result<void> made = EnsurePrivateFolder(m_stateDir); !made)
        return cannot(made.error());
    QString lockPath = path;
    lockPath.replace(lockPath.size() - 5, 5, QStringLiteral("lock"));
    const Result<FileLock> lock = FileLock::Take(lockPath, LockPatience);
    if (!lock)
        return cannot(QCoreApplication::translate("RunHistory", "cannot lock %1: %2")
                          .arg(lockPath, lock.error()));
    if (!lock->Held())
        return cannot(
            QCoreApplication::translate("RunHistory", "another program kept it locked for %1 s")
                .arg(LockPatience.count() / 1000));

    const Result<std::optional<qint64>> size = SizeAt(path);
    if (!size)
        return cannot(size.error());
    QByteArray line = HistoryRecord::Encode(run);
    const QDateTime oldest = EndOf(run).addDays(-MaxDays);

    QFile file(path);
    bool prune = false;
    if (*size && **size > 0) {
        if (!file.open(QIODevice::ReadOnly))
            return cannot(file.errorString());
        // The first line holds the oldest run; a damaged one goes at the next prune too.
        const std::optional<THistoryRun> first =
            HistoryRecord::Decode(file.readLine(HistoryRecord::MaxBytes + 1).chopped(1));
        const bool tooLong = **size + line.size() > MaxBytes;
        prune = tooLong || !first || EndOf(*first) < oldest;
        // A line cut short by a crash ends where this one starts.
        char last = '\n';
        if (!file.seek(**size - 1) || !file.getChar(&last))
            return cannot(file.errorString());
        if (last != '\n')
            line.prepend('\n');
        if (prune) {
            file.seek(0);
            const Result<QByteArray> bytes = Tail(file, MaxBytes);
            if (!bytes)
                return cannot(bytes.error());
            QList<TLine> kept = Lines(*bytes);
            kept.removeIf([&](const TLine &l) { return !l.Run || EndOf(*l.Run) < oldest; });
            qint64 total = line.size();
            for (const TLine &l : std::as_const(kept))
                total += l.Bytes.size();
            // Down to PruneToBytes once past MaxBytes, the oldest runs first.
            qsizetype drop = 0;
            if (tooLong) {
                while (drop < kept.size() && total > PruneToBytes)
                    total -= kept[drop++].Bytes.size();
            }
            QByteArray text;
            text.reserve(total);
            for (qsizetype i = drop; i < kept.size(); ++i)
                text += kept[i].Bytes;
            text += line.startsWith('\n') ? line.mid(1) : line;
            file.close();
            if (const Result<void> replaced = Replace(path, text); !replaced)
                return cannot(replaced.error());
            return Ok();
        }
        file.close();
    }
    const bool created = !*size;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return cannot(file.errorString());
    if (created)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(line) != line.size())
        return cannot(file.errorString());
    return Ok();
}

Result<THistory> RunHistory::Read(const QString &settingsFile) const
{
    const QString path = FileFor(settingsFile);
    const auto cannot = [&](const QString &why) {
        return Fail(QCoreApplication::translate("RunHistory", "the history %1 cannot be read (%2)")
                        .arg(path, why));
    };
    const Result<std::optional<qint64>> size = SizeAt(path);
    if (!size)
        return cannot(size.error());
    THistory history;
    if (!*size)
        return history;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return cannot(file.errorString());
    const Result<QByteArray> bytes = Tail(file, MaxBytes);
    if (!bytes)
        return cannot(bytes.error());
    for (const TLine &line : Lines(*bytes)) {
        if (line.Run)
            history.Runs.append(*line.Run);
        else
            ++history.Damaged;
    }
    return history;
}
