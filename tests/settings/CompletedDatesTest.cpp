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
        QCOMPARE(ReadFile(dates.FileFor(odd)).count('\n'), 3);
    }

    void aDamagedStateFileReadsAsNothingWithAWarning_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("why");
        QTest::newRow("empty") << QByteArray("") << QStringLiteral("no date in it");
        QTest::newRow("no date line")
            << QByteArray("settings=/x\n") << QStringLiteral("no date in it");
        QTest::newRow("not a date")
            << QByteArray("completed=yesterday\n") << QStringLiteral("no date in it");
        QTest::newRow("no such day")
            << QByteArray("completed=2000-02-30\n") << QStringLiteral("no date in it");
        QTest::newRow("binary") << QByteArray("\0\xff\xfe completed", 12)
                                << QStringLiteral("no date in it");
        QTest::newRow("far too long")
            << QByteArray(100 * 1024, 'x') << QStringLiteral("too long to be a state file");
    }

    void aDamagedStateFileReadsAsNothingWithAWarning()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        const CompletedDates dates(m_stateDir);
        QVERIFY(QDir().mkpath(m_stateDir));
        QVERIFY(WriteFile(dates.FileFor(m_settings), content));
        const Result<std::optional<QDate>> last = dates.Last(m_settings);
        QVERIFY(!last);
        QVERIFY2(last.error().contains(dates.FileFor(m_settings)), qPrintable(last.error()));
        QVERIFY2(last.error().contains(why), qPrintable(last.error()));
        // Writing a date mends it.
        QVERIFY(dates.Remember(m_settings, Day));
        QCOMPARE(dates.Last(m_settings).value(), std::optional(Day));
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
        QCOMPARE(dates.Last(m_settings).value(), std::optional<QDate>());
    }

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_settings;
    QString m_stateDir;
};

QTEST_GUILESS_MAIN(CompletedDatesTest)
#include "CompletedDatesTest.moc"
