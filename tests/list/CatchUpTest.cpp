#include "list/CatchUp.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using TCompleted = CatchUp::TCompleted;

Q_DECLARE_METATYPE(TCompleted)

namespace CatchUp {

// How QCOMPARE shows a TCompleted that differs.
char *toString(const TCompleted &completed)
{
    switch (completed.Kind) {
    case TCompleted::TKind::Nothing:
        return qstrdup("nothing");
    case TCompleted::TKind::Through: {
        QString text = QStringLiteral("through ") + completed.Last.toString(Qt::ISODate);
        for (const QDate &d : completed.Also)
            text += QStringLiteral(" + ") + d.toString(Qt::ISODate);
        for (const CatchUp::TNotFound &n : completed.NotFound)
            text += QStringLiteral(", not found %1 %2 on %3 days, last %4")
                        .arg(n.Date.toString(Qt::ISODate), QString::fromLatin1(n.Expansion))
                        .arg(n.Days)
                        .arg(n.LastDay.toString(Qt::ISODate));
        return qstrdup(qPrintable(text));
    }
    case TCompleted::TKind::Unknown:
        break;
    }
    return qstrdup("unknown");
}

} // namespace CatchUp

namespace {

// A fixed today, a Wednesday; the dates around it are days from it.
const QDate Today(2000, 5, 17);

// Every date through today + `offset` completed, and the dates `also` after it.
TCompleted Day(int offset, const QList<int> &also = {})
{
    QList<QDate> dates;
    for (int d : also)
        dates.append(Today.addDays(d));
    return TCompleted::Through(Today.addDays(offset), dates);
}

const TCompleted Nothing;
const TCompleted Unknown = TCompleted::Unknown();

QList<QDate> Days(int first, int last)
{
    QList<QDate> dates;
    for (int d = first; d <= last; ++d)
        dates.append(Today.addDays(d));
    return dates;
}

TListRow Row(const QByteArray &caption)
{
    TListRow row;
    row.Caption = caption;
    row.Checked = caption == RowCaption::ToFetch();
    return row;
}

} // namespace

class CatchUpTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void datesRunFromTheDayAfterTheLastThroughToday_data()
    {
        QTest::addColumn<TCompleted>("last");
        QTest::addColumn<QList<QDate>>("dates");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("nothing remembered (the first time): today only")
            << Nothing << Days(0, 0) << true;
        QTest::newRow("yesterday: today only") << Day(-1) << Days(0, 0) << true;
        QTest::newRow("three days back: the three dates after it")
            << Day(-3) << Days(-2, 0) << true;
        QTest::newRow("today: today again, which costs no request when all is there")
            << Day(0) << Days(0, 0) << true;
        QTest::newRow("31 days back: the 31 dates after it") << Day(-31) << Days(-30, 0) << true;
        QTest::newRow("32 days back: no more than 31 dates") << Day(-32) << Days(-30, 0) << true;
        QTest::newRow("a year back: no more than 31 dates") << Day(-366) << Days(-30, 0) << true;
        QTest::newRow("unknown (the state cannot be read): all 31 dates")
            << Unknown << Days(-30, 0) << false;
        QTest::newRow("tomorrow (the clock was set back): all 31 dates")
            << Day(1) << Days(-30, 0) << false;
        QTest::newRow("far after today: all 31 dates") << Day(400) << Days(-30, 0) << false;
        QTest::newRow("no valid date: all 31 dates")
            << TCompleted::Through(QDate()) << Days(-30, 0) << false;
    }

    void datesRunFromTheDayAfterTheLastThroughToday()
    {
        QFETCH(TCompleted, last);
        QFETCH(QList<QDate>, dates);
        QFETCH(bool, trusted);
        QCOMPARE(CatchUp::Dates(last, Today), dates);
        QCOMPARE(CatchUp::Trusted(last, Today), trusted);
    }

    void datesCrossMonthsAndYears()
    {
        const QDate newYear(2001, 1, 1);
        QCOMPARE(CatchUp::Dates(TCompleted::Through(QDate(2000, 12, 30)), newYear),
                 (QList<QDate>{QDate(2000, 12, 31), newYear}));
        // 2000 is a leap year.
        const QList<QDate> march =
            CatchUp::Dates(TCompleted::Through(QDate(2000, 2, 27)), QDate(2000, 3, 1));
        QCOMPARE(march, (QList<QDate>{QDate(2000, 2, 28), QDate(2000, 2, 29), QDate(2000, 3, 1)}));
    }

    void theLastDateMovesOnlyWithoutAGap_data()
    {
        QTest::addColumn<TCompleted>("last");
        QTest::addColumn<int>("completed");
        QTest::addColumn<TCompleted>("after");
        QTest::newRow("nothing remembered, today completes") << Nothing << 0 << Day(0);
        QTest::newRow("nothing remembered, an earlier date by hand: kept")
            << Nothing << -5 << Nothing;
        QTest::newRow("the day after the last") << Day(-3) << -2 << Day(-2);
        QTest::newRow("after a gap: completed on its own, the gap is fetched next time")
            << Day(-3) << -1 << Day(-3, {-1});
        QTest::newRow("today after a gap: completed on its own") << Day(-3) << 0 << Day(-3, {0});
        QTest::newRow("the gap filled: through the dates after it")
            << Day(-3, {-1, 0}) << -2 << Day(0);
        QTest::newRow("a gap before the gap: the dates after stay")
            << Day(-5, {-2, 0}) << -3 << Day(-5, {-3, -2, 0});
        QTest::newRow("a date completed before again") << Day(-3, {-1}) << -1 << Day(-3, {-1});
        QTest::newRow("yesterday remembered, today completes") << Day(-1) << 0 << Day(0);
        QTest::newRow("today again") << Day(0) << 0 << Day(0);
        QTest::newRow("an older date by hand: kept") << Day(-1) << -10 << Day(-1);
        QTest::newRow("the last date itself again") << Day(-4) << -4 << Day(-4);
        QTest::newRow("tomorrow by hand: kept") << Day(0) << 1 << Day(0);
        QTest::newRow("beyond the limit, the oldest date fetched") << Day(-60) << -30 << Day(-30);
        QTest::newRow("beyond the limit, a later date: the dates before the window are given up")
            << Day(-60) << -29 << Day(-31, {-29});
        QTest::newRow("a date before the window: kept") << Day(-60) << -31 << Day(-60);
        QTest::newRow("unknown, the oldest date of the window completes")
            << Unknown << -30 << Day(-30);
        QTest::newRow("unknown, today completes: the rest of the window stays open")
            << Unknown << 0 << Day(-31, {0});
        QTest::newRow("after today, the oldest date of the window completes")
            << Day(5) << -30 << Day(-30);
        QTest::newRow("after today, today completes: the rest of the window stays open")
            << Day(5) << 0 << Day(-31, {0});
    }

    void theLastDateMovesOnlyWithoutAGap()
    {
        QFETCH(TCompleted, last);
        QFETCH(int, completed);
        QFETCH(TCompleted, after);
        QCOMPARE(CatchUp::Advanced(last, Today.addDays(completed), Today), after);
    }

    // A catch-up over three missed dates whose middle one fails: the dates around it
    // complete, and the next catch-up fetches the failed one again, and today, whose files
    // are there.
    void aFailedDateIsFetchedAgainNextTime()
    {
        TCompleted last = Day(-3);
        const QList<QDate> dates = CatchUp::Dates(last, Today);
        QCOMPARE(dates, Days(-2, 0));
        for (const QDate &date : dates) {
            const bool failed = date == Today.addDays(-1);
            if (!failed)
                last = CatchUp::Advanced(last, date, Today);
        }
        QCOMPARE(last, Day(-2, {0}));
        QCOMPARE(CatchUp::Dates(last, Today), Days(-1, 0));
        // Days later, the open date is still fetched, and the completed ones are not.
        const QDate later = Today.addDays(3);
        QCOMPARE(CatchUp::Dates(last, later),
                 (QList<QDate>{Today.addDays(-1), later.addDays(-2), later.addDays(-1), later}));
    }

    void datesSkipThoseCompletedOnTheirOwn_data()
    {
        QTest::addColumn<TCompleted>("last");
        QTest::addColumn<QList<QDate>>("dates");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("one open date among completed ones")
            << Day(-5, {-3, -2, -1}) << (QList<QDate>{Today.addDays(-4), Today}) << true;
        QTest::newRow("today completed is still fetched") << Day(-2, {0}) << Days(-1, 0) << true;
        QTest::newRow("completed dates before the window count for nothing")
            << Day(-40, {-35, -29}) << Days(-30, -30) + Days(-28, 0) << true;
        QTest::newRow("a completed date after today: nothing can be trusted")
            << Day(-3, {2}) << Days(-30, 0) << false;
    }

    void datesSkipThoseCompletedOnTheirOwn()
    {
        QFETCH(TCompleted, last);
        QFETCH(QList<QDate>, dates);
        QFETCH(bool, trusted);
        QCOMPARE(CatchUp::Dates(last, Today), dates);
        QCOMPARE(CatchUp::Trusted(last, Today), trusted);
    }

    // The first run over today that leaves it open keeps it open for the days after.
    void aFirstRunThatLeavesTodayOpenKeepsItOpen()
    {
        const TCompleted begun = CatchUp::Begun(Nothing, Today);
        QCOMPARE(begun, Day(-1));
        QCOMPARE(CatchUp::Dates(begun, Today.addDays(1)), Days(0, 1));
        QCOMPARE(CatchUp::Begun(Day(-5), Today), Day(-5));
        QCOMPARE(CatchUp::Begun(Unknown, Today), Unknown);
    }

    // A file "Not Found" is counted once a day; on its GiveUpDays-th day, for a date before
    // today, it is taken as never published, and the date completes without it.
    void aFileNotFoundOnThreeDaysIsGivenUp()
    {
        const QDate holiday = Today.addDays(-2);
        const QByteArray file = "d/D20000515.txt";
        TCompleted state = Day(-3);
        state = CatchUp::CountNotFound(state, holiday, file, holiday);
        state = CatchUp::CountNotFound(state, holiday, file, holiday); // the same day again
        QCOMPARE(CatchUp::NotFoundDays(state, holiday, file, holiday), 1);
        QVERIFY(!CatchUp::GivenUp(state, holiday, file, holiday));
        state = CatchUp::CountNotFound(state, holiday, file, holiday.addDays(1));
        QCOMPARE(CatchUp::NotFoundDays(state, holiday, file, Today, true), 3);
        QVERIFY(!CatchUp::GivenUp(state, holiday, file, Today));
        state = CatchUp::CountNotFound(state, holiday, file, Today);
        QVERIFY(CatchUp::GivenUp(state, holiday, file, Today));
        QVERIFY(!CatchUp::GivenUp(state, holiday, "d/other.txt", Today));
        QCOMPARE(state.NotFound,
                 (QList<CatchUp::TNotFound>{{holiday, file, CatchUp::GiveUpDays, Today}}));

        TListRow row = Row(RowCaption::ToFetch());
        row.Expansion = file;
        QVERIFY(!CatchUp::Completed({row}, Day(-3), holiday, Today));
        QVERIFY(CatchUp::Completed({row}, state, holiday, Today));
        QVERIFY(!CatchUp::Completed({row, Row(RowCaption::ToFetch())}, state, holiday, Today));

        // Once the date completes, its counts are let go.
        const TCompleted completed = CatchUp::Advanced(state, holiday, Today);
        QCOMPARE(completed, Day(-2));
    }

    void notFoundCounts_data()
    {
        QTest::addColumn<int>("date");        // days from today
        QTest::addColumn<QList<int>>("days"); // the days it was not found on
        QTest::addColumn<int>("counted");
        QTest::addColumn<bool>("givenUp");
        QTest::newRow("today's file, every day of it: never given up")
            << 0 << QList<int>{0, 0, 0} << 1 << false;
        QTest::newRow("three days, today the third") << -2 << QList<int>{-2, -1, 0} << 3 << true;
        QTest::newRow("more days count no further")
            << -5 << QList<int>{-5, -4, -3, -1, 0} << 3 << true;
        QTest::newRow("two days") << -2 << QList<int>{-1, 0} << 2 << false;
        QTest::newRow("a date after today is not counted") << 1 << QList<int>{0} << 0 << false;
        QTest::newRow("a date before the window is not counted")
            << -31 << QList<int>{0} << 0 << false;
    }

    void notFoundCounts()
    {
        QFETCH(int, date);
        QFETCH(QList<int>, days);
        QFETCH(int, counted);
        QFETCH(bool, givenUp);
        const QByteArray file = "f.txt";
        TCompleted state = Day(-40);
        for (int day : days)
            state = CatchUp::CountNotFound(state, Today.addDays(date), file, Today.addDays(day));
        QCOMPARE(CatchUp::NotFoundDays(state, Today.addDays(date), file, Today), counted);
        QCOMPARE(CatchUp::GivenUp(state, Today.addDays(date), file, Today), givenUp);
    }

    // Counts are kept for the open dates of the window only.
    void pruningKeepsTheCountsOfOpenDates()
    {
        TCompleted state = Day(-10, {-5});
        for (int d : {-40, -9, -5, 3})
            state.NotFound.append({Today.addDays(d), "f", 1, Today.addDays(std::max(d, -1))});
        const TCompleted pruned = CatchUp::Pruned(state, Today);
        QCOMPARE(pruned.NotFound.size(), 1);
        QCOMPARE(pruned.NotFound.first().Date, Today.addDays(-9));
        // From a state that cannot be read, the counts start a whole window over.
        TCompleted counted = CatchUp::CountNotFound(Unknown, Today, "f", Today);
        QCOMPARE(counted.Kind, TCompleted::TKind::Through);
        QCOMPARE(CatchUp::Dates(counted, Today), Days(-30, 0));
    }

    // From a state that cannot be read, a catch-up whose every date completes ends with
    // today remembered.
    void anUnknownStateIsMendedByAWholeCatchUp()
    {
        TCompleted last = Unknown;
        for (const QDate &date : CatchUp::Dates(last, Today))
            last = CatchUp::Advanced(last, date, Today);
        QCOMPARE(last, Day(0));
    }

    void aDateIsCompleteWhenNoDueFileIsMissing_data()
    {
        const QByteArray fetched = RowCaption::Fetched();
        const QByteArray toFetch = RowCaption::ToFetch();
        const QByteArray notDue = RowCaption::NotDue();
        QTest::addColumn<QList<QByteArray>>("captions");
        QTest::addColumn<bool>("completed");
        QTest::newRow("no items") << QList<QByteArray>{} << true;
        QTest::newRow("nothing due that day") << QList<QByteArray>{notDue, notDue} << true;
        QTest::newRow("every due file there")
            << QList<QByteArray>{fetched, notDue, fetched} << true;
        QTest::newRow("one due file missing")
            << QList<QByteArray>{fetched, toFetch, notDue} << false;
        QTest::newRow("none fetched") << QList<QByteArray>{toFetch} << false;
        QTest::newRow("a row of no known status is not taken as done")
            << QList<QByteArray>{fetched, QByteArray()} << false;
    }

    void aDateIsCompleteWhenNoDueFileIsMissing()
    {
        QFETCH(QList<QByteArray>, captions);
        QFETCH(bool, completed);
        QList<TListRow> rows;
        for (const QByteArray &caption : captions)
            rows.append(Row(caption));
        QCOMPARE(CatchUp::Completed(rows), completed);
    }

    // The rule read from the save folder itself: the rows computed after the run.
    void computedRowsTellWhetherTheDateIsComplete()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray saveDir = QFile::encodeName(dir.path()) + '/';
        TUrlList items(2);
        for (TUrlRec &item : items)
            item.DayFlags.fill(true);
        items[0].Url = "a/A%0D.txt";
        items[1].Url = "b/B%0D.txt";
        const int weekday = WeekdayOf(Today);
        QVERIFY(!CatchUp::Completed(ComputeRows(items, Today, weekday, saveDir)));
        QFile a(dir.filePath(QStringLiteral("A20000517.txt")));
        QVERIFY(a.open(QIODevice::WriteOnly));
        QVERIFY(!CatchUp::Completed(ComputeRows(items, Today, weekday, saveDir)));
        QFile b(dir.filePath(QStringLiteral("B20000517.txt")));
        QVERIFY(b.open(QIODevice::WriteOnly));
        QVERIFY(CatchUp::Completed(ComputeRows(items, Today, weekday, saveDir)));
        // An item whose expansion ends with '/' names no file: never complete.
        items.append(items[0]);
        items.back().Url = "c/%0D/";
        QVERIFY(!CatchUp::Completed(ComputeRows(items, Today, weekday, saveDir)));
    }
};

QTEST_GUILESS_MAIN(CatchUpTest)
#include "CatchUpTest.moc"
