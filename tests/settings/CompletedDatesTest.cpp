#include "settings/CompletedDates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QDate Day(2000, 5, 17);

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The permission bits of a file or folder.
int Mode(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

class CompletedDatesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        m_settings = m_root->filePath(QStringLiteral("quarvin.INI"));
        QVERIFY(WriteFile(m_settings, "[HP]\n"));
        m_stateDir = m_root->filePath(QStringLiteral("state/quarvin"));
    }

    void nothingIsRememberedAtFirst()
    {
        const CompletedDates dates(m_stateDir);
        const Result<std::optional<QDate>> last = dates.Last(m_settings);
        QVERIFY2(last, qPrintable(last.error()));
        QCOMPARE(*last, std::optional<QDate>());
        // Reading makes nothing.
        QVERIFY(!QFileInfo::exists(m_stateDir));
    }

    void aRememberedDateIsReadBackFromAPrivateFolder()
    {
        const CompletedDates dates(m_stateDir);
        QVERIFY(dates.Remember(m_settings, Day));
        QCOMPARE(dates.Last(m_settings).value(), std::optional(Day));
        QVERIFY(dates.Remember(m_settings, Day.addDays(3)));
        QCOMPARE(dates.Last(m_settings).value(), std::optional(Day.addDays(3)));

        QCOMPARE(Mode(m_stateDir), 0700);
        QCOMPARE(Mode(m_root->filePath(QStringLiteral("state"))), 0700);
        // One file, without a temporary one left beside it, naming the settings file.
        const QStringList files =
            QDir(m_stateDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QCOMPARE(files.size(), 1);
        QCOMPARE(QDir(m_stateDir).filePath(files[0]), dates.FileFor(m_settings));
        QCOMPARE(Mode(dates.FileFor(m_settings)), 0600);
        const QByteArray text = ReadFile(dates.FileFor(m_settings));
        QVERIFY2(text.contains("\ncompleted=2000-05-20\n"), text.constData());
        QVERIFY2(text.contains("\nsettings=" + QFile::encodeName(m_settings) + '\n'),
                 text.constData());
    }

    void eachSettingsFileHasItsOwnDate()
    {
        const QString other = m_root->filePath(QStringLiteral("other.INI"));
        QVERIFY(WriteFile(other, "[HP]\n"));
        const CompletedDates dates(m_stateDir);
        QVERIFY(dates.Remember(m_settings, Day));
        QVERIFY(dates.Remember(other, Day.addDays(-7)));
        QCOMPARE(dates.Last(m_settings).value(), std::optional(Day));
        QCOMPARE(dates.Last(other).value(), std::optional(Day.addDays(-7)));
    }

    // The same settings file under another name keeps the same date.
    void theSettingsFileIsKnownByItsCanonicalPath()
    {
        const CompletedDates dates(m_stateDir);
        QVERIFY(dates.Remember(m_settings, Day));
        const QString link = m_root->filePath(QStringLiteral("link.INI"));
        QVERIFY(QFile::link(m_settings, link));
        QVERIFY(QDir(m_root->path()).mkdir(QStringLiteral("sub")));
        for (const QString &name : {link, m_root->filePath(QStringLiteral("sub/../quarvin.INI")),
                                    m_root->filePath(QStringLiteral("./quarvin.INI"))}) {
            QCOMPARE(dates.FileFor(name), dates.FileFor(m_settings));
            QCOMPARE(dates.Last(name).value(), std::optional(Day));
        }
    }

    // A line break in the settings file's name must not make a line of its own.
    void aLineBreakInTheSettingsPathStaysInItsLine()
    {
        const QString odd = m_root->filePath(QStringLiteral("a\ncompleted=2099-01-01\n.INI"));
        QVERIFY(WriteFile(odd, "[HP]\n"));
        const CompletedDates dates(m_stateDir);
        QVERIFY(dates.Remember(odd, Day));
        QCOMPARE(dates.Last(odd).value(), std::optional(Day));
        QCOMPARE(ReadFile(dates.FileFor(odd)).count('\n'), 4);
    }

    // Files written by hand or by another version that are still read.
    void aStateFileIsRead_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QDate>("date");
        QTest::newRow("as written before the format line")
            << QByteArray("# Quorvin: the last provision date whose every due file was in the "
                          "save folder\ncompleted=2000-05-17\nsettings=/x/quarvin.INI\n")
            << Day;
        QTest::newRow("format 1 in any order, with comments and empty lines")
            << QByteArray("# a note\n\nsettings=/x\ncompleted=2000-05-18\n\nformat=1\n")
            << Day.addDays(1);
        QTest::newRow("no line break at the end") << QByteArray("completed=2000-05-17") << Day;
        QTest::newRow("exactly 256 KiB")
            << QByteArray("completed=2000-05-17\n#").leftJustified(256 * 1024 - 1, 'x') + '\n'
            << Day;
        QTest::newRow("format 2") << QByteArray(
                                         "format=2\ncompleted=2000-05-17\nalso=2000-05-19\n"
                                         "notfound=2000-05-18 1 2000-05-19 a.txt\nsettings=/x\n")
                                  << Day;
    }

    void aStateFileIsRead()
    {
        QFETCH(QByteArray, content);
        QFETCH(QDate, date);
        const CompletedDates dates(m_stateDir);
        QVERIFY(QDir().mkpath(m_stateDir));
        QVERIFY(WriteFile(dates.FileFor(m_settings), content));
        const Result<std::optional<QDate>> last = dates.Last(m_settings);
        QVERIFY2(last, qPrintable(last.error()));
        QCOMPARE(*last, std::optional(date));
    }

    // Read strictly: whatever this version did not write is not taken for a date. A newer
    // version's file is told apart from a damaged one.
    void aStateFileThatCannotBeReadIsAnError_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("why");
        const QString unreadable = QStringLiteral(" cannot be read (");
        QTest::newRow("empty") << QByteArray("")
                               << unreadable + QStringLiteral("no completed date in it)");
        QTest::newRow("no date line") << QByteArray("settings=/x\n")
                                      << unreadable + QStringLiteral("no completed date in it)");
        QTest::newRow("not a date")
            << QByteArray("completed=yesterday\n")
            << unreadable + QStringLiteral("no date of the calendar in it)");
        QTest::newRow("no such day")
            << QByteArray("completed=2000-02-30\n")
            << unreadable + QStringLiteral("no date of the calendar in it)");
        QTest::newRow("a date with a space")
            << QByteArray("completed=2000-05-17 \n")
            << unreadable + QStringLiteral("no date of the calendar in it)");
        QTest::newRow("a date with a carriage return")
            << QByteArray("completed=2000-05-17\r\n")
            << unreadable + QStringLiteral("no date of the calendar in it)");
        QTest::newRow("a date of one digit too few")
            << QByteArray("completed=2000-5-17\n")
            << unreadable + QStringLiteral("no date of the calendar in it)");
        QTest::newRow("binary") << QByteArray("\0\xff\xfe completed", 12)
                                << unreadable + QStringLiteral("line 1 is not key=value)");
        QTest::newRow("a line without =")
            << QByteArray("completed=2000-05-17\ngarbage\n")
            << unreadable + QStringLiteral("line 2 is not key=value)");
        QTest::newRow("a date twice") << QByteArray("completed=2000-05-17\ncompleted=2000-05-18\n")
                                      << unreadable + QStringLiteral("line 2 repeats a key)");
        QTest::newRow("a key of no version")
            << QByteArray("completed=2000-05-17\nlast=2000-05-18\n")
            << unreadable + QStringLiteral("a line it cannot hold)");
        QTest::newRow("no format number") << QByteArray("format=one\ncompleted=2000-05-17\n")
                                          << unreadable + QStringLiteral("no format number in it)");
        QTest::newRow("format 0") << QByteArray("format=0\ncompleted=2000-05-17\n")
                                  << unreadable + QStringLiteral("no format number in it)");
        QTest::newRow("a newer version's file, with keys this one does not know")
            << QByteArray("format=3\ncompleted=2000-05-17\nnotfound.0=3\n")
            << QStringLiteral(" was written by a newer version (format 3), which this version "
                              "cannot read");
        QTest::newRow("over 256 KiB")
            << QByteArray("completed=2000-05-17\n#").leftJustified(256 * 1024, 'x') + '\n'
            << unreadable + QStringLiteral("longer than 262144 bytes)");
    }

    void aStateFileThatCannotBeReadIsAnError()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        const CompletedDates dates(m_stateDir);
        QVERIFY(QDir().mkpath(m_stateDir));
        QVERIFY(WriteFile(dates.FileFor(m_settings), content));
        const Result<std::optional<QDate>> last = dates.Last(m_settings);
        QVERIFY(!last);
        QCOMPARE(last.error(),
                 QStringLiteral("the catch-up state ") + dates.FileFor(m_settings) + why);
        // Writing a date mends it.
        QVERIFY(dates.Remember(m_settings, Day));
        QCOMPARE(dates.Last(m_settings).value(), std::optional(Day));
    }

    // Not followed, whatever it leads to: the program never writes one.
    void aLinkInPlaceOfTheStateFileIsNotFollowed()
    {
        const CompletedDates dates(m_stateDir);
        QVERIFY(QDir().mkpath(m_stateDir));
        const QString other = m_root->filePath(QStringLiteral("other"));
        QVERIFY(WriteFile(other, "completed=2000-05-17\n"));
        QVERIFY(QFile::link(other, dates.FileFor(m_settings)));
        const Result<std::optional<QDate>> last = dates.Last(m_settings);
        QVERIFY(!last);
        QVERIFY2(last.error().endsWith(QStringLiteral("(a symbolic link, not followed)")),
                 qPrintable(last.error()));
        // Replaced, the link goes and the file it led to stays as it was.
        QVERIFY(dates.Remember(m_settings, Day.addDays(1)));
        QCOMPARE(dates.Last(m_settings).value(), std::optional(Day.addDays(1)));
        QCOMPARE(ReadFile(other), QByteArray("completed=2000-05-17\n"));
    }

    // Beside the state file, in the private state folder made for it; the state file's
    // replacement leaves it alone.
    void theLockIsAFileOfItsOwn()
    {
        const CompletedDates dates(m_stateDir);
        Result<FileLock> lock = dates.Lock(m_settings, std::chrono::milliseconds(0));
        QVERIFY2(lock, qPrintable(lock.error()));
        QVERIFY(lock->Held());
        QCOMPARE(Mode(m_stateDir), 0700);
        QCOMPARE(Mode(dates.FileFor(m_settings) + QStringLiteral(".lock")), 0600);
        QVERIFY(dates.Remember(m_settings, Day));
        QVERIFY(!dates.Lock(m_settings, std::chrono::milliseconds(0))->Held());
        const QString other = m_root->filePath(QStringLiteral("other.INI"));
        QVERIFY(dates.Lock(other, std::chrono::milliseconds(0))->Held());
    }

    void aFolderOrAPipeInPlaceOfTheStateFileIsNotRead()
    {
        const CompletedDates dates(m_stateDir);
        QVERIFY(QDir().mkpath(m_stateDir));
        const QByteArray path = QFile::encodeName(dates.FileFor(m_settings));
        // A pipe with no writer: opening it would wait for ever.
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        QVERIFY(!dates.Last(m_settings));
        QCOMPARE(::unlink(path.constData()), 0);
        QVERIFY(QDir().mkpath(QString::fromLocal8Bit(path) + QStringLiteral("/inside")));
        const Result<std::optional<QDate>> last = dates.Last(m_settings);
        QVERIFY(!last);
        QVERIFY2(last.error().contains(QStringLiteral("not a regular file")),
                 qPrintable(last.error()));
        // Nor replaced: the rename refuses a folder that holds something, and nothing is
        // left behind.
        const Result<void> written = dates.Remember(m_settings, Day);
        QVERIFY(!written);
        QVERIFY2(written.error().contains(QString::fromLocal8Bit(path)),
                 qPrintable(written.error()));
        QCOMPARE(QDir(m_stateDir)
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                     .size(),
                 1);
    }

    void aStateFolderThatCannotBeMadeIsAnError()
    {
        QVERIFY(WriteFile(m_root->filePath(QStringLiteral("state")), "a file, not a folder"));
        const CompletedDates dates(m_stateDir);
        const Result<void> written = dates.Remember(m_settings, Day);
        QVERIFY(!written);
        QVERIFY2(written.error().contains(m_stateDir), qPrintable(written.error()));
        QVERIFY2(written.error().contains(QStringLiteral("Not a directory")),
                 qPrintable(written.error()));
        // Nor read: only a state that is missing is nothing remembered.
        const Result<std::optional<QDate>> last = dates.Last(m_settings);
        QVERIFY(!last);
        QVERIFY2(last.error().endsWith(QStringLiteral("(Not a directory)")),
                 qPrintable(last.error()));
        QVERIFY(!dates.Lock(m_settings, std::chrono::milliseconds(0)));
    }

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_settings;
    QString m_stateDir;
};

QTEST_GUILESS_MAIN(CompletedDatesTest)
#include "CompletedDatesTest.moc"
