#include "list/ClosedDays.h"

#include "list/JapaneseHolidays.h"

#include <algorithm>

namespace ClosedDays {

namespace {

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView Trimmed(QStringView s)
{
    while (!s.isEmpty() && IsBlank(s.front()))
        s = s.sliced(1);
    while (!s.isEmpty() && IsBlank(s.back()))
        s.chop(1);
    return s;
}

// Reads minDigits..maxDigits ASCII digits at `pos` and moves past them; -1 when there are
// fewer or more.
int TakeNumber(QStringView s, qsizetype &pos, int minDigits, int maxDigits)
{
    int value = 0;
    int digits = 0;
    while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') {
        value = value * 10 + (s[pos].unicode() - u'0');
        ++digits;
        ++pos;
        if (digits > maxDigits)
            return -1;
    }
    return digits >= minDigits ? value : -1;
}

bool Take(QStringView s, qsizetype &pos, QChar c)
{
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

QString NoSuchDay(QStringView entry)
{
    return QStringLiteral("「%1」という日はありません。").arg(entry);
}

// Splits `text` at its commas into trimmed entries and hands each to `parse`, which
// gives an error message or nothing. The entries' common faults are caught here.
template <typename Parse> Result<void> ForEachEntry(QStringView text, Parse parse)
{
    if (Trimmed(text).isEmpty())
        return Ok();
    for (QStringView raw : text.split(u',')) {
        const QStringView entry = Trimmed(raw);
        if (entry.isEmpty())
            return Fail(QStringLiteral("日付のない項目があります。「,」の前後には日付を"
                                       "書いてください。"));
        const bool ascii =
            std::all_of(entry.begin(), entry.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (!ascii)
            return Fail(QStringLiteral("「%1」に全角の文字があります。日付は半角で書いて"
                                       "ください。")
                            .arg(entry));
        if (const std::optional<QString> error = parse(entry))
            return Fail(*error);
    }
    return Ok();
}

template <typename T> void SortUnique(QList<T> &list)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

QString TwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

Result<QList<TMonthDay>> ParseYearly(QStringView text)
{
    QList<TMonthDay> days;
    const Result<void> parsed = ForEachEntry(text, [&](QStringView entry) {
        qsizetype pos = 0;
        const int month = TakeNumber(entry, pos, 1, 2);
        const bool slash = month >= 0 && Take(entry, pos, u'/');
        const int day = slash ? TakeNumber(entry, pos, 1, 2) : -1;
        if (day < 0 || pos != entry.size())
            return std::optional(
                QStringLiteral("「%1」は「月/日」の形（例: 12/31）になっていません。").arg(entry));
        // A leap year has every day any year has.
        if (month < 1 || month > 12 || day < 1 || day > QDate(2000, month, 1).daysInMonth())
            return std::optional(NoSuchDay(entry));
        days.append(TMonthDay{month, day});
        return std::optional<QString>();
    });
    if (!parsed)
        return Fail(parsed.error());
    SortUnique(days);
    return days;
}

Result<QList<QDate>> ParseDates(QStringView text)
{
    QList<QDate> dates;
    const Result<void> parsed = ForEachEntry(text, [&](QStringView entry) {
        qsizetype pos = 0;
        const int year = TakeNumber(entry, pos, 4, 4);
        const bool dash1 = year >= 0 && Take(entry, pos, u'-');
        const int month = dash1 ? TakeNumber(entry, pos, 1, 2) : -1;
        const bool dash2 = month >= 0 && Take(entry, pos, u'-');
        const int day = dash2 ? TakeNumber(entry, pos, 1, 2) : -1;
        if (day < 0 || pos != entry.size())
            return std::optional(
                QStringLiteral("「%1」は「年-月-日」の形（例: 2027-05-06）になっていません。")
                    .arg(entry));
        // QDate takes no year 0.
        const QDate date(year, month, day);
        if (year == 0 || !date.isValid())
            return std::optional(NoSuchDay(entry));
        dates.append(date);
        return std::optional<QString>();
    });
    if (!parsed)
        return Fail(parsed.error());
    SortUnique(dates);
    return dates;
}

QString YearlyText(const QList<TMonthDay> &days)
{
    QStringList entries;
    for (const TMonthDay &d : days)
        entries.append(TwoDigits(d.Month) + u'/' + TwoDigits(d.Day));
    return entries.join(u',');
}

QString DatesText(const QList<QDate> &dates)
{
    QStringList entries;
    for (const QDate &d : dates)
        entries.append(QStringLiteral("%1-%2-%3")
                           .arg(d.year(), 4, 10, QLatin1Char('0'))
                           .arg(TwoDigits(d.month()), TwoDigits(d.day())));
    return entries.join(u',');
}

Result<TClosedLine> ParseLine(QStringView text)
{
    TClosedLine line;
    const Result<void> parsed =
        ForEachEntry(text, [&](QStringView entry) -> std::optional<QString> {
            if (!entry.contains(u'-') && !entry.contains(u'/'))
                return QStringLiteral("「%1」は「月/日」（例: 12/31）か「年-月-日」（例: "
                                      "2027-05-06）の形で書いてください。")
                    .arg(entry);
            if (entry.contains(u'-')) {
                const Result<QList<QDate>> dates = ParseDates(entry);
                if (!dates)
                    return dates.error();
                line.Dates += *dates;
            } else {
                const Result<QList<TMonthDay>> days = ParseYearly(entry);
                if (!days)
                    return days.error();
                line.Yearly += *days;
            }
            return std::nullopt;
        });
    if (!parsed)
        return Fail(parsed.error());
    SortUnique(line.Yearly);
    SortUnique(line.Dates);
    return line;
}

QString LineText(const QList<TMonthDay> &yearly, const QList<QDate> &dates)
{
    const QString days = YearlyText(yearly);
    const QString once = DatesText(dates);
    if (days.isEmpty() || once.isEmpty())
        return days + once;
    return days + u',' + once;
}

std::optional<QString> Reason(const TClosedDays &closed, QDate date)
{
    if (!date.isValid())
        return std::nullopt;
    if (closed.NationalHolidays) {
        if (const std::optional<QString> name = JapaneseHolidayDisplayName(date))
            return QStringLiteral("祝日（%1）").arg(*name);
    }
    const TMonthDay monthDay{date.month(), date.day()};
    if (closed.Yearly.contains(monthDay) || closed.Dates.contains(date))
        return QStringLiteral("休業日");
    return std::nullopt;
}

} // namespace ClosedDays
