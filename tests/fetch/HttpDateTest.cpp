#include "fetch/HttpDate.h"
#include "fetch/ResponseStatus.h"

#include <QTest>

#include <limits>
#include <optional>

Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// 2026-12-17 14:00:05 UTC, the date of a Retry-After in the examples below.
constexpr qint64 RetryAt = 1797516005;
// Five minutes before it: the "now" of every case; never the real clock.
constexpr qint64 Now = RetryAt - 300;

} // namespace

// The three forms of an HTTP date, and the wait a Retry-After asks for seen from a given now.
class HttpDateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTheThreeForms_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<std::optional<qint64>>("seconds"); // since 1970, UTC

        const std::optional<qint64> nov6 = 784111777; // 1994-11-06 08:49:37
        QTest::newRow("IMF-fixdate") << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT") << nov6;
        QTest::newRow("RFC 850") << QByteArray("Sunday, 06-Nov-94 08:49:37 GMT") << nov6;
        QTest::newRow("asctime, a one-digit day after a space")
            << QByteArray("Sun Nov  6 08:49:37 1994") << nov6;
        QTest::newRow("asctime, a two-digit day") << QByteArray("Sun Nov 06 08:49:37 1994") << nov6;
        QTest::newRow("names in other letter cases")
            << QByteArray("sUN, 06 NOV 1994 08:49:37 GMT") << nov6;
        QTest::newRow("the date of the example")
            << QByteArray("Thu, 17 Dec 2026 14:00:05 GMT") << std::optional(RetryAt);
        QTest::newRow("a leap day")
            << QByteArray("Tue, 29 Feb 2000 00:00:00 GMT") << std::optional<qint64>(951782400);
        QTest::newRow("the last second of a century")
            << QByteArray("Fri, 31 Dec 1999 23:59:59 GMT") << std::optional<qint64>(946684799);
        QTest::newRow("a leap second")
            << QByteArray("Sat, 31 Dec 2016 23:59:60 GMT") << std::optional<qint64>(1483228800);
        QTest::newRow("before 1970")
            << QByteArray("Wed, 31 Dec 1969 23:59:59 GMT") << std::optional<qint64>(-1);
        // Seen from 2026: 2069 is 43 years ahead, 2077 would be 51.
        QTest::newRow("RFC 850, a year up to 50 years ahead")
            << QByteArray("Tuesday, 01-Jan-69 00:00:00 GMT") << std::optional<qint64>(3124224000);
        QTest::newRow("RFC 850, a year more than 50 years ahead is of the last century")
            << QByteArray("Saturday, 01-Jan-77 00:00:00 GMT") << std::optional<qint64>(220924800);

        const std::optional<qint64> none;
        QTest::newRow("a zone other than GMT")
            << QByteArray("Sun, 06 Nov 1994 08:49:37 UTC") << none;
        QTest::newRow("a numeric zone") << QByteArray("Sun, 06 Nov 1994 08:49:37 +0000") << none;
        QTest::newRow("a one-digit day in IMF-fixdate")
            << QByteArray("Sun, 6 Nov 1994 08:49:37 GMT") << none;
        QTest::newRow("a two-digit year in IMF-fixdate")
            << QByteArray("Sun, 06 Nov 94 08:49:37 GMT") << none;
        QTest::newRow("a day the month does not have")
            << QByteArray("Thu, 29 Feb 1900 00:00:00 GMT") << none;
        QTest::newRow("day 0") << QByteArray("Sun, 00 Nov 1994 08:49:37 GMT") << none;
        QTest::newRow("hour 24") << QByteArray("Sun, 06 Nov 1994 24:00:00 GMT") << none;
        QTest::newRow("minute 60") << QByteArray("Sun, 06 Nov 1994 08:60:00 GMT") << none;
        QTest::newRow("an unknown month") << QByteArray("Sun, 06 Nox 1994 08:49:37 GMT") << none;
        QTest::newRow("an unknown day name") << QByteArray("Sno, 06 Nov 1994 08:49:37 GMT") << none;
        QTest::newRow("text after the date")
            << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT x") << none;
        QTest::newRow("cut short") << QByteArray("Sun, 06 Nov 1994 08:49") << none;
        QTest::newRow("asctime with a zone") << QByteArray("Sun Nov  6 08:49:37 1994 GMT") << none;
        QTest::newRow("a number of seconds") << QByteArray("120") << none;
        QTest::newRow("nothing") << QByteArray() << none;
    }

    void readsTheThreeForms()
    {
        QFETCH(QByteArray, text);
        QFETCH(std::optional<qint64>, seconds);
        QCOMPARE(HttpDate::Parse(text, Now), seconds);
    }

    void retryAfterAsksForSeconds_data()
    {
        QTest::addColumn<QList<QByteArray>>("values"); // the response's Retry-After values
        QTest::addColumn<int>("seconds");

        QTest::newRow("delta-seconds") << QList<QByteArray>{"120"} << 120;
        QTest::newRow("zero") << QList<QByteArray>{"0"} << 0;
        QTest::newRow("an IMF-fixdate five minutes ahead")
            << QList<QByteArray>{"Thu, 17 Dec 2026 14:00:05 GMT"} << 300;
        QTest::newRow("the same date in RFC 850 form")
            << QList<QByteArray>{"Thursday, 17-Dec-26 14:00:05 GMT"} << 300;
        QTest::newRow("the same date in asctime form")
            << QList<QByteArray>{"Thu Dec 17 14:00:05 2026"} << 300;
        QTest::newRow("a date one second ahead")
            << QList<QByteArray>{"Thu, 17 Dec 2026 13:55:06 GMT"} << 1;
        QTest::newRow("a date in the past asks for no wait")
            << QList<QByteArray>{"Thu, 17 Dec 2026 13:00:00 GMT"} << 0;
        QTest::newRow("two values: the longer wait") << QList<QByteArray>{"30", "7"} << 30;
        QTest::newRow("a number and a date: the longer wait")
            << QList<QByteArray>{"5", "Thu, 17 Dec 2026 14:00:05 GMT"} << 300;
        QTest::newRow("a value that cannot be read is left out")
            << QList<QByteArray>{"soon", "7"} << 7;
        QTest::newRow("nothing that can be read") << QList<QByteArray>{"soon"} << -1;
        QTest::newRow("a negative number") << QList<QByteArray>{"-5"} << -1;
        QTest::newRow("no value") << QList<QByteArray>{} << -1;
        QTest::newRow("beyond an int")
            << QList<QByteArray>{"99999999999"} << std::numeric_limits<int>::max();
    }

    void retryAfterAsksForSeconds()
    {
        QFETCH(QList<QByteArray>, values);
        QFETCH(int, seconds);
        QCOMPARE(ResponseStatus::RetryAfterSeconds(values, Now), seconds);
    }
};

QTEST_GUILESS_MAIN(HttpDateTest)
#include "HttpDateTest.moc"
