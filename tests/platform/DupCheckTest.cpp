#include "app/platform/TDupCheck.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

const QString Title = QStringLiteral("Quorvin 会員制データサービス");

// Runs a later instance's request on a thread of its own, so that the holder on this
// thread can answer it.
bool AskFromAnotherThread(const TDupCheck &later, const QByteArray &token, int waitMs = 5000)
{
    bool answered = false;
    std::unique_ptr<QThread> thread(
        QThread::create([&] { answered = later.AskToComeForward(token, waitMs); }));
    QSignalSpy finished(thread.get(), &QThread::finished);
    thread->start();
    if (!finished.wait(waitMs + 5000))
        qFatal("the request did not end");
    return answered;
}

} // namespace

class DupCheckTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void lockIsHeldForTheHoldersLife();
    void namesFollowTheExecutable_data();
    void namesFollowTheExecutable();
    void failsWithoutAUsableFolder_data();
    void failsWithoutAUsableFolder();
    void failsWhenNoRuntimeFolderCanBeHad();
    void holderComesForwardForItsOwnTitle_data();
    void holderComesForwardForItsOwnTitle();
    void requestWithoutHolderGivesUp();
    void idleConnectionsAreDropped_data();
    void idleConnectionsAreDropped();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void DupCheckTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void DupCheckTest::lockIsHeldForTheHoldersLife()
{
    const QString folder = m_dir->path();
    auto first = std::make_unique<TDupCheck>(QStringLiteral("quarvin"), Title, folder);
    QCOMPARE(first->Role(), TDupCheck::TRole::First);
    QVERIFY(QFile::exists(TDupCheck::LockPath(folder, QStringLiteral("quarvin"))));
    QVERIFY(QFile::exists(TDupCheck::ServerPath(folder, QStringLiteral("quarvin"))));

    struct Case
    {
        const char *name;
        const char *title;
        TDupCheck::TRole role;
    };
    const Case cases[] = {
        {"quarvin", "Quorvin 会員制データサービス", TDupCheck::TRole::Later},
        // The title plays no part in the lock: only the name does.
        {"quarvin", "another title", TDupCheck::TRole::Later},
        {"dl", "Quorvin 会員制データサービス", TDupCheck::TRole::First},
    };
    for (const Case &c : cases) {
        const TDupCheck other(QString::fromUtf8(c.name), QString::fromUtf8(c.title), folder);
        QVERIFY2(other.Role() == c.role, c.name);
    }
    // A later instance going away leaves the holder's lock alone.
    QVERIFY(QFile::exists(TDupCheck::LockPath(folder, QStringLiteral("quarvin"))));

    first.reset();
    QVERIFY(!QFile::exists(TDupCheck::LockPath(folder, QStringLiteral("quarvin"))));
    QVERIFY(!QFile::exists(TDupCheck::ServerPath(folder, QStringLiteral("quarvin"))));
    const TDupCheck next(QStringLiteral("quarvin"), Title, folder);
    QCOMPARE(next.Role(), TDupCheck::TRole::First);
}

void DupCheckTest::namesFollowTheExecutable_data()
{
    QTest::addColumn<QString>("exePath");
    QTest::addColumn<QString>("name");

    QTest::newRow("no extension") << QStringLiteral("/opt/tools/quarvin")
                                  << QStringLiteral("quarvin");
    QTest::newRow("the extension goes")
        << QStringLiteral("/opt/tools/dl.exe") << QStringLiteral("dl");
    QTest::newRow("only the last extension goes")
        << QStringLiteral("/opt/a.b/dl.v2.bin") << QStringLiteral("dl.v2");
}

void DupCheckTest::namesFollowTheExecutable()
{
    QFETCH(QString, exePath);
    QFETCH(QString, name);
    QCOMPARE(TDupCheck::NameOf(exePath), name);
}

void DupCheckTest::failsWithoutAUsableFolder_data()
{
    QTest::addColumn<QString>("folder");

    // These fail for root too.
    QTest::newRow("no runtime folder at all") << QString();
    QTest::newRow("the folder is missing") << QStringLiteral("/missing");
    QTest::newRow("the folder is a regular file") << QStringLiteral("/file");
    QTest::newRow("the folder lies under a regular file") << QStringLiteral("/file/run");
}

