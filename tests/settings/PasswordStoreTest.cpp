#include "settings/PasswordStore.h"
#include "settings/jconvert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

class PasswordStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void sealsAndUnseals_data();
    void sealsAndUnseals();
    void refusesAPasswordTooLongToBeStored();
    void emptyPasswordIsEmptyTextWithoutAKey();
    void readsTheOlderFormWhateverTheFiller_data();
    void readsTheOlderFormWhateverTheFiller();
    void unreadableTextGivesAnEmptyPassword_data();
    void unreadableTextGivesAnEmptyPassword();
    void sealedFormsOfEitherSystemCountAsSealed_data();
    void sealedFormsOfEitherSystemCountAsSealed();
    void keyFileIsPrivateAndMadeOnce();
    void decodingNeverMakesTheKeyFile();
    void keepsAKeyFileThatIsAlreadyThere();
    void sealingFailsWithoutAUsableKey_data();
    void sealingFailsWithoutAUsableKey();
    void processesSealingAtOnceShareOneKey();

private:
    QString KeyPath(const QString &name = QStringLiteral("conf/Quorvin/Quorvin.key")) const
    {
        return m_dir->filePath(name);
    }
    QByteArray Seal(const PasswordStore &store, const QByteArray &password)
    {
        const Result<QByteArray> stored = store.EncodePassword(password);
        if (!stored)
            qWarning("%s", qPrintable(stored.error()));
        return stored.value_or("<failed>");
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

QByteArray OlderForm(const QByteArray &password, char filler)
{
    using namespace jconvert;
    return EncodeBase64(EncodeBase64(EncodeBase64(password) + filler));
}

// The head of a Windows data-protection blob: version 1 and the provider's GUID.
const QByteArray DpapiBlob =
    "AQAAANCMnd8BFdERjHoAwE/Cl+sBAAAAhqYkFpTt0ku7M8CDJMLdGgAAAAACAAAAAAAQZgAAAAEAACAA";

// Wine's service writes version 1 and a marker of its own.
QByteArray WineBlob()
{
    return jconvert::EncodeBase64(QByteArray("\x01\0\0\0Wine Crypt32 ok\0", 20) +
                                  QByteArray(100, '\x5a'));
}

} // namespace

void PasswordStoreTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void PasswordStoreTest::sealsAndUnseals_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("ASCII") << QByteArray("secret-123");
    QTest::newRow("one byte") << QByteArray("x");
    QTest::newRow("Shift-JIS with 0x5C second bytes")
        << QByteArray("\x83\x5c\x83\x74\x83\x67\x95\x5c");
    QTest::newRow("bytes of every value") << QByteArray("\x00\x01\x7f\x80\xff=\r\n", 8);
    QTest::newRow("the longest one the settings file can hold")
        << QByteArray(PasswordStore::MaxPasswordBytes, 'p');
}

void PasswordStoreTest::sealsAndUnseals()
{
    QFETCH(QByteArray, password);
    const PasswordStore store(KeyPath());
    const QByteArray stored = Seal(store, password);
    QCOMPARE(store.DecodePassword(stored), password);

    if (password.size() >= 8)
        QVERIFY(!jconvert::DecodeBase64(stored).contains(password));
    QCOMPARE(jconvert::EncodeBase64(jconvert::DecodeBase64(stored)), stored);
    QVERIFY(jconvert::DecodeBase64(stored).startsWith("QVS1"));
    QVERIFY2(Seal(store, password) != stored, "every seal takes a fresh nonce");
    QVERIFY(stored.size() <= 2047);
}

void PasswordStoreTest::refusesAPasswordTooLongToBeStored()
{
    const PasswordStore store(KeyPath());
    const Result<QByteArray> stored =
        store.EncodePassword(QByteArray(PasswordStore::MaxPasswordBytes + 1, 'p'));
    QVERIFY(!stored);
    const QString error = stored.error();
    QVERIFY2(error.contains(QLatin1String("1489")), qPrintable(error));
}

void PasswordStoreTest::emptyPasswordIsEmptyTextWithoutAKey()
{
    const PasswordStore store(KeyPath());
    QCOMPARE(Seal(store, QByteArray()), QByteArray());
    QCOMPARE(store.DecodePassword(QByteArray()), QByteArray());
    QVERIFY(!QFile::exists(KeyPath()));
}

void PasswordStoreTest::readsTheOlderFormWhateverTheFiller_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<char>("filler");
    const QByteArray sjis = "\x83\x70\x83\x58\x95\x5c";
    for (const char filler : {'!', '0', 'A', 'z', '=', '/', '~', ' '}) {
        const QByteArray name = "filler '" + QByteArray(1, filler) + "'";
        QTest::newRow((name + " with an ASCII password").constData())
            << QByteArray("abc12") << filler;
        QTest::newRow((name + " with a Shift-JIS password").constData()) << sjis << filler;
    }
    QTest::newRow("a password of three bytes") << QByteArray("abc") << '!';
    QTest::newRow("a password of one byte") << QByteArray("a") << '!';
}

