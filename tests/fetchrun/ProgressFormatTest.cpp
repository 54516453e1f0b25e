#include "fetch/ProgressFormat.h"

#include <QTest>

class ProgressFormatTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void drawsTextAndBar_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bar");

        QTest::newRow("half of 2,000 KB covers half the panel")
            << qint64(1024000) << qint64(2048000) << 50 << QStringLiteral("1000/2000KB   50%")
            << 25;
        QTest::newRow("sizes below a kilobyte show 0/0KB")
            << qint64(500) << qint64(1000) << 50 << QStringLiteral("0/0KB   50%") << 25;
        QTest::newRow("37.5 percent shows 38 and the bar 7.5 rounds to even 8")
            << qint64(3) << qint64(8) << 20 << QStringLiteral("0/0KB   38%") << 8;
        QTest::newRow("12.5 percent shows 13 and the bar 2.5 rounds to even 2")
            << qint64(1) << qint64(8) << 20 << QStringLiteral("0/0KB   13%") << 2;
        QTest::newRow("below ten percent two spaces pad the field")
            << qint64(5) << qint64(100) << 50 << QStringLiteral("0/0KB    5%") << 2;
        QTest::newRow("a complete transfer shows 100 without padding")
            << qint64(4096) << qint64(4096) << 50 << QStringLiteral("4/4KB  100%") << 50;
        QTest::newRow("more bytes than announced run past the panel")
            << qint64(3072) << qint64(1024) << 50 << QStringLiteral("3/1KB  300%") << 150;
        QTest::newRow("nothing received yet")
            << qint64(0) << qint64(10) << 50 << QStringLiteral("0/0KB    0%") << 0;
        QTest::newRow("sizes beyond 2 GiB are counted in 64 bits")
            << qint64(3) * 1024 * 1024 * 1024 << qint64(4) * 1024 * 1024 * 1024 << 50
            << QStringLiteral("3145728/4194304KB   75%") << 38;
        QTest::newRow("kilobytes round toward zero")
            << qint64(2047) << qint64(4095) << 50 << QStringLiteral("1/3KB   50%") << 25;
    }

    void drawsTextAndBar()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(int, width);
        QFETCH(QString, text);
        QFETCH(int, bar);
        QVERIFY(HasProgress(total));
        const TProgressFigures figures = ComputeProgress(received, total, width);
        QCOMPARE(figures.Text, text);
        QCOMPARE(figures.BarWidth, bar);
    }

    void unknownOrEmptySizeDrawsNothing_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::newRow("no Content-Length") << qint64(-1);
        QTest::newRow("Content-Length 0") << qint64(0);
    }

    void unknownOrEmptySizeDrawsNothing()
    {
        QFETCH(qint64, total);
        QVERIFY(!HasProgress(total));
    }
};

QTEST_GUILESS_MAIN(ProgressFormatTest)
#include "ProgressFormatTest.moc"
