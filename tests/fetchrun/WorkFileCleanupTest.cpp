#include "FetchRunFixture.h"
#include "ScriptedServer.h"

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The work files that a run finds in the save folder when it starts: those nobody holds
// were left by a run that never ended and go; everything else stays as it is.
namespace {

// A name as the fetch run gives its work files.
const QString WorkName = QStringLiteral(".Quorvin-AbCdEf012345.$$$");

enum class Entry
{
    PlainFile,     // a file nobody holds
    KilledHolder,  // a file whose holder was killed with SIGKILL
    HeldByProcess, // a file another process holds locked
    LinkToAFile,   // a symbolic link to a file outside the save folder
    DanglingLink,  // a symbolic link to nothing
    Folder,
    Fifo,
    OtherOwner, // a file of another user
};

// A child process that creates `path` and holds an exclusive lock on it until killed.
// The child only makes system calls: it is a fork of a threaded process.
class LockHolder
{
public:
    explicit LockHolder(const QByteArray &path)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? '1' : '0';
            if (::write(ready[1], &ok, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char ok = '0';
        m_holding = m_pid > 0 && ::read(ready[0], &ok, 1) == 1 && ok == '1';
        ::close(ready[0]);
    }
    ~LockHolder() { Kill(); }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    bool Holding() const { return m_holding; }
    void Kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_holding = false;
};

bool Exists(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

Q_DECLARE_METATYPE(Entry)

class WorkFileCleanupTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aRunRemovesOnlyWorkFilesNobodyHolds_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("kept");

        QTest::newRow("a work file nobody holds") << Entry::PlainFile << WorkName << false;
        QTest::newRow("a work file left by a killed process")
            << Entry::KilledHolder << WorkName << false;
        QTest::newRow("a work file another process holds")
            << Entry::HeldByProcess << WorkName << true;
        QTest::newRow("a link named like a work file") << Entry::LinkToAFile << WorkName << true;
        QTest::newRow("a dangling link named like a work file")
            << Entry::DanglingLink << WorkName << true;
        QTest::newRow("a folder named like a work file") << Entry::Folder << WorkName << true;
        QTest::newRow("a FIFO named like a work file") << Entry::Fifo << WorkName << true;
        QTest::newRow("a work file of another user") << Entry::OtherOwner << WorkName << true;
        QTest::newRow("no leading dot")
            << Entry::PlainFile << QStringLiteral("Quorvin-AbCdEf012345.$$$") << true;
        QTest::newRow("another extension")
            << Entry::PlainFile << QStringLiteral(".Quorvin-AbCdEf012345.tmp") << true;
        QTest::newRow("a shorter random part")
            << Entry::PlainFile << QStringLiteral(".Quorvin-x.$$$") << true;
        QTest::newRow("something after the extension")
            << Entry::PlainFile << QStringLiteral(".Quorvin-AbCdEf012345.$$$.bak") << true;
        QTest::newRow("a character the run never uses")
            << Entry::PlainFile << QStringLiteral(".Quorvin-AbCdEf01234-.$$$") << true;
    }

    void aRunRemovesOnlyWorkFilesNobodyHolds()
    {
        QFETCH(Entry, entry);
        QFETCH(QString, name);
        QFETCH(bool, kept);

        FetchRunFixture f;
        const QString path = f.SavePath(name);
        const QByteArray native = QFile::encodeName(path);
        const QString outside = f.root.path() + QStringLiteral("/outside");
        QVERIFY(CreateFile(outside, "outside"));
        std::unique_ptr<LockHolder> holder;
        switch (entry) {
        case Entry::PlainFile:
            QVERIFY(CreateFile(path, "left"));
            break;
        case Entry::KilledHolder:
        case Entry::HeldByProcess:
            holder = std::make_unique<LockHolder>(native);
            QVERIFY(holder->Holding());
            if (entry == Entry::KilledHolder)
                holder->Kill();
            break;
        case Entry::LinkToAFile:
            QVERIFY(QFile::link(outside, path));
            break;
        case Entry::DanglingLink:
            QVERIFY(QFile::link(f.root.path() + QStringLiteral("/missing"), path));
            break;
        case Entry::Folder:
            QVERIFY(QDir().mkpath(path + QStringLiteral("/inner")));
            break;
        case Entry::Fifo:
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
            break;
        case Entry::OtherOwner:
            if (::geteuid() != 0)
                QSKIP("needs root to give a file to another user");
            QVERIFY(CreateFile(path, "theirs"));
            QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
            break;
        }
        QVERIFY(CreateFile(f.SavePath(QStringLiteral("data.txt")), "data"));

        // A run with nothing to fetch still tidies the folder when it starts.
        f.rows = {};
        QVERIFY(f.RunToEnd());

        QCOMPARE(Exists(path), kept);
        // Nothing else in the save folder or outside it changed.
        QCOMPARE(FetchRunFixture::ReadFile(f.SavePath(QStringLiteral("data.txt"))),
                 QByteArray("data"));
        QCOMPARE(FetchRunFixture::ReadFile(outside), QByteArray("outside"));
        if (entry == Entry::Folder)
            QVERIFY(QFileInfo(path + QStringLiteral("/inner")).isDir());
        QVERIFY(f.failures.isEmpty());
    }

    // A run under way holds its work file: a run starting meanwhile, in this process or
    // another, leaves it alone, and the first run still stores its file.
    void aTransferUnderWayKeepsItsWorkFile()
    {
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(ServerScript()
                            .Send("HTTP/1.0 200 OK\r\nContent-Length: 8\r\n\r\nhalf")
                            .Hold()
                            .Send("done"));
        FetchRunFixture first;
        first.settings.HomeUrl = server.Url("/");
        first.rows = {FetchRunFixture::Ticked("A.txt")};
        QSignalSpy firstEnded(&first.run, &FetchRun::RunEnded);
        QString workFile;
        QObject::connect(&first.run, &FetchRun::BytesReceived, [&] {
            if (workFile.isEmpty())
                workFile = first.run.WorkFilePath();
        });
        first.Start();
        QTRY_VERIFY_WITH_TIMEOUT(!workFile.isEmpty(), 20000);

        // The second run shares the save folder.
        FetchRunFixture second;
        second.settings.SaveDir = first.settings.SaveDir;
        second.rows = {};
        QVERIFY(second.RunToEnd());
        QVERIFY(Exists(workFile));

        server.Release();
        QVERIFY(firstEnded.count() > 0 || firstEnded.wait(20000));
        QCOMPARE(first.ResultOf(0), QByteArray("OK"));
        QCOMPARE(FetchRunFixture::ReadFile(first.SavePath(QStringLiteral("A.txt"))),
                 QByteArray("halfdone"));
        QVERIFY(first.NoWorkFileLeft());
    }

private:
    static bool CreateFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }
};

QTEST_GUILESS_MAIN(WorkFileCleanupTest)
#include "WorkFileCleanupTest.moc"
