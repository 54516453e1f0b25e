#include "settings/CatchUpStateText.h"

#include <QTest>

using TCompleted = CatchUp::TCompleted;
using TNotFound = CatchUp::TNotFound;

Q_DECLARE_METATYPE(TCompleted)

namespace {

const QDate Day(2000, 5, 17);

// Through Day + `last`, with the dates Day + `also` and the files `notFound`.
TCompleted State(int last, const QList<int> &also = {}, const QList<TNotFound> &notFound = {})
{
    QList<QDate> dates;
    for (int d : also)
        dates.append(Day.addDays(d));
    TCompleted state = TCompleted::Through(Day.addDays(last), dates);
    state.NotFound = notFound;
    return state;
}

TNotFound Missing(int date, const QByteArray &expansion, int days, int lastDay)
{
    return {Day.addDays(date), expansion, days, Day.addDays(lastDay)};
}

} // namespace

// The text of the catch-up state, read strictly as a table of texts; files themselves are
// CompletedDatesTest's.
class CatchUpStateTextTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readableTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<TCompleted>("state");
        QTest::newRow("format 1: every date through the one completed")
            << QByteArray("format=1\ncompleted=2000-05-17\nsettings=/x\n") << State(0);
        QTest::newRow("no format line: format 1")
            << QByteArray("completed=2000-05-17\n") << State(0);
        QTest::newRow("format 2 with nothing more")
            << QByteArray("format=2\ncompleted=2000-05-17\n") << State(0);
        QTest::newRow("format 2, dates completed on their own")
            << QByteArray("format=2\ncompleted=2000-05-17\nalso=2000-05-19,2000-05-22\n")
            << State(0, {2, 5});
        QTest::newRow("format 2, files not found, any order")
            << QByteArray("notfound=2000-05-18 3 2000-05-21 d/D0518.txt\nformat=2\n"
                          "completed=2000-05-17\nnotfound=2000-05-18 1 2000-05-18 e/E0518.txt\n")
            << State(0, {}, {Missing(1, "d/D0518.txt", 3, 4), Missing(1, "e/E0518.txt", 1, 1)});
        QTest::newRow("a name of any bytes, written as %XX")
            << QByteArray("format=2\ncompleted=2000-05-17\n"
                          "notfound=2000-05-18 2 2000-05-19 %93%FA%8Co%20a%25.txt\n")
            << State(0, {}, {Missing(1, "\x93\xfa\x8c\x6f a%.txt", 2, 2)});
    }

    void readableTexts()
    {
        QFETCH(QByteArray, text);
        QFETCH(TCompleted, state);
        const Result<TCompleted> read = CatchUpStateText::Parse(text);
        QVERIFY2(read, qPrintable(read.error()));
        QCOMPARE(*read, state);
    }

    void unreadableTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("why");
        const QByteArray head = "format=2\ncompleted=2000-05-17\n";
        QTest::newRow("format 1 with a line of format 2")
            << QByteArray("format=1\ncompleted=2000-05-17\nalso=2000-05-19\n")
            << QStringLiteral("a line it cannot hold");
        QTest::newRow("format 1 with a file not found")
            << QByteArray("completed=2000-05-17\nnotfound=2000-05-18 1 2000-05-18 a\n")
            << QStringLiteral("a line it cannot hold");
        QTest::newRow("a key of neither format") << head + "last=2000-05-18\n"
                                                 << QStringLiteral("a line it cannot hold");
        QTest::newRow("format 2 without its completed date")
            << QByteArray("format=2\nalso=2000-05-19\n") << QStringLiteral("no completed date");
        QTest::newRow("also twice") << head + "also=2000-05-19\nalso=2000-05-20\n"
                                    << QStringLiteral("repeats a key");
        QTest::newRow("an empty also") << head + "also=\n" << QStringLiteral("not dates in order");
        QTest::newRow("a date of also not after completed") << head + "also=2000-05-17\n"
                                                            << QStringLiteral("not dates in order");
        QTest::newRow("dates of also out of order") << head + "also=2000-05-20,2000-05-19\n"
                                                    << QStringLiteral("not dates in order");
        QTest::newRow("a date of also twice") << head + "also=2000-05-19,2000-05-19\n"
                                              << QStringLiteral("not dates in order");
        QTest::newRow("a space in also") << head + "also=2000-05-19, 2000-05-20\n"
                                         << QStringLiteral("not dates in order");
        QTest::newRow("no day of the calendar in also") << head + "also=2000-02-30\n"
                                                        << QStringLiteral("not dates in order");
        const QString file = QStringLiteral("a file not found that it cannot hold");
        QTest::newRow("a file with a field too few") << head + "notfound=2000-05-18 1 a\n" << file;
        QTest::newRow("a file with a field too many")
            << head + "notfound=2000-05-18 1 2000-05-18 a b\n"
            << file;
        QTest::newRow("no days") << head + "notfound=2000-05-18 0 2000-05-18 a\n" << file;
        QTest::newRow("more days than are counted") << head + "notfound=2000-05-18 4 2000-05-18 a\n"
                                                    << file;
        QTest::newRow("days with a leading zero") << head + "notfound=2000-05-18 02 2000-05-19 a\n"
                                                  << file;
        QTest::newRow("the last day before the date")
            << head + "notfound=2000-05-18 1 2000-05-17 a\n"
            << file;
        QTest::newRow("a bad date") << head + "notfound=2000-5-18 1 2000-05-18 a\n" << file;
        QTest::newRow("no name") << head + "notfound=2000-05-18 1 2000-05-18 \n" << file;
        QTest::newRow("a byte that is written as %XX")
            << head + "notfound=2000-05-18 1 2000-05-18 a%.txt\n"
            << file;
        QTest::newRow("%XX in lower case") << head + "notfound=2000-05-18 1 2000-05-18 %e3\n"
                                           << file;
        QTest::newRow("a letter written as %XX") << head + "notfound=2000-05-18 1 2000-05-18 %41\n"
                                                 << file;
        QTest::newRow("a carriage return") << head + "notfound=2000-05-18 1 2000-05-18 a\r\n"
                                           << file;
        QTest::newRow("the same file twice")
            << head + "notfound=2000-05-18 1 2000-05-18 a\nnotfound=2000-05-18 2 2000-05-19 a\n"
            << QStringLiteral("a file not found twice");
        QTest::newRow("format 3") << QByteArray("format=3\ncompleted=2000-05-17\n")
                                  << QStringLiteral("newer version (format 3)");
    }

    void unreadableTexts()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, why);
        const Result<TCompleted> read = CatchUpStateText::Parse(text);
        QVERIFY(!read);
        QVERIFY2(read.error().contains(why), qPrintable(read.error()));
    }

    // What is written is read back as it was, in format 2.
    void writtenTextsReadBack_data()
    {
        QTest::addColumn<TCompleted>("state");
        QTest::newRow("a date only") << State(0);
        QTest::newRow("dates on their own") << State(-5, {-3, -1});
        QTest::newRow("files not found") << State(
            -5, {-3}, {Missing(-4, "d/D0513.txt", 2, -1), Missing(-2, "a b%\n\x93", 1, 0)});
    }

    void writtenTextsReadBack()
    {
        QFETCH(TCompleted, state);
        const QByteArray text = CatchUpStateText::Text(state, "/home/m/q.INI", 64 * 1024);
        QVERIFY(text.startsWith("# Quorvin: the catch-up state of one settings file\nformat=2\n"));
        QVERIFY(text.endsWith("\nsettings=/home/m/q.INI\n"));
        const Result<TCompleted> read = CatchUpStateText::Parse(text);
        QVERIFY2(read, qPrintable(read.error()));
        QCOMPARE(*read, state);
    }

    // More files than fit: the oldest dates' lines go first, and the rest is whole.
    void theTextKeepsWithinItsBound()
    {
        TCompleted state = State(-31);
        for (int d = -30; d <= 0; ++d) {
            for (int item = 0; item < 100; ++item)
                state.NotFound.append(Missing(d, "item" + QByteArray::number(item) + ".txt", 1, 0));
        }
        const qint64 bound = 64 * 1024;
        const QByteArray text = CatchUpStateText::Text(state, "/x", bound);
        QVERIFY(text.size() <= bound);
        const Result<TCompleted> read = CatchUpStateText::Parse(text);
        QVERIFY2(read, qPrintable(read.error()));
        QVERIFY(read->NotFound.size() > 500);
        QVERIFY(read->NotFound.size() < state.NotFound.size());
        // Today's are all there; the ones kept are the newest.
        QCOMPARE(read->NotFound.back(), state.NotFound.back());
        QVERIFY(read->NotFound.front().Date > Day.addDays(-30));
    }
};

QTEST_GUILESS_MAIN(CatchUpStateTextTest)
#include "CatchUpStateTextTest.moc"
