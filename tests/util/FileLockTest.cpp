#include "util/FileLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

// An upper bound for slow machines: never reached when the lock works.
constexpr std::chrono::milliseconds Patience = 30s;

} // namespace

// The lock that keeps a second fetch out, taken and kept out within one process: the
// lock belongs to the open file, not to the process, so two takes here behave as two
// processes would. The command line's tests take it from real processes.
class FileLockTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("state.lock"));
    }

    void aHeldLockKeepsOthersOutUntilLetGo()
    {
        std::optional<FileLock> first;
        {
            Result<FileLock> taken = FileLock::Take(m_path, 0ms);
            QVERIFY2(taken, qPrintable(taken.error()));
            QVERIFY(taken->Held());
            first.emplace(std::move(*taken));
        }
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0600);

        const Result<FileLock> second = FileLock::Take(m_path, 100ms);
        QVERIFY2(second, qPrintable(second.error()));
        QVERIFY(!second->Held());

        // Moved, it is still held; the empty one left behind lets go of nothing.
        FileLock moved = std::move(*first);
        first.reset();
        QVERIFY(moved.Held());
        QVERIFY(!FileLock::Take(m_path, 0ms)->Held());

        // Assigned over, it is let go of.
        moved = FileLock::Take(m_dir->filePath(QStringLiteral("other.lock")), 0ms).value();
        QVERIFY(moved.Held());
        QVERIFY(FileLock::Take(m_path, 0ms)->Held());
        // The file stays for the next holder.
        QVERIFY(QFile::exists(m_path));
    }

    void aWaitingTakeGetsTheLockOnceLetGo()
    {
        Result<FileLock> first = FileLock::Take(m_path, 0ms);
        QVERIFY(first && first->Held());
        std::thread holder([lock = std::move(*first)]() mutable {
            std::this_thread::sleep_for(200ms);
            FileLock gone = std::move(lock);
        });
        const Result<FileLock> second = FileLock::Take(m_path, Patience);
        holder.join();
        QVERIFY2(second, qPrintable(second.error()));
        QVERIFY(second->Held());
    }

    void onlyARegularFileIsLocked_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("Is a directory");
        QTest::newRow("a pipe, which must not block")
            << QStringLiteral("pipe") << QStringLiteral("not a regular file");
        QTest::newRow("a symbolic link to a file")
            << QStringLiteral("link") << QStringLiteral("a symbolic link, not followed");
        QTest::newRow("a symbolic link to nothing, which must not make its target")
            << QStringLiteral("dangling") << QStringLiteral("a symbolic link, not followed");
        QTest::newRow("a missing folder")
            << QStringLiteral("missing") << QStringLiteral("No such file or directory");
    }

    void onlyARegularFileIsLocked()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        const QString target = m_dir->filePath(QStringLiteral("target"));
        QString path = m_path;
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("link")) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(QFile::link(target, path));
        } else if (kind == QLatin1String("dangling")) {
            QVERIFY(QFile::link(target, path));
        } else {
            path = m_dir->filePath(QStringLiteral("missing/state.lock"));
        }
        const Result<FileLock> taken = FileLock::Take(path, 0ms);
        QVERIFY(!taken);
        QCOMPARE(taken.error(), why);
        QVERIFY(!QFileInfo::exists(target) || kind == QLatin1String("link"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

QTEST_GUILESS_MAIN(FileLockTest)
#include "FileLockTest.moc"