void PasswordStoreTest::readsTheOlderFormWhateverTheFiller()
{
    QFETCH(QByteArray, password);
    QFETCH(char, filler);
    const PasswordStore store(KeyPath());
    QCOMPARE(store.DecodePassword(OlderForm(password, filler)), password);
    QVERIFY(!QFile::exists(KeyPath()));
}

void PasswordStoreTest::unreadableTextGivesAnEmptyPassword_data()
{
    QTest::addColumn<QString>("case_");
    QTest::newRow("an older-form value of seven characters") << QStringLiteral("seven");
    QTest::newRow("sealed under another key file") << QStringLiteral("otherKey");
    QTest::newRow("sealed text with a changed character") << QStringLiteral("flipped");
    QTest::newRow("sealed text cut short") << QStringLiteral("cut");
    QTest::newRow("sealed text without its key file") << QStringLiteral("noKey");
    QTest::newRow("only the header") << QStringLiteral("header");
    QTest::newRow("sealed by the Windows data-protection service") << QStringLiteral("dpapi");
    QTest::newRow("sealed by Wine's data-protection service") << QStringLiteral("wine");
    QTest::newRow("Base64 of bytes that are no Base64 text") << QStringLiteral("binary");
}

void PasswordStoreTest::unreadableTextGivesAnEmptyPassword()
{
    QFETCH(QString, case_);
    const PasswordStore store(KeyPath());
    QByteArray stored;
    if (case_ == QLatin1String("seven")) {
        stored = "QUJDRA=";
    } else if (case_ == QLatin1String("otherKey")) {
        stored = Seal(PasswordStore(KeyPath(QStringLiteral("other.key"))), "secret");
        Seal(store, "make my own key");
    } else if (case_ == QLatin1String("noKey")) {
        stored = Seal(PasswordStore(KeyPath(QStringLiteral("other.key"))), "secret");
    } else if (case_ == QLatin1String("dpapi")) {
        stored = DpapiBlob;
    } else if (case_ == QLatin1String("wine")) {
        stored = WineBlob();
    } else if (case_ == QLatin1String("binary")) {
        stored = jconvert::EncodeBase64("\x01\x02\x03\xfe\xff\x00pw");
    } else if (case_ == QLatin1String("header")) {
        stored = jconvert::EncodeBase64("QVS1");
    } else {
        stored = Seal(store, "secret");
        if (case_ == QLatin1String("flipped"))
            stored[stored.size() - 6] = stored[stored.size() - 6] == 'A' ? 'B' : 'A';
        else
            stored.chop(8);
    }
    QCOMPARE(store.DecodePassword(stored), QByteArray());
}

void PasswordStoreTest::sealedFormsOfEitherSystemCountAsSealed_data()
{
    // A value sealed on the other system must be kept as it is, never sealed again as an
    // empty password nor read as the older form.
    QTest::addColumn<QString>("case_");
    QTest::addColumn<bool>("sealed");
    QTest::newRow("sealed here") << QStringLiteral("here") << true;
    QTest::newRow("sealed under another key file") << QStringLiteral("otherKey") << true;
    QTest::newRow("sealed by the Windows data-protection service")
        << QStringLiteral("dpapi") << true;
    QTest::newRow("sealed by Wine's data-protection service") << QStringLiteral("wine") << true;
    QTest::newRow("the older form") << QStringLiteral("older") << false;
    QTest::newRow("an empty value") << QString() << false;
    QTest::newRow("version 1 with another GUID") << QStringLiteral("otherGuid") << false;
}

void PasswordStoreTest::sealedFormsOfEitherSystemCountAsSealed()
{
    QFETCH(QString, case_);
    QFETCH(bool, sealed);
    QByteArray stored;
    if (case_ == QLatin1String("here"))
        stored = Seal(PasswordStore(KeyPath()), "secret");
    else if (case_ == QLatin1String("otherKey"))
        stored = Seal(PasswordStore(KeyPath(QStringLiteral("other.key"))), "secret");
    else if (case_ == QLatin1String("dpapi"))
        stored = DpapiBlob;
    else if (case_ == QLatin1String("wine"))
        stored = WineBlob();
    else if (case_ == QLatin1String("older"))
        stored = OlderForm("secret", '!');
    else if (case_ == QLatin1String("otherGuid"))
        stored = QByteArray(DpapiBlob).replace("ANCMnd8", "ANCMnd9");
    QCOMPARE(PasswordStore::IsSealed(stored), sealed);
}

