#include "list/JapaneseHolidays.h"

#include <QFile>
#include <QMap>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(HolidayKind)

namespace {

struct TPublished
{
    const char *Date; // YYYY-MM-DD
    const char16_t *Name;
};

// Complete years as the Cabinet Office publishes them (「国民の祝日について」 and its
// syukujitsu.csv), written out by hand: every holiday of the year, none left out. 1948
// starts on 1948-07-20 with the law; 2027 is the list the Cabinet Office announced on
// 2026-02-02.
const TPublished CompleteYears[] = {
    // The law's first year.
    {"1948-09-23", u"秋分の日"},
    {"1948-11-03", u"文化の日"},
    {"1948-11-23", u"勤労感謝の日"},
    // The substitute holiday starts on 1973-04-12: 02-11 on a Sunday gets none, 04-29
    // and 09-23 do.
    {"1973-01-01", u"元日"},
    {"1973-01-15", u"成人の日"},
    {"1973-02-11", u"建国記念の日"},
    {"1973-03-21", u"春分の日"},
    {"1973-04-29", u"天皇誕生日"},
    {"1973-04-30", u"休日"},
    {"1973-05-03", u"憲法記念日"},
    {"1973-05-05", u"こどもの日"},
    {"1973-09-15", u"敬老の日"},
    {"1973-09-23", u"秋分の日"},
    {"1973-09-24", u"休日"},
    {"1973-10-10", u"体育の日"},
    {"1973-11-03", u"文化の日"},
    {"1973-11-23", u"勤労感謝の日"},
    // The first day between two holidays (05-04), and a substitute for 春分の日.
    {"1988-01-01", u"元日"},
    {"1988-01-15", u"成人の日"},
    {"1988-02-11", u"建国記念の日"},
    {"1988-03-20", u"春分の日"},
    {"1988-03-21", u"休日"},
    {"1988-04-29", u"天皇誕生日"},
    {"1988-05-03", u"憲法記念日"},
    {"1988-05-04", u"休日"},
    {"1988-05-05", u"こどもの日"},
    {"1988-09-15", u"敬老の日"},
    {"1988-09-23", u"秋分の日"},
    {"1988-10-10", u"体育の日"},
    {"1988-11-03", u"文化の日"},
    {"1988-11-23", u"勤労感謝の日"},
    // The last year of 成人の日 on 01-15 and 体育の日 on 10-10.
    {"1999-01-01", u"元日"},
    {"1999-01-15", u"成人の日"},
    {"1999-02-11", u"建国記念の日"},
    {"1999-03-21", u"春分の日"},
    {"1999-03-22", u"休日"},
    {"1999-04-29", u"みどりの日"},
    {"1999-05-03", u"憲法記念日"},
    {"1999-05-04", u"休日"},
    {"1999-05-05", u"こどもの日"},
    {"1999-07-20", u"海の日"},
    {"1999-09-15", u"敬老の日"},
    {"1999-09-23", u"秋分の日"},
    {"1999-10-10", u"体育の日"},
    {"1999-10-11", u"休日"},
    {"1999-11-03", u"文化の日"},
    {"1999-11-23", u"勤労感謝の日"},
    {"1999-12-23", u"天皇誕生日"},
    // Second Mondays from 2000.
    {"2000-01-01", u"元日"},
    {"2000-01-10", u"成人の日"},
    {"2000-02-11", u"建国記念の日"},
    {"2000-03-20", u"春分の日"},
    {"2000-04-29", u"みどりの日"},
    {"2000-05-03", u"憲法記念日"},
    {"2000-05-04", u"休日"},
    {"2000-05-05", u"こどもの日"},
    {"2000-07-20", u"海の日"},
    {"2000-09-15", u"敬老の日"},
    {"2000-09-23", u"秋分の日"},
    {"2000-10-09", u"体育の日"},
    {"2000-11-03", u"文化の日"},
    {"2000-11-23", u"勤労感謝の日"},
    {"2000-12-23", u"天皇誕生日"},
    // The last year of 海の日 on 07-20 and 敬老の日 on 09-15.
    {"2002-01-01", u"元日"},
    {"2002-01-14", u"成人の日"},
    {"2002-02-11", u"建国記念の日"},
    {"2002-03-21", u"春分の日"},
    {"2002-04-29", u"みどりの日"},
    {"2002-05-03", u"憲法記念日"},
    {"2002-05-04", u"休日"},
    {"2002-05-05", u"こどもの日"},
    {"2002-05-06", u"休日"},
    {"2002-07-20", u"海の日"},
    {"2002-09-15", u"敬老の日"},
    {"2002-09-16", u"休日"},
    {"2002-09-23", u"秋分の日"},
    {"2002-10-14", u"体育の日"},
    {"2002-11-03", u"文化の日"},
    {"2002-11-04", u"休日"},
    {"2002-11-23", u"勤労感謝の日"},
    {"2002-12-23", u"天皇誕生日"},
    // Third Mondays from 2003; 05-04 on a Sunday is no extra day under the 1985 wording.
    {"2003-01-01", u"元日"},
    {"2003-01-13", u"成人の日"},
    {"2003-02-11", u"建国記念の日"},
    {"2003-03-21", u"春分の日"},
    {"2003-04-29", u"みどりの日"},
    {"2003-05-03", u"憲法記念日"},
    {"2003-05-05", u"こどもの日"},
    {"2003-07-21", u"海の日"},
    {"2003-09-15", u"敬老の日"},
    {"2003-09-23", u"秋分の日"},
    {"2003-10-13", u"体育の日"},
    {"2003-11-03", u"文化の日"},
    {"2003-11-23", u"勤労感謝の日"},
    {"2003-11-24", u"休日"},
    {"2003-12-23", u"天皇誕生日"},
    // The last year of みどりの日 on 04-29.
    {"2006-01-01", u"元日"},
    {"2006-01-02", u"休日"},
    {"2006-01-09", u"成人の日"},
    {"2006-02-11", u"建国記念の日"},
    {"2006-03-21", u"春分の日"},
    {"2006-04-29", u"みどりの日"},
    {"2006-05-03", u"憲法記念日"},
    {"2006-05-04", u"休日"},
    {"2006-05-05", u"こどもの日"},
    {"2006-07-17", u"海の日"},
    {"2006-09-18", u"敬老の日"},
    {"2006-09-23", u"秋分の日"},
    {"2006-10-09", u"体育の日"},
    {"2006-11-03", u"文化の日"},
    {"2006-11-23", u"勤労感謝の日"},
    {"2006-12-23", u"天皇誕生日"},
    // 昭和の日 and みどりの日 on 05-04 from 2007.
    {"2007-01-01", u"元日"},
    {"2007-01-08", u"成人の日"},
    {"2007-02-11", u"建国記念の日"},
    {"2007-02-12", u"休日"},
    {"2007-03-21", u"春分の日"},
    {"2007-04-29", u"昭和の日"},
    {"2007-04-30", u"休日"},
    {"2007-05-03", u"憲法記念日"},
    {"2007-05-04", u"みどりの日"},
    {"2007-05-05", u"こどもの日"},
    {"2007-07-16", u"海の日"},
    {"2007-09-17", u"敬老の日"},
    {"2007-09-23", u"秋分の日"},
    {"2007-09-24", u"休日"},
    {"2007-10-08", u"体育の日"},
    {"2007-11-03", u"文化の日"},
    {"2007-11-23", u"勤労感謝の日"},
    {"2007-12-23", u"天皇誕生日"},
    {"2007-12-24", u"休日"},
    // A substitute past two holidays (05-03 on a Sunday gives 05-06), and the first
    // Silver Week day between 敬老の日 and 秋分の日.
    {"2009-01-01", u"元日"},
    {"2009-01-12", u"成人の日"},
    {"2009-02-11", u"建国記念の日"},
    {"2009-03-20", u"春分の日"},
    {"2009-04-29", u"昭和の日"},
    {"2009-05-03", u"憲法記念日"},
    {"2009-05-04", u"みどりの日"},
    {"2009-05-05", u"こどもの日"},
    {"2009-05-06", u"休日"},
    {"2009-07-20", u"海の日"},
    {"2009-09-21", u"敬老の日"},
    {"2009-09-22", u"休日"},
    {"2009-09-23", u"秋分の日"},
    {"2009-10-12", u"体育の日"},
    {"2009-11-03", u"文化の日"},
    {"2009-11-23", u"勤労感謝の日"},
    {"2009-12-23", u"天皇誕生日"},
    {"2015-01-01", u"元日"},
    {"2015-01-12", u"成人の日"},
    {"2015-02-11", u"建国記念の日"},
    {"2015-03-21", u"春分の日"},
    {"2015-04-29", u"昭和の日"},
    {"2015-05-03", u"憲法記念日"},
    {"2015-05-04", u"みどりの日"},
    {"2015-05-05", u"こどもの日"},
    {"2015-05-06", u"休日"},
    {"2015-07-20", u"海の日"},
    {"2015-09-21", u"敬老の日"},
    {"2015-09-22", u"休日"},
    {"2015-09-23", u"秋分の日"},
    {"2015-10-12", u"体育の日"},
    {"2015-11-03", u"文化の日"},
    {"2015-11-23", u"勤労感謝の日"},
    {"2015-12-23", u"天皇誕生日"},
    // The enthronement: 05-01 and 10-22 count as national holidays, which makes 04-30
    // and 05-02 days between two holidays; no 天皇誕生日 this year.
    {"2019-01-01", u"元日"},
    {"2019-01-14", u"成人の日"},
    {"2019-02-11", u"建国記念の日"},
    {"2019-03-21", u"春分の日"},
    {"2019-04-29", u"昭和の日"},
    {"2019-04-30", u"休日"},
    {"2019-05-01", u"休日（祝日扱い）"},
    {"2019-05-02", u"休日"},
    {"2019-05-03", u"憲法記念日"},
    {"2019-05-04", u"みどりの日"},
    {"2019-05-05", u"こどもの日"},
    {"2019-05-06", u"休日"},
    {"2019-07-15", u"海の日"},
    {"2019-08-11", u"山の日"},
    {"2019-08-12", u"休日"},
    {"2019-09-16", u"敬老の日"},
    {"2019-09-23", u"秋分の日"},
    {"2019-10-14", u"体育の日（スポーツの日）"},
    {"2019-10-22", u"休日（祝日扱い）"},
    {"2019-11-03", u"文化の日"},
    {"2019-11-04", u"休日"},
    {"2019-11-23", u"勤労感謝の日"},
    // The Tokyo games moved three days in 2020 and 2021.
    {"2020-01-01", u"元日"},
    {"2020-01-13", u"成人の日"},
    {"2020-02-11", u"建国記念の日"},
    {"2020-02-23", u"天皇誕生日"},
    {"2020-02-24", u"休日"},
    {"2020-03-20", u"春分の日"},
    {"2020-04-29", u"昭和の日"},
    {"2020-05-03", u"憲法記念日"},
    {"2020-05-04", u"みどりの日"},
    {"2020-05-05", u"こどもの日"},
    {"2020-05-06", u"休日"},
    {"2020-07-23", u"海の日"},
    {"2020-07-24", u"スポーツの日"},
    {"2020-08-10", u"山の日"},
    {"2020-09-21", u"敬老の日"},
    {"2020-09-22", u"秋分の日"},
    {"2020-11-03", u"文化の日"},
    {"2020-11-23", u"勤労感謝の日"},
    {"2021-01-01", u"元日"},
    {"2021-01-11", u"成人の日"},
    {"2021-02-11", u"建国記念の日"},
    {"2021-02-23", u"天皇誕生日"},
    {"2021-03-20", u"春分の日"},
    {"2021-04-29", u"昭和の日"},
    {"2021-05-03", u"憲法記念日"},
    {"2021-05-04", u"みどりの日"},
    {"2021-05-05", u"こどもの日"},
    {"2021-07-22", u"海の日"},
    {"2021-07-23", u"スポーツの日"},
    {"2021-08-08", u"山の日"},
    {"2021-08-09", u"休日"},
    {"2021-09-20", u"敬老の日"},
    {"2021-09-23", u"秋分の日"},
    {"2021-11-03", u"文化の日"},
    {"2021-11-23", u"勤労感謝の日"},
    {"2022-01-01", u"元日"},
    {"2022-01-10", u"成人の日"},
    {"2022-02-11", u"建国記念の日"},
    {"2022-02-23", u"天皇誕生日"},
    {"2022-03-21", u"春分の日"},
    {"2022-04-29", u"昭和の日"},
    {"2022-05-03", u"憲法記念日"},
    {"2022-05-04", u"みどりの日"},
    {"2022-05-05", u"こどもの日"},
    {"2022-07-18", u"海の日"},
    {"2022-08-11", u"山の日"},
    {"2022-09-19", u"敬老の日"},
    {"2022-09-23", u"秋分の日"},
    {"2022-10-10", u"スポーツの日"},
    {"2022-11-03", u"文化の日"},
    {"2022-11-23", u"勤労感謝の日"},
    {"2023-01-01", u"元日"},
    {"2023-01-02", u"休日"},
    {"2023-01-09", u"成人の日"},
    {"2023-02-11", u"建国記念の日"},
    {"2023-02-23", u"天皇誕生日"},
    {"2023-03-21", u"春分の日"},
    {"2023-04-29", u"昭和の日"},
    {"2023-05-03", u"憲法記念日"},
    {"2023-05-04", u"みどりの日"},
    {"2023-05-05", u"こどもの日"},
    {"2023-07-17", u"海の日"},
    {"2023-08-11", u"山の日"},
    {"2023-09-18", u"敬老の日"},
    {"2023-09-23", u"秋分の日"},
    {"2023-10-09", u"スポーツの日"},
    {"2023-11-03", u"文化の日"},
    {"2023-11-23", u"勤労感謝の日"},
    {"2024-01-01", u"元日"},
    {"2024-01-08", u"成人の日"},
    {"2024-02-11", u"建国記念の日"},
    {"2024-02-12", u"休日"},
    {"2024-02-23", u"天皇誕生日"},
    {"2024-03-20", u"春分の日"},
    {"2024-04-29", u"昭和の日"},
    {"2024-05-03", u"憲法記念日"},
    {"2024-05-04", u"みどりの日"},
    {"2024-05-05", u"こどもの日"},
    {"2024-05-06", u"休日"},
    {"2024-07-15", u"海の日"},
    {"2024-08-11", u"山の日"},
    {"2024-08-12", u"休日"},
    {"2024-09-16", u"敬老の日"},
    {"2024-09-22", u"秋分の日"},
    {"2024-09-23", u"休日"},
    {"2024-10-14", u"スポーツの日"},
    {"2024-11-03", u"文化の日"},
    {"2024-11-04", u"休日"},
    {"2024-11-23", u"勤労感謝の日"},
    {"2025-01-01", u"元日"},
    {"2025-01-13", u"成人の日"},
    {"2025-02-11", u"建国記念の日"},
    {"2025-02-23", u"天皇誕生日"},
    {"2025-02-24", u"休日"},
    {"2025-03-20", u"春分の日"},
    {"2025-04-29", u"昭和の日"},
    {"2025-05-03", u"憲法記念日"},
    {"2025-05-04", u"みどりの日"},
    {"2025-05-05", u"こどもの日"},
    {"2025-05-06", u"休日"},
    {"2025-07-21", u"海の日"},
    {"2025-08-11", u"山の日"},
    {"2025-09-15", u"敬老の日"},
    {"2025-09-23", u"秋分の日"},
    {"2025-10-13", u"スポーツの日"},
    {"2025-11-03", u"文化の日"},
    {"2025-11-23", u"勤労感謝の日"},
    {"2025-11-24", u"休日"},
    {"2026-01-01", u"元日"},
    {"2026-01-12", u"成人の日"},
    {"2026-02-11", u"建国記念の日"},
    {"2026-02-23", u"天皇誕生日"},
    {"2026-03-20", u"春分の日"},
    {"2026-04-29", u"昭和の日"},
    {"2026-05-03", u"憲法記念日"},
    {"2026-05-04", u"みどりの日"},
    {"2026-05-05", u"こどもの日"},
    {"2026-05-06", u"休日"},
    {"2026-07-20", u"海の日"},
    {"2026-08-11", u"山の日"},
    {"2026-09-21", u"敬老の日"},
    {"2026-09-22", u"休日"},
    {"2026-09-23", u"秋分の日"},
    {"2026-10-12", u"スポーツの日"},
    {"2026-11-03", u"文化の日"},
    {"2026-11-23", u"勤労感謝の日"},
    {"2027-01-01", u"元日"},
    {"2027-01-11", u"成人の日"},
    {"2027-02-11", u"建国記念の日"},
    {"2027-02-23", u"天皇誕生日"},
    {"2027-03-21", u"春分の日"},
    {"2027-03-22", u"休日"},
    {"2027-04-29", u"昭和の日"},
    {"2027-05-03", u"憲法記念日"},
    {"2027-05-04", u"みどりの日"},
    {"2027-05-05", u"こどもの日"},
    {"2027-07-19", u"海の日"},
    {"2027-08-11", u"山の日"},
    {"2027-09-20", u"敬老の日"},
    {"2027-09-23", u"秋分の日"},
    {"2027-10-11", u"スポーツの日"},
    {"2027-11-03", u"文化の日"},
    {"2027-11-23", u"勤労感謝の日"},
};

// Single days of the published list that show one rule each.
const TPublished OtherDays[] = {
    {"1959-04-10", u"結婚の儀"},
    {"1989-02-24", u"大喪の礼"},
    {"1990-11-12", u"即位礼正殿の儀"},
    {"1993-06-09", u"結婚の儀"},
    {"1966-09-15", u"敬老の日"},
    {"1966-10-10", u"体育の日"},
    {"1967-02-11", u"建国記念の日"},
    {"1987-05-04", u"休日"}, // 05-03 on a Sunday: a substitute, not a day between
    {"1989-04-29", u"みどりの日"},
    {"1989-12-23", u"天皇誕生日"},
    {"1991-05-04", u"休日"}, // a Saturday between two holidays still counts
    {"1996-07-20", u"海の日"},
    {"2008-05-06", u"休日"}, // 05-04 on a Sunday: the next day that is no holiday
    {"2016-08-11", u"山の日"},
    {"2018-12-23", u"天皇誕生日"},
    {"2018-12-24", u"休日"},
};

QDate DateOf(const char *iso)
{
    return QDate::fromString(QLatin1String(iso), Qt::ISODate);
}

QList<TPublished> PublishedIn(int year)
{
    QList<TPublished> days;
    for (const TPublished &p : CompleteYears) {
        if (DateOf(p.Date).year() == year)
            days.append(p);
    }
    return days;
}

// The Cabinet Office's syukujitsu.csv (1955-2026) as published, only turned from
// Shift_JIS into UTF-8: "YYYY/M/D,name" after one header line.
QMap<QDate, QString> ReadCabinetOfficeCsv()
{
    QFile file(QStringLiteral(QUORVIN_HOLIDAY_CSV));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", QUORVIN_HOLIDAY_CSV);
    QMap<QDate, QString> days;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].trimmed().split(u',');
        const QDate date = QDate::fromString(fields.value(0), QStringLiteral("yyyy/M/d"));
        if (fields.size() != 2 || !date.isValid())
            qFatal("bad line %lld in the holiday list", qlonglong(i + 1));
        days.insert(date, fields[1]);
    }
    return days;
}

} // namespace

class JapaneseHolidaysTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void namesAreThoseOfThePublishedList_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        for (const TPublished &p : CompleteYears)
            QTest::addRow("%s %s", p.Date, QString::fromUtf16(p.Name).toUtf8().constData())
                << DateOf(p.Date) << QString::fromUtf16(p.Name);
        for (const TPublished &p : OtherDays)
            QTest::addRow("%s %s", p.Date, QString::fromUtf16(p.Name).toUtf8().constData())
                << DateOf(p.Date) << QString::fromUtf16(p.Name);
    }

    void namesAreThoseOfThePublishedList()
    {
        QFETCH(QDate, date);
        QFETCH(QString, name);
        QCOMPARE(JapaneseHolidayName(date).value_or(u"(no holiday)"_s), name);
    }

    // A year holds the published days and no others.
    void aYearHasNoOtherHoliday_data()
    {
        QTest::addColumn<int>("year");
        for (int year : {1948, 1973, 1988, 1999, 2000, 2002, 2003, 2006, 2007, 2009,
                         2015, 2019, 2020, 2021, 2022, 2023, 2024, 2025, 2026, 2027})
            QTest::addRow("%d", year) << year;
    }

    void aYearHasNoOtherHoliday()
    {
        QFETCH(int, year);
        QStringList expected;
        for (const TPublished &p : PublishedIn(year))
            expected.append(QString::fromLatin1(p.Date) + u' ' + QString::fromUtf16(p.Name));
        QStringList got;
        for (const TJapaneseHoliday &h :
             JapaneseHolidaysBetween(QDate(year, 1, 1), QDate(year, 12, 31)))
            got.append(h.Date.toString(Qt::ISODate) + u' ' + h.Name);
        QCOMPARE(got, expected);
    }

    void daysThatAreNoHoliday_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::newRow("2019-12-23: no 天皇誕生日 in 2019") << QDate(2019, 12, 23);
        QTest::newRow("2019-02-23: 天皇誕生日 on 02-23 only from 2020") << QDate(2019, 2, 23);
        QTest::newRow("2020-10-12: スポーツの日 moved to 07-24") << QDate(2020, 10, 12);
        QTest::newRow("2020-07-20: 海の日 moved to 07-23") << QDate(2020, 7, 20);
        QTest::newRow("2020-08-11: 山の日 moved to 08-10") << QDate(2020, 8, 11);
        QTest::newRow("2021-07-19: 海の日 moved to 07-22") << QDate(2021, 7, 19);
        QTest::newRow("2021-08-11: 山の日 moved to 08-08") << QDate(2021, 8, 11);
        QTest::newRow("2021-10-11: スポーツの日 moved to 07-23") << QDate(2021, 10, 11);
        QTest::newRow("1948-05-05: before the law") << QDate(1948, 5, 5);
        QTest::newRow("1948-07-19: the day before the law") << QDate(1948, 7, 19);
        QTest::newRow("1966-02-11: 建国記念の日 only from 1967") << QDate(1966, 2, 11);
        QTest::newRow("1973-02-12: no substitute before 1973-04-12") << QDate(1973, 2, 12);
        QTest::newRow("1986-05-04: a Sunday between two holidays, 1985 wording")
            << QDate(1986, 5, 4);
        QTest::newRow("2000-01-15: 成人の日 on a Monday from 2000") << QDate(2000, 1, 15);
        QTest::newRow("2000-10-10: 体育の日 on a Monday from 2000") << QDate(2000, 10, 10);
        QTest::newRow("2003-07-20: 海の日 on a Monday from 2003") << QDate(2003, 7, 20);
        QTest::newRow("2004-09-15: 敬老の日 on a Monday from 2003") << QDate(2004, 9, 15);
        QTest::newRow("1995-07-20: 海の日 only from 1996") << QDate(1995, 7, 20);
        QTest::newRow("2015-08-11: 山の日 only from 2016") << QDate(2015, 8, 11);
        QTest::newRow("2008-05-07: one substitute day only") << QDate(2008, 5, 7);
        QTest::newRow("2100-01-01: after the covered years") << QDate(2100, 1, 1);
        QTest::newRow("an invalid date") << QDate();
    }

    void daysThatAreNoHoliday()
    {
        QFETCH(QDate, date);
        const std::optional<QString> name = JapaneseHolidayName(date);
        QVERIFY2(!name, qPrintable(name.value_or(QString())));
        if (date.isValid())
            QVERIFY(JapaneseHolidaysBetween(date, date).isEmpty());
    }

    // Every day of the Cabinet Office's list, 1955 through 2026, and nothing else.
    void everyDayAsTheCabinetOfficeListsIt()
    {
        const QMap<QDate, QString> published = ReadCabinetOfficeCsv();
        QVERIFY(published.size() > 1000);
        const QDate first(1955, 1, 1);
        const QDate last(2026, 12, 31);
        QCOMPARE(published.firstKey(), first);
        QCOMPARE(published.lastKey().year(), last.year());

        QStringList wrong;
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            const QString expected = published.value(d);
            const QString got = JapaneseHolidayName(d).value_or(QString());
            if (got != expected)
                wrong.append(d.toString(Qt::ISODate) + u": "_s + got + u" instead of "_s +
                             expected);
        }
        QCOMPARE(wrong, QStringList());

        QMap<QDate, QString> between;
        for (const TJapaneseHoliday &h : JapaneseHolidaysBetween(first, last))
            between.insert(h.Date, h.Name);
        QCOMPARE(between, published);
    }

    void kindsTellSubstituteFromBetween_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<HolidayKind>("kind");
        QTest::newRow("2019-04-30 between 昭和の日 and the enthronement")
            << QDate(2019, 4, 30) << HolidayKind::Between;
        QTest::newRow("2019-05-01 counts as a national holiday")
            << QDate(2019, 5, 1) << HolidayKind::National;
        QTest::newRow("2019-05-06 for こどもの日 on a Sunday")
            << QDate(2019, 5, 6) << HolidayKind::Substitute;
        QTest::newRow("2026-09-22 Silver Week") << QDate(2026, 9, 22) << HolidayKind::Between;
        QTest::newRow("2021-08-09 for 山の日 on a Sunday")
            << QDate(2021, 8, 9) << HolidayKind::Substitute;
        QTest::newRow("1987-05-04 for 憲法記念日 on a Sunday")
            << QDate(1987, 5, 4) << HolidayKind::Substitute;
        QTest::newRow("1988-05-04 the first day between two holidays")
            << QDate(1988, 5, 4) << HolidayKind::Between;
    }

    void kindsTellSubstituteFromBetween()
    {
        QFETCH(QDate, date);
        QFETCH(HolidayKind, kind);
        const QList<TJapaneseHoliday> days = JapaneseHolidaysBetween(date, date);
        QCOMPARE(days.size(), 1);
        QCOMPARE(days[0].Kind, kind);
    }

    // What a person is shown: the list's "休日" and "休日（祝日扱い）" by what they are.
    void displayNamesSayWhatTheDayIs_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name"); // empty: no holiday
        QTest::newRow("a substitute holiday") << QDate(2019, 5, 6) << u"振替休日"_s;
        QTest::newRow("a day between two holidays") << QDate(2026, 9, 22) << u"国民の休日"_s;
        QTest::newRow("the enthronement") << QDate(2019, 5, 1) << u"天皇の即位の日"_s;
        QTest::newRow("the enthronement ceremony")
            << QDate(2019, 10, 22) << u"即位礼正殿の儀の行われる日"_s;
        QTest::newRow("a holiday keeps its name") << QDate(2027, 1, 11) << u"成人の日"_s;
        QTest::newRow("a royal wedding keeps the list's name")
            << QDate(1993, 6, 9) << u"結婚の儀"_s;
        QTest::newRow("a working day") << QDate(2027, 1, 12) << QString();
    }

    void displayNamesSayWhatTheDayIs()
    {
        QFETCH(QDate, date);
        QFETCH(QString, name);
        QCOMPARE(JapaneseHolidayDisplayName(date).value_or(QString()), name);
        const QList<TJapaneseHoliday> days = JapaneseHolidaysBetween(date, date);
        QCOMPARE(days.isEmpty() ? QString() : HolidayDisplayName(days.first()), name);
    }

    void aRangeKeepsToItsEndsAndToTheCoveredYears()
    {
        const auto dates = [](const QList<TJapaneseHoliday> &days) {
            QStringList out;
            for (const TJapaneseHoliday &h : days)
                out.append(h.Date.toString(Qt::ISODate));
            return out;
        };
        // Both ends count.
        QCOMPARE(dates(JapaneseHolidaysBetween(QDate(2019, 4, 29), QDate(2019, 5, 6))),
                 (QStringList{u"2019-04-29"_s, u"2019-04-30"_s, u"2019-05-01"_s, u"2019-05-02"_s,
                              u"2019-05-03"_s, u"2019-05-04"_s, u"2019-05-05"_s, u"2019-05-06"_s}));
        // Across a year's end.
        QCOMPARE(dates(JapaneseHolidaysBetween(QDate(2024, 12, 1), QDate(2025, 1, 31))),
                 (QStringList{u"2025-01-01"_s, u"2025-01-13"_s}));
        // From before the law.
        QCOMPARE(dates(JapaneseHolidaysBetween(QDate(1900, 1, 1), QDate(1949, 1, 15))),
                 (QStringList{u"1948-09-23"_s, u"1948-11-03"_s, u"1948-11-23"_s, u"1949-01-01"_s,
                              u"1949-01-15"_s}));
        // Past 2099.
        QCOMPARE(dates(JapaneseHolidaysBetween(QDate(2099, 11, 1), QDate(2200, 12, 31))),
                 (QStringList{u"2099-11-03"_s, u"2099-11-23"_s}));
        QVERIFY(JapaneseHolidaysBetween(QDate(2019, 5, 6), QDate(2019, 5, 1)).isEmpty());
        QVERIFY(JapaneseHolidaysBetween(QDate(), QDate(2019, 5, 6)).isEmpty());
        QVERIFY(JapaneseHolidaysBetween(QDate(2019, 5, 1), QDate()).isEmpty());
        QVERIFY(JapaneseHolidaysBetween(QDate(2100, 1, 1), QDate(2100, 12, 31)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(JapaneseHolidaysTest)
#include "JapaneseHolidaysTest.moc"