void DupCheckTest::failsWithoutAUsableFolder()
{
    QFETCH(QString, folder);
    QFile file(m_dir->path() + QStringLiteral("/file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const QString path = folder.isEmpty() ? folder : m_dir->path() + folder;
    const TDupCheck guard(QStringLiteral("quarvin"), Title, path);
    QCOMPARE(guard.Role(), TDupCheck::TRole::Failed);
    QCOMPARE(TDupCheck::FailureText(), QStringLiteral("Can not Create Mutex"));
    // Nothing was made on the way.
    QVERIFY(!QFileInfo::exists(m_dir->path() + QStringLiteral("/missing")));
}

void DupCheckTest::failsWhenNoRuntimeFolderCanBeHad()
{
    // Qt makes a missing XDG_RUNTIME_DIR, and falls back from one it cannot make to a
    // folder in the temporary folder: there is no runtime folder only when neither can
    // be had. /proc takes no new folder, not even from root.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray tmp = qgetenv("TMPDIR");
    const QString file = m_dir->path() + QStringLiteral("/file");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(file + QStringLiteral("/run")));
    qputenv("TMPDIR", "/proc");
    const QRegularExpression warning(QStringLiteral("runtime directory"));
    QTest::ignoreMessage(QtCriticalMsg, warning);
    QTest::ignoreMessage(QtCriticalMsg, warning);
    const QString folder = TDupCheck::RuntimeFolder();
    qputenv("XDG_RUNTIME_DIR", runtime);
    qputenv("TMPDIR", tmp);

    QCOMPARE(folder, QString());
    QCOMPARE(TDupCheck(QStringLiteral("quarvin"), Title, folder).Role(), TDupCheck::TRole::Failed);
}

void DupCheckTest::holderComesForwardForItsOwnTitle_data()
{
    QTest::addColumn<QString>("askingTitle");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<bool>("comesForward");
    QTest::addColumn<QByteArray>("tokenReceived");

    QTest::newRow("the same title, with an activation token")
        << Title << QByteArray("kwin-42_TIME123") << true << QByteArray("kwin-42_TIME123");
    QTest::newRow("the same title without a token")
        << Title << QByteArray() << true << QByteArray();
    QTest::newRow("ASCII letters differ in case only")
        << QStringLiteral("QUORVIN 会員制データサービス") << QByteArray("t") << true
        << QByteArray("t");
    QTest::newRow("another title is refused")
        << QStringLiteral("Quorvin 会員制データ") << QByteArray("t") << false << QByteArray();
    QTest::newRow("full-width letters are not folded")
        << QStringLiteral("Ｑuorvin 会員制データサービス") << QByteArray() << false << QByteArray();
    QTest::newRow("a token with blanks or control bytes is dropped")
        << Title << QByteArray("a b\x01") << true << QByteArray();
}

void DupCheckTest::holderComesForwardForItsOwnTitle()
{
    QFETCH(QString, askingTitle);
    QFETCH(QByteArray, token);
    QFETCH(bool, comesForward);
    QFETCH(QByteArray, tokenReceived);

    const TDupCheck holder(QStringLiteral("quarvin"), Title, m_dir->path());
    QCOMPARE(holder.Role(), TDupCheck::TRole::First);
    QSignalSpy requests(&holder, &TDupCheck::ComeForwardRequested);
    const TDupCheck later(QStringLiteral("quarvin"), askingTitle, m_dir->path());
    QCOMPARE(later.Role(), TDupCheck::TRole::Later);

    QCOMPARE(AskFromAnotherThread(later, token), comesForward);
    QCOMPARE(requests.size(), comesForward ? 1 : 0);
    if (comesForward)
        QCOMPARE(requests.at(0).at(0).toByteArray(), tokenReceived);
    QCOMPARE(holder.Role(), TDupCheck::TRole::First);
}

void DupCheckTest::requestWithoutHolderGivesUp()
{
    // The lock is taken, but nobody listens: the later start ends all the same.
    QLockFile lock(TDupCheck::LockPath(m_dir->path(), QStringLiteral("quarvin")));
    QVERIFY(lock.tryLock(0));
    const TDupCheck later(QStringLiteral("quarvin"), Title, m_dir->path());
    QCOMPARE(later.Role(), TDupCheck::TRole::Later);
    QVERIFY(!later.AskToComeForward("t", 200));
}

void DupCheckTest::idleConnectionsAreDropped_data()
{
    QTest::addColumn<int>("idle");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("closedAtOnce");

    // At once: well before the timeout.
    QTest::newRow("connections beyond four are closed at once, the rest at the timeout")
        << 10 << 3000 << 6;
    QTest::newRow("a silent connection is dropped at the timeout") << 1 << 300 << 0;
}

void DupCheckTest::idleConnectionsAreDropped()
{
    QFETCH(int, idle);
    QFETCH(int, timeoutMs);
    QFETCH(int, closedAtOnce);

    TDupCheck holder(QStringLiteral("quarvin"), Title, m_dir->path());
    holder.SetRequestTimeout(timeoutMs);
    std::vector<std::unique_ptr<QLocalSocket>> sockets;
    for (int i = 0; i < idle; ++i) {
        sockets.push_back(std::make_unique<QLocalSocket>());
        sockets.back()->connectToServer(
            TDupCheck::ServerPath(m_dir->path(), QStringLiteral("quarvin")));
        QVERIFY(sockets.back()->waitForConnected(5000));
    }
    const auto closed = [&] {
        return int(std::count_if(sockets.begin(), sockets.end(), [](const auto &s) {
            return s->state() == QLocalSocket::UnconnectedState;
        }));
    };
    if (closedAtOnce > 0) {
        QTRY_COMPARE_WITH_TIMEOUT(closed(), closedAtOnce, timeoutMs / 2);
        QCOMPARE(closed(), closedAtOnce);
    }
    // None of them ever sends a request: each is dropped once its time is up, and the
    // next start is answered again.
    QTRY_COMPARE_WITH_TIMEOUT(closed(), idle, 5000 + timeoutMs);
    const TDupCheck later(QStringLiteral("quarvin"), Title, m_dir->path());
    QSignalSpy requests(&holder, &TDupCheck::ComeForwardRequested);
    QVERIFY(AskFromAnotherThread(later, "t"));
    QCOMPARE(requests.size(), 1);
}

QTEST_GUILESS_MAIN(DupCheckTest)
#include "DupCheckTest.moc"
