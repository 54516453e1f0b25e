#include "list/JapaneseHolidays.h"

#include <algorithm>
#include <array>
#include <bitset>

namespace {

constexpr int FirstYear = 1948;
constexpr int LastYear = 2099;

enum class Name : quint8
{
    Ganjitsu,
    Seijin,
    Kenkoku,
    TennoTanjobi,
    Shunbun,
    Showa,
    Kenpo,
    Midori,
    Kodomo,
    Umi,
    Yama,
    Keiro,
    Shubun,
    Taiiku,
    TaiikuSports, // 2019 only: the law had renamed the day from 2020 on
    Sports,
    Bunka,
    Kinro,
    Kyujitsu,           // substitute holiday and day between two holidays
    KyujitsuShukujitsu, // 2019-05-01 and 2019-10-22
    Kekkon,
    Taiso,
    Sokuirei,
};

QString TextOf(Name name)
{
    switch (name) {
    case Name::Ganjitsu:
        return QStringLiteral("元日");
    case Name::Seijin:
        return QStringLiteral("成人の日");
    case Name::Kenkoku:
        return QStringLiteral("建国記念の日");
    case Name::TennoTanjobi:
        return QStringLiteral("天皇誕生日");
    case Name::Shunbun:
        return QStringLiteral("春分の日");
    case Name::Showa:
        return QStringLiteral("昭和の日");
    case Name::Kenpo:
        return QStringLiteral("憲法記念日");
    case Name::Midori:
        return QStringLiteral("みどりの日");
    case Name::Kodomo:
        return QStringLiteral("こどもの日");
    case Name::Umi:
        return QStringLiteral("海の日");
    case Name::Yama:
        return QStringLiteral("山の日");
    case Name::Keiro:
        return QStringLiteral("敬老の日");
    case Name::Shubun:
        return QStringLiteral("秋分の日");
    case Name::Taiiku:
        return QStringLiteral("体育の日");
    case Name::TaiikuSports:
        return QStringLiteral("体育の日（スポーツの日）");
    case Name::Sports:
        return QStringLiteral("スポーツの日");
    case Name::Bunka:
        return QStringLiteral("文化の日");
    case Name::Kinro:
        return QStringLiteral("勤労感謝の日");
    case Name::Kyujitsu:
        return QStringLiteral("休日");
    case Name::KyujitsuShukujitsu:
        return QStringLiteral("休日（祝日扱い）");
    case Name::Kekkon:
        return QStringLiteral("結婚の儀");
    case Name::Taiso:
        return QStringLiteral("大喪の礼");
    case Name::Sokuirei:
        return QStringLiteral("即位礼正殿の儀");
    }
    return {};
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DayOfYear(int year, int month, int day)
{
    static constexpr std::array<int, 12> DaysBefore{0,   31,  59,  90,  120, 151,
                                                    181, 212, 243, 273, 304, 334};
    return DaysBefore[month - 1] + day + (month > 2 && IsLeapYear(year) ? 1 : 0);
}

// The day of March (spring) or September (autumn) of the equinox holiday, by the formula
// the National Astronomical Observatory's dates follow for 1900-2099:
//   floor(C + 0.242194 (y - 1980) - L)
// with C = 20.8431 / 23.2488 and L = floor((y - 1980) / 4) from 1980, and C = 20.8357 /
// 23.2588 and L = (y - 1983) / 4 truncated toward zero before 1980 (the 1950s would come
// out a day late with a floor there). Reckoned in millionths of a day, so that no
// rounding of a binary fraction can move a day.
int EquinoxDay(int year, bool autumn)
{
    const bool modern = year >= 1980;
    const qint64 constant =
        modern ? (autumn ? 23'248'800 : 20'843'100) : (autumn ? 23'258'800 : 20'835'700);
    const qint64 leapDays = modern ? (year - 1980) / 4 : (year - 1983) / 4;
    const qint64 micro = constant + 242'194 * qint64(year - 1980) - leapDays * 1'000'000;
    return int(micro / 1'000'000); // positive, so the division floors
}

struct TEntry
{
    int DayOfYear;
    Name Text;
    HolidayKind Kind;
};

// One year's holidays in date order, worked out on the stack.
class TYear
{
public:
    explicit TYear(int year);

    int Count() const { return m_count; }
    const TEntry &At(int i) const { return m_entries[i]; }

private:
    void AddNationalDays();
    void Add(int month, int day, Name name);
    void AddMonday(int month, int nth, Name name);
    void AddSubstituteDays();
    void AddDaysBetween();
    void Append(int dayOfYear, Name name, HolidayKind kind);
    bool IsSunday(int dayOfYear) const { return (m_jan1Weekday + dayOfYear - 2) % 7 == 6; }

    int m_year;
    int m_jan1Weekday; // 1 Monday ... 7 Sunday
    int m_count = 0;
    std::array<TEntry, 40> m_entries;
    std::bitset<368> m_national; // by day of the year
};

TYear::TYear(int year) : m_year(year), m_jan1Weekday(QDate(year, 1, 1).dayOfWeek())
{
    AddNationalDays();
    if (year == FirstYear) {
        // The law came into force on 1948-07-20.
        const int start = DayOfYear(year, 7, 20);
        const auto end = std::remove_if(m_entries.begin(), m_entries.begin() + m_count,
                                        [&](const TEntry &e) { return e.DayOfYear < start; });
        m_count = int(end - m_entries.begin());
        m_national.reset();
        for (int i = 0; i < m_count; ++i)
            m_national.set(m_entries[i].DayOfYear);
    }
    AddSubstituteDays();
    AddDaysBetween();
    std::sort(m_entries.begin(), m_entries.begin() + m_count,
              [](const TEntry &a, const TEntry &b) { return a.DayOfYear < b.DayOfYear; });
}

void TYear::AddNationalDays()
{
    const int y = m_year;
    Add(1, 1, Name::Ganjitsu);
    if (y <= 1999)
        Add(1, 15, Name::Seijin);
    else
        AddMonday(1, 2, Name::Seijin);
    if (y >= 1967)
        Add(2, 11, Name::Kenkoku);
    if (y <= 1988)
        Add(4, 29, Name::TennoTanjobi);
    else if (y <= 2018)
        Add(12, 23, Name::TennoTanjobi);
    else if (y >= 2020)
        Add(2, 23, Name::TennoTanjobi);
    Add(3, EquinoxDay(y, false), Name::Shunbun);
    if (y >= 2007) {
        Add(4, 29, Name::Showa);
        Add(5, 4, Name::Midori);
    } else if (y >= 1989) {
        Add(4, 29, Name::Midori);
    }
    Add(5, 3, Name::Kenpo);
    Add(5, 5, Name::Kodomo);

    if (y == 2020)
        Add(7, 23, Name::Umi);
    else if (y == 2021)
        Add(7, 22, Name::Umi);
    else if (y >= 2003)
        AddMonday(7, 3, Name::Umi);
    else if (y >= 1996)
        Add(7, 20, Name::Umi);

    if (y == 2020)
        Add(8, 10, Name::Yama);
    else if (y == 2021)
        Add(8, 8, Name::Yama);
    else if (y >= 2016)
        Add(8, 11, Name::Yama);

    if (y >= 2003)
        AddMonday(9, 3, Name::Keiro);
    else if (y >= 1966)
        Add(9, 15, Name::Keiro);
    Add(9, EquinoxDay(y, true), Name::Shubun);

    if (y == 2020)
        Add(7, 24, Name::Sports);
    else if (y == 2021)
        Add(7, 23, Name::Sports);
    else if (y >= 2022)
        AddMonday(10, 2, Name::Sports);
    else if (y == 2019)
        AddMonday(10, 2, Name::TaiikuSports);
    else if (y >= 2000)
        AddMonday(10, 2, Name::Taiiku);
    else if (y >= 1966)
        Add(10, 10, Name::Taiiku);

    Add(11, 3, Name::Bunka);
    Add(11, 23, Name::Kinro);

    // Days made holidays by laws of their own.
    if (y == 1959)
        Add(4, 10, Name::Kekkon);
    if (y == 1989)
        Add(2, 24, Name::Taiso);
    if (y == 1990)
        Add(11, 12, Name::Sokuirei);
    if (y == 1993)
        Add(6, 9, Name::Kekkon);
    if (y == 2019) {
        // The law for these two days counts them as national holidays, so that 04-30
        // and 05-02 become days between two holidays.
        Add(5, 1, Name::KyujitsuShukujitsu);
        Add(10, 22, Name::KyujitsuShukujitsu);
    }
}

void TYear::Add(int month, int day, Name name)
{
    const int d = DayOfYear(m_year, month, day);
    m_national.set(d);
    Append(d, name, HolidayKind::National);
}

void TYear::AddMonday(int month, int nth, Name name)
{
    const int first = DayOfYear(m_year, month, 1);
    const int weekday = (m_jan1Weekday + first - 2) % 7 + 1;
    const int firstMonday = 1 + (8 - weekday) % 7;
    Add(month, firstMonday + 7 * (nth - 1), name);
}

// Law art. 3 (2), from 1973-04-12: a national holiday on a Sunday makes the next day a
// holiday; from 2007 the next day that is no national holiday (05-03 on a Sunday gives
// 05-06).
void TYear::AddSubstituteDays()
{
    if (m_year < 1973)
        return;
    const int from = m_year == 1973 ? DayOfYear(1973, 4, 12) : 1;
    const int nationalCount = m_count;
    for (int i = 0; i < nationalCount; ++i) {
        const int d = m_entries[i].DayOfYear;
        if (d < from || !IsSunday(d))
            continue;
        int next = d + 1;
        if (m_year >= 2007) {
            while (m_national.test(next))
                ++next;
        } else if (m_national.test(next)) {
            continue;
        }
        Append(next, Name::Kyujitsu, HolidayKind::Substitute);
    }
}

// Law art. 3 (3), from 1985-12-27: a day whose day before and day after are national
// holidays, and which is none itself, is a holiday. Until 2006 the law left out a Sunday
// and a substitute holiday.
void TYear::AddDaysBetween()
{
    if (m_year < 1986)
        return;
    const int nationalCount = m_count;
    for (int i = 0; i < nationalCount; ++i) {
        if (m_entries[i].Kind != HolidayKind::National)
            continue;
        const int d = m_entries[i].DayOfYear + 1;
        if (m_national.test(d) || !m_national.test(d + 1))
            continue;
        const bool substitute = std::any_of(m_entries.begin(), m_entries.begin() + m_count,
                                            [&](const TEntry &e) { return e.DayOfYear == d; });
        if (substitute || (m_year < 2007 && IsSunday(d)))
            continue;
        Append(d, Name::Kyujitsu, HolidayKind::Between);
    }
}

void TYear::Append(int dayOfYear, Name name, HolidayKind kind)
{
    Q_ASSERT(m_count < int(m_entries.size()));
    m_entries[m_count++] = TEntry{dayOfYear, name, kind};
}

} // namespace

namespace JapaneseHolidays {

QDate FirstCovered()
{
    return QDate(FirstYear, 7, 20);
}

QDate LastCovered()
{
    return QDate(LastYear, 12, 31);
}

} // namespace JapaneseHolidays

std::optional<QString> JapaneseHolidayName(QDate date)
{
    if (!date.isValid() || date.year() < FirstYear || date.year() > LastYear)
        return std::nullopt;
    const TYear year(date.year());
    const int d = date.dayOfYear();
    for (int i = 0; i < year.Count() && year.At(i).DayOfYear <= d; ++i) {
        if (year.At(i).DayOfYear == d)
            return TextOf(year.At(i).Text);
    }
    return std::nullopt;
}

QList<TJapaneseHoliday> JapaneseHolidaysBetween(QDate first, QDate last)
{
    QList<TJapaneseHoliday> holidays;
    if (!first.isValid() || !last.isValid())
        return holidays;
    first = std::max(first, JapaneseHolidays::FirstCovered());
    last = std::min(last, JapaneseHolidays::LastCovered());
    for (int y = first.year(); first <= last && y <= last.year(); ++y) {
        const TYear year(y);
        const qint64 jan1 = QDate(y, 1, 1).toJulianDay();
        for (int i = 0; i < year.Count(); ++i) {
            const TEntry &e = year.At(i);
            const QDate date = QDate::fromJulianDay(jan1 + e.DayOfYear - 1);
            if (date >= first && date <= last)
                holidays.append(TJapaneseHoliday{date, TextOf(e.Text), e.Kind});
        }
    }
    return holidays;
}

QString HolidayDisplayName(const TJapaneseHoliday &holiday)
{
    switch (holiday.Kind) {
    case HolidayKind::Substitute:
        return QStringLiteral("振替休日");
    case HolidayKind::Between:
        return QStringLiteral("国民の休日");
    case HolidayKind::National:
        break;
    }
    if (holiday.Date == QDate(2019, 5, 1))
        return QStringLiteral("天皇の即位の日");
    if (holiday.Date == QDate(2019, 10, 22))
        return QStringLiteral("即位礼正殿の儀の行われる日");
    return holiday.Name;
}

std::optional<QString> JapaneseHolidayDisplayName(QDate date)
{
    const QList<TJapaneseHoliday> found = JapaneseHolidaysBetween(date, date);
    if (found.isEmpty())
        return std::nullopt;
    return HolidayDisplayName(found.first());
}
