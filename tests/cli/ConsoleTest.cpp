#include "cli/Console.h"
#include "cli/CapturedConsole.h"

#include <QTest>

#include <sys/stat.h>

// The journal's priorities: every line of a stream that is the journal's starts with the
// priority of what it says; other streams get the lines as they are.
class ConsoleTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void linesCarryTheJournalPriority_data()
    {
        QTest::addColumn<bool>("journalOut");
        QTest::addColumn<bool>("journalErr");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("no journal") << false << false << QByteArray("result\ntwo\nlines\n")
                                    << QByteArray("careful\nfailed\n");
        QTest::newRow("both streams the journal's")
            << true << true << QByteArray("<6>result\n<6>two\n<6>lines\n")
            << QByteArray("<4>careful\n<3>failed\n");
        QTest::newRow("standard output sent elsewhere")
            << false << true << QByteArray("result\ntwo\nlines\n")
            << QByteArray("<4>careful\n<3>failed\n");
        QTest::newRow("standard error sent elsewhere")
            << true << false << QByteArray("<6>result\n<6>two\n<6>lines\n")
            << QByteArray("careful\nfailed\n");
    }

    void linesCarryTheJournalPriority()
    {
        QFETCH(bool, journalOut);
        QFETCH(bool, journalErr);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        CapturedConsole c(false, {journalOut, journalErr});
        c.console->Print(QStringLiteral("result"));
        c.console->Warning(QStringLiteral("careful"));
        c.console->Error(QStringLiteral("failed"));
        // The help text is one call of several lines; each is marked.
        c.console->Print(QStringLiteral("two\nlines"));
        // Not a terminal: no live line, nothing written.
        c.console->Show(QStringLiteral("live"));
        QCOMPARE(c.Out(), out);
        QCOMPARE(c.Err(), err);
    }

    void theJournalStreamIsKnownByDeviceAndInode_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("journal");
        QTest::newRow("this stream") << QByteArray("DEV:INO") << true;
        QTest::newRow("another inode") << QByteArray("DEV:OTHER") << false;
        QTest::newRow("another device") << QByteArray("OTHER:INO") << false;
        QTest::newRow("unset") << QByteArray() << false;
        QTest::newRow("no inode") << QByteArray("DEV") << false;
        QTest::newRow("no inode after the colon") << QByteArray("DEV:") << false;
        QTest::newRow("three fields") << QByteArray("DEV:INO:1") << false;
        QTest::newRow("not numbers") << QByteArray("a:b") << false;
    }

    void theJournalStreamIsKnownByDeviceAndInode()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, journal);
        std::FILE *file = std::tmpfile();
        QVERIFY(file);
        struct stat st;
        QCOMPARE(::fstat(::fileno(file), &st), 0);
        value.replace("OTHER", QByteArray::number(qulonglong(st.st_ino) + 1));
        value.replace("DEV", QByteArray::number(qulonglong(st.st_dev)));
        value.replace("INO", QByteArray::number(qulonglong(st.st_ino)));
        const bool result = Console::IsJournalStream(file, value);
        std::fclose(file);
        QCOMPARE(result, journal);
    }
};

QTEST_GUILESS_MAIN(ConsoleTest)
#include "ConsoleTest.moc"
