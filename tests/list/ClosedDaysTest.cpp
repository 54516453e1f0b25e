#include "list/ClosedDays.h"

#include <QTest>

using namespace Qt::StringLiterals;

class ClosedDaysTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A text that parses gives its canonical text; one that does not names its bad entry.
    void yearlyDays_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("canonical");
        QTest::addColumn<QString>("refused");
        QTest::newRow("empty: no day") << u""_s << u""_s << u""_s;
        QTest::newRow("spaces only: no day") << u"  \t "_s << u""_s << u""_s;
        QTest::newRow("the new-year closure")
            << u"12/31,01/02,01/03"_s << u"01/02,01/03,12/31"_s << u""_s;
        QTest::newRow("spaces and tabs around commas, one-digit numbers")
            << u" 12/31 , 1/2 ,\t01/03 "_s << u"01/02,01/03,12/31"_s << u""_s;
        QTest::newRow("a repeated day once") << u"01/03,12/31,1/3"_s << u"01/03,12/31"_s << u""_s;
        QTest::newRow("02/29, a day of leap years") << u"02/29"_s << u"02/29"_s << u""_s;
        QTest::newRow("02/30 is no day of any year") << u"12/31,02/30"_s << u""_s << u"02/30"_s;
        QTest::newRow("04/31") << u"04/31"_s << u""_s << u"04/31"_s;
        QTest::newRow("month 13") << u"13/01"_s << u""_s << u"13/01"_s;
        QTest::newRow("month 0") << u"00/10"_s << u""_s << u"00/10"_s;
        QTest::newRow("day 0") << u"01/00"_s << u""_s << u"01/00"_s;
        QTest::newRow("full-width digits") << u"12/31, １２/３１"_s << u""_s << u"１２/３１"_s;
        QTest::newRow("one full-width digit") << u"12/3１"_s << u""_s << u"12/3１"_s;
        QTest::newRow("a Japanese comma joins two entries into one bad one")
            << u"12/31、01/02"_s << u""_s << u"12/31、01/02"_s;
        QTest::newRow("a dash instead of a slash") << u"12-31"_s << u""_s << u"12-31"_s;
        QTest::newRow("three digits") << u"012/31"_s << u""_s << u"012/31"_s;
        QTest::newRow("a year too") << u"12/31/2027"_s << u""_s << u"12/31/2027"_s;
        QTest::newRow("a space inside") << u"12 /31"_s << u""_s << u"12 /31"_s;
        QTest::newRow("no day") << u"12/"_s << u""_s << u"12/"_s;
    }

    void yearlyDays()
    {
        QFETCH(QString, text);
        QFETCH(QString, canonical);
        QFETCH(QString, refused);
        const Result<QList<TMonthDay>> days = ClosedDays::ParseYearly(text);
        if (refused.isEmpty()) {
            QVERIFY2(days, qPrintable(days.error()));
            QCOMPARE(ClosedDays::YearlyText(*days), canonical);
        } else {
            QVERIFY(!days);
            QVERIFY2(days.error().contains(u'「' + refused + u'」'), qPrintable(days.error()));
        }
    }

    void datesOfOneYear_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("canonical");
        QTest::addColumn<QString>("refused");
        QTest::newRow("empty: no day") << u""_s << u""_s << u""_s;
        QTest::newRow("one date") << u"2027-05-06"_s << u"2027-05-06"_s << u""_s;
        QTest::newRow("sorted, repeats once, spaces, one-digit numbers")
            << u" 2027-5-6 ,2026-12-31,2027-05-06"_s << u"2026-12-31,2027-05-06"_s << u""_s;
        QTest::newRow("a leap day of a leap year") << u"2028-02-29"_s << u"2028-02-29"_s << u""_s;
        QTest::newRow("a leap day of another year") << u"2027-02-29"_s << u""_s << u"2027-02-29"_s;
        QTest::newRow("a two-digit year") << u"27-05-06"_s << u""_s << u"27-05-06"_s;
        QTest::newRow("slashes") << u"2027/05/06"_s << u""_s << u"2027/05/06"_s;
        QTest::newRow("a yearly day in the wrong list") << u"05/06"_s << u""_s << u"05/06"_s;
        QTest::newRow("full-width digits") << u"２０２７-05-06"_s << u""_s << u"２０２７-05-06"_s;
        QTest::newRow("year 0") << u"0000-01-01"_s << u""_s << u"0000-01-01"_s;
    }

    void datesOfOneYear()
    {
        QFETCH(QString, text);
        QFETCH(QString, canonical);
        QFETCH(QString, refused);
        const Result<QList<QDate>> dates = ClosedDays::ParseDates(text);
        if (refused.isEmpty()) {
            QVERIFY2(dates, qPrintable(dates.error()));
            QCOMPARE(ClosedDays::DatesText(*dates), canonical);
        } else {
            QVERIFY(!dates);
            QVERIFY2(dates.error().contains(u'「' + refused + u'」'), qPrintable(dates.error()));
        }
    }

    void anEmptyEntryIsRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("two commas") << u"12/31,,01/02"_s;
        QTest::newRow("a comma at the end") << u"12/31,"_s;
        QTest::newRow("a comma at the start") << u",12/31"_s;
        QTest::newRow("spaces between two commas") << u"12/31, ,01/02"_s;
        QTest::newRow("a comma alone") << u","_s;
    }

    void anEmptyEntryIsRefused()
    {
        QFETCH(QString, text);
        const Result<QList<TMonthDay>> days = ClosedDays::ParseYearly(text);
        QVERIFY(!days);
        QVERIFY(!days.error().isEmpty());
    }

    // The parsed values themselves, not only their texts.
    void theValuesAreTheDaysNamed()
    {
        const Result<QList<TMonthDay>> days = ClosedDays::ParseYearly(u"12/31, 1/2"_s);
        QVERIFY(days);
        QCOMPARE(*days, (QList<TMonthDay>{{1, 2}, {12, 31}}));
        const Result<QList<QDate>> dates = ClosedDays::ParseDates(u"2027-5-6"_s);
        QVERIFY(dates);
        QCOMPARE(*dates, QList<QDate>{QDate(2027, 5, 6)});
        QCOMPARE(ClosedDays::YearlyText({}), QString());
        QCOMPARE(ClosedDays::DatesText({}), QString());
    }

    // The dialog's one line: each entry's form tells its list.
    void oneLineHoldsBothLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("canonical"); // LineText of what was read
        QTest::addColumn<int>("yearly");        // how many yearly days
        QTest::addColumn<int>("dates");         // how many single dates
        QTest::newRow("nothing") << u""_s << u""_s << 0 << 0;
        QTest::newRow("yearly days only") << u"12/31, 1/2"_s << u"01/02,12/31"_s << 2 << 0;
        QTest::newRow("dates only") << u"2027-5-6"_s << u"2027-05-06"_s << 0 << 1;
        QTest::newRow("both, mixed, repeated")
            << u"2027-05-06,12/31 ,01/03, 2027-05-06"_s << u"01/03,12/31,2027-05-06"_s << 2 << 1;
    }

    void oneLineHoldsBothLists()
    {
        QFETCH(QString, text);
        QFETCH(QString, canonical);
        QFETCH(int, yearly);
        QFETCH(int, dates);
        const Result<ClosedDays::TClosedLine> line = ClosedDays::ParseLine(text);
        QVERIFY2(line, qPrintable(line.error()));
        QCOMPARE(line->Yearly.size(), yearly);
        QCOMPARE(line->Dates.size(), dates);
        QCOMPARE(ClosedDays::LineText(line->Yearly, line->Dates), canonical);
        // The canonical text reads back as the same days.
        const Result<ClosedDays::TClosedLine> again = ClosedDays::ParseLine(canonical);
        QVERIFY(again);
        QCOMPARE(again->Yearly, line->Yearly);
        QCOMPARE(again->Dates, line->Dates);
    }

    void aFaultyEntryOfTheLineIsNamed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named"); // in the message
        QTest::newRow("neither form") << u"12/31,1231"_s << u"「1231」は「月/日」"_s;
        QTest::newRow("a day no year has") << u"02/30"_s << u"「02/30」という日はありません"_s;
        QTest::newRow("a date the calendar lacks")
            << u"2027-02-29"_s << u"「2027-02-29」という日はありません"_s;
        QTest::newRow("a date written with slashes") << u"2027/05/06"_s << u"「2027/05/06」"_s;
        QTest::newRow("an empty entry") << u"12/31,,01/02"_s << u"日付のない項目"_s;
        QTest::newRow("full-width digits") << u"１２/31"_s << u"全角"_s;
    }

    void aFaultyEntryOfTheLineIsNamed()
    {
        QFETCH(QString, text);
        QFETCH(QString, named);
        const Result<ClosedDays::TClosedLine> line = ClosedDays::ParseLine(text);
        QVERIFY(!line);
        QVERIFY2(line.error().contains(named), qPrintable(line.error()));
    }

    void whyTheProviderPublishesNothing_data()
    {
        QTest::addColumn<bool>("holidays");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("reason"); // empty: a day it publishes
        QTest::newRow("成人の日 with holidays on")
            << true << QDate(2027, 1, 11) << u"祝日（成人の日）"_s;
        QTest::newRow("成人の日 with holidays off") << false << QDate(2027, 1, 11) << u""_s;
        QTest::newRow("a substitute holiday") << true << QDate(2019, 5, 6) << u"祝日（振替休日）"_s;
        QTest::newRow("a closed day that is also a holiday shows the holiday")
            << true << QDate(2027, 1, 1) << u"祝日（元日）"_s;
        QTest::newRow("the same with holidays off: closed")
            << false << QDate(2027, 1, 1) << u"休業日"_s;
        QTest::newRow("a yearly closed day") << true << QDate(2026, 12, 31) << u"休業日"_s;
        QTest::newRow("a yearly closed day, holidays off")
            << false << QDate(2026, 12, 31) << u"休業日"_s;
        QTest::newRow("a single closed date") << true << QDate(2027, 5, 6) << u"休業日"_s;
        QTest::newRow("the same day a year later") << true << QDate(2028, 5, 6) << u""_s;
        QTest::newRow("02/29 in a leap year") << true << QDate(2028, 2, 29) << u"休業日"_s;
        QTest::newRow("02/29 closes no day of another year") << true << QDate(2027, 2, 28) << u""_s;
        QTest::newRow("2019-12-23, no holiday") << true << QDate(2019, 12, 23) << u""_s;
        QTest::newRow("a working day") << true << QDate(2027, 1, 12) << u""_s;
        QTest::newRow("an invalid date") << true << QDate() << u""_s;
    }

    void whyTheProviderPublishesNothing()
    {
        QFETCH(bool, holidays);
        QFETCH(QDate, date);
        QFETCH(QString, reason);
        TClosedDays closed;
        closed.NationalHolidays = holidays;
        closed.Yearly = *ClosedDays::ParseYearly(u"12/31,01/01,01/02,01/03,02/29"_s);
        closed.Dates = *ClosedDays::ParseDates(u"2027-05-06"_s);
        QCOMPARE(ClosedDays::Reason(closed, date).value_or(QString()), reason);
    }
};

QTEST_GUILESS_MAIN(ClosedDaysTest)
#include "ClosedDaysTest.moc"