void PasswordStoreTest::keyFileIsPrivateAndMadeOnce()
{
    const PasswordStore store(KeyPath());
    const QByteArray stored = Seal(store, "secret");
    QFile key(KeyPath());
    QCOMPARE(key.permissions(),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QVERIFY(key.open(QIODevice::ReadOnly));
    const QByteArray keyBytes = key.readAll();
    QCOMPARE(keyBytes.size(), 32);
    const QString folder = QFileInfo(KeyPath()).absolutePath();
    QCOMPARE(QFile::permissions(folder) &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
             QFile::Permissions());
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("Quorvin.key")});

    Seal(store, "another");
    key.seek(0);
    QCOMPARE(key.readAll(), keyBytes);
    QCOMPARE(PasswordStore(KeyPath()).DecodePassword(stored), QByteArray("secret"));
}

void PasswordStoreTest::decodingNeverMakesTheKeyFile()
{
    const QByteArray stored = Seal(PasswordStore(KeyPath(QStringLiteral("a.key"))), "secret");
    const PasswordStore store(KeyPath());
    QCOMPARE(store.DecodePassword(stored), QByteArray());
    QCOMPARE(store.DecodePassword(OlderForm("pw", '!')), QByteArray("pw"));
    QVERIFY(!QFile::exists(KeyPath()));
    QVERIFY(!QFile::exists(QFileInfo(KeyPath()).absolutePath()));
}

void PasswordStoreTest::keepsAKeyFileThatIsAlreadyThere()
{
    // As when another process made the key a moment earlier.
    const QString path = KeyPath(QStringLiteral("Quorvin.key"));
    const QByteArray theirs(32, '\x42');
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(theirs);
    file.close();

    const PasswordStore store(path);
    const QByteArray stored = Seal(store, "secret");
    QCOMPARE(store.DecodePassword(stored), QByteArray("secret"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), theirs);
}

void PasswordStoreTest::sealingFailsWithoutAUsableKey_data()
{
    QTest::addColumn<QString>("keyFile");
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<QString>("reason");
    const QString wrongSize = QStringLiteral("鍵の長さが正しくありません");
    QTest::newRow("a key file of the wrong size")
        << QStringLiteral("Quorvin.key") << QByteArray(31, 'k') << wrongSize;
    QTest::newRow("a key file longer than a key")
        << QStringLiteral("Quorvin.key") << QByteArray(33, 'k') << wrongSize;
    QTest::newRow("a plain file where the folder should be")
        << QStringLiteral("file/Quorvin.key") << QByteArray() << QStringLiteral("Not a directory");
    QTest::newRow("a folder where the key file should be")
        << QStringLiteral("Quorvin.key") << QByteArray("<folder>")
        << QStringLiteral("Is a directory");
}

void PasswordStoreTest::sealingFailsWithoutAUsableKey()
{
    QFETCH(QString, keyFile);
    QFETCH(QByteArray, existing);
    QFETCH(QString, reason);
    QFile file(KeyPath(existing.isEmpty() ? QStringLiteral("file") : keyFile));
    if (existing == "<folder>") {
        QVERIFY(QDir().mkpath(KeyPath(keyFile)));
        existing.clear();
    } else {
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(existing);
        file.close();
    }

    const PasswordStore store(KeyPath(keyFile));
    const Result<QByteArray> stored = store.EncodePassword("secret");
    QVERIFY(!stored);
    const QString error = stored.error();
    QVERIFY2(error.contains(KeyPath(keyFile)), qPrintable(error));
    QVERIFY2(error.endsWith(reason), qPrintable(error));
    QVERIFY(!error.contains(QLatin1String("secret")));
    if (!QFileInfo(file.fileName()).isDir())
        QCOMPARE(file.size(), existing.size());
}

void PasswordStoreTest::processesSealingAtOnceShareOneKey()
{
    const QString path = KeyPath();
    std::vector<QByteArray> stored(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < stored.size(); ++i) {
        threads.emplace_back([&, i] {
            stored[i] = PasswordStore(path)
                            .EncodePassword("pw" + QByteArray::number(qsizetype(i)))
                            .value_or("<failed>");
        });
    }
    for (auto &thread : threads)
        thread.join();
    const PasswordStore store(path);
    for (size_t i = 0; i < stored.size(); ++i)
        QCOMPARE(store.DecodePassword(stored[i]), "pw" + QByteArray::number(qsizetype(i)));
    const QString folder = QFileInfo(path).absolutePath();
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
             1);
}

QTEST_GUILESS_MAIN(PasswordStoreTest)
#include "PasswordStoreTest.moc"
