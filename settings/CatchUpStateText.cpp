#include "settings/CatchUpStateText.h"

#include "util/StrParse.h"

#include <QHash>
#include <QSet>

#include <limits>

namespace CatchUpStateText {

namespace {

const QByteArray FormatKey = "format";
const QByteArray DateKey = "completed";
const QByteArray AlsoKey = "also";
const QByteArray NotFoundKey = "notfound";
const QByteArray SettingsKey = "settings";
const QByteArray Header = "# Quorvin: the catch-up state of one settings file\n";
// The bytes an expansion keeps as they are; '%' and every other byte is written as %XX.
const QByteArray KeptPunctuation = "-._~/";

// A date written exactly as YYYY-MM-DD that names a day of the calendar.
std::optional<QDate> StrictDate(QByteArrayView text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    }
    const QByteArray t = text.toByteArray();
    const QDate date(t.left(4).toInt(), t.mid(5, 2).toInt(), t.mid(8, 2).toInt());
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

QByteArray DateText(QDate date)
{
    return date.toString(Qt::ISODate).toLatin1();
}

QByteArray Encoded(const QByteArray &expansion)
{
    return expansion.toPercentEncoding(KeptPunctuation);
}

// The expansion of a "notfound" line: only the form Encoded writes, so that one name has
// one spelling.
std::optional<QByteArray> Decoded(QByteArrayView text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QByteArray decoded = QByteArray::fromPercentEncoding(text.toByteArray());
    if (Encoded(decoded) != text)
        return std::nullopt;
    return decoded;
}

// "<date> <days> <last day> <expansion>"
std::optional<CatchUp::TNotFound> NotFoundOf(const QByteArray &value)
{
    const QList<QByteArray> fields = value.split(' ');
    if (fields.size() != 4)
        return std::nullopt;
    const std::optional<QDate> date = StrictDate(fields[0]);
    const StrParse::TNumber days = StrParse::Decimal(fields[1], CatchUp::GiveUpDays);
    const std::optional<QDate> lastDay = StrictDate(fields[2]);
    const std::optional<QByteArray> expansion = Decoded(fields[3]);
    if (!date || !days.Ok() || days.Value < 1 || fields[1].startsWith('0') || !lastDay ||
        *lastDay < *date || !expansion)
        return std::nullopt;
    return CatchUp::TNotFound{*date, *expansion, int(days.Value), *lastDay};
}

QByteArray NotFoundLine(const CatchUp::TNotFound &n)
{
    return NotFoundKey + '=' + DateText(n.Date) + ' ' + QByteArray::number(n.Days) + ' ' +
           DateText(n.LastDay) + ' ' + Encoded(n.Expansion) + '\n';
}

} // namespace

Result<CatchUp::TCompleted> Parse(const QByteArray &text)
{
    const auto damaged = [](const QString &why) {
        return Fail(QStringLiteral("cannot be read (%1)").arg(why));
    };
    // Every key=value line, whatever its key: a file of a newer format may hold keys that
    // this version does not know. "notfound" may come any number of times.
    QHash<QByteArray, QByteArray> entries;
    QList<QByteArray> notFoundValues;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            return damaged(QStringLiteral("line %1 is not key=value").arg(i + 1));
        const QByteArray key = line.left(equals);
        if (key == NotFoundKey) {
            notFoundValues.append(line.mid(equals + 1));
            continue;
        }
        if (entries.contains(key))
            return damaged(QStringLiteral("line %1 repeats a key").arg(i + 1));
        entries.insert(key, line.mid(equals + 1));
    }
    const auto valueOf = [&](const QByteArray &key) -> std::optional<QByteArray> {
        const auto found = entries.constFind(key);
        return found == entries.cend() ? std::nullopt : std::optional<QByteArray>(*found);
    };
    qint64 format = 1;
    if (const std::optional<QByteArray> value = valueOf(FormatKey)) {
        const StrParse::TNumber n = StrParse::Decimal(*value, std::numeric_limits<qint64>::max());
        if (!n.Ok() || n.Value < 1)
            return damaged(QStringLiteral("no format number in it"));
        if (n.Value > Format)
            return Fail(QStringLiteral("was written by a newer version (format %1), which this "
                                       "version cannot read")
                            .arg(n.Value));
        format = n.Value;
    }
    const bool known = std::all_of(entries.keyBegin(), entries.keyEnd(), [&](const QByteArray &k) {
        return k == FormatKey || k == DateKey || k == SettingsKey || (format >= 2 && k == AlsoKey);
    });
    if (!known || (format < 2 && !notFoundValues.isEmpty()))
        return damaged(QStringLiteral("a line it cannot hold"));
    const std::optional<QByteArray> completed = valueOf(DateKey);
    if (!completed)
        return damaged(QStringLiteral("no completed date in it"));
    const std::optional<QDate> date = StrictDate(*completed);
    if (!date)
        return damaged(QStringLiteral("no date of the calendar in it"));
    CatchUp::TCompleted state = CatchUp::TCompleted::Through(*date);
    if (const std::optional<QByteArray> also = valueOf(AlsoKey)) {
        for (const QByteArray &entry : also->split(',')) {
            const std::optional<QDate> d = StrictDate(entry);
            const QDate before = state.Also.isEmpty() ? state.Last : state.Also.back();
            if (!d || *d <= before)
                return damaged(QStringLiteral("the completed dates after %1 are not dates in "
                                              "order after it")
                                   .arg(QString::fromLatin1(DateText(state.Last))));
            state.Also.append(*d);
        }
    }
    QSet<QPair<QDate, QByteArray>> files;
    for (const QByteArray &value : std::as_const(notFoundValues)) {
        const std::optional<CatchUp::TNotFound> n = NotFoundOf(value);
        if (!n)
            return damaged(QStringLiteral("a file not found that it cannot hold"));
        if (files.contains({n->Date, n->Expansion}))
            return damaged(QStringLiteral("a file not found twice"));
        files.insert({n->Date, n->Expansion});
        state.NotFound.append(*n);
    }
    return state;
}

QByteArray Text(const CatchUp::TCompleted &completed, const QByteArray &settingsPath,
                qint64 maxBytes)
{
    QByteArray head = Header + FormatKey + '=' + QByteArray::number(Format) + '\n' + DateKey + '=' +
                      DateText(completed.Last) + '\n';
    if (!completed.Also.isEmpty()) {
        QByteArrayList dates;
        for (const QDate &d : completed.Also)
            dates.append(DateText(d));
        head += AlsoKey + '=' + dates.join(',') + '\n';
    }
    const QByteArray tail = SettingsKey + '=' + settingsPath + '\n';
    // The oldest dates' lines go first: they leave the window soonest.
    QList<CatchUp::TNotFound> notFound = completed.NotFound;
    std::stable_sort(
        notFound.begin(), notFound.end(),
        [](const CatchUp::TNotFound &a, const CatchUp::TNotFound &b) { return a.Date < b.Date; });
    QByteArrayList lines;
    qint64 size = head.size() + tail.size();
    for (const CatchUp::TNotFound &n : std::as_const(notFound)) {
        lines.append(NotFoundLine(n));
        size += lines.back().size();
    }
    qsizetype first = 0;
    while (first < lines.size() && size > maxBytes)
        size -= lines[first++].size();
    QByteArrayList kept = lines.mid(first);
    return head + kept.join() + tail;
}

} // namespace CatchUpStateText
