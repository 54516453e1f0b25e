// Windows only: placements kept in this user's registry when the settings file does not
// keep them, read back through the store and through the registry itself.
#include "app/platform/FramePosStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <string>

#include <windows.h>

namespace {

// An executable name no program of the test's prefix uses.
const QString ExeBaseName = QStringLiteral("QuarvinRegistryTest");

bool KeyExists(const std::wstring &key)
{
    HKEY handle = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(handle);
    return true;
}

// The REG_SZ value itself, as another program reads it; "<none>" when it is not there or
// not of that type.
QString RegistryString(const std::wstring &key, const wchar_t *name)
{
    const QString none = QStringLiteral("<none>");
    DWORD type = 0;
    DWORD size = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return none;
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text.data(),
                       &size) != ERROR_SUCCESS)
        return none;
    text.resize(size / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return QString::fromStdWString(text);
}

} // namespace

class FramePosRegistryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void keepsEachItemAsAStringValue_data();
    void keepsEachItemAsAStringValue();
    void aRefusedWriteLeavesTheStoreAsItWas();

private:
    // The keys the test makes, and the parents it must not remove because they were there.
    bool m_hadZel = false;
    bool m_hadTools = false;
    QTemporaryDir m_dir;
};

void FramePosRegistryTest::init()
{
    m_hadZel = KeyExists(L"Software\\ZEL");
    m_hadTools = KeyExists(L"Software\\Tools");
    // What an earlier, interrupted run may have left.
    cleanup();
    QVERIFY(!KeyExists(L"Software\\ZEL\\" + ExeBaseName.toStdWString()));
    QVERIFY(!KeyExists(L"Software\\Tools\\Demo"));
}

void FramePosRegistryTest::cleanup()
{
    ::RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\ZEL\\" + ExeBaseName.toStdWString()).c_str());
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tools\\Demo");
    // RegDeleteKeyW removes only a key without subkeys: one another program uses stays.
    if (!m_hadZel)
        ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\ZEL");
    if (!m_hadTools)
        ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Tools");
}

void FramePosRegistryTest::keepsEachItemAsAStringValue_data()
{
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<QString>("key");

    QTest::newRow("no key name: ZEL and the executable's name")
        << QString() << QStringLiteral("Software\\ZEL\\") + ExeBaseName;
    QTest::newRow("a key name of two levels")
        << QStringLiteral("Tools\\Demo") << QStringLiteral("Software\\Tools\\Demo");
}

void FramePosRegistryTest::keepsEachItemAsAStringValue()
{
    QFETCH(QString, keyName);
    QFETCH(QString, key);
    const QString settingsFile = m_dir.filePath(QStringLiteral("quarvin.INI"));
    const TFramePosStore store(false, keyName, settingsFile,
                               m_dir.filePath(QStringLiteral("config")), ExeBaseName);
    QCOMPARE(store.KeyPath(), key);
    QCOMPARE(store.Where(), QStringLiteral("HKEY_CURRENT_USER\\") + key + QStringLiteral("\\Pos"));
    const std::wstring pos = (key + QStringLiteral("\\Pos")).toStdWString();

    // Reading what is not there creates nothing.
    QCOMPARE(store.ReadPos("FormMain"), QByteArray());
    QVERIFY(!KeyExists(key.toStdWString()));

    Result<void> written = store.WritePos("FormMain", "1,2,3,4,5,6,7,8,0");
    QVERIFY2(written, qPrintable(written.error()));
    written = store.WritePos("FormMain.ToolBar1", "1,1,0,0,100,20,100,20,ControlBar1");
    QVERIFY2(written, qPrintable(written.error()));
    written = store.WritePos("FormMain", "10,20,610,420,-1,-1,-1,-1,0");
    QVERIFY2(written, qPrintable(written.error()));

    QCOMPARE(store.ReadPos("FormMain"), QByteArray("10,20,610,420,-1,-1,-1,-1,0"));
    QCOMPARE(store.ReadPos("FormMain.ToolBar1"), QByteArray("1,1,0,0,100,20,100,20,ControlBar1"));
    QCOMPARE(store.ReadPos("FormMain.Panel1"), QByteArray());
    QCOMPARE(RegistryString(pos, L"FormMain"), QStringLiteral("10,20,610,420,-1,-1,-1,-1,0"));
    QCOMPARE(RegistryString(pos, L"FormMain.ToolBar1"),
             QStringLiteral("1,1,0,0,100,20,100,20,ControlBar1"));

    // The settings file is not touched, and its mode does not see these values.
    QVERIFY(!QFile::exists(settingsFile));
    QCOMPARE(
        TFramePosStore(true, keyName, settingsFile, m_dir.path(), ExeBaseName).ReadPos("FormMain"),
        QByteArray());
}

void FramePosRegistryTest::aRefusedWriteLeavesTheStoreAsItWas()
{
    // A key name longer than the registry allows (255 characters).
    const QString keyName = QStringLiteral("Tools\\Demo\\") + QString(300, u'x');
    const TFramePosStore store(false, keyName, m_dir.filePath(QStringLiteral("quarvin.INI")),
                               m_dir.path(), ExeBaseName);
    const Result<void> written = store.WritePos("FormMain", "1,2,3,4,5,6,7,8,0");
    QVERIFY(!written);
    // The key named, then the system's reason.
    const QString refused = store.Where() + QStringLiteral(" に書き込めません: ");
    QVERIFY2(written.error().startsWith(refused) && written.error().size() > refused.size(),
             qPrintable(written.error()));
    QCOMPARE(store.ReadPos("FormMain"), QByteArray());
    QVERIFY(!KeyExists(L"Software\\" + keyName.toStdWString()));
}

QTEST_GUILESS_MAIN(FramePosRegistryTest)
#include "FramePosRegistryTest.moc"
