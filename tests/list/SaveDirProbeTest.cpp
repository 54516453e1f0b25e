#include "list/SaveDirProbe.h"
#include "list/ListRows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The rebuild's folder probe must answer exactly as the single-name test does.
class SaveDirProbeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void agreesWithTheSingleTest_data();
    void agreesWithTheSingleTest();

private:
    QTemporaryDir m_dir;
    QByteArray m_root; // the temporary folder with a trailing '/', as bytes
};

namespace {

bool CreateFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

} // namespace

void SaveDirProbeTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_root = QFile::encodeName(m_dir.path()) + '/';
    const QDir dir(m_dir.path());
    QVERIFY(CreateFile(m_dir.filePath(QStringLiteral("A.txt"))));
    QVERIFY(CreateFile(m_dir.filePath(QStringLiteral("preA.txt"))));
    QVERIFY(CreateFile(m_dir.filePath(QStringLiteral("表.txt"))));
    QVERIFY(dir.mkpath(QStringLiteral("folder")));
    QVERIFY(dir.mkpath(QStringLiteral("表")));
    QVERIFY(CreateFile(m_dir.filePath(QStringLiteral("表/B.txt"))));
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("A.txt")),
                        m_dir.filePath(QStringLiteral("link.txt"))));
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("gone.txt")),
                        m_dir.filePath(QStringLiteral("dangling.txt"))));
    // An empty SaveDir means names relative to the working folder.
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void SaveDirProbeTest::agreesWithTheSingleTest_data()
{
    QTest::addColumn<QByteArray>("saveDir");
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<bool>("exists");

    const QByteArray hyo("\x95\x5c"); // 表
    auto row = [](const char *name, const QByteArray &dir, const QByteArray &file, bool exists) {
        QTest::newRow(name) << dir << file << exists;
    };
    row("a file in the folder", m_root, "A.txt", true);
    row("a missing file", m_root, "B.txt", false);
    row("a folder of that name", m_root, "folder", false);
    row("an empty name", m_root, "", false);
    row("the folder itself as a dot", m_root, ".", false);
    row("the parent as two dots", m_root, "..", false);
    row("a Shift-JIS name", m_root, hyo + ".txt", true);
    row("a Shift-JIS folder", m_root + hyo + '/', "B.txt", true);
    row("a byte pair CP932 leaves unassigned", m_root, "\x85\x40.txt", false);
    row("a stray lead byte before the extension", m_root, "\x95.txt", false);
    row("a name with a NUL byte", m_root, QByteArray("A.txt\0x", 7), false);
    row("a link to a file", m_root, "link.txt", true);
#ifndef Q_OS_WIN // QFile::link makes a shortcut file there, which is a file like any other
    row("a dangling link", m_root, "dangling.txt", false);
#endif
    row("a folder that does not exist", m_root + "nowhere/", "A.txt", false);
    row("a file used as the folder", m_root + "A.txt/", "A.txt", false);
    row("a folder without its trailing slash joins as bytes", m_root + "pre", "A.txt", true);
    row("an empty folder means the working folder", "", "A.txt", true);
    row("an empty folder and a missing name", "", "B.txt", false);
}

void SaveDirProbeTest::agreesWithTheSingleTest()
{
    QFETCH(QByteArray, saveDir);
    QFETCH(QByteArray, fileName);
    QFETCH(bool, exists);
    QCOMPARE(FileExistsIn(saveDir, fileName), exists);
    const SaveDirProbe probe(saveDir);
    QCOMPARE(probe.HasFile(fileName), exists);
}

QTEST_GUILESS_MAIN(SaveDirProbeTest)
#include "SaveDirProbeTest.moc"
