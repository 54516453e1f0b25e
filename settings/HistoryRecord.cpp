#include "settings/HistoryRecord.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr qsizetype CheckDigits = 16;

QByteArray Check(const QByteArray &json)
{
    return QCryptographicHash::hash(json, QCryptographicHash::Sha256).left(CheckDigits / 2).toHex();
}

QString Cut(const QString &text)
{
    return text.size() > HistoryRecord::MaxTextChars ? text.left(HistoryRecord::MaxTextChars)
                                                     : text;
}

// The time with the offset from UTC it had where it was taken, so that it reads back as
// the same wall-clock time in any time zone.
QString TimeText(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

QJsonObject FileObject(const THistoryFile &file)
{
    QJsonObject o{{QStringLiteral("date"), file.Date.toString(Qt::ISODate)},
                  {QStringLiteral("title"), Cut(file.Title)},
                  {QStringLiteral("file"), Cut(file.FileName)},
                  {QStringLiteral("outcome"), file.Outcome == THistoryOutcome::Unknown
                                                  ? Cut(file.OutcomeName)
                                                  : HistoryOutcomeName::Of(file.Outcome)}};
    if (file.Size >= 0)
        o.insert(QStringLiteral("size"), double(file.Size));
    if (!file.Reason.isEmpty())
        o.insert(QStringLiteral("reason"), Cut(file.Reason));
    return o;
}

QByteArray Line(const QJsonObject &record)
{
    const QByteArray json = QJsonDocument(record).toJson(QJsonDocument::Compact);
    return Check(json) + ' ' + json + '\n';
}

QDate DateOf(const QJsonValue &value)
{
    return QDate::fromString(value.toString(), Qt::ISODate);
}

} // namespace

namespace HistoryRecord {

QByteArray Encode(const THistoryRun &run)
{
    QJsonArray dates;
    for (const QDate &date : run.Dates)
        dates.append(date.toString(Qt::ISODate));
    QJsonObject record{{QStringLiteral("v"), Format},
                       {QStringLiteral("start"), TimeText(run.Start)},
                       {QStringLiteral("end"), TimeText(run.End)},
                       {QStringLiteral("frontEnd"), Cut(run.FrontEnd)},
                       {QStringLiteral("dates"), dates}};
    if (!run.Failure.isEmpty())
        record.insert(QStringLiteral("failure"), Cut(run.Failure));
    // Files are added while the line stays within its bound; the bytes of one file are
    // counted as it would stand in the array.
    qsizetype bytes = Line(record).size() + 64;
    QJsonArray files;
    int leftOut = run.FilesLeftOut;
    for (const THistoryFile &file : run.Files) {
        const QJsonObject o = FileObject(file);
        const qsizetype size = QJsonDocument(o).toJson(QJsonDocument::Compact).size() + 1;
        if (leftOut > 0 || bytes + size > MaxBytes) {
            ++leftOut;
            continue;
        }
        bytes += size;
        files.append(o);
    }
    record.insert(QStringLiteral("files"), files);
    if (leftOut > 0)
        record.insert(QStringLiteral("leftOut"), leftOut);
    return Line(record);
}

std::optional<THistoryRun> Decode(const QByteArray &line)
{
    if (line.size() <= CheckDigits + 1 || line[CheckDigits] != ' ')
        return std::nullopt;
    const QByteArray json = line.mid(CheckDigits + 1);
    if (line.left(CheckDigits) != Check(json))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject record = document.object();
    if (record.value(QStringLiteral("v")).toInt(0) < 1)
        return std::nullopt;
    THistoryRun run;
    run.Start =
        QDateTime::fromString(record.value(QStringLiteral("start")).toString(), Qt::ISODate);
    if (!run.Start.isValid())
        return std::nullopt;
    run.End = QDateTime::fromString(record.value(QStringLiteral("end")).toString(), Qt::ISODate);
    run.FrontEnd = record.value(QStringLiteral("frontEnd")).toString();
    run.Failure = record.value(QStringLiteral("failure")).toString();
    run.FilesLeftOut = qMax(0, record.value(QStringLiteral("leftOut")).toInt(0));
    for (const QJsonValue &date : record.value(QStringLiteral("dates")).toArray()) {
        if (const QDate d = DateOf(date); d.isValid())
            run.Dates.append(d);
    }
    for (const QJsonValue &value : record.value(QStringLiteral("files")).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject o = value.toObject();
        THistoryFile file;
        file.Date = DateOf(o.value(QStringLiteral("date")));
        file.Title = o.value(QStringLiteral("title")).toString();
        file.FileName = o.value(QStringLiteral("file")).toString();
        const QString outcome = o.value(QStringLiteral("outcome")).toString();
        file.Outcome = HistoryOutcomeName::Parse(outcome);
        if (file.Outcome == THistoryOutcome::Unknown)
            file.OutcomeName = outcome;
        const QJsonValue size = o.value(QStringLiteral("size"));
        file.Size = size.isDouble() && size.toDouble() >= 0 ? qint64(size.toDouble()) : -1;
        file.Reason = o.value(QStringLiteral("reason")).toString();
        run.Files.append(file);
    }
    return run;
}

} // namespace HistoryRecord
