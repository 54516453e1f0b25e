#include "FetchRunFixture.h"
#include "ScriptedServer.h"

#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

// Where the fetched file is stored when the save folder is a file system of its own: a
// small tmpfs that the work files share or not, with a link or no file at the target,
// and a disk that fills up while the file arrives.
namespace {

enum class Target
{
    PlainFile,
    LinkToAFileOutside,
    DanglingLink,
    DiskFillsUp,
};

// A tmpfs mounted for the life of the object; Mounted() is false where that is not
// allowed (not root, no mount privilege).
class SmallTmpfs
{
public:
    SmallTmpfs(const QString &path, const QByteArray &size) : m_path(path)
    {
        QDir().mkpath(path);
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=") + QString::fromLatin1(size), QStringLiteral("tmpfs"),
                     path});
        m_mounted = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit &&
                    mount.exitCode() == 0;
        m_error = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
    }
    ~SmallTmpfs()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_path});
    }
    bool Mounted() const { return m_mounted; }
    QString Error() const { return m_error; }

private:
    QString m_path;
    bool m_mounted = false;
    QString m_error;
};

QByteArray Body(int size)
{
    QByteArray body(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        body[i] = char('a' + i % 26);
    return body;
}

} // namespace

Q_DECLARE_METATYPE(Target)

class FetchRunStorageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ::umask(022); }

    void replacesOnlyWithACompleteFileInsideTheSaveFolder_data()
    {
        QTest::addColumn<bool>("otherFileSystem");
        QTest::addColumn<Target>("target");
        struct Case
        {
            const char *name;
            Target target;
        };
        const Case cases[] = {
            {"a plain file at the target is replaced", Target::PlainFile},
            {"a link at the target is replaced, not followed", Target::LinkToAFileOutside},
            {"a dangling link at the target is replaced, not followed", Target::DanglingLink},
            {"a disk that fills up keeps the old file", Target::DiskFillsUp},
        };
        for (const bool other : {false, true}) {
            for (const Case &c : cases) {
                const QByteArray where =
                    other ? "work files on another file system: " : "one file system: ";
                QTest::newRow((where + c.name).constData()) << other << c.target;
            }
        }
    }

    void replacesOnlyWithACompleteFileInsideTheSaveFolder()
    {
        QFETCH(bool, otherFileSystem);
        QFETCH(Target, target);

        FetchRunFixture f;
        const QString save = f.root.path() + QStringLiteral("/save");
        const bool fills = target == Target::DiskFillsUp;
        SmallTmpfs saveFs(save, fills ? "64k" : "4m");
        if (!saveFs.Mounted())
            QSKIP(qPrintable(
                QStringLiteral("needs root to mount a small tmpfs (%1)").arg(saveFs.Error())));
        // The temporary folder lies on the save folder's file system or on another one.
        const QString tmp = otherFileSystem ? f.root.path() + QStringLiteral("/othertmp")
                                            : save + QStringLiteral("/tmp");
        SmallTmpfs tmpFs(tmp, "4m");
        if (otherFileSystem && !tmpFs.Mounted())
            QSKIP("needs root to mount a second tmpfs");
        if (!otherFileSystem)
            QDir().mkpath(tmp);

        // Something outside the save folder that no fetch may touch.
        const QString outside = f.root.path() + QStringLiteral("/outside");
        QVERIFY(QDir().mkpath(outside));
        const QString secret = outside + QStringLiteral("/secret");
        {
            QFile file(secret);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("outside");
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        const QString missing = outside + QStringLiteral("/missing");
        const QString targetPath = save + QStringLiteral("/A.txt");
        switch (target) {
        case Target::PlainFile:
        case Target::DiskFillsUp: {
            QFile old(targetPath);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old content");
            break;
        }
        case Target::LinkToAFileOutside:
            QVERIFY(QFile::link(secret, targetPath));
            break;
        case Target::DanglingLink:
            QVERIFY(QFile::link(missing, targetPath));
            break;
        }

        const QByteArray body = Body(fills ? 1024 * 1024 : 100 * 1024);
        ScriptedServer server;
        QVERIFY(server.Listen());
        server.AddReply(ServerScript().Send("HTTP/1.0 200 OK\r\nContent-Length: " +
                                            QByteArray::number(body.size()) + "\r\n\r\n" + body));
        f.settings.HomeUrl = server.Url("/");
        f.rows = {FetchRunFixture::Ticked("d/A.txt"), FetchRunFixture::Ticked("d/B.txt")};

        QVERIFY(f.RunToEnd());

        // Outside the save folder nothing changed, whatever happened inside.
        QCOMPARE(FetchRunFixture::ReadFile(secret), QByteArray("outside"));
        QCOMPARE(QFileInfo(secret).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
        QVERIFY(!QFileInfo::exists(missing));
        QVERIFY(f.NoWorkFileLeft());

        if (fills) {
            const QByteArray reason = "No space left on device";
            QCOMPARE(f.ResultOf(0), "System Error: " + reason);
            QVERIFY(f.stored.isEmpty());
            QCOMPARE(f.failures.size(), 1);
            QVERIFY2(f.failures[0].contains(QString::fromLatin1(reason)),
                     qPrintable(f.failures[0]));
            QCOMPARE(FetchRunFixture::ReadFile(targetPath), QByteArray("old content"));
            QCOMPARE(f.ResultOf(1), QByteArray()); // the run ended there
            return;
        }
        QCOMPARE(f.ResultOf(0), QByteArray("OK"));
        QCOMPARE(f.failures, QStringList());
        const QFileInfo stored(targetPath);
        QVERIFY(!stored.isSymLink());
        QVERIFY(stored.isFile());
        QVERIFY(FetchRunFixture::ReadFile(targetPath) == body);
        QCOMPARE(stored.permissions() & 0x0777,
                 QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    }
};

QTEST_GUILESS_MAIN(FetchRunStorageTest)
#include "FetchRunStorageTest.moc"
