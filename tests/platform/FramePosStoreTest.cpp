#include "app/platform/FramePosStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class FramePosStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void keyPaths_data();
    void keyPaths();
    void iniModeWritesOnlyItsKey_data();
    void iniModeWritesOnlyItsKey();
    void readsWhatItWrote();
    void missingStoreReadsEmptyAndCreatesNothing_data();
    void missingStoreReadsEmptyAndCreatesNothing();
    void refusedWritesLeaveTheFileAsItWas_data();
    void refusedWritesLeaveTheFileAsItWas();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString SettingsFile() const { return m_dir->path() + QStringLiteral("/bin/quarvin.INI"); }
    QString ConfigHome() const { return m_dir->path() + QStringLiteral("/config"); }
    TFramePosStore Store(bool useIni, const QString &keyName = QString()) const
    {
        return TFramePosStore(useIni, keyName, SettingsFile(), ConfigHome(),
                              QStringLiteral("quarvin"));
    }
};

void FramePosStoreTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void FramePosStoreTest::keyPaths_data()
{
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<QString>("keyPath");
    QTest::addColumn<QString>("file");

    QTest::newRow("no key name: ZEL and the executable's base name")
        << QString() << QStringLiteral("ZEL/quarvin") << QStringLiteral("/config/ZEL/quarvin.ini");
    QTest::newRow("a key name with backslashes")
        << QStringLiteral("Tools\\Demo") << QStringLiteral("Tools/Demo")
        << QStringLiteral("/config/Tools/Demo.ini");
    QTest::newRow("a key name with slashes")
        << QStringLiteral("Tools/Demo") << QStringLiteral("Tools/Demo")
        << QStringLiteral("/config/Tools/Demo.ini");
}

void FramePosStoreTest::keyPaths()
{
    QFETCH(QString, keyName);
    QFETCH(QString, keyPath);
    QFETCH(QString, file);
#ifdef Q_OS_WIN
    QSKIP("Windows keeps these values in the registry (FramePosRegistryTest)");
#endif

    const TFramePosStore store = Store(false, keyName);
    QCOMPARE(store.KeyPath(), keyPath);
    QCOMPARE(store.Where(), m_dir->path() + file);

    const Result<void> written = store.WritePos("FormMain", "10,20,610,420,-1,-1,-1,-1,0");
    QVERIFY2(written, qPrintable(written.error()));
    QCOMPARE(ReadFile(m_dir->path() + file),
             QByteArray("[Pos]\r\nFormMain=10,20,610,420,-1,-1,-1,-1,0\r\n"));
    QVERIFY(!QFile::exists(SettingsFile()));
    QCOMPARE(store.ReadPos("FormMain"), QByteArray("10,20,610,420,-1,-1,-1,-1,0"));

    // The INI mode of the same store keeps its values apart.
    QCOMPARE(Store(true, keyName).ReadPos("FormMain"), QByteArray());
}

void FramePosStoreTest::iniModeWritesOnlyItsKey_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    const QByteArray others = "; kept as it is\r\n[HP]\r\nURL=http://example.com/\r\n"
                              "SaveDir=C:\\data\\\r\n\r\n[URL0]\r\nTITLE=\x93\xfa\x96\x7b\r\n";
    QTest::newRow("no section Pos: it is added at the end")
        << others << others + "[Pos]\r\nFormMain.ToolBar1=new\r\n";
    QTest::newRow("a stored value is replaced in place")
        << QByteArray("[HP]\nURL=x\n[Pos]\nFormMain=old\nFormMain.ToolBar1=old\n[User]\nName=a\n")
        << QByteArray("[HP]\nURL=x\n[Pos]\nFormMain=old\nFormMain.ToolBar1=new\n[User]\nName=a\n");
    QTest::newRow("the key matches without regard to case")
        << QByteArray("[pos]\r\nformmain.toolbar1=old\r\n")
        << QByteArray("[pos]\r\nformmain.toolbar1=new\r\n");
}

void FramePosStoreTest::iniModeWritesOnlyItsKey()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    QVERIFY(WriteFile(SettingsFile(), before));
    const Result<void> written = Store(true).WritePos("FormMain.ToolBar1", "new");
    QVERIFY2(written, qPrintable(written.error()));
    QCOMPARE(ReadFile(SettingsFile()), after);
    QVERIFY(!QFile::exists(Store(false).Where()));
}

void FramePosStoreTest::readsWhatItWrote()
{
    const TFramePosStore store = Store(true);
    QVERIFY(store.WritePos("FormMain", "1,2,3,4,5,6,7,8,0"));
    QVERIFY(store.WritePos("FormMain.Panel1", "1,1,0,0,100,20,100,20,ControlBar1"));
    QVERIFY(store.WritePos("FormMain", "9,9,9,9,9,9,9,9,2"));
    QCOMPARE(store.ReadPos("FormMain"), QByteArray("9,9,9,9,9,9,9,9,2"));
    QCOMPARE(store.ReadPos("FormMain.Panel1"), QByteArray("1,1,0,0,100,20,100,20,ControlBar1"));
    QCOMPARE(store.ReadPos("FormMain.ToolBar1"), QByteArray());
}

void FramePosStoreTest::missingStoreReadsEmptyAndCreatesNothing_data()
{
    QTest::addColumn<bool>("useIni");
    QTest::newRow("no settings file") << true;
    QTest::newRow("no file for the key path") << false;
}

void FramePosStoreTest::missingStoreReadsEmptyAndCreatesNothing()
{
    QFETCH(bool, useIni);
    const TFramePosStore store = Store(useIni);
    QCOMPARE(store.ReadPos("FormMain"), QByteArray());
    QVERIFY(!QFile::exists(store.Where()));
    QVERIFY(!QDir(ConfigHome()).exists());
}

void FramePosStoreTest::refusedWritesLeaveTheFileAsItWas_data()
{
    QTest::addColumn<bool>("pathIsAFolder");
    QTest::newRow("the file's folder is a regular file") << false;
    QTest::newRow("the file cannot be read: it is a folder") << true;
}

void FramePosStoreTest::refusedWritesLeaveTheFileAsItWas()
{
    QFETCH(bool, pathIsAFolder);

    // These refuse every write, even for root.
    QString path;
    if (pathIsAFolder) {
        path = SettingsFile();
        QVERIFY(QDir().mkpath(path));
    } else {
        const QString blocker = m_dir->path() + QStringLiteral("/blocker");
        QVERIFY(WriteFile(blocker, "not a folder"));
        path = blocker + QStringLiteral("/quarvin.INI");
    }
    const TFramePosStore store(true, QString(), path, ConfigHome(), QStringLiteral("quarvin"));
    const Result<void> written = store.WritePos("FormMain", "1,2,3,4,5,6,7,8,0");
    QVERIFY(!written);
    const QString error = written.error();
    QVERIFY2(error.startsWith(QStringLiteral("%1 に書き込めません").arg(path)), qPrintable(error));
    QCOMPARE(store.ReadPos("FormMain"), QByteArray());
    QCOMPARE(QFileInfo(path).isDir(), pathIsAFolder);
}

QTEST_GUILESS_MAIN(FramePosStoreTest)
#include "FramePosStoreTest.moc"
