#include "util/NativeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using TOutcome = NativeFile::TRead::TOutcome;

Q_DECLARE_METATYPE(TOutcome)

// What the file calls give the rest of the program, beyond what the settings file's tests
// show through them: the reading cap to the byte, and the replacing and folder making
// that the state files rely on.
class NativeFileTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void readsUpToTheCap_data();
    void readsUpToTheCap();
    void replacesAFileInOneStep_data();
    void replacesAFileInOneStep();
    void aFailedReplaceLeavesNothingBehind();
    void makesAPrivateFolderOnce_data();
    void makesAPrivateFolderOnce();

private:
    QString Path(const QString &name) const { return m_dir->filePath(name); }
    static bool Write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    QStringList Entries() const
    {
        return QDir(m_dir->path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void NativeFileTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void NativeFileTest::readsUpToTheCap_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // "<none>": nothing there
    QTest::addColumn<TOutcome>("outcome");
    QTest::newRow("a file of exactly the cap is read")
        << u"f"_s << QByteArray(100, 'x') << TOutcome::Read;
    QTest::newRow("one byte over the cap is refused")
        << u"f"_s << QByteArray(101, 'x') << TOutcome::TooLarge;
    QTest::newRow("an empty file is read") << u"f"_s << QByteArray() << TOutcome::Read;
    QTest::newRow("nothing there") << u"f"_s << QByteArray("<none>") << TOutcome::Missing;
    QTest::newRow("a file where a folder of the path should be")
        << u"plain/f"_s << QByteArray("<none>") << TOutcome::Missing;
    QTest::newRow("a folder") << u"folder"_s << QByteArray("<none>") << TOutcome::Folder;
}

void NativeFileTest::readsUpToTheCap()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(TOutcome, outcome);
    QVERIFY(Write(Path(u"plain"_s), "a file"));
    QVERIFY(QDir(m_dir->path()).mkdir(u"folder"_s));
    if (bytes != "<none>")
        QVERIFY(Write(Path(name), bytes));

    const NativeFile::TRead read = NativeFile::ReadRegularFile(Path(name), 100);
    QCOMPARE(read.Outcome, outcome);
    QCOMPARE(read.Bytes, outcome == TOutcome::Read ? bytes : QByteArray());
    // A folder has the system's words; the caller words the others itself.
    QCOMPARE(read.Reason.isEmpty(), outcome != TOutcome::Folder);
}

void NativeFileTest::replacesAFileInOneStep_data()
{
    QTest::addColumn<QString>("before"); // "none", "file" or "link" (to a file outside)
    QTest::newRow("a new file") << u"none"_s;
    QTest::newRow("over a file") << u"file"_s;
    QTest::newRow("over a link, which is replaced and not followed") << u"link"_s;
}

void NativeFileTest::replacesAFileInOneStep()
{
    QFETCH(QString, before);
    const QString path = Path(u"state"_s);
    const QString outside = Path(u"outside"_s);
    QVERIFY(Write(outside, "outside"));
    if (before == u"file"_s)
        QVERIFY(Write(path, "old text that is longer than the new"));
    else if (before == u"link"_s)
        QVERIFY(QFile::link(outside, path));

    QVERIFY(NativeFile::ReplaceAtomically(path, "new"));
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(Read(path), QByteArray("new"));
    QCOMPARE(Read(outside), QByteArray("outside"));
    // Private, whatever stood there, and nothing else left beside it.
    QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(Entries(), QStringList({u"outside"_s, u"state"_s}));
}

void NativeFileTest::aFailedReplaceLeavesNothingBehind()
{
    // The rename fails: a folder has the name.
    QVERIFY(QDir(m_dir->path()).mkpath(u"state/inner"_s));
    const Result<void> replaced = NativeFile::ReplaceAtomically(Path(u"state"_s), "new");
    QVERIFY(!replaced);
    QCOMPARE(replaced.error(), u"Is a directory"_s);
    QCOMPARE(Entries(), QStringList{u"state"_s});

    // Nothing can be made: the folder is missing.
    const Result<void> orphan = NativeFile::ReplaceAtomically(Path(u"missing/state"_s), "new");
    QCOMPARE(orphan.error(), u"No such file or directory"_s);
}

void NativeFileTest::makesAPrivateFolderOnce_data()
{
    QTest::addColumn<QString>("before"); // "none", "folder" or "file"
    QTest::addColumn<QString>("reason");
    QTest::newRow("a new folder") << u"none"_s << QString();
    // As when another process made it a moment earlier.
    QTest::newRow("a folder already there") << u"folder"_s << QString();
    QTest::newRow("a file in the way") << u"file"_s << u"Not a directory"_s;
}

void NativeFileTest::makesAPrivateFolderOnce()
{
    QFETCH(QString, before);
    QFETCH(QString, reason);
    const QString path = Path(u"private"_s);
    if (before == u"folder"_s)
        QVERIFY(QDir(m_dir->path()).mkdir(u"private"_s));
    else if (before == u"file"_s)
        QVERIFY(Write(path, "a file"));

    const Result<void> made = NativeFile::MakePrivateFolder(path);
    QCOMPARE(made.error(), reason);
    if (before == u"none"_s)
        QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QTEST_GUILESS_MAIN(NativeFileTest)
#include "NativeFileTest.moc"
